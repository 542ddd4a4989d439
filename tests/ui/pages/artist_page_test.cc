// The artist page and its sub-lists in the real window over the shared test service: the
// artist's picture, genre, album count and biography, and the six lists filled row by row while
// the screen stays live.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/core/app_text.h"
#include "tests/support/http_response.h"
#include "tests/ui/nowplaying/banners.h"
#include "tests/ui/pages/long_texts.h"
#include "tests/ui/pages/pages_fixture.h"
#include "ui/banner.h"
#include "ui/interface.h"
#include "ui/pages.h"
#include "ui/widgets/plovan_animation.h"
#include "ui/window_handlers.h"

namespace tunelark::test {
namespace {

using gtk_test::settle;
using gtk_test::spin_until;

// One album as albums_xml() writes it into an answer. `art` is the address of its picture,
// `shortcut` is what the sub-list keeps as the row's path, and `type` decides the list it belongs
// to: the tests expect 0 under the main releases, 1 under the singles and 3 under the others.
struct Album {
  std::string id, name, art, shortcut;
  int type;
};

// One related artist. It has no picture address of its own: the page asks getImageForArtist with
// the id, so a test gives an artist a picture by serving /artist/<id>.png.
struct Artist {
  std::string id, name, shortcut;
};

// Names and picture addresses are escaped; ids and shortcuts go in as they are, so they must hold
// no XML markup characters. The count in arrayType follows the vector: an empty one gives an array
// of 0, which is not the same as an answer without the element.
std::string albums_xml(const std::vector<Album> &albums) {
  std::string items;
  for (const Album &a : albums)
    items += "<item><albumId>" + a.id + "</albumId><name>" + escaped(a.name) + "</name><albumArt162x162Url>" +
             escaped(a.art) + "</albumArt162x162Url><albumType>" + std::to_string(a.type) + "</albumType><shortcut>" +
             a.shortcut + "</shortcut></item>";
  return "<albums SOAP-ENC:arrayType=\"ct:LiteAlbumMetadata[" + std::to_string(albums.size()) + "]\">" + items +
         "</albums>";
}

// `element` names the list, so that one getAffiliatedArtists answer can hold several, such as
// contemporaryArtists followed by influencingArtists.
std::string artists_xml(const char *element, const std::vector<Artist> &artists) {
  std::string items;
  for (const Artist &a : artists)
    items += "<item><artistId>" + a.id + "</artistId><name>" + escaped(a.name) + "</name><shortcut>" + a.shortcut +
             "</shortcut></item>";
  return std::string("<") + element + " SOAP-ENC:arrayType=\"ct:LiteArtistMetadata[" + std::to_string(artists.size()) +
         "]\">" + items + "</" + element + ">";
}

class ArtistPage : public WindowPagesTest {
 protected:
  void SetUp() override {
    WindowPagesTest::SetUp();
    // Each artist's picture is served at /artist/<id>.png.
    service_.service().on_operation("getImageForArtist", [this](const HttpRequest &request) {
      std::string body = request.body;
      size_t start = body.find("<artistId>");
      // The 10 is the length of "<artistId>": for "<artistId>ar1</artistId>" the id starts 10
      // characters after the tag does, and the distance between the tags leaves 3 characters,
      // "ar1". A request without the tag gives an empty id.
      std::string id = start == std::string::npos ? "" : body.substr(start + 10, body.find("</artistId>") - start - 10);
      // The answer gives an address for whatever id is asked. Whether there is a picture behind it
      // is up to what the test serves there, which is how a test makes an artist without a
      // picture.
      return soap_response(
          response_body(kMetadataUrn, "getImageForArtist",
                        "<r><url>" + service_.service().url("/artist/" + id + ".png", "localhost") + "</url></r>"));
    });
  }
  // An empty `bio` leaves its element out. `with_albums` false leaves out the whole album list,
  // which the page reports as information not available, whereas an empty vector still sends a
  // list of 0.
  void answer_artist(const std::string &bio, const std::vector<Album> &albums, bool with_albums = true) {
    std::string result = "<r>";
    if (!bio.empty())
      result += "<bio>" + escaped(bio) + "</bio>";
    answer("getArtist", result + (with_albums ? albums_xml(albums) : "") + "</r>");
  }
  // The fill is queued as an idle and not called directly, so it runs from the main loop. settle()
  // comes first to let that idle run; only then is there a worker to wait for.
  void fill() {
    g_idle_add(artist_view2_set_data_idle, app_);
    settle();
    wait_for_worker(app_->artist_image);
  }
  // The sub-list's rows as "name|path|link|width x height".
  std::vector<std::string> rows() {
    // Reads the model and not the drawn cells, so names appear here as stored, markup characters
    // included. An album row reads "Low Tide|lowtide|0|120x120"; the link is 0 in the album lists
    // and 1 in the artist lists.
    std::vector<std::string> all;
    GtkTreeModel *model = GTK_TREE_MODEL(app_->artist_view2_model);
    GtkTreeIter iter;
    for (gboolean more = gtk_tree_model_get_iter_first(model, &iter); more;
         more = gtk_tree_model_iter_next(model, &iter)) {
      GdkPixbuf *image = nullptr;
      gchar *name = nullptr, *path = nullptr;
      gint link = -1;
      gtk_tree_model_get(model, &iter, ARTIST_VIEW2_COL_IMAGE, &image, ARTIST_VIEW2_COL_NAME, &name,
                         ARTIST_VIEW2_COL_PATH, &path, ARTIST_VIEW2_COL_LINK, &link, -1);
      // A missing path is written as empty, but each row must have a name and a picture, since
      // neither is checked for null.
      all.push_back(std::string(name) + "|" + (path != nullptr ? path : "") + "|" + std::to_string(link) + "|" +
                    std::to_string(gdk_pixbuf_get_width(image)) + "x" + std::to_string(gdk_pixbuf_get_height(image)));
      // gtk_tree_model_get hands out a new reference to the picture and fresh copies of the
      // strings, so each row read has to give them back.
      g_object_unref(image);
      g_free(name);
      g_free(path);
    }
    return all;
  }
  GdkPixbuf *shown_image() { return gtk_image_get_pixbuf(GTK_IMAGE(app_->artist_image)); }
  // The image widget keeps the default picture under this key. Tests compare pointers, so a match
  // means this very pixbuf and not one that looks like it.
  GdkPixbuf *default_image() {
    return static_cast<GdkPixbuf *>(g_object_get_data(G_OBJECT(app_->artist_image), "pixbuf_art"));
  }
  // How many getArtist requests asked about `artist_id`, whichever worker asked.
  int artist_asks(const std::string &artist_id) {
    int count = 0;
    // The id is matched with both its tags, so that asking for "ar1" does not count a request for
    // "ar11". Each match adds 1, since the bool is converted to a number.
    for (const HttpRequest &request : service_.service().requests())
      count += request.body.find("getArtist") != std::string::npos &&
               request.body.find("<artistId>" + artist_id + "</artistId>") != std::string::npos;
    return count;
  }
  // Runs `act` from the main loop once `ready` holds, polling every 10 ms: while a fill goes on.
  void TearDown() override {
    // Waits whose condition never held are still in the main loop, and their callbacks refer to
    // the test's own variables. They must go before the base class tears down. Those that have
    // fired removed themselves, so each id is looked up first: g_source_remove is only for a
    // source that exists.
    for (guint source : waits_)
      if (g_main_context_find_source_by_id(nullptr, source) != nullptr)
        g_source_remove(source);
    WindowPagesTest::TearDown();
  }
  // Call this before the click that starts the fill. A condition such as rows().size() == 1 must
  // stay true for longer than the 10 ms between two polls, or it can be passed over; the slow
  // pictures see to that.
  void when(std::function<bool()> ready, std::function<void()> act) {
    struct Wait {
      std::function<bool()> ready;
      std::function<void()> act;
    };
    // The source owns the Wait: the last argument deletes it when the source ends, whether it
    // fired or TearDown removed it.
    waits_.push_back(g_timeout_add_full(
        G_PRIORITY_DEFAULT, 10,
        [](gpointer data) -> gboolean {
          auto *wait = static_cast<Wait *>(data);
          if (!wait->ready())
            return G_SOURCE_CONTINUE;
          // GLib runs timeout callbacks without the GDK lock, and `act` makes GTK calls, so the
          // lock is taken around it.
          gdk_threads_enter();
          wait->act();
          gdk_threads_leave();
          return G_SOURCE_REMOVE;
        },
        new Wait{std::move(ready), std::move(act)}, [](gpointer data) { delete static_cast<Wait *>(data); }));
  }
  // Ids of the sources made by when(), kept after they have fired as well.
  std::vector<guint> waits_;
  // Five albums of type 0, each picture served after `delay_ms`.
  std::vector<Album> slow_albums(int delay_ms) {
    // The delay spreads the rows out in time, so that a test can step in between two of them. Ids,
    // names and addresses are numbered alike: "al3" is "Album 3" with its picture at /slow/3.png,
    // which lets a test tell how far the fetching came.
    std::vector<Album> albums;
    for (int i = 1; i <= 5; ++i) {
      std::string n = std::to_string(i);
      albums.push_back({"al" + n, "Album " + n, serve("/slow/" + n + ".png", png_bytes(160, 160, 0x2a8c50ff), delay_ms),
                        "album" + n, 0});
    }
    return albums;
  }
};

TEST_F(ArtistPage, TheSlideFillsThePageOnceForTheSameArtist) {
  serve_image("/artist/ar1.png", 310, 155, 0x8c5028ff);
  answer("getPrimaryGenreForArtist", "<r><name>Folk</name></r>");
  // Only the number of albums matters here, so all seven are the same and have no picture.
  std::vector<Album> seven(7, Album{"al", "A", "", "a", 0});
  answer_artist("Formed by the <b>harbour</b> in 1998.\nThree voices, one accordion.", seven);
  play(TrackFixture{});
  interface_show_view_album(app_, 100);
  finish_slides();

  // The same button leads both ways: from the album page to the artist page, and back again when
  // it is clicked there.
  g_signal_emit_by_name(app_->artist_button, "clicked");
  // The fill follows the slide, so the request for the artist is the sign that it has begun;
  // waiting for the worker before that could find nothing to wait for.
  ASSERT_TRUE(spin_until([&] { return calls("getArtist") == 1; }, 15000));
  finish_slides();
  wait_for_worker(app_->artist_image);
  EXPECT_EQ(app_->current_view, INTERFACE_VIEW_ARTIST);
  EXPECT_EQ(label(app_->artist_name_label), "The Quays");
  EXPECT_EQ(label(app_->artist_genre_label), "Primary genre: Folk");
  EXPECT_EQ(label(app_->artist_available_label), "Available on Tunelark: 7 albums");
  // The biography's markup is taken out and its line break kept.
  EXPECT_EQ(label(app_->artist_bio_label), "Formed by the harbour in 1998.\nThree voices, one accordion.");
  ASSERT_NE(shown_image(), nullptr);
  // The picture served is 310 by 155 and is shrunk with its 2:1 shape kept: 232 by 116.
  EXPECT_EQ(gdk_pixbuf_get_width(shown_image()), 232);
  EXPECT_EQ(gdk_pixbuf_get_height(shown_image()), 116);
  // A find() result of 0 means that the recorded request begins with this text, so the id and both
  // sizes are checked in their order.
  EXPECT_EQ(service_.sent("getImageForArtist").find("artistId=ar1 height=155 width=155"), 0u);
  save("artist-page.png");

  // Back to the album page and here again: nothing is fetched.
  g_signal_emit_by_name(app_->artist_button, "clicked");
  finish_slides();
  g_signal_emit_by_name(app_->artist_button, "clicked");
  finish_slides();
  // The counts are still 1 after the second visit because the page already holds this artist.
  EXPECT_EQ(calls("getArtist"), 1);
  EXPECT_EQ(calls("getImageForArtist"), 1);
}

TEST_F(ArtistPage, APictureThatCannotBeHadShowsTheDefault) {
  // A well-formed PNG, 2501 pixels wide and 10 high, for which the page is still expected to show
  // its default, just as for the 404 and for the bytes that are no picture.
  std::string wide = png_bytes(2501, 10, 0x3c5adcff);
  service_.service().on_get("/artist/missing.png", HttpResponse{.status = 404, .body = "gone"});
  serve("/artist/wide.png", wide);
  serve("/artist/garbage.png", "GIF89a but not really a picture at all");
  serve("/artist/fine.png", png_bytes(100, 100, 0x3c5adcff));
  answer_artist("", {});
  // A good picture comes before each bad one, so the default has to be put back each time; without
  // that, a default left from the step before would pass as well.
  for (const char *id : {"fine", "missing", "fine", "wide", "fine", "garbage"}) {
    SCOPED_TRACE(id);
    TrackFixture track;
    track.artist_id = id;
    // The request count makes the name differ at each step: "Artist fine0", "Artist missing1",
    // "Artist fine2". The id "fine" comes back, but never twice in a row, so each step is a change
    // of artist.
    track.artist = std::string("Artist ") + id + std::to_string(calls("getArtist"));
    play(track);
    fill();
    if (std::string(id) == "fine")
      EXPECT_NE(shown_image(), default_image());
    else
      EXPECT_EQ(shown_image(), default_image());
  }
}

TEST_F(ArtistPage, TheAlbumCountAndBiographyAreSaidAsTheServiceGaveThem) {
  struct Case {
    const char *artist_id;
    std::vector<Album> albums;
    bool with_albums;
    const char *available;
  };
  // Each case has an artist id of its own, because a page already filled for an artist does not
  // ask for that artist again.
  const Case cases[] = {
      {"a-none", {}, false, "Available on Tunelark: information not available"},
      {"a-one", {{"al1", "One", "", "one", 0}}, true, "Available on Tunelark: 1 album"},
      {"a-seven", std::vector<Album>(7, Album{"al", "A", "", "a", 0}), true, "Available on Tunelark: 7 albums"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.artist_id);
    answer_artist("A biography.", c.albums, c.with_albums);
    TrackFixture track;
    track.artist_id = c.artist_id;
    play(track);
    fill();
    EXPECT_EQ(label(app_->artist_available_label), c.available);
    // The service sends the biography with the albums only.
    EXPECT_EQ(label(app_->artist_bio_label), c.with_albums ? "A biography." : "");
  }

  // A long biography makes its label taller, up to what a window may be.
  answer_artist(std::string(1000 * 1000, 'w'), {{"al1", "One", "", "one", 0}});
  TrackFixture track;
  track.artist_id = "a-long";
  play(track);
  fill();
  // The size request is what the page asked for the label, so it can be checked without the page
  // being in view.
  gint width = 0, height = 0;
  gtk_widget_get_size_request(app_->artist_bio_label, &width, &height);
  EXPECT_EQ(width, 701);
  EXPECT_EQ(height, 32767);
  // A short one after it gives the label back its own height: no empty space to scroll into.
  answer_artist("A biography.", {{"al1", "One", "", "one", 0}});
  track.artist_id = "a-short";
  play(track);
  fill();
  gtk_widget_get_size_request(app_->artist_bio_label, &width, &height);
  // 105 is the height the label has with little or no text; an artist without any biography gets
  // the same.
  EXPECT_EQ(height, 105);
}

// The biography's label is as tall as its text laid out at its width: scrolled to its end, the
// last sentence lies inside the label and in sight. The next artist's page opens at its top.
TEST_F(ArtistPage, ALongBiographyReadsToItsEndAndTheNextArtistOpensAtTheTop) {
  serve_image("/artist/ar1.png", 310, 155, 0x8c5028ff);
  answer("getPrimaryGenreForArtist", "<r><name>Folk</name></r>");
  answer_artist(sentences(25, "band"), std::vector<Album>(7, Album{"al", "A", "", "a", 0}));
  play(TrackFixture{});
  fill();
  interface_show_view_artist(app_, 100);
  finish_slides();
  scroll_to_end(app_->artist_scrollbar);
  expect_whole_text_in_sight(app_->artist_bio_label, app_->artist_scrollbar, "Sentence 25");
  save("artist-page-long-biography.png");

  TrackFixture next;
  next.artist = "Cobalt Sky";
  next.artist_id = "ar2";
  play(next);
  fill();
  settle();
  // The page was left scrolled to its end for the artist before, so 0 can only come from the fill
  // for the new one.
  EXPECT_EQ(gtk_adjustment_get_value(plovan_scroll_bar_get_adjustment(app_->artist_scrollbar)), 0);
}

// What the service gives for one artist is not shown for the next, which lacks it.
TEST_F(ArtistPage, DetailsMissingForTheNextArtistShowAsDefaultsNotThePreviousArtists) {
  serve_image("/artist/ar1.png", 310, 155, 0x8c5028ff);
  serve_image("/artist/ar2.png", 310, 155, 0x288c50ff);
  answer("getPrimaryGenreForArtist", "<r><name>Folk</name></r>");
  // The long biography comes with the next two artists as well, so the height of 105 checked at
  // the end has to be set anew for the artist without one.
  answer_artist(std::string(3000, 'b'), std::vector<Album>(7, Album{"al", "A", "", "a", 0}));
  play(TrackFixture{});
  fill();
  // The checks below prove something only if the first artist really left a genre and a picture
  // behind to be cleared.
  ASSERT_EQ(label(app_->artist_genre_label), "Primary genre: Folk");
  ASSERT_NE(shown_image(), default_image());

  // An artist with an id but no genre, or an empty one: the rest comes, the genre is left empty.
  for (const char *genre : {"<r></r>", "<r><name></name></r>"}) {
    SCOPED_TRACE(genre);
    answer("getPrimaryGenreForArtist", genre);
    TrackFixture no_genre;
    no_genre.artist = "Cobalt Sky";
    // The count gives each round a new artist: one request has been made by now, so the ids are
    // "ar21" and then "ar22".
    no_genre.artist_id = std::string("ar2") + std::to_string(calls("getArtist"));
    play(no_genre);
    fill();
    EXPECT_EQ(label(app_->artist_genre_label), "");
    EXPECT_EQ(label(app_->artist_available_label), "Available on Tunelark: 7 albums");
  }

  // No artist id: nothing can be asked, so the default picture and empty labels.
  TrackFixture no_id;
  no_id.artist = "Séamus O'Dell";
  no_id.artist_id = "";
  play(no_id);
  fill();
  EXPECT_EQ(label(app_->artist_name_label), "Séamus O'Dell");
  EXPECT_EQ(shown_image(), default_image());
  EXPECT_EQ(label(app_->artist_genre_label), "");
  EXPECT_EQ(label(app_->artist_available_label), "");
  EXPECT_EQ(label(app_->artist_bio_label), "");
  gint width = 0, height = 0;
  gtk_widget_get_size_request(app_->artist_bio_label, &width, &height);
  EXPECT_EQ(height, 105);
  // One request for the first artist and one for each of the two without a genre; the artist
  // without an id adds none.
  EXPECT_EQ(calls("getArtist"), 3);
}

TEST_F(ArtistPage, MainReleasesListTheFirstTypesAlbumsThatHaveAPicture) {
  // Each album tests one rule: "al2" is left out of the main releases for its type, "al3" because
  // nothing is served at its picture's address, and "al4" has markup in its name and a picture
  // that is not square.
  std::vector<Album> albums = {
      {"al1", "Low Tide", serve_image("/art/1.png", 162, 162), "lowtide", 0},
      {"al2", "Spring EP", serve_image("/art/2.png", 162, 162), "springep", 1},
      {"al3", "No Picture", service_.service().url("/art/none.png", "localhost"), "nopicture", 0},
      {"al4", "<i>Wide</i> & Far", serve_image("/art/4.png", 240, 120), "widefar", 0},
  };
  answer_artist("", albums);
  play(TrackFixture{});
  fill();
  interface_show_view_artist(app_, 100);
  finish_slides();

  g_signal_emit_by_name(app_->artist_main_button, "clicked");
  wait_for_worker(app_->sublist_view);
  // Pictures are fitted into 120 by 120 with their shape kept: 162 by 162 becomes 120 by 120, and
  // 240 by 120 becomes 120 by 60. The markup in the name stays as text.
  EXPECT_EQ(rows(), (std::vector<std::string>{"Low Tide|lowtide|0|120x120", "<i>Wide</i> & Far|widefar|0|120x60"}));
  EXPECT_EQ(label(app_->sublist_title_label), "The Quays");
  EXPECT_EQ(label(app_->sublist_heading_label), "Main Release");
  EXPECT_TRUE(app_->sublist_shown);
  // The list stands in for the page by changing places with it: it takes the x position 1911,
  // which the artist page gets back when the list is left.
  EXPECT_EQ(page_x(app_->sublist_page), 1911);
  EXPECT_EQ(page_x(app_->artist_page), 4300);
  EXPECT_FALSE(PLOVAN_ANIMATION(app_->sublist_busy)->playing);
  EXPECT_TRUE(GTK_WIDGET_HAS_FOCUS(app_->sublist_view));
  save("artist-sublist.png");

  // Singles and EPs: type 1 only.
  g_signal_emit_by_name(app_->artist_singles_button, "clicked");
  // The second list is opened straight from the first, so its rows must replace the earlier ones
  // and not follow them.
  wait_for_worker(app_->sublist_view);
  EXPECT_EQ(rows(), std::vector<std::string>{"Spring EP|springep|0|120x120"});
  EXPECT_EQ(label(app_->sublist_heading_label), "Single & EP's");

  // The title label leads back to the artist page.
  GdkEventButton release{};
  release.type = GDK_BUTTON_RELEASE;
  artist_view2_title_released(app_->sublist_title_label, &release, app_);
  EXPECT_FALSE(app_->sublist_shown);
  EXPECT_FALSE(app_->sublist_filling);
  EXPECT_EQ(page_x(app_->sublist_page), 5100);
  EXPECT_EQ(page_x(app_->artist_page), 1911);
}

TEST_F(ArtistPage, RelatedArtistsAreListedWithTheirPictures) {
  // One answer holds both lists, and each button has to pick its own. "c2" has no picture served
  // and so gets no row.
  answer("getAffiliatedArtists",
         "<r>" +
             artists_xml("contemporaryArtists", {{"c1", "Cove Singers", "covesingers"}, {"c2", "No Face", "noface"}}) +
             artists_xml("influencingArtists", {{"i1", "Old Salt", "oldsalt"}}) + "</r>");
  serve_image("/artist/c1.png", 120, 120);
  serve_image("/artist/i1.png", 60, 120);
  play(TrackFixture{});
  g_signal_emit_by_name(app_->artist_contemporaries_button, "clicked");
  wait_for_worker(app_->sublist_view);
  EXPECT_EQ(rows(), std::vector<std::string>{"Cove Singers|covesingers|1|120x120"});
  EXPECT_EQ(label(app_->sublist_heading_label), "Contemporaries");
  // The picture of "c2" was asked for all the same, in the size of a row: the artist is left out
  // only once the picture fails to come.
  EXPECT_EQ(service_.sent("getImageForArtist").find("artistId=c2 height=120 width=120"), 0u);
  g_signal_emit_by_name(app_->artist_influences_button, "clicked");
  wait_for_worker(app_->sublist_view);
  EXPECT_EQ(rows(), std::vector<std::string>{"Old Salt|oldsalt|1|60x120"});
  EXPECT_EQ(label(app_->sublist_heading_label), "Influences");
}

// The page keeps the artist it was filled for while the current track moves on: its lists are
// that artist's, under its name.
TEST_F(ArtistPage, TheListsAreOfTheArtistThePageShows) {
  // The two types keep the lists apart: type 3 is what the others button shows first, and type 0
  // is what the main releases show at the end.
  answer_artist("", {{"al1", "Low Tide", serve_image("/art/1.png", 162, 162), "lowtide", 0},
                     {"al2", "Harbour Live", serve_image("/art/2.png", 162, 162), "harbourlive", 3}});
  answer("getAffiliatedArtists", "<r>" + artists_xml("influencingArtists", {{"i1", "Old Salt", "oldsalt"}}) + "</r>");
  serve_image("/artist/i1.png", 120, 120);
  play(TrackFixture{});
  interface_show_view_artist(app_, 100);
  finish_slides();
  fill();
  play(other_track());

  g_signal_emit_by_name(app_->artist_others_button, "clicked");
  wait_for_worker(app_->sublist_view);
  EXPECT_EQ(service_.sent("getArtist").find("artistId=ar1"), 0u) << service_.sent("getArtist");
  EXPECT_EQ(label(app_->sublist_title_label), "The Quays");
  EXPECT_EQ(rows(), std::vector<std::string>{"Harbour Live|harbourlive|0|120x120"});
  save("artist-sublist-after-track-change.png");

  g_signal_emit_by_name(app_->artist_influences_button, "clicked");
  wait_for_worker(app_->sublist_view);
  EXPECT_EQ(service_.sent("getAffiliatedArtists").find("artistId=ar1"), 0u) << service_.sent("getAffiliatedArtists");
  EXPECT_EQ(rows(), std::vector<std::string>{"Old Salt|oldsalt|1|120x120"});

  // The page's own fill, due as a list opens, runs while the list fills: the list stays with the
  // artist it was opened under.
  GdkEventButton release{};
  release.type = GDK_BUTTON_RELEASE;
  artist_view2_title_released(app_->sublist_title_label, &release, app_);
  // Both artists have been asked for before or may have been, so the checks below compare with
  // these counts and not with fixed numbers.
  const int asked_first = artist_asks("ar1"), asked_next = artist_asks("ar9");
  // The idle is only queued here and runs once the main loop turns, so the click that follows
  // opens the list while the page still shows The Quays. The fill then moves the page on to Cobalt
  // Sky.
  g_idle_add(artist_view2_set_data_idle, app_);
  g_signal_emit_by_name(app_->artist_main_button, "clicked");
  settle();
  wait_for_worker(app_->artist_image);
  wait_for_worker(app_->sublist_view);
  EXPECT_EQ(label(app_->artist_name_label), "Cobalt Sky");
  EXPECT_EQ(label(app_->sublist_title_label), "The Quays");
  EXPECT_EQ(artist_asks("ar1"), asked_first + 1);  // the list
  EXPECT_EQ(artist_asks("ar9"), asked_next + 1);   // the page
  EXPECT_EQ(rows(), std::vector<std::string>{"Low Tide|lowtide|0|120x120"});
}

TEST_F(ArtistPage, LeavingTheListDuringItsFillDropsTheRowsStillLoading) {
  answer_artist("", slow_albums(300));
  play(TrackFixture{});
  // With the first row in and the second picture still on its way, the title label is tapped,
  // which leaves the list in the middle of its fill.
  when([&] { return rows().size() == 1; },
       [&] {
         GdkEventButton release{};
         release.type = GDK_BUTTON_RELEASE;
         artist_view2_title_released(app_->sublist_title_label, &release, app_);
       });
  g_signal_emit_by_name(app_->artist_main_button, "clicked");
  ASSERT_TRUE(spin_until([&] { return !app_->sublist_shown; }));
  EXPECT_FALSE(PLOVAN_ANIMATION(app_->sublist_busy)->playing);
  // The picture loading when the list was left never lands, and the later ones are not fetched.
  spin_until([] { return false; }, 700);
  // The 700 ms just waited are longer than two delays of 300 ms, time enough for the second
  // picture to arrive and the third to be asked for if the fill had gone on.
  EXPECT_EQ(rows().size(), 1u);
  EXPECT_EQ(gets("/slow/3.png"), 0);
}

TEST_F(ArtistPage, AListOpenedDuringAFillShowsOnlyItsOwnRows) {
  answer_artist("", slow_albums(300));
  answer("getAffiliatedArtists", "<r>" + artists_xml("influencingArtists", {{"i1", "Old Salt", "oldsalt"}}) + "</r>");
  serve_image("/artist/i1.png", 120, 120);
  play(TrackFixture{});
  // Two of the five albums are in when the other list is opened, so there are rows to clear and
  // pictures still to be dropped.
  when([&] { return rows().size() == 2; }, [&] { g_signal_emit_by_name(app_->artist_influences_button, "clicked"); });
  g_signal_emit_by_name(app_->artist_main_button, "clicked");
  // The heading shows that the second list has been opened; only from then on is waiting for the
  // worker a wait for that list.
  ASSERT_TRUE(spin_until([&] { return label(app_->sublist_heading_label) == "Influences"; }));
  wait_for_worker(app_->sublist_view);
  EXPECT_EQ(rows(), std::vector<std::string>{"Old Salt|oldsalt|1|120x120"});
  EXPECT_EQ(label(app_->sublist_heading_label), "Influences");
  EXPECT_TRUE(app_->sublist_shown);
  EXPECT_FALSE(PLOVAN_ANIMATION(app_->sublist_busy)->playing);
}

TEST_F(ArtistPage, ABannerPostedFromAnotherThreadShowsDuringAFill) {
  answer_artist("", slow_albums(200));
  play(TrackFixture{});
  // Declared outside the callback that starts it, so that the thread can be joined at the end of
  // the test.
  std::thread poster;
  when([&] { return rows().size() == 1; },
       [&] { poster = std::thread([] { banner_show_information("Posted from elsewhere"); }); });
  // Noted while the fill is still going on. After it the log could not tell a banner shown in time
  // from one held back until the list was complete.
  bool shown_during_fill = false;
  // The banner is posted at one row and looked for at four, so the main loop has the delays of
  // three pictures, 200 ms each, in which to show it.
  when([&] { return rows().size() == 4; },
       [&] {
         for (const HildonBannerLogEntry &entry : hildon_banner_log())
           shown_during_fill = shown_during_fill || entry.text == "Posted from elsewhere";
       });
  g_signal_emit_by_name(app_->artist_main_button, "clicked");
  wait_for_worker(app_->sublist_view);
  // A std::thread that is destroyed while still joinable ends the program, so the join comes
  // before the checks.
  poster.join();
  EXPECT_EQ(rows().size(), 5u);
  EXPECT_TRUE(shown_during_fill);
}

}  // namespace
}  // namespace tunelark::test
