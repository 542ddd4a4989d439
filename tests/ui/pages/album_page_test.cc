// The album page and its review in the real window over the shared test service: what the fill
// shows and asks, the track list's taps, and the review's texts and heights.
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/core/app_text.h"
#include "app/playlist/playlist.h"
#include "tests/support/app/soap_text.h"
#include "tests/support/http_response.h"
#include "tests/ui/nowplaying/banners.h"
#include "tests/ui/pages/long_texts.h"
#include "tests/ui/pages/pages_fixture.h"
#include "tests/ui/widgets/held_answer.h"
#include "ui/interface.h"
#include "ui/pages.h"
#include "ui/widgets/image_fetch.h"
#include "ui/widgets/plovan_album_art.h"
#include "ui/widgets/plovan_label.h"
#include "ui/widgets/plovan_scroll_bar.h"
#include "ui/window_handlers.h"

namespace tunelark::test {
namespace {

using gtk_test::settle;
using gtk_test::spin_until;
using Tracks = std::vector<std::pair<std::string, std::string>>;  // {id, name}

std::string tracks_xml(const Tracks &tracks) {
  std::string items;
  for (const auto &[id, name] : tracks)
    items += "<item><trackId>" + escaped(id) + "</trackId><name>" + escaped(name) + "</name></item>";
  return "<trackMetadatas SOAP-ENC:arrayType=\"ct:LiteTrackMetadata[" + std::to_string(tracks.size()) + "]\">" + items +
         "</trackMetadatas>";
}

const Tracks kThreeTracks = {{"t1", "Slack Water"}, {"t2", "Spring Tide"}, {"t3", "Ebb"}};

class AlbumPage : public WindowPagesTest {
 protected:
  // getAlbum answers with the label and year when given, and the tracks.
  void answer_album(const std::string &label, int year, const Tracks &tracks) {
    std::string result = "<r>";
    if (!label.empty())
      result += "<label>" + escaped(label) + "</label>";
    if (year != -1)
      result += "<releaseYear>" + std::to_string(year) + "</releaseYear>";
    answer("getAlbum", result + tracks_xml(tracks) + "</r>");
  }
  void answer_review(const std::string &author, const std::string &text) {
    std::string item;
    if (!author.empty())
      item += "<author>" + escaped(author) + "</author>";
    if (!text.empty())
      item += "<detail>" + escaped(text) + "</detail>";
    answer("getAlbumReview", "<r SOAP-ENC:arrayType=\"ct:AlbumReviewMetadata[1]\"><item>" + item + "</item></r>");
  }
  // The first track's album, with its details and three tracks, in view 2.
  void show_album_page() {
    play(TrackFixture{});
    answer_album("Harbour Records", 1999, kThreeTracks);
    interface_show_view_album(app_, 100);
    finish_slides();
    fill();
  }
  // As the slide's timeout does: from the main loop, where the fill takes the GDK lock itself.
  void fill() {
    g_idle_add(album_view_set_data_idle, app_);
    settle();
    wait_for_worker(app_->album_page);
  }
  std::vector<std::string> rows(int column = ALBUM_VIEW_COL_NAME) {
    std::vector<std::string> names;
    GtkTreeModel *model = GTK_TREE_MODEL(app_->album_view_model);
    GtkTreeIter iter;
    for (gboolean more = gtk_tree_model_get_iter_first(model, &iter); more;
         more = gtk_tree_model_iter_next(model, &iter)) {
      gchar *name = nullptr;
      gtk_tree_model_get(model, &iter, column, &name, -1);
      names.emplace_back(name != nullptr ? name : "");
      g_free(name);
    }
    return names;
  }
  int selected_row() {
    GtkTreeIter iter;
    GtkTreeModel *model = nullptr;
    if (!gtk_tree_selection_get_selected(gtk_tree_view_get_selection(GTK_TREE_VIEW(app_->album_tracks_view)), &model,
                                         &iter))
      return -1;
    GtkTreePath *path = gtk_tree_model_get_path(model, &iter);
    int row = gtk_tree_path_get_indices(path)[0];
    gtk_tree_path_free(path);
    return row;
  }
  gboolean press_row(int row) {
    GdkEventButton event = press_on_row(app_->album_tracks_view, row);
    return album_view_tree_press_event(app_->album_tracks_view, &event, app_);
  }
  // The play queue's rows as "title|kind|id|server".
  std::vector<std::string> queue() {
    std::vector<std::string> items;
    GtkTreeModel *model = GTK_TREE_MODEL(app_->playlist_store);
    GtkTreeIter iter;
    for (gboolean more = gtk_tree_model_get_iter_first(model, &iter); more;
         more = gtk_tree_model_iter_next(model, &iter)) {
      gchar *title = nullptr, *id = nullptr, *server = nullptr;
      gint kind = 0;
      gtk_tree_model_get(model, &iter, PLAYLIST_COL_TITLE, &title, PLAYLIST_COL_KIND, &kind, PLAYLIST_COL_ID, &id,
                         PLAYLIST_COL_SERVER, &server, -1);
      items.push_back(std::string(title) + "|" + std::to_string(kind) + "|" + id + "|" + server);
      g_free(title);
      g_free(id);
      g_free(server);
    }
    return items;
  }
  // A hardware key as the track list's key handler gets it.
  void press_key(guint keyval) {
    GdkEventKey event{};
    event.type = GDK_KEY_PRESS;
    event.keyval = keyval;
    interface_key_press(app_->album_tracks_view, &event, app_);
  }
  // Whether a details label shows its whole text at its width, with no ellipsis.
  static bool reads_whole(GtkWidget *widget) {
    PangoLayout *layout = PLOVAN_LABEL(widget)->layout;
    return pango_layout_get_width(layout) > 0 && !pango_layout_is_ellipsized(layout);
  }
  int label_height(GtkWidget *widget) {
    gint width = 0, height = 0;
    gtk_widget_get_size_request(widget, &width, &height);
    return height;
  }
};

TEST_F(AlbumPage, TheSlideFillsThePageOnceForTheSameAlbum) {
  GdkPixbuf *art = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 155, 155);
  gdk_pixbuf_fill(art, 0xc83c28ff);
  plovan_album_art_set_pixbuf(app_->nowplaying_art, art);
  g_object_unref(art);
  playlist_add_item(app_, "Harbour Lights", "TunelarkOnline", "Tra.1", 72, FALSE);
  play(TrackFixture{});
  answer_album("Harbour Records", 1999, kThreeTracks);
  interface_show_view_playing(app_, 100);
  finish_slides();

