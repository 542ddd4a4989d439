// The play queue's shuffle and repeat modes as the menu's items and the now-playing panel's
// buttons switch them: one setter that also shows the new mode's banner.
#include "app/core/app_text.h"
#include "app/playlist/playlist.h"
#include "ui/banner.h"
#include "ui/pages/main_menu.h"

namespace {

enum class Mode { shuffle, repeat };

// The banner of each mode's values, by value.
constexpr const char *kShuffleBanners[] = {"plovan_shuffle_off", "plovan_shuffle_on"};
constexpr const char *kRepeatBanners[] = {"plovan_repeat_off", "plovan_repeat_one", "plovan_repeat_all"};

void set_mode(AppWidgets *app, Mode mode, int value) {
  if (app == nullptr)
    return;
  if (mode == Mode::shuffle) {
    playlist_set_shuffle(app, value != 0);
    banner_show_information(app_text(kShuffleBanners[value != 0]));
  } else {
    playlist_set_repeat(app, value);
    banner_show_information(app_text(kRepeatBanners[value]));
  }
}

}  // namespace

void interface_shuffle_off_activate(GtkMenuItem *, AppWidgets *app) {
  set_mode(app, Mode::shuffle, 0);
}

void interface_shuffle_on_activate(GtkMenuItem *, AppWidgets *app) {
  set_mode(app, Mode::shuffle, 1);
}

void interface_repeat_off_activate(GtkMenuItem *, AppWidgets *app) {
  set_mode(app, Mode::repeat, PLAYLIST_REPEAT_OFF);
}

void interface_repeat_one_activate(GtkMenuItem *, AppWidgets *app) {
  set_mode(app, Mode::repeat, PLAYLIST_REPEAT_ONE);
}

void interface_repeat_all_activate(GtkMenuItem *, AppWidgets *app) {
  set_mode(app, Mode::repeat, PLAYLIST_REPEAT_ALL);
}

void interface_shuffle_clicked(GtkWidget *, AppWidgets *app) {
  set_mode(app, Mode::shuffle, !playlist_get_shuffle());
}

void interface_repeat_clicked(GtkWidget *, AppWidgets *app) {
  set_mode(app, Mode::repeat, (playlist_get_repeat() + 1) % (PLAYLIST_REPEAT_ALL + 1));
}
