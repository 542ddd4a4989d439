/*
 * Keeps one Pango layout per label and draws it, with an optional icon, in the widget's own
 * window. Setters change the layout or the fields beside it and queue a redraw; allocation gives
 * the layout its width, expose paints it, and a button release is tested against it to emit
 * "clicked". Set the icon before the text and the margins before the size is allocated, because
 * the text prefix and the layout width are worked out in those later steps. After destroy the
 * layout is NULL, which turns the public setters and getters into no-ops.
 */
#include "ui/widgets/plovan_label.h"

#include <algorithm>

#include "ui/widgets/background.h"
#include "ui/widgets/drawing.h"

G_DEFINE_TYPE(PlovanLabel, plovan_label, GTK_TYPE_DRAWING_AREA)

namespace {

// Filled in by class_init, which GObject runs before the first label is created.
guint clicked_signal;

// A label that can still be changed: destroy releases the layout and font, and a late caller (a
// reply arriving after its page has gone) must find a quiet no-op.
bool live(const PlovanLabel *label) {
  // Testing the layout alone is enough for the font as well: init creates both and destroy
  // releases both.
  return label != nullptr && label->layout != nullptr;
}

// Queues a redraw once the label is on screen.
void redraw(PlovanLabel *label) {
  // An unrealized label has no window yet; its first expose will paint the current state anyway.
  if (GTK_WIDGET_REALIZED(label))
    gtk_widget_queue_draw(GTK_WIDGET(label));
}

// Width left for the text between the margins, in Pango units.
int layout_width(const PlovanLabel *label, int allocation_width) {
  // A label 200 pixels wide with margins 10 and 20 gives 170 * 1024 = 174080. The clamp matters
  // because Pango reads a width of -1 as no limit at all.
  return std::max(0, allocation_width - label->left_margin - label->right_margin) * PANGO_SCALE;
}

gboolean plovan_label_expose(GtkWidget *widget, GdkEventExpose *) {
  PlovanLabel *label = PLOVAN_LABEL(widget);
  // A GC of our own: the style's GCs are shared by every widget of that style.
  GdkGC *gc = gdk_gc_new(widget->window);
  // The copied black GC supplies the text colour as long as none has been set.
  gdk_gc_copy(gc, widget->style->black_gc);
  if (label->color != nullptr)
    gdk_gc_set_rgb_fg_color(gc, label->color);
  plovan_widget_draw_background_edges(widget);
  gdk_draw_layout(widget->window, gc, label->left_margin, 0, label->layout);
  if (label->icon_shown == 1 && label->icon != nullptr) {
    // The first run is the leading space, which the shape attribute from plovan_label_set_icon
    // gives the icon's size. Its extents are relative to the layout, so the icon follows the
    // alignment; only the left margin has to be added. With a margin of 5 and ink.x of 10240, the
    // icon lands at x = 15.
    PangoLayoutIter *iter = pango_layout_get_iter(label->layout);
    PangoRectangle ink;
    pango_layout_iter_get_run_extents(iter, &ink, nullptr);
    pango_layout_iter_free(iter);
    if (ink.width != 0) {
      gdk_draw_pixbuf(widget->window, gc, label->icon, 0, 0, label->left_margin + ink.x / PANGO_SCALE,
                      ink.y / PANGO_SCALE, -1, -1, GDK_RGB_DITHER_NONE, 0, 0);
    }
  }
  g_object_unref(gc);
  return FALSE;
}

void plovan_label_size_allocate(GtkWidget *widget, GtkAllocation *allocation) {
  PlovanLabel *label = PLOVAN_LABEL(widget);
  // The layout is rewrapped to the new width before the parent class handles the allocation.
  if (allocation != nullptr)
    pango_layout_set_width(label->layout, layout_width(label, allocation->width));
  GTK_WIDGET_CLASS(plovan_label_parent_class)->size_allocate(widget, allocation);
}

gboolean plovan_label_press(GtkWidget *widget, GdkEventButton *) {
  PLOVAN_LABEL(widget)->pressed = 1;
  return FALSE;
}

gboolean plovan_label_release(GtkWidget *widget, GdkEventButton *event) {
  PlovanLabel *label = PLOVAN_LABEL(widget);
  label->pressed = 0;
  int index = 0, trailing = 0;
  // Turns window pixels into layout units: a release at x 30 with a left margin of 10 becomes 20 *
  // 1024 = 20480. y needs no offset, as expose draws the layout at the top edge.
  int x = (static_cast<int>(event->x) - label->left_margin) * PANGO_SCALE;
  int y = static_cast<int>(event->y) * PANGO_SCALE;
  // Pango returns false for a point outside the text, so a tap on the margins or below the last
  // line emits nothing. Nothing of the label is touched after the signal, since a handler may
  // destroy it.
  if (pango_layout_xy_to_index(label->layout, x, y, &index, &trailing))
    g_signal_emit(label, clicked_signal, 0);
  return FALSE;
}

// GTK can run destroy more than once, and the object outlives it while others hold references.
// Each pointer is therefore set to NULL when released, which makes a second run harmless and lets
// live() report the state.
void plovan_label_destroy(GtkObject *object) {
  PlovanLabel *label = PLOVAN_LABEL(object);
  replace_pixbuf(&label->icon, nullptr);
  if (label->color != nullptr) {
    gdk_color_free(label->color);
    label->color = nullptr;
  }
  if (label->font != nullptr) {
    pango_font_description_free(label->font);
    label->font = nullptr;
  }
  if (label->layout != nullptr) {
    g_object_unref(label->layout);
    label->layout = nullptr;
  }
  GTK_OBJECT_CLASS(plovan_label_parent_class)->destroy(object);
}

// Hands the label's (changed) font to its layout again.
void apply_font(PlovanLabel *label) {
  // The layout keeps its own copy of the description, so an edit to label->font has no effect
  // until it is handed over again.
  pango_layout_set_font_description(label->layout, label->font);
  redraw(label);
}

}  // namespace

