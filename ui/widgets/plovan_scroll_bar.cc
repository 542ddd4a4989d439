/*
 * Draws a vertical scroll bar and turns presses, drags and held buttons into changes of a
 * GtkAdjustment. The handlers take a ScrollGeometry snapshot, let the geometry functions place the
 * pointer, and write through plovan_scroll_bar_set_value; the adjustment's signals lead back to
 * on_value_changed and on_changed, which clamp the value and queue a redraw. A press owns the
 * grab, pressed_button, thumb_drag and repeat_timer until end_press gives them up, whether through
 * release, unmap or destroy. Thumb size is derived state, recomputed at each expose that draws a
 * thumb.
 */
#include "ui/widgets/plovan_scroll_bar.h"

#include <algorithm>

#include "ui/widgets/background.h"
#include "ui/widgets/bar_support.h"
#include "ui/widgets/drawing.h"

G_DEFINE_TYPE(PlovanScrollBar, plovan_scroll_bar, GTK_TYPE_DRAWING_AREA)

namespace {

guint release_signal;

// The thumb exists only with all three images. If one is missing, update_thumb_size sets both
// sizes to 0 and expose stops after the trough.
bool has_thumb_images(const PlovanScrollBar *bar) {
  return bar->thumb_top != nullptr && bar->thumb_middle != nullptr && bar->thumb_bottom != nullptr;
}

// Width and length of the thumb from its images and the page size.
void update_thumb_size(PlovanScrollBar *bar) {
  if (!has_thumb_images(bar)) {
    bar->thumb_width = 0;
    bar->thumb_length = 0;
    return;
  }
  bar->thumb_width = std::max({gdk_pixbuf_get_width(bar->thumb_top), gdk_pixbuf_get_width(bar->thumb_middle),
                               gdk_pixbuf_get_width(bar->thumb_bottom)});
  // The snapshot still carries the old thumb_length here, which does no harm because
  // scroll_thumb_length does not read that field.
  bar->thumb_length = scroll_thumb_length(plovan_scroll_bar_geometry(bar));
}

// Brings the adjustment's value into its bounds, announcing a change, and redraws.
void clamp(PlovanScrollBar *bar) {
  double value = adjustment_clamped_value(bar->adjustment);
  if (value != bar->adjustment->value) {
    bar->adjustment->value = value;
    // Writing the field emits nothing, so the signal is raised by hand. It can re-enter
    // on_value_changed, whose own clamp then finds the value within bounds and emits no further.
    gtk_adjustment_value_changed(bar->adjustment);
  }
  gtk_widget_queue_draw(GTK_WIDGET(bar));
}

void cache_bounds(PlovanScrollBar *bar) {
  bar->cached_value = static_cast<gint>(bar->adjustment->value);
  bar->cached_lower = static_cast<gint>(bar->adjustment->lower);
  bar->cached_upper = static_cast<gint>(bar->adjustment->upper);
}

void on_value_changed(PlovanScrollBar *bar) {
  // The cache holds whole numbers: 12.7 is stored as 12, so a fractional value differs from it at
  // every signal and is clamped and redrawn each time.
  if (bar->cached_value != bar->adjustment->value) {
    clamp(bar);
    bar->cached_value = static_cast<gint>(bar->adjustment->value);
  }
}

// A change of the page size alone is not redrawn.
void on_changed(PlovanScrollBar *bar) {
  GtkAdjustment *adjustment = bar->adjustment;
  if (bar->cached_value != static_cast<gint>(adjustment->value) ||
      bar->cached_lower != static_cast<gint>(adjustment->lower) ||
      bar->cached_upper != static_cast<gint>(adjustment->upper)) {
    clamp(bar);
    cache_bounds(bar);
  }
}

// Draws `image` tiled over the rectangle, rows from the top-left, the last tiles cut.
void draw_tiled(GdkDrawable *drawable, GdkPixbuf *image, int x, int y, int width, int height) {
  int tile_w = gdk_pixbuf_get_width(image);
  int tile_h = gdk_pixbuf_get_height(image);
  // Tiles 10 high over a height of 25 start at rows 0, 10 and 20, the last one cut to 5. A height
  // or width of 0 or less draws nothing.
  for (int row = 0; row < height; row += tile_h) {
    for (int column = 0; column < width; column += tile_w) {
      gdk_draw_pixbuf(drawable, nullptr, image, 0, 0, x + column, y + row, std::min(tile_w, width - column),
                      std::min(tile_h, height - row), GDK_RGB_DITHER_NORMAL, 0, 0);
    }
  }
}

// Draws a thumb cap at (x, y) across the thumb's width, cut to the image.
void draw_cap(GdkDrawable *drawable, GdkPixbuf *image, int x, int y, int width) {
  gdk_draw_pixbuf(drawable, nullptr, image, 0, 0, x, y, std::min(width, gdk_pixbuf_get_width(image)),
                  gdk_pixbuf_get_height(image), GDK_RGB_DITHER_NORMAL, 0, 0);
}

gboolean plovan_scroll_bar_expose(GtkWidget *widget, GdkEventExpose *) {
  PlovanScrollBar *bar = PLOVAN_SCROLL_BAR(widget);
  draw_pixbuf_centred(widget, bar->trough);
  if (!has_thumb_images(bar) || bar->adjustment == nullptr)
    return FALSE;
  // The size must be refreshed before the snapshot below, which copies thumb_length. This is also
  // where a changed page size, window height or trough image reaches the thumb.
  update_thumb_size(bar);
  ScrollGeometry geometry = plovan_scroll_bar_geometry(bar);
  // Centres the thumb across the window: 20 wide with a thumb of 14 gives 10 - 7 = 3.
  int x = static_cast<int>(geometry.width * 0.5 - bar->thumb_width * 0.5);
  int y = scroll_thumb_y(geometry);
  int top_h = gdk_pixbuf_get_height(bar->thumb_top);
  int bottom_h = gdk_pixbuf_get_height(bar->thumb_bottom);
  draw_cap(widget->window, bar->thumb_top, x, y, bar->thumb_width);
  // A thumb of 60 with caps of 8 each leaves 44 rows for the middle. Caps taller than the thumb
  // make this height negative, and draw_tiled then draws nothing.
  draw_tiled(widget->window, bar->thumb_middle, x, y + top_h, bar->thumb_width, bar->thumb_length - top_h - bottom_h);
  draw_cap(widget->window, bar->thumb_bottom, x, y + bar->thumb_length - bottom_h, bar->thumb_width);
  return FALSE;
}

// Puts the thumb's centre at pointer row y.
void set_value_from_pointer(PlovanScrollBar *bar, int x, int y) {
  // The computed value may lie outside the range when the pointer is past the thumb's travel;
  // plovan_scroll_bar_set_value brings it back to the nearest limit.
  plovan_scroll_bar_set_value(GTK_WIDGET(bar), scroll_value_at(plovan_scroll_bar_geometry(bar), y));
  bar->last_x = x;
  bar->last_y = y;
  gtk_widget_queue_draw(GTK_WIDGET(bar));
}

// Repeats the held press's step or page while the pointer stays in its zone.
gboolean repeat_tick(gpointer data) {
  PlovanScrollBar *bar = PLOVAN_SCROLL_BAR(data);
  // Returning FALSE makes GLib destroy the source, so its id is cleared first; otherwise
  // remove_source would later be handed an id that is no longer valid.
  if (bar->adjustment == nullptr || bar->pressed_button == 0) {
    bar->repeat_timer = 0;
    return FALSE;
  }
  // GLib runs timeouts outside the GDK lock, so it is taken around the widget work and must be
  // given back before returning.
  gdk_threads_enter();
  if (scroll_zone_at(plovan_scroll_bar_geometry(bar), bar->last_x, bar->last_y) == bar->repeat_zone)
    plovan_scroll_bar_set_value(GTK_WIDGET(bar), bar->adjustment->value + bar->repeat_delta);
  gdk_threads_leave();
  return TRUE;
}

// Applies one step or page now and repeats it while the press lasts.
void start_repeat(PlovanScrollBar *bar, ScrollZone zone, double delta) {
  bar->repeat_zone = zone;
  bar->repeat_delta = delta;
  plovan_scroll_bar_set_value(GTK_WIDGET(bar), bar->adjustment->value + delta);
  // The timer holds the bare widget pointer without a reference, so end_press has to remove it
  // before the bar goes away.
  bar->repeat_timer = g_timeout_add(plovan_scroll_bar_repeat_ms, repeat_tick, bar);
}

gboolean plovan_scroll_bar_press(GtkWidget *widget, GdkEventButton *event) {
  PlovanScrollBar *bar = PLOVAN_SCROLL_BAR(widget);
  if (bar->adjustment == nullptr)
    return FALSE;
  // A second button can go down while the first is held. Its repeat would overwrite repeat_timer
  // and leave the earlier timer running with no id to stop it.
  remove_source(&bar->repeat_timer);
  // Only the first button of a press adds the grab, matching the single gtk_grab_remove in
  // end_press.
  if (bar->pressed_button == 0)
    gtk_grab_add(widget);
  bar->pressed_button = static_cast<guint8>(event->button);
  int x = static_cast<int>(event->x);
  int y = static_cast<int>(event->y);
  ScrollGeometry geometry = plovan_scroll_bar_geometry(bar);
  GtkAdjustment *adjustment = bar->adjustment;
  ScrollZone zone = scroll_zone_at(geometry, x, y);
  // The thumb is tested before the zones because its rows also belong to the trough zone. The
  // press itself already moves the thumb's centre to the pointer, before any motion.
  if (scroll_thumb_hit(geometry, y)) {
    bar->thumb_drag = 1;
    set_value_from_pointer(bar, x, y);
  } else if (zone == ScrollZone::trough) {
    // Rows on the thumb were handled above, so y is either before its top or past its bottom, and
    // comparing with the top is enough to choose the direction.
    bool forward = y > scroll_thumb_y(geometry);
    start_repeat(bar, zone, forward ? adjustment->page_increment : -adjustment->page_increment);
  } else if (zone == ScrollZone::end_arrow) {
    start_repeat(bar, zone, adjustment->step_increment);
  } else if (zone == ScrollZone::start_arrow) {
    start_repeat(bar, zone, -adjustment->step_increment);
  }
  // repeat_tick reads this point. Setting it after start_repeat is early enough, since the timer
  // runs from the main loop and not before this handler returns.
  bar->last_x = x;
  bar->last_y = y;
  return FALSE;
}

gboolean plovan_scroll_bar_motion(GtkWidget *widget, GdkEventMotion *) {
  PlovanScrollBar *bar = PLOVAN_SCROLL_BAR(widget);
  if (bar->pressed_button == 0)
    return FALSE;
  int x = 0, y = 0;
  // Motion moves the value only during a thumb drag; while an arrow or the trough is held, the
  // value changes through the repeat timer instead.
  if (pointer_holds_button(widget, bar->pressed_button, &x, &y) && bar->thumb_drag == 1)
    set_value_from_pointer(bar, x, y);
  return FALSE;
}

// Ends a press: the drag, the repeat and the grab.
void end_press(PlovanScrollBar *bar) {
  bar->thumb_drag = 0;
  remove_source(&bar->repeat_timer);
  // The grab is tied to pressed_button, so this test must come before the field is cleared.
  // Calling end_press on an idle bar removes no grab.
  if (bar->pressed_button != 0)
    gtk_grab_remove(GTK_WIDGET(bar));
  bar->pressed_button = 0;
}

gboolean plovan_scroll_bar_release(GtkWidget *widget, GdkEventButton *event) {
  PlovanScrollBar *bar = PLOVAN_SCROLL_BAR(widget);
  bar->last_x = static_cast<int>(event->x);
  bar->last_y = static_cast<int>(event->y);
  // The press ends before the signal goes out, so handlers find the bar idle and may hide or
  // destroy it without ending the press twice.
  end_press(bar);
  g_signal_emit(bar, release_signal, 0);
  return FALSE;
}

// A bar hidden while held never sees the release: end the press here, so that neither its grab
// nor its repeat outlives it, and callers still get the "button_release" that closes every press.
void plovan_scroll_bar_unmap(GtkWidget *widget) {
  PlovanScrollBar *bar = PLOVAN_SCROLL_BAR(widget);
  if (bar->pressed_button != 0) {
    end_press(bar);
    g_signal_emit(bar, release_signal, 0);
  }
  GTK_WIDGET_CLASS(plovan_scroll_bar_parent_class)->unmap(widget);
}

void plovan_scroll_bar_destroy(GtkObject *object) {
  PlovanScrollBar *bar = PLOVAN_SCROLL_BAR(object);
  // GTK can run destroy more than once for a widget, so everything here has to tolerate a repeat;
  // end_press does, as it leaves pressed_button and thumb_drag at 0.
  end_press(bar);
  replace_pixbuf(&bar->trough, nullptr);
  replace_pixbuf(&bar->thumb_top, nullptr);
  replace_pixbuf(&bar->thumb_middle, nullptr);
  replace_pixbuf(&bar->thumb_bottom, nullptr);
  adjustment_unbind(GTK_WIDGET(bar), &bar->adjustment);
  GTK_OBJECT_CLASS(plovan_scroll_bar_parent_class)->destroy(object);
}

}  // namespace

