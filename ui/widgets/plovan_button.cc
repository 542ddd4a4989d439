/*
 * Shows an image, optionally with a text over it, as a push button that emits "clicked". Crossing
 * events keep `inside`, press and release keep `pressed`, and expose moves the image when both are
 * 1. A release inside the button emits the signal; each accepted release also starts a pause in
 * which presses and releases are swallowed, so a quick double tap counts once. Only
 * plovan_button_new_with_label creates the text layout, along with a skin scaled to the size asked
 * for and later to the allocation.
 */
#include "ui/widgets/plovan_button.h"

#include "ui/widgets/background.h"
#include "ui/widgets/drawing.h"
#include "ui/widgets/skin.h"
#include "ui/widgets/skin_images.h"

G_DEFINE_TYPE(PlovanButton, plovan_button, GTK_TYPE_DRAWING_AREA)

namespace {

// Height of a labelled button given a negative height.
constexpr gint default_label_height = 35;
// Labelled buttons wider than this use the big skin.
constexpr gint big_label_width = 300;
// Offset of the image while the button is held.
constexpr gint held_dx = -2;
constexpr gint held_dy = 2;
// Distance of the focus frame from the button's edge.
constexpr gint focus_inset = 2;

guint clicked_signal;

// Ends the pause after a tap.
gboolean debounce_done(gpointer data) {
  PlovanButton *button = PLOVAN_BUTTON(data);
  button->debouncing = 0;
  // The source ends with the FALSE below, so its id is forgotten here.
  button->debounce_timer = 0;
  return FALSE;
}

// The image with the label over it.
void draw_face(GtkWidget *widget, PlovanButton *button, GdkEventExpose *event, int width, int height) {
  // Expose calls this only when there is an image, so a label without one is not drawn.
  int x = centred_origin(width, gdk_pixbuf_get_width(button->image));
  int y = centred_origin(height, gdk_pixbuf_get_height(button->image));
  if (button->pressed == 1 && button->inside == 1) {
    x += held_dx;
    y += held_dy;
  }
  draw_pixbuf(widget->window, button->image, x, y);
  if (button->label != nullptr) {
    PangoRectangle logical;
    pango_layout_get_extents(button->label, nullptr, &logical);
    int text_height = logical.height / PANGO_SCALE;
    // The text starts at the image's left edge and moves with it while held; centring across comes
    // from the layout's own width and alignment. Downwards, a text 21 high in a button 35 high
    // starts (35 - 21) / 2 = 7 below the image's top.
    gtk_paint_layout(widget->style, widget->window,
                     GTK_WIDGET_IS_SENSITIVE(widget) ? GTK_STATE_NORMAL : GTK_STATE_INSENSITIVE, FALSE, &event->area,
                     widget, "button", x, y + (height - text_height) / 2, button->label);
  }
}

gboolean plovan_button_expose(GtkWidget *widget, GdkEventExpose *event) {
  PlovanButton *button = PLOVAN_BUTTON(widget);
  // Only the exact value 1 draws; any other leaves the bare background, without even the focus
  // frame.
  if (button->draw_enabled != 1)
    return FALSE;
  int width = 0, height = 0;
  gdk_drawable_get_size(widget->window, &width, &height);
  if (button->image != nullptr)
    draw_face(widget, button, event, width, height);
  // Keyboard users see which button the dialog's keys act on.
  if (GTK_WIDGET_HAS_FOCUS(widget))
    gtk_paint_focus(widget->style, widget->window, GTK_STATE_NORMAL, &event->area, widget, "button", focus_inset,
                    focus_inset, width - 2 * focus_inset, height - 2 * focus_inset);
  return FALSE;
}

void plovan_button_size_allocate(GtkWidget *widget, GtkAllocation *allocation) {
  PlovanButton *button = PLOVAN_BUTTON(widget);
  if (button->label != nullptr) {
    // Centring and ellipsis both work against this width, which Pango takes in its own units.
    pango_layout_set_width(button->label, allocation->width * PANGO_SCALE);
    // The stretched skin follows the allocation only when both sides changed.
    if (button->image != nullptr && gdk_pixbuf_get_width(button->image) != allocation->width &&
        gdk_pixbuf_get_height(button->image) != allocation->height && allocation->width > 0 && allocation->height > 0) {
      // A skin of 200 x 35 is rescaled for 240 x 40 but kept for 240 x 35, where the heights
      // agree. The copy is made from the current image before replace_pixbuf lets that go.
      replace_pixbuf(&button->image, gdk_pixbuf_scale_simple(button->image, allocation->width, allocation->height,
                                                             GDK_INTERP_BILINEAR));
    }
  }
  GTK_WIDGET_CLASS(plovan_button_parent_class)->size_allocate(widget, allocation);
}

gboolean plovan_button_press(GtkWidget *widget, GdkEventButton *) {
  PlovanButton *button = PLOVAN_BUTTON(widget);
  // TRUE ends the event here; the FALSE below lets it go on to the parent widgets.
  if (button->debouncing)
    return TRUE;
  button->pressed = 1;
  gtk_widget_queue_draw(widget);
  return FALSE;
}

gboolean plovan_button_release(GtkWidget *widget, GdkEventButton *) {
  PlovanButton *button = PLOVAN_BUTTON(widget);
  if (button->debouncing)
    return TRUE;
  button->debouncing = 1;
  remove_source(&button->debounce_timer);
  button->debounce_timer = g_timeout_add(plovan_button_debounce_ms, debounce_done, button);
  button->pressed = 0;
  gtk_widget_queue_draw(widget);
  // Emitted last, with state and timer settled, so that a handler may destroy the button: destroy
  // then finds the timer to remove, and nothing here touches the button afterwards.
  if (button->inside == 1)
    g_signal_emit(button, clicked_signal, 0);
  return FALSE;
}

gboolean plovan_button_enter(GtkWidget *widget, GdkEventCrossing *) {
  PLOVAN_BUTTON(widget)->inside = 1;
  gtk_widget_queue_draw(widget);
  return FALSE;
}

gboolean plovan_button_leave(GtkWidget *widget, GdkEventCrossing *) {
  // Leaving while held puts the image back in place and makes a release out there emit nothing.
  PLOVAN_BUTTON(widget)->inside = 0;
  gtk_widget_queue_draw(widget);
  return FALSE;
}

void plovan_button_destroy(GtkObject *object) {
  PlovanButton *button = PLOVAN_BUTTON(object);
  replace_pixbuf(&button->image, nullptr);
  if (button->label != nullptr) {
    g_object_unref(button->label);
    button->label = nullptr;
  }
  // debounce_done is given the button without a reference, so the timer must not outlive it.
  remove_source(&button->debounce_timer);
  GTK_OBJECT_CLASS(plovan_button_parent_class)->destroy(object);
}

// Font of ordinary buttons in the resource file, or NULL when none is set there.
PangoFontDescription *resource_button_font(GtkWidget *widget) {
  // Looks the style up as for a plain GtkButton. The style stays GTK's, so the caller gets a copy
  // of its font, which it must free.
  GtkStyle *style =
      gtk_rc_get_style_by_paths(gtk_widget_get_settings(widget), "GtkButton", "GtkButton", GTK_TYPE_BUTTON);
  return style != nullptr && style->font_desc != nullptr ? pango_font_description_copy(style->font_desc) : nullptr;
}

}  // namespace

