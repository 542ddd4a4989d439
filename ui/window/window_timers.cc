#include "ui/window/window_timers.h"

#include <algorithm>
#include <vector>

namespace {

// A pending source with the caller's function and data; freed, and taken off the list, when the
// source ends.
struct Pending {
  GSourceFunc function;
  gpointer data;
  GDestroyNotify destroy;
  guint id;
};

std::vector<Pending *> pending;  // main thread

gboolean run(gpointer data) {
  auto *entry = static_cast<Pending *>(data);
  return entry->function(entry->data);
}

void forget(gpointer data) {
  auto *entry = static_cast<Pending *>(data);
  pending.erase(std::remove(pending.begin(), pending.end(), entry), pending.end());
  if (entry->destroy != nullptr)
    entry->destroy(entry->data);
  delete entry;
}

Pending *remember(GSourceFunc function, gpointer data, GDestroyNotify destroy) {
  auto *entry = new Pending{function, data, destroy, 0};
  pending.push_back(entry);
  return entry;
}

}  // namespace

guint window_timeout_add(guint ms, GSourceFunc function, gpointer data) {
  Pending *entry = remember(function, data, nullptr);
  entry->id = g_timeout_add_full(G_PRIORITY_DEFAULT, ms, run, entry, forget);
  return entry->id;
}

guint window_idle_add(GSourceFunc function, gpointer data, GDestroyNotify destroy) {
  Pending *entry = remember(function, data, destroy);
  entry->id = g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, run, entry, forget);
  return entry->id;
}

void window_timers_stop() {
  while (!pending.empty())
    g_source_remove(pending.back()->id);  // its destroy notify takes it off the list
}

int window_timers_pending() {
  return static_cast<int>(pending.size());
}
