#include "platform/osso/osso_device.h"

#include <dbus/dbus.h>

#include "platform/osso/bus_names.h"

#include <algorithm>
#include <string>
#include <cstring>
#include <vector>

namespace {

// Which field of the state each indication sets, and its name in the signal.
struct Indication {
  const char *name;
  gboolean osso_hw_state_t::*field;
};
constexpr Indication kIndications[] = {
    {"shutdown", &osso_hw_state_t::shutdown_ind},
    {"save_unsaved_data", &osso_hw_state_t::save_unsaved_data_ind},
    {"memory_low", &osso_hw_state_t::memory_low_ind},
    {"system_inactivity", &osso_hw_state_t::system_inactivity_ind},
};

constexpr osso_hw_state_t kAllIndications = {TRUE, TRUE, TRUE, TRUE};

struct Registration {
  osso_context_t *osso;
  osso_hw_state_t mask;
  osso_hw_cb_f cb;
  gpointer data;
};

// Per context: its current state, and the unique name that owns the state daemon's name ("" for
// none) while the context listens. Main thread only, like everything below.
struct DeviceState {
  osso_context_t *osso;
  osso_hw_state_t state;
  std::string daemon;
};

std::vector<Registration> registrations;
std::vector<DeviceState> states;
guint blanking_pauses = 0;

bool same_mask(const osso_hw_state_t &a, const osso_hw_state_t &b) {
  return std::all_of(std::begin(kIndications), std::end(kIndications),
                     [&](const Indication &i) { return !(a.*i.field) == !(b.*i.field); });
}

bool registered(osso_context_t *osso) {
  return std::any_of(registrations.begin(), registrations.end(),
                     [osso](const Registration &r) { return r.osso == osso; });
}

osso_hw_state_t &state_of(osso_context_t *osso) {
  for (DeviceState &entry : states) {
    if (entry.osso == osso)
      return entry.state;
  }
  states.push_back({osso, {}, {}});
  return states.back().state;
}

std::string &daemon_of(osso_context_t *osso) {
  state_of(osso);
  auto entry = std::find_if(states.begin(), states.end(), [osso](const DeviceState &e) { return e.osso == osso; });
  return entry->daemon;
}

// Sets the indication and tells each registration that selects it. A callback may register or
// unregister, so the registrations are copied first and each is checked again before its call.
void indicate(osso_context_t *osso, const Indication &indication, gboolean value) {
  if (!registered(osso))
    return;
  osso_hw_state_t &current = state_of(osso);
  current.*indication.field = value ? TRUE : FALSE;
  osso_hw_state_t delivered = current;
  std::vector<Registration> targets = registrations;
  for (const Registration &target : targets) {
    if (target.osso != osso || !(target.mask.*indication.field))
      continue;
    bool still = std::any_of(registrations.begin(), registrations.end(), [&](const Registration &r) {
      return r.osso == osso && r.cb == target.cb && r.data == target.data && same_mask(r.mask, target.mask);
    });
    if (still) {
      osso_hw_state_t copy = delivered;
      target.cb(&copy, target.data);
    }
  }
}

// Follows the daemon's name: a NameOwnerChanged from the bus about it. TRUE when it was one.
bool note_owner(DBusMessage *message, osso_context_t *osso) {
  if (!dbus_message_is_signal(message, DBUS_INTERFACE_DBUS, "NameOwnerChanged") ||
      g_strcmp0(dbus_message_get_sender(message), DBUS_SERVICE_DBUS) != 0)
    return false;
  const char *name = nullptr, *old_owner = nullptr, *new_owner = nullptr;
  if (dbus_message_get_args(message, nullptr, DBUS_TYPE_STRING, &name, DBUS_TYPE_STRING, &old_owner, DBUS_TYPE_STRING,
                            &new_owner, DBUS_TYPE_INVALID) &&
      strcmp(name, kOssoDeviceStateService) == 0)
    daemon_of(osso) = new_owner;
  return true;
}

DBusHandlerResult on_signal(DBusConnection *, DBusMessage *message, void *data) {
  auto *osso = static_cast<osso_context_t *>(data);
  // Others on this connection may follow names too: never consumed.
  if (note_owner(message, osso) || !dbus_message_is_signal(message, kOssoDeviceStateInterface, kOssoDeviceStateMember))
    return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
  // Only the daemon speaks for the device; a signal may also be sent to this connection alone,
  // past the match rule, so the sender is checked here.
  const std::string &daemon = daemon_of(osso);
  if (daemon.empty() || g_strcmp0(dbus_message_get_sender(message), daemon.c_str()) != 0)
    return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
  const char *name = nullptr;
  dbus_bool_t value = FALSE;
  DBusError error;
  dbus_error_init(&error);
  if (!dbus_message_get_args(message, &error, DBUS_TYPE_STRING, &name, DBUS_TYPE_BOOLEAN, &value,
                             DBUS_TYPE_INVALID)) {
    dbus_error_free(&error);
    return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
  }
  for (const Indication &indication : kIndications) {
    if (strcmp(indication.name, name) == 0)
      indicate(osso, indication, value);
  }
  return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
}

// The daemon's signals, and the changes of its name's owner.
std::vector<std::string> signal_rules() {
  return {std::string("type='signal',sender='") + kOssoDeviceStateService + "',interface='" +
              kOssoDeviceStateInterface + "',member='" + kOssoDeviceStateMember + "'",
          std::string("type='signal',sender='" DBUS_SERVICE_DBUS "',interface='" DBUS_INTERFACE_DBUS
                      "',member='NameOwnerChanged',arg0='") +
              kOssoDeviceStateService + "'"};
}

// The context listens on its connection while it has a registration.
void listen(osso_context_t *osso, bool on) {
  DBusConnection *connection = osso_get_dbus_connection(osso);
  if (connection == nullptr)
    return;
  if (on) {
    dbus_connection_add_filter(connection, on_signal, osso, nullptr);
    // The rules come first, so that no change between the question and the answer is missed.
    for (const std::string &rule : signal_rules())
      dbus_bus_add_match(connection, rule.c_str(), nullptr);
    daemon_of(osso) = osso_bus_name_owner(connection, kOssoDeviceStateService);
  } else {
    dbus_connection_remove_filter(connection, on_signal, osso);
    if (dbus_connection_get_is_connected(connection))
      for (const std::string &rule : signal_rules())
        dbus_bus_remove_match(connection, rule.c_str(), nullptr);
    std::erase_if(states, [osso](const DeviceState &entry) { return entry.osso == osso; });
  }
}

struct TestEvent {
  osso_context_t *osso;
  osso_hw_indication_t indication;
  gboolean value;
};

gboolean deliver_test_event(gpointer data) {
  auto *event = static_cast<TestEvent *>(data);
  indicate(event->osso, kIndications[event->indication], event->value);
  delete event;
  return FALSE;
}

}  // namespace

