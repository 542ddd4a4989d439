#pragma once

#include <gtk/gtk.h>

// The program's text widget: one text with its own font, colour, margins, alignment, ellipsis and
// wrapping over the window's skin background, an optional inline icon in front of the text, and
// "clicked" when a tap ends over a character.

#define PLOVAN_TYPE_LABEL (plovan_label_get_type())
#define PLOVAN_LABEL(obj) (G_TYPE_CHECK_INSTANCE_CAST((obj), PLOVAN_TYPE_LABEL, PlovanLabel))
#define PLOVAN_IS_LABEL(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), PLOVAN_TYPE_LABEL))

struct PlovanLabel {
  GtkDrawingArea parent;
  GdkColor *color;             // owned copy; NULL draws in the style's text colour
  PangoFontDescription *font;  // owned
  PangoLayout *layout;         // owned, lives as long as the widget
  gint pressed;
  gint left_margin;   // x at which the text is drawn
  gint right_margin;  // space kept free at the right
  GdkPixbuf *icon;    // owned; NULL when none
  gint icon_shown;    // the text carries the one-space prefix that the icon covers
};

struct PlovanLabelClass {
  GtkDrawingAreaClass parent_class;
  void (*clicked)(PlovanLabel *label);
};

GType plovan_label_get_type();
GtkWidget *plovan_label_new(const gchar *text);
void plovan_label_set_text(PlovanLabel *label, const gchar *text);
void plovan_label_set_escaped_text(PlovanLabel *label, const gchar *text);
const gchar *plovan_label_get_text(PlovanLabel *label);
// The height in pixels of the label's text laid out for a label `width` pixels wide (its
// margins taken off), as it will be drawn at that width.
int plovan_label_text_height(PlovanLabel *label, gint width);
void plovan_label_set_color(PlovanLabel *label, const GdkColor *color);
void plovan_label_set_weight(PlovanLabel *label, PangoWeight weight);
void plovan_label_set_size(PlovanLabel *label, gint size);
void plovan_label_set_alignment(PlovanLabel *label, PangoAlignment alignment);
void plovan_label_set_ellipsize(PlovanLabel *label, gint mode);
void plovan_label_set_wrap(PlovanLabel *label, PangoWrapMode wrap);
void plovan_label_set_left_margin(PlovanLabel *label, gint pixels);
void plovan_label_set_right_margin(PlovanLabel *label, gint pixels);
void plovan_label_set_icon(PlovanLabel *label, GdkPixbuf *icon);
void plovan_label_set_background_file(GtkWidget *widget, const gchar *file, gboolean parent_relative);
