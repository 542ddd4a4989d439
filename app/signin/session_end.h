// The last words of a sign-out, said off the main loop: the player stops, the play reports still
// pending go out and are answered, then the playback session ends. They go out one
// after another on a thread of their own; a later sign-in waits until those queued before it are
// over, so that the service sees the old session end (or abandoned at its call's bound) before a
// new one begins.
//
// Threads: each function says where it runs.
#pragma once

#include <chrono>
#include <functional>

struct TunelarkClient;

// Queues the end of `client`'s playback session: the player's stop, the reports pending and those
// on their way (renderer_transport_send_reports), tunelark_end_playback_session. At quit the
// calls' abort bounds the wait: a report cut short takes the end with it. Any thread.
void session_end_post(TunelarkClient *client);
// Queues `work` behind the ends queued so far. Any thread.
void session_end_post_work(std::function<void()> work);
// Returns once everything queued before has run. The browse worker, before a sign-in.
void session_end_wait();
// The same, but no later than `deadline`; whether everything ran. Tear-down.
bool session_end_wait_until(std::chrono::steady_clock::time_point deadline);
// Drops what is still queued, waits for the thread and takes nothing more: tear-down, once the
// client's calls were ended (tunelark_abort_calls). Main thread.
void session_end_stop();
