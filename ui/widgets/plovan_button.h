#pragma once

#include <gtk/gtk.h>

// The program's push button: a skin image centred in its window, optionally with a text label,
// shifted while held, deaf for a short while after each tap, emitting "clicked" when a tap ends
// over it.

#define PLOVAN_TYPE_BUTTON (plovan_button_get_type())
#define PLOVAN_BUTTON(obj) (G_TYPE_CHECK_INSTANCE_CAST((obj), PLOVAN_TYPE_BUTTON, PlovanButton))
#define PLOVAN_IS_BUTTON(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), PLOVAN_TYPE_BUTTON))

// How long a button ignores presses and releases after an accepted release.
inline constexpr guint plovan_button_debounce_ms = 175;

struct PlovanButton {
  GtkDrawingArea parent;
  GdkPixbuf *image;      // owned; NULL draws nothing
  gint pressed;          // a press was accepted and not yet released
  gint inside;           // the pointer is over the button
  gint draw_enabled;     // 0 blanks image and label
  PangoLayout *label;    // owned; NULL for a plain button
  guint debounce_timer;  // pending debounce timeout, 0 when none
  gint debouncing;       // set from an accepted release until the timer fires
};

struct PlovanButtonClass {
  GtkDrawingAreaClass parent_class;
  void (*clicked)(PlovanButton *button);
};

GType plovan_button_get_type();

// A plain button without image or label.
GtkWidget *plovan_button_new();

// A labelled text button of width x height (a negative height means 35) on the given background
// colour, its skin stretched to its size.
GtkWidget *plovan_button_new_with_label(const gchar *text, gint width, gint height, const GdkColor *background);

void plovan_button_set_image_file(PlovanButton *button, const gchar *file);
void plovan_button_set_pixbuf(PlovanButton *button, GdkPixbuf *pixbuf);
void plovan_button_set_draw_enabled(PlovanButton *button, gint enabled);
void plovan_button_set_label(PlovanButton *button, const gchar *text);
// Lets the button take the keyboard focus (it then draws a focus frame while it has it). Buttons
// start without; the keys themselves are the dialog's to handle.
void plovan_button_set_focusable(PlovanButton *button, gboolean focusable);
void plovan_button_set_background_file(GtkWidget *widget, const gchar *file, gboolean parent_relative);
