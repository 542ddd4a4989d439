// Every list call of the metadata and library modules against one table of canned results: the
// request sent, the kind, the order, refused rows dropped and null items skipped; then failures,
// missing results and empty arrays.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "client/library.h"
#include "client/metadata.h"
#include "tests/client_calls/calls_fixture.h"
#include "tests/support/http_response.h"

namespace tunelark::test {
namespace {

// Items of one array as the service may send them: declared as five, four present, one nil,
// one that its constructor refuses; and the rows the client keeps of them.
struct Items {
  // Goes into the arrayType attribute that result_with writes, in front of the declared count.
  const char *type;  // the arrayType's item type
  // The item elements alone; result_with adds the array element around them, so the same items
  // serve calls whose arrays have different names.
  std::string xml;
  // In the "name|id" form of rows_of, in the order of the items in the XML.
  std::vector<std::string> rows;
};

// The artist a2 has no name and is refused. The escaped ampersand in the first name has to come
// back as a plain one, so the four items end as "Ann & Bo|a1" and "Cy|a3".
const Items kArtists{"ct:LiteArtistMetadata",
                     "<item><artistId>a1</artistId><name>Ann &amp; Bo</name><shortcut>ann</shortcut></item>"
                     "<item xsi:nil=\"true\"/><item><artistId>a2</artistId><shortcut>x</shortcut></item>"
                     "<item><artistId>a3</artistId><name>Cy</name></item>",
                     {"Ann & Bo|a1", "Cy|a3"}};
// A missing id refuses a track, but an empty name does not: t3 is kept with an empty text and
// gives "|t3", where a null name would give "(null)|t3".
const Items kTracks{"ct:LiteTrackMetadata",
                    "<item><trackId>t1</trackId><name>One</name></item><item xsi:nil=\"true\"/>"
                    "<item><name>No id</name></item><item><trackId>t3</trackId><name></name></item>",
                    {"One|t1", "|t3"}};
// The playlist p2 is refused for its missing name. The last item has its name before its id, so
// fields have to be found by element name and not by position.
const Items kPlaylists{"ct:LitePlaylistMetadata",
                       "<item><playlistId>p1</playlistId><name>P1</name></item><item xsi:nil=\"true\"/>"
                       "<item><playlistId>p2</playlistId></item>"
                       "<item><name>P3</name><playlistId>p3</playlistId></item>",
                       {"P1|p1", "P3|p3"}};
// Shared by the two station types below. The second station has a name but no id and is refused,
// which leaves s1 and s3.
const std::string kStationItems =
    "<item><stationId>s1</stationId><name>S1</name></item><item xsi:nil=\"true\"/>"
    "<item><name>S2</name></item><item><stationId>s3</stationId><name>S3</name></item>";
// The two station tables differ only in the declared item type; both have to give the same rows
// from the same XML.
const Items kLiteStations{"ct:LiteStationMetadata", kStationItems, {"S1|s1", "S3|s3"}};
const Items kStations{"ct:StationMetadata", kStationItems, {"S1|s1", "S3|s3"}};
// The second album has no art address (refused); the third an empty one (kept).
const std::string kAlbumItems =
    "<item><albumId>al1</albumId><name>N1</name><displayName>D1</displayName>"
    "<albumArt162x162Url>http://art/1</albumArt162x162Url><albumType>3</albumType></item>"
    "<item xsi:nil=\"true\"/><item><albumId>al2</albumId><name>N2</name><displayName>D2</displayName></item>"
    "<item><albumId>al3</albumId><name>N3</name><displayName>D3</displayName>"
    "<albumArt162x162Url></albumArt162x162Url></item>";
// The same album items are expected in two forms, because the calls differ in which field becomes
// the record's name. Here it is the name element, so the first row is "N1|al1".
const Items kAlbumsByName{"ct:LiteAlbumMetadata", kAlbumItems, {"N1|al1", "N3|al3"}};
// Here the displayName element becomes the record's name, so the same first item gives "D1|al1". A
// call that took the wrong field would fail on every row.
const Items kAlbumsByDisplayName{"ct:LiteAlbumMetadata", kAlbumItems, {"D1|al1", "D3|al3"}};
// The second genre has an empty displayName beside a filled name, which is what tells the three
// tables below apart. The last item has no id and is refused by all three.
const std::string kGenreItems =
    "<item><genreId>g1</genreId><displayName>Disp1</displayName><name>Name1</name></item>"
    "<item xsi:nil=\"true\"/><item><genreId>g2</genreId><name>Name2</name><displayName></displayName></item>"
    "<item><displayName>No id</displayName></item>";
// The displayName is taken as it stands, even when empty: g2 gives "|g2" although its name is
// filled.
const Items kGenresByDisplayName{"ct:LiteGenreMetadata", kGenreItems, {"Disp1|g1", "|g2"}};
// An empty displayName falls back to the name, so g2 gives "Name2|g2", while g1 keeps "Disp1"
// because its displayName is filled.
const Items kGenresByDisplayNameOrName{"ct:LiteGenreMetadata", kGenreItems, {"Disp1|g1", "Name2|g2"}};
// The name is used even where a displayName is present, so g1 gives "Name1" and not "Disp1".
const Items kGenresByName{"ct:LiteGenreMetadata", kGenreItems, {"Name1|g1", "Name2|g2"}};
// A start of 0 is a real position and is kept, while the letter B, with no start at all, is
// refused. The last item gives its start before its letter, and the order must not matter.
const Items kPositions{"ct:AlphaIndexPosition",
                       "<item><letter>A</letter><start>0</start></item><item xsi:nil=\"true\"/>"
                       "<item><letter>B</letter></item><item><start>7</start><letter>C</letter></item>",
                       {"A|0", "C|7"}};
// Categories are plain strings with no fields, so the one text serves as both name and id. Only
// three items are present here, as none of them is of a kind to be refused.
const Items kCategories{
    "xsd:string", "<item>Rock</item><item xsi:nil=\"true\"/><item>Jazz</item>", {"Rock|Rock", "Jazz|Jazz"}};

// One list call: how to make it, the operation it sends, where the items are in its result
// (null: the result is the array), the items, the kind and the parameters it must send.
struct ListCase {
  // Shown in the trace of a failure. The operation alone would not identify the case, since four
  // cases share getAffiliatedArtists.
  const char *name;
  // Returns a raw list that the caller has to release; ListCalls::run wraps it for the tests.
  std::function<TunelarkMetadataList *(TunelarkClient *)> call;
  const char *urn;
  const char *operation;
  // Null for the categories and the instant playlist, whose result element is itself the array.
  const char *array;
  // A reference, so the Items must outlive the table. The constants above do, but a temporary in a
  // table row would leave it dangling.
  const Items &items;
  TunelarkMetadataKind kind;
  // Compared as a whole with what was sent, so a missing, extra or reordered parameter fails the
  // case.
  std::string request;
};

// Parameter texts of the requests.
const std::string K = "developerKey=tunelark-demo-k1";
// CFK and KCF hold the same three parameters in different orders. Some operations are expected to
// send the developer key last and others send it first, so the two are not interchangeable in the
// table.
const std::string CFK = "cobrandId=td001 filterRightsKey=2 " + K;
const std::string KCF = K + " cobrandId=td001 filterRightsKey=2";
// The bounds that the ranged calls are given as 20 and 119. They are expected unchanged, and as
// they differ, swapping them would show.
const std::string RANGE = "start=20 end=119 ";
// The logon and password that CallsFixture::SetUp gives the client, with the cobrand between them.
// The library cases put this first and the developer key last, and they send no filterRightsKey.
const std::string MEMBER = "logon=alice cobrandId=td001 password=s3cret ";

// Short names for the two service URNs, which keep the table rows narrow; each row's URN goes into
// the canned response.
const char *const M = kMetadataUrn;
const char *const L = kLibraryUrn;

// The table is built on the first call and then shared by both tests. A new list call needs one
// row here to be covered by the success test and the failure test alike.
const std::vector<ListCase> &list_cases() {
  // Some expected parameters are not arguments of the call: tracks_for_playlist sends start=1 and
  // end=100 by itself, and the two calls by priority send priority=10. The four affiliated-artist
  // calls send identical requests and differ only in the array they read; each answer holds just
  // that one array, so reading another would give null.
  static const std::vector<ListCase> cases = {
      {"full_root_genre", [](auto c) { return tunelark_direct_get_full_root_genre(c); }, M, "getRootGenre",
       "childGenres", kGenresByDisplayName, TUNELARK_METADATA_GENRE, CFK},
      {"subgenres", [](auto c) { return tunelark_direct_get_subgenres(c, "x7"); }, M, "getGenre", "childGenres",
       kGenresByDisplayNameOrName, TUNELARK_METADATA_GENRE, "genreId=x7 " + CFK},
      {"albums_for_artist", [](auto c) { return tunelark_direct_get_albums_for_artist(c, "x7"); }, M, "getArtist",
       "albums", kAlbumsByName, TUNELARK_METADATA_ALBUM, "artistId=x7 " + KCF},
      {"tracks_for_album", [](auto c) { return tunelark_direct_get_tracks_for_album(c, "x7"); }, M, "getAlbum",
       "trackMetadatas", kTracks, TUNELARK_METADATA_TRACK, "albumId=x7 " + KCF},
      {"top_playlists", [](auto c) { return tunelark_direct_get_top_playlists(c); }, M, "getAllTopPlaylists",
       "playlists", kPlaylists, TUNELARK_METADATA_PLAYLIST, CFK},
      {"tracks_for_playlist", [](auto c) { return tunelark_direct_get_tracks_for_playlist(c, "x7"); }, M,
       "getTracksForPlaylist", "tracks", kTracks, TUNELARK_METADATA_TRACK, "playlistId=x7 start=1 end=100 " + CFK},
      {"top_artists", [](auto c) { return tunelark_direct_get_top_artists(c, 20, 119); }, M, "getTopArtists", "artists",
       kArtists, TUNELARK_METADATA_ARTIST, RANGE + CFK},
      {"top_artists_for_genre", [](auto c) { return tunelark_direct_get_top_artists_for_genre(c, "x7", 20, 119); }, M,
       "getTopArtistsForGenre", "artists", kArtists, TUNELARK_METADATA_ARTIST, "genreId=x7 " + RANGE + CFK},
      {"top_tracks", [](auto c) { return tunelark_direct_get_top_tracks(c, 20, 119); }, M, "getTopTracks", "tracks",
       kTracks, TUNELARK_METADATA_TRACK, RANGE + CFK},
      {"top_tracks_genre", [](auto c) { return tunelark_direct_get_top_tracks_genre(c, "x7", 20, 119); }, M,
       "getTopTracksForGenre", "tracks", kTracks, TUNELARK_METADATA_TRACK, "genreId=x7 " + RANGE + CFK},
      {"top_tracks_artist", [](auto c) { return tunelark_direct_get_top_tracks_artist(c, "x7", 20, 119); }, M,
       "getTopTracksForArtist", "tracks", kTracks, TUNELARK_METADATA_TRACK, "artistId=x7 " + RANGE + CFK},
      {"top_albums", [](auto c) { return tunelark_direct_get_top_albums(c, 20, 119); }, M, "getTopAlbums", "albums",
       kAlbumsByDisplayName, TUNELARK_METADATA_ALBUM, RANGE + CFK},
      {"top_albums_genre", [](auto c) { return tunelark_direct_get_top_albums_genre(c, "x7", 20, 119); }, M,
       "getTopAlbumsForGenre", "albums", kAlbumsByDisplayName, TUNELARK_METADATA_ALBUM, "genreId=x7 " + RANGE + CFK},
      {"top_albums_artist", [](auto c) { return tunelark_direct_get_top_albums_artist(c, "x7", 20, 119); }, M,
       "getTopAlbumsForArtist", "albums", kAlbumsByDisplayName, TUNELARK_METADATA_ALBUM, "artistId=x7 " + RANGE + CFK},
      {"top_radio_stations", [](auto c) { return tunelark_direct_get_top_radio_stations(c, 20, 119); }, M,
       "getTopRadioStations", "stations", kLiteStations, TUNELARK_METADATA_STATION, RANGE + CFK},
      {"all_programmed_stations", [](auto c) { return tunelark_direct_get_all_programmed_stations(c); }, M,
       "getAllProgrammedStations", "stations", kStations, TUNELARK_METADATA_STATION, CFK},
      {"staff_picks", [](auto c) { return tunelark_direct_get_staff_picks(c, 20, 119); }, M, "getStaffPicks", "albums",
       kAlbumsByDisplayName, TUNELARK_METADATA_ALBUM, RANGE + CFK},
      {"staff_picks_for_genre", [](auto c) { return tunelark_direct_get_staff_picks_for_genre(c, "x7", 20, 119); }, M,
       "getStaffPicksForGenre", "albums", kAlbumsByDisplayName, TUNELARK_METADATA_ALBUM, "genreId=x7 " + RANGE + CFK},
      {"staff_picks_for_artist", [](auto c) { return tunelark_direct_get_staff_picks_for_artist(c, "x7", 20, 119); }, M,
       "getStaffPicksForArtist", "albums", kAlbumsByDisplayName, TUNELARK_METADATA_ALBUM, "artistId=x7 " + RANGE + CFK},
      {"tracks_for_genre_sampler", [](auto c) { return tunelark_direct_get_tracks_for_genre_sampler(c, "x7"); }, M,
       "getAllTracksForGenreSampler", "tracks", kTracks, TUNELARK_METADATA_TRACK, "genreId=x7 " + CFK},
      {"tracks_for_artist_sampler", [](auto c) { return tunelark_direct_get_tracks_for_artist_sampler(c, "x7"); }, M,
       "getAllTracksForArtistSampler", "tracks", kTracks, TUNELARK_METADATA_TRACK, "artistId=x7 " + CFK},
      {"influencing_artists", [](auto c) { return tunelark_direct_get_influencing_artists_for_artist(c, "x7"); }, M,
       "getAffiliatedArtists", "influencingArtists", kArtists, TUNELARK_METADATA_ARTIST, "artistId=x7 " + K},
      {"contemporary_artists", [](auto c) { return tunelark_direct_get_contemporary_artists_for_artist(c, "x7"); }, M,
       "getAffiliatedArtists", "contemporaryArtists", kArtists, TUNELARK_METADATA_ARTIST, "artistId=x7 " + K},
      {"following_artists", [](auto c) { return tunelark_direct_get_following_artists_for_artist(c, "x7"); }, M,
       "getAffiliatedArtists", "followingArtists", kArtists, TUNELARK_METADATA_ARTIST, "artistId=x7 " + K},
      {"related_projects", [](auto c) { return tunelark_direct_get_related_projects_for_artist(c, "x7"); }, M,
       "getAffiliatedArtists", "relatedProjects", kArtists, TUNELARK_METADATA_ARTIST, "artistId=x7 " + K},
      {"index_of_artists_for_genre", [](auto c) { return tunelark_direct_get_index_of_artists_for_genre(c, "x7"); }, M,
       "getIndexOfArtistsForGenreByPriority", "positions", kPositions, TUNELARK_METADATA_ALPHA_INDEX,
       "genreId=x7 priority=10 " + KCF},
      {"artists_for_genre", [](auto c) { return tunelark_direct_get_artists_for_genre(c, "x7", 20, 119); }, M,
       "getArtistsForGenreByPriority", "artists", kArtists, TUNELARK_METADATA_ARTIST,
       "genreId=x7 priority=10 " + RANGE + KCF},
      {"key_artists_for_genre", [](auto c) { return tunelark_direct_get_key_artists_for_genre(c, "x7"); }, M,
       "getAllKeyArtistsForGenre", "artists", kArtists, TUNELARK_METADATA_ARTIST, "genreId=x7 " + CFK},
      {"key_albums_for_genre", [](auto c) { return tunelark_direct_get_key_albums_for_genre(c, "x7"); }, M,
       "getAllKeyAlbumsForGenre", "albums", kAlbumsByName, TUNELARK_METADATA_ALBUM, "genreId=x7 " + CFK},
      {"top_stations_for_genre", [](auto c) { return tunelark_direct_get_top_stations_for_genre(c, "x7"); }, M,
       "getAllTopRadioStationsForGenre", "stations", kLiteStations, TUNELARK_METADATA_STATION, "genreId=x7 " + CFK},
      {"programmed_stations_for_genre",
       [](auto c) { return tunelark_direct_get_programmed_stations_for_genre(c, "x7"); }, M,
       "getAllProgrammedStationsForGenre", "stations", kStations, TUNELARK_METADATA_STATION, "genreId=x7 " + CFK},
      {"new_releases_for_artist", [](auto c) { return tunelark_direct_get_new_releases_for_artist(c, "x7"); }, M,
       "getAllNewReleasesForArtist", "albums", kAlbumsByName, TUNELARK_METADATA_ALBUM, "artistId=x7 " + CFK},
      {"all_dynamic_playlists", [](auto c) { return tunelark_direct_get_all_dynamic_playlists(c); }, M,
       "getAllDynamicPlaylists", "playlists", kPlaylists, TUNELARK_METADATA_PLAYLIST, CFK},
      {"featured_playlists", [](auto c) { return tunelark_direct_get_featured_playlists(c); }, M,
       "getFeaturedPlaylists", "playlists", kPlaylists, TUNELARK_METADATA_PLAYLIST, K},
      {"playlists_categories", [](auto c) { return tunelark_direct_get_playlists_categories(c); }, M,
       "getPlaylistCategories", nullptr, kCategories, TUNELARK_METADATA_CATEGORY, K},
      {"playlist_for_category", [](auto c) { return tunelark_direct_get_playlist_for_category(c, "x7", 20, 119); }, M,
       "getTopPlaylistsForPlaylistCategory", "playlists", kPlaylists, TUNELARK_METADATA_PLAYLIST,
       "category=x7 " + RANGE + CFK},
      {"exclusive_albums", [](auto c) { return tunelark_direct_get_exclusive_albums(c, 20, 119); }, M,
       "getExclusiveAlbums", "albums", kAlbumsByDisplayName, TUNELARK_METADATA_ALBUM, RANGE + CFK},
      {"new_releases", [](auto c) { return tunelark_direct_get_new_releases(c); }, M, "getAllNewReleases", "albums",
       kAlbumsByDisplayName, TUNELARK_METADATA_ALBUM, CFK},
      {"new_releases_for_genre", [](auto c) { return tunelark_direct_get_new_releases_for_genre(c, "x7"); }, M,
       "getAllNewReleasesForGenre", "albums", kAlbumsByName, TUNELARK_METADATA_ALBUM, "genreId=x7 " + CFK},

      {"all_tracks_in_library", [](auto c) { return tunelark_direct_get_all_tracks_in_library(c); }, L,
       "getAllTracksInLibrary", "tracks", kTracks, TUNELARK_METADATA_TRACK, MEMBER + K},
      {"all_artists_in_library", [](auto c) { return tunelark_direct_get_all_artists_in_library(c); }, L,
       "getAllArtistsInLibrary", "artists", kArtists, TUNELARK_METADATA_ARTIST, MEMBER + K},
      {"all_albums_in_library", [](auto c) { return tunelark_direct_get_all_albums_in_library(c); }, L,
       "getAllAlbumsInLibrary", "albums", kAlbumsByName, TUNELARK_METADATA_ALBUM, MEMBER + K},
      {"all_genres_in_library", [](auto c) { return tunelark_direct_get_all_genres_in_library(c); }, L,
       "getAllGenresInLibrary", "genres", kGenresByName, TUNELARK_METADATA_GENRE, MEMBER + K},
      {"all_tracks_for_album_in_library",
       [](auto c) { return tunelark_direct_get_all_tracks_for_album_in_library(c, "x7"); }, L,
       "getAllTracksForAlbumInLibrary", "tracks", kTracks, TUNELARK_METADATA_TRACK, MEMBER + "albumId=x7 " + K},
      {"all_albums_for_artist_in_library",
       [](auto c) { return tunelark_direct_get_all_albums_for_artist_in_library(c, "x7"); }, L,
       "getAllAlbumsForArtistInLibrary", "albums", kAlbumsByName, TUNELARK_METADATA_ALBUM, MEMBER + "artistId=x7 " + K},
      {"all_artists_for_genre_in_library",
       [](auto c) { return tunelark_direct_get_all_artists_for_genre_in_library(c, "x7"); }, L,
       "getAllArtistsForGenreInLibrary", "artists", kArtists, TUNELARK_METADATA_ARTIST, MEMBER + "genreId=x7 " + K},
      {"all_stations_in_library", [](auto c) { return tunelark_direct_get_all_stations_in_library(c); }, L,
       "getAllStationsInLibrary", "stations", kLiteStations, TUNELARK_METADATA_STATION, MEMBER + K},
      {"all_playlists_in_library", [](auto c) { return tunelark_direct_get_all_playlists_in_library(c, 20, 119); }, L,
       "getPlaylistsInLibrary", "playlists", kPlaylists, TUNELARK_METADATA_PLAYLIST, MEMBER + RANGE + K},
      {"user_listening_history", [](auto c) { return tunelark_direct_get_user_listening_history(c); }, L,
       "getMemberListeningHistory", "tracks", kTracks, TUNELARK_METADATA_TRACK, MEMBER + K},
      {"albums_for_you", [](auto c) { return tunelark_direct_get_albums_for_you(c); }, L, "getAlbumsForYou", "albums",
       kAlbumsByName, TUNELARK_METADATA_ALBUM, MEMBER + K},
      {"instant_playlist", [](auto c) { return tunelark_direct_get_instant_playlist(c); }, L, "getInstantPlaylist",
       nullptr, kTracks, TUNELARK_METADATA_TRACK, MEMBER + K},
  };
  return cases;
}

// A result whose array holds `items`, declared as `declared`, with a positive fullArraySize.
std::string result_with(const ListCase &c, const std::string &items, int declared = 5) {
  // For five tracks this gives SOAP-ENC:arrayType="ct:LiteTrackMetadata[5]". The leading space
  // lets it follow a tag name directly. The declared 5 exceeds the items present, so the client
  // must go by the elements it finds and not by the count.
  std::string array_type =
      std::string(" SOAP-ENC:arrayType=\"") + c.items.type + "[" + std::to_string(declared) + "]\"";
  // With no array name the attribute goes on the result element itself, and there is no
  // fullArraySize, which would otherwise stand among the items.
  if (c.array == nullptr)
    return "<r" + array_type + ">" + items + "</r>";
  // The fullArraySize stays 5 whatever count is declared, so an answer with no items still claims
  // a positive size. The first literal is made a std::string because two C strings cannot be
  // joined with a plus.
  return std::string("<r><fullArraySize>5</fullArraySize><") + c.array + array_type + ">" + items + "</" + c.array +
         "></r>";
}

// Adds to the fixture only a way to make a table's call; the client and the fake service are the
// ones CallsFixture sets up afresh for each test.
class ListCalls : public CallsFixture {
 protected:
  // Wraps the raw result at once, so no test here frees a list by hand, even when it is only
  // compared with null or when an assertion leaves the test early.
  TunelarkMetadataListPtr run(const ListCase &c) { return TunelarkMetadataListPtr(c.call(client)); }
};

TEST_F(ListCalls, EachSendsItsRequestAndKeepsTheAcceptedRowsInOrder) {
  // All cases run on one client and one service, so the trace name is needed to tell which row of
  // the table failed.
  for (const ListCase &c : list_cases()) {
    SCOPED_TRACE(c.name);
    // Set anew for each case just before its call, since cases that share an operation need
    // different arrays in the answer.
    answer(c.urn, c.operation, result_with(c, c.items.xml));
    TunelarkMetadataListPtr list = run(c);
    // Checked before the list is, so that a wrong request is still reported when the call has
    // returned null.
    EXPECT_EQ(sent(c.operation), c.request);
    // Has to be an assertion, as the lines below read through the pointer. Its failure ends the
    // whole test, and the cases after this one are then not tried.
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->kind, c.kind);
    // Compares the number, content and order of the rows at once. For the tracks, four items have
    // to come out as exactly "One|t1" and "|t3", with the nil and the refused one leaving no gap.
    EXPECT_EQ(rows_of(list.get()), c.items.rows);
  }
}

TEST_F(ListCalls, FaultMissingResultOrArrayGiveNullAndAnEmptyArrayAnEmptyList) {
  for (const ListCase &c : list_cases()) {
    SCOPED_TRACE(c.name);
    // The first of the ways to get no list. A caller sees the same null for all of them and cannot
    // tell a fault from a missing result by the return value.
    service.on_operation(c.operation, soap_fault("SOAP-ENV:Server", "No such thing"));
    EXPECT_EQ(run(c), nullptr) << "fault";
    // Here the response names the operation but holds no result, unlike the next step, where a
    // result element is present and marked as nil.
    answer(c.urn, c.operation, "");
    EXPECT_EQ(run(c), nullptr) << "no result";
    answer(c.urn, c.operation, "<r xsi:nil=\"true\"/>");
    EXPECT_EQ(run(c), nullptr) << "nil result";
    // Left out where the result is itself the array, because there is then no separate array
    // element that could be missing.
    if (c.array != nullptr) {
      // The size alone must not produce a list: it says 5, but without the array element the call
      // has to give null.
      answer(c.urn, c.operation, "<r><fullArraySize>5</fullArraySize></r>");
      EXPECT_EQ(run(c), nullptr) << "no array";
    }
    // The array element is present, but declared as 0 and without items. That is a valid answer,
    // to be kept apart from the missing array above, even though the fullArraySize beside it still
    // says 5.
    answer(c.urn, c.operation, result_with(c, "", 0));
    TunelarkMetadataListPtr empty = run(c);
    // The exception goes with the kind and not with the shape of the result: the instant playlist
    // is also a bare array, yet it gives an empty list like the other calls.
    if (c.kind == TUNELARK_METADATA_CATEGORY) {
      EXPECT_EQ(empty, nullptr) << "no category gives no list";
    } else {
      ASSERT_NE(empty, nullptr) << "empty array";
      // GLib represents an empty GList by a null pointer, so the list object exists while its
      // items are null, and rows_of would return no rows for it.
      EXPECT_EQ(empty->items, nullptr);
    }
  }
}

}  // namespace
}  // namespace tunelark::test