static void plovan_label_class_init(PlovanLabelClass *klass) {
  GTK_OBJECT_CLASS(klass)->destroy = plovan_label_destroy;
  GtkWidgetClass *widget_class = GTK_WIDGET_CLASS(klass);
  widget_class->size_allocate = plovan_label_size_allocate;
  widget_class->button_press_event = plovan_label_press;
  widget_class->button_release_event = plovan_label_release;
  widget_class->expose_event = plovan_label_expose;
  // RUN_FIRST runs the class's clicked handler, if set, before the connected ones; ACTION lets
  // other code emit the signal by name.
  clicked_signal = g_signal_new(
      "clicked", G_TYPE_FROM_CLASS(klass), static_cast<GSignalFlags>(G_SIGNAL_RUN_FIRST | G_SIGNAL_ACTION),
      G_STRUCT_OFFSET(PlovanLabelClass, clicked), nullptr, nullptr, g_cclosure_marshal_VOID__VOID, G_TYPE_NONE, 0);
}

static void plovan_label_init(PlovanLabel *label) {
  GtkWidget *widget = GTK_WIDGET(label);
  // A private copy, so changes of weight and size stay with this label and don't reach the
  // widget's Pango context.
  label->font = pango_font_description_copy(pango_context_get_font_description(gtk_widget_get_pango_context(widget)));
  label->layout = gtk_widget_create_pango_layout(widget, nullptr);
  pango_layout_set_font_description(label->layout, label->font);
  pango_layout_set_ellipsize(label->layout, PANGO_ELLIPSIZE_NONE);
  pango_layout_set_alignment(label->layout, PANGO_ALIGN_LEFT);
  // A drawing area doesn't select button events by itself; without these masks press and release
  // would never arrive.
  gtk_widget_add_events(
      widget, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_ENTER_NOTIFY_MASK | GDK_LEAVE_NOTIFY_MASK);
}

GtkWidget *plovan_label_new(const gchar *text) {
  GtkWidget *widget = GTK_WIDGET(g_object_new(PLOVAN_TYPE_LABEL, nullptr));
  plovan_label_set_text(PLOVAN_LABEL(widget), text);
  return widget;
}

void plovan_label_set_text(PlovanLabel *label, const gchar *text) {
  if (!live(label))
    return;
  // With an icon, "Home" is stored as " Home" so that the shape attribute on byte 0 covers the
  // space and not a letter. An empty text gets no space and hides the icon; NULL empties the label
  // in either case.
  if (label->icon != nullptr && text != nullptr) {
    label->icon_shown = *text != '\0';
    if (label->icon_shown) {
      gchar *prefixed = g_strconcat(" ", text, nullptr);
      pango_layout_set_text(label->layout, prefixed, -1);
      g_free(prefixed);
    } else {
      pango_layout_set_text(label->layout, "", -1);
    }
  } else {
    label->icon_shown = 0;
    pango_layout_set_text(label->layout, text != nullptr ? text : "", -1);
  }
  redraw(label);
}

