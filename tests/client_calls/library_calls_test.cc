// The library calls with a single result: ratings, changes and the next station track.
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "client/library.h"
#include "tests/client_calls/calls_fixture.h"
#include "tests/support/http_response.h"

namespace tunelark::test {
namespace {

using LibraryCalls = CallsFixture;

// Requests are compared as one text, so the order of the parameters counts. The trailing space
// lets the next parameter be appended directly.
const std::string kMember = "logon=alice cobrandId=td001 password=s3cret ";
// The same three values as kMember, but with the password ahead of the cobrand, which is the order
// the rating calls are expected to use.
const std::string kRater = "logon=alice password=s3cret cobrandId=td001 ";
const std::string kKey = "developerKey=tunelark-demo-k1";

TEST_F(LibraryCalls, RatingsSendPasswordBeforeCobrandAndReturnTheServicesValue) {
  struct Case {
    const char *operation;
    // Each lambda fixes its own arguments, so calls with different parameter lists fit one
    // signature and one loop.
    std::function<int(TunelarkClient *)> call;
    std::string request;
  };
  const Case cases[] = {
      {"getRating", [](auto c) { return tunelark_direct_get_rating(c, "x1"); }, kRater + "id=x1 " + kKey},
      {"getRatingForTrack", [](auto c) { return tunelark_direct_get_rating_for_track(c, "t1"); },
       kRater + "trackId=t1 " + kKey},
      // The setter answers with what the service holds after the change, not what was sent.
      {"setRatingForTrack", [](auto c) { return tunelark_direct_set_rating_for_track(c, "t1", 5); },
       kRater + "trackId=t1 rating=5 " + kKey},
  };
  // Each operation goes through three answers in turn: a rating, no result, and a fault. Each new
  // answer has to replace the one before it for the same operation.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.operation);
    // The value 3 differs from the 5 that the setter sends, so a setter that returned its own
    // argument would fail here.
    answer(kLibraryUrn, c.operation, "<r><id>x</id><value>3</value></r>");
    EXPECT_EQ(c.call(client), 3);
    EXPECT_EQ(sent(c.operation), c.request);
    // With an empty result there is no value to read, and the call reports that as -1, the same
    // number as for a fault.
    answer(kLibraryUrn, c.operation, "");
    EXPECT_EQ(c.call(client), -1) << "no rating";
    service.on_operation(c.operation, soap_fault("SOAP-ENV:Server", "down"));
    EXPECT_EQ(c.call(client), -1) << "fault";
  }
}

TEST_F(LibraryCalls, ChangesAreTrueOnlyWithTheServicesChangeRecord) {
  struct Case {
    const char *operation;
    std::function<bool(TunelarkClient *)> call;
    std::string request;
  };
  // The last case puts an ampersand in the playlist name. XML has to escape it in the request
  // body, while the expected text holds it plain, so the comparison is made on the decoded value.
  const Case cases[] = {
      {"addTrackToLibrary", [](auto c) { return tunelark_direct_add_track_to_library(c, "i1"); },
       kMember + "trackId=i1 " + kKey},
      {"removeTrackFromLibrary", [](auto c) { return tunelark_direct_remove_track_from_library(c, "i1"); },
       kMember + "trackId=i1 " + kKey},
      {"addAlbumToLibrary", [](auto c) { return tunelark_direct_add_album_to_library(c, "i1"); },
       kMember + "albumId=i1 " + kKey},
      {"removeAlbumFromLibrary", [](auto c) { return tunelark_direct_remove_album_from_library(c, "i1"); },
       kMember + "albumId=i1 " + kKey},
      {"addStationToLibrary", [](auto c) { return tunelark_direct_add_station_to_library(c, "i1"); },
       kMember + "stationId=i1 " + kKey},
      {"removeStationFromLibrary", [](auto c) { return tunelark_direct_remove_station_from_library(c, "i1"); },
       kMember + "stationId=i1 " + kKey},
      {"removePlaylistFromLibrary", [](auto c) { return tunelark_direct_remove_playlist_from_library(c, "i1"); },
       kMember + "playlistId=i1 " + kKey},
      {"createMemberPlaylistFromPlaylist",
       [](auto c) { return tunelark_direct_add_playlist_to_library(c, "i1", "Road & Rail"); },
       kMember + "playlistId=i1 newPlaylistName=Road & Rail " + kKey},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.operation);
    answer(kLibraryUrn, c.operation, "<r><success>true</success></r>");
    EXPECT_TRUE(c.call(client));
    EXPECT_EQ(sent(c.operation), c.request);
    // A reply that arrives without a record counts as a failed change, just as the fault below
    // does.
    answer(kLibraryUrn, c.operation, "");
    EXPECT_FALSE(c.call(client)) << "no change record";
    service.on_operation(c.operation, soap_fault("SOAP-ENV:Server", "down"));
    EXPECT_FALSE(c.call(client)) << "fault";
  }
}

TEST_F(LibraryCalls, NextStationTrackIsACopyOfItsId) {
  answer(kLibraryUrn, "getNextTrack", "<r><trackId>t42</trackId><name>Next</name></r>");
  char *id = tunelark_direct_station_get_next_track(client, "st1");
  EXPECT_STREQ(id, "t42");
  // The returned id belongs to the caller, who releases it with g_free; that call also accepts
  // null, should the check above have failed.
  g_free(id);
  EXPECT_EQ(sent("getNextTrack"), kMember + "stationId=st1 " + kKey);
  // A track that has a name but no trackId gives null, as does the empty result that follows.
  answer(kLibraryUrn, "getNextTrack", "<r><name>No id</name></r>");
  EXPECT_EQ(tunelark_direct_station_get_next_track(client, "st1"), nullptr);
  answer(kLibraryUrn, "getNextTrack", "");
  EXPECT_EQ(tunelark_direct_station_get_next_track(client, "st1"), nullptr);
}

TEST_F(LibraryCalls, WithoutAMemberNoLogonOrPasswordIsSent) {
  // Removes the logon and password that SetUp stored. The cobrand and the developer key do not
  // depend on a member, so the request still carries them.
  tunelark_clear_logon(client);
  answer(kLibraryUrn, "getAllTracksInLibrary", "");
  EXPECT_EQ(tunelark_direct_get_all_tracks_in_library(client), nullptr);
  EXPECT_EQ(sent("getAllTracksInLibrary"), "cobrandId=td001 " + kKey);
}

}  // namespace
}  // namespace tunelark::test
