// The platform context's device half: device-state events and the display-blanking pause.
//
// Events come from two sources, both delivered on the default main loop: the session-bus signal
// below (what the device's state daemon would send) and osso_hw_test_indicate, for tests. An
// event reports one indication; each registration whose mask selects it receives the context's
// whole current state.
//
// The signal: interface kOssoDeviceStateInterface, member "indication", arguments (string name,
// boolean value), name one of "shutdown", "save_unsaved_data", "memory_low",
// "system_inactivity", sent by the connection that owns the bus name kOssoDeviceStateService
// (the state daemon). Signals from anyone else, other names and malformed signals are ignored.
//
// Threads: every function here is for the main thread.
#pragma once

#include <glib.h>

#include "platform/osso/osso_context.h"

inline constexpr char kOssoDeviceStateService[] = "com.sivra.osso.DeviceState";
inline constexpr char kOssoDeviceStateInterface[] = "com.sivra.osso.DeviceState";
inline constexpr char kOssoDeviceStateMember[] = "indication";

enum osso_return_t { OSSO_OK = 0, OSSO_ERROR = -1, OSSO_INVALID = -2 };

// Registers `cb` for the indications that `mask` selects (a TRUE field selects it; NULL selects
// all). One registration per context and mask: registering the same mask again replaces it,
// registrations with different masks coexist. OSSO_INVALID without context or callback.
osso_return_t osso_hw_set_event_cb(osso_context_t *osso, const osso_hw_state_t *mask, osso_hw_cb_f cb,
                                   gpointer data);
// Removes the registration made with the same mask (NULL: the one made without a mask).
// OSSO_INVALID without context or when there is no such registration.
osso_return_t osso_hw_unset_event_cb(osso_context_t *osso, const osso_hw_state_t *mask);

// Keeps the display lit for one more blanking period. OSSO_INVALID without context.
osso_return_t osso_display_blanking_pause(osso_context_t *osso);

// Test hooks: queue one event on the default main loop, as the signal would; the number of
// blanking pauses asked for by the process so far.
enum osso_hw_indication_t {
  OSSO_HW_SHUTDOWN,
  OSSO_HW_SAVE_UNSAVED_DATA,
  OSSO_HW_MEMORY_LOW,
  OSSO_HW_SYSTEM_INACTIVITY,
};
void osso_hw_test_indicate(osso_context_t *osso, osso_hw_indication_t indication, gboolean value);
guint osso_display_blanking_pause_count();

// The file naming the device's model and component versions that this stand-in installs (a
// supported model); TUNELARK_COMPONENT_VERSION overrides it. Never NULL.
const char *osso_component_version_file();
