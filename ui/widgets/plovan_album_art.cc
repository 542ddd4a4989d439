/*
 * Paints a picture, caption and overlays, and drives the slide-out from the expose handler itself.
 * plovan_album_art_show_caption holds slide_fraction at 0 and starts the caption timer, whose
 * callback starts the slide timer. Each slide tick forces synchronous exposes of the moving
 * strips, and each expose adds one step to slide_fraction, which places the caption and the side
 * overlays. Destroy removes both timers and clears the caption font, after which live() turns the
 * setters into no-ops.
 */
#include "ui/widgets/plovan_album_art.h"

#include <algorithm>

#include "ui/widgets/background.h"
#include "ui/widgets/drawing.h"

G_DEFINE_TYPE(PlovanAlbumArt, plovan_album_art, GTK_TYPE_DRAWING_AREA)

namespace {

guint clicked_signal;

// Height of the strip at the bottom that the caption slides through.
constexpr int caption_strip_height = 100;
// The corner overlay's distance from the top and right edges.
constexpr int corner_margin = 10;
// Offset of the caption's shadow.
constexpr double shadow_offset = 2.0;

// A widget that can still be changed: destroy releases the caption font, and a late caller (a
// post arriving after the window has gone) must find a quiet no-op.
PlovanAlbumArt *live(GtkWidget *widget) {
  // The cast below reads the object, so a late caller must hold a reference. Init sets
  // caption_font and destroy clears it, which tells a destroyed widget that is not yet finalized.
  if (widget == nullptr)
    return nullptr;
  PlovanAlbumArt *self = PLOVAN_ALBUM_ART(widget);
  return self->caption_font != nullptr ? self : nullptr;
}

// Redraws `area` (the whole window for NULL) before returning; nothing while off screen.
void redraw_now(GtkWidget *widget, const GdkRectangle *area = nullptr) {
  if (!GTK_WIDGET_DRAWABLE(widget))
    return;
  // Processing the updates runs the expose handler before this returns, so slide_fraction has
  // already moved on when slide_tick tests it.
  gdk_window_invalidate_rect(widget->window, area, TRUE);
  gdk_window_process_updates(widget->window, TRUE);
}

int window_width(GtkWidget *widget) {
  int width = 0;
  gdk_drawable_get_size(widget->window, &width, nullptr);
  return width;
}

int window_height(GtkWidget *widget) {
  int height = 0;
  gdk_drawable_get_size(widget->window, nullptr, &height);
  return height;
}

// Top of a side overlay of height `h`, centred vertically.
int overlay_top(int window_h, int h) {
  // Expose and slide_tick both use this, so the strip redrawn is the one drawn in. A window 480
  // high and an overlay 100 high give 240 - 50 = 190.
  return static_cast<int>(window_h * 0.5 - h * 0.5);
}

// Draws the part of the centred image from the exposed area's top-left corner onwards.
void draw_image(GtkWidget *widget, GdkGC *gc, GdkPixbuf *image, const GdkRectangle &area) {
  int w = gdk_pixbuf_get_width(image), h = gdk_pixbuf_get_height(image);
  int x0 = centred_origin(window_width(widget), w), y0 = centred_origin(window_height(widget), h);
  // Drawing starts at the exposed corner or the image's own edge, whichever comes later. With x0
  // 100, w 200 and area.x 150, x is 150, the source offset 50 and the width drawn 150. An area
  // starting past the image would give a size of zero or less, hence the test below.
  int x = std::max(area.x, x0), y = std::max(area.y, y0);
  if (x >= x0 + w || y >= y0 + h)
    return;
  gdk_draw_pixbuf(widget->window, gc, image, x - x0, y - y0, x, y, x0 + w - x, y0 + h - y, GDK_RGB_DITHER_NONE, 0, 0);
}

// Draws `layout` at (x, y) in the named colour.
void draw_text(GtkWidget *widget, GdkGC *gc, PangoLayout *layout, const char *colour_name, int x, int y) {
  GdkColor colour;
  gdk_color_parse(colour_name, &colour);
  gdk_gc_set_rgb_fg_color(gc, &colour);
  gdk_draw_layout(widget->window, gc, x, y, layout);
}

// The caption, white over a black shadow, centred at the bottom and lowered by the slide.
void draw_caption(GtkWidget *widget, GdkGC *gc, PlovanAlbumArt *self) {
  PangoLayout *layout = gtk_widget_create_pango_layout(widget, self->caption);
  pango_layout_set_font_description(layout, self->caption_font);
  pango_layout_set_width(layout, -1);
  pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
  int lw = 0, lh = 0;
  pango_layout_get_size(layout, &lw, &lh);
  lw /= PANGO_SCALE;
  lh /= PANGO_SCALE;
  const double x = window_width(widget) * 0.5 - lw * 0.5;
  // A text 40 high in a window 400 high is drawn at 360 for fraction 0, at 380 for 0.5 and at 400,
  // out of sight, for 1.
  const double y = (window_height(widget) - lh) + lh * static_cast<double>(self->slide_fraction);
  draw_text(widget, gc, layout, "black", static_cast<int>(x + shadow_offset), static_cast<int>(y + shadow_offset));
  draw_text(widget, gc, layout, "white", static_cast<int>(x), static_cast<int>(y));
  g_object_unref(layout);
}

gboolean plovan_album_art_expose(GtkWidget *widget, GdkEventExpose *event) {
  PlovanAlbumArt *self = PLOVAN_ALBUM_ART(widget);
  GdkGC *gc = gdk_gc_new(widget->window);
  if (self->background_color != nullptr)
    gdk_window_set_background(widget->window, self->background_color);
  if (self->image != nullptr)
    draw_image(widget, gc, self->image, event->area);

  // Every expose moves the slide on, whatever it covers: the slide ticks count on it.
  self->slide_fraction =
      self->caption_shown == 1 ? 0.0f : static_cast<float>(self->slide_fraction + plovan_album_art_slide_step);
  // Taken after the step, so this expose already shows the new position. Later exposes may carry
  // it past 1, which only moves the parts further out, until the caption is shown again.
  const double fraction = self->slide_fraction;
  const int width = window_width(widget), height = window_height(widget);
  if (self->caption != nullptr)
    draw_caption(widget, gc, self);
  if (GdkPixbuf *left = self->left_overlay) {
    // An overlay 80 wide is drawn at x -40 for fraction 0.5 and lies wholly outside from 1 on; the
    // right one mirrors this.
    draw_pixbuf(widget->window, left, static_cast<int>(0 - gdk_pixbuf_get_width(left) * fraction),
                overlay_top(height, gdk_pixbuf_get_height(left)));
  }
  if (GdkPixbuf *right = self->right_overlay) {
    int w = gdk_pixbuf_get_width(right);
    draw_pixbuf(widget->window, right, static_cast<int>((width - w) + w * fraction),
                overlay_top(height, gdk_pixbuf_get_height(right)));
  }
  // This overlay takes no part in the slide; it comes and goes with the widget's sensitivity.
  if (self->corner_overlay != nullptr && GTK_WIDGET_IS_SENSITIVE(widget)) {
    draw_pixbuf(widget->window, self->corner_overlay, width - gdk_pixbuf_get_width(self->corner_overlay) - corner_margin,
                corner_margin);
  }
  g_object_unref(gc);
  return FALSE;
}

// One step of the slide-out: redraws only the strips that move, each redraw moving them on.
gboolean slide_tick(gpointer data) {
  // GLib runs timeouts without the GDK lock, so the callback takes it before touching GTK.
  gdk_threads_enter();
  GtkWidget *widget = GTK_WIDGET(data);
  PlovanAlbumArt *self = PLOVAN_ALBUM_ART(data);
  // Off screen nothing is drawn, so the slide would never end: it ends here instead.
  gboolean more = GTK_WIDGET_DRAWABLE(widget);
  if (more) {
    // Were this 1, the exposes below would put slide_fraction back to 0 instead of moving it on.
    self->caption_shown = 0;
    const int width = window_width(widget), height = window_height(widget);
    if (self->caption != nullptr) {
      GdkRectangle strip{0, height - caption_strip_height, width, caption_strip_height};
      redraw_now(widget, &strip);
    }
    if (GdkPixbuf *left = self->left_overlay) {
      int h = gdk_pixbuf_get_height(left);
      // The overlay only moves outwards, so its resting place covers every position it takes,
      // including the part it has just left.
      GdkRectangle area{0, overlay_top(height, h), gdk_pixbuf_get_width(left), h};
      redraw_now(widget, &area);
    }
    if (GdkPixbuf *right = self->right_overlay) {
      int w = gdk_pixbuf_get_width(right), h = gdk_pixbuf_get_height(right);
      GdkRectangle area{width - w, overlay_top(height, h), w, h};
      redraw_now(widget, &area);
    }
    // Tested after the redraws, which add 0.05 each. With the caption and both overlays a tick
    // adds 0.15: from the 0.05 left by caption_timeout, the seventh tick reaches 1.10 and is the
    // last.
    more = self->slide_fraction <= 1.05f;
  }
  // Returning FALSE makes GLib drop the source, so its id is forgotten first; otherwise
  // remove_source would later be given a dead one.
  if (!more)
    self->slide_timer = 0;
  gdk_threads_leave();
  return more;
}

// The caption's time is up: it and the side overlays start sliding out.
gboolean caption_timeout(gpointer data) {
  gdk_threads_enter();
  PlovanAlbumArt *self = PLOVAN_ALBUM_ART(data);
  self->caption_timer = 0;
  // Cleared before the redraw, so that its expose already makes the first step, from 0 to 0.05.
  self->caption_shown = 0;
  redraw_now(GTK_WIDGET(data));
  remove_source(&self->slide_timer);
  self->slide_timer = g_timeout_add(plovan_album_art_slide_interval_ms, slide_tick, self);
  gdk_threads_leave();
  return FALSE;
}

gboolean plovan_album_art_press(GtkWidget *widget, GdkEventButton *) {
  PLOVAN_ALBUM_ART(widget)->pressed = 1;
  return FALSE;
}

gboolean plovan_album_art_release(GtkWidget *widget, GdkEventButton *) {
  PlovanAlbumArt *self = PLOVAN_ALBUM_ART(widget);
  // Wherever the pointer is: the art is one big target.
  if (self->pressed == 1)
    g_signal_emit(self, clicked_signal, 0);
  // Cleared on each release, so a release without a press of its own emits nothing.
  self->pressed = 0;
  return FALSE;
}

void forget_color(GdkColor **color) {
  if (*color != nullptr) {
    gdk_color_free(*color);
    *color = nullptr;
  }
}

void plovan_album_art_destroy(GtkObject *object) {
  PlovanAlbumArt *self = PLOVAN_ALBUM_ART(object);
  // The timers hold the widget without a reference and would otherwise fire on freed memory. GTK
  // may run destroy more than once, so what is released here also leaves its field empty for the
  // next run.
  remove_source(&self->caption_timer);
  remove_source(&self->slide_timer);
  replace_pixbuf(&self->image, nullptr);
  replace_pixbuf(&self->left_overlay, nullptr);
  replace_pixbuf(&self->right_overlay, nullptr);
  replace_pixbuf(&self->corner_overlay, nullptr);
  g_free(self->caption);
  self->caption = nullptr;
  if (self->caption_font != nullptr) {
    pango_font_description_free(self->caption_font);
    self->caption_font = nullptr;
  }
  forget_color(&self->background_color);
  GTK_OBJECT_CLASS(plovan_album_art_parent_class)->destroy(object);
}

void set_overlay(GtkWidget *widget, GdkPixbuf *PlovanAlbumArt::*slot, const gchar *file) {
  // The member pointer picks the field, which takes over the reference that load_pixbuf returns.
  if (PlovanAlbumArt *self = live(widget))
    replace_pixbuf(&(self->*slot), load_pixbuf(file));
}

}  // namespace

