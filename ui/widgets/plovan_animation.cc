#include "ui/widgets/plovan_animation.h"

#include <algorithm>

#include "ui/widgets/background.h"
#include "ui/widgets/drawing.h"

G_DEFINE_TYPE(PlovanAnimation, plovan_animation, GTK_TYPE_DRAWING_AREA)

namespace {

// Takes a private copy of the iterator's current image as the frame to show.
void copy_frame(PlovanAnimation *self) {
  replace_pixbuf(&self->frame, gdk_pixbuf_copy(gdk_pixbuf_animation_iter_get_pixbuf(self->iter)));
}

// Stops playing: no timer, no iterator, no frame.
void stop(PlovanAnimation *self) {
  remove_source(&self->frame_timer);
  if (self->iter != nullptr) {
    g_object_unref(self->iter);
    self->iter = nullptr;
  }
  replace_pixbuf(&self->frame, nullptr);
}

// Whether some of the widget can be seen: mapped, and not wholly outside its parents (a page
// parked beside the view).
bool on_screen(GtkWidget *widget) {
  if (!GTK_WIDGET_MAPPED(widget) || widget->window == nullptr)
    return false;
  GdkRegion *visible = gdk_drawable_get_visible_region(widget->window);
  bool seen = !gdk_region_empty(visible);
  gdk_region_destroy(visible);
  return seen;
}

// Samples the animation at the current time, once per interval; ends off screen.
gboolean next_frame(gpointer data) {
  PlovanAnimation *self = PLOVAN_ANIMATION(data);
  gdk_threads_enter();
  replace_pixbuf(&self->frame, nullptr);
  bool going = self->animation != nullptr && self->iter != nullptr && on_screen(GTK_WIDGET(self));
  if (going) {
    gdk_pixbuf_animation_iter_advance(self->iter, nullptr);
    copy_frame(self);
    gtk_widget_queue_draw(GTK_WIDGET(self));
  } else {
    self->frame_timer = 0;
  }
  gdk_threads_leave();
  return going;
}

// Plays from the first frame when asked to and on screen. Off screen it keeps no timer, so that
// an idle program does not wake for it: the next frame finds it gone, an expose brings it back.
void start(PlovanAnimation *self) {
  if (self->animation == nullptr || self->playing != 1 || self->frame_timer != 0 || !on_screen(GTK_WIDGET(self)))
    return;
  stop(self);
  self->iter = gdk_pixbuf_animation_get_iter(self->animation, nullptr);
  int interval = plovan_animation_frame_interval(gdk_pixbuf_animation_iter_get_delay_time(self->iter));
  self->frame_timer = g_timeout_add(interval, next_frame, self);
  copy_frame(self);
}

void plovan_animation_map(GtkWidget *widget) {
  GTK_WIDGET_CLASS(plovan_animation_parent_class)->map(widget);
  start(PLOVAN_ANIMATION(widget));
}

void plovan_animation_unmap(GtkWidget *widget) {
  stop(PLOVAN_ANIMATION(widget));
  GTK_WIDGET_CLASS(plovan_animation_parent_class)->unmap(widget);
}

gboolean plovan_animation_expose(GtkWidget *widget, GdkEventExpose *) {
  PlovanAnimation *self = PLOVAN_ANIMATION(widget);
  start(self);
  gdk_window_clear(widget->window);
  if (self->frame != nullptr && self->playing == 1)
    draw_pixbuf_centred(widget, self->frame);
  return FALSE;
}

void plovan_animation_destroy(GtkObject *object) {
  PlovanAnimation *self = PLOVAN_ANIMATION(object);
  stop(self);
  if (self->animation != nullptr) {
    g_object_unref(self->animation);
    self->animation = nullptr;
  }
  GTK_OBJECT_CLASS(plovan_animation_parent_class)->destroy(object);
}

}  // namespace

static void plovan_animation_class_init(PlovanAnimationClass *klass) {
  GTK_OBJECT_CLASS(klass)->destroy = plovan_animation_destroy;
  GTK_WIDGET_CLASS(klass)->expose_event = plovan_animation_expose;
  GTK_WIDGET_CLASS(klass)->map = plovan_animation_map;
  GTK_WIDGET_CLASS(klass)->unmap = plovan_animation_unmap;
}

static void plovan_animation_init(PlovanAnimation *self) {
  self->playing = 1;
}

int plovan_animation_frame_interval(int delay_ms) {
  return std::max(delay_ms, plovan_animation_min_interval_ms);
}

GtkWidget *plovan_animation_new() {
  return GTK_WIDGET(g_object_new(PLOVAN_TYPE_ANIMATION, nullptr));
}

void plovan_animation_set_playing(GtkWidget *widget, gboolean playing) {
  if (widget == nullptr)
    return;
  PlovanAnimation *self = PLOVAN_ANIMATION(widget);
  // Kept whether or not an animation is loaded yet: a file set later plays only when asked to.
  self->playing = playing ? 1 : 0;
  if (!playing) {
    stop(self);
  } else {
    start(self);
  }
  gtk_widget_queue_draw(widget);
}

void plovan_animation_set_file(GtkWidget *widget, const gchar *file) {
  if (widget == nullptr)
    return;
  PlovanAnimation *self = PLOVAN_ANIMATION(widget);
  stop(self);
  if (self->animation != nullptr) {
    g_object_unref(self->animation);
    self->animation = nullptr;
  }
  if (file != nullptr)
    self->animation = gdk_pixbuf_animation_new_from_file(file, nullptr);
  start(self);
  gtk_widget_queue_draw(widget);
}

void plovan_animation_set_background_file(GtkWidget *widget, const gchar *file, gboolean parent_relative) {
  plovan_widget_set_background_file(widget, file, parent_relative);
}
