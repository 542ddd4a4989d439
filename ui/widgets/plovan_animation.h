#pragma once

#include <gtk/gtk.h>

// Plays an animated image centred over the window's skin background; stopped, it shows only the
// background. Its frame timer runs only while it plays and can be seen (mapped, not wholly outside
// its parents).

#define PLOVAN_TYPE_ANIMATION (plovan_animation_get_type())
#define PLOVAN_ANIMATION(obj) (G_TYPE_CHECK_INSTANCE_CAST((obj), PLOVAN_TYPE_ANIMATION, PlovanAnimation))
#define PLOVAN_IS_ANIMATION(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), PLOVAN_TYPE_ANIMATION))

// Shortest interval between two frames.
inline constexpr int plovan_animation_min_interval_ms = 100;

struct PlovanAnimation {
  GtkDrawingArea parent;
  GdkPixbufAnimation *animation;  // owned; NULL for none
  GdkPixbufAnimationIter *iter;   // owned while playing
  GdkPixbuf *frame;               // owned copy of the frame shown
  guint frame_timer;              // 0 when none (stopped or not mapped)
  gint playing;                   // the last state asked for (1 before any request)
};

struct PlovanAnimationClass {
  GtkDrawingAreaClass parent_class;
};

GType plovan_animation_get_type();
GtkWidget *plovan_animation_new();
// Replaces the animation (NULL or an unreadable file: none); it plays when playing was last asked for.
void plovan_animation_set_file(GtkWidget *widget, const gchar *file);
// Starts or stops playing. The request holds whether or not a file is set yet.
void plovan_animation_set_playing(GtkWidget *widget, gboolean playing);
void plovan_animation_set_background_file(GtkWidget *widget, const gchar *file, gboolean parent_relative);

// Frame interval for an animation whose first frame lasts `delay_ms` (-1: a still image).
int plovan_animation_frame_interval(int delay_ms);
