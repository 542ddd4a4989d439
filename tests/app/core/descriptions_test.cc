// Resolving items and describing them through the shared test service, and the cache of full
// descriptions under an injected clock.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "app/core/app_record.h"
#include "app/core/descriptions.h"
#include "app/core/didl.h"
#include "app/core/item_kind.h"
#include "tests/app/core/didl_read.h"
#include "tests/support/app/app_service.h"
#include "tests/support/app/soap_text.h"
#include "tests/support/http_response.h"

namespace {

using tunelark::test::AppTestService;
using tunelark::test::HttpRequest;
using tunelark::test::kLibraryUrn;
using tunelark::test::kMetadataUrn;
using tunelark::test::response_body;
using tunelark::test::sent_parameters;
using tunelark::test::soap_fault;
using tunelark::test::soap_response;

constexpr const char *kServer = "TunelarkOnline";

gint64 clock_now = 1000;
gint64 test_clock() {
  return clock_now;
}

class Descriptions : public ::testing::Test {
 protected:
  void SetUp() override {
    widgets.tunelark = test.client();
    stunelark_descriptions_create();
    stunelark_descriptions_set_clock(test_clock);
    clock_now = 1000;
    // getTrack answers any id with a record named after it.
    test.service().on_operation("getTrack", [](const HttpRequest &request) {
      std::string parameters = sent_parameters(request.body);
      std::string id = parameters.substr(8, parameters.find(' ') - 8);  // "trackId=<id> ..."
      return soap_response(response_body(kMetadataUrn, "getTrack",
                                         "<r><trackId>" + id + "</trackId><name>Name of " + id +
                                             "</name><displayArtistName>Art &amp; Co</displayArtistName>"
                                             "<artistId>ar1</artistId><playbackSeconds>3725</playbackSeconds>"
                                             "<trackIndex>4</trackIndex><albumMetadata><albumId>al1</albumId>"
                                             "<albumArt162x162Url>http://art/1.jpg</albumArt162x162Url>"
                                             "<shortcut>al-sc</shortcut></albumMetadata><displayAlbumName>"
                                             "L\xC3\xA9gende</displayAlbumName>"
                                             "<primaryArtistMetadata><shortcut>ar-sc</shortcut>"
                                             "</primaryArtistMetadata></r>"));
    });
  }
  void TearDown() override {
    stunelark_descriptions_destroy();
    stunelark_descriptions_set_clock(nullptr);
  }

  // Builds the full description of a plain track and returns it.
  std::string build(const char *track_id, const char *station_id = nullptr) {
    char *didl = nullptr;
    EXPECT_EQ(stunelark_build_didl(&widgets, kServer, station_id, track_id, &didl), 1) << track_id;
    std::string text = didl != nullptr ? didl : "";
    g_free(didl);
    return text;
  }

  // Whether the description of `track_id` comes from the cache.
  bool cached(const char *track_id) {
    int result = RESOLVE_TRACK;
    g_free(stunelark_didl_for_id(track_id, "object.item.tunelarkItem.tunelarkTrack", nullptr, &result));
    return result == RESOLVE_CACHED;
  }

