// Ends GStreamer once every test of the program has run, and with it the idle threads of GLib's
// shared thread pool that ran its streaming tasks. A thread left alive at exit keeps the
// thread-local storage of the decoder libraries it used, and LeakSanitizer's tracer crashes
// walking that storage ("Tracer caught signal 11"). Include it in every test file that starts
// GStreamer.
#pragma once

#include <dirent.h>
#include <gst/gst.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

class GstEnvironment : public ::testing::Environment {
 public:
  // Nothing happens when GStreamer was never started.
  void TearDown() override {
    gst_deinit();
    g_thread_pool_set_max_unused_threads(0);
    for (int tries = 0; tries < 200 && pool_threads_alive(); ++tries) {
      g_thread_pool_stop_unused_threads();
      g_usleep(10 * 1000);
    }
  }

 private:
  // Whether a thread of this process is still named after GLib's shared pool ("pool-…").
  static bool pool_threads_alive() {
    DIR *tasks = opendir("/proc/self/task");
    if (tasks == nullptr) {
      return false;
    }
    bool alive = false;
    while (const dirent *task = readdir(tasks)) {
      char path[300];
      std::snprintf(path, sizeof path, "/proc/self/task/%s/comm", task->d_name);
      if (FILE *comm = std::fopen(path, "re")) {
        char name[32] = "";
        alive = alive || (std::fgets(name, sizeof name, comm) != nullptr && std::strncmp(name, "pool-", 5) == 0);
        std::fclose(comm);
      }
    }
    closedir(tasks);
    return alive;
  }
};

// One per test program, however many of its files include this header.
inline ::testing::Environment *const gst_environment = ::testing::AddGlobalTestEnvironment(new GstEnvironment);
