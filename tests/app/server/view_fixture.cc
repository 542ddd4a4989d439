/*
 * Builds the browse part of the main window for tests, drives it by selection, taps and the search
 * dialog, and reads back the rows it shows. SetUp() makes the widgets and connects their handlers
 * before it creates the models and starts the renderer transport; TearDown() ends those before it
 * destroys the widgets. All helpers share `app_`. Since rows arrive while the main loop runs, the
 * opening helpers spin until the view shows what is expected and then call settle_worker(), so
 * that a test compares rows at rest.
 */
#include "tests/app/server/view_fixture.h"

#include "app/playlist/playlist.h"
#include "app/renderer/renderer.h"
#include "app/renderer/renderer_transport.h"
#include "tests/support/app/fake_calls.h"

namespace browse_test {

using namespace gtk_test;

namespace {

// The skins the browse panel and the search dialog show, each its own colour.
const struct {
  const char *name;
  int width, height;
  Rgba colour;
} kSkins[] = {
    {"plv_srv_back_btn.png", 29, 23, {240, 240, 240}},     {"plv_adt_btn.png", 49, 317, {40, 160, 40}},
    {"plv_adt_btn_dim.png", 49, 317, {40, 80, 40}},        {"plv_srv_btn_add.png", 230, 39, {40, 40, 200}},
    {"plv_srv_btn_del.png", 230, 39, {200, 40, 40}},       {"plv_srv_fcs_act.png", 40, 32, {250, 200, 60}},
    {"plv_srv_fcs_psv.png", 40, 32, {200, 200, 200}},      {"plv_srv_fcs_act_2.png", 289, 32, {250, 200, 60}},
    {"plv_srv_fcs_psv_2.png", 289, 32, {200, 200, 200}},   {"plv_srv_fcs_act1.png", 40, 47, {250, 150, 60}},
    {"plv_srv_fcs_psv2.png", 40, 47, {180, 180, 180}},     {"plv_srv_fcs_act_21.png", 289, 47, {250, 150, 60}},
    {"plv_srv_fcs_psv_21.png", 289, 47, {180, 180, 180}},  {"search_dlg_small_bg.png", 540, 200, {0x59, 0x91, 0xA6}},
    {"search_dlg_close_btn.png", 25, 25, {200, 30, 30}},   {"search_dlg_empty_btn.png", 140, 35, {30, 60, 120}},
    {"plv_pls_fcs_act.png", 40, 32, {250, 220, 120}},      {"plv_pls_fcs_psv.png", 40, 32, {220, 220, 220}},
    {"plv_pls_fcs_act_2.png", 289, 32, {250, 220, 120}},   {"plv_pls_fcs_psv_2.png", 289, 32, {220, 220, 220}},
};

// Returns the widget, so that making, sizing and placing it fit into one assignment to an `app_`
// field.
GtkWidget *place(GtkWidget *fixed, GtkWidget *widget, int x, int y, int width, int height) {
  gtk_widget_set_size_request(widget, width, height);
  gtk_fixed_put(GTK_FIXED(fixed), widget, x, y);
  return widget;
}

}  // namespace

void BrowseViewTest::SetUp() {
  tunelark::test::fake_reset();
  hildon_banner_log_clear();
  hildon_note_clear_answers();
  // The skins come before the widgets, as the buttons below take their image paths from `skins_`.
  for (const auto &skin : kSkins)
    skins_.add(skin.name, skin.width, skin.height, skin.colour);
  pointer_park();
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_move(GTK_WINDOW(window_), 0, 0);
  // Large enough for everything placed below: the playlist view ends at 420 + 340 = 760 across and
  // the library button at 431 + 39 = 470 down.
  gtk_window_set_default_size(GTK_WINDOW(window_), 800, 480);
  GtkWidget *fixed = gtk_fixed_new();
  gtk_container_add(GTK_CONTAINER(window_), fixed);
  app_.main_window = window_;
  app_.browse_back_button = place(fixed, plovan_button_new(), 25, 50, 29, 23);
  plovan_button_set_image_file(PLOVAN_BUTTON(app_.browse_back_button), skins_.path("plv_srv_back_btn.png").c_str());
  plovan_button_set_draw_enabled(PLOVAN_BUTTON(app_.browse_back_button), 0);
  app_.browse_header = place(fixed, plovan_label_new("plovan_server_servers"), 54, 50, 275, 23);
  app_.browse_busy = place(fixed, plovan_animation_new(), 329, 50, 25, 23);
  app_.browse_view = place(fixed, gtk_tree_view_new(), 35, 83, 296, 325);
  gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(app_.browse_view), FALSE);
  GdkColor base;
  gdk_color_parse("#5A92A5", &base);
  gtk_widget_modify_base(app_.browse_view, GTK_STATE_NORMAL, &base);
  app_.library_button = place(fixed, plovan_button_new(), 75, 431, 230, 39);
  app_.add_button = place(fixed, plovan_button_new(), 354, 85, 49, 317);
  plovan_button_set_image_file(PLOVAN_BUTTON(app_.add_button), skins_.path("plv_adt_btn.png").c_str());
  app_.playlist_view = place(fixed, gtk_tree_view_new(), 420, 83, 340, 325);
  gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(app_.playlist_view), FALSE);
  // These buttons belong to `app_` but are not put in the window, so no container owns them.
  // Sinking the floating reference makes the fixture the owner until TearDown().
  for (GtkWidget **field : {&app_.playlist_up_button, &app_.playlist_remove_button, &app_.playlist_down_button,
                            &app_.playing_button, &app_.repeat_button, &app_.shuffle_button, &app_.album_button}) {
    *field = plovan_button_new();
    g_object_ref_sink(*field);
  }
  app_.playlist_menu_clear_item = gtk_menu_item_new();
  g_object_ref_sink(app_.playlist_menu_clear_item);

  // Wired as the main window wires them.
  g_signal_connect(gtk_tree_view_get_selection(GTK_TREE_VIEW(app_.browse_view)), "changed",
                   G_CALLBACK(server_selection_changed), &app_);
  g_signal_connect(app_.browse_view, "test-expand-row", G_CALLBACK(server_test_expand_row), &app_);
  g_signal_connect(app_.browse_view, "button-press-event", G_CALLBACK(server_button_release), &app_);
  g_signal_connect(app_.browse_back_button, "clicked", G_CALLBACK(server_go_up), &app_);
  g_signal_connect(app_.library_button, "clicked", G_CALLBACK(server_library_clicked), &app_);

  // The models come after the widgets and handlers, since they are given the `app_` that holds the
  // views.
  ASSERT_TRUE(server_model_create(&app_));
  ASSERT_TRUE(playlist_model_create(&app_));
  ASSERT_TRUE(renderer_transport_start(&app_));
  renderer_transport_pause();
  gtk_widget_show_all(window_);
  // Must follow gtk_widget_show_all(), which shows this button too.
  gtk_widget_hide(app_.library_button);
  // Mapping is asynchronous; tests that use the pointer or take screenshots need the window on
  // screen.
  spin_until([&] { return GTK_WIDGET_MAPPED(window_); });
  settle();
}