static void plovan_button_class_init(PlovanButtonClass *klass) {
  GTK_OBJECT_CLASS(klass)->destroy = plovan_button_destroy;
  GtkWidgetClass *widget_class = GTK_WIDGET_CLASS(klass);
  widget_class->size_allocate = plovan_button_size_allocate;
  widget_class->button_press_event = plovan_button_press;
  widget_class->button_release_event = plovan_button_release;
  widget_class->expose_event = plovan_button_expose;
  widget_class->enter_notify_event = plovan_button_enter;
  widget_class->leave_notify_event = plovan_button_leave;
  clicked_signal = g_signal_new(
      "clicked", G_TYPE_FROM_CLASS(klass), static_cast<GSignalFlags>(G_SIGNAL_RUN_FIRST | G_SIGNAL_ACTION),
      G_STRUCT_OFFSET(PlovanButtonClass, clicked), nullptr, nullptr, g_cclosure_marshal_VOID__VOID, G_TYPE_NONE, 0);
}

static void plovan_button_init(PlovanButton *button) {
  button->draw_enabled = 1;
  // A drawing area does not select these events by itself; without the crossing masks `inside`
  // would stay 0 and no release would click.
  gtk_widget_add_events(GTK_WIDGET(button), GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_ENTER_NOTIFY_MASK |
                                                GDK_LEAVE_NOTIFY_MASK);
}

