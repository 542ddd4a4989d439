/*
 * Runs the browse and library requests on one background thread and keeps the state by which other
 * threads follow or cancel them. Pushed requests pass through a mutex-guarded queue to the loop in
 * run, which hands them one at a time to server_pool_worker. Apart from the queue there are an
 * atomic running flag, a busy counter behind the header's animation, and the claimed browse path
 * with its generation. A browse claims its path first and releases it at its end, which wakes a
 * cancel that waits for the path to become empty.
 */
#include "app/server/browse_worker.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "app/server/server.h"
#include "ui/widgets/plovan_animation.h"

namespace {

// The request queue and the thread; `queue` and `stopping` are guarded by `queue_mutex`.
struct Worker {
  AppWidgets *app = nullptr;
  std::mutex queue_mutex;
  std::condition_variable queue_changed;
  std::deque<ServerRequestPtr> queue;
  bool stopping = false;
  std::thread thread;
};
Worker *worker = nullptr;  // main thread: made by start, freed by stop

std::atomic<int> browse_active{0};
std::atomic<int> busy_count{0};

// The path and generation of the browse last queued and the last generation given out, guarded
// by path_mutex; path_cleared is signalled when the path becomes empty.
std::mutex path_mutex;
std::condition_variable path_cleared;
std::string browse_path;
unsigned browse_generation = 0;
unsigned last_generation = 0;

void run(Worker *self) {
  for (;;) {
    ServerRequestPtr request;
    {
      std::unique_lock lock(self->queue_mutex);
      // Stopping is tested before the queue is touched, so a stop wins even when requests are
      // still queued.
      self->queue_changed.wait(lock, [self] { return self->stopping || !self->queue.empty(); });
      if (self->stopping)
        return;
      request = std::move(self->queue.front());
      self->queue.pop_front();
    }
    // Runs with the queue unlocked, so pushes and a quit need not wait for a long request.
    server_pool_worker(*request, self->app);
  }
}

struct BusyPost {
  AppWidgets *app;
  gboolean playing;
};

gboolean busy_idle(gpointer data) {
  auto *post = static_cast<BusyPost *>(data);
  // GLib calls idle functions without the GDK lock, so it is taken here before the widget is
  // touched.
  gdk_threads_enter();
  if (post->app->browse_busy != nullptr)
    plovan_animation_set_playing(post->app->browse_busy, post->playing);
  gdk_threads_leave();
  delete post;
  return FALSE;
}

}  // namespace

bool browse_worker_start(AppWidgets *app) {
  if (worker != nullptr)
    return false;
  auto *made = new Worker;
  made->app = app;
  try {
    // The thread gets its Worker as an argument because the global is set only after the start has
    // succeeded.
    made->thread = std::thread(run, made);
  } catch (const std::system_error &) {
    delete made;
    return false;
  }
  worker = made;
  return true;
}

void browse_worker_quit() {
  if (worker == nullptr)
    return;
  // Lives outside the locked block, so the dropped requests are destroyed after the mutex is
  // released.
  std::deque<ServerRequestPtr> dropped;
  {
    std::lock_guard lock(worker->queue_mutex);
    worker->stopping = true;
    dropped.swap(worker->queue);
  }
  worker->queue_changed.notify_all();
  // Nobody waits for the rows of a browse once the list goes away.
  browse_active = 0;
}

void browse_worker_stop() {
  if (worker == nullptr)
    return;
  browse_worker_quit();
  worker->thread.join();
  delete worker;
  worker = nullptr;
  // Dropped requests never run and so cannot release their claim; clearing the path here wakes
  // whoever still waits for it.
  server_set_browse_path(nullptr);
}

void browse_worker_push(ServerRequestPtr request) {
  if (worker == nullptr)
    return;
  {
    std::lock_guard lock(worker->queue_mutex);
    worker->queue.push_back(std::move(request));
  }
  worker->queue_changed.notify_one();
}

bool browse_is_active() {
  return browse_active.load() != 0;
}

void browse_set_active(bool active) {
  browse_active = active ? 1 : 0;
}

unsigned browse_path_claim(const std::string &path) {
  std::lock_guard lock(path_mutex);
  if (browse_path == path)
    return 0;
  browse_path = path;
  // Zero means "already claimed" to the caller, so the counter skips it when it wraps.
  if (++last_generation == 0)
    ++last_generation;
  browse_generation = last_generation;
  return browse_generation;
}

void browse_path_release(const std::string &path, unsigned generation) {
  {
    std::lock_guard lock(path_mutex);
    // With A claimed as 5, B as 6 and A again as 7, the end of browse 5 matches the path but not
    // the generation, and claim 7 stays.
    if (browse_path != path || browse_generation != generation)
      return;
    browse_path.clear();
  }
  path_cleared.notify_all();
}

void server_set_browse_path(const char *path) {
  {
    std::lock_guard lock(path_mutex);
    browse_path = path != nullptr ? path : "";
    browse_generation = 0;  // no browse's: only another claim or call replaces it
  }
  if (path == nullptr)
    path_cleared.notify_all();
}

void server_cancel_browse(gboolean wait) {
  browse_active = 0;
  if (!wait)
    return;
  std::unique_lock lock(path_mutex);
  path_cleared.wait(lock, [] { return browse_path.empty(); });
}

void server_busy(AppWidgets *app, gboolean up) {
  int now = 0;
  if (up) {
    now = ++busy_count;
  } else {
    int count = busy_count.load();
    // A failed exchange reloads count, so the loop retries with the current value and never takes
    // the counter below zero.
    while (count > 0 && !busy_count.compare_exchange_weak(count, count - 1)) {
    }
    now = count > 0 ? count - 1 : 0;
  }
  if (app != nullptr)
    g_idle_add(busy_idle, new BusyPost{app, now > 0});
}
