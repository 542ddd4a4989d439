#include "platform/playback/playback.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "tests/support/peers/main_loop.h"

namespace {

using namespace tunelark::test;

// What the program's side heard.
struct Heard {
  // on_answer holds it while it writes. The test with a second thread takes it too before reading;
  // the others read without it, on the thread that runs the main loop.
  std::mutex mutex;
  std::vector<std::pair<pb_state_e, std::string>> answers;  // granted state, error
  // Filled together with `answers`, so the same index belongs to the same answer.
  std::vector<pb_req_t *> answered;
  std::vector<std::pair<pb_state_e, pb_req_t *>> asked;
  GThread *thread = nullptr;  // where the last callback ran
};

// A null error is stored as an empty string, so a grant compares equal to {state, ""}.
void on_answer(pb_playback_t *, pb_state_e granted, const char *error, pb_req_t *req, void *data) {
  auto *heard = static_cast<Heard *>(data);
  std::lock_guard lock(heard->mutex);
  heard->answers.emplace_back(granted, error != nullptr ? error : "");
  heard->answered.push_back(req);
  heard->thread = g_thread_self();
}

// The request is kept because the test has to end it itself.
void on_ask(pb_playback_t *, pb_state_e state, pb_req_t *req, void *data) {
  auto *heard = static_cast<Heard *>(data);
  heard->asked.emplace_back(state, req);
  heard->thread = g_thread_self();
}

class PlaybackStandin : public ::testing::Test {
 protected:
  void SetUp() override {
    connection_ = dbus_bus_get(DBUS_BUS_SESSION, nullptr);
    ASSERT_NE(connection_, nullptr);
    // The log outlives a single object. Without this, entries from an earlier test would shift the
    // indexes that the tests use.
    pb_standin_log_clear();
    pb_ = pb_playback_new(connection_, PB_CLASS_MEDIA, PB_STATE_STOP, on_ask, &heard_);
    ASSERT_NE(pb_, nullptr);
  }
  void TearDown() override {
    pb_playback_destroy(pb_);
    // The main loop runs once more after the destroy, and only then must the object count be zero.
    spin_for(20);
    EXPECT_EQ(pb_standin_objects(), 0);
    if (connection_ != nullptr)
      dbus_connection_unref(connection_);
  }

  // Reduces the log to its event kinds, in order, so a whole sequence can be compared at once.
  std::vector<PbStandinEvent> events() {
    std::vector<PbStandinEvent> seen;
    for (const PbStandinLogEntry &entry : pb_standin_log())
      seen.push_back(entry.event);
    return seen;
  }

  DBusConnection *connection_ = nullptr;
  // A test that destroys the object itself sets this to null, so TearDown does not destroy it
  // twice.
  pb_playback_t *pb_ = nullptr;
  Heard heard_;
};

TEST_F(PlaybackStandin, GrantsOnceOnTheMainLoop) {
  pb_req_t *req = pb_playback_req_state(pb_, PB_STATE_PLAY, on_answer, &heard_);
  ASSERT_NE(req, nullptr);
  EXPECT_TRUE(heard_.answers.empty()) << "answered before the main loop ran";
  ASSERT_TRUE(spin_until([&] { return !heard_.answers.empty(); }));
  // Keeps the loop running after the first answer, so that a second one would be caught by the
  // size check.
  spin_for(20);
  ASSERT_EQ(heard_.answers.size(), 1u);
  EXPECT_EQ(heard_.answers[0], std::make_pair(PB_STATE_PLAY, std::string()));
  EXPECT_EQ(heard_.answered[0], req);
  EXPECT_EQ(heard_.thread, g_thread_self());
  pb_playback_req_completed(pb_, req);
  pb_playback_req_completed(pb_, req);  // a second end is ignored
  auto log = pb_standin_log();
  // Three entries although the request was ended twice: the repeated completion is not logged.
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(events(), (std::vector{PbStandinEvent::requested, PbStandinEvent::answered, PbStandinEvent::completed}));
  EXPECT_EQ(log[1].state, PB_STATE_PLAY);
}

TEST_F(PlaybackStandin, ATestMakesTheNextAnswerAnError) {
  // Applies to one answer only: the first request is refused with this text and a state of NONE,
  // and the second is granted as usual.
  pb_standin_fail_next("busy");
  pb_req_t *refused = pb_playback_req_state(pb_, PB_STATE_PLAY, on_answer, &heard_);
  pb_req_t *granted = pb_playback_req_state(pb_, PB_STATE_PLAY, on_answer, &heard_);
  ASSERT_TRUE(spin_until([&] { return heard_.answers.size() == 2; }));
  EXPECT_EQ(heard_.answers[0], std::make_pair(PB_STATE_NONE, std::string("busy")));
  EXPECT_EQ(heard_.answers[1], std::make_pair(PB_STATE_PLAY, std::string()));
  pb_playback_req_discarded(pb_, refused, "Request failed");
  pb_playback_req_completed(pb_, granted);
  auto log = pb_standin_log();
  // Two requests, two answers, then the discard at index 4 and the completion at index 5. Entry 0
  // is the refused request, so entries 0 and 4 must name the same one.
  ASSERT_EQ(log.size(), 6u);
  EXPECT_EQ(log[4].event, PbStandinEvent::discarded);
  EXPECT_EQ(log[4].reason, "Request failed");
  EXPECT_EQ(log[4].request, log[0].request);
}

TEST_F(PlaybackStandin, ARequestEndedBeforeItsAnswerGetsNone) {
  pb_req_t *req = pb_playback_req_state(pb_, PB_STATE_STOP, on_answer, &heard_);
  // The main loop has not run since the request, so its answer is still waiting and must be
  // dropped.
  pb_playback_req_completed(pb_, req);
  spin_for(50);
  EXPECT_TRUE(heard_.answers.empty());
  EXPECT_EQ(events(), (std::vector{PbStandinEvent::requested, PbStandinEvent::completed}));
}

TEST_F(PlaybackStandin, ThePolicyAsksForAStateAndHearsTheReason) {
  EXPECT_EQ(pb_standin_ask_state(PB_STATE_PLAY), 1);
  ASSERT_TRUE(spin_until([&] { return !heard_.asked.empty(); }));
  EXPECT_EQ(heard_.asked[0].first, PB_STATE_PLAY);
  EXPECT_EQ(heard_.thread, g_thread_self());
  pb_playback_req_discarded(pb_, heard_.asked[0].second, "Play request from manager not allowed\n");
  auto log = pb_standin_log();
  // A question from the policy is logged as asked, not requested, and the discard keeps the state
  // and the reason unchanged, down to the newline.
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].event, PbStandinEvent::asked);
  EXPECT_EQ(log[1].event, PbStandinEvent::discarded);
  EXPECT_EQ(log[1].state, PB_STATE_PLAY);
  EXPECT_EQ(log[1].reason, "Play request from manager not allowed\n");
}

