// Recording fake of ui_screens: the now-playing posts and the navigation.
#include "tests/support/app/fake_calls.h"
#include "ui/interface.h"
#include "ui/nowplaying.h"

using tunelark::test::fake_record;
using tunelark::test::fake_text;

// The widgets pointer is left out of the record, here and below, so a test tells calls apart by
// name and arguments alone.
void nowplaying_post_media_changed(AppWidgets *, const char *didl) {
  fake_record("nowplaying_post_media_changed", {fake_text(didl)});
}

// The state is recorded as the number of its enumerator, so reordering RendererState changes the
// text a test must expect.
void nowplaying_update_buttons(AppWidgets *, RendererState state) {
  fake_record("nowplaying_update_buttons", {std::to_string(state)});
}

void nowplaying_set_position(AppWidgets *, int seconds) {
  fake_record("nowplaying_set_position", {std::to_string(seconds)});
}

void nowplaying_tick(AppWidgets *) {
  fake_record("nowplaying_tick");
}

// gboolean is an int, so TRUE reads "1" and FALSE "0"; another non-zero value would be recorded as
// it is.
void nowplaying_set_mute(AppWidgets *, gboolean mute) {
  fake_record("nowplaying_set_mute", {std::to_string(mute)});
}

void nowplaying_set_rating(AppWidgets *, int rating) {
  fake_record("nowplaying_set_rating", {std::to_string(rating)});
}

void nowplaying_show_rating(AppWidgets *, gboolean show) {
  fake_record("nowplaying_show_rating", {std::to_string(show)});
}

// The result is fixed: a caller never sees a refusal from this fake, and no volume is kept.
gboolean interface_volume_up(AppWidgets *) {
  fake_record("interface_volume_up");
  return TRUE;
}

gboolean interface_volume_down(AppWidgets *) {
  fake_record("interface_volume_down");
  return TRUE;
}

void interface_go_back(AppWidgets *) {
  fake_record("interface_go_back");
}

void interface_minimize_clicked(GtkWidget *, AppWidgets *) {
  fake_record("interface_minimize_clicked");
}

void interface_quit(AppWidgets *) {
  fake_record("interface_quit");
}

// Nothing is clamped: 130 is recorded as "130".
void nowplaying_set_volume(AppWidgets *, int volume) {
  fake_record("nowplaying_set_volume", {std::to_string(volume)});
}

void nowplaying_art_fullscreen(AppWidgets *) {
  fake_record("nowplaying_art_fullscreen");
}

gboolean interface_exit_clicked(GtkWidget *, AppWidgets *) {
  fake_record("interface_exit_clicked");
  return TRUE;
}