  g_signal_emit_by_name(app_->album_button, "clicked");
  ASSERT_TRUE(spin_until([&] { return rows().size() == 3; }, 15000));
  finish_slides();
  EXPECT_EQ(app_->current_view, INTERFACE_VIEW_ALBUM);
  EXPECT_EQ(label(app_->album_name_label), "Low Tide");
  EXPECT_EQ(label(app_->album_artist_label), "The Quays");
  EXPECT_EQ(label(app_->album_record_label), "Record label: Harbour Records");
  EXPECT_EQ(label(app_->album_release_label), "Originally released: 1999");
  EXPECT_EQ(rows(), (std::vector<std::string>{"Slack Water", "Spring Tide", "Ebb"}));
  EXPECT_EQ(rows(ALBUM_VIEW_COL_ID), (std::vector<std::string>{"t1", "t2", "t3"}));
  EXPECT_EQ(gtk_image_get_pixbuf(GTK_IMAGE(app_->album_page_art)), PLOVAN_ALBUM_ART(app_->nowplaying_art)->image);
  EXPECT_EQ(selected_row(), 0);
  EXPECT_TRUE(GTK_WIDGET_HAS_FOCUS(app_->album_tracks_view));
  EXPECT_EQ(service_.sent("getAlbum").find("albumId=al1"), 0u) << service_.sent("getAlbum");
  save("album-page.png");

