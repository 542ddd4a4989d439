/*
 * Turns a cell's raw text into a Pango layout in two steps: the text is first set literally, then
 * replaced if it parses as markup.
 */
#include "ui/widgets/cell_text.h"

PangoLayout *cell_text_layout(GtkWidget *list, const gchar *text, const PangoFontDescription *font) {
  gchar *utf8 = g_utf8_validate(text, -1, nullptr)
                    ? g_strdup(text)
                    : g_convert(text, -1, "UTF-8", "ISO-8859-1", nullptr, nullptr, nullptr);
  PangoLayout *layout = gtk_widget_create_pango_layout(list, utf8);
  pango_layout_set_font_description(layout, font);
  PangoAttrList *attributes = nullptr;
  gchar *plain = nullptr;
  // Titles from the service are not escaped; one that is not valid markup shows literally.
  if (utf8 != nullptr && pango_parse_markup(utf8, -1, 0, &attributes, &plain, nullptr, nullptr)) {
    // For "<b>A</b>" the layout now holds "A", with the bold kept in the attribute list.
    pango_layout_set_text(layout, plain, -1);
    pango_layout_set_attributes(layout, attributes);
    pango_attr_list_unref(attributes);
    g_free(plain);
  }
  g_free(utf8);
  return layout;
}
