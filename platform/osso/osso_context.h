// The platform context: the program's presence on the session bus. It owns the name
// "com.sivra." + the application name on the shared session connection that dbus_bus_get gives
// the whole program, so calls to that name reach the connection on which the program's own
// service filter sits, and only that connection can answer them.
#pragma once

#include <dbus/dbus.h>
#include <glib.h>

// One initialised context; everything in it is read-only after osso_initialize.
typedef struct osso_af_context_t osso_context_t;
struct osso_af_context_t {
  gchar *application;          // "tunelark"
  gchar *version;              // "3.3.14"
  gchar *bus_name;             // "com.sivra." + application
  DBusConnection *connection;  // the shared session connection, one reference held
};

// What the platform tells the program about the device in a device-state event.
struct osso_hw_state_t {
  gboolean shutdown_ind;           // the device is shutting down
  gboolean save_unsaved_data_ind;  // save what is unsaved now
  gboolean memory_low_ind;         // memory is low
  gboolean system_inactivity_ind;  // the user has been away for a while
};

// Receives device-state events.
using osso_hw_cb_f = void (*)(osso_hw_state_t *state, gpointer data);

// Opens the shared session connection, attaches it to `context` (NULL: the default main context)
// and takes the program's bus name. NULL, after one log line, when the bus cannot be reached or
// the name is owned by another connection. `activation` is accepted and ignored. Main thread.
osso_context_t *osso_initialize(const gchar *application, const gchar *version, gboolean activation,
                                GMainContext *context);

// Gives the name up and releases the connection; NULL is accepted. Main thread.
void osso_deinitialize(osso_context_t *osso);

// The context's session connection, still the context's (no reference is added); NULL for NULL.
// Any thread may send on it.
DBusConnection *osso_get_dbus_connection(osso_context_t *osso);