// G_DEFINE_TYPE declares this function and the instance init as file-level statics, so both must
// stay outside the unnamed namespace or its declarations would have no definition.
static void plovan_scroll_bar_class_init(PlovanScrollBarClass *klass) {
  GTK_OBJECT_CLASS(klass)->destroy = plovan_scroll_bar_destroy;
  GtkWidgetClass *widget_class = GTK_WIDGET_CLASS(klass);
  widget_class->button_press_event = plovan_scroll_bar_press;
  widget_class->button_release_event = plovan_scroll_bar_release;
  widget_class->motion_notify_event = plovan_scroll_bar_motion;
  widget_class->expose_event = plovan_scroll_bar_expose;
  widget_class->unmap = plovan_scroll_bar_unmap;
  BarSignals signals = bar_signals_register(G_TYPE_FROM_CLASS(klass), G_STRUCT_OFFSET(PlovanScrollBarClass, dragged),
                                            G_STRUCT_OFFSET(PlovanScrollBarClass, button_release));
  // GObject initialises the class before its first instance, so the id is set before any handler
  // can emit it.
  release_signal = signals.button_release;
}

static void plovan_scroll_bar_init(PlovanScrollBar *bar) {
  bar_add_events(GTK_WIDGET(bar));
}

ScrollGeometry plovan_scroll_bar_geometry(PlovanScrollBar *bar) {
  ScrollGeometry geometry;
  GtkWidget *widget = GTK_WIDGET(bar);
  // Before the widget is realized there is no window, and width and height keep their default of
  // 0. Without an adjustment the value fields stay 0 as well.
  if (widget->window != nullptr)
    gdk_drawable_get_size(widget->window, &geometry.width, &geometry.height);
  geometry.trough_height = bar->trough != nullptr ? gdk_pixbuf_get_height(bar->trough) : -1;
  geometry.thumb_length = bar->thumb_length;
  if (bar->adjustment != nullptr) {
    geometry.value = bar->adjustment->value;
    geometry.lower = bar->adjustment->lower;
    geometry.upper = bar->adjustment->upper;
    geometry.page_size = bar->adjustment->page_size;
  }
  return geometry;
}

