// The now-playing panel over the real renderer state, play queue and notices, with a fake applet
// and remote on the session bus, and a filter on the program's own connection that records each
// call to its service. Faces are colour-coded skins, so a probe names the image a button shows.
#include <dbus/dbus.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <thread>
#include <vector>

#include "app/core/app_record.h"
#include "app/core/didl_writer.h"
#include "app/playlist/playlist.h"
#include "app/renderer/renderer.h"
#include "platform/hildon/hildon_banner.h"
#include "tests/ui/nowplaying/banners.h"
#include "platform/osso/osso_context.h"
#include "tests/support/app/fake_calls.h"
#include "tests/support/peers/bus_peer.h"
#include "tests/support/peers/peer_names.h"
#include "tests/ui/harness/gtk_harness.h"
#include "ui/nowplaying.h"
#include "ui/widgets/plovan_album_art.h"
#include "ui/widgets/plovan_button.h"
#include "ui/widgets/plovan_label.h"
#include "ui/widgets/plovan_volume_bar.h"

// The window's handlers that the play queue, the queue's restore and the search dialog call; this
// panel stands alone.
gboolean interface_volume_up(AppWidgets *) {
  return TRUE;
}
gboolean interface_volume_down(AppWidgets *) {
  return TRUE;
}
void interface_go_back(AppWidgets *) {}
void interface_queue_restored(AppWidgets *) {}

namespace tunelark::test {
namespace {

using namespace gtk_test;

// A description of `kind_class` with the given fields (empty: left out).
std::string didl(const std::string &title, const std::string &item_class = "object.item.audioItem",
                 const std::string &duration = "", const std::string &album_id = "", const std::string &id = "Tra.1") {
  std::string text =
      "<DIDL-Lite xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:upnp=\"urn:schemas-upnp-org:metadata-1-0/upnp/\" "
      "xmlns=\"urn:schemas-upnp-org:metadata-1-0/DIDL-Lite/\"><item id=\"" + id + "\" parentID=\"\" restricted=\"1\">"
      "<dc:title>" + title + "</dc:title><upnp:artist>The Quays</upnp:artist>";
  text += album_id.empty() ? "<upnp:album>Low Tide</upnp:album>" : "<upnp:album id=\"" + album_id + "\">Low Tide</upnp:album>";
  text += "<upnp:class>" + item_class + "</upnp:class>";
  if (!duration.empty())
    text += "<res duration=\"" + duration + "\">http://127.0.0.1/a.mp3</res>";
  return text + "</item></DIDL-Lite>";
}

// The faces the panel may show, each a colour of its own.
const char *const kFaces[] = {
    "plv_rew_btn_sens.png",  "plv_rew_btn_ins.png",       "plv_play_btn_sens.png",    "plv_play_btn_ins.png",
    "plv_pause_btn_sens.png", "plv_pause_btn_ins.png",    "plv_fwd_btn_sens.png",     "plv_fwd_btn_ins.png",
    "plv_stop_btn_sens.png", "plv_stop_btn_ins.png",      "plv_npl_mute_btn_on.png",  "plv_npl_mute_btn_off.png",
    "plv_art_def.png",       "plv_thmb_zoom.png",         "plv_flscr_rew.png",        "plv_flscr_fwd.png",
};

Rgba face_colour(int index) {
  return {20 + index * 13, 200 - index * 11, 40 + index * 7};
}

// A call that reached the program's own service: "member(signature)", with " noreply" when no
// answer was asked for.
DBusHandlerResult record_call(DBusConnection *, DBusMessage *message, void *data) {
  if (dbus_message_get_type(message) == DBUS_MESSAGE_TYPE_METHOD_CALL &&
      dbus_message_has_interface(message, program_service.interface)) {
    auto *calls = static_cast<std::vector<std::string> *>(data);
    DBusMessageIter iter;
    std::string args;
    if (dbus_message_iter_init(message, &iter)) {
      do {
        if (!args.empty())
          args += ",";
        int type = dbus_message_iter_get_arg_type(&iter);
        if (type == DBUS_TYPE_INT32) {
          dbus_int32_t value;
          dbus_message_iter_get_basic(&iter, &value);
          args += "i:" + std::to_string(value);
        } else if (type == DBUS_TYPE_BOOLEAN) {
          dbus_bool_t value;
          dbus_message_iter_get_basic(&iter, &value);
          args += value ? "b:true" : "b:false";
        }
      } while (dbus_message_iter_next(&iter));
    }
    calls->push_back(std::string(dbus_message_get_member(message)) + "(" + args + ")" +
                     (dbus_message_get_no_reply(message) ? " noreply" : ""));
  }
  return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
}

class NowPlaying : public GtkTest {
 protected:
  void SetUp() override {
    fake_reset();
    hildon_banner_log_clear();
    for (size_t i = 0; i < std::size(kFaces); ++i)
      skins.add(kFaces[i], 20, 20, face_colour(static_cast<int>(i)));
    app = new AppWidgets();
    app->osso = osso_initialize("tunelark", "3.3.14", FALSE, nullptr);
    ASSERT_NE(app->osso, nullptr);
    dbus_connection_add_filter(osso_get_dbus_connection(app->osso), record_call, &calls, nullptr);
    // The queue's count is all the panel reads of it.
    playlist_set_count(0);
    ASSERT_TRUE(renderer_model_create(app));
    app->play_enabled = TRUE;
    build_panel();
  }

