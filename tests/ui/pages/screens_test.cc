// The screens' handlers in the main window, over the real browse list, play queue and renderer:
// the now-playing posts, the mode buttons, the volume steps, the transport buttons and quitting.
#include <dbus/dbus.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "app/core/app_record.h"
#include "app/core/app_text.h"
#include "app/dbus/dbus_service.h"
#include "app/dbus/notify.h"
#include "app/playlist/playlist.h"
#include "app/renderer/renderer.h"
#include "app/renderer/renderer_transport.h"
#include "app/server/server.h"
#include "platform/hildon/hildon_note.h"
#include "platform/osso/osso_context.h"
#include "tests/support/app/fake_calls.h"
#include "tests/support/peers/bus_peer.h"
#include "tests/ui/harness/gtk_harness.h"
#include "tests/ui/pages/pages_fixture.h"
#include "ui/interface.h"
#include "ui/nowplaying.h"
#include "ui/pages.h"
#include "ui/pages/main_menu.h"
#include "ui/widgets/plovan_album_art.h"
#include "ui/widgets/plovan_button.h"
#include "ui/widgets/plovan_label.h"
#include "ui/window_handlers.h"

namespace {

using gtk_test::settle;
using gtk_test::spin_until;
using tunelark::test::BusPeer;

const char kSong[] =
    "<DIDL-Lite xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:upnp=\"urn:schemas-upnp-org:metadata-1-0/upnp/\" "
    "xmlns=\"urn:schemas-upnp-org:metadata-1-0/DIDL-Lite/\"><item id=\"Tra.1\" parentID=\"\" restricted=\"1\">"
    "<dc:title>Harbour Lights</dc:title><upnp:artist>The Quays</upnp:artist><upnp:album>Low Tide</upnp:album>"
    "<upnp:class>object.item.audioItem</upnp:class></item></DIDL-Lite>";

class Screens : public tunelark::test::WindowPagesTest {};

TEST_F(Screens, TheWindowShowsTheListsAndTheCurrentItem) {
  GtkAllocation size = app_->main_window->allocation;
  EXPECT_EQ(size.width, 800);
  EXPECT_EQ(size.height, 480);
  for (GtkWidget *widget : {app_->browse_view, app_->playlist_view, app_->add_button, app_->shuffle_button,
                            app_->repeat_button, app_->playlist_up_button})
    EXPECT_TRUE(GTK_WIDGET_MAPPED(widget));
  EXPECT_FALSE(GTK_WIDGET_VISIBLE(app_->library_button));
  EXPECT_EQ(app_->current_view, INTERFACE_VIEW_BROWSE);
  EXPECT_TRUE(shows("00:00"));

  for (const char *title : {"Harbour Lights", "Slow Rivers", "Northern Radio"})
    playlist_add_item(app_, title, "TunelarkOnline", "Tra.x", 72, FALSE);
  playlist_set_current_index(0);
  // Only the newest of two posts is shown.
  nowplaying_post_media_changed(app_, "<DIDL-Lite/>");
  nowplaying_post_media_changed(app_, kSong);
  nowplaying_set_position(app_, 3725);
  nowplaying_update_buttons(app_, RENDERER_PLAYING);
  nowplaying_set_volume(app_, 60);
  ASSERT_TRUE(spin_until([&] { return shows("Harbour Lights"); }));
  settle();
  EXPECT_TRUE(shows("The Quays"));
  EXPECT_TRUE(shows("Low Tide"));
  EXPECT_TRUE(shows("1:02:05"));
  EXPECT_EQ(nowplaying_get_volume(app_), 60);
  EXPECT_EQ(app_->media_changed_source, 0u);

  // A description without album and artist names them unknown.
  nowplaying_post_media_changed(app_, "<DIDL-Lite xmlns=\"urn:schemas-upnp-org:metadata-1-0/DIDL-Lite/\" "
                                      "xmlns:upnp=\"urn:schemas-upnp-org:metadata-1-0/upnp/\"><item id=\"a\">"
                                      "<upnp:class>object.item.audioItem</upnp:class></item></DIDL-Lite>");
  ASSERT_TRUE(spin_until([&] { return shows(app_text("plovan_unknown_artist")); }));
  EXPECT_TRUE(shows(app_text("plovan_unknown_album")));
}

TEST_F(Screens, ShuffleTogglesRepeatCyclesAndTheVolumeStepsWithinItsRange) {
  playlist_set_shuffle(app_, FALSE);
  playlist_set_repeat(app_, PLAYLIST_REPEAT_OFF);
  g_signal_emit_by_name(app_->shuffle_button, "clicked");
  EXPECT_TRUE(playlist_get_shuffle());
  g_signal_emit_by_name(app_->shuffle_button, "clicked");
  EXPECT_FALSE(playlist_get_shuffle());
  for (int expected : {PLAYLIST_REPEAT_ONE, PLAYLIST_REPEAT_ALL, PLAYLIST_REPEAT_OFF}) {
    g_signal_emit_by_name(app_->repeat_button, "clicked");
    EXPECT_EQ(playlist_get_repeat(), expected);
  }

  nowplaying_set_volume(app_, 95);
  settle();
  EXPECT_TRUE(interface_volume_up(app_));
  settle();
  EXPECT_EQ(nowplaying_get_volume(app_), 100);
  // Each step starts from the volume shown, as key presses come one main-loop turn apart.
  interface_volume_down(app_);
  settle();
  interface_volume_down(app_);
  settle();
  EXPECT_EQ(nowplaying_get_volume(app_), 80);
  // The keys' requests wait in the held queue, so a volume applied now would be an older one's
  // echo: the bar is set as start-up sets it.
  nowplaying_show_volume(app_, 5);
  settle();
  interface_volume_down(app_);
  settle();
  EXPECT_EQ(nowplaying_get_volume(app_), 0);
}

// Records the members of the program's own service that reach its connection.
DBusHandlerResult record_member(DBusConnection *, DBusMessage *message, void *data) {
  if (dbus_message_get_type(message) == DBUS_MESSAGE_TYPE_METHOD_CALL &&
      dbus_message_has_interface(message, kServiceInterface)) {
    static_cast<std::vector<std::string> *>(data)->push_back(dbus_message_get_member(message));
    return DBUS_HANDLER_RESULT_HANDLED;
  }
  return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
}

// Once a confirmation note is on screen: a screenshot of the screen, then `answer` as the user's.
void answer_note_when_shown(gint answer, const char *screenshot) {
  struct Wait {
    gint answer;
    const char *screenshot;
    int polls_left = 500;
  };
  auto poll = [](gpointer data) -> gboolean {
    auto *wait = static_cast<Wait *>(data);
    gdk_threads_enter();
    GtkWidget *note = nullptr;
    GList *windows = gtk_window_list_toplevels();
    for (GList *window = windows; window != nullptr && note == nullptr; window = window->next)
      if (HILDON_IS_NOTE(window->data) && GTK_WIDGET_MAPPED(window->data))
        note = GTK_WIDGET(window->data);
    g_list_free(windows);
    if (note != nullptr) {
      settle();
      gtk_test::save_screenshot(nullptr, wait->screenshot);
      gtk_dialog_response(GTK_DIALOG(note), wait->answer);
    }
    gdk_threads_leave();
    return note == nullptr && --wait->polls_left > 0;
  };
  g_timeout_add_full(G_PRIORITY_DEFAULT, 20, poll, new Wait{answer, screenshot},
                     [](gpointer data) { delete static_cast<Wait *>(data); });
}

TEST_F(Screens, TransportButtonsCallTheOwnServiceAndClosingTheWindowAsksThenQuits) {
  BusPeer applet(kAppletService);
  std::vector<std::string> members;
  dbus_connection_add_filter(app_->session_bus, record_member, &members, nullptr);
  // Play sends nothing for an empty queue.
  g_signal_emit_by_name(app_->play_button, "clicked");
  playlist_add_item(app_, "Harbour Lights", "TunelarkOnline", "Tra.x", 72, FALSE);
  for (GtkWidget *button : {app_->rewind_button, app_->play_button, app_->stop_button, app_->forward_button})
    g_signal_emit_by_name(button, "clicked");
  ASSERT_TRUE(spin_until([&] { return members.size() == 4; }));
  settle();
  dbus_connection_remove_filter(app_->session_bus, record_member, &members);
  EXPECT_EQ(members, (std::vector<std::string>{"prev", "play", "stop", "next"}));
  EXPECT_TRUE(app_->skip_pressed);

  // Closing the window asks in words; Yes runs the quitting steps and ends the main loop.
  answer_note_when_shown(-8, "exit-note.png");
  EXPECT_TRUE(gtk_test::close_in_main_loop(app_->main_window)) << "the main loop did not end";
  ASSERT_EQ(hildon_note_log().size(), 1u);
  EXPECT_EQ(hildon_note_log()[0].description, "Close Tunelark?");
  EXPECT_TRUE(GTK_IS_WIDGET(app_->main_window));
  EXPECT_EQ(tunelark::test::fake_calls_named("stunelark_logout").size(), 1u);
  ASSERT_TRUE(applet.wait_for(1));
  EXPECT_EQ(applet.received()[0].member, "tunelark_close");
}

// The full-screen art covers the whole now-playing view: no widget of the view shows through it,
// whether placed before or after it, and no strip of the next view shows at its edge.
TEST_F(Screens, TheFullScreenArtCoversTheNowPlayingViewWholly) {
  playlist_add_item(app_, "Harbour Lights", "TunelarkOnline", "Tra.x", 72, FALSE);
  interface_show_view_playing(app_, 100);
  finish_slides();
  nowplaying_show_rating(app_, TRUE);
  gtk_widget_show(app_->add_album_button);
  GdkPixbuf *picture = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 800, 480);
  gdk_pixbuf_fill(picture, 0x3050a0ff);
  plovan_album_art_set_pixbuf(app_->nowplaying_art, picture);
  g_object_unref(picture);
  gtk_widget_set_sensitive(app_->nowplaying_art, TRUE);

