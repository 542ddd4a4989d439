/*
 * Plays the policy's side with records that travel through main-loop idles. A program request
 * queues answer_idle and a policy request queues ask_idle; the idle runs the callback with the
 * mutex released, and the program ends the request by completing or discarding it, before, during
 * or after that callback. A record is deleted once it has been ended and its idle is through with
 * it. Destruction belongs on the callbacks' thread, because an idle in mid-callback still uses the
 * object pointer.
 */
#include "platform/playback/playback.h"

#include <glib.h>

#include <algorithm>
#include <deque>
#include <mutex>
#include <unordered_set>

struct pb_playback_t {
  DBusConnection *connection;
  PBStateRequest request_cb;
  void *request_data;
  PBStateHint hint_cb;
  void *hint_data;
  std::vector<pb_req_t *> requests;  // not yet completed or discarded
};

// A request lives while it is open (one reference) and while its answer, or the policy's ask,
// waits for the main loop or runs (one more), so a callback always gets a live record.
struct pb_req_t {
  int serial;
  pb_playback_t *pb;  // NULL once the object is destroyed
  pb_state_e state;
  PBStateReply reply_cb;  // NULL for the policy's own requests
  void *reply_data;
  bool finished;
  int refs;
};

namespace {

// Guards everything below and every field of the objects and requests. Never held while a
// callback runs: callbacks end requests, which takes it again.
std::mutex standin_mutex;
std::vector<PbStandinLogEntry> standin_log;
std::deque<std::string> next_errors;
bool answers_held = false;
std::vector<pb_req_t *> held_answers;  // each holds its answer's reference
std::vector<pb_playback_t *> objects;
// Holds each record until its deletion, finished or not, so that a handle from the program can be
// checked by address.
std::unordered_set<pb_req_t *> live_requests;
int next_serial = 1;

void log_event(PbStandinEvent event, const pb_req_t *req, pb_state_e state, std::string reason = {}) {
  standin_log.push_back({event, req->serial, state, std::move(reason)});
}

// Called with standin_mutex held.
void unref(pb_req_t *req) {
  if (--req->refs == 0) {
    live_requests.erase(req);
    delete req;
  }
}

// Called with standin_mutex held: takes the request out of its object's open list.
void finish(pb_req_t *req) {
  req->finished = true;
  if (req->pb != nullptr)
    std::erase(req->pb->requests, req);
  // Drops the open reference. If the idle has already run, this deletes the record, so callers
  // must not touch it afterwards.
  unref(req);
}

pb_req_t *new_request(pb_playback_t *pb, pb_state_e state, PBStateReply reply_cb, void *data) {
  // Starts at two references, so the caller must queue or hold exactly one idle for it. Completed
  // inside its reply callback, a request goes from 2 to 1 in finish and to 0 when answer_idle
  // returns.
  auto *req = new pb_req_t{next_serial++, pb, state, reply_cb, data, false, 2};
  live_requests.insert(req);
  pb->requests.push_back(req);
  return req;
}

gboolean answer_idle(gpointer data) {
  auto *req = static_cast<pb_req_t *>(data);
  std::unique_lock lock(standin_mutex);
  // A request that ended early gets no callback and uses up no queued error; the error waits for
  // the next real answer.
  if (req->finished) {
    unref(req);
    return G_SOURCE_REMOVE;
  }
  std::string error;
  pb_state_e granted = req->state;
  // Errors are used first in, first out: after two calls of pb_standin_fail_next, the next two
  // answers fail in that order and the third is granted.
  if (!next_errors.empty()) {
    error = std::move(next_errors.front());
    next_errors.pop_front();
    granted = PB_STATE_NONE;
  }
  log_event(PbStandinEvent::answered, req, granted, error);
  pb_playback_t *pb = req->pb;
  PBStateReply reply_cb = req->reply_cb;
  void *reply_data = req->reply_data;
  // Everything the call needs was copied under the lock, since the callback may end the request or
  // destroy the object. The idle's own reference keeps req valid until the unref below.
  lock.unlock();
  if (reply_cb != nullptr)
    reply_cb(pb, granted, granted == PB_STATE_NONE ? error.c_str() : nullptr, req, reply_data);
  lock.lock();
  unref(req);
  return G_SOURCE_REMOVE;
}

gboolean ask_idle(gpointer data) {
  auto *req = static_cast<pb_req_t *>(data);
  std::unique_lock lock(standin_mutex);
  if (req->finished) {
    unref(req);
    return G_SOURCE_REMOVE;
  }
  // Not NULL here: destruction clears pb and sets finished under the same lock, and finished was
  // just tested.
  pb_playback_t *pb = req->pb;
  PBStateRequest request_cb = pb->request_cb;
  void *request_data = pb->request_data;
  lock.unlock();
  if (request_cb != nullptr)
    request_cb(pb, req->state, req, request_data);
  lock.lock();
  unref(req);
  return G_SOURCE_REMOVE;
}

// Called with standin_mutex held.
void end_request(pb_playback_t *pb, pb_req_t *req, PbStandinEvent event, const char *reason) {
  // The order matters: live_requests is searched by address before any field of req is read, so a
  // pointer to a deleted record is not dereferenced.
  if (req == nullptr || !live_requests.contains(req) || req->finished || req->pb != pb)
    return;
  log_event(event, req, req->state, reason != nullptr ? reason : "");
  finish(req);
}

}  // namespace

