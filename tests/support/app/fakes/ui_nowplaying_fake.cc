// Recording fake of ui_nowplaying: the now-playing posts and the handlers the main window connects
// or calls (each recorded by its name; the volume getter returns the "nowplaying_get_volume"
// result, 0 unless set).
#include "tests/support/app/fake_calls.h"
#include "ui/nowplaying.h"

using tunelark::test::fake_record;
using tunelark::test::fake_text;

// A null didl reads "NULL", which tells a cleared track from an empty string.
void nowplaying_post_media_changed(AppWidgets *, const char *didl) {
  fake_record("nowplaying_post_media_changed", {fake_text(didl)});
}

// The state is logged as its number, so expected texts need the enumerator's value and not its
// name.
void nowplaying_update_buttons(AppWidgets *, RendererState state) {
  fake_record("nowplaying_update_buttons", {std::to_string(state)});
}

// Seconds are logged unformatted: 75 reads "nowplaying_set_position(75)", not a clock time.
void nowplaying_set_position(AppWidgets *, int seconds) {
  fake_record("nowplaying_set_position", {std::to_string(seconds)});
}

void nowplaying_tick(AppWidgets *) {
  fake_record("nowplaying_tick");
}

void nowplaying_set_mute(AppWidgets *, gboolean mute) {
  fake_record("nowplaying_set_mute", {std::to_string(mute)});
}

// The rating is passed through without a range check, so the log shows exactly what the caller
// sent.
void nowplaying_set_rating(AppWidgets *, int rating) {
  fake_record("nowplaying_set_rating", {std::to_string(rating)});
}

void nowplaying_show_rating(AppWidgets *, gboolean show) {
  fake_record("nowplaying_show_rating", {std::to_string(show)});
}

// Setting and showing the volume are logged under separate names, so a test can tell which path
// was taken. Neither changes what nowplaying_get_volume returns.
void nowplaying_set_volume(AppWidgets *, int volume) {
  fake_record("nowplaying_set_volume", {std::to_string(volume)});
}

void nowplaying_show_volume(AppWidgets *, int volume) {
  fake_record("nowplaying_show_volume", {std::to_string(volume)});
}

void nowplaying_art_fullscreen(AppWidgets *) {
  fake_record("nowplaying_art_fullscreen");
}

namespace {

// Shortens the handlers below, which log no arguments: each entry is the name followed by "()".
void record(const char *name) {
  fake_record(name);
}

}  // namespace

// The widget is dropped, so the log shows which handler ran but not which control emitted the
// signal.
void nowplaying_prev(GtkWidget *, AppWidgets *) { record("nowplaying_prev"); }
void nowplaying_play_pause_clicked(GtkWidget *, AppWidgets *) { record("nowplaying_play_pause_clicked"); }
void nowplaying_stop(GtkWidget *, AppWidgets *) { record("nowplaying_stop"); }
void nowplaying_next(GtkWidget *, AppWidgets *) { record("nowplaying_next"); }
void nowplaying_mute_clicked(GtkWidget *, AppWidgets *) { record("nowplaying_mute_clicked"); }
// The new volume is not read from the widget, so a test checks only that the handler was reached.
void nowplaying_volume_changed(GtkWidget *, AppWidgets *) { record("nowplaying_volume_changed"); }
void nowplaying_position_moved(GtkWidget *, AppWidgets *) { record("nowplaying_position_moved"); }
void nowplaying_position_released(GtkWidget *, AppWidgets *) { record("nowplaying_position_released"); }
void nowplaying_art_button_press(GtkWidget *, AppWidgets *) { record("nowplaying_art_button_press"); }
// Left out of the log, so reading the volume adds no entries to the calls a test compares.
int nowplaying_get_volume(AppWidgets *) {
  return tunelark::test::fake_result("nowplaying_get_volume", 0);
}
void nowplaying_art_thumbnail(AppWidgets *) { record("nowplaying_art_thumbnail"); }
// The flag is kept because it separates the two ways in: 1 for a key, 0 otherwise.
void nowplaying_art_clicked(AppWidgets *, gboolean from_key) {
  fake_record("nowplaying_art_clicked", {std::to_string(from_key)});
}
void nowplaying_art_prev(AppWidgets *) { record("nowplaying_art_prev"); }
void nowplaying_art_next(AppWidgets *) { record("nowplaying_art_next"); }
