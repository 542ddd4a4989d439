#pragma once

#include <gtk/gtk.h>

// A picture centred on a coloured background, with a caption at its bottom edge and up to three
// small overlays (left edge, right edge, top-right corner). Caption and side overlays appear
// together and, a given time later, slide out of the picture. A tap emits "clicked".

#define PLOVAN_TYPE_ALBUM_ART (plovan_album_art_get_type())
#define PLOVAN_ALBUM_ART(obj) (G_TYPE_CHECK_INSTANCE_CAST((obj), PLOVAN_TYPE_ALBUM_ART, PlovanAlbumArt))
#define PLOVAN_IS_ALBUM_ART(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), PLOVAN_TYPE_ALBUM_ART))

// How long the caption stays when shown with -1.
inline constexpr int plovan_album_art_caption_default_ms = 2000;
// Interval of the slide-out, and what each redraw of a moving part adds to the slide.
inline constexpr guint plovan_album_art_slide_interval_ms = 10;
inline constexpr double plovan_album_art_slide_step = 0.05;
// Size of the caption font, in points.
inline constexpr int plovan_album_art_caption_points = 24;

struct PlovanAlbumArt {
  GtkDrawingArea parent;
  GdkPixbuf *image;                    // owned reference; NULL for none
  GdkPixbuf *left_overlay;             // owned; drawn at the left edge
  GdkPixbuf *right_overlay;            // owned; drawn at the right edge
  GdkPixbuf *corner_overlay;           // owned; drawn top right while sensitive
  gint pressed;                        // a press was seen and not yet released
  gchar *caption;                      // owned copy; NULL for none
  guint caption_timer;                 // ends the caption's showing; 0 when none
  PangoFontDescription *caption_font;  // owned; NULL once destroyed
  guint slide_timer;                   // the slide-out; 0 when none
  gfloat slide_fraction;               // 0: caption and overlays in place; above 1: slid out
  gint caption_shown;                  // 1 from show_caption until the caption's time is up
  GdkColor *background_color;          // owned copy; NULL for none
  class ImageFetcher *loader;          // the worker of its loads (plovan_album_art_load.h); NULL
                                       // until the first, and again once destroyed
};

struct PlovanAlbumArtClass {
  GtkDrawingAreaClass parent_class;
  void (*clicked)(PlovanAlbumArt *art);
};

// All of these are for the main thread, under the GDK lock. Each does nothing for a NULL widget,
// or one already destroyed.
GType plovan_album_art_get_type();
GtkWidget *plovan_album_art_new();
// FALSE once the widget has been destroyed, when its late callers are ignored.
gboolean plovan_album_art_is_alive(GtkWidget *widget);

// Stores the picture with a reference of its own (NULL: none); redraws at once.
void plovan_album_art_set_pixbuf(GtkWidget *widget, GdkPixbuf *pixbuf);
// Replaces the caption by a copy of `text` (NULL: none); redraws at once.
void plovan_album_art_set_caption(GtkWidget *widget, const gchar *text);
// Brings caption and side overlays in place, stopping a slide-out that runs, and, when there is a
// caption, lets them slide out after `ms` milliseconds (a negative value means the default).
void plovan_album_art_show_caption(GtkWidget *widget, gint ms);
// Replace an overlay by the image in `file` (none for NULL or an unreadable file); no redraw.
void plovan_album_art_set_left_overlay(GtkWidget *widget, const gchar *file);
void plovan_album_art_set_right_overlay(GtkWidget *widget, const gchar *file);
void plovan_album_art_set_corner_overlay(GtkWidget *widget, const gchar *file);
// The window's background colour (NULL: none); redraws at once.
void plovan_album_art_set_background_color(GtkWidget *widget, const GdkColor *color);
void plovan_album_art_set_background_file(GtkWidget *widget, const gchar *file, gboolean parent_relative);
