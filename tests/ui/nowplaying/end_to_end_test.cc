// The now-playing view of the real window as a user meets it: a queued service track played
// through the real renderer and player against the shared test service, with tone media on a
// silent output. Its texts and art reach view 1 and the applet, and the transport buttons,
// pressed with the pointer, pause and stop it through the program's own D-Bus service.
#include <gst/gst.h>
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "app/core/app_text.h"
#include "app/core/private_dir.h"
#include "app/dbus/dbus_service.h"
#include "app/playback/playctl.h"
#include "app/playback/stunelark_playback.h"
#include "app/playlist/playlist.h"
#include "app/renderer/renderer.h"
#include "app/renderer/renderer_transport.h"
#include "client/settings.h"
#include "client/tunelark.h"
#include "platform/gst/audio_output.h"
#include "platform/hildon/hildon_program.h"
#include "tests/client_playback/fake_playback.h"
#include "tests/support/app/soap_text.h"
#include "tests/support/media/tone_media.h"
#include "tests/support/peers/app_bus_test.h"
#include "ui/interface.h"
#include "ui/nowplaying.h"
#include "ui/widgets/plovan_album_art.h"
#include "ui/widgets/plovan_label.h"

namespace tunelark::test {
namespace {

using namespace gtk_test;

// A picture of its own colours, so the shown art is known to be the served one.
std::string cover_png() {
  GdkPixbuf *picture = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 300, 300);
  guchar *pixels = gdk_pixbuf_get_pixels(picture);
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 300; ++x) {
      guchar *p = pixels + y * gdk_pixbuf_get_rowstride(picture) + x * 3;
      p[0] = static_cast<guchar>(200 - x / 3), p[1] = static_cast<guchar>(90 + y / 4), p[2] = 40;
    }
  return encode_image(picture);
}

class NowPlayingEndToEnd : public AppBusTest {
 protected:
  void SetUp() override {
    AppBusTest::SetUp();
    bindtextdomain(kTextDomain, TUNELARK_LOCALE_DIR);
    bind_textdomain_codeset(kTextDomain, "UTF-8");
    setlocale(LC_MESSAGES, "en_GB.UTF-8");
    // The private storage that start-up makes, where the art is downloaded to.
    gchar *temp = nullptr;
    ASSERT_TRUE(private_temp_dir_path(&temp));
    std::filesystem::create_directories(temp);
    g_free(temp);
    g_setenv("TUNELARK_SKIN_DIR", TUNELARK_BUILD_SKIN_DIR, TRUE);
    gst_init(nullptr, nullptr);
    tunelark_audio_output_set(TUNELARK_AUDIO_OUTPUT_SILENT);
    playback_ = std::make_unique<FakePlayback>();
    std::string error;
    playback_->set_media(make_tone(ToneFormat::Mp3, 440, 30.0, &error));
    ASSERT_EQ(error, "");
    TunelarkSettings settings = *tunelark_settings();
    settings.catalogue_service_url = settings.secure_service_url;
    tunelark_settings_install(settings);
    playback_->service().on_get("/art/cover.png", HttpResponse{.content_type = "image/png", .body = cover_png()});
    const std::string art = playback_->service().url("/art/cover.png", "localhost");
    const std::string track =
        "<r><trackId>Tra.1</trackId><name>Harbour Lights</name><displayArtistName>The Lanterns</displayArtistName>"
        "<displayAlbumName>Northern Tides</displayAlbumName><artistId>ar1</artistId>"
        "<playbackSeconds>185</playbackSeconds><trackIndex>2</trackIndex>"
        "<albumMetadata><albumArt162x162Url>" + art + "</albumArt162x162Url><albumId>al1</albumId></albumMetadata></r>";
    playback_->service().on_operation("getTrack", soap_response(response_body(kMetadataUrn, "getTrack", track)));

    // The window frees its record, so it gets one of its own on the fixture's bus and settings.
    app_ = new AppWidgets();
    app_->session_bus = widgets_.session_bus;
    app_->osso = widgets_.osso;
    app_->gconf = widgets_.gconf;
    stunelark_init(app_);
    ASSERT_NE(app_->tunelark, nullptr);
    {
      std::lock_guard lock(app_->tunelark->member_mutex);
      app_->tunelark->logon = "member";
      app_->tunelark->password = "secret";
    }
    tunelark_player_set_credentials(app_->tunelark->player, "member", "secret");
    app_->play_enabled = TRUE;
    ASSERT_TRUE(interface_create_widgets(app_));
    ASSERT_TRUE(playlist_model_create(app_));
    ASSERT_TRUE(renderer_model_create(app_));
    gtk_widget_show_all(app_->main_window);
    ASSERT_TRUE(spin_until([&] { return GTK_WIDGET_MAPPED(app_->main_window); }));
    gtk_rc_parse((std::string(TUNELARK_BUILD_SKIN_DIR) + "/tunelark.rc").c_str());
    hildon_program_set_topmost_for_test(FALSE);
    hildon_program_set_topmost_for_test(TRUE);
    pointer_park();
    interface_init_view(app_);
    ASSERT_TRUE(spin_until([] { return interface_pending_sources() == 0; }, 15000));
    interface_show_view_playing(app_, 100);
    ASSERT_TRUE(spin_until([] { return interface_pending_sources() == 0; }, 15000));
    ASSERT_EQ(app_->current_view, INTERFACE_VIEW_PLAYING);

    playlist_add_item(app_, "Harbour Lights", "TunelarkOnline", "Tra.1", 72, FALSE);
    playlist_set_current_index(0);
    ASSERT_TRUE(dbus_service_add_filter(app_));
    ASSERT_TRUE(renderer_transport_start(app_));
  }

