// Building, skinning and freeing the main window, and the handlers that belong to the window as a
// whole. The widgets come from the rows of window_table.cc; one loop makes them, one skins them.
#include <string>

#include "app/core/app_record.h"
#include "app/core/app_text.h"
#include "app/device/device_state.h"
#include "app/playlist/playlist.h"
#include "platform/hildon/hildon_helper.h"
#include "platform/hildon/hildon_program.h"
#include "platform/hildon/hildon_window.h"
#include "platform/hildon/tap_and_hold.h"
#include "ui/banner.h"
#include "ui/busy_sign.h"
#include "ui/interface.h"
#include "ui/nowplaying.h"
#include "ui/widgets/background.h"
#include "ui/widgets/plovan_animation.h"
#include "ui/widgets/plovan_button.h"
#include "ui/widgets/plovan_label.h"
#include "ui/widgets/plovan_scroll_bar.h"
#include "ui/widgets/plovan_separator.h"
#include "ui/widgets/plovan_volume_bar.h"
#include "ui/widgets/skin.h"
#include "ui/widgets/skin_images.h"
#include "ui/window/window_art.h"
#include "ui/window/window_table.h"
#include "ui/window/window_timers.h"
#include "ui/window_handlers.h"

using namespace window;

namespace {

// The four rating images, in the order of rating_images.
constexpr const char *rating_files[] = {"plv_rate_no_empty.png", "plv_rate_no_fill.png", "plv_rate_star_empty.png",
                                        "plv_rate_star_fill.png"};
// One rating row stands for six buttons; each sits 20 pixels right of the one before, so the sixth
// is 100 pixels from the first. build_row and the connecting loop must use the same count.
constexpr int rating_count = 6, rating_spacing = 20;
// The artist page buttons' text colour ground.
constexpr const char *labelled_ground = "#d8e2e7";
// Object data on a widget: the files its handlers get (freed with it), and the scroll bar that
// lends it its adjustment.
constexpr const char *face_key = "window-face", *pressed_key = "window-pressed-face", *bar_key = "window-scroll-bar";

// Returns the path by value: a c_str() taken from it is good only until the end of the calling
// statement, so it may be passed on but not kept.
std::string skin(const char *name) {
  return skin_path(name);
}

// A spec that cannot be parsed gives black, since the colour starts zeroed and the result of the
// parse is not looked at.
GdkColor colour(const char *spec) {
  GdkColor c{};
  gdk_color_parse(spec, &c);
  return c;
}

// What the builder keeps between rows.
struct Build {
  AppWidgets *app;
  GtkWidget *last_scrolled = nullptr;  // the scrolled window made last
  GdkPixbuf *link_icon = nullptr;      // one pixbuf for both link labels, released after the build
};

// Called from finish(), so the label is already placed and realized. The row must have a style,
// which is read without a check.
void style_label(GtkWidget *widget, const WidgetRow &row, Build &build) {
  PlovanLabel *label = PLOVAN_LABEL(widget);
  const LabelStyle &style = *row.style;
  GdkColor c = colour(style.white ? "white" : "black");
  plovan_label_set_color(label, &c);
  // Pango counts sizes in 1024ths of a point: 13 points become 13312.
  plovan_label_set_size(label, static_cast<gint>(style.points * PANGO_SCALE));
  plovan_label_set_weight(label, static_cast<PangoWeight>(style.weight));
  plovan_label_set_alignment(label, style.align);
  plovan_label_set_left_margin(label, style.left_margin);
  plovan_label_set_right_margin(label, style.right_margin);
  if (style.flow == Flow::ellipsis)
    plovan_label_set_ellipsize(label, PANGO_ELLIPSIZE_END);
  else if (style.flow == Flow::wrap) {
    plovan_label_set_wrap(label, PANGO_WRAP_WORD);
    plovan_widget_set_background_grows(widget);  // as tall as its text
  }
  if (style.link) {
    // Loaded by the first link label and reused by the next. After a failed load the pointer is
    // still null, so the next link label tries again, and the label goes without an icon.
    if (build.link_icon == nullptr)
      build.link_icon = skin_image_load(skin("plv_www_link.png").c_str());
    if (build.link_icon != nullptr)
      plovan_label_set_icon(label, build.link_icon);
  }
  if (row.text != nullptr)  // after the icon, which takes a leading space
    plovan_label_set_text(label, app_text(row.text));
}

// The row's face holds two file names joined by '|', bar first: "a.png|b.png" splits at 5 into
// "a.png" and "b.png". Without a '|', find gives npos, npos + 1 wraps to 0, and both parts get the
// whole name. The face must not be null.
GtkWidget *make_value_bar(const WidgetRow &row) {
  // The value runs from 0 to 1, starting at 0; the row gives the step and a page moves it by 0.1.
  auto *adjustment = GTK_ADJUSTMENT(gtk_adjustment_new(0, 0, 1, row.step, 0.1, 1));
  GtkWidget *bar = plovan_volume_bar_new(adjustment);
  std::string files = row.face;
  size_t bar_end = files.find('|');
  plovan_volume_bar_set_bar_pixbuf_file(bar, skin(files.substr(0, bar_end).c_str()).c_str());
  plovan_volume_bar_set_knob_pixbuf_file(bar, skin(files.substr(bar_end + 1).c_str()).c_str());
  return bar;
}

// The scroll bars' thumb: top, middle and bottom.
constexpr const char *thumb_files[] = {"plv_scr_handle_top.png", "plv_scr_handle_mid.png", "plv_scr_handle_btm.png"};

// Made without an adjustment from outside; finish() later asks the bar for its adjustment and
// gives that to the widget it scrolls.
GtkWidget *make_scroll_bar(const WidgetRow &row) {
  GtkWidget *bar = plovan_scroll_bar_new(nullptr);
  plovan_scroll_bar_set_pixbuf_file(bar, skin(row.face).c_str());
  plovan_scroll_bar_set_part_pixbuf_files(bar, skin(thumb_files[0]).c_str(), skin(thumb_files[1]).c_str(),
                                          skin(thumb_files[2]).c_str());
  return bar;
}

// A new widget of the row's kind with what it needs before it is placed.
GtkWidget *make(const WidgetRow &row, Build &build) {
  // There is no default case: a kind without a branch falls out to the null below, which makes
  // build_row, and with it the whole build, fail.
  switch (row.kind) {
    case Kind::area:
      return gtk_drawing_area_new();
    case Kind::art:
      return window_art_new(row.face);
    case Kind::button:
    case Kind::rating:
      return plovan_button_new();
    case Kind::labelled: {
      GdkColor ground = colour(labelled_ground);
      // The text goes in as the row has it, while style_label passes a label's text through
      // app_text.
      return plovan_button_new_with_label(row.text, row.box.width, row.box.height, &ground);
    }
    case Kind::label:
      return plovan_label_new(nullptr);
    case Kind::busy:
      return plovan_animation_new();
    case Kind::scroll:
      return make_scroll_bar(row);
    case Kind::volume:
      return make_value_bar(row);
    case Kind::separator:
      return plovan_separator_new();
    case Kind::image: {
      GtkWidget *image = gtk_image_new();
      GdkPixbuf *picture = skin_image_load(skin(row.face).c_str());
      if (picture == nullptr)
        return image;  // no picture: an empty image
      gtk_image_set_from_pixbuf(GTK_IMAGE(image), picture);
      // The image holds its own reference to the picture. The one from loading is either handed to
      // the "pixbuf_art" data, which drops it when the image goes, or dropped here.
      if (row.flags & keep_pixbuf)
        g_object_set_data_full(G_OBJECT(image), "pixbuf_art", picture, g_object_unref);
      else
        g_object_unref(picture);
      return image;
    }
    case Kind::tree: {
      GtkWidget *view = gtk_tree_view_new();
      gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(view), FALSE);
      return view;
    }
    case Kind::fixed:
    case Kind::content:
      return gtk_fixed_new();
    case Kind::scrolled: {
      GtkWidget *scrolled = gtk_scrolled_window_new(nullptr, nullptr);
      // GTK's own scroll bars stay hidden; a skinned bar from a scroll row drives the vertical
      // adjustment instead.
      gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scrolled), GTK_POLICY_NEVER, GTK_POLICY_NEVER);
      // Remembered for the rows that follow: a content row is put into it, and a scroll row
      // without lends_to serves it. This makes the order of the table's rows matter.
      build.last_scrolled = scrolled;
      return scrolled;
    }
  }
  return nullptr;
}

