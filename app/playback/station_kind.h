// Whether the current item is a station's track: the station flag of the notices, the station id
// of a play, the skip limit and the policy's stop all ask it.
#pragma once

#include "app/core/item_kind.h"

// An artist station's or a channel's track (a library station, kind 71, is not one here).
inline bool kind_is_station_track(int kind) {
  return kind == ITEM_KIND_ARTIST_STATION || kind == ITEM_KIND_CHANNEL;
}
