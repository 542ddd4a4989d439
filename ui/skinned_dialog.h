#pragma once

#include <gtk/gtk.h>

// The program's modal dialog frame: an undecorated window centred on its parent, shaped and painted
// from a skin image, with a title line and a close button that answers GTK_RESPONSE_CANCEL.
// Callers pack their contents into the dialog's content box after the title line.

// Background of the dialog, its close button and the labelled buttons that callers put into it.
inline constexpr GdkColor skinned_dialog_background = {0, 0x5999, 0x91EB, 0xA666};
// Colour of the title.
inline constexpr GdkColor skinned_dialog_title_color = {0, 0xFFFE, 0xFFFE, 0xFFFE};

GtkWidget *skinned_dialog_new(GtkWindow *parent, const gchar *title);

// Replaces the title of a skinned dialog; other dialogs are left alone.
void skinned_dialog_set_title(GtkWidget *dialog, const gchar *title);