GtkWidget *plovan_scroll_bar_new(GtkAdjustment *adjustment) {
  GtkWidget *widget = GTK_WIDGET(g_object_new(PLOVAN_TYPE_SCROLL_BAR, nullptr));
  plovan_scroll_bar_set_adjustment(widget, adjustment != nullptr ? adjustment : adjustment_new_default());
  return widget;
}

void plovan_scroll_bar_set_adjustment(GtkWidget *widget, GtkAdjustment *adjustment) {
  if (widget == nullptr || adjustment == nullptr)
    return;
  PlovanScrollBar *bar = PLOVAN_SCROLL_BAR(widget);
  adjustment_bind(widget, &bar->adjustment, adjustment, G_CALLBACK(on_changed), G_CALLBACK(on_value_changed));
  // The cache is filled first. If clamp then corrects the value, the signal it raises lets
  // on_value_changed store the corrected one.
  cache_bounds(bar);
  clamp(bar);
}

GtkAdjustment *plovan_scroll_bar_get_adjustment(GtkWidget *widget) {
  return widget != nullptr ? PLOVAN_SCROLL_BAR(widget)->adjustment : nullptr;
}

void plovan_scroll_bar_set_pixbuf_file(GtkWidget *widget, const gchar *file) {
  if (widget != nullptr)
    replace_pixbuf(&PLOVAN_SCROLL_BAR(widget)->trough, load_pixbuf(file));
}