  AppTestService test;
  AppWidgets widgets;
};

TEST_F(Descriptions, FullDescriptionFromTheServiceAsItCame) {
  std::string didl = build("Tra1");
  EXPECT_EQ(test.sent("getTrack"), "trackId=Tra1 developerKey=tunelark-demo-k1 cobrandId=td001 filterRightsKey=0");
  EXPECT_EQ(didl_read(didl_get_id, didl.c_str()), "Tra1");
  EXPECT_EQ(didl_read(didl_get_parent_id, didl.c_str()), "");
  EXPECT_EQ(didl_read(didl_get_title, didl.c_str()), "Name of Tra1");
  EXPECT_EQ(didl_read(didl_get_artist, didl.c_str()), "Art & Co");
  EXPECT_EQ(didl_read(didl_get_artist_id, didl.c_str()), "ar1");
  EXPECT_EQ(didl_read(didl_get_artist_url, didl.c_str()), "https://www.tunelark.test/ar-sc");
  // UTF-8 from the service stays what it is.
  EXPECT_EQ(didl_read(didl_get_album, didl.c_str()), "L\xC3\xA9gende");
  EXPECT_EQ(didl_read(didl_get_album_id, didl.c_str()), "al1");
  EXPECT_EQ(didl_read(didl_get_album_url, didl.c_str()), "https://www.tunelark.test/ar-sc/al-sc");
  EXPECT_EQ(didl_read(didl_get_album_art_uri, didl.c_str()), "http://art/1.jpg");
  EXPECT_EQ(didl_read(didl_get_duration, didl.c_str()), "1:02:05");
  EXPECT_EQ(didl_get_kind(didl.c_str()), ITEM_KIND_TRACK);
  char *number = nullptr;
  EXPECT_TRUE(didl_get_item_child_text(didl.c_str(), "originalTrackNumber", &number));
  EXPECT_STREQ(number, "4");
  g_free(number);

  std::string station_track = build("Tra2", "st9");
  EXPECT_EQ(didl_read(didl_get_parent_id, station_track.c_str()), "st9");
  EXPECT_EQ(didl_get_kind(station_track.c_str()), ITEM_KIND_ARTIST_STATION);
}

TEST_F(Descriptions, BuildingFailsWithoutRecordOrArguments) {
  char *didl = nullptr;
  test.service().on_operation("getTrack", soap_fault("SOAP-ENV:Server", "x.NoContentFoundException"));
  EXPECT_EQ(stunelark_build_didl(&widgets, kServer, nullptr, "Tra1", &didl), 0);
  test.answer(kMetadataUrn, "getTrack", "");
  EXPECT_EQ(stunelark_build_didl(&widgets, kServer, nullptr, "Tra1", &didl), 0);
  EXPECT_EQ(stunelark_build_didl(&widgets, nullptr, nullptr, "Tra1", &didl), 0);
  EXPECT_EQ(stunelark_build_didl(&widgets, kServer, nullptr, nullptr, &didl), 0);
  AppWidgets without_client;
  EXPECT_EQ(stunelark_build_didl(&without_client, kServer, nullptr, "Tra1", &didl), 0);
  EXPECT_EQ(didl, nullptr);
  EXPECT_EQ(test.count("getTrack"), 2);
  EXPECT_EQ(stunelark_descriptions_count(), 0);
}

// A record is an answer only for the track it names: one of another track, one that names none
// and one whose id differs in case are failed reads, neither described nor kept.
TEST_F(Descriptions, ARecordThatDoesNotNameTheTrackAskedIsNoAnswer) {
  for (const char *record : {"<r><trackId>Tra9</trackId><name>Other Song</name></r>", "<r><name>Other Song</name></r>",
                             "<r><trackId>tra1</trackId><name>Other Song</name></r>"}) {
    SCOPED_TRACE(record);
    test.answer(kMetadataUrn, "getTrack", record);
    char *didl = nullptr;
    EXPECT_EQ(stunelark_build_didl(&widgets, kServer, nullptr, "Tra1", &didl), 0);
    EXPECT_EQ(didl, nullptr);
    EXPECT_FALSE(cached("Tra1"));
  }
  EXPECT_EQ(stunelark_descriptions_count(), 0);
}

TEST_F(Descriptions, TheLeastRecentlyUsedGoesWhenTheCacheIsFull) {
  for (int i = 0; i < kDescriptionCacheSize; ++i) {
    clock_now = 1000 + i;
    build(("Tra" + std::to_string(i)).c_str());
  }
  EXPECT_EQ(stunelark_descriptions_count(), kDescriptionCacheSize);
  // Looking Tra0 up makes it the most recent; Tra1 is now the oldest.
  clock_now = 2000;
  EXPECT_TRUE(cached("Tra0"));
  clock_now = 2001;
  build("Tra40");
  EXPECT_EQ(stunelark_descriptions_count(), kDescriptionCacheSize);
  EXPECT_TRUE(cached("Tra0"));
  EXPECT_FALSE(cached("Tra1"));
  EXPECT_TRUE(cached("Tra2"));
  EXPECT_TRUE(cached("Tra40"));
  // Building a cached track again replaces it and evicts nothing.
  build("Tra2");
  EXPECT_EQ(stunelark_descriptions_count(), kDescriptionCacheSize);
  EXPECT_TRUE(cached("Tra3"));
}

TEST_F(Descriptions, TiesGoToTheFirstMet) {
  clock_now = 5;
  for (int i = 0; i < kDescriptionCacheSize; ++i)
    build(("Tra" + std::to_string(i)).c_str());
  build("Tra40");
  EXPECT_FALSE(cached("Tra0"));
  EXPECT_TRUE(cached("Tra1"));
}

TEST_F(Descriptions, StationTracksAreNotCached) {
  build("Tra7", "st1");
  EXPECT_EQ(stunelark_descriptions_count(), 0);
  build("Tra7");
  EXPECT_EQ(stunelark_descriptions_count(), 1);
  // The plain track's cached description must not stand for the station's track.
  int result = RESOLVE_STATION;
  char *didl = stunelark_didl_for_id("Tra7", "object.item.tunelarkItem.tunelarkStation", "st1", &result);
  EXPECT_EQ(result, RESOLVE_STATION);
  EXPECT_EQ(didl_read(didl_get_parent_id, didl), "st1");
  EXPECT_EQ(didl_get_kind(didl), ITEM_KIND_ARTIST_STATION);
  g_free(didl);
}

TEST_F(Descriptions, WithoutACacheNothingIsKept) {
  stunelark_descriptions_destroy();
  build("Tra1");
  EXPECT_EQ(stunelark_descriptions_count(), 0);
  EXPECT_FALSE(cached("Tra1"));
}

TEST_F(Descriptions, ResolvingTracksAndStations) {
  char *track_id = nullptr;
  char *didl = nullptr;
  // A track id is taken as it is, with no call.
  EXPECT_EQ(stunelark_resolve_item(&widgets, kServer, "Tra5", &track_id, &didl), RESOLVE_TRACK);
  EXPECT_STREQ(track_id, "Tra5");
  EXPECT_EQ(didl_read(didl_get_title, didl), "plovan_tunelark_loading_info");
  EXPECT_EQ(didl_read(didl_get_parent_id, didl), "");
  EXPECT_EQ(didl_get_kind(didl), ITEM_KIND_TRACK);
  EXPECT_EQ(test.service().request_count(), 0u);
  g_free(track_id);
  g_free(didl);

  // Once described in full, it comes from the cache.
  build("Tra5");
  EXPECT_EQ(stunelark_resolve_item(&widgets, kServer, "Tra5", &track_id, &didl), RESOLVE_CACHED);
  EXPECT_EQ(didl_read(didl_get_title, didl), "Name of Tra5");
  g_free(track_id);
  g_free(didl);

  // Any other id, lower-case "tra" included, is a station: its next track is asked for.
  test.answer(kLibraryUrn, "getNextTrack", "<r><trackId>Tra77</trackId><name>Next</name></r>");
  for (const char *station : {"tra-station", "st1"}) {
    EXPECT_EQ(stunelark_resolve_item(&widgets, kServer, station, &track_id, &didl), RESOLVE_STATION) << station;
    EXPECT_STREQ(track_id, "Tra77");
    EXPECT_EQ(didl_read(didl_get_parent_id, didl), station);
    EXPECT_EQ(didl_read(didl_get_class, didl), "object.item.tunelarkItem.tunelarkStation");
    EXPECT_EQ(test.sent("getNextTrack").find("stationId=" + std::string(station)) != std::string::npos, true)
        << test.sent("getNextTrack");
    g_free(track_id);
    g_free(didl);
  }

  // A station without a next track cannot be resolved; nothing is set.
  track_id = didl = nullptr;
  test.answer(kLibraryUrn, "getNextTrack", "");
  EXPECT_EQ(stunelark_resolve_item(&widgets, kServer, "st1", &track_id, &didl), RESOLVE_FAILED);
  EXPECT_EQ(track_id, nullptr);
  EXPECT_EQ(didl, nullptr);
  EXPECT_EQ(stunelark_resolve_item(&widgets, nullptr, "Tra5", &track_id, &didl), RESOLVE_FAILED);
  EXPECT_EQ(stunelark_resolve_item(&widgets, kServer, nullptr, &track_id, &didl), RESOLVE_FAILED);
}

// Two threads using the cache at once: one describing tracks, one looking them up, while a
// third drops and remakes it as sign-out and sign-in do.
// While a track's details cannot be had it is described as the play queue knows it: its title
// as it stands, and a station's track keeps its station.
TEST_F(Descriptions, TheQueuesEntryKeepsItsTitleAndItsStation) {
  const struct {
    const char *station_id;
    const char *parent_id;
    int kind;
  } cases[] = {{nullptr, "", ITEM_KIND_TRACK}, {"", "", ITEM_KIND_TRACK}, {"st1", "st1", ITEM_KIND_ARTIST_STATION}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.station_id != nullptr ? c.station_id : "NULL");
    char *didl = stunelark_didl_for_entry("Tra5", c.station_id, "Rock & <Roll> \"Live\"");
    EXPECT_EQ(didl_read(didl_get_title, didl), "Rock & <Roll> \"Live\"");
    EXPECT_EQ(didl_read(didl_get_id, didl), "Tra5");
    EXPECT_EQ(didl_read(didl_get_parent_id, didl), c.parent_id);
    EXPECT_EQ(didl_get_kind(didl), c.kind);
    g_free(didl);
  }
}

TEST_F(Descriptions, ConcurrentUseAndReplacement) {
  std::atomic<bool> stop{false};
  std::thread describer([&] {
    for (int i = 0; i < 60; ++i)
      build(("Tra" + std::to_string(i % 45)).c_str());
    stop = true;
  });
  std::thread reader([&] {
    while (!stop) {
      for (int i = 0; i < 45; ++i)
        cached(("Tra" + std::to_string(i)).c_str());
    }
  });
  while (!stop) {
    stunelark_descriptions_destroy();
    stunelark_descriptions_create();
    g_usleep(1000);
  }
  describer.join();
  reader.join();
  EXPECT_LE(stunelark_descriptions_count(), kDescriptionCacheSize);
}

}  // namespace
