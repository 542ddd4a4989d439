// Input given while start-up runs, before the main loop: it waits, in order, for the main loop and
// then acts on the window as it stands once started, as the same input a moment later would.
#include <gdk/gdkkeysyms.h>

#include <functional>
#include <string>
#include <vector>

#include "app/core/app_text.h"
#include "app/playlist/playlist.h"
#include "app/renderer/renderer.h"
#include "app/renderer/renderer_transport.h"
#include "platform/hildon/hildon_banner.h"
#include "tests/ui/window/window_fixture.h"
#include "ui/interface.h"
#include "ui/widgets/skin_images.h"

// Last: X's own names (None, Bool, ...) would clash with the test framework's.
#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>

namespace window_test {
namespace {

using namespace gtk_test;

Display *x_display() {
  return GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
}

// Input the X server takes now, while the program is busy and reads nothing.
void send_key(guint keyval) {
  KeyCode code = XKeysymToKeycode(x_display(), keyval);
  XTestFakeKeyEvent(x_display(), code, True, CurrentTime);
  XTestFakeKeyEvent(x_display(), code, False, CurrentTime);
  XSync(x_display(), False);
}
void send_tap(int x, int y) {
  XTestFakeMotionEvent(x_display(), -1, x, y, CurrentTime);
  XTestFakeButtonEvent(x_display(), 1, True, CurrentTime);
  XTestFakeButtonEvent(x_display(), 1, False, CurrentTime);
  XSync(x_display(), False);
}

// The now-playing strip's middle, on the screen (the window covers it from its origin).
constexpr int strip_x = 747 + 24, strip_y = 94 + 153;

class StartUpInput : public WindowTest {
 protected:
  // The program's start-up up to its main loop: `on_frame` runs once the empty window is on
  // screen, `on_widgets` once the widgets are made (not yet shown); neither lets the main loop run.
  void start_up(const std::function<void()> &on_frame, const std::function<void()> &on_widgets) {
    hildon_banner_log_clear();
    interface_prefetch_first_view();
    ASSERT_TRUE(interface_create_frame(app_));
    interface_show_frame(app_);
    on_frame();
    ASSERT_TRUE(interface_create_widgets(app_));
    ASSERT_TRUE(playlist_model_create(app_));
    ASSERT_TRUE(renderer_model_create(app_));
    ASSERT_TRUE(renderer_transport_start(app_));
    renderer_transport_pause();
    on_widgets();
    interface_show_first_view(app_);
    skin_prefetch_stop();
    interface_init_view(app_);
  }
};

// The build leaves the focus on the album's tracks; a key that waited for the main loop found
// it there and was lost.
TEST_F(StartUpInput, KeysMeetTheFocusedBrowseList) {
  start_up([] {},
           [&] {
             GtkListStore *store = gtk_list_store_new(1, G_TYPE_STRING);
             for (const char *title : {"Music guide", "Search", "Playlists"}) {
               GtkTreeIter iter;
               gtk_list_store_append(store, &iter);
               gtk_list_store_set(store, &iter, 0, title, -1);
             }
             gtk_tree_view_set_model(GTK_TREE_VIEW(app_->browse_view), GTK_TREE_MODEL(store));
             g_object_unref(store);
             GtkTreePath *first = gtk_tree_path_new_first();
             gtk_tree_selection_select_path(gtk_tree_view_get_selection(GTK_TREE_VIEW(app_->browse_view)), first);
             gtk_tree_path_free(first);
             send_key(GDK_Down);
           });
  settle();
  EXPECT_EQ(selected_row(app_->browse_view), 1);
  EXPECT_TRUE(focused(app_->browse_view));
  // The start view's slide takes nothing back when it ends: a key that moved the focus keeps it.
  key_tap(GDK_Right);
  finish_slides();
  EXPECT_TRUE(focused(app_->playlist_view));
}

// A tap on the now-playing strip before the widgets were even made lands on the strip. Before the
// saved queue is back after sign-in, the strip waits for it rather than saying it is not available.
TEST_F(StartUpInput, ATapOnTheStripWaitsForTheSavedQueue) {
  start_up([] { send_tap(strip_x, strip_y); }, [] {});
  settle();
  EXPECT_TRUE(banner_texts().empty());
  EXPECT_EQ(view_x(), 0);

  // The queue comes back: the tap takes the user to it, as a tap now would.
  add_rows(5);
  app_->playlist_loaded = 1;
  interface_queue_restored(app_);
  finish_slides();
  EXPECT_EQ(app_->current_view, INTERFACE_VIEW_PLAYING);
  EXPECT_EQ(view_x(), 356);
  EXPECT_TRUE(banner_texts().empty());
  interface_queue_restored(app_);  // acted on once
  finish_slides();
  EXPECT_EQ(view_x(), 356);
}

TEST_F(StartUpInput, AStripTapWithNoQueueToComeIsNotAvailable) {
  start_up([] {}, [] {});
  finish_slides();
  pointer_park();
  // No network, no sign-in: after a while the kept tap is answered, as a tap then would be.
  gint64 tapped = g_get_monotonic_time();
  tap(app_->playing_button, 20, 100);
  EXPECT_TRUE(banner_texts().empty());
  ASSERT_TRUE(spin_until([] { return !banner_texts().empty(); }, 20000));
  EXPECT_GE(g_get_monotonic_time() - tapped, 4000 * 1000);
  EXPECT_EQ(banner_texts(), std::vector<std::string>{app_text("plovan_not_available")});

  // Kept for a restore that brings nothing: it is not available after all.
  hildon_banner_log_clear();
  tap(app_->playing_button, 20, 100);
  EXPECT_TRUE(banner_texts().empty());
  app_->playlist_loaded = 1;
  interface_queue_restored(app_);
  ASSERT_TRUE(spin_until([] { return !banner_texts().empty(); }, 2000));
  EXPECT_EQ(banner_texts(), std::vector<std::string>{app_text("plovan_not_available")});
  // Once the restore was tried, a tap says so at once.
  hildon_banner_log_clear();
  tap(app_->playing_button, 20, 100);
  ASSERT_TRUE(spin_until([] { return !banner_texts().empty(); }, 2000));
  EXPECT_EQ(banner_texts(), std::vector<std::string>{app_text("plovan_not_available")});
  EXPECT_EQ(view_x(), 0);
}

}  // namespace
}  // namespace window_test
