// The album's review, shown in place of the album page.
#include <atomic>
#include <memory>
#include <string>
#include <utility>

#include "app/core/app_record.h"
#include "app/core/bounded_text.h"
#include "app/core/didl.h"
#include "client/metadata.h"
#include "ui/banner.h"
#include "ui/interface.h"
#include "ui/pages/page_support.h"
#include "ui/widgets/image_fetch.h"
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

// Shows the review by `author` (either may be NULL or empty); false when there is none to show.
bool show_review(AppWidgets *app, const char *author, const char *review) {
  const bool has_author = author != nullptr && *author != '\0';
  if (review == nullptr || *review == '\0') {
    if (!has_author)
      banner_show_information("Review not available");
    return false;
  }
  // Without an author, none rather than the previous review's.
  pages::set_label(app->review_author_label, has_author ? format_bounded("Reviewed by: %s", author, 128).c_str() : "");
  pages::move_page(app, app->album_page, window::album_page_hidden_x);
  pages::move_page(app, app->review_page, window::album_page_x);
  pages::set_label(app->review_title_label, pages::label_text(app->album_name_label).c_str());
  pages::set_long_text(app->review_text_label, review, kReviewMinHeight, kReviewWidth);
  // A review opens at its title, wherever the previous one was left.
  pages::scroll_to_top(app->review_scrollbar);
  if (app->review_content != nullptr)
    gtk_widget_show_all(app->review_content);
  return true;
}

// Asks the review page's worker for the review of `album_id`, which lands while the review is
// still wanted. The call goes out at once, beside an earlier album's still under way, whose review
// never lands.
void ask_for_review(AppWidgets *app, const char *album_id) {
  image_fetcher_of(app->review_page)->run_instead([app, client = app->tunelark, id = std::string(album_id)](const std::atomic<bool> &) -> JobDone {
    char *author = nullptr, *review = nullptr;
    tunelark_direct_get_album_review(client, id.c_str(), &author, &review);
    auto texts = std::make_shared<std::pair<pages::Text, pages::Text>>(author, review);
    return [app, texts] {
      gdk_threads_enter();
      if (app->review_shown && !show_review(app, texts->first.get(), texts->second.get()))
        leave_review(app);
      gdk_threads_leave();
    };
  });
}

}  // namespace

void interface_review_button_clicked(GtkWidget *, AppWidgets *app) {
  if (app == nullptr)
    return;
  // A tap made before the fill that follows the slide to the page is for the album the page was
  // opened for: filled later, the page would drop the review asked here for the album it showed.
  if (interface_take_due_album_fill(app))
    pages::fill_album_page(app);
  // The album the page shows, which the current item may have left since the page was filled.
  pages::Text album_id = pages::shown_item_id(app->album_page_filled, app->album_page_id, didl_get_album_id);
  interface_page_skin(app, PageSkin::review, false);
  app->review_shown = TRUE;
  if (album_id != nullptr && app->tunelark != nullptr && app->review_page != nullptr)
    ask_for_review(app, album_id.get());
  else
    leave_review(app);
}

void pages::forget_review(AppWidgets *app) {
  if (app->review_page != nullptr)
    image_fetcher_of(app->review_page)->drop();
  if (app->review_shown)
    leave_review(app);
}

gboolean interface_review_title_released(GtkWidget *, GdkEventButton *, AppWidgets *app) {
  if (app != nullptr)
    leave_review(app);
  return FALSE;
}