void place(GtkWidget *widget, const WidgetRow &row, const Box &box, Build &build) {
  if (row.kind == Kind::content)
    gtk_scrolled_window_add_with_viewport(GTK_SCROLLED_WINDOW(build.last_scrolled), widget);
  else
    gtk_fixed_put(GTK_FIXED(build.app->*row.in), widget, box.x, box.y);
  // A width of 0 or less leaves the widget its natural size, and the height is then ignored too.
  if (box.width > 0)
    gtk_widget_set_size_request(widget, box.width, box.height);
  gtk_widget_realize(widget);
}

// Face, state and what the widget lends or keeps, once it is realized.
void finish(GtkWidget *widget, const WidgetRow &row, Build &build) {
  AppWidgets *app = build.app;
  if ((row.kind == Kind::button || row.kind == Kind::labelled) && row.face != nullptr)
    plovan_button_set_image_file(PLOVAN_BUTTON(widget), skin(row.face).c_str());
  if (row.kind == Kind::label)
    style_label(widget, row, build);
  // For a tree the face is a colour spec, not a file name.
  if (row.kind == Kind::tree && row.face != nullptr) {
    GdkColor base = colour(row.face);
    gtk_widget_modify_base(widget, GTK_STATE_NORMAL, &base);
  }
  if (row.kind == Kind::scroll) {
    // A target named by lends_to must have been built by an earlier row. If its field is still
    // null, both type checks below fail and nothing is linked.
    GtkWidget *target = row.lends_to != nullptr ? app->*row.lends_to : build.last_scrolled;
    GtkAdjustment *adjustment = plovan_scroll_bar_get_adjustment(widget);
    if (GTK_IS_TREE_VIEW(target))
      gtk_tree_view_set_vadjustment(GTK_TREE_VIEW(target), adjustment);
    else if (GTK_IS_SCROLLED_WINDOW(target))
      gtk_scrolled_window_set_vadjustment(GTK_SCROLLED_WINDOW(target), adjustment);
    if (target != nullptr)
      g_object_set_data(G_OBJECT(target), bar_key, widget);
  }
  // Each focusable row takes the focus as it is made, so a later one takes it from an earlier one;
  // slide_to_browse afterwards gives it to the browse list.
  if (row.flags & can_focus) {
    GTK_WIDGET_SET_FLAGS(widget, GTK_CAN_FOCUS);
    gtk_widget_grab_focus(widget);
  }
  if (row.kind == Kind::busy)
    plovan_animation_set_playing(widget, FALSE);  // its icon comes later, from an idle
  if (row.flags & no_draw)
    plovan_button_set_draw_enabled(PLOVAN_BUTTON(widget), 0);
  if (row.flags & insensitive)
    gtk_widget_set_sensitive(widget, FALSE);
  if (row.insensitive_message != nullptr)
    hildon_helper_set_insensitive_message(widget, app_text(row.insensitive_message));
  // The pressed file's name is derived from the normal one: "x.png" becomes "x_bt_press.png". A
  // labelled row therefore needs a face, and one containing ".png", as insert throws when rfind
  // finds nothing.
  if (row.kind == Kind::labelled) {
    std::string face = skin(row.face), pressed = face;
    pressed.insert(pressed.rfind(".png"), "_bt_press");
    g_object_set_data_full(G_OBJECT(widget), face_key, g_strdup(face.c_str()), g_free);
    g_object_set_data_full(G_OBJECT(widget), pressed_key, g_strdup(pressed.c_str()), g_free);
  }
}