void BrowseViewTest::TearDown() {
  server_model_free(&app_);
  renderer_transport_stop();
  // Runs what is still queued on the main loop while the playlist model and the widgets exist.
  spin();
  playlist_model_free(&app_);
  // The renderer's media and state and the pending search live outside the fixture, so they would
  // otherwise carry over into the next test.
  renderer_set_media(nullptr);
  renderer_set_state_value(RENDERER_STOPPED);
  server_search_set(SEARCH_NONE, nullptr);
  for (GtkWidget *banner : hildon_banner_open())
    gtk_widget_destroy(banner);
  for (GtkWidget **field : {&app_.playlist_up_button, &app_.playlist_remove_button, &app_.playlist_down_button,
                            &app_.playing_button, &app_.repeat_button, &app_.shuffle_button, &app_.album_button,
                            &app_.playlist_menu_clear_item}) {
    // Destroying the window does not reach these widgets, as they were never put in it. The unref
    // drops the reference taken in SetUp().
    gtk_widget_destroy(*field);
    g_object_unref(*field);
  }
  gtk_widget_destroy(window_);
  spin();
  tunelark::test::fake_reset();
  hildon_note_clear_answers();
  GtkTest::TearDown();
}

// Adds the service root from an idle callback, which runs once wait_rows() spins the main loop,
// and returns with the service's six rows showing. A failed assertion here leaves only this
// helper; the calling test goes on.
void BrowseViewTest::sign_in() {
  g_idle_add(server_add_server_idle, server_add_record_new(&app_, "plovan_tunelark_service_root",
                                                           ITEM_KIND_SERVICE_ROOT, "TunelarkService",
                                                           "TunelarkOnline", "udnroot", 1));
  ASSERT_TRUE(wait_rows(6));
  settle_worker();
}