void plovan_scroll_bar_set_part_pixbuf_files(GtkWidget *widget, const gchar *top, const gchar *middle,
                                             const gchar *bottom) {
  if (widget == nullptr)
    return;
  PlovanScrollBar *bar = PLOVAN_SCROLL_BAR(widget);
  replace_pixbuf(&bar->thumb_top, load_pixbuf(top));
  replace_pixbuf(&bar->thumb_middle, load_pixbuf(middle));
  replace_pixbuf(&bar->thumb_bottom, load_pixbuf(bottom));
  update_thumb_size(bar);
}

void plovan_scroll_bar_set_value(GtkWidget *widget, gdouble value) {
  if (widget == nullptr)
    return;
  GtkAdjustment *adjustment = PLOVAN_SCROLL_BAR(widget)->adjustment;
  if (adjustment == nullptr)
    return;
  // The order matters when a page exceeds the range. With bounds 0 to 50 and a page of 80, any
  // value is first cut to -30 at most and then raised to 0, so lower wins.
  value = std::min(value, adjustment->upper - adjustment->page_size);
  gtk_adjustment_set_value(adjustment, std::max(value, adjustment->lower));
}

void plovan_scroll_bar_set_background_file(GtkWidget *widget, const gchar *file, gboolean parent_relative) {
  plovan_widget_set_background_file(widget, file, parent_relative);
}
