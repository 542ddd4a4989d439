#include "app/renderer/renderer_transport.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <iterator>
#include <mutex>
#include <system_error>
#include <thread>

#include "app/renderer/renderer_queue.h"

namespace {

// queue_mutex guards the queue and the three flags; `worker` belongs to the main thread (start
// and stop); `record` is set at start, before any thread reads it.
std::mutex queue_mutex;
std::condition_variable queue_changed;
std::deque<RendererRequest *> queue;
bool paused = false;
bool stopping = false;
bool stopped = false;  // after renderer_transport_stop: requests are freed on arrival
std::thread worker;
AppWidgets *record = nullptr;

void run(AppWidgets *widgets) {
  std::unique_lock lock(queue_mutex);
  for (;;) {
    queue_changed.wait(lock, [] { return stopping || (!paused && !queue.empty()); });
    if (stopping) {
      return;
    }
    RendererRequest *request = queue.front();
    queue.pop_front();
    lock.unlock();
    renderer_transport_worker(request, widgets);
    lock.lock();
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
    worker = std::thread(run, widgets);
  } catch (const std::system_error &) {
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
}

void renderer_transport_send_reports() {
  std::deque<RendererRequest *> reports;
  {
    std::lock_guard lock(queue_mutex);
    auto is_report = [](const RendererRequest *request) { return request->code == RENDERER_REQ_REPORT; };
    std::copy_if(queue.begin(), queue.end(), std::back_inserter(reports), is_report);
    std::erase_if(queue, is_report);
  }
  for (RendererRequest *request : reports) {
    renderer_transport_worker(request, record);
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
  renderer_transport_send_reports();
  std::deque<RendererRequest *> rest;
  {
    std::lock_guard lock(queue_mutex);
    rest.swap(queue);
  }
  for (RendererRequest *request : rest) {
    renderer_request_free(request);
  }
}

std::vector<RendererRequestCode> renderer_transport_pending() {
  std::lock_guard lock(queue_mutex);
  std::vector<RendererRequestCode> codes;
  for (const RendererRequest *request : queue) {
    codes.push_back(request->code);
  }
  return codes;
}
