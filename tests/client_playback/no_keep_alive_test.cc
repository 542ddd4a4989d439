// A server that closes every connection after its answer, as one without keep-alive does, over a
// 100-ms round trip: every call opens a connection, the session's own among them, and the copies
// fetch beside them all the same.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>

#include "client/player.h"
#include "client/tunelark.h"
#include "tests/client_playback/fake_playback.h"
#include "tests/client_playback/plays.h"
#include "tests/support/link_proxy.h"
#include "tests/support/media/capture_test.h"
#include "tests/support/media/tone_media.h"

namespace {

using namespace std::chrono_literals;
using tunelark::test::play_timed;

constexpr long kRange = 4096;

class NoKeepAliveServer : public CaptureTest {
 protected:
  void SetUp() override {
    CaptureTest::SetUp();
    ASSERT_NE(player, nullptr);
    fake.service().set_keep_alive(false);
    fake.set_media(make_tone(ToneFormat::Mp3, 440, kTrackSeconds));
  }

  static constexpr double kTrackSeconds = 4.0;
  tunelark::test::LinkProxy link{100ms};
  FakePlayback fake{[this](std::uint16_t port) {
    link.set_target(port);
    return link.port();
  }};
  TunelarkPlayer *player = fake.client() ? fake.client()->player : nullptr;
};

// One range position answered 503 once in each play (a server shedding load for a moment): the
// range is asked again and every track is whole. A session's new connection is no sign that the
// copies hold it back here, so none of their calls is given up; had one been, and counted as an
// ask, that one failure would have ended the track early, with no message (4 of 6 tracks were).
TEST_F(NoKeepAliveServer, ARangeRefusedOnceLeavesEveryTrackWhole) {
  for (int play = 0; play < 6; ++play) {
    SCOPED_TRACE(play);
    fake.spoil_ranges(
        FakePlayback::RangeSpoiling{.spoil = FakePlayback::answer_with({.status = 503, .content_type = "", .body = ""}),
                                    .position = 3 * kRange,
                                    .times = 1});
    EXPECT_GT(play_timed(player, kTrackSeconds), 0) << "the track was cut short";
    EXPECT_EQ(fake.spoiled(), 1);
  }
}

}  // namespace