  void TearDown() override {
    GtkTest::TearDown();
    spin();
    dbus_connection_remove_filter(osso_get_dbus_connection(app->osso), record_call, &calls);
    renderer_model_free(app);
    renderer_set_media(nullptr);
    renderer_set_state_value(RENDERER_STOPPED);
    osso_deinitialize(app->osso);
    for (GdkPixbuf *image : app->rating_images)
      g_object_unref(image);
    delete app;
  }

  // The panel's widgets at their places on a canvas wide enough for the art's thumbnail.
  void build_panel() {
    GtkWidget *window = keep(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    gtk_window_move(GTK_WINDOW(window), 0, 0);
    app->canvas = gtk_fixed_new();
    gtk_container_add(GTK_CONTAINER(window), app->canvas);
    auto put = [&](GtkWidget *widget, int x, int y, int w, int h) {
      gtk_widget_set_size_request(widget, w, h);
      gtk_fixed_put(GTK_FIXED(app->canvas), widget, x, y);
      return widget;
    };
    int y = 0;
    for (GtkWidget **label : {&app->title_label, &app->album_label, &app->artist_label, &app->elapsed_label,
                              &app->duration_label, &app->rate_label})
      *label = put(plovan_label_new(""), 0, (y++) * 30, 300, 28);
    int x = 0;
    for (GtkWidget **button : {&app->rewind_button, &app->play_button, &app->stop_button, &app->forward_button,
                               &app->mute_button, &app->add_track_button, &app->add_album_button, &app->playing_button})
      *button = put(plovan_button_new(), (x++) * 25, 200, 20, 20);
    for (int i = 0; i < 6; ++i)
      app->rating_buttons[i] = put(plovan_button_new(), i * 25, 230, 20, 20);
    for (int i = 0; i < 4; ++i)
      app->rating_images[i] = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 2, 2);
    app->position_bar = put(plovan_volume_bar_new(GTK_ADJUSTMENT(gtk_adjustment_new(0, 0, 1, 0.01, 0.1, 0))), 0, 260, 200, 20);
    app->volume_bar = put(plovan_volume_bar_new(GTK_ADJUSTMENT(gtk_adjustment_new(0, 0, 1, 0.01, 0.1, 0))), 0, 290, 200, 20);
    app->nowplaying_art = put(plovan_album_art_new(), 816, 79, 155, 155);
    gtk_window_set_default_size(GTK_WINDOW(window), 1200, 480);
    pointer_park();
    gtk_widget_show_all(window);
    ASSERT_TRUE(spin_until([&] { return GTK_WIDGET_MAPPED(window); }));
    settle();
  }

