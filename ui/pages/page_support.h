// What the album and artist pages share: the current item's description and its parts, label
// texts and the browser.
// Main thread, with the GDK lock held.
#pragma once

#include <gtk/gtk.h>

#include <memory>
#include <string>

struct AppWidgets;

namespace pages {

struct GFree {
  void operator()(void *text) const { g_free(text); }
};
using Text = std::unique_ptr<char, GFree>;

// The renderer's description of the current item; empty when there is none.
Text current_description();
// One part of `didl` read by a description accessor (didl_get_album, ...); empty when `didl` is
// empty or the part is missing or empty.
Text didl_part(const Text &didl, gboolean (*accessor)(const char *, char **));

// Whether a page filled (`filled`) for the item with id `filled_id` shows the item named `name`
// with id `id`: ids decide; an item without id is compared by its whole name with `name_label`.
bool shows_item(gboolean filled, const char *filled_id, GtkWidget *name_label, const Text &name, const Text &id);
// Remembers what a page was filled for.
void remember_item(char **filled_id, gboolean *filled, bool now_filled, const Text &id);
// The id of the item a page shows, for what it fetches later (a review, a list): the id it was
// filled for (none for an item without id), or the current item's part read by `accessor`
// while the page was never filled.
Text shown_item_id(gboolean filled, const char *filled_id, gboolean (*accessor)(const char *, char **));

// The selected row of the list `view` (NULL accepted), when it has one.
bool selected_row(GtkWidget *view, GtkTreeIter *iter);
// Whether a press falls on the selected row of `view`.
bool press_on_selected_row(GtkTreeView *view, const GdkEventButton *event);

// A PlovanLabel's text ("" for NULL) and setting it (nothing for a NULL label).
std::string label_text(GtkWidget *label);
void set_label(GtkWidget *label, const char *text);
// The tallest a long text's label grows: an X window's limit.
constexpr int kMaxTextHeight = 32767;
// The space a long text's label keeps below the text, as the labels keep at their right.
constexpr int kTextBottomMargin = 10;
// Sets `label` to `text` (NULL: empty) without markup, in black, `width` wide and as high as the
// text is laid out at that width with kTextBottomMargin below, never below page_text_height nor
// `min_height` and at most kMaxTextHeight: a shorter text shrinks it again.
void set_long_text(GtkWidget *label, const char *text, int min_height, int width);
// Puts a page's scroll bar (NULL accepted), and the page with it, at the top.
void scroll_to_top(GtkWidget *scroll_bar);

// Asks the platform's browser to open `address`; nothing for NULL or "".
void open_address(AppWidgets *widgets, const char *address);

// Fills the album page for the current item, as the fill that follows the slide to it does
// (album_page.cc).
void fill_album_page(AppWidgets *widgets);

// The album page is filled for another album: the review asked for the previous one never
// lands, and a review shown gives way to the page (review.cc).
void forget_review(AppWidgets *widgets);

// Moves a page on the window's canvas.
void move_page(AppWidgets *widgets, GtkWidget *page, int x);

}  // namespace pages
