/*
 * Runs the client library against a demo service in the same process and checks sign-in, browsing,
 * library changes, ratings, stations and playback; further tests take the demo's library file,
 * catalogue loader, member file and program on their own. The DemoTest fixture keeps one state
 * directory for the suite, but gives each test a new service and client and removes the library
 * file left by the one before. Set-up has to start the service before filling in the settings,
 * because they carry its URL. The helpers that turn a client's list into strings also free it, so
 * a call can be nested directly in an expectation.
 */
#include <glib.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/account.h"
#include "client/library.h"
#include "client/metadata.h"
#include "client/metadata_records.h"
#include "client/player.h"
#include "client/search.h"
#include "client/session.h"
#include "client/settings.h"
#include "client/tunelark.h"
#include "tests/client/demo_credentials.h"
#include "tests/support/main_loop_thread.h"
#include "tests/support/media/capture_test.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_certificates.h"
#include "tools/demo/demo_service.h"
#include "tools/demo/library.h"
#include "tools/demo/member.h"

namespace {

using tunelark::demo::DemoService;
using tunelark::demo::Member;

// "name|id" of each genre of a list, in order; the list is freed.
std::vector<std::string> genres_of(TunelarkMetadataList *list) {
  std::vector<std::string> rows;
  // NULL and a list without items both come back as an empty vector, so callers cannot tell them
  // apart.
  if (list == nullptr) {
    return rows;
  }
  // A non-fatal check, because GoogleTest's ASSERT macros work only in functions that return void.
  EXPECT_EQ(TUNELARK_METADATA_GENRE, list->kind);
  for (const GList *item = list->items; item != nullptr; item = item->next) {
    const auto *genre = static_cast<const TunelarkGenreMetadata *>(item->data);
    // Copies the text, for instance "Jazz|g2", so the rows outlive the list freed below.
    rows.push_back(std::string(genre->name) + "|" + genre->id);
  }
  tunelark_direct_metadata_list_free(list);
  return rows;
}

// Points the state directory `state` at the tones of the build tree, which the first test to
// need them makes (each test runs in a process of its own; the tones take a while under ASan).
void share_tones(const std::filesystem::path &state) {
  std::filesystem::create_directories(state);
  // Made here as well, so that the link does not dangle when no test has filled the directory yet.
  std::filesystem::create_directories(TUNELARK_DEMO_TEST_MEDIA);
  // Throws if `media` already exists, so this may run only once for each state directory.
  std::filesystem::create_directory_symlink(TUNELARK_DEMO_TEST_MEDIA, state / "media");
}

// The demo service and a client whose both hosts are the demo. The state directory (with the
// tones, made once) serves the whole suite; each test starts from the catalogue's library.
class DemoTest : public CaptureTest {
 protected:
  static void SetUpTestSuite() {
    // This function hides the base class's static one, which GoogleTest would then not call by
    // itself.
    CaptureTest::SetUpTestSuite();
    // Held by pointer so that the directory is removed at suite tear-down rather than at program
    // exit.
    suite_directory = new tunelark::test::TempDir();
    share_tones(state());
  }
  static void TearDownTestSuite() {
    delete suite_directory;
    suite_directory = nullptr;
  }

  void SetUp() override {
    CaptureTest::SetUp();
    // A library file left by the previous test would carry its changes into this one. Removing a
    // file that does not exist is no error.
    std::filesystem::remove(state() / "library");
    // The member file stays in the state directory, so a later test in the same process signs in
    // with the same password.
    member = tunelark::demo::load_member(state());
    // Must precede the settings, since service is still null until this call.
    start_service();
    TunelarkSettings settings;
    settings.secure_service_url = service->base_url();
    settings.catalogue_service_url = service->base_url();
    settings.developer_key = kDemoDeveloperKey;
    settings.cobrand_id = kDemoCobrandId;
    settings.cipher_key = kDemoCipherKey;
    settings.ca_file = certificates.ca.string();
    tunelark_settings_install(settings);
    client = tunelark_init();
    // A fatal failure in SetUp skips the test body, so the tests can use `client` without checking
    // it.
    ASSERT_NE(client, nullptr);
    sign_in_as(member.logon, member.password);
  }
  void TearDown() override {
    // The client goes first, while the service it talks to is still running; the service follows
    // with the fixture's members.
    tunelark_destroy(client);
    tunelark_settings_reset();
  }