  // The skin image a button shows, by its colour; "" when none or unknown.
  static std::string face(GtkWidget *button) {
    GdkPixbuf *image = PLOVAN_BUTTON(button)->image;
    if (image == nullptr)
      return "";
    const guchar *p = gdk_pixbuf_get_pixels(image);
    for (size_t i = 0; i < std::size(kFaces); ++i) {
      Rgba c = face_colour(static_cast<int>(i));
      if (p[0] == c.r && p[1] == c.g && p[2] == c.b)
        return kFaces[i];
    }
    return "?";
  }

  static std::string text(GtkWidget *label) { return plovan_label_get_text(PLOVAN_LABEL(label)); }

  // Runs the main loop until the posts are applied and the bus calls came back.
  void drain() {
    spin_until([] { return false; }, 150);
    settle();
  }


  SkinDir skins;
  AppWidgets *app = nullptr;
  std::vector<std::string> calls;  // main thread (the connection dispatches on the main loop)
};

TEST_F(NowPlaying, OnlyTheNewestOfQuickPostsFromAnotherThreadIsApplied) {
  BusPeer applet(applet_service.name);
  playlist_set_count(3);
  std::thread transport([&] {
    for (const char *title : {"First", "Second", "Third"})
      nowplaying_post_media_changed(app, didl(title, "object.item.audioItem", "0:03:20").c_str());
  });
  transport.join();
  ASSERT_TRUE(spin_until([&] { return text(app->title_label) == "Third"; }));
  drain();
  EXPECT_EQ(app->media_changed_source, 0u);
  EXPECT_EQ(text(app->album_label), "Low Tide");
  EXPECT_EQ(text(app->artist_label), "The Quays");
  EXPECT_EQ(text(app->duration_label), "03:20");
  // One description was applied: the applet heard of one item.
  ASSERT_TRUE(applet.wait_for(1));
  drain();
  EXPECT_EQ(applet.received("metadata").size(), 1u);

  // Posts racing the main loop, which applies them as they come: the last one wins and every
  // record is freed (the sanitizer checks the rest).
  std::thread racer([&] {
    for (int i = 0; i < 200; ++i)
      nowplaying_post_media_changed(app, didl("Race " + std::to_string(i)).c_str());
  });
  while (!spin_until([] { return false; }, 1) && text(app->title_label) != "Race 199") {
  }
  racer.join();
  ASSERT_TRUE(spin_until([&] { return text(app->title_label) == "Race 199"; }));
  drain();
  EXPECT_EQ(app->media_changed_source, 0u);
}

TEST_F(NowPlaying, AnEmptyQueueClearsThePanel) {
  BusPeer applet(applet_service.name);
  plovan_label_set_text(PLOVAN_LABEL(app->title_label), "Old");
  gtk_widget_set_sensitive(app->nowplaying_art, TRUE);
  app->playlist_loaded = 1;  // the applet hears of an empty queue once a restore was tried
  playlist_set_count(0);
  nowplaying_post_media_changed(app, didl("New").c_str());
  drain();
  EXPECT_EQ(text(app->title_label), "");
  EXPECT_EQ(text(app->duration_label), "00:00");
  EXPECT_FALSE(GTK_WIDGET_VISIBLE(app->add_track_button));
  EXPECT_FALSE(GTK_WIDGET_VISIBLE(app->rating_buttons[0]));
  EXPECT_FALSE(GTK_WIDGET_SENSITIVE(app->nowplaying_art));
  ASSERT_NE(PLOVAN_ALBUM_ART(app->nowplaying_art)->image, nullptr);
  ASSERT_TRUE(applet.wait_for(1));
  EXPECT_EQ(applet.received("playlist_data").size(), 1u);
}

// Every paint of the next item's title, with what the art held as it went: the art repaints at
// once when it changes, and the window's pending paint (the new title's) goes with it, so the
// picture under a title paint is the one on screen with that title.
struct TitlePaints {
  GtkWidget *art;
  GdkPixbuf *last_picture;  // the last item's
  int painted = 0, over_last_picture = 0;

