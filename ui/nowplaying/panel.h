// What the now-playing view's files share. Main thread, under the GDK lock, unless noted.
#pragma once

#include <gtk/gtk.h>

#include <initializer_list>

#include "app/dbus/bus_call.h"
#include "app/renderer/renderer_state.h"

struct AppWidgets;

// Each does nothing for a NULL widget (the window may not have made it).
void panel_set_text(GtkWidget *label, const char *text);  // plain text, never markup
void panel_set_face(GtkWidget *button, const char *skin_name);

// The mute button's face for `mute`.
void panel_show_mute(AppWidgets *app, bool mute);

// A bar's value, 0.0 to 1.0; 0 without a bar or adjustment.
double panel_bar_value(GtkWidget *bar);
void panel_set_bar_value(GtkWidget *bar, double value);

// Sends `member` to the program's own D-Bus service on the platform context's session
// connection, as the applet does, expecting no reply; nothing without a context. Any thread.
void nowplaying_call(AppWidgets *app, const char *member, std::initializer_list<BusArg> args = {});

// The art shows the picture of the item `didl` describes (NULL: none): when the item changed,
// the picture loads asked for the last one are dropped, so that none lands under the new item,
// and the default art shows until the new item's own picture comes.
void art_follow_item(AppWidgets *app, const char *didl);

// The idles' work.
void nowplaying_show_media(AppWidgets *app, const char *didl);
void nowplaying_show_buttons(AppWidgets *app, RendererState state);
void nowplaying_show_rating_value(AppWidgets *app, int rating);
