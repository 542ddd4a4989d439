// The metadata calls with a single result or out-arguments, and the list calls' special cases.
#include <atomic>
#include <chrono>
#include <future>
#include <functional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "client/library.h"
#include "client/metadata.h"
#include "tests/client_calls/calls_fixture.h"
#include "tests/support/http_response.h"

namespace tunelark::test {
namespace {

using MetadataCalls = CallsFixture;

// Two album rows shared by several tests. Only the first has an albumType, so one answer covers
// both a type that is passed on and an absent one.
const std::string kAlbums =
    "<albums SOAP-ENC:arrayType=\"ct:LiteAlbumMetadata[2]\">"
    "<item><albumId>al1</albumId><name>N1</name><albumArt162x162Url>u1</albumArt162x162Url>"
    "<albumType>4</albumType></item>"
    "<item><albumId>al2</albumId><name>N2</name><albumArt162x162Url>u2</albumArt162x162Url></item></albums>";

TEST_F(MetadataCalls, ListsWhoseServiceCountsNoItemsAreNull) {
  struct Case {
    const char *name;
    const char *urn;
    const char *operation;
    // The calls differ in their extra arguments, so each row wraps its call in a lambda that fixes
    // them and leaves only the client open.
    std::function<TunelarkMetadataList *(TunelarkClient *)> call;
    bool null;
  };
  const Case cases[] = {
      {"new releases for genre", kMetadataUrn, "getAllNewReleasesForGenre",
       [](auto c) { return tunelark_direct_get_new_releases_for_genre(c, "g"); }, true},
      {"new releases for artist", kMetadataUrn, "getAllNewReleasesForArtist",
       [](auto c) { return tunelark_direct_get_new_releases_for_artist(c, "a"); }, true},
      {"playlists of a category", kMetadataUrn, "getTopPlaylistsForPlaylistCategory",
       [](auto c) { return tunelark_direct_get_playlist_for_category(c, "Rock", 1, 100); }, true},
      {"listening history", kLibraryUrn, "getMemberListeningHistory",
       [](auto c) { return tunelark_direct_get_user_listening_history(c); }, true},
      {"key albums keep their list", kMetadataUrn, "getAllKeyAlbumsForGenre",
       [](auto c) { return tunelark_direct_get_key_albums_for_genre(c, "g"); }, false},
  };
  // Every result carries two albums, or two playlists, or two tracks, but a count of 0.
  const std::string items =
      kAlbums +
      "<playlists SOAP-ENC:arrayType=\"ct:LitePlaylistMetadata[1]\"><item><playlistId>p</playlistId><name>P</name>"
      "</item></playlists><tracks SOAP-ENC:arrayType=\"ct:LiteTrackMetadata[1]\"><item><trackId>t</trackId>"
      "<name>T</name></item></tracks>";
  // A null list here can only come from the count of 0, because the same answer holds usable rows
  // for each call. Key albums are the exception: that call goes by the rows and still returns its
  // list.
  for (const Case &c : cases) {
    // The one check below serves five rows, so a failure would not say which call broke without
    // this trace.
    SCOPED_TRACE(c.name);
    answer(c.urn, c.operation, "<r><fullArraySize>0</fullArraySize>" + items + "</r>");
    TunelarkMetadataListPtr list(c.call(client));
    EXPECT_EQ(list == nullptr, c.null);
  }
}

TEST_F(MetadataCalls, AlbumListsPassTheTypeOnAndMakeAnAbsentOneZero) {
  answer(kMetadataUrn, "getArtist", "<r>" + kAlbums + "</r>");
  TunelarkMetadataListPtr list(tunelark_direct_get_albums_for_artist(client, "a"));
  ASSERT_NE(list, nullptr);
  // This has to be an ASSERT: the lines below dereference the first and second nodes, and a
  // shorter list would crash the test instead of failing it.
  ASSERT_EQ(g_list_length(list->items), 2u);
  const auto *first = static_cast<TunelarkAlbumMetadata *>(list->items->data);
  const auto *second = static_cast<TunelarkAlbumMetadata *>(list->items->next->data);
  EXPECT_EQ(first->album_type, 4);
  EXPECT_STREQ(first->art_url, "u1");
  // The second item of kAlbums has no albumType element, and the record shows that as 0, not as a
  // value carried over from the 4 before it.
  EXPECT_EQ(second->album_type, 0);
}

TEST_F(MetadataCalls, TheFourAffiliationsShareOneRequestAndReadOnlyTheirOwnArray) {
  std::string result = "<r>";
  // Each array holds one artist whose id is the array's own name, so a returned row tells which
  // array it was read from.
  for (const char *array : {"contemporaryArtists", "followingArtists", "influencingArtists", "relatedProjects"}) {
    result += std::string("<") + array + " SOAP-ENC:arrayType=\"ct:LiteArtistMetadata[1]\"><item><artistId>" + array +
              "</artistId><name>n</name></item></" + array + ">";
  }
  answer(kMetadataUrn, "getAffiliatedArtists", result + "</r>");
  // The expected rows have the form name|id. A call that simply took the first array of the answer
  // would give n|contemporaryArtists every time and fail three of these four rows.
  const std::pair<TunelarkMetadataList *(*)(TunelarkClient *, const char *), const char *> calls[] = {
      {tunelark_direct_get_influencing_artists_for_artist, "n|influencingArtists"},
      {tunelark_direct_get_contemporary_artists_for_artist, "n|contemporaryArtists"},
      {tunelark_direct_get_following_artists_for_artist, "n|followingArtists"},
      {tunelark_direct_get_related_projects_for_artist, "n|relatedProjects"},
  };
  for (const auto &[call, row] : calls) {
    TunelarkMetadataListPtr list(call(client, "a9"));
    ASSERT_NE(list, nullptr);
    // Comparing with a vector of exactly one row also catches a call that merges several of the
    // arrays.
    EXPECT_EQ(rows_of(list.get()), std::vector<std::string>{row});
  }
  // Four calls make four requests: none asks twice, and none is served from the answer to an
  // earlier one, though operation and artist are the same.
  EXPECT_EQ(service.request_count(), 4u);
}

// A held call holds no other call of its service: while one album's review waits at the
// service, the next album's tracks come on a context and connection of their own.
TEST_F(MetadataCalls, AHeldReviewHoldsNoOtherPageCall) {
  answer(kMetadataUrn, "getAlbum",
         "<r><trackMetadatas SOAP-ENC:arrayType=\"ct:LiteTrackMetadata[1]\"><item><trackId>t</trackId>"
         "<name>T</name></item></trackMetadatas></r>");
  std::promise<void> release;
  // The handler takes its own copy of the future. A plain std::future can only be moved, which
  // would make the lambda uncopyable too.
  std::shared_future<void> released = release.get_future().share();
  std::atomic<bool> review_held{false};
  service.on_operation("getAlbumReview", [&, released](const HttpRequest &) {
    // Set before the wait starts, so the test thread knows that the review request has reached the
    // service and is being held.
    review_held = true;
    // The wait is bounded so that a failed assertion below cannot hang the test: if release is
    // never set, the handler still answers after ten seconds.
    released.wait_for(std::chrono::seconds(10));
    return soap_response(response_body(kMetadataUrn, "getAlbumReview", "<r/>"));
  });
  // A jthread joins in its destructor, so the ASSERT below may return early without ending the
  // process. It is declared after the flag and the promise, and so is joined before they are
  // destroyed.
  std::jthread review([&] {
    // Both start as null because an answer without a review leaves them untouched, and g_free
    // accepts null.
    char *author = nullptr, *text = nullptr;
    tunelark_direct_get_album_review(client, "al1", &author, &text);
    g_free(author);
    g_free(text);
  });
  // Polls for up to 500 x 10 ms = 5 s. Asking for the tracks before the review is held would prove
  // nothing about the two calls running side by side.
  for (int i = 0; i < 500 && !review_held; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(review_held);
  const auto start = std::chrono::steady_clock::now();
  TunelarkMetadataListPtr tracks(tunelark_direct_get_tracks_for_album(client, "al2"));
  // The limit of 5 s lies well below the 10 s hold, so a tracks call that queued behind the review
  // would exceed it. EXPECT lets the test go on to the release even when this fails.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  // Must come before the join, which would otherwise sit out the rest of the handler's ten
  // seconds.
  release.set_value();
  review.join();
  ASSERT_NE(tracks, nullptr);
  EXPECT_EQ(g_list_length(tracks->items), 1u);
}

TEST_F(MetadataCalls, GetTrackMakesTheFullRecordOnTheSecondContextWithoutRightsFilter) {
  answer(kMetadataUrn, "getTrack",
         "<r><trackId>t1</trackId><name>Song</name><displayAlbumName>Album</displayAlbumName>"
         "<displayArtistName>Artist</displayArtistName><artistId>ar1</artistId><playbackSeconds>215</playbackSeconds>"
         "<albumMetadata><albumId>al1</albumId><albumArt162x162Url>http://art</albumArt162x162Url>"
         "<shortcut>al-sc</shortcut></albumMetadata>"
         "<primaryArtistMetadata><shortcut>ar-sc</shortcut></primaryArtistMetadata></r>");
  // Every browse context is busy: the lookup does not wait for them.
  std::vector<std::unique_ptr<TunelarkSoapCall>> busy;
  // Takes as many calls as metadata_soap allows and keeps them until the test ends, so all the
  // lookups below run while that pool is used up.
  for (int i = 0; i < client->metadata_soap->limit(); ++i)
    busy.push_back(std::make_unique<TunelarkSoapCall>(*client->metadata_soap));
  TunelarkTrackMetadata *track = tunelark_direct_get_track(client, "t1");
  ASSERT_NE(track, nullptr);
  // The whole parameter text is compared, so an added, dropped or reordered parameter fails here
  // as well as a filterRightsKey other than 0.
  EXPECT_EQ(sent("getTrack"), "trackId=t1 developerKey=tunelark-demo-k1 cobrandId=td001 filterRightsKey=0");
  EXPECT_STREQ(track->id, "t1");
  EXPECT_STREQ(track->name, "Song");
  EXPECT_STREQ(track->album_name, "Album");
  EXPECT_STREQ(track->artist_name, "Artist");
  EXPECT_STREQ(track->artist_id, "ar1");
  EXPECT_EQ(track->seconds, 215);
  // The answer gives no index, and an absent number becomes 0.
  EXPECT_EQ(track->index, 0);
  // Album id, art and album shortcut come from the nested albumMetadata, and the artist shortcut
  // from primaryArtistMetadata, while the artist id above stands directly in the result.
  EXPECT_STREQ(track->album_id, "al1");
  EXPECT_STREQ(track->art_url, "http://art");
  EXPECT_STREQ(track->album_shortcut, "al-sc");
  EXPECT_STREQ(track->artist_shortcut, "ar-sc");
  tunelark_direct_track_metadata_free(track);

  // Id and name are enough for a record. Without the two nested elements their texts are null, not
  // empty strings.
  answer(kMetadataUrn, "getTrack", "<r><trackId>t2</trackId><name>Bare</name></r>");
  track = tunelark_direct_get_track(client, "t2");
  ASSERT_NE(track, nullptr);
  EXPECT_EQ(track->album_id, nullptr);
  EXPECT_EQ(track->artist_shortcut, nullptr);
  tunelark_direct_track_metadata_free(track);

  // A track without a name makes no record, and a fault from the service gives the same null, so
  // the caller cannot tell the two apart.
  answer(kMetadataUrn, "getTrack", "<r><trackId>t3</trackId></r>");
  EXPECT_EQ(tunelark_direct_get_track(client, "t3"), nullptr);
  service.on_operation("getTrack", soap_fault("SOAP-ENV:Server", "x.NoContentFoundException"));
  EXPECT_EQ(tunelark_direct_get_track(client, "t4"), nullptr);
}

// Record texts go on to Pango and D-Bus: what the runtime lets through as text that is not
// UTF-8 (encoded surrogates, by character reference or as bytes) comes out valid, and valid
// texts as they came.
TEST_F(MetadataCalls, RecordTextsAreValidUtf8WhateverTheServiceSent) {
  // The bytes ED A0 80 encode the same surrogate, U+D800, as the character reference in the id.
  // The Polish word is split before its d because a hex escape would otherwise take that letter as
  // one more digit.
  answer(kMetadataUrn, "getTrack",
         "<r><trackId>t&#xD800;</trackId><name>Caf\xC3\xA9 \xED\xA0\x80</name>"
         "<displayAlbumName>\xC5\x82\xC3\xB3"
         "d\xC5\xBA</displayAlbumName>"
         "<displayArtistName>&#xDFFF;</displayArtistName></r>");
  TunelarkTrackMetadata *track = tunelark_direct_get_track(client, "t1");
  ASSERT_NE(track, nullptr);
  // These are the three fields that were sent a surrogate; the album name is valid already and is
  // compared byte for byte below.
  for (const char *text : {track->id, track->name, track->artist_name}) {
    EXPECT_TRUE(g_utf8_validate(text, -1, nullptr)) << text;
  }
  // A rfind from position 0 is a starts-with test. Only the valid beginning is fixed; what stands
  // in place of the surrogate is left open.
  EXPECT_EQ(std::string(track->name).rfind("Caf\xC3\xA9 ", 0), 0u);
  EXPECT_STREQ(track->album_name,
               "\xC5\x82\xC3\xB3"
               "d\xC5\xBA");
  tunelark_direct_track_metadata_free(track);

  // List rows are built by another call than the single track, so they are checked too: a lone
  // high surrogate in the name and the raw bytes of U+DFFF in the shortcut.
  answer(kMetadataUrn, "getTopArtists",
         "<r><artists SOAP-ENC:arrayType=\"ct:LiteArtistMetadata[1]\"><item><artistId>a1</artistId>"
         "<name>M&#xD83C;</name><shortcut>\xED\xBF\xBF</shortcut></item></artists></r>");
  TunelarkMetadataListPtr list(tunelark_direct_get_top_artists(client, 1, 100));
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(g_list_length(list->items), 1u);
  const auto *artist = static_cast<const TunelarkArtistMetadata *>(list->items->data);
  EXPECT_TRUE(g_utf8_validate(artist->name, -1, nullptr));
  EXPECT_TRUE(g_utf8_validate(artist->shortcut, -1, nullptr));

  // So do the texts handed out through out-arguments.
  answer(kMetadataUrn, "getArtist", "<r><bio>B&#xDC00;</bio>" + kAlbums + "</r>");
  char *bio = nullptr;
  int album_count = -1;
  // The answer carries kAlbums because this call writes no bio at all for an artist without
  // albums.
  tunelark_direct_get_artist_info(client, "a1", &bio, &album_count);
  ASSERT_NE(bio, nullptr);
  EXPECT_TRUE(g_utf8_validate(bio, -1, nullptr));
  g_free(bio);
  answer(kMetadataUrn, "getPrimaryGenreForArtist", "<r><name>R&#xD800;B</name></r>");
  // Unlike the bio, this text is not the caller's to free, so no g_free follows.
  const char *genre = tunelark_direct_get_primary_genre_for_artist(client, "a1");
  ASSERT_NE(genre, nullptr);
  EXPECT_TRUE(g_utf8_validate(genre, -1, nullptr));
}

TEST_F(MetadataCalls, RootGenreIsOneRecordOrNull) {
  answer(kMetadataUrn, "getRootGenre", "<r><genreId>g0</genreId><name>All</name><subGenreCount>12</subGenreCount></r>");
  TunelarkRootGenreMetadata *root = tunelark_direct_get_root_genre(client);
  ASSERT_NE(root, nullptr);
  EXPECT_STREQ(root->id, "g0");
  EXPECT_STREQ(root->name, "All");
  EXPECT_EQ(root->sub_genre_count, 12);
  tunelark_direct_root_genre_metadata_free(root);
  // A displayName does not stand in for the name: with the id alone the root genre is refused.
  answer(kMetadataUrn, "getRootGenre", "<r><genreId>g0</genreId><displayName>All</displayName></r>");
  EXPECT_EQ(tunelark_direct_get_root_genre(client), nullptr);
}

TEST_F(MetadataCalls, ArtistInfoAndStationAreWrittenOnlyWhenTheServiceGaveThem) {
  answer(kMetadataUrn, "getArtist",
         "<r><bio>Born &lt;1970&gt;</bio>" + kAlbums +
             "<artistStation><stationId>st1</stationId><name>Radio</name></artistStation></r>");
  char *bio = nullptr;
  // The start values null and -1 are ones the service does not send here, so they show whether the
  // call wrote to its out-arguments.
  int album_count = -1;
  tunelark_direct_get_artist_info(client, "a1", &bio, &album_count);
  // The escaped angle brackets of the XML arrive as plain characters.
  EXPECT_STREQ(bio, "Born <1970>");
  EXPECT_EQ(album_count, 2);
  g_free(bio);
  // The station is read from the same getArtist answer that gave the bio, so no second operation
  // has to be set up.
  TunelarkStationMetadata *station = tunelark_direct_get_station_for_artist(client, "a1");
  ASSERT_NE(station, nullptr);
  EXPECT_STREQ(station->id, "st1");
  EXPECT_STREQ(station->name, "Radio");
  tunelark_direct_station_metadata_free(station);

  // Without albums nothing is written; without station there is none.
  answer(kMetadataUrn, "getArtist", "<r><bio>Quiet</bio></r>");
  bio = nullptr;
  album_count = -1;
  tunelark_direct_get_artist_info(client, "a1", &bio, &album_count);
  // The answer does hold a bio, yet it is not handed out: the albums decide whether either
  // out-argument is written.
  EXPECT_EQ(bio, nullptr);
  EXPECT_EQ(album_count, -1);
  EXPECT_EQ(tunelark_direct_get_station_for_artist(client, "a1"), nullptr);
}

TEST_F(MetadataCalls, AlbumInfoGivesTracksLabelAndYearOnlyWhenPresent) {
  const std::string tracks =
      "<trackMetadatas SOAP-ENC:arrayType=\"ct:LiteTrackMetadata[2]\"><item><trackId>t1</trackId><name>A</name>"
      "</item><item><trackId>t2</trackId><name>B</name></item></trackMetadatas>";
  answer(kMetadataUrn, "getAlbum", "<r><label>Blue Note</label><releaseYear>1959</releaseYear>" + tracks + "</r>");
  char *label = nullptr;
  int year = -1;
  TunelarkMetadataListPtr list(tunelark_direct_get_album_info_and_tracks_for_album(client, "al", &label, &year));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(rows_of(list.get()), (std::vector<std::string>{"A|t1", "B|t2"}));
  EXPECT_STREQ(label, "Blue Note");
  EXPECT_EQ(year, 1959);
  g_free(label);

  answer(kMetadataUrn, "getAlbum", "<r><label>Indie</label>" + tracks + "</r>");
  // The label was just freed, and a call may leave its out-arguments alone, so both are reset to
  // keep old values from passing for new ones.
  label = nullptr;
  year = -1;
  list.reset(tunelark_direct_get_album_info_and_tracks_for_album(client, "al", &label, &year));
  ASSERT_NE(list, nullptr);
  EXPECT_STREQ(label, "Indie");
  // An absent year leaves -1 in place and does not hold back the label or the tracks.
  EXPECT_EQ(year, -1);
  g_free(label);

  answer(kMetadataUrn, "getAlbum", "<r><label>None</label><releaseYear>2000</releaseYear></r>");
  label = nullptr;
  year = -1;
  // Without tracks the call returns null and writes neither label nor year, although the answer
  // has both.
  EXPECT_EQ(tunelark_direct_get_album_info_and_tracks_for_album(client, "al", &label, &year), nullptr);
  EXPECT_EQ(label, nullptr);
  EXPECT_EQ(year, -1);
}

TEST_F(MetadataCalls, ImageAddressAsksForTheSizeGiven) {
  answer(kMetadataUrn, "getImageForArtist", "<r><url>http://img/a.jpg</url><width>155</width></r>");
  char *url = nullptr;
  // The two sizes differ on purpose: the first goes out as height and the second as width, and
  // equal numbers would hide a swap.
  tunelark_direct_get_image_for_artist(client, "a1", 155, 150, &url);
  EXPECT_EQ(sent("getImageForArtist"),
            "artistId=a1 height=155 width=150 defineAction=1 developerKey=tunelark-demo-k1 cobrandId=td001");
  EXPECT_STREQ(url, "http://img/a.jpg");
  g_free(url);
  service.on_operation("getImageForArtist", soap_fault("SOAP-ENV:Server", "down"));
  url = nullptr;
  // A fault leaves the address as the caller set it, here null.
  tunelark_direct_get_image_for_artist(client, "a1", 155, 155, &url);
  EXPECT_EQ(url, nullptr);
}

TEST_F(MetadataCalls, AlbumReviewTakesTheFirstReviewThatCame) {
  // The first of the three items is nil and is passed over, so Ann's review is taken and Bob's is
  // ignored.
  answer(kMetadataUrn, "getAlbumReview",
         "<r SOAP-ENC:arrayType=\"ct:AlbumReviewMetadata[3]\"><item xsi:nil=\"true\"/>"
         "<item><author>Ann</author><detail>Fine.</detail></item><item><author>Bob</author></item></r>");
  char *author = nullptr;
  char *review = nullptr;
  tunelark_direct_get_album_review(client, "al", &author, &review);
  EXPECT_STREQ(author, "Ann");
  EXPECT_STREQ(review, "Fine.");
  g_free(author);
  g_free(review);

  // An absent text leaves its out-argument as it was; so does an empty array.
  answer(kMetadataUrn, "getAlbumReview",
         "<r SOAP-ENC:arrayType=\"ct:AlbumReviewMetadata[1]\"><item><detail>Only text</detail></item></r>");
  author = nullptr;
  review = nullptr;
  tunelark_direct_get_album_review(client, "al", &author, &review);
  EXPECT_EQ(author, nullptr);
  EXPECT_STREQ(review, "Only text");
  g_free(review);
  // The array type announces two reviews but no item follows, so the announced size must not be
  // taken as proof that a first review exists.
  answer(kMetadataUrn, "getAlbumReview", "<r SOAP-ENC:arrayType=\"ct:AlbumReviewMetadata[2]\"></r>");
  review = nullptr;
  tunelark_direct_get_album_review(client, "al", &author, &review);
  EXPECT_EQ(review, nullptr);
}

TEST_F(MetadataCalls, PrimaryGenreNameStaysValidOnItsThreadWhileAnotherThreadAsks) {
  service.on_operation("getPrimaryGenreForArtist", [](const HttpRequest &request) {
    // Matches the artist id as the full content of an element, so that each thread gets the answer
    // for the artist it asked about.
    bool jazz = request.body.find(">a-jazz<") != std::string::npos;
    return soap_response(response_body(
        kMetadataUrn, "getPrimaryGenreForArtist",
        jazz ? "<r><name>Jazz</name><displayName>Jazz Music</displayName></r>" : "<r><name>Rock</name></r>"));
  });
  const char *mine = tunelark_direct_get_primary_genre_for_artist(client, "a-jazz");
  ASSERT_NE(mine, nullptr);
  std::string theirs;
  std::thread other([&] {
    const char *genre = tunelark_direct_get_primary_genre_for_artist(client, "a-rock");
    // Copied into a string within the thread, because the returned text is tied to the thread that
    // asked and may not outlive it.
    theirs = genre != nullptr ? genre : "(null)";
  });
  // The join comes before both checks: it makes theirs safe to read and ensures that the other
  // call has finished when mine is compared.
  other.join();
  EXPECT_EQ(theirs, "Rock");
  EXPECT_STREQ(mine, "Jazz");  // the name, not the display name, and not overwritten
  answer(kMetadataUrn, "getPrimaryGenreForArtist", "<r><displayName>Pop</displayName></r>");
  EXPECT_EQ(tunelark_direct_get_primary_genre_for_artist(client, "a"), nullptr);
}

}  // namespace
}  // namespace tunelark::test
