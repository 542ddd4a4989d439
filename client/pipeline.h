// The GStreamer pipeline that plays one track: the base stream and the fetched ranges meet in
// the joining element, pass a byte-limited queue and reach the device's decoder and sink.
#pragma once

#include <gst/gst.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>

// The stream type of a track; it chooses the decoder and the sink.
enum TunelarkFileType {
  TUNELARK_FILE_TYPE_AAC = 0,
  TUNELARK_FILE_TYPE_MP3 = 1,
  TUNELARK_FILE_TYPE_WMA = 2,
  TUNELARK_FILE_TYPE_INVALID = 3,  // refused
};

struct TunelarkPipeline;

// The bytes the chunk source asks for per fetch: every buffer of it asks for exactly this many.
inline constexpr guint kTunelarkPipelineRangeSize = 4096;

// Fills the chunk source: the next range of the track, of at most `size` bytes, as a new buffer;
// NULL or an empty buffer ends the stream. Called once per request on the streaming thread.
using TunelarkPipelineFetchFunc = GstBuffer *(*)(guint size, gpointer data);

// The queue's underrun and running signals and its buffer probe, on streaming threads.
using TunelarkPipelineCallback = void (*)(TunelarkPipeline *pipeline, gpointer data);

// What a new pipeline plays and whom it tells.
struct TunelarkPipelineSetup {
  const char *base_location = nullptr;  // http or https address of the base stream
  TunelarkFileType file_type = TUNELARK_FILE_TYPE_INVALID;
  float volume = 0.0f;            // 0.0 to 1.0
  const char *ca_file = nullptr;  // authorities for https; NULL: the system's
  // The HTTP proxy the base stream goes through ("http://host:port"), as the service calls do;
  // NULL for none. The user and password, when given, answer the proxy's challenge.
  const char *proxy = nullptr;
  const char *proxy_user = nullptr;
  const char *proxy_password = nullptr;
  const std::atomic<bool> *cancel = nullptr;  // when set, a start still prerolling gives up
  // Bus watch on the main loop, from the moment the pipeline has started (a start that fails
  // posts nothing to it).
  GstBusFunc bus_callback = nullptr;
  gpointer bus_data = nullptr;
  TunelarkPipelineFetchFunc fetch = nullptr;  // the chunk source's ranges
  gpointer fetch_data = nullptr;
  // Frees fetch_data once no fetch can run any more: when the pipeline is destroyed, or when
  // tunelark_pipeline_new fails. Optional.
  GDestroyNotify fetch_free = nullptr;
  // Installed before the first buffer, so that buffering is reported from the start; optional.
  TunelarkPipelineCallback underrun = nullptr;
  TunelarkPipelineCallback running = nullptr;
  TunelarkPipelineCallback probe = nullptr;
  gpointer queue_data = nullptr;
  // Told once, on the thread that hears it, of the base stream's first answer: its HTTP status
  // (a proxy's answer to the tunnel included), or 0 when it failed with none (no connection, a
  // broken handshake). The pipeline keeps it, and what it holds, until it is destroyed, or
  // until tunelark_pipeline_new fails. Optional.
  std::function<void(guint status)> base_answered;
  // A start still without its first audio by then gives up, as a cancel does, whatever its base
  // stream and ranges are doing. Never, unless set.
  std::chrono::steady_clock::time_point audio_by = std::chrono::steady_clock::time_point::max();
  // Told once, on the starting thread, when the base stream still has no answer `base_wait`
  // after the pipeline began to start (within 50 ms), unless the start ended first. Optional.
  std::function<void()> base_slow;
  std::chrono::steady_clock::duration base_wait{};
  // Told when the base stream has let go of its connection: at its end (its network source
  // closes it then), or as the pipeline goes, started or not. On any thread; perhaps more than
  // once. The pipeline keeps it as base_answered. Optional.
  std::function<void()> base_closed;
};

