// Counts the warnings logged in the default domain while it lives (instead of printing them).
// Threads: the thread that makes it; warnings from other threads are not expected meanwhile.
#pragma once

#include <glib.h>

class WarningCounter {
 public:
  WarningCounter() { id_ = g_log_set_handler(nullptr, G_LOG_LEVEL_WARNING, count, &count_); }
  ~WarningCounter() { g_log_remove_handler(nullptr, id_); }
  WarningCounter(const WarningCounter &) = delete;
  WarningCounter &operator=(const WarningCounter &) = delete;
  int count() const { return count_; }

 private:
  static void count(const gchar *, GLogLevelFlags, const gchar *, gpointer data) { ++*static_cast<int *>(data); }
  guint id_;
  int count_ = 0;
};