static void plovan_album_art_class_init(PlovanAlbumArtClass *klass) {
  GTK_OBJECT_CLASS(klass)->destroy = plovan_album_art_destroy;
  GtkWidgetClass *widget_class = GTK_WIDGET_CLASS(klass);
  widget_class->button_press_event = plovan_album_art_press;
  widget_class->button_release_event = plovan_album_art_release;
  widget_class->expose_event = plovan_album_art_expose;
  clicked_signal = g_signal_new("clicked", G_TYPE_FROM_CLASS(klass),
                                static_cast<GSignalFlags>(G_SIGNAL_RUN_FIRST | G_SIGNAL_ACTION),
                                G_STRUCT_OFFSET(PlovanAlbumArtClass, clicked), nullptr, nullptr,
                                g_cclosure_marshal_VOID__VOID, G_TYPE_NONE, 0);
}

static void plovan_album_art_init(PlovanAlbumArt *self) {
  GtkWidget *widget = GTK_WIDGET(self);
  self->caption_font = pango_font_description_copy(pango_context_get_font_description(gtk_widget_get_pango_context(widget)));
  // Pango sizes are in 1/PANGO_SCALE of a point, so 24 points are stored as 24 * 1024 = 24576.
  pango_font_description_set_size(self->caption_font, plovan_album_art_caption_points * PANGO_SCALE);
  // A drawing area does not ask for button events by itself; without these masks press and release
  // would not arrive.
  gtk_widget_add_events(widget, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK);
}

