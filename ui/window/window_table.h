// The main window as data: one row per widget, in placement order (a later row is drawn above an
// earlier one it overlaps), read by the builder and by the skin pass.
#pragma once

#include <gtk/gtk.h>

#include <array>
#include <vector>

#include "app/core/app_record.h"

namespace window {

using Field = GtkWidget *AppWidgets::*;

enum class Kind {
  area,       // GtkDrawingArea that shows its skin
  button,     // PlovanButton with a face
  labelled,   // PlovanButton with a text, then given a face
  label,      // PlovanLabel
  busy,       // PlovanAnimation of the themed busy icon, stopped
  scroll,     // PlovanScrollBar lending its adjustment to a list or scrolled window
  volume,     // PlovanVolumeBar over an adjustment 0..1
  separator,  // PlovanSeparator
  art,        // the album art
  image,      // GtkImage from a picture
  tree,       // GtkTreeView, headers hidden
  fixed,      // GtkFixed page, natural size
  scrolled,   // GtkScrolledWindow that never shows scroll bars
  content,    // GtkFixed added to the scrolled window made last, through a viewport
  rating,     // the six rating buttons, 20 pixels apart
};

enum class Flow { none, ellipsis, wrap };

// How a label draws its text.
struct LabelStyle {
  double points;
  int weight;
  bool white;
  PangoAlignment align;
  int left_margin, right_margin;
  Flow flow;
  bool link;  // the inline link icon in front of the text
};

// What a handler gets as user data.
enum class Data {
  widgets,       // the application record
  none,          // NULL
  scroll_bar,    // the scroll bar that lends this widget its adjustment
  face,          // the row's face file (the artist buttons' release)
  pressed_face,  // the face file with "_bt_press" before ".png" (their press)
};

struct Connection {
  const char *signal = nullptr;
  GCallback callback = nullptr;
  Data data = Data::widgets;
  bool after = false;         // run after the default handler
  bool on_selection = false;  // connect to the tree view's selection
};

enum Flags : unsigned {
  insensitive = 1 << 0,
  no_draw = 1 << 1,     // a button that does not draw its face yet
  can_focus = 1 << 2,   // a list that takes the keyboard focus when built
  keep_pixbuf = 1 << 3, // an image that keeps its picture as object data "pixbuf_art"
};

struct Box {
  int x, y, width, height;  // width 0: natural size
};

struct WidgetRow {
  Field field;  // nullptr: not stored (the artist page's scrolled window, the rating buttons)
  Kind kind;
  Field in;  // the container (a GtkFixed); ignored for content rows
  Box box;
  // Button face, scroll-bar trough, "bar|knob" of a value bar, picture of an image, base colour
  // of a tree view.
  const char *face = nullptr;
  const char *text = nullptr;  // a label's text or a labelled button's (a catalogue id or literal)
  const LabelStyle *style = nullptr;
  unsigned flags = 0;
  const char *insensitive_message = nullptr;  // catalogue id
  // Skin: a window background image; for a tree view, its bin window's image, or "#rrggbb" for
  // the base colour of its rows.
  const char *skin = nullptr;
  std::array<Connection, 4> handlers{};
  Field lends_to = nullptr;  // scroll bars: the list or scrolled window (nullptr: the last scrolled)
  double step = 0;           // value bars: the adjustment's step
};

// Every widget of the window, in placement order.
const std::vector<WidgetRow> &window_rows();

// Where each view's 800 pixels start on the canvas, in InterfaceView order.
inline constexpr int view_x[] = {0, 356, 1109, 1863};

// Where the two pages that stand in for the album and artist pages are parked.
inline constexpr int review_parked_x = 2700, sublist_parked_x = 5100, pages_y = 41;
inline constexpr int album_page_x = 1156, artist_page_x = 1911;
inline constexpr int album_page_hidden_x = 3500, artist_page_hidden_x = 4300;

}  // namespace window