  static gboolean seen(GtkWidget *label, GdkEventExpose *, TitlePaints *paints) {
    if (std::string(plovan_label_get_text(PLOVAN_LABEL(label))) == "Second") {
      ++paints->painted;
      paints->over_last_picture += PLOVAN_ALBUM_ART(paints->art)->image == paints->last_picture;
    }
    return FALSE;
  }
};

TEST_F(NowPlaying, ANewItemsTitleIsNeverPaintedOverTheLastItemsPicture) {
  playlist_set_count(2);
  nowplaying_post_media_changed(app, didl("First").c_str());
  drain();
  // The first item's own picture, as its load's completion sets it.
  GdkPixbuf *picture = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 155, 155);
  gdk_pixbuf_fill(picture, 0xdc1e1eff);
  plovan_album_art_set_pixbuf(app->nowplaying_art, picture);
  settle();

  TitlePaints paints{app->nowplaying_art, picture};
  const gulong hook =
      g_signal_connect_after(app->title_label, "expose-event", G_CALLBACK(TitlePaints::seen), &paints);
  nowplaying_post_media_changed(app, didl("Second", "object.item.audioItem", "", "", "Tra.2").c_str());
  drain();
  g_signal_handler_disconnect(app->title_label, hook);
  EXPECT_GT(paints.painted, 0);
  EXPECT_EQ(paints.over_last_picture, 0) << "of " << paints.painted << " paints of the new title";
  EXPECT_NE(PLOVAN_ALBUM_ART(app->nowplaying_art)->image, picture);
  g_object_unref(picture);
}

TEST_F(NowPlaying, AStationLeavesRewindInsensitiveAndTellsBothReceivers) {
  BusPeer applet(applet_service.name), remote(remote_service.name);
  playlist_set_count(1);
  nowplaying_post_media_changed(app, didl("Northern Radio", kDidlStationClass, "", "Alb.9").c_str());
  drain();
  EXPECT_FALSE(GTK_WIDGET_SENSITIVE(app->rewind_button));
  EXPECT_EQ(face(app->rewind_button), "plv_rew_btn_ins.png");
  EXPECT_TRUE(GTK_WIDGET_VISIBLE(app->add_album_button));
  ASSERT_TRUE(remote.wait_for(1));
  drain();
  EXPECT_EQ(applet.received("rew_disabled").size(), 1u);
  EXPECT_EQ(remote.received("rew_disabled").size(), 1u);

  // Its buttons after a state change keep rewind off too.
  renderer_set_media(didl("Northern Radio", kDidlStationClass).c_str());
  nowplaying_update_buttons(app, RENDERER_PLAYING);
  drain();
  EXPECT_FALSE(GTK_WIDGET_SENSITIVE(app->rewind_button));
  EXPECT_FALSE(GTK_WIDGET_SENSITIVE(app->play_button));
  EXPECT_TRUE(GTK_WIDGET_SENSITIVE(app->stop_button));
  EXPECT_FALSE(GTK_WIDGET_SENSITIVE(app->position_bar));
}

TEST_F(NowPlaying, APressWithSkipsUsedUpAndAnEmptyQueueIsAnsweredOnce) {
  renderer_set_media(didl("Northern Radio", kDidlStationClass).c_str());
  fake_set_result("stunelark_is_skip_enabled", FALSE);
  playlist_set_count(0);
  nowplaying_next(app->forward_button, app);
  EXPECT_TRUE(app->skip_pressed);
  nowplaying_update_buttons(app, RENDERER_STOPPED);
  nowplaying_update_buttons(app, RENDERER_STOPPED);
  drain();
  EXPECT_EQ(information_banners(), std::vector<std::string>{"plovan_skip_banned"});
  EXPECT_FALSE(app->skip_pressed);
  EXPECT_FALSE(GTK_WIDGET_SENSITIVE(app->forward_button));
  EXPECT_EQ(face(app->forward_button), "plv_fwd_btn_ins.png");
}

TEST_F(NowPlaying, PositionsReachTheLabelsOnlyWhileSeenButAlwaysTheApplet) {
  BusPeer applet(applet_service.name);
  renderer_set_media(didl("Long", "object.item.audioItem", "0:03:20").c_str());
  struct Case {
    gboolean not_topmost;
    int seconds;
    const char *label;  // what the elapsed label shows afterwards
    double bar;
  } cases[] = {
      {FALSE, 50, "00:50", 0.25},
      {TRUE, 100, "00:50", 0.25},  // not topmost: the labels stay
      {TRUE, 0, "00:00", 0.0},     // but 0 always shows
      {FALSE, 100, "01:40", 0.5},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.seconds);
    app->not_topmost = c.not_topmost;
    nowplaying_set_position(app, c.seconds);
    drain();
    EXPECT_EQ(text(app->elapsed_label), c.label);
    EXPECT_DOUBLE_EQ(gtk_adjustment_get_value(plovan_volume_bar_get_adjustment(app->position_bar)), c.bar);
  }
  ASSERT_TRUE(applet.wait_for(4));
  EXPECT_EQ(applet.received("pos_update").size(), 4u);

