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

// Answered at once: well before the kept input's own 5-s bound would answer it.
constexpr gint64 kAtOnceMs = 2000;

// How long from now until a banner shows, in ms (the wait gives up after 20 s).
gint64 ms_until_a_banner() {
  const gint64 from = g_get_monotonic_time();
  spin_until([] { return !banner_texts().empty(); }, 20000);
  return (g_get_monotonic_time() - from) / 1000;
}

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

// The browse list as it stands before a sign-in's first page: no rows.
void empty_browse_list(AppWidgets *app) {
  GtkListStore *store = gtk_list_store_new(1, G_TYPE_STRING);
  gtk_tree_view_set_model(GTK_TREE_VIEW(app->browse_view), GTK_TREE_MODEL(store));
  g_object_unref(store);
}

// Rows come into the browse list, the first one selected, as a first page's rows are shown.
void browse_rows_come(AppWidgets *app) {
  GtkListStore *store = GTK_LIST_STORE(gtk_tree_view_get_model(GTK_TREE_VIEW(app->browse_view)));
  for (const char *title : {"Music guide", "Search", "Playlists", "Library"}) {
    GtkTreeIter iter;
    gtk_list_store_append(store, &iter);
    gtk_list_store_set(store, &iter, 0, title, -1);
  }
  GtkTreePath *first = gtk_tree_path_new_first();
  gtk_tree_selection_select_path(gtk_tree_view_get_selection(GTK_TREE_VIEW(app->browse_view)), first);
  gtk_tree_path_free(first);
}

// The sign-in's first page and its queue's restore are in.
void first_page_done(AppWidgets *app) {
  browse_rows_come(app);
  app->playlist_loaded = 1;
  interface_queue_restored(app);
}

// In the program the browse list is empty as the window appears; its first page, later, selects
// its first row. Up and Down given before that page wait for it, then move the selection in their
// order, as they would a moment later: each step from where the one before left it.
TEST_F(StartUpInput, UpAndDownAtTheEmptyBrowseListWaitForTheFirstPage) {
  start_up([] {},
           [&] {
             empty_browse_list(app_);
             send_key(GDK_Down);
           });
  settle();
  EXPECT_TRUE(focused(app_->browse_view));
  EXPECT_EQ(selected_row(app_->browse_view), -1);
  first_page_done(app_);
  EXPECT_EQ(selected_row(app_->browse_view), 1);

  struct Case {
    std::vector<guint> keys;
    int row;
  };
  const Case cases[] = {
      {{GDK_Down, GDK_Down}, 2},
      {{GDK_Up, GDK_Down}, 1},  // Up on the first row goes nowhere
      {{GDK_Down, GDK_Up}, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.row);
    // A later sign-in (the network back): the list is empty again until its first page.
    app_->playlist_loaded = 0;
    empty_browse_list(app_);
    for (guint key : c.keys)
      key_tap(key);
    EXPECT_EQ(selected_row(app_->browse_view), -1);
    first_page_done(app_);
    EXPECT_EQ(selected_row(app_->browse_view), c.row);
  }
  // With the page in, a key acts at once.
  key_tap(GDK_Down);
  EXPECT_EQ(selected_row(app_->browse_view), 1);
}

// Without a network no first page comes; rows may still come (another server's). The kept steps
// wait at most 5 s, then act on what the list shows.
TEST_F(StartUpInput, KeptStepsActOnTheListAfterFiveSecondsWithoutAPage) {
  start_up([] {},
           [&] {
             empty_browse_list(app_);
             send_key(GDK_Down);
           });
  gint64 pressed = g_get_monotonic_time();  // the key waits for the main loop
  settle();
  browse_rows_come(app_);
  ASSERT_TRUE(spin_until([&] { return selected_row(app_->browse_view) == 1; }, 20000));
  EXPECT_GE(g_get_monotonic_time() - pressed, 4000 * 1000);
  finish_slides();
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

// A tap kept for one sign-in is answered once; the wait's bound goes with the answer, or it would
// answer a tap kept for the next sign-in before that sign-in's queue could come.
TEST_F(StartUpInput, AnsweringAKeptTapEndsItsWait) {
  start_up([] {}, [] {});
  finish_slides();
  pointer_park();
  tap(app_->playing_button, 20, 100);
  EXPECT_EQ(interface_pending_sources(), 1);  // the wait's bound
  app_->playlist_loaded = 1;
  interface_queue_restored(app_);
  EXPECT_EQ(interface_pending_sources(), 0);
  ASSERT_TRUE(spin_until([] { return !banner_texts().empty(); }, 2000));
  EXPECT_EQ(banner_texts(), std::vector<std::string>{app_text("plovan_not_available")});

  // The next sign-in: kept again, for its own queue.
  hildon_banner_log_clear();
  app_->playlist_loaded = 0;
  tap(app_->playing_button, 20, 100);
  EXPECT_TRUE(banner_texts().empty());
  add_rows(2);
  app_->playlist_loaded = 1;
  interface_queue_restored(app_);
  finish_slides();
  EXPECT_EQ(view_x(), 356);
  EXPECT_TRUE(banner_texts().empty());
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
  EXPECT_LT(ms_until_a_banner(), kAtOnceMs);
  EXPECT_EQ(banner_texts(), std::vector<std::string>{app_text("plovan_not_available")});
  // Once the restore was tried, a tap says so at once.
  hildon_banner_log_clear();
  tap(app_->playing_button, 20, 100);
  EXPECT_LT(ms_until_a_banner(), kAtOnceMs);
  EXPECT_EQ(banner_texts(), std::vector<std::string>{app_text("plovan_not_available")});
  EXPECT_EQ(view_x(), 0);
}

}  // namespace
}  // namespace window_test
