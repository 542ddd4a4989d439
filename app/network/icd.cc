// The connectivity daemon on the system bus. Only signals from the daemon's current owner count:
// anyone on the bus may send a signal with the daemon's interface.
#include <dbus/dbus.h>

#include <cstring>
#include <string>

#include "app/core/app_record.h"
#include "app/network/network.h"
#include "app/renderer/renderer.h"
#include "app/server/server.h"
#include "client/tunelark.h"
#include "platform/icd/icd_dbus.h"

namespace {

constexpr const char *kStatusRule = "type='signal',sender='" ICD_DBUS_SERVICE "',interface='" ICD_DBUS_INTERFACE "'";
constexpr const char *kOwnerRule = "type='signal',sender='" DBUS_SERVICE_DBUS "',interface='" DBUS_INTERFACE_DBUS
                                   "',member='NameOwnerChanged',arg0='" ICD_DBUS_SERVICE "'";

// The unique name owning the daemon's name, empty when none (main thread).
std::string daemon_owner;

std::string current_owner(DBusConnection *bus) {
  DBusMessage *call =
      dbus_message_new_method_call(DBUS_SERVICE_DBUS, DBUS_PATH_DBUS, DBUS_INTERFACE_DBUS, "GetNameOwner");
  const char *name = ICD_DBUS_SERVICE;
  dbus_message_append_args(call, DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID);
  DBusMessage *reply = dbus_connection_send_with_reply_and_block(bus, call, -1, nullptr);
  dbus_message_unref(call);
  std::string owner;
  const char *unique = nullptr;
  if (reply != nullptr && dbus_message_get_args(reply, nullptr, DBUS_TYPE_STRING, &unique, DBUS_TYPE_INVALID))
    owner = unique;
  if (reply != nullptr)
    dbus_message_unref(reply);
  return owner;
}

// Keeps daemon_owner current; never consumes the signal.
void follow_owner(DBusMessage *message) {
  const char *name = nullptr, *old_owner = nullptr, *new_owner = nullptr;
  if (dbus_message_get_args(message, nullptr, DBUS_TYPE_STRING, &name, DBUS_TYPE_STRING, &old_owner, DBUS_TYPE_STRING,
                            &new_owner, DBUS_TYPE_INVALID) &&
      std::strcmp(name, ICD_DBUS_SERVICE) == 0)
    daemon_owner = new_owner;
}

// A change of connectivity leaves the kept connections dead, though nothing shows it until a call
// waits on one: the calls on them end and the kept ones close. The network going ends them all;
// its coming back only those opened before the loss that preceded it, so that the sign-out's
// calls, which open after the loss, go out on the new network.
void drop_kept_connections(AppWidgets *widgets, bool lost) {
  if (widgets->tunelark == nullptr)
    return;
  if (lost)
    tunelark_lose_connections(widgets->tunelark);
  else
    tunelark_drop_connections(widgets->tunelark);
}

bool from_daemon(DBusMessage *message) {
  const char *sender = dbus_message_get_sender(message);
  return sender != nullptr && !daemon_owner.empty() && daemon_owner == sender;
}

// A call of the daemon's `member`, or NULL without a system bus.
DBusMessage *daemon_call(AppWidgets *widgets, const char *member) {
  if (widgets == nullptr || widgets->system_bus == nullptr)
    return nullptr;
  return dbus_message_new_method_call(ICD_DBUS_SERVICE, ICD_DBUS_PATH, ICD_DBUS_INTERFACE, member);
}

}  // namespace

gboolean icd_activate(AppWidgets *widgets) {
  DBusMessage *call = daemon_call(widgets, ICD_ACTIVATE_REQ);
  if (call == nullptr)
    return FALSE;
  const char *iap = ICD_ANY_IAP;
  dbus_message_append_args(call, DBUS_TYPE_STRING, &iap, DBUS_TYPE_INVALID);
  dbus_message_set_no_reply(call, TRUE);
  gboolean sent = dbus_connection_send(widgets->system_bus, call, nullptr);
  dbus_connection_flush(widgets->system_bus);
  dbus_message_unref(call);
  return sent;
}

