/*
 * Draws one text cell of a GTK 2 tree view, with an optional colour and font of its own. The view
 * first stores the row's string through the "text" property, then calls render, which opens a
 * canvas with cell_canvas_begin, centres the text vertically in it and closes it with
 * cell_canvas_end. Width and height come from the fixed size on the cell, and x_origin has to be
 * set from outside. The setters store copies and queue no redraw, so a change shows at the next
 * drawing.
 */
#include "ui/widgets/plovan_cell_renderer.h"

#include "ui/widgets/cell_text.h"

// The macro declares plovan_cell_renderer_init and plovan_cell_renderer_class_init as static
// functions of this file, so both must keep these names and stay outside the anonymous namespace.
G_DEFINE_TYPE(PlovanCellRenderer, plovan_cell_renderer, GTK_TYPE_CELL_RENDERER)

namespace {

// GObject reserves property id 0, so real ids start at 1.
enum { PROP_0, PROP_TEXT };

// Space left of the text.
constexpr guint text_xpad = 20;

void plovan_cell_renderer_set_property(GObject *object, guint id, const GValue *value, GParamSpec *) {
  PlovanCellRenderer *renderer = PLOVAN_CELL_RENDERER(object);
  if (id == PROP_TEXT) {
    g_free(renderer->text);
    // The renderer owns this duplicate. A NULL string stays NULL, and render then draws only the
    // canvas.
    renderer->text = g_value_dup_string(value);
  }
}

void plovan_cell_renderer_get_property(GObject *object, guint id, GValue *value, GParamSpec *) {
  if (id == PROP_TEXT)
    g_value_set_string(value, PLOVAN_CELL_RENDERER(object)->text);
}

void plovan_cell_renderer_finalize(GObject *object) {
  PlovanCellRenderer *renderer = PLOVAN_CELL_RENDERER(object);
  g_free(renderer->text);
  if (renderer->color != nullptr)
    gdk_color_free(renderer->color);
  if (renderer->font != nullptr)
    pango_font_description_free(renderer->font);
  selection_image_clear(&renderer->focused);
  selection_image_clear(&renderer->unfocused);
  // Chaining up comes last, since the parent's finalize ends the object's life.
  G_OBJECT_CLASS(plovan_cell_renderer_parent_class)->finalize(object);
}

void plovan_cell_renderer_get_size(GtkCellRenderer *cell, GtkWidget *, GdkRectangle *, gint *x_offset, gint *y_offset,
                                   gint *width, gint *height) {
  plovan_cell_get_size(cell, PLOVAN_CELL_RENDERER(cell)->x_origin, x_offset, y_offset, width, height);
}

void plovan_cell_renderer_render(GtkCellRenderer *cell, GdkDrawable *window, GtkWidget *list, GdkRectangle *background,
                                 GdkRectangle *, GdkRectangle *, GtkCellRendererState flags) {
  PlovanCellRenderer *renderer = PLOVAN_CELL_RENDERER(cell);
  CellCanvas canvas = cell_canvas_begin(GDK_WINDOW(window), list, background, renderer->x_origin, cell->width, flags,
                                        &renderer->focused, &renderer->unfocused);
  // Even a cell without text goes through cell_canvas_begin and cell_canvas_end, so the two calls
  // stay paired.
  if (renderer->text != nullptr) {
    if (renderer->color != nullptr)
      gdk_gc_set_rgb_fg_color(canvas.gc, renderer->color);
    // The list's font is copied at the first drawing of a text and then kept, so later style
    // changes don't reach it. Passing NULL to plovan_cell_renderer_set_font drops the copy, and
    // the next drawing takes a fresh one.
    if (renderer->font == nullptr)
      renderer->font = pango_font_description_copy(list->style->font_desc);
    PangoLayout *layout = cell_text_layout(list, renderer->text, renderer->font);
    int layout_width = 0, layout_height = 0;
    pango_layout_get_size(layout, &layout_width, &layout_height);
    // The layout height is in Pango units, so dividing by 2 * PANGO_SCALE gives half of it in
    // pixels. With rect.y 40, rect.height 30 and a text of 16384 units (16 pixels), the text
    // starts at 40 + 15 - 8 = 47. A text taller than the row starts above it.
    gdk_draw_layout(canvas.window, canvas.gc, canvas.rect.x + cell->xpad,
                    canvas.rect.y + canvas.rect.height / 2 - layout_height / (2 * PANGO_SCALE), layout);
    g_object_unref(layout);
  }
  cell_canvas_end(&canvas);
}

}  // namespace

