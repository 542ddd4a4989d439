/*
 * Builds the main window afresh for a test and takes it apart afterwards, so that tests drive real
 * widgets and models while the service and the browser stay under the test's control. SetUp fills
 * one AppWidgets record step by step, and free_window undoes it in an order that lets workers stop
 * before what they use goes. A test queues answers and pictures on the service, makes a track
 * current, lets the main loop run until the window is quiet, and then reads the labels or the
 * request log.
 */
#include "tests/ui/pages/pages_fixture.h"

#include <dbus/dbus.h>

#include "app/core/app_text.h"
#include "app/core/didl_writer.h"
#include "app/core/private_dir.h"
#include "app/playlist/playlist.h"
#include "app/renderer/renderer.h"
#include "app/renderer/renderer_transport.h"
#include "app/server/server.h"
#include "client/metadata_records.h"
#include "platform/hildon/hildon_banner.h"
#include "platform/hildon/hildon_note.h"
#include "platform/osso/osso_context.h"
#include "platform/osso/osso_rpc.h"
#include "platform/theme/platform_theme.h"
#include "tests/support/app/fake_calls.h"
#include "tests/ui/pages/built_texts.h"
#include "ui/interface.h"
#include "ui/pages.h"
#include "ui/quit_request.h"
#include "ui/widgets/image_fetch.h"
#include "ui/widgets/plovan_label.h"

namespace tunelark::test {

namespace {

// The stock widgets wear the platform theme, as in the program; it must be a default resource
// file before the toolkit starts.
const bool theme_added = [] {
  // TRUE replaces a value inherited from the environment, so the tests' look does not depend on
  // the shell that starts them.
  g_setenv("TUNELARK_PLATFORM_THEME", TUNELARK_PLATFORM_THEME_SOURCE, TRUE);
  platform_theme_add_default();
  return true;
}();

void collect_texts(GtkWidget *widget, gpointer data) {
  // The same vector travels down the recursion, so texts come out in the order of the walk.
  // gtk_container_forall also visits a container's internal children, which gtk_container_foreach
  // would pass over.
  auto *texts = static_cast<std::vector<std::string> *>(data);
  if (PLOVAN_IS_LABEL(widget))
    texts->push_back(plovan_label_get_text(PLOVAN_LABEL(widget)));
  else if (GTK_IS_CONTAINER(widget))
    gtk_container_forall(GTK_CONTAINER(widget), collect_texts, data);
}

gboolean open_nothing(const gchar *) {
  return TRUE;
}

// The pointer belongs to the string passed in, which must therefore outlive the record that takes
// it. The cast only fits the record's field type.
char *or_null(const std::string &text) {
  return text.empty() ? nullptr : const_cast<char *>(text.c_str());
}

}  // namespace

std::string png_bytes(int width, int height, guint32 rgba) {
  // The image has no alpha channel, so the last byte of the colour has no effect: 0x3c5adcff gives
  // red 0x3c, green 0x5a and blue 0xdc.
  GdkPixbuf *image = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, width, height);
  gdk_pixbuf_fill(image, rgba);
  return gtk_test::encode_image(image);
}

std::string escaped(const std::string &text) {
  gchar *xml = g_markup_escape_text(text.c_str(), -1);
  // Copied so that GLib's buffer can be freed here. The length of -1 makes the text end at its
  // first null byte.
  std::string result(xml);
  g_free(xml);
  return result;
}