  // Dragging shows the time pointed at; the release seeks there.
  gtk_adjustment_set_value(plovan_volume_bar_get_adjustment(app->position_bar), 0.75);
  nowplaying_position_moved(app->position_bar, app);
  EXPECT_EQ(text(app->elapsed_label), "02:30");
  nowplaying_position_released(app->position_bar, app);
  drain();
  EXPECT_EQ(calls, std::vector<std::string>{"set_position(i:150) noreply"});
}

TEST_F(NowPlaying, ControlsCallTheOwnService) {
  struct Case {
    const char *what;
    std::function<void()> act;
    std::vector<std::string> sent;
  } cases[] = {
      {"volume", [&] {
         // 0.58 reads back a hair below 58 / 100: the volume sent is still 58.
         gtk_adjustment_set_value(plovan_volume_bar_get_adjustment(app->volume_bar), 0.58);
         nowplaying_volume_changed(app->volume_bar, app);
       }, {"set_volume(i:58) noreply"}},
      {"mute on", [&] { fake_set_result("playctl_get_mute", 0); nowplaying_mute_clicked(app->mute_button, app); },
       {"set_mute(b:true) noreply"}},
      {"mute off", [&] { fake_set_result("playctl_get_mute", 2); nowplaying_mute_clicked(app->mute_button, app); },
       {"set_mute(b:false) noreply"}},
      {"play, empty queue", [&] { playlist_set_count(0); nowplaying_play_pause_clicked(app->play_button, app); }, {}},
      {"play, stopped", [&] {
         playlist_set_count(1);
         renderer_set_state_value(RENDERER_STOPPED);
         nowplaying_play_pause_clicked(app->play_button, app);
       }, {"play() noreply"}},
      {"play, playing", [&] {
         renderer_set_state_value(RENDERER_PLAYING);
         nowplaying_play_pause_clicked(app->play_button, app);
       }, {"pause() noreply"}},
      {"play, paused", [&] {
         renderer_set_state_value(RENDERER_PAUSED);
         nowplaying_play_pause_clicked(app->play_button, app);
       }, {"pause() noreply"}},
      {"prev", [&] { nowplaying_prev(app->rewind_button, app); }, {"prev() noreply"}},
      {"stop", [&] { nowplaying_stop(app->stop_button, app); }, {"stop() noreply"}},
      {"next", [&] { nowplaying_next(app->forward_button, app); }, {"next() noreply"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    calls.clear();
    c.act();
    drain();
    EXPECT_EQ(calls, c.sent);
  }
  EXPECT_EQ(face(app->mute_button), "plv_npl_mute_btn_off.png");
  // The four transport buttons count as the user acting, even when nothing was sent.
  EXPECT_EQ(fake_calls_named("stunelark_reset_play_counter").size(), 7u);
  EXPECT_TRUE(app->skip_pressed);
}

TEST_F(NowPlaying, VolumeAndMutePosts) {
  for (auto [volume, value] : {std::pair{60, 0.6}, {140, 1.0}, {-5, 0.0}}) {
    nowplaying_set_volume(app, volume);
    drain();
    EXPECT_NEAR(gtk_adjustment_get_value(plovan_volume_bar_get_adjustment(app->volume_bar)), value, 1e-6) << volume;
  }
  EXPECT_EQ(nowplaying_get_volume(app), 0);

  // Start-up posts the volume twice before the main loop runs (the stored one, then the loaded
  // one) and puts the loaded one on the bar at once: a key waiting for the main loop steps from
  // it, and neither post, running late, takes the bar back.
  nowplaying_set_volume(app, 70);
  nowplaying_set_volume(app, 30);
  nowplaying_show_volume(app, 30);
  EXPECT_EQ(nowplaying_get_volume(app), 30);
  nowplaying_show_volume(app, nowplaying_get_volume(app) + 10);  // as the volume key does
  drain();
  EXPECT_EQ(nowplaying_get_volume(app), 40);

  nowplaying_set_mute(app, TRUE);
  drain();
  EXPECT_EQ(face(app->mute_button), "plv_npl_mute_btn_on.png");
}

TEST_F(NowPlaying, RatingFillsItsChoices) {
  playlist_set_count(1);
  GdkPixbuf **images = app->rating_images;
  struct Case {
    int rating;
    GdkPixbuf *expected[6];
  } cases[] = {
      {-1, {images[0], images[2], images[2], images[2], images[2], images[2]}},
      {0, {images[1], images[2], images[2], images[2], images[2], images[2]}},
      {3, {images[0], images[3], images[3], images[3], images[2], images[2]}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.rating);
    nowplaying_set_rating(app, c.rating);
    drain();
    for (int i = 0; i < 6; ++i)
      EXPECT_EQ(PLOVAN_BUTTON(app->rating_buttons[i])->image, c.expected[i]) << i;
    EXPECT_TRUE(GTK_WIDGET_VISIBLE(app->rate_label));
    EXPECT_EQ(nowplaying_rating_shown(), c.rating);
  }
}

TEST_F(NowPlaying, FullScreenArtStepsAndReturns) {
  GtkWidget *art = app->nowplaying_art;
  GdkPixbuf *picture = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 800, 480);
  gdk_pixbuf_fill(picture, 0x3050a0ff);
  plovan_album_art_set_pixbuf(art, picture);
  g_object_unref(picture);
  gtk_widget_set_sensitive(art, TRUE);

  // Over view 0, or over the now-playing view, where the strip button is off.
  for (auto [strip_on, x] : {std::pair{true, 0}, {false, 356}}) {
    gtk_widget_set_sensitive(app->playing_button, strip_on);
    nowplaying_art_fullscreen(app);
    settle();
    EXPECT_EQ(art->allocation.x, x);
    EXPECT_EQ(art->allocation.y, 0);
    EXPECT_EQ(art->allocation.width, 800);
    EXPECT_EQ(art->allocation.height, 480);
    EXPECT_TRUE(app->art_zoomed);
  }
  gtk_widget_set_sensitive(app->playing_button, TRUE);
  nowplaying_art_fullscreen(app);
  settle();

  // A tap on either side waits for the previous or next item; the middle goes back.
  for (int x : {80, 720}) {
    SCOPED_TRACE(x);
    pointer_move(art, x, 240);
    nowplaying_art_clicked(app, FALSE);
    EXPECT_STREQ(PLOVAN_ALBUM_ART(art)->caption, "plovan_please_wait");
    EXPECT_GT(source_due_in_ms(PLOVAN_ALBUM_ART(art)->caption_timer), 9900);
    EXPECT_TRUE(app->art_zoomed);
  }
  pointer_move(art, 400, 240);
  nowplaying_art_clicked(app, FALSE);
  pointer_park();
  settle();
  EXPECT_FALSE(app->art_zoomed);
  EXPECT_EQ(art->allocation.x, 816);
  EXPECT_EQ(art->allocation.width, 155);
  ASSERT_NE(PLOVAN_ALBUM_ART(art)->image, nullptr);
  EXPECT_EQ(gdk_pixbuf_get_width(PLOVAN_ALBUM_ART(art)->image), 155);
  EXPECT_EQ(gdk_pixbuf_get_height(PLOVAN_ALBUM_ART(art)->image), 93);
  EXPECT_EQ(PLOVAN_ALBUM_ART(art)->caption, nullptr);
}

}  // namespace
}  // namespace tunelark::test
