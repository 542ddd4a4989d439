#include "ui/widgets/background.h"

void plovan_widget_set_background_file(GtkWidget* widget, const char* file, gboolean parent_relative)
{
    if (widget == nullptr || widget->window == nullptr)
        return;
    if (file == nullptr) {
        gdk_window_set_back_pixmap(widget->window, nullptr, parent_relative);
        return;
    }
    GdkBitmap* mask = nullptr;
    GdkPixmap* pixmap = gdk_pixmap_create_from_xpm(widget->window, &mask, nullptr, file);
    if (pixmap == nullptr)
        return;
    // An image without alpha yields no mask; such backgrounds are refused, as they always were.
    if (mask != nullptr) {
        gdk_window_set_back_pixmap(widget->window, pixmap, parent_relative);
        g_object_unref(mask);
    }
    g_object_unref(pixmap);
}
