// The artist page's calls and pictures run beside the window: a slow answer to the page's or a
// list's call, a picture sent slowly, or one cheap to send and costly to decode, holds neither the
// window (it answers a key and its timers at once) nor its end, and a refill forgets the picture
// still loading.
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/http_response.h"
#include "tests/ui/pages/pages_fixture.h"
#include "tests/ui/widgets/costly_images.h"
#include "tests/ui/widgets/held_answer.h"
#include "ui/interface.h"
#include "ui/pages.h"
#include "ui/widgets/image_fetch.h"
#include "ui/widgets/plovan_animation.h"
#include "ui/window_handlers.h"

namespace tunelark::test {
namespace {

using gtk_test::spin_until;

class ArtistPictures : public WindowPagesTest {
 protected:
  void SetUp() override {
    WindowPagesTest::SetUp();
    // GETs of /held/... are answered once the test lets them go.
    service_.service().set_default([this](const HttpRequest &request) {
      if (request.path().rfind("/held/", 0) != 0)
        return HttpResponse{.status = 404, .body = "gone"};
      return held_.answer(HttpResponse{.content_type = "image/png", .body = png_bytes(60, 60, 0xc83c28ff)});
    });
    answer("getArtist", "<r></r>");
    answer("getPrimaryGenreForArtist", "<r><name>Folk</name></r>");
    key_snooper_ = gtk_key_snooper_install(
        [](GtkWidget *, GdkEventKey *event, gpointer data) -> gint {
          if (event->type == GDK_KEY_PRESS)
            static_cast<ArtistPictures *>(data)->keys_++;
          return FALSE;
        },
        this);
  }
  void TearDown() override {
    gtk_key_snooper_remove(key_snooper_);
    held_.release();
    WindowPagesTest::TearDown();
  }
  // Fills the artist page for the artist `id`, whose picture the service places at `address`.
  void fill_for(const std::string &id, const std::string &address) {
    answer("getImageForArtist", "<r><url>" + escaped(address) + "</url></r>");
    TrackFixture track;
    track.artist_id = id;
    track.artist = "Artist " + id;
    play(track);
    const int asked = calls("getArtist");
    g_idle_add(artist_view2_set_data_idle, app_);
    ASSERT_TRUE(spin_until([&] { return calls("getArtist") > asked; }));
    gtk_test::settle();
  }
  // A key press reaches the window while the main loop runs.
  bool answers_a_key() {
    const int before = keys_;
    gtk_test::key_tap(app_->main_window, GDK_F5);  // a key the window swallows
    return spin_until([&] { return keys_ > before; }, 5000);
  }
  // Answers `operation` with `result` once the test lets it go.
  void hold(const std::string &operation, const std::string &result) {
    service_.service().on_operation(operation, [this, operation, result](const HttpRequest &) {
      return held_.answer(soap_response(response_body(kMetadataUrn, operation, result)));
    });
  }
  // A 10 ms timer fires while the main loop runs.
  static bool answers_a_timer() {
    bool fired = false;
    g_timeout_add(
        10,
        [](gpointer data) -> gboolean {
          *static_cast<bool *>(data) = true;
          return G_SOURCE_REMOVE;
        },
        &fired);
    return spin_until([&] { return fired; }, 5000);
  }
  GdkPixbuf *shown_image() { return gtk_image_get_pixbuf(GTK_IMAGE(app_->artist_image)); }
  GdkPixbuf *default_image() {
    return static_cast<GdkPixbuf *>(g_object_get_data(G_OBJECT(app_->artist_image), "pixbuf_art"));
  }
  std::vector<std::string> row_names() {
    std::vector<std::string> names;
    GtkTreeModel *model = GTK_TREE_MODEL(app_->artist_view2_model);
    GtkTreeIter iter;
    for (gboolean more = gtk_tree_model_get_iter_first(model, &iter); more;
         more = gtk_tree_model_iter_next(model, &iter)) {
      gchar *name = nullptr;
      gtk_tree_model_get(model, &iter, ARTIST_VIEW2_COL_NAME, &name, -1);
      names.push_back(name);
      g_free(name);
    }
    return names;
  }