GtkWidget *plovan_album_art_new() {
  return GTK_WIDGET(g_object_new(PLOVAN_TYPE_ALBUM_ART, nullptr));
}

gboolean plovan_album_art_is_alive(GtkWidget *widget) {
  return live(widget) != nullptr;
}

void plovan_album_art_set_pixbuf(GtkWidget *widget, GdkPixbuf *pixbuf) {
  PlovanAlbumArt *self = live(widget);
  if (self == nullptr)
    return;
  // The new reference is taken before the old one is dropped, so the picture already shown can be
  // set again.
  replace_pixbuf(&self->image, pixbuf != nullptr ? GDK_PIXBUF(g_object_ref(pixbuf)) : nullptr);
  redraw_now(widget);
}

void plovan_album_art_set_caption(GtkWidget *widget, const gchar *text) {
  PlovanAlbumArt *self = live(widget);
  if (self == nullptr)
    return;
  // `text` must not be the widget's own caption, which is freed before the copy is made.
  g_free(self->caption);
  self->caption = g_strdup(text);
  redraw_now(widget);
}

void plovan_album_art_show_caption(GtkWidget *widget, gint ms) {
  PlovanAlbumArt *self = live(widget);
  if (self == nullptr)
    return;
  remove_source(&self->caption_timer);
  // A slide-out still running would take the caption away at its next tick.
  remove_source(&self->slide_timer);
  // Set before the redraw, whose expose then resets slide_fraction to 0 and draws the parts in
  // place.
  self->caption_shown = 1;
  redraw_now(widget);
  // Without a caption no timer starts, and the side overlays stay in place.
  if (self->caption != nullptr) {
    self->caption_timer =
        g_timeout_add(static_cast<guint>(ms < 0 ? plovan_album_art_caption_default_ms : ms), caption_timeout, self);
  }
}