  // Back to view 1 and to the album again: nothing is fetched.
  g_signal_emit_by_name(app_->album_button, "clicked");
  finish_slides();
  g_signal_emit_by_name(app_->album_button, "clicked");
  finish_slides();
  settle();
  EXPECT_EQ(app_->current_view, INTERFACE_VIEW_ALBUM);
  EXPECT_EQ(calls("getAlbum"), 1);
  EXPECT_EQ(rows().size(), 3u);
}

TEST_F(AlbumPage, AnAlbumWhoseTracksDidNotComeIsAskedAgain) {
  play(TrackFixture{});
  answer("getAlbum", "<r><label>Harbour Records</label></r>");  // no tracks
  fill();
  EXPECT_EQ(label(app_->album_name_label), "Low Tide");
  EXPECT_TRUE(rows().empty());
  answer_album("Harbour Records", 1999, kThreeTracks);
  fill();
  EXPECT_EQ(calls("getAlbum"), 2);
  EXPECT_EQ(rows().size(), 3u);
  fill();
  EXPECT_EQ(calls("getAlbum"), 2);
}

TEST_F(AlbumPage, ThePageKnowsItsAlbumByIdAndOtherwiseByItsWholeName) {
  answer_album("", -1, kThreeTracks);
  struct Step {
    const char *album, *album_id;
    int calls_after;  // getAlbum requests so far
    const char *shown;
  };
  // The placeholder "Album name" begins with "Album"; "Help!" begins with "Help".
  const Step steps[] = {
      {"Album", "al-a", 1, "Album"}, {"Help!", "al-h1", 2, "Help!"}, {"Help", "al-h2", 3, "Help"},
      {"Help", "al-h2", 3, "Help"},  {"Help!", "", 3, "Help!"},  // no id: the name decides, and nothing can be fetched
      {"Help", "", 3, "Help"},       {"Help", "", 3, "Help"},
  };
  for (const Step &step : steps) {
    SCOPED_TRACE(std::string(step.album) + " " + step.album_id);
    TrackFixture track;
    track.album = step.album;
    track.album_id = step.album_id;
    play(track);
    fill();
    EXPECT_EQ(calls("getAlbum"), step.calls_after);
    EXPECT_EQ(label(app_->album_name_label), step.shown);
  }
}

TEST_F(AlbumPage, MissingDetailsAreSaidSo) {
  TrackFixture track;
  play(track);
  answer_album("", -1, kThreeTracks);
  fill();
  EXPECT_EQ(label(app_->album_record_label), "Record label: Not available");
  EXPECT_EQ(label(app_->album_release_label), "Release year: Not available");

  track.album = track.album_id = track.artist = "";
  play(track);
  fill();
  EXPECT_EQ(label(app_->album_name_label), app_text("plovan_unknown_album"));
  EXPECT_EQ(label(app_->album_artist_label), app_text("plovan_unknown_artist"));
  // Nothing can be asked without an album id: no details rather than the previous album's.
  EXPECT_EQ(label(app_->album_record_label), "");
  EXPECT_EQ(label(app_->album_release_label), "");
  EXPECT_TRUE(rows().empty());
  EXPECT_EQ(calls("getAlbum"), 1);
}

// An empty label and a year of 0 or less say nothing: they are missing details too, said in
// words that the details column shows whole.
TEST_F(AlbumPage, EmptyDetailsAreMissingDetails) {
  play(TrackFixture{});
  interface_show_view_album(app_, 100);
  finish_slides();
  struct Case {
    const char *album_id, *details;
  } const cases[] = {{"al-e1", "<label></label><releaseYear>0</releaseYear>"},
                     {"al-e2", "<label/><releaseYear>-4</releaseYear>"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.details);
    answer("getAlbum", std::string("<r>") + c.details + tracks_xml(kThreeTracks) + "</r>");
    TrackFixture track;
    track.album_id = c.album_id;  // another album each time: the page is filled anew
    play(track);
    fill();
    EXPECT_EQ(label(app_->album_record_label), "Record label: Not available");
    EXPECT_EQ(label(app_->album_release_label), "Release year: Not available");
    EXPECT_TRUE(reads_whole(app_->album_record_label));
    EXPECT_TRUE(reads_whole(app_->album_release_label));
  }
  save("album-page-empty-details.png");
}

TEST_F(AlbumPage, ATapOnTheSelectedTrackQueuesItAndSelectsTheNext) {
  show_album_page();
  hildon_banner_log_clear();
  ASSERT_EQ(selected_row(), 0);

  EXPECT_TRUE(press_row(0));
  EXPECT_EQ(selected_row(), 1);
  EXPECT_FALSE(press_row(2));  // another row: the list selects it itself
  EXPECT_EQ(selected_row(), 1);
  album_view_rocker_select(app_);
  EXPECT_EQ(selected_row(), 2);
  album_view_rocker_select(app_);  // the last row stays selected
  EXPECT_EQ(selected_row(), 2);
  EXPECT_EQ(queue(), (std::vector<std::string>{"Slack Water|72|t1|TunelarkOnline", "Spring Tide|72|t2|TunelarkOnline",
                                               "Ebb|72|t3|TunelarkOnline"}));
  EXPECT_EQ(information_banners(),
            (std::vector<std::string>{"Slack Water is added to playlist", "Spring Tide is added to playlist",
                                      "Ebb is added to playlist"}));
}

TEST_F(AlbumPage, NamesAreShownAsTheyStand) {
  play(TrackFixture{});
  answer_album("Harbour Records", 1999, {{"t1", "<b>Loud</b> & Clear"}});
  fill();
  ASSERT_EQ(rows(), (std::vector<std::string>{"<b>Loud</b> & Clear"}));
  // The text cell is handed an escaped copy, which its markup reading turns back into the name.
  GtkTreeViewColumn *column = gtk_tree_view_get_column(GTK_TREE_VIEW(app_->album_tracks_view), 0);
  GtkTreeIter iter;
  gtk_tree_model_get_iter_first(GTK_TREE_MODEL(app_->album_view_model), &iter);
  gtk_tree_view_column_cell_set_cell_data(column, GTK_TREE_MODEL(app_->album_view_model), &iter, FALSE, FALSE);
  GList *cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(column));
  gchar *text = nullptr;
  g_object_get(g_list_last(cells)->data, "text", &text, nullptr);
  g_list_free(cells);
  EXPECT_STREQ(text, "&lt;b&gt;Loud&lt;/b&gt; &amp; Clear");
  g_free(text);
  press_row(0);
  EXPECT_EQ(queue(), (std::vector<std::string>{"<b>Loud</b> & Clear|72|t1|TunelarkOnline"}));
}