static void plovan_cell_renderer_class_init(PlovanCellRendererClass *klass) {
  GObjectClass *object_class = G_OBJECT_CLASS(klass);
  object_class->set_property = plovan_cell_renderer_set_property;
  object_class->get_property = plovan_cell_renderer_get_property;
  object_class->finalize = plovan_cell_renderer_finalize;
  GtkCellRendererClass *cell_class = GTK_CELL_RENDERER_CLASS(klass);
  cell_class->get_size = plovan_cell_renderer_get_size;
  cell_class->render = plovan_cell_renderer_render;
  g_object_class_install_property(object_class, PROP_TEXT,
                                  g_param_spec_string("text", "Text", "Text to display", nullptr, G_PARAM_READWRITE));
}

// GObject hands over zeroed memory, so text, colour and font start as NULL; only the other values
// need setting.
static void plovan_cell_renderer_init(PlovanCellRenderer *renderer) {
  GtkCellRenderer *cell = GTK_CELL_RENDERER(renderer);
  cell->mode = GTK_CELL_RENDERER_MODE_ACTIVATABLE;
  cell->xpad = text_xpad;
  cell->ypad = 0;
  renderer->x_origin = -1;
}

// Each output may be NULL, as GTK asks only for the values it needs. The padding lies inside the
// width and is not added to it: a cell of 200 x 40 with x_origin 24 reports offset 24, 0 and size
// 200 x 40.
void plovan_cell_get_size(GtkCellRenderer *cell, gint x_origin, gint *x_offset, gint *y_offset, gint *width,
                          gint *height) {
  if (width != nullptr)
    *width = cell->width;
  if (height != nullptr)
    *height = cell->height;
  if (x_offset != nullptr)
    *x_offset = x_origin;
  if (y_offset != nullptr)
    *y_offset = 0;
}

GtkCellRenderer *plovan_cell_renderer_new() {
  return GTK_CELL_RENDERER(g_object_new(PLOVAN_TYPE_CELL_RENDERER, nullptr));
}

void plovan_cell_renderer_set_color(PlovanCellRenderer *renderer, const GdkColor *color) {
  if (renderer == nullptr)
    return;
  if (renderer->color != nullptr)
    gdk_color_free(renderer->color);
  // NULL removes the colour, and render then leaves the canvas GC's foreground alone.
  renderer->color = color != nullptr ? gdk_color_copy(color) : nullptr;
}

void plovan_cell_renderer_set_font(PlovanCellRenderer *renderer, const PangoFontDescription *font) {
  if (renderer == nullptr)
    return;
  if (renderer->font != nullptr)
    pango_font_description_free(renderer->font);
  // This replaces the whole description, so set size and weight after the font, not before.
  renderer->font = font != nullptr ? pango_font_description_copy(font) : nullptr;
}

// Does nothing until a font exists, either from plovan_cell_renderer_set_font or from the first
// drawn text. A size of 12 points is passed as 12 * 1024 = 12288.
void plovan_cell_renderer_set_size(PlovanCellRenderer *renderer, gint size) {
  if (renderer != nullptr && renderer->font != nullptr)
    pango_font_description_set_size(renderer->font, size);
}

void plovan_cell_renderer_set_weight(PlovanCellRenderer *renderer, PangoWeight weight) {
  if (renderer != nullptr && renderer->font != nullptr)
    pango_font_description_set_weight(renderer->font, weight);
}

void plovan_cell_renderer_set_focus_file(PlovanCellRenderer *renderer, const gchar *file) {
  if (renderer != nullptr)
    selection_image_set_file(&renderer->focused, file);
}

void plovan_cell_renderer_set_nofocus_file(PlovanCellRenderer *renderer, const gchar *file) {
  if (renderer != nullptr)
    selection_image_set_file(&renderer->unfocused, file);
}