GtkWidget *plovan_button_new() {
  return GTK_WIDGET(g_object_new(PLOVAN_TYPE_BUTTON, nullptr));
}

GtkWidget *plovan_button_new_with_label(const gchar *text, gint width, gint height, const GdkColor *background) {
  // A height of 0 is kept and, like a width of 0 or less, gets no skin below.
  if (height < 0)
    height = default_label_height;
  GtkWidget *widget = plovan_button_new();
  PlovanButton *button = PLOVAN_BUTTON(widget);
  gtk_widget_set_size_request(widget, width, height);
  // A width of 300 still takes the ordinary skin, 301 the big one.
  std::string skin = skin_path(width > big_label_width ? "search_dlg_empty_big_btn.png" : "search_dlg_empty_btn.png");
  if (width > 0 && height > 0)
    button->image = skin_image_load_scaled(skin.c_str(), width, height);
  gtk_widget_modify_bg(widget, GTK_STATE_NORMAL, background);
  PangoFontDescription *font = resource_button_font(widget);
  button->label = gtk_widget_create_pango_layout(widget, text);
  if (font != nullptr) {
    pango_layout_set_font_description(button->label, font);
    pango_font_description_free(font);
  }
  // Takes effect once size_allocate has given the layout a width; until then the text is not
  // shortened.
  pango_layout_set_ellipsize(button->label, PANGO_ELLIPSIZE_END);
  pango_layout_set_alignment(button->label, PANGO_ALIGN_CENTER);
  return widget;
}

void plovan_button_set_image_file(PlovanButton *button, const gchar *file) {
  if (button == nullptr)
    return;
  replace_pixbuf(&button->image, load_pixbuf(file));
  gtk_widget_queue_draw(GTK_WIDGET(button));
}

void plovan_button_set_pixbuf(PlovanButton *button, GdkPixbuf *pixbuf) {
  if (button == nullptr)
    return;
  // Referenced before the old image is dropped, so the one already shown can be set again; the
  // caller keeps its own reference.
  if (pixbuf != nullptr)
    g_object_ref(pixbuf);
  replace_pixbuf(&button->image, pixbuf);
  gtk_widget_queue_draw(GTK_WIDGET(button));
}

void plovan_button_set_draw_enabled(PlovanButton *button, gint enabled) {
  if (button == nullptr)
    return;
  button->draw_enabled = enabled;
  gtk_widget_queue_draw(GTK_WIDGET(button));
}

void plovan_button_set_label(PlovanButton *button, const gchar *text) {
  if (button == nullptr)
    return;
  // A button made without a label has no layout, and the text is then dropped. Changing the text
  // keeps the font, width and alignment set earlier.
  if (button->label != nullptr)
    pango_layout_set_text(button->label, text != nullptr ? text : "", -1);
  gtk_widget_queue_draw(GTK_WIDGET(button));
}

void plovan_button_set_background_file(GtkWidget *widget, const gchar *file, gboolean parent_relative) {
  plovan_widget_set_background_file(widget, file, parent_relative);
}

void plovan_button_set_focusable(PlovanButton *button, gboolean focusable) {
  if (button == nullptr)
    return;
  GtkWidget *widget = GTK_WIDGET(button);
  if (focusable) {
    GTK_WIDGET_SET_FLAGS(widget, GTK_CAN_FOCUS);
  } else {
    GTK_WIDGET_UNSET_FLAGS(widget, GTK_CAN_FOCUS);
    // A button that may not have the focus gives it up.
    GtkWidget *toplevel = gtk_widget_get_toplevel(widget);
    // The topmost ancestor is a window only once the button has been packed into one; before that
    // there is no focus to clear.
    if (gtk_widget_is_focus(widget) && GTK_IS_WINDOW(toplevel))
      gtk_window_set_focus(GTK_WINDOW(toplevel), nullptr);
  }
  gtk_widget_queue_draw(GTK_WIDGET(button));
}
