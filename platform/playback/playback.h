// The platform's audio-resource policy: before it plays, the program asks the policy for the
// play state; the policy answers each request once, and may itself ask the program to stop.
// This stand-in grants every request unless a test says otherwise.
#pragma once

#include <dbus/dbus.h>

#include <string>
#include <vector>

enum pb_state_e {
  PB_STATE_NONE = 0,  // no state: the answer of a failed request
  PB_STATE_STOP = 1,
  PB_STATE_PLAY = 2,
};

// Class of a playback object; the program's is media playback.
enum pb_class_e {
  PB_CLASS_MEDIA = 4,
};

struct pb_playback_t;
struct pb_req_t;

// The policy asks the program for a state; the program completes or discards `req`.
using PBStateRequest = void (*)(pb_playback_t *pb, enum pb_state_e requested, pb_req_t *req, void *data);
// The answer to a request: the granted state, or PB_STATE_NONE with an error text.
using PBStateReply = void (*)(pb_playback_t *pb, enum pb_state_e granted, const char *error, pb_req_t *req,
                              void *data);
// Which states the policy would allow now; this stand-in has no hints to give.
using PBStateHint = void (*)(pb_playback_t *pb, const int allowed[], void *data);

// A playback object on `connection` (kept referenced), in `initial` state; `request_cb` hears the
// policy's own requests. NULL without a connection.
pb_playback_t *pb_playback_new(DBusConnection *connection, int pb_class, enum pb_state_e initial,
                               PBStateRequest request_cb, void *data);

void pb_playback_set_state_hint(pb_playback_t *pb, PBStateHint hint_cb, void *data);

// Asks for `state`; `reply_cb` (may be NULL) is called once on the main loop with the answer,
// unless the request was completed or discarded first. Any thread.
pb_req_t *pb_playback_req_state(pb_playback_t *pb, enum pb_state_e state, PBStateReply reply_cb, void *data);

// End a request, the program's or the policy's: done, or refused with a reason. A request that
// already ended is ignored. Any thread; the request is gone once its answer has run as well.
void pb_playback_req_completed(pb_playback_t *pb, pb_req_t *req);
void pb_playback_req_discarded(pb_playback_t *pb, pb_req_t *req, const char *reason);

// Ends the object and its requests; no callback of it runs afterwards. NULL is accepted. Main
// thread (the thread of the callbacks).
void pb_playback_destroy(pb_playback_t *pb);

// Test hooks.

// What happened to a request.
enum class PbStandinEvent {
  requested,  // the program asked for `state`
  answered,   // the policy answered with `state`, or with the error in `reason`
  asked,      // the policy asked the program for `state`
  completed,
  discarded,  // with `reason`
};

struct PbStandinLogEntry {
  PbStandinEvent event;
  int request;  // serial number of the request
  pb_state_e state;
  std::string reason;
};

// Everything since the last clear, in order.
std::vector<PbStandinLogEntry> pb_standin_log();
void pb_standin_log_clear();

// The next answer is this error instead of the state asked for.
void pb_standin_fail_next(const char *error);

// While held, answers wait; releasing sends those that waited.
void pb_standin_hold_answers(bool hold);

// The policy asks every playback object for `state` (on the main loop); returns how many objects
// were asked.
int pb_standin_ask_state(pb_state_e state);

// Playback objects alive now.
int pb_standin_objects();
