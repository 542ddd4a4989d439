// The album's review, shown in place of the album page.
#include <string>

#include "app/core/app_record.h"
#include "app/core/bounded_text.h"
#include "app/core/didl.h"
#include "client/metadata.h"
#include "ui/banner.h"
#include "ui/interface.h"
#include "ui/pages/page_support.h"
#include "ui/window/window_table.h"
#include "ui/window_handlers.h"

namespace {

// The review label's height as the window makes it; a longer review makes it taller.
constexpr int kReviewMinHeight = 100, kReviewWidth = 683;

// The album page again in place of the review, with the keys and the skin of the pages.
void leave_review(AppWidgets *app) {
  interface_review_put_back(app);
  interface_page_skin(app, PageSkin::pages, false);
}

// Fetches the review of `album_id` and shows it; false when there is none to show.
bool show_review(AppWidgets *app, const char *album_id) {
  if (album_id == nullptr || app->tunelark == nullptr)
    return false;
  char *author = nullptr, *review = nullptr;
  tunelark_direct_get_album_review(app->tunelark, album_id, &author, &review);
  pages::Text owned_author(author), owned_review(review);
  if (review == nullptr) {
    if (author == nullptr)
      banner_show_information("Review not available");
    return false;
  }
  if (author != nullptr)
    pages::set_label(app->review_author_label, format_bounded("Reviewed by: %s", author, 128).c_str());
  pages::move_page(app, app->album_page, window::album_page_hidden_x);
  pages::move_page(app, app->review_page, window::album_page_x);
  pages::set_label(app->review_title_label, pages::label_text(app->album_name_label).c_str());
  pages::set_long_text(app->review_text_label, review, kReviewMinHeight, kReviewWidth);
  if (app->review_content != nullptr)
    gtk_widget_show_all(app->review_content);
  return true;
}

}  // namespace

void interface_review_button_clicked(GtkWidget *, AppWidgets *app) {
  if (app == nullptr)
    return;
  // The album the page shows, which the current item may have left since the page was filled.
  pages::Text album_id = pages::shown_item_id(app->album_page_filled, app->album_page_id, didl_get_album_id);
  interface_page_skin(app, PageSkin::review, false);
  app->review_shown = TRUE;
  if (!show_review(app, album_id.get()))
    leave_review(app);
}

gboolean interface_review_title_released(GtkWidget *, GdkEventButton *, AppWidgets *app) {
  if (app != nullptr)
    leave_review(app);
  return FALSE;
}