// Reads the top level of whatever model the view has now, which inside a folder is that folder's
// rows. A view without a model gives no rows, and a null title or id becomes an empty string so
// that rows can be compared.
std::vector<Row> BrowseViewTest::shown() {
  std::vector<Row> rows;
  GtkTreeModel *model = gtk_tree_view_get_model(GTK_TREE_VIEW(app_.browse_view));
  GtkTreeIter iter;
  if (model == nullptr)
    return rows;
  for (gboolean more = gtk_tree_model_get_iter_first(model, &iter); more; more = gtk_tree_model_iter_next(model, &iter)) {
    BrowseRow row(model, &iter);
    rows.push_back({row.title != nullptr ? row.title : "", row.kind, row.id != nullptr ? row.id : ""});
  }
  return rows;
}

// Index of the selected row within the rows shown, or -1 when none is selected.
int BrowseViewTest::selected() {
  GtkTreeModel *model = nullptr;
  GtkTreeIter iter;
  if (!gtk_tree_selection_get_selected(gtk_tree_view_get_selection(GTK_TREE_VIEW(app_.browse_view)), &model, &iter))
    return -1;
  GtkTreePath *path = gtk_tree_model_get_path(model, &iter);
  int index = gtk_tree_path_get_indices(path)[0];
  gtk_tree_path_free(path);
  return index;
}

void BrowseViewTest::select(int index) {
  // The -1 ends the list of indices; the path has one level, a row of the folder shown.
  GtkTreePath *path = gtk_tree_path_new_from_indices(index, -1);
  gtk_tree_selection_select_path(gtk_tree_view_get_selection(GTK_TREE_VIEW(app_.browse_view)), path);
  gtk_tree_path_free(path);
}

void BrowseViewTest::tap(int index) {
  GdkRectangle cell;
  GtkTreePath *path = gtk_tree_path_new_from_indices(index, -1);
  // The area is in bin window coordinates, the same as the events below, which name that window. A
  // row at y 64 with height 32 is tapped at 64 + 32 / 2 = 80.
  gtk_tree_view_get_background_area(GTK_TREE_VIEW(app_.browse_view), path, nullptr, &cell);
  gtk_tree_path_free(path);
  GtkWidget *view = app_.browse_view;
  GdkWindow *bin = gtk_tree_view_get_bin_window(GTK_TREE_VIEW(view));
  // Press and release use the position measured beforehand, even if the press changes the rows.
  for (GdkEventType type : {GDK_BUTTON_PRESS, GDK_BUTTON_RELEASE}) {
    GdkEvent *event = gdk_event_new(type);
    // The event's own reference, released by gdk_event_free().
    event->button.window = GDK_WINDOW(g_object_ref(bin));
    event->button.send_event = TRUE;
    event->button.x = 100;
    event->button.y = cell.y + cell.height / 2;
    event->button.button = 1;
    event->button.time = GDK_CURRENT_TIME;
    event->button.device = gdk_device_get_core_pointer();
    gtk_main_do_event(event);
    gdk_event_free(event);
  }
  spin();
}

// Opens the row at `index` and returns once the view is rooted at that folder and shows `rows`
// rows. The store path is taken before activation, because the selection belongs to the model that
// opening replaces.
void BrowseViewTest::open(int index, size_t rows) {
  select(index);
  // The opened folder's place in the store: the folder it leaves may have as many rows, so the
  // count alone does not tell that the view shows the new one.
  GtkTreePath *folder = nullptr;
  GtkTreeModel *model = nullptr;
  GtkTreeIter iter;
  if (gtk_tree_selection_get_selected(gtk_tree_view_get_selection(GTK_TREE_VIEW(app_.browse_view)), &model, &iter)) {
    // Inside a folder the view's model is a filter whose paths start at that folder, while the
    // virtual root compared below is a store path. Row 1 of the folder at store path 0 is "1" in
    // the filter but "0:1" in the store.
    GtkTreeIter store_iter = iter;
    if (GTK_IS_TREE_MODEL_FILTER(model))
      gtk_tree_model_filter_convert_iter_to_child_iter(GTK_TREE_MODEL_FILTER(model), &store_iter, &iter);
    folder = gtk_tree_model_get_path(GTK_TREE_MODEL(app_.browse_store), &store_iter);
  }
  ASSERT_NE(folder, nullptr) << "no row " << index;
  server_activate_selected(&app_);
  auto shows_folder = [&] {
    GtkTreeModel *shown_model = gtk_tree_view_get_model(GTK_TREE_VIEW(app_.browse_view));
    if (!GTK_IS_TREE_MODEL_FILTER(shown_model))
      return false;
    // Stays null for a filter without a virtual root; otherwise g_object_get() hands out a copy
    // that must be freed.
    GtkTreePath *root = nullptr;
    g_object_get(shown_model, "virtual-root", &root, nullptr);
    bool same = root != nullptr && gtk_tree_path_compare(root, folder) == 0;
    if (root != nullptr)
      gtk_tree_path_free(root);
    // Both must hold, as the view can be rooted at the folder before its rows have arrived.
    return same && shown().size() == rows;
  };
  // Kept in a variable so that `folder` is freed before the assertion, which may return.
  const bool opened = spin_until(shows_folder, 5000);
  gtk_tree_path_free(folder);
  ASSERT_TRUE(opened) << "opening row " << index << ": " << shown().size() << " rows";
  settle_worker();
}