pb_playback_t *pb_playback_new(DBusConnection *connection, int, enum pb_state_e, PBStateRequest request_cb,
                               void *data) {
  if (connection == nullptr)
    return nullptr;
  auto *pb = new pb_playback_t{dbus_connection_ref(connection), request_cb, data, nullptr, nullptr, {}};
  std::lock_guard lock(standin_mutex);
  objects.push_back(pb);
  return pb;
}

void pb_playback_set_state_hint(pb_playback_t *pb, PBStateHint hint_cb, void *data) {
  if (pb == nullptr)
    return;
  std::lock_guard lock(standin_mutex);
  pb->hint_cb = hint_cb;
  pb->hint_data = data;
}

pb_req_t *pb_playback_req_state(pb_playback_t *pb, enum pb_state_e state, PBStateReply reply_cb, void *data) {
  if (pb == nullptr)
    return nullptr;
  std::lock_guard lock(standin_mutex);
  pb_req_t *req = new_request(pb, state, reply_cb, data);
  // Logged and queued under one lock, so "requested" precedes "answered" even when the main loop
  // runs on another thread.
  log_event(PbStandinEvent::requested, req, state);
  if (answers_held)
    held_answers.push_back(req);
  else
    g_idle_add(answer_idle, req);
  return req;
}

void pb_playback_req_completed(pb_playback_t *pb, pb_req_t *req) {
  std::lock_guard lock(standin_mutex);
  end_request(pb, req, PbStandinEvent::completed, nullptr);
}

void pb_playback_req_discarded(pb_playback_t *pb, pb_req_t *req, const char *reason) {
  std::lock_guard lock(standin_mutex);
  end_request(pb, req, PbStandinEvent::discarded, reason);
}

void pb_playback_destroy(pb_playback_t *pb) {
  if (pb == nullptr)
    return;
  {
    std::lock_guard lock(standin_mutex);
    for (pb_req_t *req : std::vector(pb->requests)) {
      // With pb cleared, finish leaves the object's list alone, and the held answers to drop can
      // be recognised below. A queued idle later finds finished set and only drops its reference.
      req->pb = nullptr;
      finish(req);
    }
    // Held answers have no idle to release their reference, so it is released here.
    std::erase_if(held_answers, [&](pb_req_t *req) {
      if (req->pb != nullptr)
        return false;
      unref(req);
      return true;
    });
    std::erase(objects, pb);
  }
  dbus_connection_unref(pb->connection);
  delete pb;
}

std::vector<PbStandinLogEntry> pb_standin_log() {
  std::lock_guard lock(standin_mutex);
  return standin_log;
}

void pb_standin_log_clear() {
  std::lock_guard lock(standin_mutex);
  standin_log.clear();
}

void pb_standin_fail_next(const char *error) {
  std::lock_guard lock(standin_mutex);
  next_errors.emplace_back(error != nullptr && *error != '\0' ? error : "refused");
}

void pb_standin_hold_answers(bool hold) {
  std::lock_guard lock(standin_mutex);
  answers_held = hold;
  if (hold)
    return;
  // Requests that ended while held are queued too; answer_idle then just releases them.
  for (pb_req_t *req : held_answers)
    g_idle_add(answer_idle, req);
  held_answers.clear();
}

int pb_standin_ask_state(pb_state_e state) {
  std::lock_guard lock(standin_mutex);
  for (pb_playback_t *pb : objects) {
    // There is no reply callback, because the program answers by completing or discarding the
    // request it receives in request_cb.
    pb_req_t *req = new_request(pb, state, nullptr, nullptr);
    log_event(PbStandinEvent::asked, req, state);
    g_idle_add(ask_idle, req);
  }
  return static_cast<int>(objects.size());
}

int pb_standin_objects() {
  std::lock_guard lock(standin_mutex);
  return static_cast<int>(objects.size());
}
