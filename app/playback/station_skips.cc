/*
 * Counts skips per station and turns skipping off once a station reaches the limit. A skip looks
 * up the station of the current media, raises its count and, at the limit, starts a timer whose
 * callback drops the count and turns skipping on again. Counts do not age: they grow until that
 * release or sign-out. One mutex guards the table, the pending releases and the clock; buttons and
 * notices are updated after it is let go.
 */
#include "app/playback/station_skips.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "app/core/app_record.h"
#include "app/core/didl.h"
#include "app/core/item_kind.h"
#include "app/dbus/notify.h"
#include "app/renderer/renderer.h"
#include "ui/nowplaying.h"

namespace {

constexpr guint kSkipLimit = 5;
constexpr guint kReleaseMs = 60000;

// A station whose skips are used up, waiting for its release.
struct Release {
  AppWidgets *widgets;
  char *station;
  guint timer;
};

const StationSkipClock main_loop_clock{g_timeout_add, [](guint id) { g_source_remove(id); }};

// Guards skips, releases and skip_clock.
std::mutex skip_mutex;
GHashTable *skips = nullptr;     // station id -> skips counted; NULL while signed out
std::vector<Release *> releases;  // pending release timers
const StationSkipClock *skip_clock = &main_loop_clock;

void free_release(Release *release) {
  g_free(release->station);
  delete release;
}

// The station of the current media; NULL when there is none.
char *current_station() {
  char *didl = nullptr;
  if (!renderer_get_media(&didl))
    return nullptr;
  char *station = nullptr;
  didl_get_parent_id(didl, &station);
  g_free(didl);
  if (station != nullptr && *station == '\0') {
    g_free(station);
    station = nullptr;
  }
  return station;
}

gboolean release_station(gpointer data) {
  auto *release = static_cast<Release *>(data);
  {
    std::lock_guard lock(skip_mutex);
    // Signing out drops the pending releases: this one is gone then, and must not be touched.
    auto pending = std::find(releases.begin(), releases.end(), release);
    // A hit also proves that skips is set, since sign-out clears the list and the table under this
    // same mutex.
    if (pending == releases.end())
      return G_SOURCE_REMOVE;
    releases.erase(pending);
    g_hash_table_remove(skips, release->station);
  }
  nowplaying_update_buttons(release->widgets, renderer_get_state());
  notify_skip_all(release->widgets->osso, TRUE);
  free_release(release);
  return G_SOURCE_REMOVE;
}

}  // namespace

void station_skips_create() {
  std::lock_guard lock(skip_mutex);
  if (skips == nullptr)
    skips = g_hash_table_new_full(g_str_hash, g_str_equal, g_free, nullptr);
}

void station_skips_destroy() {
  std::lock_guard lock(skip_mutex);
  for (Release *release : releases) {
    skip_clock->remove(release->timer);
    free_release(release);
  }
  releases.clear();
  if (skips != nullptr)
    g_hash_table_destroy(skips);
  skips = nullptr;
}

void station_skips_set_clock(const StationSkipClock *new_clock) {
  std::lock_guard lock(skip_mutex);
  skip_clock = new_clock != nullptr ? new_clock : &main_loop_clock;
}

void stunelark_station_skip(AppWidgets *widgets) {
  if (widgets == nullptr)
    return;
  char *station = current_station();
  if (station == nullptr)
    return;
  bool used_up = false;
  {
    std::lock_guard lock(skip_mutex);
    // Signed out reads as used up, so nothing is stored; a station not yet in the table reads as
    // 0.
    guint count = skips != nullptr ? GPOINTER_TO_UINT(g_hash_table_lookup(skips, station)) : kSkipLimit;
    if (count < kSkipLimit) {
      g_hash_table_insert(skips, g_strdup(station), GUINT_TO_POINTER(++count));
      // True only on the step from 4 to 5: a sixth skip finds 5, fails the test above and starts
      // no second timer.
      used_up = count == kSkipLimit;
    }
    if (used_up) {
      auto *release = new Release{widgets, g_strdup(station), 0};
      // Added under the mutex, so a timer that fires at once waits until the release is listed. A
      // clock must not call the function from within add: the mutex is not recursive.
      release->timer = skip_clock->add(kReleaseMs, release_station, release);
      releases.push_back(release);
    }
  }
  g_free(station);
  if (used_up) {
    nowplaying_update_buttons(widgets, renderer_get_state());
    notify_skip_all(widgets->osso, FALSE);
  }
}

gboolean stunelark_is_skip_enabled() {
  int kind = renderer_get_kind();
  if (kind != ITEM_KIND_ARTIST_STATION && kind != ITEM_KIND_CHANNEL)
    return TRUE;
  char *station = current_station();
  if (station == nullptr)
    return TRUE;
  std::lock_guard lock(skip_mutex);
  // Counts 0 to 4 leave skipping on and 5 turns it off; signed out, there is no limit.
  gboolean enabled = skips == nullptr || GPOINTER_TO_UINT(g_hash_table_lookup(skips, station)) < kSkipLimit;
  g_free(station);
  return enabled;
}
