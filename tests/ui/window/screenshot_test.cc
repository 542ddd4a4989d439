// The window with the skin the build drew, saved for a person to look at: the four views and the
// review and sub-list pages in their places (build-test/artifacts/window-*.png).
#include <string>

#include "platform/hildon/hildon_program.h"
#include "platform/theme/platform_theme.h"
#include "tests/ui/window/window_fixture.h"
#include "ui/interface.h"
#include "ui/widgets/plovan_label.h"

namespace window_test {
namespace {

using namespace gtk_test;

// The stock widgets (the lists' empty rows among them) wear the platform theme, as in the
// program; it must be a default resource file before the toolkit starts.
const bool theme_added = [] {
  g_setenv("TUNELARK_PLATFORM_THEME", TUNELARK_PLATFORM_THEME_SOURCE, TRUE);
  platform_theme_add_default();
  return true;
}();

class Screenshots : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    g_setenv("TUNELARK_SKIN_DIR", TUNELARK_BUILD_SKIN_DIR, TRUE);
    gtk_icon_theme_prepend_search_path(gtk_icon_theme_get_default(), TUNELARK_BUILD_ICON_DIR);
    build();
    // As at start-up: the resource file is read after the build, and the skin is applied again
    // when the window comes to the top.
    gtk_rc_parse((std::string(TUNELARK_BUILD_SKIN_DIR) + "/tunelark.rc").c_str());
    hildon_program_set_topmost_for_test(FALSE);
    hildon_program_set_topmost_for_test(TRUE);
    add_rows(4);
    interface_init_view(app_);
    finish_slides();
  }
  void text(GtkWidget *label, const char *words) { plovan_label_set_text(PLOVAN_LABEL(label), words); }
  // Slides to `view` as the strip buttons do, and saves what the window shows.
  void save(void (*slide)(AppWidgets *, int), int step, const char *name) {
    if (slide != nullptr)
      slide(app_, step);
    finish_slides();
    gtk_widget_queue_draw(app_->main_window);
    settle();
    save_screenshot(app_->main_window, name);
  }
};

TEST_F(Screenshots, TheFourViewsAndTheStandInPages) {
  text(app_->title_label, "Harbour Lights");
  text(app_->album_label, "Northern Tides");
  text(app_->artist_label, "The Lanterns");
  text(app_->album_artist_label, "The Lanterns");
  text(app_->album_name_label, "Northern Tides");
  text(app_->artist_name_label, "The Lanterns");
  save(nullptr, 0, "window-browse.png");
  save(interface_show_view_playing, 100, "window-playing.png");
  save(interface_show_view_album, 100, "window-album.png");
  save(interface_show_view_artist, 100, "window-artist.png");

  text(app_->review_title_label, "Northern Tides");
  text(app_->review_author_label, "Reviewed by: Morwenna Hale");
  text(app_->review_text_label, "Quiet, patient and often beautiful: the band's third record trades the brass of "
                                "its debut for two guitars, a harmonium and a great deal of air.");
  gtk_fixed_move(GTK_FIXED(app_->canvas), app_->review_page, 1156, 41);
  gtk_fixed_move(GTK_FIXED(app_->canvas), app_->album_page, 3500, 41);
  interface_page_skin(app_, PageSkin::review, false);
  save(interface_show_view_album, -100, "window-review.png");

  text(app_->sublist_title_label, "The Lanterns");
  text(app_->sublist_heading_label, "Main Release");
  gtk_fixed_move(GTK_FIXED(app_->canvas), app_->sublist_page, 1911, 41);
  gtk_fixed_move(GTK_FIXED(app_->canvas), app_->artist_page, 4300, 41);
  interface_artist_list_frame(app_);
  save(interface_show_view_artist, 100, "window-sublist.png");
  g_unsetenv("TUNELARK_SKIN_DIR");
}

}  // namespace
}  // namespace window_test