  // Valid only between suite set-up and tear-down, as it dereferences suite_directory.
  static std::filesystem::path state() { return suite_directory->path() / "state"; }
  // (Re)starts the service on the state directory; the tones are made once for all tests.
  void start_service() {
    // Ends the old service before the new one is built. Assignment alone would construct the new
    // one first, and for a moment two would share the state directory.
    service.reset();
    service = std::make_unique<DemoService>(certificates.localhost, member,
                                            tunelark::demo::Catalogue::load(TUNELARK_DEMO_CATALOGUE), state());
  }

  // Writes the credentials straight into the client without sending a request, so wrong ones show
  // up only at the next call. An empty optional leaves that field unset.
  void sign_in_as(std::optional<std::string> logon, std::optional<std::string> password) {
    // The lock is released on return, before the caller makes any request.
    std::lock_guard lock(client->member_mutex);
    client->logon = std::move(logon);
    client->password = std::move(password);
    // The program always sends one (a fixed value in the demo's settings).
    client->machineId = "demo-machine";
  }

  // Shared by the suite, unlike `directory`, which each test gets anew for its certificates.
  static inline tunelark::test::TempDir *suite_directory = nullptr;
  // Declared before `certificates`, whose initializer uses its path.
  tunelark::test::TempDir directory;
  tunelark::test::TestCertificates certificates = tunelark::test::make_test_certificates(directory.path());
  Member member;
  // Declared after the certificates and their directory, so it is destroyed before them.
  std::unique_ptr<DemoService> service;
  TunelarkClient *client = nullptr;
};

TEST_F(DemoTest, TheMemberSignsInAndReadsItsAccount) {
  // Fills in client->account, which the lines below read under the lock.
  ASSERT_EQ(TUNELARK_ERROR_NONE, tunelark_direct_get_account_properties(client));
  std::lock_guard lock(client->member_mutex);
  // An unset field compares as an empty string and fails the check, with no access to an empty
  // optional.
  EXPECT_EQ("subscriber", client->account.accountType.value_or(""));
  EXPECT_EQ("GB", client->account.country.value_or(""));
}

TEST_F(DemoTest, RefusedRequestsAnswerTheFaultTheClientMaps) {
  struct Case {
    const char *name;
    // Optional so that a case can leave the logon out altogether, which is different from sending
    // an empty one.
    std::optional<std::string> logon, password;
    std::string developer_key;
    TunelarkError expected;
  };
  // A bare server fault reads as a failed exchange.
  const Case cases[] = {
      {"wrong password", member.logon, "not-the-password", "tunelark-demo-k1", TUNELARK_ERROR_INVALID_LOGON},
      {"unknown logon", "somebody", member.password, "tunelark-demo-k1", TUNELARK_ERROR_INVALID_LOGON},
      {"wrong developer key", member.logon, member.password, "tunelark-demo-k2", TUNELARK_ERROR_NETWORK},
      // Parameters are read by name: a logon left out is no member's.
      {"missing logon", std::nullopt, member.password, "tunelark-demo-k1", TUNELARK_ERROR_INVALID_LOGON},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    sign_in_as(c.logon, c.password);
    // Set in every round; otherwise the wrong key of the third case would still be in force for
    // the fourth, which expects a logon error and not a network error.
    client->developerKey = c.developer_key;
    EXPECT_EQ(c.expected, tunelark_direct_get_account_properties(client));
  }
}

// The wizard's check before any sign-in knows no machine id: the request has four children, which
// the demo reads by name.
TEST_F(DemoTest, TheAccountCheckWithoutAMachineIdIsAnswered) {
  {
    // The block ends the lock before the client calls below.
    std::lock_guard lock(client->member_mutex);
    client->logon.reset();
    client->password.reset();
    client->machineId.reset();
  }
  // Starts as null because it is passed to g_free at the end, which accepts null.
  char *email = nullptr;
  EXPECT_TRUE(tunelark_direct_verify_account(client, member.logon.c_str(), member.password.c_str(), &email));
  EXPECT_FALSE(tunelark_direct_verify_account(client, member.logon.c_str(), "not-the-password", &email));
  g_free(email);
}

TEST_F(DemoTest, GenresComeFromTheCatalogueFile) {
  // The names with an ampersand, quotes and an accented letter must arrive as plain characters,
  // with no escaping left in them. The order of the rows is checked too.
  EXPECT_EQ((std::vector<std::string>{"Rock & Pop|g1", "Jazz|g2", "Électronique|g3", "Folk \"Roots\"|g4"}),
            genres_of(tunelark_direct_get_full_root_genre(client)));
  EXPECT_EQ(std::vector<std::string>{"Bebop|g5"}, genres_of(tunelark_direct_get_subgenres(client, "g2")));
  // A genre without sub-genres, and one the catalogue does not hold.
  EXPECT_EQ(std::vector<std::string>{}, genres_of(tunelark_direct_get_subgenres(client, "g5")));
  EXPECT_EQ(std::vector<std::string>{}, genres_of(tunelark_direct_get_subgenres(client, "g99")));
}

// The ids of a list's rows (of any kind), in order; the list is freed. Empty for NULL.
std::vector<std::string> ids_of(TunelarkMetadataList *list) {
  // Callers often pass a client call's result directly, so the ids are copied out before the list
  // is freed.
  std::vector<std::string> ids;
  if (list == nullptr) {
    return ids;
  }
  for (const GList *item = list->items; item != nullptr; item = item->next) {
    // The items are untyped pointers, and the list's kind alone tells which record they point to.
    // A cast that did not match the kind would read another structure's fields.
    switch (list->kind) {
      case TUNELARK_METADATA_GENRE:
        ids.emplace_back(static_cast<const TunelarkGenreMetadata *>(item->data)->id);
        break;
      case TUNELARK_METADATA_ARTIST:
        ids.emplace_back(static_cast<const TunelarkArtistMetadata *>(item->data)->id);
        break;
      case TUNELARK_METADATA_ALBUM:
        ids.emplace_back(static_cast<const TunelarkAlbumMetadata *>(item->data)->id);
        break;
      case TUNELARK_METADATA_TRACK:
        ids.emplace_back(static_cast<const TunelarkTrackMetadata *>(item->data)->id);
        break;
      case TUNELARK_METADATA_PLAYLIST:
        ids.emplace_back(static_cast<const TunelarkPlaylistMetadata *>(item->data)->id);
        break;
      case TUNELARK_METADATA_STATION:
        ids.emplace_back(static_cast<const TunelarkStationMetadata *>(item->data)->id);
        break;
      case TUNELARK_METADATA_ALPHA_INDEX:
        // Index entries are identified by their letter and, below, categories by their name.
        ids.emplace_back(static_cast<const TunelarkAlphaIndex *>(item->data)->letter);
        break;
      case TUNELARK_METADATA_CATEGORY:
        ids.emplace_back(static_cast<const TunelarkCategory *>(item->data)->name);
        break;
      default:
        // Records a failure but lets the loop go on, so the list is still freed after it.
        ADD_FAILURE() << "unexpected kind " << list->kind;
    }
  }
  tunelark_direct_metadata_list_free(list);
  return ids;
}

bool contains(const std::vector<std::string> &ids, const std::string &id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

TEST_F(DemoTest, AnArtistsAlbumsCarryTheirTypes) {
  // The artist page lists main releases (0) and singles and EPs (1) apart.
  TunelarkMetadataListPtr albums(tunelark_direct_get_albums_for_artist(client, "ar01"));
  // Stops the test before the loop dereferences a null list; the smart pointer frees the list on
  // every way out.
  ASSERT_NE(albums, nullptr);
  std::vector<std::string> types;
  for (const GList *item = albums->items; item != nullptr; item = item->next) {
    const auto *album = static_cast<const TunelarkAlbumMetadata *>(item->data);
    // Pairs each id with its type, as in "al02=1", so that one comparison covers the ids, the
    // types and their order.
    types.push_back(std::string(album->id) + "=" + std::to_string(album->album_type));
  }
  EXPECT_EQ((std::vector<std::string>{"al01=0", "al02=1"}), types);
}

TEST_F(DemoTest, EveryListTheBrowseTreeAsksForHasRows) {
  struct Case {
    const char *name;
    // Gives calls with different parameters one signature, so that a single loop can run them all.
    // Each lambda fixes its own arguments and takes only the client.
    std::function<TunelarkMetadataList *(TunelarkClient *)> call;
  };
  using C = TunelarkClient *;
  // The ids and search words are chosen to match something in the test catalogue; changing an
  // entry there can empty a row here.
  const Case cases[] = {
      {"root genre", [](C c) { return tunelark_direct_get_full_root_genre(c); }},
      {"sub-genres", [](C c) { return tunelark_direct_get_subgenres(c, "g2"); }},
      {"key artists", [](C c) { return tunelark_direct_get_key_artists_for_genre(c, "g2"); }},
      {"key albums", [](C c) { return tunelark_direct_get_key_albums_for_genre(c, "g3"); }},
      {"genre new releases", [](C c) { return tunelark_direct_get_new_releases_for_genre(c, "g4"); }},
      {"alphabet index", [](C c) { return tunelark_direct_get_index_of_artists_for_genre(c, "g1"); }},
      {"artists of a letter", [](C c) { return tunelark_direct_get_artists_for_genre(c, "g1", 1, 2); }},
      {"artist's albums", [](C c) { return tunelark_direct_get_albums_for_artist(c, "ar01"); }},
      {"exclusives", [](C c) { return tunelark_direct_get_exclusive_albums(c, 0, 100); }},
      {"new releases", [](C c) { return tunelark_direct_get_new_releases(c); }},
      {"artist new releases", [](C c) { return tunelark_direct_get_new_releases_for_artist(c, "ar12"); }},
      {"album tracks", [](C c) { return tunelark_direct_get_tracks_for_album(c, "al01"); }},
      {"playlist categories", [](C c) { return tunelark_direct_get_playlists_categories(c); }},
      {"top playlists", [](C c) { return tunelark_direct_get_top_playlists(c); }},
      {"featured playlists", [](C c) { return tunelark_direct_get_featured_playlists(c); }},
      {"dynamic playlists", [](C c) { return tunelark_direct_get_all_dynamic_playlists(c); }},
      {"playlist tracks", [](C c) { return tunelark_direct_get_tracks_for_playlist(c, "pl01"); }},
      {"category playlists", [](C c) { return tunelark_direct_get_playlist_for_category(c, "Moods", 0, 100); }},
      {"albums for you", [](C c) { return tunelark_direct_get_albums_for_you(c); }},
      {"top artists", [](C c) { return tunelark_direct_get_top_artists(c, 0, 100); }},
      {"genre top artists", [](C c) { return tunelark_direct_get_top_artists_for_genre(c, "g3", 0, 100); }},
      {"top tracks", [](C c) { return tunelark_direct_get_top_tracks(c, 0, 100); }},
      {"genre top tracks", [](C c) { return tunelark_direct_get_top_tracks_genre(c, "g5", 0, 100); }},
      {"artist top tracks", [](C c) { return tunelark_direct_get_top_tracks_artist(c, "ar04", 0, 100); }},
      {"top albums", [](C c) { return tunelark_direct_get_top_albums(c, 0, 100); }},
      {"genre top albums", [](C c) { return tunelark_direct_get_top_albums_genre(c, "g1", 0, 100); }},
      {"artist top albums", [](C c) { return tunelark_direct_get_top_albums_artist(c, "ar07", 0, 100); }},
      {"top stations", [](C c) { return tunelark_direct_get_top_radio_stations(c, 0, 100); }},
      {"staff picks", [](C c) { return tunelark_direct_get_staff_picks(c, 0, 100); }},
      {"genre staff picks", [](C c) { return tunelark_direct_get_staff_picks_for_genre(c, "g4", 0, 100); }},
      {"artist staff picks", [](C c) { return tunelark_direct_get_staff_picks_for_artist(c, "ar09", 0, 100); }},
      {"genre sampler", [](C c) { return tunelark_direct_get_tracks_for_genre_sampler(c, "g0"); }},
      {"artist sampler", [](C c) { return tunelark_direct_get_tracks_for_artist_sampler(c, "ar05"); }},
      {"influences", [](C c) { return tunelark_direct_get_influencing_artists_for_artist(c, "ar09"); }},
      {"contemporaries", [](C c) { return tunelark_direct_get_contemporary_artists_for_artist(c, "ar01"); }},
      {"followers", [](C c) { return tunelark_direct_get_following_artists_for_artist(c, "ar07"); }},
      {"related projects", [](C c) { return tunelark_direct_get_related_projects_for_artist(c, "ar10"); }},
      {"library tracks", [](C c) { return tunelark_direct_get_all_tracks_in_library(c); }},
      {"library artists", [](C c) { return tunelark_direct_get_all_artists_in_library(c); }},
      {"library albums", [](C c) { return tunelark_direct_get_all_albums_in_library(c); }},
      {"library genres", [](C c) { return tunelark_direct_get_all_genres_in_library(c); }},
      {"library stations", [](C c) { return tunelark_direct_get_all_stations_in_library(c); }},
      {"library artist's albums", [](C c) { return tunelark_direct_get_all_albums_for_artist_in_library(c, "ar06"); }},
      {"library album's tracks", [](C c) { return tunelark_direct_get_all_tracks_for_album_in_library(c, "al03"); }},
      {"library genre's artists", [](C c) { return tunelark_direct_get_all_artists_for_genre_in_library(c, "g2"); }},
      {"library playlists", [](C c) { return tunelark_direct_get_all_playlists_in_library(c, 0, 100); }},
      {"instant playlist", [](C c) { return tunelark_direct_get_instant_playlist(c); }},
      {"tracks by name", [](C c) { return tunelark_direct_search_tracks_by_name(c, 0, 100, "harbour"); }},
      {"tracks by keyword", [](C c) { return tunelark_direct_search_tracks_by_keyword(c, 0, 100, "ruby,flame"); }},
      {"albums by name", [](C c) { return tunelark_direct_search_albums_by_name(c, 0, 100, "café"); }},
      {"artists by name", [](C c) { return tunelark_direct_search_artists_by_name(c, 0, 100, "zoë"); }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Fails alike for NULL, for a list without items and, through ids_of, for a kind that has no
    // branch there.
    EXPECT_FALSE(ids_of(c.call(client)).empty());
  }
  // Ranges count from 1 with both ends in, as the alphabet index's positions do.
  EXPECT_EQ((std::vector<std::string>{"ar02"}), ids_of(tunelark_direct_get_artists_for_genre(client, "g1", 2, 2)));
  // Searches find what they name and nothing else.
  EXPECT_EQ((std::vector<std::string>{"Traal01-2"}),
            ids_of(tunelark_direct_search_tracks_by_name(client, 0, 100, "harbour wall")));
  EXPECT_TRUE(ids_of(tunelark_direct_search_artists_by_name(client, 0, 100, "nobody here")).empty());
}

TEST_F(DemoTest, SingleItemsCarryTheirDetails) {
  TunelarkTrackMetadata *track = tunelark_direct_get_track(client, "Traal03-2");
  // Fatal, since the next lines read the track's fields.
  ASSERT_NE(track, nullptr);
  EXPECT_STREQ("Salt & Pepper", track->name);
  EXPECT_STREQ("Måns & the Meridians", track->artist_name);
  // Only the end of the URL is compared, because its beginning depends on where the service
  // listens.
  EXPECT_TRUE(g_str_has_suffix(track->art_url, "/images/album/al03.png")) << track->art_url;
  tunelark_direct_track_metadata_free(track);

  // Filled in by the call below along with the year, while the tracks come back as its return
  // value. The caller frees the label.
  char *label = nullptr;
  int year = 0;
  // ids_of frees the returned list, and only its length matters here: three tracks.
  EXPECT_EQ(3u, ids_of(tunelark_direct_get_album_info_and_tracks_for_album(client, "al05", &label, &year)).size());
  EXPECT_STREQ("Skyline", label);
  EXPECT_EQ(2026, year);
  g_free(label);

  TunelarkStationMetadata *station = tunelark_direct_get_station_for_artist(client, "ar05");
  ASSERT_NE(station, nullptr);
  // The station is asked for by artist, ar05, and is expected to carry that id after "st-".
  EXPECT_STREQ("st-ar05", station->id);
  tunelark_direct_station_metadata_free(station);
  EXPECT_STREQ("Bebop", tunelark_direct_get_primary_genre_for_artist(client, "ar05"));

  // Both strings are outputs that this test must free.
  char *author = nullptr, *review = nullptr;
  tunelark_direct_get_album_review(client, "al10", &author, &review);
  EXPECT_STREQ("A. Moss", author);
  EXPECT_STREQ("Three players, one warm room.", review);
  g_free(author);
  g_free(review);
  // An id the catalogue does not hold is a fault, not an empty item.
  EXPECT_EQ(nullptr, tunelark_direct_get_track(client, "Tranothing"));
}

TEST_F(DemoTest, LibraryChangesAndRatingsComeBackFromTheNextCalls) {
  // Checked first, so that finding the track later shows the add took effect and not that it was
  // there from the start.
  EXPECT_FALSE(contains(ids_of(tunelark_direct_get_all_tracks_in_library(client)), "Traal20-2"));
  ASSERT_TRUE(tunelark_direct_add_track_to_library(client, "Traal20-2"));
  EXPECT_TRUE(contains(ids_of(tunelark_direct_get_all_tracks_in_library(client)), "Traal20-2"));
  // Only a track was added, yet its artist must now appear among the library's artists.
  EXPECT_TRUE(contains(ids_of(tunelark_direct_get_all_artists_in_library(client)), "ar12"));

  // A successful removal is asserted before the list is read, so a refused request is not mistaken
  // for one that had no effect.
  ASSERT_TRUE(tunelark_direct_remove_album_from_library(client, "al10"));
  EXPECT_FALSE(contains(ids_of(tunelark_direct_get_all_albums_in_library(client)), "al10"));
  ASSERT_TRUE(tunelark_direct_add_station_to_library(client, "st-ar03"));
  EXPECT_TRUE(contains(ids_of(tunelark_direct_get_all_stations_in_library(client)), "st-ar03"));
  ASSERT_TRUE(tunelark_direct_add_playlist_to_library(client, "pl05", "Mine"));
  ASSERT_TRUE(tunelark_direct_remove_playlist_from_library(client, "pl02"));
  // Compares the whole list, so this covers both calls above: pl05 came in, pl02 went, and no
  // other playlist is there.
  EXPECT_EQ(std::vector<std::string>{"pl05"}, ids_of(tunelark_direct_get_all_playlists_in_library(client, 0, 100)));
  // An item the catalogue does not hold changes nothing.
  EXPECT_FALSE(tunelark_direct_add_track_to_library(client, "Tranothing"));

  // A track without a rating reads as 0.
  EXPECT_EQ(0, tunelark_direct_get_rating_for_track(client, "Traal01-1"));
  EXPECT_EQ(4, tunelark_direct_set_rating_for_track(client, "Traal01-1", 4));
  EXPECT_EQ(4, tunelark_direct_get_rating_for_track(client, "Traal01-1"));
  // The general rating call, given the same id, must agree with the one for tracks.
  EXPECT_EQ(4, tunelark_direct_get_rating(client, "Traal01-1"));
  // A rating of 9 is refused with -1, and the next line checks that the earlier 4 was kept.
  EXPECT_EQ(-1, tunelark_direct_set_rating_for_track(client, "Traal01-1", 9));
  EXPECT_EQ(4, tunelark_direct_get_rating_for_track(client, "Traal01-1"));
}

TEST_F(DemoTest, AStationPlaysItsArtistsTracksInTurn) {
  // Willow & Ash's station: the three tracks of "Two Voices", then the first again.
  std::vector<std::string> turns;
  // Four turns for three tracks, so the last one shows the station starting over.
  for (int i = 0; i < 4; ++i) {
    char *track = tunelark_direct_station_get_next_track(client, "st-ar10");
    // Fatal, because building a std::string from a null pointer is undefined.
    ASSERT_NE(track, nullptr);
    turns.emplace_back(track);
    g_free(track);
  }
  EXPECT_EQ((std::vector<std::string>{"Traal17-1", "Traal17-2", "Traal17-3", "Traal17-1"}), turns);
  // A track's id is no station's, so there is no next track.
  EXPECT_EQ(nullptr, tunelark_direct_station_get_next_track(client, "Traal17-1"));
}

TEST_F(DemoTest, ATrackOfEachFormatPlaysInTheFormatTheClientChooses) {
  // Goes through the full login, unlike the other tests, which rely on the credentials set by the
  // fixture.
  ASSERT_EQ(TUNELARK_ERROR_NONE, tunelark_login(client, member.logon.c_str(), member.password.c_str(), "demo-machine"));
  TunelarkPlayer *player = client->player;
  tunelark_player_set_volume(player, 1.0f);
  // Runs for the rest of the test, so the main loop is there during every playback.
  const tunelark::test::MainLoopThread main_loop;
  struct Case {
    const char *track;
    const char *format;
  };
  // The first, second and third track of an album.
  const Case cases[] = {{"Traal02-1", "KBF WMA"}, {"Traal02-2", "KBF AAC"}, {"Traal02-3", "KBF MP3"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.track);
    // Drops what was captured before, so that audio from the previous track cannot satisfy this
    // track's wait.
    tunelark_capture_reset();
    ASSERT_EQ(0, tunelark_player_play_track(player, c.track, nullptr));
    {
      // The session is read under play_mutex, and the block releases it before the wait below so
      // that playback is not held up.
      std::lock_guard lock(player->play_mutex);
      // Must stop the test here if there is no session, as the next line reads its format.
      ASSERT_NE(player->session, nullptr);
      EXPECT_STREQ(c.format, player->session->format);
    }
    EXPECT_TRUE(tunelark_capture_wait_for_audio(30000));
    // Ends this track before the next round resets the capture.
    tunelark_player_stop(player);
  }
}

TEST(DemoLibrary, ChangesAreKeptBetweenRuns) {
  tunelark::test::TempDir directory;
  const auto catalogue = tunelark::demo::Catalogue::load(TUNELARK_DEMO_CATALOGUE);
  const auto file = directory.path() / "library";
  {
    // Lives in a block of its own, so it is gone before a second library opens the same file.
    tunelark::demo::Library library(file, catalogue);
    // No file exists yet, so the library starts from the tracks the catalogue gives it.
    EXPECT_EQ(catalogue.library_start().tracks, library.items().tracks);
    ASSERT_TRUE(library.change(tunelark::demo::LibraryKind::Album, "al20", true));
    ASSERT_TRUE(library.set_rating("Traal20-1", 5));
    library.played("Traal20-2");
  }
  // Everything checked from here on can only have come through the file.
  tunelark::demo::Library again(file, catalogue);
  EXPECT_TRUE(contains(again.items().albums, "al20"));
  EXPECT_EQ(5, again.rating("Traal20-1"));
  // Playing a track is recorded as well, and the exact list shows it was entered once.
  EXPECT_EQ(std::vector<std::string>{"Traal20-2"}, again.history());

  // A file naming items the catalogue no longer holds keeps the rest.
  std::ofstream(file) << "[library]\ntracks=Tragone;Traal01-1\n[ratings]\nTragone=3\nTraal01-1=7\n";
  // The stream above was a temporary, closed at the end of its statement, so the new text is
  // already in the file.
  tunelark::demo::Library pruned(file, catalogue);
  // Tragone is dropped and the track after it in the same entry is kept.
  EXPECT_EQ(std::vector<std::string>{"Traal01-1"}, pruned.items().tracks);
  // The track is known, but its stored 7 is not taken as a rating and reads as 0, the same as
  // unrated.
  EXPECT_EQ(0, pruned.rating("Traal01-1"));
}

TEST(DemoCatalogue, AFaultyFileIsRefusedWithItsFault) {
  struct Case {
    const char *name;
    const char *text;
  };
  // Each text is kept short and built around the fault in its name. In "no root", genres a and b
  // name each other as parent, so neither can be the top; in "two roots" neither names a parent,
  // so both would be.
  const Case cases[] = {
      {"no root", "[genre a]\nname=A\nparent=b\n[genre b]\nname=B\nparent=a\n"},
      {"two roots", "[genre a]\nname=A\n[genre b]\nname=B\n"},
      {"unknown parent", "[genre a]\nname=A\n[genre b]\nname=B\nparent=c\n"},
      {"nameless genre", "[genre a]\nname=A\n[genre b]\nparent=a\n"},
      {"album of an unknown artist", "[genre a]\nname=A\n[album x]\nname=X\nartist=nobody\ntracks=One\n"},
      {"album of an unknown type",
       "[genre a]\nname=A\n[artist r]\nname=R\ngenre=a\n[album x]\nname=X\nartist=r\ntype=4\ntracks=One\n"},
      {"playlist of an unknown track", "[genre a]\nname=A\n[playlist p]\nname=P\ntracks=Tranone\n"},
      {"station with a track's id",
       "[genre a]\nname=A\n[artist r]\nname=R\ngenre=a\n[station Trax]\nname=S\nartists=r\n"},
      {"list of an unknown album", "[genre a]\nname=A\n[lists]\ntop_albums=none\n"},
      {"not a key file", "name=A\n"},
  };
  tunelark::test::TempDir directory;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Every case uses the same path; opening the stream for writing empties the file of the
    // previous case's text.
    const auto file = directory.path() / "catalogue.ini";
    std::ofstream(file) << c.text;
    // Checks the type of the exception only, not its message, so SCOPED_TRACE is what tells the
    // cases apart in a failure.
    EXPECT_THROW(tunelark::demo::Catalogue::load(file), std::runtime_error);
  }
}

TEST(DemoMember, APasswordIsMadeOnceAndKeptForItsOwnerAlone) {
  tunelark::test::TempDir directory;
  // The state directory does not exist yet, so this call has to create it and the member file.
  const Member first = tunelark::demo::load_member(directory.path() / "state");
  EXPECT_EQ(tunelark::demo::kMemberLogon, first.logon);
  EXPECT_GE(first.password.size(), 16u);
  struct stat status {};
  ASSERT_EQ(0, ::stat((directory.path() / "state" / "member").c_str(), &status));
  // st_mode also holds the file type; the mask leaves the permission bits, which must be read and
  // write for the owner and nothing else.
  EXPECT_EQ(0600u, status.st_mode & 0777);

  const Member again = tunelark::demo::load_member(directory.path() / "state");
  // The same password means it was read back from the file rather than made again.
  EXPECT_EQ(first.password, again.password);
  // A different state directory gets a different password, so it is not a fixed value.
  EXPECT_NE(first.password, tunelark::demo::load_member(directory.path() / "other").password);

  // A member file that others may read is refused rather than used.
  ::chmod((directory.path() / "state" / "member").c_str(), 0644);
  // Mode 0644 adds read access for group and others to the 0600 the file was made with.
  EXPECT_THROW(tunelark::demo::load_member(directory.path() / "state"), std::runtime_error);
}

TEST(DemoProgram, PrintsItsAddressAndCaThenStopsOnSigterm) {
  tunelark::test::TempDir directory;
  const std::string state = (directory.path() / "state").string();
  // Links the shared tones before the start, so the program can use any that an earlier test made.
  share_tones(state);
  // The array must end in a null pointer, and `state` must outlive the spawn because its
  // characters are not copied here.
  const char *argv[] = {TUNELARK_DEMO_PROGRAM,   "--state", state.c_str(), "--catalogue",
                        TUNELARK_DEMO_CATALOGUE, nullptr};
  GPid pid = 0;
  int out = -1;
  GError *error = nullptr;
  // Without G_SPAWN_DO_NOT_REAP_CHILD, GLib would leave no child for the waitpid below to collect.
  // Only standard output gets a pipe.
  ASSERT_TRUE(g_spawn_async_with_pipes(nullptr, const_cast<char **>(argv), nullptr, G_SPAWN_DO_NOT_REAP_CHILD, nullptr,
                                       nullptr, &pid, nullptr, &out, nullptr, &error))
      << error->message;
  // The stream takes over the descriptor, so fclose below closes both.
  FILE *stream = fdopen(out, "r");
  char line[1024] = {};
  // Blocks until the program prints its line, so SIGTERM is not sent before that. If the program
  // ends without printing, the pipe closes and this is false instead of hanging.
  const bool got_line = std::fgets(line, sizeof line, stream) != nullptr;
  std::fclose(stream);
  ::kill(pid, SIGTERM);
  int status = 0;
  // Collects the child before got_line is asserted, so a missing line does not leave a process
  // behind.
  ASSERT_EQ(pid, ::waitpid(pid, &status, 0));
  g_spawn_close_pid(pid);
  ASSERT_TRUE(got_line);
  // A process killed by the signal would not count as exited; the program has to catch SIGTERM and
  // return 0.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

  // Each buffer holds the 511 characters that %511s allows plus the terminating null.
  char address[512] = {}, ca[512] = {};
  // Both conversions must succeed. %s stops at white space, so this relies on a state path without
  // spaces.
  ASSERT_EQ(2, std::sscanf(line, "tunelark-demo: %511s %511s", address, ca)) << line;
  EXPECT_TRUE(g_str_has_prefix(address, "https://localhost:")) << address;
  // The certificates must lie under the directory given with --state.
  EXPECT_EQ(state + "/certificates/ca.pem", std::string(ca));
  // The program has stopped by now, so the CA file must outlast it.
  EXPECT_TRUE(std::filesystem::exists(ca));
}

}  // namespace