// Looks at the count alone, so it succeeds at once when the rows already showing are as many. Zero
// also matches a view without a model.
bool BrowseViewTest::wait_rows(size_t rows) {
  return spin_until([&] { return shown().size() == rows; }, 5000);
}

std::vector<std::string> BrowseViewTest::queue() {
  std::vector<std::string> titles;
  GtkTreeModel *store = GTK_TREE_MODEL(app_.playlist_store);
  GtkTreeIter iter;
  for (gboolean more = gtk_tree_model_get_iter_first(store, &iter); more; more = gtk_tree_model_iter_next(store, &iter)) {
    gchar *title = nullptr;
    // gtk_tree_model_get() returns a copy of the string, freed below.
    gtk_tree_model_get(store, &iter, PLAYLIST_COL_TITLE, &title, -1);
    titles.push_back(title != nullptr ? title : "");
    g_free(title);
  }
  return titles;
}

// Call this only once the awaited rows are there, since it begins by cancelling the browse. The
// main loop runs both before and after settle(), so that callbacks queued by either step are
// handled.
void BrowseViewTest::settle_worker() {
  server_cancel_browse(TRUE);
  spin();
  settle();
  spin();
}

// Needs the search folder open, with the new-search row at index 0. Returns null when no dialog
// opens in time, which is how a test sees that one was refused.
GtkWidget *BrowseViewTest::open_dialog() {
  select(0);
  server_activate_selected(&app_);
  if (!spin_until([] { return server_search_dialog_is_open(); }, 1000))
    return nullptr;
  spin();
  GtkWidget *found = nullptr;
  GList *windows = gtk_window_list_toplevels();
  for (GList *window = windows; window != nullptr; window = window->next) {
    // Notes are dialogs too, so they are left out by type.
    if (GTK_IS_DIALOG(window->data) && GTK_WIDGET_VISIBLE(window->data) && !HILDON_IS_NOTE(window->data))
      found = GTK_WIDGET(window->data);
  }
  // Only the list is freed; the windows in it are not owned by the caller.
  g_list_free(windows);
  return found;
}

GtkWidget *BrowseViewTest::entry_of(GtkWidget *dialog) {
  // Looks at the direct children of the dialog's vbox only; an entry nested deeper would give
  // null.
  GList *children = gtk_container_get_children(GTK_CONTAINER(GTK_DIALOG(dialog)->vbox));
  GtkWidget *entry = nullptr;
  for (GList *child = children; child != nullptr; child = child->next) {
    if (GTK_IS_ENTRY(child->data))
      entry = GTK_WIDGET(child->data);
  }
  g_list_free(children);
  return entry;
}

// The order is that of the action area, and tests pick buttons by index: the one at 1 searches for
// albums.
std::vector<GtkWidget *> BrowseViewTest::buttons_of(GtkWidget *dialog) {
  std::vector<GtkWidget *> buttons;
  GList *children = gtk_container_get_children(GTK_CONTAINER(GTK_DIALOG(dialog)->action_area));
  for (GList *child = children; child != nullptr; child = child->next)
    buttons.push_back(GTK_WIDGET(child->data));
  g_list_free(children);
  return buttons;
}

// Returns right after the click without waiting for results, so a test can act while the search
// still runs.
void BrowseViewTest::search(size_t button, const char *text) {
  GtkWidget *dialog = open_dialog();
  ASSERT_NE(dialog, nullptr);
  GtkWidget *entry = entry_of(dialog);
  ASSERT_NE(entry, nullptr);
  gtk_entry_set_text(GTK_ENTRY(entry), text);
  std::vector<GtkWidget *> buttons = buttons_of(dialog);
  // Checked first, since indexing past the end of the vector would be undefined.
  ASSERT_LT(button, buttons.size());
  g_signal_emit_by_name(buttons[button], "clicked");
}

}  // namespace browse_test
