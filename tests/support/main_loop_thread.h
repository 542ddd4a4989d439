// Runs the default main context's loop (bus watches, timers) on a thread of its own for as long as
// it lives, so that a test's own thread may wait for what the loop delivers.
#pragma once

#include <glib.h>

#include <thread>

namespace tunelark::test {

class MainLoopThread {
 public:
  MainLoopThread() : loop_(g_main_loop_new(nullptr, FALSE)), thread_([this] { g_main_loop_run(loop_); }) {}
  // However the scope ends, a failed ASSERT included.
  ~MainLoopThread() {
    // Quit from inside the loop: a quit before the loop has started would be lost.
    g_idle_add(
        [](gpointer loop) {
          g_main_loop_quit(static_cast<GMainLoop *>(loop));
          return G_SOURCE_REMOVE;
        },
        loop_);
    thread_.join();
    g_main_loop_unref(loop_);
  }
  MainLoopThread(const MainLoopThread &) = delete;
  MainLoopThread &operator=(const MainLoopThread &) = delete;

 private:
  GMainLoop *loop_;
  std::thread thread_;
};

}  // namespace tunelark::test
