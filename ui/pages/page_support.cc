/*
 * Lets a page tell which item it stands for, and sizes and places what it shows. A page reads the
 * current item's description, takes parts from it and records the id and the filled flag; later
 * checks read that record, so a filled page keeps answering for its own item after the renderer
 * has moved on. Strings travel as Text, which releases them with g_free, and a null Text stands
 * for no value.
 */
#include "ui/pages/page_support.h"

#include <dbus/dbus.h>

#include <cstring>

#include "app/core/app_record.h"
#include "app/core/text.h"
#include "app/renderer/renderer.h"
#include "platform/osso/osso_rpc.h"
#include "ui/pages.h"
#include "ui/widgets/plovan_label.h"
#include "ui/widgets/plovan_scroll_bar.h"
#include "ui/window/window_table.h"

namespace pages {

Text current_description() {
  char *didl = nullptr;
  if (!renderer_get_media(&didl)) {
    g_free(didl);
    return nullptr;
  }
  return Text(didl);
}

Text didl_part(const Text &didl, gboolean (*accessor)(const char *, char **)) {
  char *part = nullptr;
  // An empty string counts as missing, so callers need only test for null; the accessor's
  // allocation is released on this path too.
  if (didl == nullptr || !accessor(didl.get(), &part) || part == nullptr || *part == '\0') {
    g_free(part);
    return nullptr;
  }
  return Text(part);
}

bool shows_item(gboolean filled, const char *filled_id, GtkWidget *name_label, const Text &name, const Text &id) {
  if (!filled || name == nullptr)
    return false;
  // One id alone is a mismatch: with filled_id "a" and no id the result is false, even if the
  // names agree.
  if (id != nullptr || filled_id != nullptr)
    return id != nullptr && filled_id != nullptr && std::strcmp(id.get(), filled_id) == 0;
  return label_text(name_label) == name.get();
}

void remember_item(char **filled_id, gboolean *filled, bool now_filled, const Text &id) {
  g_free(*filled_id);
  *filled_id = id != nullptr ? g_strdup(id.get()) : nullptr;
  *filled = now_filled;
}

Text shown_item_id(gboolean filled, const char *filled_id, gboolean (*accessor)(const char *, char **)) {
  // g_strdup gives NULL for NULL, so a page filled for an item without id yields none instead of
  // falling back to the current item.
  if (filled)
    return Text(g_strdup(filled_id));
  return didl_part(current_description(), accessor);
}

bool selected_row(GtkWidget *view, GtkTreeIter *iter) {
  return view != nullptr &&
         gtk_tree_selection_get_selected(gtk_tree_view_get_selection(GTK_TREE_VIEW(view)), nullptr, iter);
}

bool press_on_selected_row(GtkTreeView *view, const GdkEventButton *event) {
  GtkTreeModel *model = nullptr;
  GtkTreeIter selected;
  if (view == nullptr || event == nullptr ||
      !gtk_tree_selection_get_selected(gtk_tree_view_get_selection(view), &model, &selected))
    return false;
  GtkTreePath *pressed = nullptr;
  // A press below the last row finds no path and so counts as off the selection.
  if (!gtk_tree_view_get_path_at_pos(view, int(event->x), int(event->y), &pressed, nullptr, nullptr, nullptr))
    return false;
  GtkTreePath *path = gtk_tree_model_get_path(model, &selected);
  bool on_selected = gtk_tree_path_compare(path, pressed) == 0;
  gtk_tree_path_free(path);
  gtk_tree_path_free(pressed);
  return on_selected;
}

std::string label_text(GtkWidget *label) {
  const gchar *text = label != nullptr ? plovan_label_get_text(PLOVAN_LABEL(label)) : nullptr;
  return text != nullptr ? text : "";
}

void set_label(GtkWidget *label, const char *text) {
  if (label != nullptr)
    plovan_label_set_text(PLOVAN_LABEL(label), text != nullptr ? text : "");
}

void set_long_text(GtkWidget *label, const char *text, int min_height, int width) {
  if (label == nullptr)
    return;
  GdkColor black = {0, 0, 0, 0};
  plovan_label_set_color(PLOVAN_LABEL(label), &black);
  Text plain(text_strip_markup(text != nullptr ? text : ""));
  // The label must hold the new text before its height is measured.
  set_label(label, plain.get());
  // The text as it is laid out at this width decides, with a margin below its last line as at its
  // right; the byte rule is kept as the least height.
  int laid_out = plovan_label_text_height(PLOVAN_LABEL(label), width) + kTextBottomMargin;
  int height = MAX(laid_out, page_text_height(plain.get()));
  gtk_widget_set_size_request(label, width, CLAMP(height, min_height, kMaxTextHeight));
}

void scroll_to_top(GtkWidget *scroll_bar) {
  if (scroll_bar != nullptr)
    plovan_scroll_bar_set_value(scroll_bar, 0);
}

void open_address(AppWidgets *widgets, const char *address) {
  if (address == nullptr || *address == '\0')
    return;
  osso_rpc_t retval;
  if (osso_rpc_run_with_defaults(widgets->osso, "osso_browser", "open_new_window", &retval, DBUS_TYPE_STRING, address,
                                 DBUS_TYPE_INVALID) != OSSO_OK)
    g_message("The browser could not open a page");
}

void move_page(AppWidgets *widgets, GtkWidget *page, int x) {
  if (page != nullptr && widgets->canvas != nullptr)
    gtk_fixed_move(GTK_FIXED(widgets->canvas), page, x, window::pages_y);
}

}  // namespace pages

int page_text_height(const char *text) {
  if (text == nullptr)
    return 30;
  // Multiplying before dividing keeps short texts from rounding to zero: 120 bytes add 50. With
  // 480 bytes and a line count of 2 the height is 200 + 60 + 30 = 290. The 64-bit sum keeps a huge
  // text from overflowing before the cap applies.
  gint64 height = gint64(strlen(text)) * 100 / 240 + gint64(text_count_lines(text)) * 30 + 30;
  return static_cast<int>(MIN(height, pages::kMaxTextHeight));
}