  void TearDown() override {
    if (app_ == nullptr) {
      AppBusTest::TearDown();
      return;
    }
    dbus_service_remove_filter(app_);
    stop_transport();
    stunelark_exit(app_);
    playlist_model_free(app_);
    renderer_model_free(app_);
    renderer_set_media(nullptr);
    renderer_set_state_value(RENDERER_STOPPED);
    // The panel's posts hold the record: let them run before it goes.
    settle(200);
    interface_free(app_);
    AppBusTest::TearDown();
    playback_.reset();
    g_unsetenv("TUNELARK_SKIN_DIR");
  }

  static std::string text(GtkWidget *label) { return plovan_label_get_text(PLOVAN_LABEL(label)); }

  // A real press on a button of view 1, in its middle.
  void tap(GtkWidget *button) {
    pointer_move(button, button->allocation.width / 2, button->allocation.height / 2);
    pointer_button(1, true);
    pointer_button(1, false);
    g_usleep(200 * 1000);  // past the button's deaf time
    pointer_park();
  }

  int art_requests() const {
    int count = 0;
    for (const HttpRequest &request : playback_->service().requests())
      count += request.method == "GET" && request.path() == "/art/cover.png";
    return count;
  }

  std::unique_ptr<FakePlayback> playback_;
  AppWidgets *app_ = nullptr;  // freed by interface_free
};