// Looks the data up once, at connecting time. The keys are set by finish(), so it must have run
// for the widget, and for the scroll bar that serves it, before this is called. A key that was not
// set gives null.
gpointer handler_data(GtkWidget *widget, Data data, AppWidgets *app) {
  switch (data) {
    case Data::widgets:
      return app;
    case Data::none:
      return nullptr;
    case Data::scroll_bar:
      return g_object_get_data(G_OBJECT(widget), bar_key);
    case Data::face:
      return g_object_get_data(G_OBJECT(widget), face_key);
    case Data::pressed_face:
      return g_object_get_data(G_OBJECT(widget), pressed_key);
  }
  return nullptr;
}

void connect(GtkWidget *widget, const WidgetRow &row, AppWidgets *app) {
  // An entry without a signal is an unused slot; it is skipped rather than ending the loop, so
  // gaps are allowed.
  for (const Connection &c : row.handlers) {
    if (c.signal == nullptr)
      continue;
    // A tree's selection is an object of its own with its own signals, so on_selection is meant
    // for tree rows only.
    gpointer instance = c.on_selection ? static_cast<gpointer>(gtk_tree_view_get_selection(GTK_TREE_VIEW(widget)))
                                       : static_cast<gpointer>(widget);
    g_signal_connect_data(instance, c.signal, c.callback, handler_data(widget, c.data, app), nullptr,
                          c.after ? G_CONNECT_AFTER : static_cast<GConnectFlags>(0));
  }
}

