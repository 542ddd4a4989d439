// The window's own handlers: the play queue's long press, the obscured window and the main menu,
// the topmost state, the disabled next button, the strip buttons and leaving the program.
#include <algorithm>
#include <string>
#include <vector>

#include "app/core/app_text.h"
#include "app/renderer/renderer.h"
#include "app/renderer/renderer_transport.h"
#include "platform/hildon/hildon_banner.h"
#include "platform/hildon/hildon_note.h"
#include "platform/hildon/hildon_program.h"
#include "platform/hildon/tap_and_hold.h"
#include "tests/support/app/fake_calls.h"
#include "tests/ui/window/window_fixture.h"
#include "ui/interface.h"
#include "ui/quit_request.h"
#include "ui/widgets/plovan_button.h"

namespace window_test {
namespace {

using namespace gtk_test;
using tunelark::test::fake_calls;
using tunelark::test::fake_calls_named;
using tunelark::test::fake_set_result;

// Looks through the whole list of waiting requests, so other requests queued before or after the
// wanted one make no difference.
bool pending(RendererRequestCode code) {
  std::vector<RendererRequestCode> codes = renderer_transport_pending();
  return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// Each test gets a freshly built window. The banner and note logs are cleared after the build, so
// whatever building it may have logged does not count in a test.
class Handlers : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    build();
    hildon_banner_log_clear();
    hildon_note_log_clear();
  }
  void TearDown() override {
    // Answers a test queued but did not use, and a quit it asked for, are dropped here so that
    // they do not carry over into the next test in the process.
    hildon_note_clear_answers();
    quit_request_forget();
    WindowTest::TearDown();
  }
};

TEST_F(Handlers, TheQueuesLongPressMenuKeepsClearOfTheEdgesAndOpensOffScreenWhenEmpty) {
  struct Case {
    int rows, x, y, want_x, want_y;
  };
  int rows = 0;
  // With no rows the menu is sent to -5000, -5000, out of sight. With a row, a press at 700, 450
  // is pulled back to 600, 430, while one at 640, 400 is far enough from the edges to be used as
  // it is.
  for (const Case &c : {Case{0, 300, 200, -5000, -5000}, Case{1, 700, 450, 600, 430}, Case{1, 640, 400, 640, 400}}) {
    // add_rows adds to what is there, so it gets the difference from the previous case: 0, then 1,
    // then 0.
    add_rows(c.rows - rows);
    rows = c.rows;
    ASSERT_TRUE(tap_and_hold_trigger(app_->playlist_view, c.x, c.y));
    spin();
    gint x = 0, y = 0;
    tap_and_hold_last_position(&x, &y);
    EXPECT_EQ(x, c.want_x);
    EXPECT_EQ(y, c.want_y);
    gtk_menu_popdown(GTK_MENU(app_->playlist_menu));
  }
  // One banner is expected for all three presses: the empty queue gives it, and the two presses
  // with a row add none.
  spin_until([] { return !banner_texts().empty(); }, 2000);
  EXPECT_EQ(banner_texts(), std::vector<std::string>{app_text("plovan_playlist_empty")});
  // The menu's one item clears the queue.
  gtk_menu_item_activate(GTK_MENU_ITEM(app_->playlist_menu_clear_item));
  EXPECT_EQ(fake_calls_named("interface_clear_playlist_activate").size(), 1u);
}

TEST_F(Handlers, AFullyObscuredWindowClosesTheMainMenuAPartlyObscuredOneKeepsIt) {
  // A new menu has a floating reference; sinking it gives the test a real one, so popping the menu
  // down does not free it while the loop still reads its visibility.
  app_->main_menu = GTK_WIDGET(g_object_ref_sink(gtk_menu_new()));  // held as its pop-up holds it
  gtk_menu_shell_append(GTK_MENU_SHELL(app_->main_menu), gtk_menu_item_new_with_label("item"));
  gtk_widget_show_all(app_->main_menu);
  gtk_menu_popup(GTK_MENU(app_->main_menu), nullptr, nullptr, nullptr, nullptr, 0, GDK_CURRENT_TIME);
  settle();
  ASSERT_TRUE(GTK_WIDGET_VISIBLE(app_->main_menu));
  // The partial state has to come first, because the full one closes the menu and nothing opens it
  // again.
  for (GdkVisibilityState state : {GDK_VISIBILITY_PARTIAL, GDK_VISIBILITY_FULLY_OBSCURED}) {
    GdkEvent *event = gdk_event_new(GDK_VISIBILITY_NOTIFY);
    // gdk_event_free drops a reference on the event's window, so the event is given one of its
    // own; without it the main window's count would fall by one on each pass.
    event->visibility.window = GDK_WINDOW(g_object_ref(app_->main_window->window));
    event->visibility.state = state;
    gtk_main_do_event(event);
    gdk_event_free(event);
    EXPECT_EQ(GTK_WIDGET_VISIBLE(app_->main_menu), state == GDK_VISIBILITY_PARTIAL);
  }
}

TEST_F(Handlers, LosingTopmostPausesAPlayingVideoButNotAudio) {
  struct Case {
    const char *upnp_class;
    bool paused;
  };
  // Audio goes first: nothing here empties the waiting requests between the cases, so a pause
  // asked for by the video would still be found in the audio case.
  for (const Case &c : {Case{"object.item.audioItem", false}, Case{"object.item.videoItem", true}}) {
    SCOPED_TRACE(c.upnp_class);
    renderer_set_media((std::string("<DIDL-Lite xmlns=\"urn:schemas-upnp-org:metadata-1-0/DIDL-Lite/\" "
                                    "xmlns:upnp=\"urn:schemas-upnp-org:metadata-1-0/upnp/\"><item id=\"a\">"
                                    "<upnp:class>") + c.upnp_class + "</upnp:class></item></DIDL-Lite>").c_str());
    renderer_set_state_value(RENDERER_PLAYING);
    // Set to topmost first, so that the FALSE below is a real change in both passes.
    hildon_program_set_topmost_for_test(TRUE);
    EXPECT_FALSE(app_->not_topmost);
    hildon_program_set_topmost_for_test(FALSE);
    EXPECT_TRUE(app_->not_topmost);
    EXPECT_EQ(pending(RENDERER_REQ_PAUSE), c.paused);
  }
  // Puts the shared program object back to topmost for whatever runs next.
  hildon_program_set_topmost_for_test(TRUE);
}

// The program object is shared: a window freed before this one (tear-down, or an earlier test in
// this process) must hear no more topmost changes.
TEST_F(Handlers, AFreedWindowHearsNoMoreTopmostChanges) {
  // A second window beside the fixture's, built and freed at once. If its topmost handler were
  // still connected, the changes below would reach a window that is gone; app_ must go on
  // following them.
  auto *gone = new AppWidgets();
  ASSERT_TRUE(interface_create_widgets(gone));
  interface_free(gone);
  spin();
  hildon_program_set_topmost_for_test(FALSE);
  EXPECT_TRUE(app_->not_topmost);
  hildon_program_set_topmost_for_test(TRUE);
  EXPECT_FALSE(app_->not_topmost);
}

TEST_F(Handlers, AfterAThemeChangeTheSkinsComeBackWithTopmost) {
  const Rgb top = skin_->add("plv_srv_top_bg.png");
  interface_apply_skin(app_);
  settle();
  ASSERT_EQ(pixel_at(app_->main_window->window, 100, 20), top);
  // The theme changes while the window is not topmost, so the skins are only marked stale, and it
  // is the return to topmost that applies them.
  hildon_program_set_topmost_for_test(FALSE);
  // A theme that styles every widget, read again by force: each gets a new style.
  std::string theme = std::string(g_get_home_dir()) + "/theme.rc";
  ASSERT_TRUE(g_file_set_contents(theme.c_str(), "style \"t\" { bg[NORMAL] = \"#102030\" }\nwidget \"*\" style \"t\"\n",
                                  -1, nullptr));
  gtk_rc_parse(theme.c_str());
  // TRUE forces the rc files to be read again even if none of them has changed on disk.
  gtk_rc_reparse_all_for_settings(gtk_settings_get_default(), TRUE);
  settle();
  EXPECT_TRUE(app_->skin_stale);
  hildon_program_set_topmost_for_test(TRUE);
  settle();
  EXPECT_FALSE(app_->skin_stale);
  // The same pixel as before the theme change: the skin's colour is back, not the theme's
  // background.
  EXPECT_EQ(pixel_at(app_->main_window->window, 100, 20), top);
}

TEST_F(Handlers, ThePressedNextButtonSaysWhyItIsDisabled) {
  struct Case {
    int rows;
    gboolean skips;
    const char *text;
  };
  int rows = 0;
  // An empty queue gives the same text whether skipping is allowed or not. With one row the skip
  // state decides: allowed means there is nothing further to go to, refused means the skip is
  // banned.
  for (const Case &c : {Case{0, TRUE, "plovan_not_available"}, Case{0, FALSE, "plovan_not_available"},
                        Case{1, TRUE, "plovan_no_more_channels"}, Case{1, FALSE, "plovan_skip_banned"}}) {
    add_rows(c.rows - rows);
    rows = c.rows;
    fake_set_result("stunelark_is_skip_enabled", c.skips);
    hildon_banner_log_clear();
    // Calls the handler directly, with no event, to check the choice of text alone; the tap at the
    // end checks that a press is wired to it.
    interface_next_insensitive_press(app_->forward_button, nullptr);
    ASSERT_TRUE(spin_until([] { return !banner_texts().empty(); }, 2000));
    EXPECT_EQ(banner_texts(), std::vector<std::string>{app_text(c.text)});
  }
  // A real press on the disabled button reaches the handler.
  look_at(INTERFACE_VIEW_PLAYING);
  gtk_widget_set_sensitive(app_->forward_button, FALSE);
  hildon_banner_log_clear();
  tap(app_->forward_button, 20, 20);
  EXPECT_TRUE(spin_until([] { return !banner_texts().empty(); }, 2000));
}

TEST_F(Handlers, StripButtonsTappedSlideAndAskOnceForThePageFill1500MsLater) {
  add_rows(1);
  interface_init_view(app_);
  finish_slides();
  tap(app_->playing_button, 20, 100);
  finish_slides();
  EXPECT_EQ(view_x(), 356);
  // The fill is asked for once the slide has had time to show.
  gint64 tapped = g_get_monotonic_time(), filled = 0;
  // The hook notes when the fill is called. It holds references to locals of this test, so it is
  // taken off again below, before they go out of scope.
  tunelark::test::fake_set_hook("album_view_set_data_idle", [&] { filled = g_get_monotonic_time(); });
  tap(app_->album_button, 20, 100);
  EXPECT_EQ(interface_pending_sources(), 2);
  finish_slides();
  spin();
  EXPECT_EQ(view_x(), 1109);
  EXPECT_EQ(fake_calls_named("album_view_set_data_idle").size(), 1u);
  // Both times are in microseconds, so the wait is at least 1500 * 1000 = 1,500,000 of them,
  // measured from just before the tap.
  EXPECT_GE(filled - tapped, 1500 * 1000);
  tunelark::test::fake_set_hook("album_view_set_data_idle", {});
  tap(app_->artist_button, 20, 100);
  finish_slides();
  spin();
  EXPECT_EQ(view_x(), 1863);
  EXPECT_EQ(fake_calls_named("artist_view2_set_data_idle").size(), 1u);
  // A held artist-page button shows its pressed face; let go, its own again.
  const Rgb normal = skin_->add("plv_artist_view_main.png"), held = skin_->add("plv_artist_view_main_bt_press.png");
  // Reads the first pixel of the image the button holds at that moment. The image is fetched anew
  // on each call, because pressing and releasing change which one it is.
  auto face = [&] {
    const guchar *p = gdk_pixbuf_get_pixels(PLOVAN_BUTTON(app_->artist_main_button)->image);
    return Rgb{p[0], p[1], p[2]};
  };
  pointer_move(app_->artist_main_button, 10, 10);
  pointer_button(1, true);
  EXPECT_EQ(face(), held);
  pointer_button(1, false);
  EXPECT_EQ(face(), normal);
  EXPECT_EQ(fake_calls_named("interface_artist_main_clicked").size(), 1u);
  // Back through the artist strip button to the album page.
  g_usleep(200 * 1000);
  // From the artist page the same strip button that led there goes back: the view returns from
  // 1863 to 1109 and the focus goes to the album's tracks.
  tap(app_->artist_button, 20, 100);
  finish_slides();
  EXPECT_EQ(view_x(), 1109);
  EXPECT_TRUE(focused(app_->album_tracks_view));
}

TEST_F(Handlers, ExitAsksAndOnlyYesQuitsInOrder) {
  // No, or Escape, keeps the program running.
  for (gint answer : {-9, static_cast<gint>(GTK_RESPONSE_NO)}) {
    // The answer is queued before the click, so it is there when the handler puts up its note.
    hildon_note_push_answer(answer);
    EXPECT_TRUE(interface_exit_clicked(app_->close_button, app_));
  }
  EXPECT_TRUE(fake_calls_named("stunelark_logout").empty());
  ASSERT_EQ(hildon_note_log().size(), 2u);
  EXPECT_EQ(hildon_note_log()[0].description, app_text("plovan_exit_program"));
  EXPECT_EQ(hildon_note_log()[0].buttons,
            (std::vector<HildonNoteButton>{{app_text("plovan_yes"), -8}, {app_text("plovan_no"), -9}}));

  // Yes: the transport thread stops taking requests, the fill stops, sign-out, the notices, the
  // main loop ends; the window manager's close asks the same question.
  app_->sublist_filling = TRUE;
  // This time the question comes from closing the window rather than from the close button, and
  // the queued -8 is the value the note gives its yes button.
  hildon_note_push_answer(-8);
  EXPECT_TRUE(gtk_test::close_in_main_loop(app_->main_window)) << "the main loop did not end";
  // Two notes from the refusals and one from the close: the close asks once, not twice.
  EXPECT_EQ(hildon_note_log().size(), 3u);
  EXPECT_FALSE(app_->sublist_filling);
  EXPECT_TRUE(GTK_IS_WIDGET(app_->main_window));  // the window goes only with tear-down
  // The log keeps the calls in the order they were made, so comparing the two positions shows that
  // sign-out came before the notices were closed.
  std::vector<std::string> calls = fake_calls();
  auto logout = std::find(calls.begin(), calls.end(), "stunelark_logout()");
  auto close = std::find(calls.begin(), calls.end(), "notify_close_all()");
  ASSERT_NE(logout, calls.end());
  ASSERT_NE(close, calls.end());
  EXPECT_LT(logout, close);
}

}  // namespace
}  // namespace window_test
