// Registration of the device's audio elements and network source in this process.
#pragma once

#include <glib.h>

// Registers "dspaacsink", "dspmp3sink", "dsppcmsink", "fluasfdemux", "fluwmadec" and
// "gnomevfssrc" with GStreamer, which must already be initialised. Safe to call more than once;
// returns FALSE when an element could not be registered (a plugin it wraps is missing).
gboolean tunelark_platform_gst_register(void);