// Fills only the empty slots, so a repeated call keeps the images already loaded. An image that
// fails to load stays null, and the result is TRUE all the same.
gboolean load_rating_images(AppWidgets *app) {
  for (int i = 0; i < 4; ++i) {
    if (app->rating_images[i] == nullptr)
      app->rating_images[i] = skin_image_load(skin(rating_files[i]).c_str());
  }
  return TRUE;
}

// Makes one row's widget (or the six rating buttons); FALSE when one cannot be made.
gboolean build_row(const WidgetRow &row, Build &build, std::vector<GtkWidget *> &made) {
  // Each widget is made, stored in its field, placed, finished and then noted in `made`. The field
  // is set before finish() so that later rows can find the widget as parent or scroll target.
  AppWidgets *app = build.app;
  int count = row.kind == Kind::rating ? rating_count : 1;
  if (row.kind == Kind::rating)
    load_rating_images(app);
  for (int i = 0; i < count; ++i) {
    GtkWidget *widget = make(row, build);
    if (widget == nullptr)
      return FALSE;
    if (row.field != nullptr)
      app->*row.field = widget;
    if (row.kind == Kind::rating) {
      app->rating_buttons[i] = widget;
      // The first button gets image 0, the empty "no" sign; the other five get image 2, the empty
      // star.
      plovan_button_set_pixbuf(PLOVAN_BUTTON(widget), app->rating_images[i == 0 ? 0 : 2]);
    }
    Box box = row.box;
    // The row itself is constant, so a copy of its box is shifted: with x at 100 the third button
    // lands at 140.
    box.x += i * rating_spacing;
    place(widget, row, box, build);
    finish(widget, row, build);
    // One entry per widget in table order; interface_create_widgets walks this list in step with
    // the rows.
    made.push_back(widget);
  }
  return TRUE;
}

// The window, its viewport and canvas.
gboolean build_frame(AppWidgets *app, HildonProgram *program) {
  g_set_application_name("Tunelark");
  hildon_helper_watch_insensitive_press();
  app->main_window = hildon_window_new();
  if (app->main_window == nullptr)
    return FALSE;
  gtk_window_fullscreen(GTK_WINDOW(app->main_window));
  hildon_program_add_window(program, app->main_window);
  g_signal_connect(program, "notify::is-topmost", G_CALLBACK(interface_topmost_changed), app);
  g_signal_connect(app->main_window, "key-press-event", G_CALLBACK(interface_key_press), app);
  // Visibility events are not delivered unless asked for; interface_topmost_process_gdk_event
  // depends on them.
  gtk_widget_add_events(app->main_window, GDK_VISIBILITY_NOTIFY_MASK);
  g_signal_connect(app->main_window, "event", G_CALLBACK(interface_topmost_process_gdk_event), app);
  g_signal_connect(app->main_window, "delete-event", G_CALLBACK(interface_delete_event), app);
  app->play_enabled = TRUE;
  app->main_menu = nullptr;
  app->current_view = INTERFACE_VIEW_BROWSE;

  app->window_fixed = gtk_fixed_new();
  gtk_container_add(GTK_CONTAINER(app->main_window), app->window_fixed);
  app->viewport = gtk_viewport_new(nullptr, nullptr);
  gtk_viewport_set_shadow_type(GTK_VIEWPORT(app->viewport), GTK_SHADOW_NONE);
  gtk_widget_show(app->viewport);
  gtk_fixed_put(GTK_FIXED(app->window_fixed), app->viewport, 0, 0);
  // The viewport shows an 800 by 480 piece of the wider canvas; changing views means moving its
  // horizontal adjustment.
  gtk_widget_set_size_request(app->viewport, 800, 480);
  app->canvas = gtk_fixed_new();
  gtk_container_add(GTK_CONTAINER(app->viewport), app->canvas);
  return TRUE;
}

