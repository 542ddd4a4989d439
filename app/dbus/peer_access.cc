#include "app/dbus/peer_access.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <string>

#include "app/dbus/notify.h"
#include "platform/osso/bus_names.h"

namespace {

// The peers whose owners may call, and the unique name owning each now ("" for none).
struct WatchedPeer {
  const char *name;
  std::string owner;
};
WatchedPeer watched[] = {{kAppletService, {}}, {kRemoteService, {}}};

// The unique names refused so far that are still connected, oldest first: each is logged once.
// Followed through their NameOwnerChanged and forgotten when they leave; the bound keeps a caller
// that makes connection after connection from growing it.
constexpr size_t kMaxRefused = 64;
std::deque<std::string> refused;

std::string match_rule(const std::string &name) {
  return std::string("type='signal',sender='" DBUS_SERVICE_DBUS "',interface='" DBUS_INTERFACE_DBUS
                     "',member='NameOwnerChanged',arg0='") +
         name + "'";
}

// Stops following a refused peer. Without a reply asked for, so that the main loop never waits.
void forget_refused(DBusConnection *connection, std::deque<std::string>::iterator peer) {
  if (connection != nullptr && dbus_connection_get_is_connected(connection))
    dbus_bus_remove_match(connection, match_rule(*peer).c_str(), nullptr);
  refused.erase(peer);
}

}  // namespace

void peer_access_watch(DBusConnection *connection) {
  for (WatchedPeer &peer : watched) {
    // The rule comes first, so that no change between the question and the answer is missed.
    dbus_bus_add_match(connection, match_rule(peer.name).c_str(), nullptr);
    peer.owner = osso_bus_name_owner(connection, peer.name);
  }
}

void peer_access_unwatch(DBusConnection *connection) {
  for (WatchedPeer &peer : watched) {
    if (connection != nullptr && dbus_connection_get_is_connected(connection))
      dbus_bus_remove_match(connection, match_rule(peer.name).c_str(), nullptr);
    peer.owner.clear();
  }
  while (!refused.empty())
    forget_refused(connection, refused.begin());
}

gboolean peer_access_note(DBusConnection *connection, DBusMessage *message) {
  if (!dbus_message_is_signal(message, DBUS_INTERFACE_DBUS, "NameOwnerChanged") ||
      g_strcmp0(dbus_message_get_sender(message), DBUS_SERVICE_DBUS) != 0)
    return FALSE;
  const char *name = nullptr, *old_owner = nullptr, *new_owner = nullptr;
  if (!dbus_message_get_args(message, nullptr, DBUS_TYPE_STRING, &name, DBUS_TYPE_STRING, &old_owner, DBUS_TYPE_STRING,
                             &new_owner, DBUS_TYPE_INVALID))
    return TRUE;
  for (WatchedPeer &peer : watched)
    if (std::strcmp(peer.name, name) == 0)
      peer.owner = new_owner;
  auto gone = std::find(refused.begin(), refused.end(), name);
  if (gone != refused.end() && *new_owner == '\0')
    forget_refused(connection, gone);
  return TRUE;
}

gboolean peer_access_first_refusal(DBusConnection *connection, const char *sender) {
  std::string peer = sender != nullptr ? sender : "";
  if (std::find(refused.begin(), refused.end(), peer) != refused.end())
    return FALSE;
  if (refused.size() == kMaxRefused)
    forget_refused(connection, refused.begin());
  refused.push_back(peer);
  // A unique name is never reused: its owner's going is what tells that the peer left.
  if (!peer.empty())
    dbus_bus_add_match(connection, match_rule(peer).c_str(), nullptr);
  return TRUE;
}

size_t peer_access_refused_count() {
  return refused.size();
}

gboolean peer_access_allowed(DBusConnection *connection, const char *sender) {
  if (sender == nullptr || *sender == '\0')
    return FALSE;
  const char *own = dbus_bus_get_unique_name(connection);
  if (own != nullptr && std::strcmp(own, sender) == 0)
    return TRUE;
  for (const WatchedPeer &peer : watched)
    if (!peer.owner.empty() && peer.owner == sender)
      return TRUE;
  return FALSE;
}
