// Service items as DIDL-Lite descriptions, and the cache of full descriptions.
#include "app/core/descriptions.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/core/app_record.h"
#include "app/core/didl_writer.h"
#include "client/library.h"
#include "client/metadata.h"
#include "client/metadata_records.h"

namespace {

// Ids of tracks begin with this; any other id is a station's (case matters).
constexpr const char *kTrackIdPrefix = "Tra";

struct CachedDescription {
  std::string track_id;
  gint64 last_use;  // seconds since the epoch
  std::string didl;
};

gint64 real_now_seconds() {
  return g_get_real_time() / G_USEC_PER_SEC;
}

// The cache mutex guards `cache` and `now`; it lives for the whole run, the cache only while
// a member is signed in. Entries keep their order of arrival, which breaks ties of last use.
std::mutex cache_mutex;
std::unique_ptr<std::vector<CachedDescription>> cache;
gint64 (*now)() = real_now_seconds;

// Under cache_mutex.
CachedDescription *find(const char *track_id) {
  for (CachedDescription &entry : *cache) {
    if (entry.track_id == track_id)
      return &entry;
  }
  return nullptr;
}

// Keeps a plain track's full description, making room first by dropping the least recently
// used one. Under cache_mutex.
void store(const char *track_id, const char *didl) {
  if (CachedDescription *entry = find(track_id)) {
    entry->last_use = now();
    entry->didl = didl;
    return;
  }
  if (cache->size() >= kDescriptionCacheSize) {
    auto oldest = cache->begin();
    for (auto at = cache->begin(); at != cache->end(); ++at) {
      if (at->last_use < oldest->last_use)
        oldest = at;
    }
    cache->erase(oldest);
  }
  cache->push_back({track_id, now(), didl});
}

TunelarkClient *client_of(AppWidgets *widgets) {
  return widgets != nullptr ? widgets->tunelark : nullptr;
}

}  // namespace

void stunelark_descriptions_create() {
  auto fresh = std::make_unique<std::vector<CachedDescription>>();
  std::lock_guard lock(cache_mutex);
  cache = std::move(fresh);
}

void stunelark_descriptions_destroy() {
  std::unique_ptr<std::vector<CachedDescription>> old;
  std::lock_guard lock(cache_mutex);
  old = std::move(cache);
}

int stunelark_descriptions_count() {
  std::lock_guard lock(cache_mutex);
  return cache ? static_cast<int>(cache->size()) : 0;
}

void stunelark_descriptions_set_clock(gint64 (*now_seconds)()) {
  std::lock_guard lock(cache_mutex);
  now = now_seconds != nullptr ? now_seconds : real_now_seconds;
}

char *stunelark_didl_for_id(const char *track_id, const char *item_class, const char *parent_id, int *result) {
  if (track_id == nullptr)
    return nullptr;
  // Only plain tracks are cached: a station's track served from there would lose its station
  // (parentID and class) and play as a plain track.
  if (parent_id == nullptr || *parent_id == '\0') {
    std::lock_guard lock(cache_mutex);
    if (cache) {
      if (CachedDescription *entry = find(track_id)) {
        entry->last_use = now();
        if (result != nullptr)
          *result = RESOLVE_CACHED;
        return g_strdup(entry->didl.c_str());
      }
    }
  }
  return didl_write_provisional(track_id, item_class, parent_id);
}

char *stunelark_didl_for_entry(const char *track_id, const char *station_id, const char *title) {
  const bool station = station_id != nullptr && *station_id != '\0';
  return didl_write_entry(track_id, station ? kDidlStationClass : kDidlTrackClass, station ? station_id : nullptr,
                          title);
}

int stunelark_resolve_item(AppWidgets *widgets, const char *server, const char *id, char **track_id, char **didl) {
  if (server == nullptr || id == nullptr || track_id == nullptr || didl == nullptr)
    return RESOLVE_FAILED;
  int result;
  if (g_str_has_prefix(id, kTrackIdPrefix)) {
    result = RESOLVE_TRACK;
    *didl = stunelark_didl_for_id(id, kDidlTrackClass, nullptr, &result);
    *track_id = g_strdup(id);
    return result;
  }
  TunelarkClient *client = client_of(widgets);
  char *next = client != nullptr ? tunelark_direct_station_get_next_track(client, id) : nullptr;
  if (next == nullptr)
    return RESOLVE_FAILED;
  result = RESOLVE_STATION;
  *didl = stunelark_didl_for_id(next, kDidlStationClass, id, &result);
  *track_id = next;
  return result;
}

int stunelark_build_didl(AppWidgets *widgets, const char *server, const char *station_id, const char *track_id,
                         char **didl) {
  TunelarkClient *client = client_of(widgets);
  if (server == nullptr || track_id == nullptr || didl == nullptr || client == nullptr)
    return 0;
  TunelarkTrackMetadata *track = tunelark_direct_get_track(client, track_id);
  // A record that does not name the track asked for is no answer to the question: shown, kept or
  // played, it would stand for another track.
  if (track == nullptr || track->id == nullptr || std::strcmp(track->id, track_id) != 0) {
    tunelark_direct_track_metadata_free(track);
    return 0;
  }
  char *text = didl_write_track(track, station_id);
  tunelark_direct_track_metadata_free(track);
  if (station_id == nullptr || *station_id == '\0') {
    std::lock_guard lock(cache_mutex);
    if (cache)
      store(track_id, text);
  }
  *didl = text;
  return 1;
}
