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

// The thread takes no other request after the one it is executing, nor the details' worker
// another lookup; returns at once (quitting, before any worker is waited for). Any thread.
void renderer_transport_quit();
// Takes the pending play reports (REPORT) out of the queue and sends them in the calling thread,
// then returns once no report is queued or on its way anywhere and no STOP runs on the transport
// thread (its report would come at its end): what a session's end waits for. Any thread but the
// transport thread; it waits as long as the calls it waits for.
void renderer_transport_send_reports();
// Tear-down (main thread): renderer_transport_quit, waits for the request the thread is
// executing and joins it, sends the queued play reports, frees every other pending request and
// waits for the details' lookup under way (renderer_details_stop).
void renderer_transport_stop();

// The STOP action.
void renderer_stop_media(AppWidgets *widgets, const char *renderer);

// The codes of the pending requests, oldest first (for checks and tests).
std::vector<RendererRequestCode> renderer_transport_pending();
