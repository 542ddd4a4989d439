// The service glue's item half: turning a service item into its DIDL-Lite description, with a
// small cache of full descriptions so that a track played again needs no metadata call.
//
// The cache exists while a member is signed in: sign-in makes it, sign-out drops it, and every
// use works (without caching) when it does not exist. Its mutex lives for the whole run.
// At most 40 descriptions are kept; the least recently used goes first.
#pragma once

#include <glib.h>

struct AppWidgets;

// What stunelark_resolve_item found.
enum ResolveResult : int {
  RESOLVE_FAILED = 0,
  RESOLVE_TRACK = 1,    // a plain track, provisional description
  RESOLVE_STATION = 2,  // a station's next track, provisional description
  RESOLVE_CACHED = 3,   // the full description came from the cache
};

// The most descriptions the cache holds.
inline constexpr int kDescriptionCacheSize = 40;

// Makes an empty cache (replacing one that exists); sign-in, any thread.
void stunelark_descriptions_create();
// Drops the cache and every description in it; sign-out, any thread.
void stunelark_descriptions_destroy();
// Number of cached descriptions (0 without a cache).
int stunelark_descriptions_count();
// Replaces the clock of the cache's last-use times (seconds); NULL restores the real clock.
// For tests.
void stunelark_descriptions_set_clock(gint64 (*now_seconds)());

// Resolves the item `id` of `server`: an id beginning with "Tra" is a track, any other is a
// station whose next track the library service names. Sets *track_id and *didl to new
// strings (the cached or the provisional description) and returns a ResolveResult; on
// RESOLVE_FAILED both stay untouched. Transport thread (blocking call for a station).
int stunelark_resolve_item(AppWidgets *widgets, const char *server, const char *id, char **track_id, char **didl);

// The cached description of `track_id` (setting *result to RESOLVE_CACHED and refreshing its
// last use), else a provisional one with `item_class` and `parent_id` (*result untouched).
// New string. Any thread.
char *stunelark_didl_for_id(const char *track_id, const char *item_class, const char *parent_id, int *result);

// The description of `track_id` while its details cannot be had: what the play queue's entry
// knows of it, its `title`, with the class and parentID of `station_id` (NULL or "" for a plain
// track). New string. Any thread.
char *stunelark_didl_for_entry(const char *track_id, const char *station_id, const char *title);

// Fetches the full record of `track_id` and sets *didl to its full description; `station_id`
// (NULL for a plain track) is the parentID. A plain track's description is cached. Returns 1,
// or 0 when the server or track id is missing, the record cannot be had or does not name
// `track_id` (nothing is cached then). Blocks on the service call.
int stunelark_build_didl(AppWidgets *widgets, const char *server, const char *station_id, const char *track_id,
                         char **didl);