// The play queue's long-press menu with its one item.
void build_playlist_menu(AppWidgets *app) {
  app->playlist_menu = gtk_menu_new();
  app->playlist_menu_clear_item = gtk_menu_item_new_with_label(app_text("plovan_menu_playlist_clear"));
  gtk_menu_shell_append(GTK_MENU_SHELL(app->playlist_menu), app->playlist_menu_clear_item);
  gtk_widget_show(app->playlist_menu_clear_item);
  g_signal_connect(app->playlist_menu_clear_item, "activate", G_CALLBACK(interface_clear_playlist_activate), app);
  // Needs the play queue's tree view, so the menu can only be built after the table's rows.
  gtk_widget_tap_and_hold_setup(app->playlist_view, app->playlist_menu, interface_playlist_menu_position, 0);
}

// Tells the window it is full screen from the start, as the window manager would.
void announce_fullscreen(GtkWidget *window) {
  GdkEvent *event = gdk_event_new(GDK_WINDOW_STATE);
  // gdk_event_free drops a reference to the event's window, so the event must own one. The window
  // has to be realized by now, which placing the rows has seen to.
  event->window_state.window = GDK_WINDOW(g_object_ref(window->window));
  event->window_state.changed_mask = GDK_WINDOW_STATE_FULLSCREEN;
  event->window_state.new_window_state = GDK_WINDOW_STATE_FULLSCREEN;
  // Calls the class's handler directly: the state is taken in at once, and handlers connected to
  // the window's signals do not see this event.
  GTK_WIDGET_GET_CLASS(window)->window_state_event(window, &event->window_state);
  gdk_event_free(event);
}

// The first view is the canvas left of the viewport's width; the other views lie beyond it.
constexpr int first_view_width = 800;

// Only rows placed straight on the canvas count: x of 799 is in, 800 is out. A row inside another
// container is not counted even when that container is in the first view, so its skin comes later.
bool in_first_view(const WidgetRow &row) {
  return row.in == &AppWidgets::canvas && row.box.x < first_view_width;
}

// The row's background skin (and a tree's base colour).
void apply_row_skin(AppWidgets *app, const WidgetRow &row) {
  if (row.skin == nullptr)
    return;
  // The six buttons share one row, so they are reached through their array and not through the
  // row's field.
  if (row.kind == Kind::rating) {
    for (GtkWidget *button : app->rating_buttons)
      if (button != nullptr)
        plovan_widget_set_background_file(button, skin(row.skin).c_str(), FALSE);
    return;
  }
  // Any other row with a skin must name a field, since it is used here unchecked.
  GtkWidget *widget = app->*row.field;
  // Without realizing there is no GdkWindow to paint on, so such a widget is passed over.
  if (widget == nullptr || !GTK_WIDGET_REALIZED(widget))
    return;
  // A tree's skin starting with '#' is a base colour; otherwise it is an image file.
  if (row.kind == Kind::tree && row.skin[0] == '#') {
    GdkColor base = colour(row.skin);
    gtk_widget_modify_base(widget, GTK_STATE_NORMAL, &base);
  } else if (row.kind == Kind::area || row.kind == Kind::tree) {
    // A tree view draws its rows in an inner window, so the image has to go there; on the outer
    // one the rows would cover it.
    GdkWindow *window = row.kind == Kind::tree ? gtk_tree_view_get_bin_window(GTK_TREE_VIEW(widget)) : widget->window;
    // An unreadable file leaves the area unskinned.
    if (window_set_background_image(window, skin(row.skin).c_str()))
      gtk_widget_queue_draw(widget);
  } else {
    plovan_widget_set_background_file(widget, skin(row.skin).c_str(), FALSE);
  }
}

