// Recording fake of tunelark_app_playback. Results default to TRUE, volume 30, mute off.
#include "app/playback/login_state.h"
#include "app/playback/playback_glue.h"
#include "app/playback/playctl.h"
#include "app/playback/station_skips.h"
#include "app/playback/stunelark_playback.h"
#include "tests/support/app/fake_calls.h"

using tunelark::test::fake_record;
using tunelark::test::fake_result;

namespace {

// Records first and reads the result afterwards, so a hook that calls fake_set_result for this
// name already decides what this same call returns.
gboolean recorded(const char *name, const std::vector<std::string> &args = {}) {
  fake_record(name, args);
  return fake_result(name, TRUE);
}

}  // namespace

gboolean playctl_play(AppWidgets *) {
  return recorded("playctl_play");
}

gboolean playctl_stop(AppWidgets *) {
  return recorded("playctl_stop");
}

gboolean playctl_pause(AppWidgets *) {
  return recorded("playctl_pause");
}

// The offset is logged as given, without clamping: 90 reads "playctl_seek(90)".
gboolean playctl_seek(AppWidgets *, int seconds) {
  return recorded("playctl_seek", {std::to_string(seconds)});
}

gboolean playctl_set_mute(AppWidgets *, gboolean mute) {
  return recorded("playctl_set_mute", {std::to_string(mute)});
}

gboolean playctl_set_volume(AppWidgets *, int volume) {
  return recorded("playctl_set_volume", {std::to_string(volume)});
}

// Reading the volume is not recorded, and setting it has no effect here: after
// playctl_set_volume(50) this still answers 30 unless a test sets the result.
int playctl_get_volume() {
  return fake_result("playctl_get_volume", 30);
}

// Independent of playctl_set_mute in the same way; a test that needs mute on sets this result
// itself.
gboolean playctl_get_mute() {
  return fake_result("playctl_get_mute", FALSE);
}

gboolean stunelark_play_song(AppWidgets *) {
  return recorded("stunelark_play_song");
}

void stunelark_reset_play_counter() {
  fake_record("stunelark_reset_play_counter");
}

gboolean stunelark_is_skip_enabled() {
  return fake_result("stunelark_is_skip_enabled", TRUE);
}

void stunelark_station_skip(AppWidgets *) {
  fake_record("stunelark_station_skip");
}

// Answers 0 until a test sets the result; stunelark_set_login_state only records its argument and
// does not change this.
int server_get_login_state() {
  return fake_result("server_get_login_state", 0);
}

void stunelark_set_login_state(int state) {
  fake_record("stunelark_set_login_state", {std::to_string(state)});
}

void station_skips_create() {
  fake_record("station_skips_create");
}

void station_skips_destroy() {
  fake_record("station_skips_destroy");
}

gboolean stunelark_stop(AppWidgets *) {
  return recorded("stunelark_stop");
}

namespace {
// This pointer lies outside the shared fake state, so fake_reset does not clear it. A test that
// sets it should set it back to null before its widgets go away.
AppWidgets *glue_record = nullptr;  // the record stunelark_init would have kept (main thread)
}  // namespace

AppWidgets *stunelark_app() {
  return glue_record;
}

void stunelark_set_app(AppWidgets *widgets) {
  glue_record = widgets;
}

// Either pointer may be null, and then that value is skipped. The count can be set by a test, the
// maximum is fixed at 100.
void stunelark_get_play_count(int *count, int *maximum) {
  fake_record("stunelark_get_play_count");
  if (count != nullptr)
    *count = fake_result("stunelark_get_play_count", 30);
  if (maximum != nullptr)
    *maximum = 100;
}

// Only recorded, so a later stunelark_get_play_count does not report this count.
void stunelark_set_play_count(AppWidgets *, int count) {
  fake_record("stunelark_set_play_count", {std::to_string(count)});
}
