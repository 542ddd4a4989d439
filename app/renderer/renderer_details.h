// The current item's details (its full description and rating): looked up by a worker of their
// own beside the transport thread, so that no start, next or pause waits for a lookup, and shown
// only while the item they were asked for is still the current one.
//
// Threads: the current item (which SET_MEDIA and CLEAR_VIEW replace on the transport thread) is
// guarded by the details mutex, which is also held while a lookup's result is checked against it
// and shown, so that nothing of an item shows after a newer one was set. A newer item ends the
// calls of the last one's lookups (TunelarkCallEnd), which would hold the worker. The worker is made and
// ended with the transport thread (renderer_transport_start, _quit, _stop); the others run on
// the transport thread unless said.
#pragma once

#include <chrono>
#include <string>

struct AppWidgets;

// An item as SET_MEDIA resolved it.
struct DetailsItem {
  std::string server, station_id, track_id;  // station_id empty for a plain track
  std::string title;                         // the play queue's
};

// Makes the worker (main thread); std::system_error when it cannot be made.
void renderer_details_start();
// The lookup under way ends at its next step and no other starts; returns at once. Any thread.
void renderer_details_quit();
// Waits for the lookup under way and drops the worker (main thread, after the transport thread
// was joined and the client's calls were ended).
void renderer_details_stop();

// `item` is now current (SET_MEDIA), or nothing is (CLEAR_VIEW: NULL): what was asked for the
// item before is dropped, and its calls under way are ended.
void renderer_details_set_item(const DetailsItem *item);
// Looks the details of `track_id` up when it is still the current item's (LOAD_METADATA); with
// `cached` the description shown is full already and only the rating is asked.
void renderer_details_load(AppWidgets *widgets, const char *track_id, bool cached);
// A play begins (PLAY): the details that failed may be asked once more.
void renderer_details_play_begins();
// The current track has started (PLAY_SONG): its details, if they failed, are asked once more.
void renderer_details_track_started(AppWidgets *widgets);

// Waits until no lookup is queued or under way; false after `timeout`. For tests; any thread.
bool renderer_details_wait_idle(std::chrono::milliseconds timeout);
