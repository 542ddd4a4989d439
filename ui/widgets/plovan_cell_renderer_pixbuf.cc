/*
 * Draws one icon cell of a GTK 2 tree view. The view stores the row's image through the "pixbuf"
 * property and then calls render, which centres it vertically between cell_canvas_begin and
 * cell_canvas_end. Size reporting is shared with the text renderer through plovan_cell_get_size,
 * so x_origin and the cell's fixed size have to be set from outside here too.
 */
#include "ui/widgets/plovan_cell_renderer_pixbuf.h"

#include "ui/widgets/drawing.h"
#include "ui/widgets/plovan_cell_renderer.h"

// Generates the type function and the parent class pointer that finalize chains through, and
// expects the static init and class_init functions below under exactly these names.
G_DEFINE_TYPE(PlovanCellRendererPixbuf, plovan_cell_renderer_pixbuf, GTK_TYPE_CELL_RENDERER)

namespace {

enum { PROP_0, PROP_PIXBUF };

void plovan_cell_renderer_pixbuf_set_property(GObject *object, guint id, const GValue *value, GParamSpec *) {
  if (id != PROP_PIXBUF)
    return;
  // g_value_get_object lends the pixbuf without a reference. The renderer takes its own before the
  // old one is replaced, so setting the same pixbuf again can't drop its last reference. NULL
  // clears the icon.
  auto *pixbuf = static_cast<GdkPixbuf *>(g_value_get_object(value));
  if (pixbuf != nullptr)
    g_object_ref(pixbuf);
  replace_pixbuf(&PLOVAN_CELL_RENDERER_PIXBUF(object)->pixbuf, pixbuf);
}

void plovan_cell_renderer_pixbuf_get_property(GObject *object, guint id, GValue *value, GParamSpec *) {
  if (id == PROP_PIXBUF)
    g_value_set_object(value, PLOVAN_CELL_RENDERER_PIXBUF(object)->pixbuf);
}

void plovan_cell_renderer_pixbuf_finalize(GObject *object) {
  PlovanCellRendererPixbuf *renderer = PLOVAN_CELL_RENDERER_PIXBUF(object);
  replace_pixbuf(&renderer->pixbuf, nullptr);
  selection_image_clear(&renderer->focused);
  selection_image_clear(&renderer->unfocused);
  G_OBJECT_CLASS(plovan_cell_renderer_pixbuf_parent_class)->finalize(object);
}

void plovan_cell_renderer_pixbuf_get_size(GtkCellRenderer *cell, GtkWidget *, GdkRectangle *, gint *x_offset,
                                          gint *y_offset, gint *width, gint *height) {
  plovan_cell_get_size(cell, PLOVAN_CELL_RENDERER_PIXBUF(cell)->x_origin, x_offset, y_offset, width, height);
}

void plovan_cell_renderer_pixbuf_render(GtkCellRenderer *cell, GdkDrawable *window, GtkWidget *list,
                                        GdkRectangle *background, GdkRectangle *, GdkRectangle *,
                                        GtkCellRendererState flags) {
  PlovanCellRendererPixbuf *renderer = PLOVAN_CELL_RENDERER_PIXBUF(cell);
  CellCanvas canvas = cell_canvas_begin(GDK_WINDOW(window), list, background, renderer->x_origin, cell->width, flags,
                                        &renderer->focused, &renderer->unfocused);
  // Without an icon the canvas is still begun and ended, so the cell's background is handled the
  // same way for empty rows.
  if (renderer->pixbuf != nullptr) {
    // Both halves are integer divisions: with rect.y 80, rect.height 41 and an icon 25 pixels
    // high, the top edge is 80 + 20 - 12 = 88. No scaling is asked for, so an icon higher than the
    // row starts above it.
    draw_pixbuf(canvas.window, renderer->pixbuf, canvas.rect.x + cell->xpad,
                canvas.rect.y + canvas.rect.height / 2 - gdk_pixbuf_get_height(renderer->pixbuf) / 2);
  }
  cell_canvas_end(&canvas);
}

}  // namespace

static void plovan_cell_renderer_pixbuf_class_init(PlovanCellRendererPixbufClass *klass) {
  GObjectClass *object_class = G_OBJECT_CLASS(klass);
  object_class->set_property = plovan_cell_renderer_pixbuf_set_property;
  object_class->get_property = plovan_cell_renderer_pixbuf_get_property;
  object_class->finalize = plovan_cell_renderer_pixbuf_finalize;
  GtkCellRendererClass *cell_class = GTK_CELL_RENDERER_CLASS(klass);
  cell_class->get_size = plovan_cell_renderer_pixbuf_get_size;
  cell_class->render = plovan_cell_renderer_pixbuf_render;
  // Declaring the property as GDK_TYPE_PIXBUF makes GObject reject objects of other types, which
  // the static_cast in set_property relies on.
  g_object_class_install_property(
      object_class, PROP_PIXBUF,
      g_param_spec_object("pixbuf", "Pixbuf Object", "The pixbuf to render", GDK_TYPE_PIXBUF, G_PARAM_READWRITE));
}

// Unlike the text renderer, an icon gets no left padding and starts right at the canvas's x. The
// pixbuf starts as NULL because GObject zeroes the instance.
static void plovan_cell_renderer_pixbuf_init(PlovanCellRendererPixbuf *renderer) {
  GtkCellRenderer *cell = GTK_CELL_RENDERER(renderer);
  cell->mode = GTK_CELL_RENDERER_MODE_ACTIVATABLE;
  cell->xpad = 0;
  cell->ypad = 0;
  renderer->x_origin = -1;
}

GtkCellRenderer *plovan_cell_renderer_pixbuf_new() {
  return GTK_CELL_RENDERER(g_object_new(PLOVAN_TYPE_CELL_RENDERER_PIXBUF, nullptr));
}

void plovan_cell_renderer_pixbuf_set_focus_file(PlovanCellRendererPixbuf *renderer, const gchar *file) {
  if (renderer != nullptr)
    selection_image_set_file(&renderer->focused, file);
}

void plovan_cell_renderer_pixbuf_set_nofocus_file(PlovanCellRendererPixbuf *renderer, const gchar *file) {
  if (renderer != nullptr)
    selection_image_set_file(&renderer->unfocused, file);
}