void plovan_label_set_escaped_text(PlovanLabel *label, const gchar *text) {
  if (!live(label) || text == nullptr)
    return;
  // Escaping makes markup characters show literally: "a < b" is passed on as "a &lt; b" and
  // displayed as "a < b". Unlike in plovan_label_set_text, NULL leaves the old text in place.
  gchar *escaped = g_markup_escape_text(text, -1);
  pango_layout_set_markup(label->layout, escaped, -1);
  g_free(escaped);
  redraw(label);
}

int plovan_label_text_height(PlovanLabel *label, gint width) {
  if (!live(label))
    return 0;
  // The measured width stays in the layout until the next allocation or measurement sets another.
  pango_layout_set_width(label->layout, layout_width(label, width));
  int height = 0;
  pango_layout_get_pixel_size(label->layout, nullptr, &height);
  return height;
}

const gchar *plovan_label_get_text(PlovanLabel *label) {
  // The string belongs to the layout, so copy it if it must outlast a text change or the label.
  // While the icon is shown it includes the leading space.
  return live(label) ? pango_layout_get_text(label->layout) : nullptr;
}

void plovan_label_set_color(PlovanLabel *label, const GdkColor *color) {
  if (!live(label))
    return;
  if (label->color != nullptr)
    gdk_color_free(label->color);
  // NULL goes back to the black that expose starts from.
  label->color = color != nullptr ? gdk_color_copy(color) : nullptr;
  redraw(label);
}

void plovan_label_set_weight(PlovanLabel *label, PangoWeight weight) {
  if (!live(label))
    return;
  pango_font_description_set_weight(label->font, weight);
  apply_font(label);
}

void plovan_label_set_size(PlovanLabel *label, gint size) {
  if (!live(label))
    return;
  // In Pango units: 10 points are 10 * 1024 = 10240.
  pango_font_description_set_size(label->font, size);
  apply_font(label);
}

void plovan_label_set_alignment(PlovanLabel *label, PangoAlignment alignment) {
  if (!live(label))
    return;
  pango_layout_set_alignment(label->layout, alignment);
  redraw(label);
}

void plovan_label_set_ellipsize(PlovanLabel *label, gint mode) {
  // The mode arrives as a plain integer, so values outside the enum are dropped before the cast
  // and the old mode stays.
  if (!live(label) || mode < PANGO_ELLIPSIZE_NONE || mode > PANGO_ELLIPSIZE_END)
    return;
  pango_layout_set_ellipsize(label->layout, static_cast<PangoEllipsizeMode>(mode));
  redraw(label);
}

void plovan_label_set_wrap(PlovanLabel *label, PangoWrapMode wrap) {
  if (!live(label))
    return;
  pango_layout_set_wrap(label->layout, wrap);
  redraw(label);
}

void plovan_label_set_left_margin(PlovanLabel *label, gint pixels) {
  if (!live(label))
    return;
  // Moves the text at the next redraw; the width left for it is recomputed only on allocation or
  // in plovan_label_text_height.
  label->left_margin = pixels;
  redraw(label);
}

void plovan_label_set_right_margin(PlovanLabel *label, gint pixels) {
  if (!live(label))
    return;
  label->right_margin = pixels;
  redraw(label);
}

void plovan_label_set_icon(PlovanLabel *label, GdkPixbuf *icon) {
  if (!live(label) || icon == nullptr)
    return;
  // Our own reference comes first, so passing the icon already held can't release it in between.
  g_object_ref(icon);
  replace_pixbuf(&label->icon, icon);
  // The leading space of the text takes exactly the icon's box, standing on the baseline.
  int width = gdk_pixbuf_get_width(icon) * PANGO_SCALE;
  int height = gdk_pixbuf_get_height(icon) * PANGO_SCALE;
  // Pango's y grows downwards from the baseline, so a top of -height puts the box on it. A 16 x 16
  // icon gives {0, -16384, 16384, 16384}.
  PangoRectangle box = {0, -height, width, height};
  PangoAttribute *shape = pango_attr_shape_new(&box, &box);
  // Indexes count bytes and the end is exclusive, so exactly the first byte is covered.
  shape->start_index = 0;
  shape->end_index = 1;
  PangoAttrList *attributes = pango_attr_list_new();
  // The list takes ownership of the shape and the layout takes its own reference to the list, so
  // only our list reference is released below. Setting the list replaces the previous one, so a
  // new icon also replaces the old box.
  pango_attr_list_insert(attributes, shape);
  pango_layout_set_attributes(label->layout, attributes);
  pango_attr_list_unref(attributes);
  redraw(label);
}

void plovan_label_set_background_file(GtkWidget *widget, const gchar *file, gboolean parent_relative) {
  plovan_widget_set_background_file(widget, file, parent_relative);
}