// The skin files the first view's rows are made with, faces first and then backgrounds, as the
// build asks for them.
std::vector<std::string> first_view_files() {
  std::vector<std::string> faces, backgrounds;
  for (const WidgetRow &row : window_rows()) {
    if (!in_first_view(row))
      continue;
    // Only kinds whose face is one plain file name are taken: a tree's face is a colour and a
    // volume bar's is a pair joined by '|'.
    if (row.face != nullptr && (row.kind == Kind::button || row.kind == Kind::image || row.kind == Kind::scroll))
      faces.push_back(skin(row.face));
    if (row.kind == Kind::scroll)
      for (const char *thumb : thumb_files)
        faces.push_back(skin(thumb));
    // A skin starting with '#' is a colour and has no file to fetch.
    if (row.skin != nullptr && row.skin[0] != '#')
      backgrounds.push_back(skin(row.skin));
  }
  faces.insert(faces.end(), backgrounds.begin(), backgrounds.end());
  return faces;
}

// What waits until the window is up: the hidden views' backgrounds, most of the skin's pixels,
// and the busy animations' icon, which no view shows at start and whose lookup reads the icon
// theme. One row per idle, so that the main loop serves events in between.
bool finished_later(const WidgetRow &row) {
  return !in_first_view(row) || row.kind == Kind::busy;
}

struct LaterRows {
  AppWidgets *app;
  size_t next = 0;
};

// Skips rows already done, finishes one and returns TRUE while rows are left. With rows
// first-view, hidden, first-view, the first call skins row 1 and leaves next at 2, so it is called
// again; that call skips row 2, finds nothing and ends the idle.
gboolean finish_next_later_row(gpointer data) {
  auto *later = static_cast<LaterRows *>(data);
  const std::vector<WidgetRow> &rows = window_rows();
  while (later->next < rows.size() && !finished_later(rows[later->next]))
    later->next++;
  if (later->next < rows.size()) {
    const WidgetRow &row = rows[later->next++];
    // Idle callbacks run without the GDK lock, so it is taken around the widget work.
    gdk_threads_enter();
    if (!in_first_view(row))
      apply_row_skin(later->app, row);
    // Checked apart from the skin, as a busy row in a hidden view needs both and one in the first
    // view only its icon.
    if (row.kind == Kind::busy && row.field != nullptr)
      busy_sign_set_icon(later->app->*row.field);
    gdk_threads_leave();
  }
  return later->next < rows.size();
}

}  // namespace

// Works from the table alone and needs no widgets record, so it does not depend on the frame
// having been made.
void interface_prefetch_first_view() {
  skin_prefetch_start(first_view_files());
}

// May be called ahead of interface_create_widgets, which calls it again: once the main window
// exists it returns TRUE and changes nothing.
gboolean interface_create_frame(AppWidgets *app) {
  if (app == nullptr)
    return FALSE;
  if (app->main_window != nullptr)
    return TRUE;
  HildonProgram *program = hildon_program_get_instance();
  return program != nullptr && build_frame(app, program);
}

// Works in two passes over the table, first making every widget and then connecting handlers. Only
// the frame is guarded against a second call; the rows would be built again. After a failure the
// record keeps what was made so far, for interface_free to destroy.
gboolean interface_create_widgets(AppWidgets *app) {
  if (!interface_create_frame(app))
    return FALSE;
  Build build{app};
  std::vector<GtkWidget *> made;
  gboolean built = TRUE;
  for (const WidgetRow &row : window_rows()) {
    if (!build_row(row, build, made)) {
      built = FALSE;
      break;
    }
  }
  // Released ahead of the check for failure, so that both ways out drop it.
  if (build.link_icon != nullptr)
    g_object_unref(build.link_icon);
  if (!built)
    return FALSE;
  // Handlers once every widget exists: a scrolled window's handler gets the bar made after it.
  size_t index = 0;
  // The index must advance exactly as build_row filled the list, six for a rating row and one for
  // any other, or handlers would land on the wrong widgets.
  for (const WidgetRow &row : window_rows()) {
    int count = row.kind == Kind::rating ? rating_count : 1;
    for (int i = 0; i < count; ++i)
      connect(made[index++], row, app);
  }
  build_playlist_menu(app);
  announce_fullscreen(app->main_window);
  app->art_zoomed = FALSE;
  app->review_shown = FALSE;
  app->sublist_shown = FALSE;
  app->skin_stale = FALSE;
  nowplaying_update_buttons(app, RENDERER_STOPPED);
  // Only what the user sees first is skinned before returning; the idle below does the rest, and
  // its last argument frees the LaterRows.
  for (const WidgetRow &row : window_rows())
    if (in_first_view(row))
      apply_row_skin(app, row);
  window_idle_add(finish_next_later_row, new LaterRows{app}, [](gpointer data) {
    delete static_cast<LaterRows *>(data);
  });
  return TRUE;
}

