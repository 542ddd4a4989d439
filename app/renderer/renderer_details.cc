#include "app/renderer/renderer_details.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "app/core/app_record.h"
#include "app/core/descriptions.h"
#include "app/core/job_worker.h"
#include "app/renderer/renderer.h"
#include "client/call_end.h"
#include "client/library.h"
#include "ui/nowplaying.h"

namespace {

// The item the last SET_MEDIA set, and how its details stand: learned from its own lookups,
// forgotten with the item (the next SET_MEDIA or CLEAR_VIEW).
struct CurrentItem {
  DetailsItem item;
  bool failed = false;       // a lookup failed and none has answered since: the queue's entry shows
  bool asked_again = false;  // asked once more since the last PLAY (a PLAY clears it)
};

// details_mutex guards `generation`, `current` and `lookups_end`; it is taken before the
// renderer's own mutex and the view's posts, never inside them, and no client call or end is
// made under it. `worker` belongs to the main thread (start, stop), which makes it before the
// transport thread runs and drops it after that thread was joined.
std::mutex details_mutex;
uint64_t generation = 0;  // counts the items set, so that a lookup knows its own
std::optional<CurrentItem> current;
// Ends the calls of the lookups of the item `generation` counts: its result would be dropped,
// and the worker and the single-track context would hold the next item's lookup behind it.
std::shared_ptr<TunelarkCallEnd> lookups_end = std::make_shared<TunelarkCallEnd>();
std::unique_ptr<JobWorker> worker;

// What one lookup was asked for.
struct Lookup {
  AppWidgets *widgets;
  uint64_t generation;
  DetailsItem item;
  bool cached;
  std::shared_ptr<TunelarkCallEnd> end;  // its item's (lookups_end)
};

// Whether the item that `lookup` was asked for is still current, and no newer item or cleared
// view was asked for (metadata_cancel, set as those are queued). Under details_mutex.
bool wanted_locked(const Lookup &lookup, const std::atomic<bool> &cancel) {
  return !cancel.load() && current && lookup.generation == generation && lookup.widgets->metadata_cancel.load() == 0;
}

// The details failed (held past their bound, cut, reset, another track's): nothing loads them
// now, so the item shows as the queue knows it. Under details_mutex.
void show_entry_locked(AppWidgets *widgets) {
  const DetailsItem &item = current->item;
  char *entry = stunelark_didl_for_entry(item.track_id.c_str(), item.station_id.c_str(), item.title.c_str());
  renderer_set_media(entry);
  nowplaying_post_media_changed(widgets, entry);
  renderer_emit_media_changed(entry);
  g_free(entry);
}

// The worker's job: the full description, then the rating, each shown only while its item is
// wanted. Failed details are asked once more at once while a play is under way (once per play).
void look_up(const Lookup &lookup, const std::atomic<bool> &cancel) {
  const TunelarkCallEnd::Scope calls(*lookup.end);
  const DetailsItem &item = lookup.item;
  const char *station = item.station_id.empty() ? nullptr : item.station_id.c_str();
  char *didl = nullptr;
  for (;;) {
    const bool found = lookup.cached || stunelark_build_didl(lookup.widgets, item.server.c_str(), station,
                                                             item.track_id.c_str(), &didl) != 0;
    std::lock_guard lock(details_mutex);
    if (!wanted_locked(lookup, cancel)) {
      g_free(didl);
      return;
    }
    if (found && lookup.cached) {
      renderer_get_media(&didl);
      break;
    }
    if (found) {
      current->failed = false;
      renderer_set_media(didl);
      nowplaying_post_media_changed(lookup.widgets, didl);
      break;
    }
    if (!current->failed) {
      current->failed = true;
      show_entry_locked(lookup.widgets);
    }
    if (current->asked_again || renderer_get_state() == RENDERER_STOPPED)
      return;
    current->asked_again = true;
  }
  TunelarkClient *client = lookup.widgets->tunelark;
  const int rating = client != nullptr ? tunelark_direct_get_rating_for_track(client, item.track_id.c_str()) : -1;
  {
    std::lock_guard lock(details_mutex);
    if (wanted_locked(lookup, cancel)) {
      nowplaying_set_rating(lookup.widgets, rating);
      renderer_emit_media_changed(didl);
    }
  }
  g_free(didl);
}

// Queues a lookup of the current item. Under details_mutex.
void push_locked(AppWidgets *widgets, bool cached) {
  if (worker == nullptr)
    return;
  worker->push([lookup = Lookup{widgets, generation, current->item, cached, lookups_end}](
                   const std::atomic<bool> &cancel) { look_up(lookup, cancel); });
}

}  // namespace

void renderer_details_start() {
  worker = std::make_unique<JobWorker>();
}

void renderer_details_quit() {
  if (worker != nullptr)
    worker->stop();
}

void renderer_details_stop() {
  worker.reset();
}

void renderer_details_set_item(const DetailsItem *item) {
  std::shared_ptr<TunelarkCallEnd> last;
  {
    std::lock_guard lock(details_mutex);
    ++generation;
    current.reset();
    if (item != nullptr)
      current = CurrentItem{*item};
    last = std::exchange(lookups_end, std::make_shared<TunelarkCallEnd>());
  }
  // The last item's lookup ends now, at whatever step, rather than hold the worker.
  last->end();
  if (worker != nullptr)
    worker->drop();
}

void renderer_details_load(AppWidgets *widgets, const char *track_id, bool cached) {
  std::lock_guard lock(details_mutex);
  // A load queued for an item that is no longer current (a newer one, a cleared view) does
  // nothing.
  if (!current || track_id == nullptr || current->item.track_id != track_id)
    return;
  widgets->metadata_cancel = 0;
  push_locked(widgets, cached);
}

void renderer_details_play_begins() {
  std::lock_guard lock(details_mutex);
  if (current)
    current->asked_again = false;
}

void renderer_details_track_started(AppWidgets *widgets) {
  std::lock_guard lock(details_mutex);
  if (!current || !current->failed || current->asked_again)
    return;
  current->asked_again = true;
  push_locked(widgets, false);
}

bool renderer_details_wait_idle(std::chrono::milliseconds timeout) {
  return worker == nullptr || worker->wait_idle_until(JobWorker::Clock::now() + timeout);
}
