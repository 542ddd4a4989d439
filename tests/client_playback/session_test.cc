// The playback session and metering against the fake playback service over HTTPS.

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <regex>
#include <string>
#include <vector>

#include "client/session.h"
#include "client/soap_context.h"
#include "client/tunelark.h"
#include "soap/playback/playback.h"
#include "tests/client_playback/fake_playback.h"

namespace {

class Session : public ::testing::Test {
 protected:
  FakePlayback fake;
  TunelarkSoap *soap = fake.client()->player_soap.get();
  TunelarkPlaybackSession *session = tunelark_playback_session_new(soap, "key", "cob", "member", "secret");

  ~Session() override {
    if (session)
      tunelark_playback_session_end(session);
  }
};

// The stream chosen from the service's list: rank first, then bit rate, then the earlier item;
// a list without a usable first item, or a choice missing what the player needs, fails.
TEST_F(Session, FormatChoiceTable) {
  ASSERT_TRUE(tunelark_playback_session_start(session));
  struct Case {
    std::vector<FakeStream> streams;
    int chosen;  // index into streams; -1 failure
  };
  const std::string a = "https://localhost/a", b = "https://localhost/b";
  const std::vector<Case> cases = {
      {{{"KBF AAC", 128, 1, a}, {"KBF WMA", 64, 1, b}}, 1},
      {{{"KBF WMA", 64, 1, a}, {"KBF WMA", 128, 1, b}}, 1},
      {{{"KBF WMA", 128, 1, a}, {"KBF WMA", 128, 2, b}}, 0},
      {{{"KBF AAC", 320, 1, a}, {"KBF WMA Pro", 32, 1, b}}, 1},
      {{{"kbf wma", 320, 1, a}, {"KBF MP3", 64, 1, b}}, 1},
      {{{"KBF MP3", 128, 1, a}, {"OGG", 500, 1, b}}, 0},
      {{{"", 128, 1, a}, {"KBF MP3", 64, 1, b}}, 1},
      {{{"KBF MP3", -1, 1, a}}, -1},
      {{{"KBF MP3", 128, -1, a}}, -1},
      {{}, -1},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    fake.set_streams(cases[i].streams);
    const bool set = tunelark_playback_session_set_track(session, "track-1", nullptr);
    EXPECT_EQ(set, cases[i].chosen >= 0) << "case " << i;
    if (cases[i].chosen < 0) {
      EXPECT_EQ(session->mediaUrl, nullptr) << "case " << i;
      EXPECT_EQ(session->format, nullptr) << "case " << i;
      continue;
    }
    const FakeStream &expected = cases[i].streams[size_t(cases[i].chosen)];
    EXPECT_STREQ(session->mediaUrl, expected.media_url.c_str()) << "case " << i;
    EXPECT_STREQ(session->format, expected.format.c_str()) << "case " << i;
    EXPECT_EQ(session->bitrate, expected.bit_rate) << "case " << i;
    EXPECT_EQ(session->kbfversion, expected.kbf_version) << "case " << i;
    EXPECT_STREQ(session->trackId, "track-1") << "case " << i;
  }
}

// The session's answer time, in which the copies' watch counts its patience (range_connector.h),
// is the present network's: one measured on the network the client left is forgotten at the
// change, and the next answer's is taken. Kept, a slow old network's would make the watch wait
// four of its answer times on the new one.
TEST_F(Session, AnAnswerTimeIsForgottenWithItsNetwork) {
  using namespace std::chrono_literals;
  fake.set_session_answer("<r>sess-1</r>", 1000ms);
  ASSERT_TRUE(tunelark_playback_session_start(session));
  EXPECT_GE(soap->answer_time(), 1000ms);
  tunelark_drop_connections(fake.client());
  EXPECT_EQ(soap->answer_time(), std::chrono::steady_clock::duration::zero());
  ASSERT_TRUE(tunelark_playback_session_set_track(session, "track-1", nullptr));
  EXPECT_GT(soap->answer_time(), std::chrono::steady_clock::duration::zero());
  EXPECT_LT(soap->answer_time(), 1000ms);
}

// A list whose first item is absent fails even when later items are present; so does a list
// with no array and an item without address.
TEST_F(Session, UnusableListsFail) {
  ASSERT_TRUE(tunelark_playback_session_start(session));
  const std::string good =
      "<item><mediaUrl>https://localhost/m</mediaUrl><trackPlaybackFormat><format>KBF MP3</format>"
      "<bitRate>128</bitRate><kbfVersion>1</kbfVersion></trackPlaybackFormat></item>";
  for (const std::string &content :
       {"<item xsi:nil=\"true\"/>" + good, std::string(),
        std::string("<item><trackPlaybackFormat><format>KBF MP3</format><bitRate>128"
                    "</bitRate><kbfVersion>1</kbfVersion></trackPlaybackFormat></item>")}) {
    fake.set_streams_raw(content);
    EXPECT_FALSE(tunelark_playback_session_set_track(session, "t", nullptr)) << content;
  }
}

TEST_F(Session, FormatRankTable) {
  struct Case {
    const char *name;
    int rank;
  };
  for (const Case &c : {Case{"KBF WMA", 40}, Case{"KBF WMA v9", 40}, Case{"KBF AAC", 30}, Case{"KBF MP3", 25},
                        Case{"kbf wma", 10}, Case{"KBF WM", 10}, Case{"", 10}, Case{nullptr, 10}})
    EXPECT_EQ(tunelark_playback_session_format_rank(c.name), c.rank) << (c.name ? c.name : "NULL");
}

// An open session is reused without a call; an answer without an id opens nothing.
TEST_F(Session, OpeningCallsOnceAndNeedsAnId) {
  for (const std::string &answer : {std::string("<r xsi:nil=\"true\"/>"), std::string("<r></r>")}) {
    fake.set_session_answer(answer);
    EXPECT_FALSE(tunelark_playback_session_start(session)) << answer;
    EXPECT_EQ(session->playbackSessionId, nullptr);
  }
  fake.set_session_answer("<r>sess-9</r>");
  EXPECT_TRUE(tunelark_playback_session_start(session));
  EXPECT_TRUE(tunelark_playback_session_start(session));
  EXPECT_STREQ(session->playbackSessionId, "sess-9");
  EXPECT_EQ(fake.requests_of("startPlaybackSession").size(), 3u);
  EXPECT_EQ(FakePlayback::text_field(fake.requests_of("startPlaybackSession")[0], "clientType"), "sivra520");
}

// Each fetch asks from the position the previous one reached; a new track starts at 0.
TEST_F(Session, PositionAdvancesByTheRangeAndRestarts) {
  fake.set_media(std::vector<uint8_t>(10000, 7), 0.0);
  ASSERT_TRUE(tunelark_playback_session_start(session));
  ASSERT_TRUE(tunelark_playback_session_set_track(session, "t", nullptr));
  std::vector<int> sizes;
  while (TunelarkAudioChunk *chunk = tunelark_playback_session_get_audio(session, 4096)) {
    sizes.push_back(chunk->__size);
    tunelark_playback_session_free_audio(session, chunk);
    if (sizes.back() == 0)
      break;
  }
  EXPECT_EQ(sizes, (std::vector<int>{4096, 4096, 1808, 0}));
  EXPECT_EQ(session->position, 10000);
  ASSERT_TRUE(tunelark_playback_session_set_track(session, "t", nullptr));
  TunelarkAudioChunk *chunk = tunelark_playback_session_get_audio(session, 4096);
  tunelark_playback_session_free_audio(session, chunk);
  std::vector<long> positions;
  for (const auto &request : fake.requests_of("getEA")) {
    positions.push_back(FakePlayback::field(request, "position"));
    EXPECT_EQ(FakePlayback::field(request, "count"), 4096);
  }
  EXPECT_EQ(positions, (std::vector<long>{0, 4096, 8192, 10000, 0}));
}

// The session's calls take the client's kept connection (the sign-in's); a failed call drops it
// and the next call opens a new one.
TEST_F(Session, CallsShareAConnectionUntilOneFails) {
  fake.set_media(std::vector<uint8_t>(10000, 7), 0.0);
  fake.fail_ranges_from(1);
  const unsigned connections = fake.service().connection_count();
  ASSERT_TRUE(tunelark_playback_session_start(session));
  ASSERT_TRUE(tunelark_playback_session_set_track(session, "t", nullptr));
  for (int i = 0; i < 3; ++i)
    tunelark_playback_session_free_audio(session, tunelark_playback_session_get_audio(session, 4096));
  EXPECT_EQ(fake.service().connection_count() - connections, 1u);
  const auto ranges = fake.requests_of("getEA");
  ASSERT_EQ(ranges.size(), 3u);
  EXPECT_EQ(ranges[1].connection, ranges[0].connection);
  EXPECT_NE(ranges[2].connection, ranges[1].connection);
  EXPECT_EQ(fake.requests_of("getTrackPlaybackInfos").back().connection, ranges[0].connection);
}

TEST_F(Session, FailedFetchGivesNothing) {
  fake.set_media(std::vector<uint8_t>(10000, 7), 0.0);
  fake.fail_ranges_from(1);
  ASSERT_TRUE(tunelark_playback_session_start(session));
  ASSERT_TRUE(tunelark_playback_session_set_track(session, "t", nullptr));
  TunelarkAudioChunk *chunk = tunelark_playback_session_get_audio(session, 4096);
  ASSERT_NE(chunk, nullptr);
  tunelark_playback_session_free_audio(session, chunk);
  EXPECT_EQ(tunelark_playback_session_get_audio(session, 4096), nullptr);
  EXPECT_EQ(session->position, 4096);
}

// A range longer than asked for, or one that would carry the position past the largest int,
// ends the stream and leaves the position where it was.
TEST_F(Session, OversizedRangeOrPositionOverflowEndsTheStream) {
  ASSERT_TRUE(tunelark_playback_session_start(session));
  ASSERT_TRUE(tunelark_playback_session_set_track(session, "t", nullptr));
  const auto range_of = [this](size_t bytes) {
    gchar *encoded = g_base64_encode(std::vector<guchar>(bytes, 7).data(), bytes);
    fake.service().on_operation(
        "getEA", tunelark::test::soap_response("<p:getEAResponse xmlns:p=\"urn:tunelarkdirectplayback\"><r>" +
                                               std::string(encoded) + "</r></p:getEAResponse>"));
    g_free(encoded);
  };
  struct Case {
    size_t answered;
    int position;
    bool accepted;
  };
  for (const Case &c :
       {Case{4096, 0, true}, Case{4097, 0, false}, Case{100, INT_MAX - 100, true}, Case{101, INT_MAX - 100, false}}) {
    range_of(c.answered);
    session->position = c.position;
    TunelarkAudioChunk *chunk = tunelark_playback_session_get_audio(session, 4096);
    EXPECT_EQ(chunk != nullptr, c.accepted) << c.answered << " at " << c.position;
    EXPECT_EQ(session->position, c.accepted ? c.position + int(c.answered) : c.position);
    tunelark_playback_session_free_audio(session, chunk);
  }
}

// The texts of a captured request's parameters (the children of its operation element), in the
// order they were sent.
std::vector<std::string> parameters_of(const tunelark::test::HttpRequest &request, const std::string &operation) {
  const std::size_t start = request.body.find('>', request.body.find(":" + operation)) + 1;
  static const std::regex parameter("^<([A-Za-z]\\w*)[^>]*>([^<]*)</\\1>");
  std::vector<std::string> values;
  std::smatch match;
  std::string rest = request.body.substr(start);
  while (std::regex_search(rest, match, parameter)) {
    values.push_back(match[2]);
    rest = match.suffix();
  }
  return values;
}

// Every playback request carries its values in wire order: the session's credentials where each
// belongs, the track, the stream chosen and the range asked for.
TEST_F(Session, RequestValuesInWireOrder) {
  fake.set_media(std::vector<uint8_t>(5000, 7), 0.0);
  ASSERT_TRUE(tunelark_playback_session_start(session));
  ASSERT_TRUE(tunelark_playback_session_set_track(session, "track-9", "station-4"));
  tunelark_playback_session_free_audio(session, tunelark_playback_session_get_audio(session, 4096));
  tunelark_set_metering_soap(fake.client()->metering_soap.get());
  for (const char *station : {static_cast<const char *>(nullptr), "station-4"}) {
    TunelarkMeteringInfo *info =
        tunelark_metering_info_new("member", "cob", station, "track-9", 30, "KBF MP3", 128, "sivra520", "key");
    EXPECT_TRUE(tunelark_log_metering_info(info));
    tunelark_metering_info_free(info);
  }
  EXPECT_TRUE(tunelark_playback_session_end(std::exchange(session, nullptr)));

  using Values = std::vector<std::string>;
  const struct {
    const char *operation;
    Values values;
  } cases[] = {
      {"startPlaybackSession", {"member", "cob", "secret", "sivra520", "key"}},
      {"getTrackPlaybackInfos", {"track-9", "member", "cob", "sess-1", "key"}},
      {"getEA", {"track-9", "member", "sess-1", "cob", "0", "4096", "1", "KBF MP3", "128", "key"}},
      {"endPlaybackSession", {"member", "sivra520", "sess-1", "key"}},
      {"logMeteringInfo", {"member", "cob", "track-9", "1001", "30", "KBF MP3", "128", "sivra520", "key"}},
      {"logMeteringInfoForStationTrackPlay",
       {"member", "cob", "station-4", "track-9", "1002", "30", "KBF MP3", "128", "sivra520", "key"}},
  };
  for (const auto &c : cases) {
    const auto requests = fake.requests_of(c.operation);
    ASSERT_EQ(requests.size(), 1u) << c.operation;
    EXPECT_EQ(parameters_of(requests[0], c.operation), c.values) << c.operation;
  }
}

// Plays are reported once each: a station's track with 1002 on the station operation, a plain
// track with 1001; no metering context, no call.
TEST_F(Session, MeteringOperationsAndActionIds) {
  ASSERT_TRUE(tunelark_playback_session_start(session));
  EXPECT_EQ(tunelark_playback_session_metering_info(session, 0), nullptr);
  EXPECT_EQ(tunelark_playback_session_metering_info(nullptr, 5), nullptr);

  TunelarkMeteringInfo *info =
      tunelark_metering_info_new("member", "cob", nullptr, "t1", 30, "KBF MP3", 128, "sivra520", "key");
  tunelark_set_metering_soap(nullptr);
  EXPECT_FALSE(tunelark_log_metering_info(info));
  EXPECT_TRUE(fake.requests_of("logMeteringInfo").empty());

  tunelark_set_metering_soap(fake.client()->metering_soap.get());
  EXPECT_TRUE(tunelark_log_metering_info(info));
  tunelark_metering_info_free(info);
  info = tunelark_metering_info_new("member", "cob", "station-4", "t2", 12, "KBF WMA", 64, "sivra520", "key");
  EXPECT_TRUE(tunelark_log_metering_info(info));
  tunelark_metering_info_free(info);

  const auto plain = fake.requests_of("logMeteringInfo");
  const auto station = fake.requests_of("logMeteringInfoForStationTrackPlay");
  ASSERT_EQ(plain.size(), 1u);
  ASSERT_EQ(station.size(), 1u);
  EXPECT_EQ(FakePlayback::text_field(plain[0], "actionId"), "1001");
  EXPECT_EQ(FakePlayback::field(plain[0], "playtime"), 30);
  EXPECT_EQ(FakePlayback::text_field(station[0], "actionId"), "1002");
  EXPECT_EQ(FakePlayback::text_field(station[0], "stationId"), "station-4");
}

// Ending reports the service's answer, frees the session after a failed call too, and makes no
// call without a session id.
TEST_F(Session, EndingTable) {
  ASSERT_TRUE(tunelark_playback_session_start(session));
  EXPECT_TRUE(tunelark_playback_session_end(std::exchange(session, nullptr)));

  fake.service().on_operation("endPlaybackSession", tunelark::test::soap_fault("SOAP-ENV:Client", "bad session"));
  session = tunelark_playback_session_new(soap, "key", "cob", "member", "secret");
  ASSERT_TRUE(tunelark_playback_session_start(session));
  EXPECT_FALSE(tunelark_playback_session_end(std::exchange(session, nullptr)));
  EXPECT_EQ(fake.requests_of("endPlaybackSession").size(), 2u);

  EXPECT_FALSE(tunelark_playback_session_end(tunelark_playback_session_new(soap, "key", "cob", "m", "p")));
  EXPECT_EQ(fake.requests_of("endPlaybackSession").size(), 2u);
}

}  // namespace
