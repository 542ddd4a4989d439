#include "app/signin/session_end.h"

#include <memory>
#include <mutex>
#include <utility>

#include "app/core/job_worker.h"
#include "app/renderer/renderer_transport.h"
#include "client/player.h"
#include "client/tunelark.h"

namespace {

// The thread, made by the first post; `stopped` once tear-down took it. Both guarded by
// worker_mutex, which is held only to reach the worker, never while waiting for it.
std::mutex worker_mutex;
std::shared_ptr<JobWorker> worker;
bool stopped = false;

std::shared_ptr<JobWorker> current(bool make) {
  std::lock_guard lock(worker_mutex);
  if (worker == nullptr && make && !stopped)
    worker = std::make_shared<JobWorker>();
  return worker;
}

}  // namespace

void session_end_post(TunelarkClient *client) {
  if (client == nullptr)
    return;
  session_end_post_work([client] {
    // The end is said only once no report of the session is queued or on its way: the service
    // files a report under its open session. The stop queues the play's report; the transport
    // thread may have taken it, or one before it, or be stopping the player itself.
    tunelark_player_stop(client->player);
    renderer_transport_send_reports();
    tunelark_end_playback_session(client);
  });
}

void session_end_post_work(std::function<void()> work) {
  if (std::shared_ptr<JobWorker> thread = current(true))
    thread->push([work = std::move(work)](const std::atomic<bool> &) { work(); });
}

void session_end_wait() {
  if (std::shared_ptr<JobWorker> thread = current(false))
    thread->wait_idle();
}

bool session_end_wait_until(std::chrono::steady_clock::time_point deadline) {
  std::shared_ptr<JobWorker> thread = current(false);
  return thread == nullptr || thread->wait_idle_until(deadline);
}

void session_end_stop() {
  std::shared_ptr<JobWorker> thread;
  {
    std::lock_guard lock(worker_mutex);
    stopped = true;
    thread = std::move(worker);
  }
  // A sign-in waiting for the queue holds a reference too: the last one joins the thread.
  if (thread != nullptr)
    thread->stop();
}