  HeldAnswer held_;
  int keys_ = 0;
  guint key_snooper_ = 0;
};

TEST_F(ArtistPictures, ASlowPictureHoldsNeitherTheWindowNorItsEnd) {
  fill_for("ar1", service_.service().url("/held/ar1.png", "localhost"));
  ASSERT_TRUE(spin_until([&] { return held_.entered() == 1; }));
  // The page is filled while its picture is still on its way, with the default in its place.
  EXPECT_EQ(label(app_->artist_genre_label), "Primary genre: Folk");
  EXPECT_EQ(label(app_->artist_name_label), "Artist ar1");
  EXPECT_EQ(shown_image(), default_image());
  EXPECT_TRUE(answers_a_key());
  interface_show_view_artist(app_, 100);
  finish_slides();
  EXPECT_TRUE(held_.holding());
  save("artist-page-picture-loading.png");

  // Quitting destroys the page's widgets while the picture is still held.
  gtk_widget_destroy(app_->artist_image);
  app_->artist_image = nullptr;
  EXPECT_TRUE(held_.holding());
}

TEST_F(ArtistPictures, TheWindowIsServedWhileThePagesCallIsHeld) {
  hold("getArtist",
       "<r><bio>Songs of the shore.</bio><albums SOAP-ENC:arrayType=\"ct:LiteAlbumMetadata[1]\"><item><albumId>al1"
       "</albumId><name>Low Tide</name><albumType>0</albumType><shortcut>lowtide</shortcut></item></albums></r>");
  fill_for("ar1", serve("/artist/quick.png", png_bytes(310, 155, 0x3c5adcff)));
  ASSERT_TRUE(spin_until([&] { return held_.entered() == 1; }));
  EXPECT_TRUE(answers_a_key());
  EXPECT_TRUE(answers_a_timer());
  EXPECT_TRUE(held_.holding());
  EXPECT_EQ(label(app_->artist_name_label), "Artist ar1");
  EXPECT_EQ(label(app_->artist_genre_label), "");
  EXPECT_EQ(shown_image(), default_image());

  held_.release();
  wait_for_worker(app_->artist_image);
  EXPECT_EQ(label(app_->artist_genre_label), "Primary genre: Folk");
  EXPECT_EQ(label(app_->artist_bio_label), "Songs of the shore.");
  EXPECT_EQ(label(app_->artist_available_label), "Available on Tunelark: 1 album");
  EXPECT_NE(shown_image(), default_image());
}

TEST_F(ArtistPictures, TheWindowIsServedWhileAListsCallIsHeld) {
  serve_image("/artist/c2.png", 120, 120);
  answer("getImageForArtist",
         "<r><url>" + escaped(service_.service().url("/artist/c2.png", "localhost")) + "</url></r>");
  hold("getAffiliatedArtists",
       "<r><contemporaryArtists SOAP-ENC:arrayType=\"ct:LiteArtistMetadata[1]\">"
       "<item><artistId>c2</artistId><name>Cove Singers</name><shortcut>cove</shortcut></item>"
       "</contemporaryArtists></r>");
  play(TrackFixture{});
  g_signal_emit_by_name(app_->artist_contemporaries_button, "clicked");
  ASSERT_TRUE(spin_until([&] { return held_.entered() == 1; }));
  EXPECT_TRUE(answers_a_key());
  EXPECT_TRUE(answers_a_timer());
  EXPECT_TRUE(held_.holding());
  EXPECT_TRUE(app_->sublist_shown);
  EXPECT_TRUE(PLOVAN_ANIMATION(app_->sublist_busy)->playing);
  EXPECT_TRUE(row_names().empty());

  held_.release();
  ASSERT_TRUE(spin_until([&] { return !PLOVAN_ANIMATION(app_->sublist_busy)->playing; }, 15000));
  EXPECT_EQ(row_names(), std::vector<std::string>{"Cove Singers"});
}

// As the program's end does before the client goes: the call under way ends first, and its
// answer never lands.
TEST_F(ArtistPictures, EndingThePagesCallsWaitsForTheCallUnderWayAndDropsItsAnswer) {
  hold("getArtist", "<r><bio>Songs of the shore.</bio></r>");
  fill_for("ar1", serve("/artist/quick.png", png_bytes(310, 155, 0x3c5adcff)));
  ASSERT_TRUE(spin_until([&] { return held_.entered() == 1; }));
  std::thread releaser([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    held_.release();
  });
  pages_end_calls(app_);
  EXPECT_FALSE(held_.holding());
  releaser.join();
  spin_until([] { return false; }, 300);
  EXPECT_EQ(label(app_->artist_genre_label), "");
  EXPECT_EQ(shown_image(), default_image());
  EXPECT_EQ(gets("/artist/quick.png"), 0);
}

// Ending the pages' workers while the artist page's first call is held: every worker stops before
// any is waited for, so another page's queued job never starts, and the artist page's job asks
// nothing after the call under way.
TEST_F(ArtistPictures, EndingThePagesCallsStopsEveryWorkerFirstAndAJobBetweenItsCalls) {
  hold("getImageForArtist",
       "<r><url>" + escaped(serve("/artist/quick.png", png_bytes(310, 155, 0x3c5adcff))) + "</url></r>");
  play(TrackFixture{});
  g_idle_add(artist_view2_set_data_idle, app_);
  ASSERT_TRUE(spin_until([&] { return held_.entered() == 1; }));
  std::atomic<bool> go{false}, queued_ran{false};
  ImageFetcher *other = image_fetcher_of(app_->sublist_view);
  other->run([&go](const std::atomic<bool> &) -> JobDone {
    while (!go)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return {};
  });
  other->run([&queued_ran](const std::atomic<bool> &) -> JobDone {
    queued_ran = true;
    return {};
  });
  std::thread releaser([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    held_.release();
    go = true;
  });
  pages_end_calls(app_);
  releaser.join();
  EXPECT_EQ(calls("getPrimaryGenreForArtist"), 0);
  EXPECT_EQ(calls("getArtist"), 0);
  EXPECT_FALSE(queued_ran);
}

TEST_F(ArtistPictures, ARefillForgetsThePictureStillLoading) {
  fill_for("ar1", service_.service().url("/held/ar1.png", "localhost"));
  ASSERT_TRUE(spin_until([&] { return held_.entered() == 1; }));
  fill_for("ar2", serve("/artist/quick.png", png_bytes(310, 155, 0x3c5adcff)));
  wait_for_worker(app_->artist_image);
  // The second artist's picture came while the first one's was still held.
  EXPECT_TRUE(held_.holding());
  ASSERT_NE(shown_image(), default_image());
  EXPECT_EQ(gdk_pixbuf_get_width(shown_image()), 232);
  EXPECT_EQ(gdk_pixbuf_get_height(shown_image()), 116);
}

TEST_F(ArtistPictures, ACostlyPictureIsLeftOutOfItsListWhileTheWindowAnswers) {
  answer("getAffiliatedArtists",
         "<r><contemporaryArtists SOAP-ENC:arrayType=\"ct:LiteArtistMetadata[2]\">"
         "<item><artistId>c1</artistId><name>Costly Picture</name><shortcut>costly</shortcut></item>"
         "<item><artistId>c2</artistId><name>Cove Singers</name><shortcut>cove</shortcut></item>"
         "</contemporaryArtists></r>");
  // Some 50 s of decoding without the work checks; then a picture as usual.
  const std::string costly = serve("/artist/costly.jpg", progressive_jpeg(2500, 100000));
  const std::string usual = serve("/artist/usual.png", png_bytes(120, 120, 0x3c5adcff));
  service_.service().on_operation("getImageForArtist", [&](const HttpRequest &request) {
    const std::string &address = request.body.find("<artistId>c1</artistId>") != std::string::npos ? costly : usual;
    return soap_response(
        response_body(kMetadataUrn, "getImageForArtist", "<r><url>" + escaped(address) + "</url></r>"));
  });
  play(TrackFixture{});
  g_signal_emit_by_name(app_->artist_contemporaries_button, "clicked");
  EXPECT_TRUE(answers_a_key());
  ASSERT_TRUE(spin_until([&] { return !PLOVAN_ANIMATION(app_->sublist_busy)->playing; }, 30000));
  EXPECT_EQ(row_names(), std::vector<std::string>{"Cove Singers"});
  EXPECT_EQ(gets("/artist/costly.jpg"), 1);
}

}  // namespace
}  // namespace tunelark::test
