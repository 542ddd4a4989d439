/*
 * Gives each test a play queue built from real widgets, without the program's window. SetUp
 * creates the tree view, the buttons and the menu item, hands them to the playlist model and the
 * renderer transport through one shared widgets record, and then pauses the transport so that
 * requests stay queued. Tests change the queue through add and select and read the result back as
 * titles, indexes, request names and colours. TearDown stops the transport before any widget goes
 * away and resets the shuffle, repeat and renderer state, which lives outside the fixture and
 * would carry over to the next test.
 */
#include "tests/app/playlist/queue_fixture.h"

#include "app/playlist/playlist.h"
#include "app/renderer/renderer.h"
#include "app/renderer/renderer_transport.h"
#include "tests/support/app/fake_calls.h"
#include "ui/widgets/plovan_button.h"

namespace tunelark::test {

// Each face its own colour, so that a test can tell which one a button shows.
const struct {
  const char *name;
  gtk_test::Rgba colour;
} kFaces[] = {
    {"plv_pls_up_btn.png", {10, 200, 10}},           {"plv_pls_up_btn_ins.png", {10, 100, 10}},
    {"plv_pls_rmv_btn.png", {200, 10, 10}},          {"plv_pls_rmv_btn_ins.png", {100, 10, 10}},
    {"plv_pls_dn_btn.png", {10, 10, 200}},           {"plv_pls_dn_btn_ins.png", {10, 10, 100}},
    {"plv_npl_btn_sens.png", {200, 200, 10}},        {"plv_npl_btn_ins.png", {100, 100, 10}},
    {"qgn_list_repeat_off.png", {30, 30, 30}},       {"qgn_list_repeat_one.png", {60, 60, 60}},
    {"qgn_list_repeat_all.png", {90, 90, 90}},       {"qgn_list_shuffle.png", {120, 120, 120}},
    {"qgn_list_shuffle_off.png", {150, 150, 150}},   {"plv_album_ins_button.png", {180, 180, 180}},
    {"plv_pls_fcs_act.png", {250, 220, 120, 255}},   {"plv_pls_fcs_psv.png", {220, 220, 220, 255}},
    {"plv_pls_fcs_act_2.png", {250, 220, 120, 255}}, {"plv_pls_fcs_psv_2.png", {220, 220, 220, 255}},
};

void QueueTest::SetUp() {
  fake_reset();
  for (const auto &face : kFaces) {
    skins_.add(face.name, 40, 32, face.colour);
  }
  widgets_.playlist_view = gtk_tree_view_new();
  // A new widget has a floating reference; sinking it makes the fixture an owner, matched by the
  // unref in TearDown.
  g_object_ref_sink(widgets_.playlist_view);
  gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(widgets_.playlist_view), FALSE);
  // Addresses of the record's fields, so that one loop can fill them and also note each widget for
  // TearDown.
  GtkWidget **fields[] = {&widgets_.playlist_up_button,   &widgets_.playlist_remove_button,
                          &widgets_.playlist_down_button, &widgets_.playing_button,
                          &widgets_.repeat_button,        &widgets_.shuffle_button,
                          &widgets_.album_button};
  for (GtkWidget **field : fields) {
    *field = plovan_button_new();
    g_object_ref_sink(*field);
    buttons_.push_back(*field);
  }
  widgets_.playlist_menu_clear_item = gtk_menu_item_new();
  g_object_ref_sink(widgets_.playlist_menu_clear_item);
  // Not a button, but kept in the same list so that the same loop releases it.
  buttons_.push_back(widgets_.playlist_menu_clear_item);
  // A failure here skips the test body, yet TearDown still runs.
  ASSERT_TRUE(playlist_model_create(&widgets_));
  ASSERT_TRUE(renderer_transport_start(&widgets_));
  renderer_transport_pause();
}

