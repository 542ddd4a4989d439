// The browse worker: one plain thread that runs the pushed requests one after the other, and
// the state it shares with the main thread (the running flag, the path of the browse last
// queued).
#pragma once

#include <string>

#include "app/core/app_record.h"
#include "app/server/server_request.h"

// Starts the thread for `app`; FALSE when it cannot be made. Main thread.
bool browse_worker_start(AppWidgets *app);
// Drops the queued requests and stops the running browse after its page; the thread takes no
// other request. Returns at once (quitting, before any worker is waited for). Main thread.
void browse_worker_quit();
// browse_worker_quit, then waits for the running request and joins the thread. Main thread.
void browse_worker_stop();
// Queues `request` behind the others. Any thread; dropped when no worker runs.
void browse_worker_push(ServerRequestPtr request);

// TRUE while a request runs and has not been cancelled. Any thread.
bool browse_is_active();
// Set at the start of each request and cleared at its end (worker thread).
void browse_set_active(bool active);

// Makes `path` the path of the browse last queued and returns the new browse's generation (never
// 0); 0 when `path` already is that path (its browse is queued or running). Any thread.
unsigned browse_path_claim(const std::string &path);
// Clears the path of the browse last queued when it is still this browse's: a browse queued
// meanwhile, for another node or for the same node again, keeps its claim. Worker thread, at
// the end of a browse.
void browse_path_release(const std::string &path, unsigned generation);

// Runs one request (worker thread).
void server_pool_worker(ServerRequest &request, AppWidgets *app);
