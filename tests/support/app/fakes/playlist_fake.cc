// Recording fake of tunelark_app_playlist: the save and the emptying that sign-out asks for.
#include "app/playlist/playlist.h"
#include "tests/support/app/fake_calls.h"

void playlist_save(AppWidgets *) {
  tunelark::test::fake_record("playlist_save");
}

gboolean playlist_clear_later(AppWidgets *) {
  tunelark::test::fake_record("playlist_clear_later");
  return TRUE;
}