void WindowPagesTest::SetUp() {
  use_built_texts_and_skin();
  // The busy signs' animation comes from the icon theme.
  static const bool icons_added = [] {
    // The default icon theme is shared by the whole process, so the folder is added once and not
    // again for each test.
    gtk_icon_theme_prepend_search_path(gtk_icon_theme_get_default(), TUNELARK_BUILD_ICON_DIR);
    return true;
  }();
  (void)icons_added;
  // The fakes and logs outlive a single test, so they are emptied before the window is built and
  // can record anything.
  fake_reset();
  hildon_banner_log_clear();
  hildon_note_log_clear();
  hildon_note_clear_answers();
  osso_browser_set_launcher(open_nothing);
  osso_browser_log_clear();

  // Downloads land in the private temporary folder, which start-up makes.
  gchar *temp = nullptr;
  ASSERT_TRUE(private_temp_dir_path(&temp));
  g_mkdir_with_parents(temp, 0700);
  g_free(temp);

  app_ = new AppWidgets();
  // The shared session connection comes with a reference of its own, which free_window gives back.
  app_->session_bus = dbus_bus_get(DBUS_BUS_SESSION, nullptr);
  app_->osso = osso_initialize("tunelark", "3.3.14", FALSE, nullptr);
  ASSERT_NE(app_->osso, nullptr);
  ASSERT_TRUE(interface_create_widgets(app_));
  ASSERT_TRUE(server_model_create(app_));
  ASSERT_TRUE(playlist_model_create(app_));
  ASSERT_TRUE(album_view_create_model(app_));
  ASSERT_TRUE(artist_view2_create_model(app_));
  ASSERT_TRUE(renderer_model_create(app_));
  ASSERT_TRUE(renderer_transport_start(app_));
  // The fixture never resumes the transport, so requests made by a test stay in its queue.
  renderer_transport_pause();
  gtk_rc_parse((std::string(TUNELARK_BUILD_SKIN_DIR) + "/tunelark.rc").c_str());
  // Showing comes before hiding: gtk_widget_show_all would bring back what
  // interface_hide_startup_widgets has hidden.
  gtk_widget_show_all(app_->main_window);
  interface_hide_startup_widgets(app_);
  interface_init_view(app_);
  ASSERT_TRUE(gtk_test::spin_until([&] { return GTK_WIDGET_MAPPED(app_->main_window); }));
  finish_slides();
  // Set last, so the window is built and its first slides end before the record holds the
  // service's client.
  app_->tunelark = service_.client();
}

// A test may call this itself; app_ is null afterwards, so the call from TearDown then returns at
// once.
void WindowPagesTest::free_window() {
  if (app_ == nullptr)
    return;
  server_model_free(app_);  // the browse worker uses the client until it stops
  pages_end_calls(app_);    // and so do the pages' workers
  app_->tunelark = nullptr;
  renderer_transport_stop();
  // Lets work already queued in the main loop run while the models it may touch still exist.
  gtk_test::spin();
  playlist_model_free(app_);
  album_view_destroy_model(app_);
  artist_view2_destroy_model(app_);
  renderer_model_free(app_);
  // Media and state are set without the record, so they would otherwise carry over into the next
  // test.
  renderer_set_media(nullptr);
  renderer_set_state_value(RENDERER_STOPPED);
  osso_deinitialize(app_->osso);
  dbus_connection_unref(app_->session_bus);
  interface_free(app_);  // deletes the record
  gtk_test::spin();
  app_ = nullptr;
}

void WindowPagesTest::TearDown() {
  free_window();
  osso_browser_set_launcher(nullptr);
  fake_reset();
  quit_request_forget();
  // Keeps a skin folder chosen by one test from reaching the next.
  g_unsetenv("TUNELARK_SKIN_DIR");
  GtkTest::TearDown();
}

// Walks the widgets anew on each call, so a condition polled by spin_until sees labels that
// changed meanwhile.
std::vector<std::string> WindowPagesTest::texts() {
  std::vector<std::string> all;
  collect_texts(app_->main_window, &all);
  return all;
}

bool WindowPagesTest::shows(const std::string &text) {
  // A label with an icon carries a space that the icon covers.
  for (const std::string &shown : texts())
    if (shown == text || shown == " " + text)
      return true;
  return false;
}

std::string WindowPagesTest::label(GtkWidget *widget) {
  // A null text becomes an empty string, because a std::string must not be built from a null
  // pointer.
  const gchar *text = plovan_label_get_text(PLOVAN_LABEL(widget));
  return text != nullptr ? text : "";
}