void QueueTest::TearDown() {
  // Comes first so that the transport no longer runs while the widgets it was started with are
  // taken apart.
  renderer_transport_stop();
  gtk_test::spin();  // pending scroll and redraw idles
  playlist_model_free(&widgets_);
  playlist_set_shuffle(&widgets_, FALSE);
  playlist_set_repeat(&widgets_, PLAYLIST_REPEAT_OFF);
  renderer_set_media(nullptr);
  renderer_set_ended(TRUE);
  renderer_set_state_value(RENDERER_STOPPED);
  for (GtkWidget *button : buttons_) {
    // Destroying makes other holders let go of the widget; the unref then gives up the fixture's
    // own reference.
    gtk_widget_destroy(button);
    g_object_unref(button);
  }
  gtk_widget_destroy(widgets_.playlist_view);
  g_object_unref(widgets_.playlist_view);
  fake_reset();
  GtkTest::TearDown();
}

void QueueTest::add(const std::string &title, int kind, gboolean start) {
  std::string id = "Tra." + title;
  // A failed assertion leaves only this helper; the calling test goes on.
  ASSERT_TRUE(playlist_add_item(&widgets_, title.c_str(), "TunelarkOnline", id.c_str(), kind, start));
}

void QueueTest::select(int row) {
  GtkTreePath *path = gtk_tree_path_new_from_indices(row, -1);
  gtk_tree_selection_select_path(gtk_tree_view_get_selection(GTK_TREE_VIEW(widgets_.playlist_view)), path);
  gtk_tree_path_free(path);
}

std::vector<std::string> QueueTest::titles() const {
  std::vector<std::string> rows;
  GtkTreeModel *model = GTK_TREE_MODEL(widgets_.playlist_store);
  GtkTreeIter iter;
  for (gboolean more = gtk_tree_model_get_iter_first(model, &iter); more;
       more = gtk_tree_model_iter_next(model, &iter)) {
    char *title = nullptr;
    // The model hands out a copy of the string, so it is freed once it is in the vector.
    gtk_tree_model_get(model, &iter, PLAYLIST_COL_TITLE, &title, -1);
    rows.emplace_back(title != nullptr ? title : "");
    g_free(title);
  }
  return rows;
}

int QueueTest::selected() const {
  GtkTreeModel *model = nullptr;
  GtkTreeIter iter;
  if (!gtk_tree_selection_get_selected(gtk_tree_view_get_selection(GTK_TREE_VIEW(widgets_.playlist_view)), &model,
                                       &iter)) {
    return -1;
  }
  GtkTreePath *path = gtk_tree_model_get_path(model, &iter);
  // The store is a flat list, so the first index is the row. The array belongs to the path and has
  // to be read before the path is freed.
  int index = gtk_tree_path_get_indices(path)[0];
  gtk_tree_path_free(path);
  return index;
}

std::string QueueTest::queued() const {
  std::string text;
  for (RendererRequestCode code : renderer_transport_pending()) {
    text += std::string(text.empty() ? "" : " ") + renderer_code(code)->name;
  }
  return text;
}

// Restarting the transport empties its queue. It has to be paused again, or later requests would
// not stay there to be read.
void QueueTest::drop_queued() {
  renderer_transport_stop();
  ASSERT_TRUE(renderer_transport_start(&widgets_));
  renderer_transport_pause();
}

gtk_test::Rgb QueueTest::face(GtkWidget *button) const {
  GdkPixbuf *image = PLOVAN_BUTTON(button)->image;
  if (image == nullptr) {
    // No pixel can equal this, as channel values run from 0 to 255.
    return {-1, -1, -1};
  }
  int x = gdk_pixbuf_get_width(image) / 2;
  int y = gdk_pixbuf_get_height(image) / 2;
  // Rows may be padded, so the row offset uses the rowstride and not width times channels. In a 40
  // by 32 image with four channels the centre (20, 16) lies at 16 rowstrides plus 80 bytes.
  const guchar *pixel =
      gdk_pixbuf_get_pixels(image) + y * gdk_pixbuf_get_rowstride(image) + x * gdk_pixbuf_get_n_channels(image);
  return {pixel[0], pixel[1], pixel[2]};
}

}  // namespace tunelark::test