// The pipeline of one track.
struct TunelarkPipeline {
  GstElement *pipeline = nullptr;
  std::atomic<GstClockTime> start_time{0};  // start of the position clock; 0 until set
  gchar *base_location = nullptr;
  TunelarkFileType file_type = TUNELARK_FILE_TYPE_INVALID;
  float volume = 0.0f;    // guarded by sink_lock
  gboolean mute = FALSE;  // guarded by sink_lock
  std::mutex sink_lock;   // the stored volume and mute and the making of the sink
  std::mutex probe_lock;  // probe_active, probe_id and the probe callback
  gboolean probe_active = FALSE;
  gulong probe_id = 0;
  TunelarkPipelineCallback probe_callback = nullptr;
  gpointer probe_data = nullptr;
  TunelarkPipelineFetchFunc fetch = nullptr;
  gpointer fetch_data = nullptr;
  GDestroyNotify fetch_free = nullptr;
  const std::atomic<bool> *cancel = nullptr;
  std::atomic<gboolean> stream_over{FALSE};    // an error or the end was posted
  std::atomic<gboolean> queue_got_eos{FALSE};  // the end of the stream has entered the queue
  // The queue's "running" callback: passed on once after each underrun, when the queue is filled
  // or the end of the stream enters it (whichever comes first); running_lock keeps its calls
  // from overlapping.
  std::mutex running_lock;
  TunelarkPipelineCallback running_callback = nullptr;  // guarded by running_lock
  gpointer running_data = nullptr;                      // guarded by running_lock
  gboolean running_passed = FALSE;                      // guarded by running_lock
  // The queue ran below its threshold (for the events ahead of its data) and has not waited
  // since; guarded by running_lock.
  gboolean running_early = FALSE;
  gboolean bus_watched = FALSE;
  GstElement *base_source = nullptr;  // "src_base", owned by the pipeline
  std::function<void(guint status)> base_answered;
  std::atomic<bool> base_told{false};  // the base stream's first answer came
  std::chrono::steady_clock::time_point audio_by = std::chrono::steady_clock::time_point::max();
  // The setup's base_slow, and when it is due (max once told, or when none); the starting
  // thread's alone.
  std::function<void()> base_slow;
  std::chrono::steady_clock::time_point base_slow_at = std::chrono::steady_clock::time_point::max();
  std::function<void()> base_closed;
};

// Functions the application installs; until then they answer FALSE.
struct TunelarkPipelineHooks {
  gboolean (*get_mute)(void) = nullptr;               // mute state for a new pipeline
  gboolean (*progress_banner_shown)(void) = nullptr;  // the progress banner is on screen
};
void tunelark_pipeline_set_hooks(const TunelarkPipelineHooks &hooks);

// Builds a track's pipeline and waits until it has prerolled (PAUSED); NULL on any failure, on a
// media address that is not http or https, or when `cancel` was set meanwhile. GStreamer must be
// initialised; the device's elements are registered by the first call.
TunelarkPipeline *tunelark_pipeline_new(const TunelarkPipelineSetup &setup);

// Stops the pipeline and frees it; NULL is accepted. Returns TRUE.
gboolean tunelark_pipeline_destroy(TunelarkPipeline *pipeline);

// Changes the state and waits for the change; TRUE when it completed. The last state reached
// is kept process-wide.
gboolean tunelark_pipeline_set_state(GstElement *element, GstState state);
GstState tunelark_pipeline_get_state(void);

int tunelark_pipeline_play(TunelarkPipeline *pipeline);
int tunelark_pipeline_pause(TunelarkPipeline *pipeline);
int tunelark_pipeline_resume(TunelarkPipeline *pipeline);

void tunelark_pipeline_set_buffer_underrun_callback(TunelarkPipeline *pipeline, TunelarkPipelineCallback callback,
                                                    gpointer data);
void tunelark_pipeline_set_buffer_running_callback(TunelarkPipeline *pipeline, TunelarkPipelineCallback callback,
                                                   gpointer data);
// The probe callback hears of each buffer entering the queue while the probe is set; it must not
// set or clear the probe itself. Once clearing has returned, no probe callback runs any more.
void tunelark_pipeline_set_buffer_probe_callback(TunelarkPipeline *pipeline, TunelarkPipelineCallback callback,
                                                 gpointer data);
void tunelark_pipeline_clear_buffer_probe_callback(TunelarkPipeline *pipeline);
gboolean tunelark_pipeline_buffer_probe_active(TunelarkPipeline *pipeline);

// Store the value and apply it to the sink; FALSE while the sink does not exist yet (it gets the
// stored value when it is made).
gboolean tunelark_pipeline_set_volume(TunelarkPipeline *pipeline, float volume);
gboolean tunelark_pipeline_set_mute(TunelarkPipeline *pipeline, gboolean mute);

// The sink's "volume" for a volume of 0.0 to 1.0 (values outside are clamped).
guint tunelark_pipeline_volume_level(float volume);

// Seconds of the pipeline clock since the first query made while no progress banner was shown;
// 0 before that query and for results above 99 hours. Returns TRUE.
gboolean tunelark_pipeline_get_position(TunelarkPipeline *pipeline, int *seconds);

// The queue's fill level, 0.0 to 1.0 (full at its minimum threshold).
float tunelark_pipeline_get_buffer_level(TunelarkPipeline *pipeline);

// Ends the stream of the chunk source.
void tunelark_pipeline_post_emb_eos(TunelarkPipeline *pipeline);

// Makes the decoder and the sink of a file type; NULL when the element cannot be made.
GstElement *tunelark_pipeline_make_decoder(TunelarkFileType file_type);
GstElement *tunelark_pipeline_make_sink(TunelarkFileType file_type);
