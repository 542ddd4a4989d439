// The coalescing rule of the transport thread's queue, as a plain function over the pending list
// (the caller holds the queue's lock).
#pragma once

#include <deque>

#include "app/renderer/renderer_request.h"

// Removes (and frees) the pending requests that `incoming` makes pointless, before it is appended.
// With p the priority of its code: p < 0 removes nothing; p = 0 (MUTE, VOLUME) removes only
// pending requests of its own code; otherwise a pending request goes when it has the same code,
// or when `incoming` is not LOAD_METADATA and p is below the pending code's priority. RATE and
// REPORT (negative priority) are never removed, so a volume tap loses neither a rating, a play
// report, a STOP nor a change of track.
void renderer_queue_coalesce(std::deque<RendererRequest *> &pending, const RendererRequest *incoming);