TEST_F(PlaybackStandin, HeldAnswersWaitUntilReleased) {
  pb_standin_hold_answers(true);
  pb_playback_req_state(pb_, PB_STATE_PLAY, on_answer, &heard_);
  spin_for(50);
  EXPECT_TRUE(heard_.answers.empty());
  pb_standin_hold_answers(false);
  EXPECT_TRUE(spin_until([&] { return heard_.answers.size() == 1; }));
}

// Destroying the object drops its waiting answers, held ones included, and its open requests.
TEST_F(PlaybackStandin, NoCallbackRunsAfterDestroy) {
  pb_playback_req_state(pb_, PB_STATE_PLAY, on_answer, &heard_);
  pb_standin_ask_state(PB_STATE_STOP);
  // Holding starts after the first request, so the destroy meets an ordinary waiting answer, a
  // waiting question and a held answer.
  pb_standin_hold_answers(true);
  pb_playback_req_state(pb_, PB_STATE_PLAY, on_answer, &heard_);
  pb_playback_destroy(pb_);
  pb_ = nullptr;
  // Lifting the hold gives a surviving held answer the chance to run, and it leaves the switch off
  // for later tests.
  pb_standin_hold_answers(false);
  spin_for(50);
  EXPECT_TRUE(heard_.answers.empty());
  EXPECT_TRUE(heard_.asked.empty());
}

// Creating and requesting give null when the connection or object is null. The last two calls only
// have to return.
TEST(PlaybackStandinObject, NeedsAConnection) {
  EXPECT_EQ(pb_playback_new(nullptr, PB_CLASS_MEDIA, PB_STATE_STOP, nullptr, nullptr), nullptr);
  EXPECT_EQ(pb_playback_req_state(nullptr, PB_STATE_PLAY, nullptr, nullptr), nullptr);
  pb_playback_req_completed(nullptr, nullptr);
  pb_playback_destroy(nullptr);
}

// The transport thread asks while the main loop answers and the program ends the requests: each
// is answered exactly once, on the main loop, and nothing is touched after it is gone.
TEST_F(PlaybackStandin, RequestsFromAnotherThreadAreAnsweredOnce) {
  constexpr int count = 200;
  std::atomic<bool> done{false};
  // A jthread joins when it is destroyed, so a failed assertion below still waits for the thread
  // before the fixture tears down the object it uses.
  std::jthread transport([&] {
    for (int i = 0; i < count; ++i) {
      pb_req_t *req = pb_playback_req_state(pb_, i % 2 ? PB_STATE_PLAY : PB_STATE_STOP, on_answer, &heard_);
      if (i % 3 == 0)
        pb_playback_req_completed(pb_, req);  // before or after its answer
    }
    done = true;
  });
  ASSERT_TRUE(spin_until([&] {
    if (!done)
      return false;
    std::lock_guard lock(heard_.mutex);
    // Multiples of 3 from 0 to 198 make 67 requests that are ended early and may go unanswered.
    // The other 133 must be answered, and 200 - 66 - 1 = 133.
    return heard_.answers.size() >= static_cast<size_t>(count) - count / 3 - 1;
  }));
  transport.join();
  spin_for(50);
  std::lock_guard lock(heard_.mutex);
  // Requests ended early may still have been answered first, so any count up to 200 is valid.
  EXPECT_LE(heard_.answers.size(), static_cast<size_t>(count));
  EXPECT_EQ(heard_.thread, g_thread_self());
  int answered = 0;
  for (const PbStandinLogEntry &entry : pb_standin_log())
    answered += entry.event == PbStandinEvent::answered;
  // Each answer in the log must match one callback, so none was lost on the way or delivered
  // twice.
  EXPECT_EQ(answered, static_cast<int>(heard_.answers.size()));
}

}  // namespace
