#include "app/renderer/renderer_transport.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <iterator>
#include <mutex>
#include <system_error>
#include <thread>

#include "app/renderer/renderer_details.h"
#include "app/renderer/renderer_queue.h"
#include "client/track_start_order.h"

namespace {

// queue_mutex guards the queue, the three flags and the report count and flag below; `worker`
// belongs to the main thread (start and stop); `record` is set at start, before any thread reads
// it.
std::mutex queue_mutex;
std::condition_variable queue_changed;
std::deque<RendererRequest *> queue;
bool paused = false;
bool stopping = false;
bool stopped = false;  // after renderer_transport_stop: requests are freed on arrival
std::thread worker;
AppWidgets *record = nullptr;

// A play report is on its way from the moment a thread takes it out of the queue until its call
// is over: counted then, and not from the call's start, because the taker may be held between the
// two. A STOP running on the transport thread may still queue the report of the play it stopped.
int reports_out = 0;
bool stop_running = false;
// Notified when either of the two drops.
std::condition_variable reports_changed;

bool is_report(const RendererRequest *request) {
  return request->code == RENDERER_REQ_REPORT;
}

// The requests whose action stops the player, whose report then comes at the action's end.
bool stops_player(const RendererRequest *request) {
  return request->code == RENDERER_REQ_STOP || request->code == RENDERER_REQ_STOP_LOGOUT;
}

// Takes the queued play reports out and counts them as on their way. Holding queue_mutex.
std::deque<RendererRequest *> take_reports_locked() {
  std::deque<RendererRequest *> reports;
  std::copy_if(queue.begin(), queue.end(), std::back_inserter(reports), is_report);
  std::erase_if(queue, is_report);
  reports_out += static_cast<int>(reports.size());
  return reports;
}

// Sends reports taken with take_reports_locked in the calling thread (any but the transport
// thread), without queue_mutex.
void send_taken(const std::deque<RendererRequest *> &reports) {
  for (RendererRequest *request : reports) {
    renderer_transport_worker(request, record);
  }
  {
    std::lock_guard lock(queue_mutex);
    reports_out -= static_cast<int>(reports.size());
  }
  reports_changed.notify_all();
}

// The transport thread.
void run(AppWidgets *widgets) {
  // Its calls before a start (the item's lookup, a station's next track) are the start's own.
  TunelarkTrackStartOrder::this_thread_starts_tracks();
  std::unique_lock lock(queue_mutex);
  for (;;) {
    queue_changed.wait(lock, [] { return stopping || (!paused && !queue.empty()); });
    if (stopping) {
      return;
    }
    RendererRequest *request = queue.front();
    queue.pop_front();
    const bool report = is_report(request);
    const bool stop = stops_player(request);
    reports_out += report ? 1 : 0;
    stop_running = stop;
    lock.unlock();
    renderer_transport_worker(request, widgets);
    lock.lock();
    if (report || stop) {
      reports_out -= report ? 1 : 0;
      stop_running = false;
      reports_changed.notify_all();
    }
  }
}

}  // namespace

gboolean renderer_transport_start(AppWidgets *widgets) {
  if (worker.joinable()) {
    return FALSE;
  }
  {
    std::lock_guard lock(queue_mutex);
    paused = false;
    stopping = false;
    stopped = false;
  }
  record = widgets;
  try {
    renderer_details_start();
    worker = std::thread(run, widgets);
  } catch (const std::system_error &) {
    renderer_details_stop();
    return FALSE;
  }
  return TRUE;
}

gboolean renderer_enqueue(RendererRequest *request) {
  if (request == nullptr) {
    return TRUE;
  }
  {
    std::lock_guard lock(queue_mutex);
    if (!stopped) {
      renderer_queue_coalesce(queue, request);
      queue.push_back(request);
      request = nullptr;
    }
  }
  if (request != nullptr) {
    renderer_request_free(request);
    return TRUE;
  }
  queue_changed.notify_one();
  return TRUE;
}

void renderer_transport_worker(RendererRequest *request, AppWidgets *widgets) {
  const RendererCode *row = renderer_code(request->code);
  if (row != nullptr && row->action != nullptr) {
    row->action(widgets, request);
  }
  renderer_request_free(request);
}

void renderer_transport_pause() {
  std::lock_guard lock(queue_mutex);
  paused = true;
}

void renderer_transport_quit() {
  {
    std::lock_guard lock(queue_mutex);
    stopping = true;
  }
  queue_changed.notify_one();
  renderer_details_quit();
}

void renderer_transport_send_reports() {
  std::unique_lock lock(queue_mutex);
  for (;;) {
    std::deque<RendererRequest *> reports = take_reports_locked();
    if (!reports.empty()) {
      lock.unlock();
      send_taken(reports);
      lock.lock();
    } else if (reports_out == 0 && !stop_running) {
      return;
    } else {
      reports_changed.wait(lock);
    }
  }
}

void renderer_transport_stop() {
  renderer_transport_quit();
  if (worker.joinable()) {
    worker.join();
  }
  // From here on requests are freed on arrival; the last play reports still go to the service.
  {
    std::lock_guard lock(queue_mutex);
    stopped = true;
  }
  // Only those queued: no thread runs a STOP now, and a report another thread is sending is its own.
  std::deque<RendererRequest *> reports;
  {
    std::lock_guard lock(queue_mutex);
    reports = take_reports_locked();
  }
  send_taken(reports);
  std::deque<RendererRequest *> rest;
  {
    std::lock_guard lock(queue_mutex);
    rest.swap(queue);
  }
  for (RendererRequest *request : rest) {
    renderer_request_free(request);
  }
  renderer_details_stop();
}

std::vector<RendererRequestCode> renderer_transport_pending() {
  std::lock_guard lock(queue_mutex);
  std::vector<RendererRequestCode> codes;
  for (const RendererRequest *request : queue) {
    codes.push_back(request->code);
  }
  return codes;
}