TEST_F(NowPlayingEndToEnd, AQueuedTrackShowsInViewOneAndItsButtonsPauseAndStopIt) {
  // STOP, SET_MEDIA and PLAY, as a tap on the queue's row queues them.
  renderer_request_set_media(app_);
  renderer_request_play(app_);
  ASSERT_TRUE(
      spin_until([] { return tunelark_player_is_playing() && renderer_get_state() == RENDERER_PLAYING; }, 45000));

  ASSERT_TRUE(spin_until([&] { return text(app_->title_label) == "Harbour Lights"; }, 15000));
  // The link labels keep a space in front, under their icon.
  EXPECT_EQ(text(app_->album_label), " Northern Tides");
  EXPECT_EQ(text(app_->artist_label), " The Lanterns");
  EXPECT_EQ(text(app_->duration_label), "03:05");

  char *didl = nullptr;
  renderer_get_media(&didl);
  EXPECT_NE(std::string(didl != nullptr ? didl : "").find("/art/cover.png</upnp:albumArtURI>"), std::string::npos)
      << (didl != nullptr ? didl : "");
  g_free(didl);
  // The art came by GET from the service, scaled into the thumbnail with its aspect. The
  // stand-in disc, of the same size, shows until the picture is decoded: the start sends the
  // picture's request only once the base stream has answered.
  ASSERT_TRUE(spin_until([&] { return art_requests() == 1; }, 15000));
  ASSERT_TRUE(spin_until(
      [&] {
        GdkPixbuf *image = PLOVAN_ALBUM_ART(app_->nowplaying_art)->image;
        return image != nullptr && gdk_pixbuf_get_width(image) == 155 && gdk_pixbuf_get_height(image) == 155 &&
               std::abs(gdk_pixbuf_get_pixels(image)[0] - 200) <= 4;
      },
      15000));
  const guchar *corner = gdk_pixbuf_get_pixels(PLOVAN_ALBUM_ART(app_->nowplaying_art)->image);
  EXPECT_NEAR(corner[0], 200, 4);
  EXPECT_NEAR(corner[1], 90, 4);

  EXPECT_TRUE(spin_until([&] { return !notices(*applet_, "metadata").empty(); }, 15000));
  EXPECT_TRUE(spin_until([&] { return !notices(*applet_, "album_art").empty(); }, 15000));

  // The elapsed time runs before the picture is taken.
  EXPECT_TRUE(spin_until([&] { return text(app_->elapsed_label) != "00:00" && !text(app_->elapsed_label).empty(); },
                         15000));
  gtk_widget_queue_draw(app_->main_window);
  settle(300);
  save_screenshot(app_->main_window, "nowplaying_view_playing.png");

  // Play pauses and resumes; stop is for a playing track only.
  tap(app_->play_button);
  ASSERT_TRUE(spin_until([] { return tunelark_player_is_paused() && renderer_get_state() == RENDERER_PAUSED; }, 15000));
  tap(app_->play_button);
  ASSERT_TRUE(spin_until([] { return tunelark_player_is_playing() && renderer_get_state() == RENDERER_PLAYING; }, 15000));
  settle(300);  // the buttons follow the state
  tap(app_->stop_button);
  EXPECT_TRUE(spin_until([] { return tunelark_player_is_stopped() && renderer_get_state() == RENDERER_STOPPED; }, 15000));
}

// A picture of one colour, as PNG.
std::string solid_png(guchar r, guchar g, guchar b) {
  GdkPixbuf *picture = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 64, 64);
  gdk_pixbuf_fill(picture, (guint32(r) << 24) | (guint32(g) << 16) | (guint32(b) << 8) | 0xff);
  return encode_image(picture);
}

// The first pixel of the shown art is of colour (r, g, b).
bool art_shows(AppWidgets *app, int r, int g, int b) {
  GdkPixbuf *image = PLOVAN_ALBUM_ART(app->nowplaying_art)->image;
  if (image == nullptr)
    return false;
  const guchar *pixel = gdk_pixbuf_get_pixels(image);
  return std::abs(pixel[0] - r) <= 8 && std::abs(pixel[1] - g) <= 8 && std::abs(pixel[2] - b) <= 8;
}

