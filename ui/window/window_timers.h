// The window's own main-loop sources (slide idles and ticks, page-fill timeouts), kept so that
// freeing the window can stop them before the widgets they touch are gone. Main thread.
#pragma once

#include <glib.h>

// Like g_timeout_add and g_idle_add; the source is forgotten when it ends.
guint window_timeout_add(guint ms, GSourceFunc function, gpointer data);
guint window_idle_add(GSourceFunc function, gpointer data, GDestroyNotify destroy = nullptr);
// Removes every source still pending.
void window_timers_stop();
// How many are pending.
int window_timers_pending();