  nowplaying_art_fullscreen(app_);
  gtk_widget_queue_draw(app_->main_window);
  settle();
  EXPECT_EQ(app_->nowplaying_art->allocation.x, 356);
  // Widgets made after the art, probed where the screen shows them: in their middle, or for the
  // album strip at the view's right edge (the art's side marks are clear of all these points).
  struct Probe {
    const char *name;
    GtkWidget *widget;
    bool right_edge = false;
  };
  const Probe probes[] = {
      {"rating", app_->rating_buttons[3]},
      {"rate label", app_->rate_label},
      {"plus", app_->add_album_button},
      {"rewind", app_->rewind_button},
      {"play", app_->play_button},
      {"stop", app_->stop_button},
      {"forward", app_->forward_button},
      {"volume", app_->volume_bar},
      {"title", app_->title_label},
      {"album strip", app_->album_button, true},
      {"album menu", app_->album_menu_button, true},
  };
  gtk_test::Snapshot screen(app_->main_window->window);
  for (const Probe &probe : probes) {
    SCOPED_TRACE(probe.name);
    GtkAllocation box = probe.widget->allocation;
    int x = 0, y = 0;
    ASSERT_TRUE(gtk_widget_translate_coordinates(probe.widget, app_->main_window,
                                                 probe.right_edge ? box.width - 3 : box.width / 2,
                                                 probe.right_edge ? 20 : box.height / 2, &x, &y));
    ASSERT_LT(x, 800);
    EXPECT_TRUE(gtk_test::close_to(screen.at(x, y), gtk_test::Rgb{0x30, 0x50, 0xa0}, 8))
        << screen.at(x, y) << " at " << x << "," << y;
  }
  save("fullscreen-art.png");
  nowplaying_art_thumbnail(app_);
}

// The menu's pop-up holds a reference of its own, which the window's tear-down gives back: once
// the window has gone only the test's reference is left.
TEST_F(Screens, TheMainMenuGoesWithTheWindow) {
  interface_popup_main_menu(app_);
  ASSERT_NE(app_->main_menu, nullptr);
  GObject *menu = G_OBJECT(g_object_ref(app_->main_menu));
  settle();
  gtk_menu_popdown(GTK_MENU(menu));
  free_window();
  EXPECT_EQ(menu->ref_count, 1u) << "a reference of the main menu outlived the window";
  g_object_unref(menu);
}

}  // namespace