// Skins every view in one go, unlike the build. interface_topmost_acquire calls it when a style
// change has marked the skin stale.
gboolean interface_apply_skin(AppWidgets *app) {
  if (app == nullptr)
    return FALSE;
  for (const WidgetRow &row : window_rows())
    apply_row_skin(app, row);
  return TRUE;
}

// The timers and the topmost handler go first because their callbacks use the record. The record
// itself goes last: destroying the window can still run handlers that were connected with it.
void interface_free(AppWidgets *app) {
  if (app == nullptr)
    return;
  window_timers_stop();
  display_blanking_pause_stop();
  // The program object outlives every window: a later topmost change must not reach this record.
  g_signal_handlers_disconnect_by_func(hildon_program_get_instance(),
                                       reinterpret_cast<gpointer>(interface_topmost_changed), app);
  if (app->media_changed_source != 0)
    g_source_remove(app->media_changed_source);
  app->media_changed_source = 0;
  // Taken by reference so that each slot is really cleared, not just a copy of the pointer.
  for (GdkPixbuf *&image : app->rating_images) {
    if (image != nullptr)
      g_object_unref(image);
    image = nullptr;
  }
  if (app->main_menu != nullptr) {
    gtk_widget_destroy(app->main_menu);
    g_object_unref(app->main_menu);  // the reference its pop-up took
    app->main_menu = nullptr;
  }
  if (app->main_window != nullptr)
    gtk_widget_destroy(app->main_window);
  app->main_window = nullptr;
  g_free(app->account_key);
  delete app;
}

// Called as the menu is about to open, too late to refuse it. For an empty queue the menu is
// therefore sent far off screen and a banner tells why.
void interface_playlist_menu_position(GtkMenu *, gint *x, gint *y, gboolean *push_in, gpointer) {
  if (playlist_get_count() < 1) {
    *push_in = FALSE;
    *x = -5000;
    *y = -5000;
    banner_show_information(app_text("plovan_playlist_empty"));
    return;
  }
  // Near the right or bottom edge the menu is pulled back: x of 700 becomes 600 and y of 450
  // becomes 430, while 640 and 400 themselves stay.
  if (*x > 640)
    *x -= 100;
  if (*y > 400)
    *y -= 20;
}

// Closes an open main menu when the window is completely covered. It is connected to the general
// "event" signal, so the type is tested before the visibility part of the event is read. FALSE
// lets every event go on to its usual handling.
gboolean interface_topmost_process_gdk_event(GtkWidget *, GdkEvent *event, AppWidgets *app) {
  if (app == nullptr)
    return FALSE;
  if (event->type == GDK_VISIBILITY_NOTIFY && event->visibility.state == GDK_VISIBILITY_FULLY_OBSCURED &&
      app->main_menu != nullptr && GTK_IS_MENU(app->main_menu))
    gtk_menu_popdown(GTK_MENU(app->main_menu));
  return FALSE;
}

// The redraw is only queued, so the bar is painted after the scrolling that this signal asks for
// has taken place.
gboolean interface_artist_scroll_child(GtkScrolledWindow *, GtkScrollType, gboolean, GtkWidget *scroll_bar) {
  if (scroll_bar != nullptr)
    gtk_widget_queue_draw(scroll_bar);
  return FALSE;
}
