// The renderer's transport thread: one plain thread that executes queued playback requests one
// at a time, oldest first, after coalescing (app/renderer_queue.h).
#pragma once

#include <glib.h>

#include <vector>

#include "app/renderer/renderer_request.h"

// Starts the thread with the application record (main thread). FALSE when it cannot be made.
gboolean renderer_transport_start(AppWidgets *widgets);

// Adds a request after coalescing; the queue owns it from now on (after renderer_transport_stop
// it is freed at once). Any thread. Returns TRUE.
gboolean renderer_enqueue(RendererRequest *request);

// Executes one request and frees it (the thread's step; the stop uses it for the play reports).
void renderer_transport_worker(RendererRequest *request, AppWidgets *widgets);

// The thread finishes the request it is executing and takes no other (quitting, before the
// member is signed out). Any thread.
void renderer_transport_pause();

// Tear-down (main thread): wakes the thread, waits for the request it is executing, sends the
// pending play reports (REPORT) and frees every other pending request, then joins the thread.
void renderer_transport_stop();

// The STOP action.
void renderer_stop_media(AppWidgets *widgets, const char *renderer);

// The codes of the pending requests, oldest first (for checks and tests).
std::vector<RendererRequestCode> renderer_transport_pending();