TEST_F(AlbumPage, TheReviewStandsInForThePageAsTallAsItsText) {
  show_album_page();

  // 480 bytes with 2 line breaks: 480 * 100 / 240 + 2 * 30 + 30.
  auto words = [](size_t size) {
    std::string text;
    while (text.size() < size)
      text += "The tide comes in slowly on this record, and every song knows it. ";
    return text.substr(0, size);
  };
  std::string text = words(200) + "\n" + words(200) + "\n" + words(78);
  ASSERT_EQ(text.size(), 480u);
  struct Case {
    std::string review;
    int height;
  };
  // Each text sizes the label anew: after the longest a short one leaves no empty space below.
  // The longest would make the label several times taller than a widget can be (32767): it stops
  // there and keeps its whole text. Its laying out is what this test spends most of its time on.
  constexpr size_t kLongest = 300 * 1000;
  const Case cases[] = {
      {"Short and <i>sweet</i>.", 100},
      {text, 290},
      {std::string(kLongest, 'x'), 32767},
      {"Short again.", 100},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.review.substr(0, 20));
    answer_review("Morwenna Hale", c.review);
    g_signal_emit_by_name(app_->review_button, "clicked");
    wait_for_worker(app_->review_page);
    settle();
    EXPECT_TRUE(app_->review_shown);
    EXPECT_EQ(page_x(app_->review_page), 1156);
    EXPECT_EQ(page_x(app_->album_page), 3500);
    EXPECT_EQ(label(app_->review_title_label), "Low Tide");
    EXPECT_EQ(label(app_->review_author_label), "Reviewed by: Morwenna Hale");
    EXPECT_EQ(label_height(app_->review_text_label), c.height);
    if (c.height == 32767) {
      EXPECT_EQ(label(app_->review_text_label).size(), kLongest);
    }
    if (c.height == 290)
      save("album-review.png");
  }
  answer_review("", "Short and <i>sweet</i>.");
  g_signal_emit_by_name(app_->review_button, "clicked");
  wait_for_worker(app_->review_page);
  EXPECT_EQ(label(app_->review_text_label), "Short and sweet.");

  // The title label leads back to the album page.
  GdkEventButton release{};
  release.type = GDK_BUTTON_RELEASE;
  interface_review_title_released(app_->review_title_label, &release, app_);
  EXPECT_FALSE(app_->review_shown);
  EXPECT_EQ(page_x(app_->review_page), 2700);
  EXPECT_EQ(page_x(app_->album_page), 1156);
}

