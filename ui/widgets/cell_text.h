#pragma once

#include <gtk/gtk.h>

// Lays out a list cell's text for `list`: UTF-8 as it stands, anything else read as ISO-8859-1;
// the text is Pango markup when it parses as such, plain text otherwise.
PangoLayout *cell_text_layout(GtkWidget *list, const gchar *text, const PangoFontDescription *font);