osso_return_t osso_hw_set_event_cb(osso_context_t *osso, const osso_hw_state_t *mask, osso_hw_cb_f cb,
                                   gpointer data) {
  if (osso == nullptr || cb == nullptr)
    return OSSO_INVALID;
  osso_hw_state_t selected = mask != nullptr ? *mask : kAllIndications;
  for (Registration &r : registrations) {
    if (r.osso == osso && same_mask(r.mask, selected)) {
      r.cb = cb;
      r.data = data;
      return OSSO_OK;
    }
  }
  if (!registered(osso))
    listen(osso, true);
  registrations.push_back({osso, selected, cb, data});
  return OSSO_OK;
}

osso_return_t osso_hw_unset_event_cb(osso_context_t *osso, const osso_hw_state_t *mask) {
  if (osso == nullptr)
    return OSSO_INVALID;
  osso_hw_state_t selected = mask != nullptr ? *mask : kAllIndications;
  size_t removed = std::erase_if(registrations, [&](const Registration &r) {
    return r.osso == osso && same_mask(r.mask, selected);
  });
  if (removed == 0)
    return OSSO_INVALID;
  if (!registered(osso))
    listen(osso, false);
  return OSSO_OK;
}

osso_return_t osso_display_blanking_pause(osso_context_t *osso) {
  if (osso == nullptr)
    return OSSO_INVALID;
  ++blanking_pauses;
  return OSSO_OK;
}

void osso_hw_test_indicate(osso_context_t *osso, osso_hw_indication_t indication, gboolean value) {
  if (osso == nullptr || indication < OSSO_HW_SHUTDOWN || indication > OSSO_HW_SYSTEM_INACTIVITY)
    return;
  g_idle_add(deliver_test_event, new TestEvent{osso, indication, value});
}

guint osso_display_blanking_pause_count() {
  return blanking_pauses;
}

const char *osso_component_version_file() {
  const char *override = g_getenv("TUNELARK_COMPONENT_VERSION");
  if (override != nullptr && *override != '\0')
    return override;
  // Installed, or in the source tree when the program runs from its build tree.
  return g_file_test(OSSO_COMPONENT_VERSION_INSTALLED, G_FILE_TEST_EXISTS) ? OSSO_COMPONENT_VERSION_INSTALLED
                                                                           : OSSO_COMPONENT_VERSION_SOURCE;
}