// A review that cannot be shown leaves the page to its track list, whose selection the keys move
// again; only a review missing with its author is told.
TEST_F(AlbumPage, AReviewThatCannotBeShownLeavesThePageToItsTrackList) {
  show_album_page();
  struct Case {
    const char *name;
    std::function<void()> serve;
    std::vector<std::string> banners;
  };
  const Case cases[] = {
      {"no review",
       [&] { answer("getAlbumReview", "<r SOAP-ENC:arrayType=\"ct:AlbumReviewMetadata[0]\"></r>"); },
       {"Review not available"}},
      {"an author without text", [&] { answer_review("Morwenna Hale", ""); }, {}},
      {"an empty author and text",
       [&] {
         answer("getAlbumReview",
                "<r SOAP-ENC:arrayType=\"ct:AlbumReviewMetadata[1]\"><item><author></author>"
                "<detail></detail></item></r>");
       },
       {"Review not available"}},
      {"a fault",
       [&] { service_.service().on_operation("getAlbumReview", soap_fault("SOAP-ENV:Server", "no reviews today")); },
       {"Review not available"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    c.serve();
    hildon_banner_log_clear();
    g_signal_emit_by_name(app_->review_button, "clicked");
    wait_for_worker(app_->review_page);
    settle();
    EXPECT_EQ(information_banners(), c.banners);
    EXPECT_FALSE(app_->review_shown);
    EXPECT_EQ(page_x(app_->review_page), 2700);
    EXPECT_EQ(page_x(app_->album_page), 1156);
    ASSERT_EQ(selected_row(), 0);
    press_key(GDK_Down);
    EXPECT_EQ(selected_row(), 1);
    press_key(GDK_Up);
    EXPECT_EQ(selected_row(), 0);
  }
  EXPECT_EQ(calls("getAlbumReview"), 4);

  // A page filled for an item without album id asks nothing.
  TrackFixture track;
  track.album_id = "";
  play(track);
  fill();
  g_signal_emit_by_name(app_->review_button, "clicked");
  wait_for_worker(app_->review_page);
  EXPECT_EQ(calls("getAlbumReview"), 4);
  EXPECT_FALSE(app_->review_shown);
}

// A review asked for one album and still on its way when the page shows the next never lands
// there, even when the next album's own review cannot be had; the next album's call goes out at
// once, without waiting for the earlier one.
TEST_F(AlbumPage, AnEarlierAlbumsReviewNeverShowsUnderTheNext) {
  HeldAnswer earlier, next;
  service_.service().on_operation("getAlbumReview", [&](const HttpRequest &request) {
    bool first = request.body.find(">al1<") != std::string::npos;
    std::string item = first ? "<author>Morwenna Hale</author><detail>Low Tide, reviewed.</detail>" : "";
    return (first ? earlier : next)
        .answer(soap_response(
            response_body(kMetadataUrn, "getAlbumReview",
                          "<r SOAP-ENC:arrayType=\"ct:AlbumReviewMetadata[1]\"><item>" + item + "</item></r>")));
  });
  show_album_page();
  g_signal_emit_by_name(app_->review_button, "clicked");
  ASSERT_TRUE(spin_until([&] { return earlier.entered() == 1; }));

  // Back to the page, filled for the next album, whose review is asked for in turn; all well
  // within the first call's time-out, which would otherwise end it first. The next album's
  // details wait behind the held call and do not matter here.
  GdkEventButton release{};
  release.type = GDK_BUTTON_RELEASE;
  interface_review_title_released(app_->review_title_label, &release, app_);
  play(other_track());
  g_idle_add(album_view_set_data_idle, app_);
  gtk_test::spin();
  ASSERT_EQ(label(app_->album_name_label), "Live at the Pier");
  g_signal_emit_by_name(app_->review_button, "clicked");
  ASSERT_TRUE(spin_until([&] { return next.entered() == 1; }));
  // Out while the earlier call was held: not yet ended by its receive time-out, nor sent again.
  EXPECT_EQ(earlier.entered(), 1);
  earlier.release();
  ASSERT_TRUE(spin_until([&] { return !image_fetcher_of(app_->review_page)->ending_dropped(); }));
  settle();
  EXPECT_NE(label(app_->review_text_label), "Low Tide, reviewed.");
  EXPECT_EQ(page_x(app_->review_page), 2700);
  EXPECT_EQ(page_x(app_->album_page), 1156);

  // The next album has no review: the page goes back to its tracks.
  next.release();
  wait_for_worker(app_->review_page);
  settle();
  EXPECT_NE(label(app_->review_text_label), "Low Tide, reviewed.");
  EXPECT_FALSE(app_->review_shown);
  EXPECT_EQ(page_x(app_->review_page), 2700);
}

// The page filled for the next album while the review tapped for the earlier one is still on its
// way: that review never lands, though nothing asks for the next album's, and the page stays.
TEST_F(AlbumPage, ARefillDropsTheEarlierAlbumsReviewStillOnItsWay) {
  HeldAnswer earlier;
  service_.service().on_operation("getAlbumReview", [&](const HttpRequest &) {
    return earlier.answer(soap_response(
        response_body(kMetadataUrn, "getAlbumReview",
                      "<r SOAP-ENC:arrayType=\"ct:AlbumReviewMetadata[1]\"><item><author>Morwenna Hale</author>"
                      "<detail>Low Tide, reviewed.</detail></item></r>")));
  });
  show_album_page();
  g_signal_emit_by_name(app_->review_button, "clicked");
  ASSERT_TRUE(spin_until([&] { return earlier.entered() == 1; }));
  ASSERT_TRUE(app_->review_shown);

  play(other_track());
  g_idle_add(album_view_set_data_idle, app_);
  gtk_test::spin();
  ASSERT_EQ(label(app_->album_name_label), "Live at the Pier");
  earlier.release();
  wait_for_worker(app_->review_page);
  wait_for_worker(app_->album_page);
  settle();
  save("album-refill-drops-review.png");
  EXPECT_NE(label(app_->review_text_label), "Low Tide, reviewed.");
  EXPECT_FALSE(app_->review_shown);
  EXPECT_EQ(page_x(app_->review_page), 2700);
  EXPECT_EQ(page_x(app_->album_page), 1156);
  EXPECT_EQ(calls("getAlbumReview"), 1);
}

// The Review tapped as the page slides in for the next album, before the fill that follows the
// slide: the review is of the album the page was opened for, asked once, and it shows.
TEST_F(AlbumPage, AReviewTappedBeforeTheFillIsOfTheAlbumThePageWasOpenedFor) {
  show_album_page();
  g_signal_emit_by_name(app_->album_button, "clicked");
  finish_slides();
  ASSERT_EQ(app_->current_view, INTERFACE_VIEW_PLAYING);
  play(other_track());
  answer_review("Morwenna Hale", "Live at the Pier, reviewed.");

  g_signal_emit_by_name(app_->album_button, "clicked");
  g_signal_emit_by_name(app_->review_button, "clicked");
  wait_for_worker(app_->review_page);
  finish_slides();
  EXPECT_EQ(calls("getAlbumReview"), 1);
  EXPECT_EQ(service_.sent("getAlbumReview").find("albumId=al9"), 0u) << service_.sent("getAlbumReview");
  EXPECT_TRUE(app_->review_shown);
  EXPECT_EQ(page_x(app_->review_page), 1156);
  EXPECT_EQ(label(app_->review_title_label), "Live at the Pier");
  EXPECT_EQ(label(app_->review_text_label), "Live at the Pier, reviewed.");
  // The page was filled once, for that album.
  EXPECT_EQ(calls("getAlbum"), 2);
}

// The label is as tall as its text laid out at its width: scrolled to its end, the review's last
// sentence lies inside the label and in sight. A review shown after it opens at its top.
TEST_F(AlbumPage, ALongReviewReadsToItsEndAndTheNextOpensAtItsTop) {
  show_album_page();
  std::string review = sentences(30, "record");
  answer_review("Morwenna Hale", review);
  g_signal_emit_by_name(app_->review_button, "clicked");
  wait_for_worker(app_->review_page);
  settle();
  ASSERT_TRUE(app_->review_shown);
  scroll_to_end(app_->review_scrollbar);
  expect_whole_text_in_sight(app_->review_text_label, app_->review_scrollbar, "Sentence 30");
  save("album-review-long-end.png");

  answer_review("Morwenna Hale", sentences(20, "record"));
  g_signal_emit_by_name(app_->review_button, "clicked");
  wait_for_worker(app_->review_page);
  settle();
  EXPECT_EQ(gtk_adjustment_get_value(plovan_scroll_bar_get_adjustment(app_->review_scrollbar)), 0);
}

// The page keeps the album it was filled for while the current track moves on (or after a visit
// to the artist page): its review is that album's, under its title.
TEST_F(AlbumPage, TheReviewIsOfTheAlbumThePageShows) {
  show_album_page();
  play(other_track());

  answer_review("Morwenna Hale", "Low Tide is a record of the sea's slow work: nine songs, one shore.");
  g_signal_emit_by_name(app_->review_button, "clicked");
  wait_for_worker(app_->review_page);
  settle();
  EXPECT_TRUE(app_->review_shown);
  EXPECT_EQ(service_.sent("getAlbumReview").find("albumId=al1"), 0u) << service_.sent("getAlbumReview");
  EXPECT_EQ(label(app_->review_title_label), "Low Tide");
  save("album-review-after-track-change.png");
}

}  // namespace
}  // namespace tunelark::test