gboolean icd_get_ipinfo(AppWidgets *widgets) {
  DBusMessage *call = daemon_call(widgets, ICD_GET_IPINFO_REQ);
  if (call == nullptr)
    return FALSE;
  DBusError error;
  dbus_error_init(&error);
  DBusMessage *reply = dbus_connection_send_with_reply_and_block(widgets->system_bus, call, -1, &error);
  dbus_message_unref(call);
  if (reply == nullptr) {
    dbus_error_free(&error);
    return FALSE;
  }
  // The first argument, read as a basic value, must be there and not zero.
  gboolean connected = FALSE;
  DBusMessageIter iter;
  if (dbus_message_iter_init(reply, &iter) && dbus_type_is_basic(dbus_message_iter_get_arg_type(&iter))) {
    DBusBasicValue value{};
    dbus_message_iter_get_basic(&iter, &value);
    connected = value.u64 != 0;
  }
  dbus_message_unref(reply);
  return connected;
}

void icd_listen(AppWidgets *widgets) {
  if (widgets == nullptr || widgets->system_bus == nullptr)
    return;
  DBusConnection *bus = widgets->system_bus;
  dbus_connection_add_filter(bus, icd_status_filter, widgets, nullptr);
  dbus_bus_add_match(bus, kOwnerRule, nullptr);
  dbus_bus_add_match(bus, kStatusRule, nullptr);
  // After the rule, so that a change of owner from here on is seen.
  daemon_owner = current_owner(bus);
}

void icd_unlisten(AppWidgets *widgets) {
  if (widgets == nullptr || widgets->system_bus == nullptr)
    return;
  DBusConnection *bus = widgets->system_bus;
  dbus_bus_remove_match(bus, kStatusRule, nullptr);
  dbus_bus_remove_match(bus, kOwnerRule, nullptr);
  dbus_connection_remove_filter(bus, icd_status_filter, widgets);
  daemon_owner.clear();
}

DBusHandlerResult icd_status_filter(DBusConnection *, DBusMessage *message, void *data) {
  auto *widgets = static_cast<AppWidgets *>(data);
  if (dbus_message_is_signal(message, DBUS_INTERFACE_DBUS, "NameOwnerChanged")) {
    const char *sender = dbus_message_get_sender(message);
    if (sender != nullptr && std::strcmp(sender, DBUS_SERVICE_DBUS) == 0)
      follow_owner(message);
    return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
  }
  if (!dbus_message_is_signal(message, ICD_DBUS_INTERFACE, ICD_STATUS_CHANGED_SIG) || !from_daemon(message))
    return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
  const char *iap = nullptr, *type = nullptr, *state = nullptr;
  if (!dbus_message_get_args(message, nullptr, DBUS_TYPE_STRING, &iap, DBUS_TYPE_STRING, &type, DBUS_TYPE_STRING,
                             &state, DBUS_TYPE_INVALID))
    return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;

  if (std::strcmp(state, ICD_STATE_IDLE) == 0) {
    server_busy(widgets, FALSE);
  } else if (std::strcmp(state, ICD_STATE_CONNECTING) == 0) {
    server_busy(widgets, TRUE);
  } else if (std::strcmp(state, ICD_STATE_CONNECTED) == 0) {
    drop_kept_connections(widgets, false);
    g_idle_add(network_connected_idle, widgets);
    server_busy(widgets, FALSE);
  } else if (std::strcmp(state, ICD_STATE_DISCONNECTING) == 0) {
    drop_kept_connections(widgets, true);
    renderer_request_clear_view(widgets);
    renderer_request_stop(widgets);
    g_idle_add(network_disconnected_idle, widgets);
    server_busy(widgets, FALSE);
  }
  return DBUS_HANDLER_RESULT_HANDLED;
}
