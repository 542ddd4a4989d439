// The coalescing rule: what stays pending when a request is added.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "app/renderer/renderer_queue.h"

namespace {

using Codes = std::vector<RendererRequestCode>;

// Joins the codes' table names with spaces, so that a failed comparison reads as words. Each code
// must have a row, as the lookup's result is dereferenced unchecked.
std::string names(const Codes &codes) {
  std::string text;
  for (RendererRequestCode code : codes) {
    text += std::string(text.empty() ? "" : " ") + renderer_code(code)->name;
  }
  return text;
}

struct CoalesceCase {
  const char *name;
  Codes pending;
  RendererRequestCode added;
  Codes after;  // the pending list once the new request is appended
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// CoalesceCase; without it a failing case prints as raw bytes.
void PrintTo(const CoalesceCase &c, std::ostream *out) {
  *out << c.name;
}

class CoalesceTest : public testing::TestWithParam<CoalesceCase> {};

// Builds the pending queue, coalesces it against the new request, then appends that request
// itself. With STOP, SET_MEDIA, PLAY pending and SET_MEDIA added, four requests are created, two
// are freed, and STOP, SET_MEDIA remain.
TEST_P(CoalesceTest, PendingAfterAdding) {
  const CoalesceCase &c = GetParam();
  // Taken before the first request is made, so that requests alive from elsewhere do not count.
  int live_before = renderer_request_live_count();
  std::deque<RendererRequest *> queue;
  for (RendererRequestCode code : c.pending) {
    queue.push_back(renderer_request_new(code, {.text1 = "TunelarkOnline"}));
  }
  RendererRequest *added = renderer_request_new(c.added, {.text1 = "TunelarkOnline"});
  // The new request must not be in the queue yet: the rule looks at the older ones, and a
  // same-code rule could remove it too.
  renderer_queue_coalesce(queue, added);
  queue.push_back(added);
  Codes after;
  for (RendererRequest *request : queue) {
    after.push_back(request->code);
  }
  EXPECT_EQ(names(after), names(c.after));
  // A request dropped from the queue but not freed would make the difference larger than the
  // queue.
  EXPECT_EQ(renderer_request_live_count() - live_before, static_cast<int>(queue.size())) << "removed ones are freed";
  // The queue holds plain pointers, so the survivors are freed by hand.
  for (RendererRequest *request : queue) {
    renderer_request_free(request);
  }
}

constexpr auto PLAY = RENDERER_REQ_PLAY;
constexpr auto PLAY_SONG = RENDERER_REQ_PLAY_SONG;
constexpr auto STOP = RENDERER_REQ_STOP;
constexpr auto PAUSE = RENDERER_REQ_PAUSE;
constexpr auto SEEK = RENDERER_REQ_SEEK;
constexpr auto SET_MEDIA = RENDERER_REQ_SET_MEDIA;
constexpr auto LOAD = RENDERER_REQ_LOAD_METADATA;
constexpr auto NEXT_INFO = RENDERER_REQ_NEXT_INFO;
constexpr auto MUTE = RENDERER_REQ_MUTE;
constexpr auto VOLUME = RENDERER_REQ_VOLUME;
constexpr auto RATE = RENDERER_REQ_RATE;
constexpr auto REPORT = RENDERER_REQ_REPORT;
constexpr auto CLEAR = RENDERER_REQ_CLEAR_VIEW;

// Survivors keep their relative order and the new request is last. Where a row's lists look alike,
// as when VOLUME joins a queue ending in VOLUME, the older one was still replaced: five requests
// are made and four remain.
const CoalesceCase cases[] = {
    {"one_tap_keeps_its_order", {STOP, SET_MEDIA}, PLAY, {STOP, SET_MEDIA, PLAY}},
    {"second_set_media_replaces_first_and_play", {STOP, SET_MEDIA, PLAY}, SET_MEDIA, {STOP, SET_MEDIA}},
    {"stop_and_set_media_keep_each_other", {SET_MEDIA, PLAY, PAUSE}, STOP, {SET_MEDIA, STOP}},
    {"stop_removes_what_follows_it", {PLAY, PLAY_SONG, PAUSE, SEEK, NEXT_INFO, STOP}, STOP, {STOP}},
    {"play_removes_play_song_pause_seek_next", {STOP, PLAY_SONG, PAUSE, SEEK, NEXT_INFO}, PLAY, {STOP, PLAY}},
    {"load_metadata_replaces_only_older_load", {LOAD, PLAY, STOP}, LOAD, {PLAY, STOP, LOAD}},
    {"load_metadata_survives_set_media", {LOAD}, SET_MEDIA, {LOAD, SET_MEDIA}},
    {"volume_keeps_stop_change_and_play", {STOP, SET_MEDIA, PLAY, VOLUME}, VOLUME, {STOP, SET_MEDIA, PLAY, VOLUME}},
    {"mute_replaces_only_mute", {MUTE, RATE, REPORT, STOP}, MUTE, {RATE, REPORT, STOP, MUTE}},
    {"volume_keeps_rating_and_report", {RATE, REPORT, MUTE}, VOLUME, {RATE, REPORT, MUTE, VOLUME}},
    {"report_stays_through_play_and_stop", {REPORT, PLAY}, STOP, {REPORT, STOP}},
    {"report_removes_nothing", {REPORT, PLAY, STOP}, REPORT, {REPORT, PLAY, STOP, REPORT}},
    {"rate_removes_nothing", {RATE, VOLUME}, RATE, {RATE, VOLUME, RATE}},
    {"clear_view_keeps_mute_volume_rate_report",
     {STOP, SET_MEDIA, LOAD, PLAY, MUTE, VOLUME, RATE, REPORT, CLEAR},
     CLEAR,
     {MUTE, VOLUME, RATE, REPORT, CLEAR}},
};

// The case's name becomes part of the test's name, so it must be unique and use only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Rule, CoalesceTest, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<CoalesceCase> &info) { return info.param.name; });

// Codes run from 0 without gaps, and each row must carry the code it is looked up by; the values
// just outside, -1 and the count itself, must give null.
TEST(RequestTable, EveryCodeHasItsRow) {
  for (int code = 0; code < renderer_request_code_count; code++) {
    ASSERT_NE(renderer_code(code), nullptr);
    EXPECT_EQ(renderer_code(code)->code, code);
  }
  EXPECT_EQ(renderer_code(-1), nullptr);
  EXPECT_EQ(renderer_code(renderer_request_code_count), nullptr);
}

}  // namespace