void plovan_album_art_set_left_overlay(GtkWidget *widget, const gchar *file) {
  set_overlay(widget, &PlovanAlbumArt::left_overlay, file);
}

void plovan_album_art_set_right_overlay(GtkWidget *widget, const gchar *file) {
  set_overlay(widget, &PlovanAlbumArt::right_overlay, file);
}

void plovan_album_art_set_corner_overlay(GtkWidget *widget, const gchar *file) {
  set_overlay(widget, &PlovanAlbumArt::corner_overlay, file);
}

void plovan_album_art_set_background_color(GtkWidget *widget, const GdkColor *color) {
  PlovanAlbumArt *self = live(widget);
  if (self == nullptr)
    return;
  if (self->background_color != nullptr) {
    forget_color(&self->background_color);
    // Freeing the copy does not change the window, so its background is removed as well.
    if (widget->window != nullptr)
      gdk_window_set_back_pixmap(widget->window, nullptr, FALSE);
  }
  if (color != nullptr) {
    self->background_color = gdk_color_copy(color);
    // Fills in the pixel value for the widget's colormap, which gdk_window_set_background needs at
    // the next expose.
    gdk_rgb_find_color(gtk_widget_get_colormap(widget), self->background_color);
  }
  redraw_now(widget);
}

void plovan_album_art_set_background_file(GtkWidget *widget, const gchar *file, gboolean parent_relative) {
  if (live(widget) != nullptr)
    plovan_widget_set_background_file(widget, file, parent_relative);
}
