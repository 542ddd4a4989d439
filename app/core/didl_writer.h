// Writing the DIDL-Lite description of a service item: the full one from the track's record, the
// provisional one shown while the record is fetched, and one that knows only a title. Element
// texts are entity-escaped; attribute values are escaped with the double quote as well, so no
// value from the service can end its attribute early.
#pragma once

#include <glib.h>

struct TunelarkTrackMetadata;

// The class strings of a plain track and of a station's track.
inline constexpr const char *kDidlTrackClass = "object.item.tunelarkItem.tunelarkTrack";
inline constexpr const char *kDidlStationClass = "object.item.tunelarkItem.tunelarkStation";

// The full description of `track` (its full form); `station_id` (NULL or "" for a plain track)
// becomes the parentID and selects the station class. Artist and album page addresses start
// with the setting web/site_url. New string (g_free). Any thread.
char *didl_write_track(const TunelarkTrackMetadata *track, const char *station_id);

// A description of `track_id` that knows only its `title` (NULL: empty): no artist, album or
// duration; `parent_id` (NULL for none) and `item_class` as given. New string (g_free). Any thread.
char *didl_write_entry(const char *track_id, const char *item_class, const char *parent_id, const char *title);
// The provisional description: the entry with the looked-up "plovan_tunelark_loading_info" as
// title. New string (g_free). Any thread.
char *didl_write_provisional(const char *track_id, const char *item_class, const char *parent_id);