void WindowPagesTest::play(const TrackFixture &track) {
  // Fields not set below stay zero. The strings point into `track`, which lives until this call
  // returns.
  TunelarkTrackMetadata record{};
  record.id = or_null(track.id);
  record.name = or_null(track.name);
  record.artist_name = or_null(track.artist);
  record.artist_id = or_null(track.artist_id);
  record.album_name = or_null(track.album);
  record.album_id = or_null(track.album_id);
  record.album_shortcut = or_null(track.album_shortcut);
  record.artist_shortcut = or_null(track.artist_shortcut);
  // Every track made current here lasts 200 seconds, that is 3:20.
  record.seconds = 200;
  char *didl = didl_write_track(&record, nullptr);
  renderer_set_media(didl);
  g_free(didl);
}

void WindowPagesTest::answer(const std::string &operation, const std::string &result) {
  service_.answer(kMetadataUrn, operation, result);
}

int WindowPagesTest::calls(const std::string &operation) const {
  return service_.count(operation);
}

int WindowPagesTest::gets(const std::string &path) {
  int count = 0;
  for (const HttpRequest &request : service_.service().requests())
    count += request.method == "GET" && request.path() == path;
  return count;
}

std::string WindowPagesTest::serve_image(const std::string &path, int width, int height, guint32 rgba) {
  return serve(path, png_bytes(width, height, rgba));
}

std::string WindowPagesTest::serve(const std::string &path, const std::string &body, int delay_ms) {
  // The type is image/png whatever the body holds, so a damaged body still arrives announced as a
  // picture.
  service_.service().on_get(
      path, HttpResponse{.content_type = "image/png", .body = body, .delay = std::chrono::milliseconds(delay_ms)});
  return service_.service().url(path, "localhost");
}

GdkEventButton WindowPagesTest::press_on_row(GtkWidget *view, int row) {
  GtkTreePath *path = gtk_tree_path_new_from_indices(row, -1);
  GdkRectangle area;
  // Without a column GTK fills in only the row's y and height and leaves x at 0. For y 60 and
  // height 30 the press therefore lands at 100, 75.
  gtk_tree_view_get_cell_area(GTK_TREE_VIEW(view), path, nullptr, &area);
  gtk_tree_path_free(path);
  GdkEventButton event{};
  event.type = GDK_BUTTON_PRESS;
  event.button = 1;
  event.x = area.x + 100;
  event.y = area.y + area.height / 2;
  return event;
}

int WindowPagesTest::page_x(GtkWidget *page) {
  GValue x = G_VALUE_INIT;
  // The value must have the property's type before the container writes to it. An integer value
  // owns no memory, so nothing needs releasing.
  g_value_init(&x, G_TYPE_INT);
  gtk_container_child_get_property(GTK_CONTAINER(app_->canvas), page, "x", &x);
  return g_value_get_int(&x);
}

void WindowPagesTest::wait_for_worker(GtkWidget *owner) {
  // An answer asks for its pictures when it lands, after the first empty fetch was asked.
  for (int round = 0; round < 2; ++round) {
    bool done = false;
    // This fetch of nothing is a marker: its callback runs after the work asked earlier, and a
    // refusal ends the wait as well as a picture does.
    image_fetcher_of(owner)->fetch(nullptr, 0, 0, FALSE, [&](GdkPixbuf *, ImageRefusal) { done = true; });
    ASSERT_TRUE(gtk_test::spin_until([&] { return done; }, 30000));
  }
}

void WindowPagesTest::finish_slides() {
  // EXPECT lets the function go on to settle the window even when the slides have not ended in 15
  // seconds.
  EXPECT_TRUE(gtk_test::spin_until([] { return interface_pending_sources() == 0; }, 15000));
  gtk_test::settle();
}

void WindowPagesTest::save(const char *name) {
  gtk_widget_queue_draw(app_->main_window);
  gtk_test::settle();
  gtk_test::save_screenshot(app_->main_window, name);
}

}  // namespace tunelark::test