// Next is pressed while track 1's picture is still held at the service: track 2's title shows
// with the default art, then track 2's own picture; track 1's, arriving later, is dropped and
// never shows under track 2's title.
TEST_F(NowPlayingEndToEnd, APictureThatComesAfterItsTrackChangedIsNeverShown) {
  FakeService &service = playback_->service();
  service.on_get(
      "/art/1.png",
      HttpResponse{.content_type = "image/png", .body = solid_png(220, 30, 30), .delay = std::chrono::seconds(2)});
  service.on_get("/art/2.png", HttpResponse{.content_type = "image/png", .body = solid_png(30, 30, 220)});
  service.on_operation("getTrack", [this](const HttpRequest &request) {
    const bool first = FakePlayback::text_field(request, "trackId") == "Tra.1";
    const std::string n = first ? "1" : "2";
    return soap_response(
        response_body(kMetadataUrn, "getTrack",
                      "<r><trackId>Tra." + n + "</trackId><name>" + (first ? "Harbour Lights" : "Second Song") +
                          "</name><displayArtistName>The Lanterns</displayArtistName><artistId>ar1</artistId>"
                          "<playbackSeconds>185</playbackSeconds><albumMetadata><albumArt162x162Url>" +
                          playback_->service().url("/art/" + n + ".png", "localhost") +
                          "</albumArt162x162Url><albumId>al1</albumId></albumMetadata></r>"));
  });
  playlist_add_item(app_, "Second Song", "TunelarkOnline", "Tra.2", 72, FALSE);
  const auto picture_asked = [&](const char *path) {
    for (const HttpRequest &request : service.requests())
      if (request.method == "GET" && request.path() == path)
        return true;
    return false;
  };

  renderer_request_set_media(app_);
  renderer_request_play(app_);
  ASSERT_TRUE(spin_until([&] { return picture_asked("/art/1.png"); }, 45000));
  ASSERT_EQ(text(app_->title_label), "Harbour Lights");
  tap(app_->forward_button);
  // Watched from the press until well after track 1's picture was answered.
  bool wrong_picture = false;
  const gint64 until = g_get_monotonic_time() + 5 * G_USEC_PER_SEC;
  spin_until(
      [&] {
        wrong_picture = wrong_picture || (text(app_->title_label) != "Harbour Lights" && art_shows(app_, 220, 30, 30));
        return g_get_monotonic_time() >= until;
      },
      30000);
  EXPECT_FALSE(wrong_picture);
  EXPECT_TRUE(
      spin_until([&] { return text(app_->title_label) == "Second Song" && art_shows(app_, 30, 30, 220); }, 30000));
  EXPECT_FALSE(art_shows(app_, 220, 30, 30));
  gtk_widget_queue_draw(app_->main_window);
  settle(300);
  save_screenshot(app_->main_window, "nowplaying_next_before_picture.png");
  renderer_request_stop(app_);
  EXPECT_TRUE(spin_until([] { return tunelark_player_is_stopped(); }, 15000));
}

// The applet (or the remote) sets the volume through the program's own service: the bar shows it
// and the volume keys step from it, not from what the bar showed before.
TEST_F(NowPlayingEndToEnd, AVolumeSetThroughTheOwnServiceMovesTheBarAndTheKeysStepFromIt) {
  auto reply = applet_->call(kServiceName, kServicePath, kServiceInterface, "set_volume", {int32_t{80}}, true);
  ASSERT_TRUE(spin_until([&] { return reply->done.load(); }));
  ASSERT_TRUE(spin_until([&] { return nowplaying_get_volume(app_) == 80; }, 15000));
  EXPECT_EQ(playctl_get_volume(), 80);

  interface_volume_up(app_);
  ASSERT_TRUE(spin_until([] { return playctl_get_volume() == 90; }, 15000));
  settle(300);
  EXPECT_EQ(nowplaying_get_volume(app_), 90);
}

// The transport thread takes the first press's volume step and applies it only after a second
// press: that late echo of an older choice leaves the bar, and the keys, at the newest one. The
// interleaving is forced: the queue is held, and the step the thread took runs on a thread of its
// own after the second press.
TEST_F(NowPlayingEndToEnd, ALateVolumeEchoNeverStepsTheBarBack) {
  renderer_transport_pause();
  nowplaying_show_volume(app_, 30);
  interface_volume_up(app_);
  const int first = nowplaying_get_volume(app_);
  ASSERT_GT(first, 30);
  const int step = first - 30;
  interface_volume_up(app_);
  ASSERT_EQ(nowplaying_get_volume(app_), 30 + 2 * step);

  std::thread transport(
      [&] { renderer_transport_worker(renderer_request_new(RENDERER_REQ_VOLUME, {.number = first}), app_); });
  transport.join();
  settle(300);
  EXPECT_EQ(nowplaying_get_volume(app_), 30 + 2 * step);
  interface_volume_up(app_);
  EXPECT_EQ(nowplaying_get_volume(app_), 30 + 3 * step);
}

}  // namespace
}  // namespace tunelark::test
