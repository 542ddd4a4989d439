#include "client/pipeline.h"

#include <gst/app/gstappsrc.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "client/pipeline_join.h"
#include "platform/gst/http_source.h"
#include "platform/gst/register.h"

namespace {

constexpr guint queue_max_bytes = 262144;
constexpr guint queue_min_threshold_bytes = 131072;
// Positions beyond 99 hours are not believed.
constexpr guint64 max_position_s = 356400;
// How often a waiting state change looks at the cancel flag.
constexpr GstClockTime cancel_poll = 50 * GST_MSECOND;
// How often a start waits for the demultiplexer to make the sink.
constexpr gulong sink_poll_us = 2000;

// The last state that a change through this module reached, for the player to read.
std::atomic<GstState> last_state{GST_STATE_NULL};

// The application's answers (tunelark_pipeline_set_hooks); none until it installs them.
std::atomic<gboolean (*)(void)> hook_get_mute{nullptr};
std::atomic<gboolean (*)(void)> hook_progress_banner_shown{nullptr};

// Asks an installed hook; FALSE while none is installed.
gboolean ask(const std::atomic<gboolean (*)(void)> &hook) {
  gboolean (*function)(void) = hook.load();
  return function ? function() : FALSE;
}

// A pipeline callback bound to a GObject signal.
struct SignalBinding {
  TunelarkPipelineCallback callback;
  TunelarkPipeline *pipeline;
  gpointer data;
  bool only_when_filled;
};

// Passes a queue signal on to the pipeline callback bound to it.
void on_queue_signal(GstElement *, gpointer binding_data) {
  auto *binding = static_cast<SignalBinding *>(binding_data);
  TunelarkPipeline *pipeline = binding->pipeline;
  if (!binding->only_when_filled) {
    binding->callback(pipeline, binding->data);
    return;
  }
  // The queue also "runs" to pass on the stream-start and segment events ahead of the first
  // buffer; buffering is done only when the threshold is reached or the stream has ended.
  std::lock_guard lock(pipeline->running_lock);
  if (pipeline->running_passed)
    return;
  if (pipeline->queue_got_eos || tunelark_pipeline_get_buffer_level(pipeline) >= 1.0f) {
    pipeline->running_passed = TRUE;
    binding->callback(pipeline, binding->data);
  } else {
    pipeline->running_early = TRUE;
  }
}

// The queue ran dry: the next "running" is passed on again.
void on_queue_underrun(GstElement *, gpointer data) {
  auto *pipeline = static_cast<TunelarkPipeline *>(data);
  std::lock_guard lock(pipeline->running_lock);
  pipeline->running_passed = FALSE;
  pipeline->running_early = FALSE;
}

// A buffer enters the queue. A queue that ran early (for the events ahead of its data) and then
// fills past its threshold before its thread looks again never waits, so it never runs again:
// buffering is done as this buffer takes it past the threshold.
GstPadProbeReturn on_queue_filling(GstPad *pad, GstPadProbeInfo *info, gpointer data) {
  auto *pipeline = static_cast<TunelarkPipeline *>(data);
  std::lock_guard lock(pipeline->running_lock);
  if (!pipeline->running_early || pipeline->running_passed || !pipeline->running_callback)
    return GST_PAD_PROBE_OK;
  guint level = 0, threshold = 0;
  g_object_get(GST_PAD_PARENT(pad), "current-level-bytes", &level, "min-threshold-bytes", &threshold, nullptr);
  if (level + gst_buffer_get_size(GST_PAD_PROBE_INFO_BUFFER(info)) < threshold)
    return GST_PAD_PROBE_OK;
  pipeline->running_early = FALSE;
  pipeline->running_passed = TRUE;
  pipeline->running_callback(pipeline, pipeline->running_data);
  return GST_PAD_PROBE_OK;
}

// The end of the stream enters the queue: buffering is over. When the end follows the data
// closely, the queue may have run (for the leading events) before it came and never wait
// again, so "running" is passed on here as well.
GstPadProbeReturn on_queue_event(GstPad *, GstPadProbeInfo *info, gpointer data) {
  if (GST_EVENT_TYPE(GST_PAD_PROBE_INFO_EVENT(info)) != GST_EVENT_EOS)
    return GST_PAD_PROBE_OK;
  auto *pipeline = static_cast<TunelarkPipeline *>(data);
  std::lock_guard lock(pipeline->running_lock);
  pipeline->queue_got_eos = TRUE;
  if (pipeline->running_callback && !pipeline->running_passed) {
    pipeline->running_passed = TRUE;
    pipeline->running_callback(pipeline, pipeline->running_data);
  }
  return GST_PAD_PROBE_OK;
}

// The pipeline's element of that name (a new reference), or NULL.
GstElement *find(TunelarkPipeline *pipeline, const char *name) {
  return gst_bin_get_by_name(GST_BIN(pipeline->pipeline), name);
}

// Binds a pipeline callback to a signal of the queue.
void connect_queue_signal(TunelarkPipeline *pipeline, const char *signal, TunelarkPipelineCallback callback,
                          gpointer data) {
  g_return_if_fail(pipeline && pipeline->pipeline && callback);
  GstElement *queue = find(pipeline, "queue");
  g_return_if_fail(queue);
  const bool running = std::strcmp(signal, "running") == 0;
  auto *binding = g_new(SignalBinding, 1);
  *binding = {callback, pipeline, data, running};
  if (running) {
    std::lock_guard lock(pipeline->running_lock);
    pipeline->running_callback = callback;
    pipeline->running_data = data;
  }
  g_signal_connect_data(
      queue, signal, G_CALLBACK(on_queue_signal), binding,
      [](gpointer binding_data, GClosure *) { g_free(binding_data); }, GConnectFlags(0));
  gst_object_unref(queue);
}

// The chunk source is driven through its signals, not the app library's functions, which the
// program then need not load at start-up.
void end_stream(GstElement *source) {
  GstFlowReturn result = GST_FLOW_OK;
  g_signal_emit_by_name(source, "end-of-stream", &result);
}

// The chunk source asks for its next buffer ("need-data"): one fetch per request; no data ends
// the stream.
void on_need_data(GstElement *source, guint size, gpointer data) {
  auto *pipeline = static_cast<TunelarkPipeline *>(data);
  GstBuffer *buffer =
      pipeline->fetch ? pipeline->fetch(size ? size : kTunelarkPipelineRangeSize, pipeline->fetch_data) : nullptr;
  if (buffer && gst_buffer_get_size(buffer) > 0) {
    GstFlowReturn result = GST_FLOW_OK;
    g_signal_emit_by_name(source, "push-buffer", buffer, &result);  // takes a reference of its own
    gst_buffer_unref(buffer);
    return;
  }
  if (buffer)
    gst_buffer_unref(buffer);
  end_stream(source);
}

// A buffer enters the queue: the probe callback hears of it while the probe is wanted. The
// callback runs under probe_lock, so that once the probe has been cleared (on the queue's own
// thread, when it runs again) no buffering report can still follow the end of buffering.
GstPadProbeReturn on_queue_buffer(GstPad *, GstPadProbeInfo *, gpointer data) {
  auto *pipeline = static_cast<TunelarkPipeline *>(data);
  std::lock_guard lock(pipeline->probe_lock);
  if (pipeline->probe_active && pipeline->probe_callback)
    pipeline->probe_callback(pipeline, pipeline->probe_data);
  return GST_PAD_PROBE_OK;
}

// Applies the stored volume and mute to a sink; called with sink_lock held.
void apply_volume_locked(TunelarkPipeline *pipeline, GstElement *sink) {
  g_object_set(sink, "volume", tunelark_pipeline_volume_level(pipeline->volume), "mute", pipeline->mute, nullptr);
}

// Stores a sink setting and hands the stored volume and mute to the sink; FALSE while there is
// no sink yet (it gets them when it is made).
template <class Store>
gboolean update_sink(TunelarkPipeline *pipeline, Store store) {
  std::lock_guard lock(pipeline->sink_lock);
  store();
  GstElement *sink = find(pipeline, "sink");
  if (!sink)
    return FALSE;
  apply_volume_locked(pipeline, sink);
  gst_object_unref(sink);
  return TRUE;
}

// Makes decoder and sink and adds them to the pipeline with the stored volume; FALSE (nothing
// added) when either cannot be made.
gboolean add_decoder_and_sink(TunelarkPipeline *pipeline, GstElement **decoder, GstElement **sink) {
  *decoder = tunelark_pipeline_make_decoder(pipeline->file_type);
  *sink = tunelark_pipeline_make_sink(pipeline->file_type);
  if (!*decoder || !*sink) {
    g_warning("pipeline: the %s cannot be made", *decoder ? "sink" : "decoder");
    for (GstElement *element : {*decoder, *sink}) {
      if (element)
        gst_object_unref(gst_object_ref_sink(element));
    }
    return FALSE;
  }
  std::lock_guard lock(pipeline->sink_lock);
  apply_volume_locked(pipeline, *sink);
  gst_bin_add_many(GST_BIN(pipeline->pipeline), *decoder, *sink, nullptr);
  return TRUE;
}

// Posts an error on the pipeline's bus from an element of the pipeline.
void post_error(GstElement *element, const char *text) {
  GError *error = g_error_new_literal(GST_CORE_ERROR, GST_CORE_ERROR_MISSING_PLUGIN, text);
  gst_element_post_message(element, gst_message_new_error(GST_OBJECT(element), error, nullptr));
  g_error_free(error);
}

// The demultiplexer found a stream: the first audio stream gets the decoder and the sink.
void on_demux_pad(GstElement *demux, GstPad *pad, gpointer data) {
  auto *pipeline = static_cast<TunelarkPipeline *>(data);
  if (!g_str_has_prefix(GST_PAD_NAME(pad), "audio"))
    return;
  if (GstElement *existing = find(pipeline, "sink")) {
    gst_object_unref(existing);
    return;
  }
  GstElement *decoder, *sink;
  if (!add_decoder_and_sink(pipeline, &decoder, &sink)) {
    post_error(demux, "The audio decoder or sink cannot be made.");
    return;
  }
  GstPad *decoder_sink = gst_element_get_static_pad(decoder, "sink");
  if (gst_pad_link(pad, decoder_sink) != GST_PAD_LINK_OK || !gst_element_link(decoder, sink))
    post_error(demux, "The audio decoder cannot be linked.");
  gst_object_unref(decoder_sink);
  gst_element_sync_state_with_parent(sink);
  gst_element_sync_state_with_parent(decoder);
}

// TRUE when the start has been called off: cancelled, or still without its first audio at its
// deadline. A NULL pipeline is a plain state change, which nothing calls off.
bool cancelled(const TunelarkPipeline *pipeline) {
  return pipeline != nullptr && ((pipeline->cancel != nullptr && pipeline->cancel->load()) ||
                                 std::chrono::steady_clock::now() >= pipeline->audio_by);
}

// Tells the start's base_slow when it is due and the base stream has not answered. The
// starting thread.
void note_base_slow(TunelarkPipeline *pipeline) {
  if (pipeline->base_told || std::chrono::steady_clock::now() < pipeline->base_slow_at)
    return;
  pipeline->base_slow_at = std::chrono::steady_clock::time_point::max();
  pipeline->base_slow();
}

// Waits until a state change under way has completed; gives up when the start of `pipeline`
// (NULL: none) is called off.
gboolean wait_for_change(GstElement *element, GstStateChangeReturn result, TunelarkPipeline *pipeline) {
  constexpr auto never = std::chrono::steady_clock::time_point::max();
  const bool polls = pipeline != nullptr &&
                     (pipeline->cancel != nullptr || pipeline->audio_by != never || pipeline->base_slow_at != never);
  while (result == GST_STATE_CHANGE_ASYNC && !cancelled(pipeline)) {
    if (pipeline != nullptr)
      note_base_slow(pipeline);
    result = gst_element_get_state(element, nullptr, nullptr, polls ? cancel_poll : GST_CLOCK_TIME_NONE);
  }
  return result == GST_STATE_CHANGE_SUCCESS || result == GST_STATE_CHANGE_NO_PREROLL;
}

// Requests a state and waits for it; TRUE when it completed.
gboolean wait_for_state(GstElement *element, GstState state, TunelarkPipeline *pipeline) {
  if (!wait_for_change(element, gst_element_set_state(element, state), pipeline))
    return FALSE;
  last_state = state;
  return TRUE;
}

// Notes the base stream's first answer (`status`, 0 for none) and tells the setup's receiver, once.
void tell_base_answered(TunelarkPipeline *pipeline, guint status) {
  if (!pipeline->base_told.exchange(true) && pipeline->base_answered)
    pipeline->base_answered(status);
}

// The base stream's answer, when `message` tells it: the HTTP source's headers (posted as they
// come, before any byte of the body) or an error of the base stream's before them.
void note_base_answer(TunelarkPipeline *pipeline, GstMessage *message) {
  if (pipeline->base_told || !gst_object_has_as_ancestor(GST_MESSAGE_SRC(message), GST_OBJECT(pipeline->base_source)))
    return;
  if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
    tell_base_answered(pipeline, 0);
    return;
  }
  const GstStructure *headers =
      GST_MESSAGE_TYPE(message) == GST_MESSAGE_ELEMENT ? gst_message_get_structure(message) : nullptr;
  guint status = 0;
  if (headers != nullptr && gst_structure_has_name(headers, "http-headers") &&
      gst_structure_get_uint(headers, "http-status-code", &status))
    tell_base_answered(pipeline, status);
}

// Tells the setup's receiver that the network source closed its connection, when `message` says so.
void note_base_closed(TunelarkPipeline *pipeline, GstMessage *message) {
  const GstStructure *structure =
      GST_MESSAGE_TYPE(message) == GST_MESSAGE_ELEMENT ? gst_message_get_structure(message) : nullptr;
  if (pipeline->base_closed != nullptr && structure != nullptr &&
      gst_structure_has_name(structure, "http-connection-closed") &&
      gst_object_has_as_ancestor(GST_MESSAGE_SRC(message), GST_OBJECT(pipeline->base_source)))
    pipeline->base_closed();
}

// Notes errors and the end of the stream as they are posted, for a start still waiting, the
// base stream's first answer and the close of its connection.
GstBusSyncReply note_stream_over(GstBus *, GstMessage *message, gpointer data) {
  auto *pipeline = static_cast<TunelarkPipeline *>(data);
  if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR || GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS)
    pipeline->stream_over = TRUE;
  note_base_answer(pipeline, message);
  note_base_closed(pipeline, message);
  return GST_BUS_PASS;
}

// A pipeline whose sink comes from the demultiplexer reaches PAUSED before the sink exists;
// the first audio has reached the sink only when the sink has been made and has prerolled.
gboolean wait_for_demuxed_sink(TunelarkPipeline *pipeline) {
  GstElement *demux = find(pipeline, "demux");
  if (!demux)
    return TRUE;
  gst_object_unref(demux);
  GstElement *sink;
  while (!(sink = find(pipeline, "sink"))) {
    if (cancelled(pipeline) || pipeline->stream_over)
      return FALSE;
    g_usleep(sink_poll_us);
  }
  gst_object_unref(sink);
  return wait_for_change(pipeline->pipeline, GST_STATE_CHANGE_ASYNC, pipeline);
}

// Builds the elements of the pipeline; FALSE on any failure (the caller destroys the record).
gboolean build(TunelarkPipeline *pipeline, const TunelarkPipelineSetup &setup) {
  GstElement *bin = pipeline->pipeline = gst_pipeline_new("pipeline");
  GstElement *src_base = gst_element_factory_make("gnomevfssrc", "src_base");
  GstElement *src_emb = gst_element_factory_make("appsrc", "src_emb");
  GstElement *join = tunelark_pipeline_join_new("join");
  GstElement *queue = gst_element_factory_make("queue", "queue");
  if (!bin || !src_base || !src_emb || !queue) {
    for (GstElement *element : {src_base, src_emb, join, queue}) {
      if (element)
        gst_object_unref(gst_object_ref_sink(element));
    }
    return FALSE;
  }
  g_object_set(queue, "max-size-bytes", queue_max_bytes, "min-threshold-bytes", queue_min_threshold_bytes, "leaky", 0,
               nullptr);
  // Connected before any callback of the player's, so that it runs first.
  g_signal_connect(queue, "underrun", G_CALLBACK(on_queue_underrun), pipeline);
  GstPad *queue_sink = gst_element_get_static_pad(queue, "sink");
  gst_pad_add_probe(queue_sink, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, on_queue_event, pipeline, nullptr);
  gst_pad_add_probe(queue_sink, GST_PAD_PROBE_TYPE_BUFFER, on_queue_filling, pipeline, nullptr);
  gst_object_unref(queue_sink);
  g_object_set(src_base, "location", setup.base_location, "ssl-ca-file", setup.ca_file, "proxy", setup.proxy,
               "proxy-id", setup.proxy_user, "proxy-pw", setup.proxy_password, nullptr);
  g_object_set(src_emb, "format", GST_FORMAT_BYTES, "stream-type", GST_APP_STREAM_TYPE_STREAM, "blocksize",
               kTunelarkPipelineRangeSize, nullptr);
  g_signal_connect(src_emb, "need-data", G_CALLBACK(on_need_data), pipeline);

  gst_bin_add_many(GST_BIN(bin), src_base, src_emb, join, queue, nullptr);
  pipeline->base_source = src_base;
  if (!gst_element_link_pads(src_base, "src", join, "sink_base") ||
      !gst_element_link_pads(src_emb, "src", join, "sink_emb") || !gst_element_link(join, queue))
    return FALSE;

  if (pipeline->file_type == TUNELARK_FILE_TYPE_WMA) {
    if (GstElement *demux = gst_element_factory_make("fluasfdemux", "demux")) {
      gst_bin_add(GST_BIN(bin), demux);
      g_signal_connect(demux, "pad-added", G_CALLBACK(on_demux_pad), pipeline);
      return gst_element_link(queue, demux);
    }
  }
  GstElement *decoder, *sink;
  return add_decoder_and_sink(pipeline, &decoder, &sink) && gst_element_link_many(queue, decoder, sink, nullptr);
}

}  // namespace

void tunelark_pipeline_set_hooks(const TunelarkPipelineHooks &hooks) {
  hook_get_mute = hooks.get_mute;
  hook_progress_banner_shown = hooks.progress_banner_shown;
}

GstElement *tunelark_pipeline_make_decoder(TunelarkFileType file_type) {
  return gst_element_factory_make(file_type == TUNELARK_FILE_TYPE_WMA ? "fluwmadec" : "identity", "decoder");
}

GstElement *tunelark_pipeline_make_sink(TunelarkFileType file_type) {
  switch (file_type) {
    case TUNELARK_FILE_TYPE_AAC:
      return gst_element_factory_make("dspaacsink", "sink");
    case TUNELARK_FILE_TYPE_MP3:
      return gst_element_factory_make("dspmp3sink", "sink");
    case TUNELARK_FILE_TYPE_WMA:
      return gst_element_factory_make("dsppcmsink", "sink");
    case TUNELARK_FILE_TYPE_INVALID:
      break;
  }
  return nullptr;
}

TunelarkPipeline *tunelark_pipeline_new(const TunelarkPipelineSetup &setup) {
  g_return_val_if_fail(setup.base_location, nullptr);
  const bool known_type = setup.file_type >= TUNELARK_FILE_TYPE_AAC && setup.file_type < TUNELARK_FILE_TYPE_INVALID;
  // The device's elements are ours to register; the first pipeline does it.
  tunelark_platform_gst_register();
  const bool allowed = known_type && tunelark_http_location_is_allowed(setup.base_location);
  if (known_type && !allowed)
    g_warning("pipeline: the media address is not http or https; not played");
  if (!allowed) {
    if (setup.fetch_free)
      setup.fetch_free(setup.fetch_data);
    return nullptr;
  }
  auto *pipeline = new TunelarkPipeline;
  pipeline->base_location = g_strdup(setup.base_location);
  pipeline->file_type = setup.file_type;
  pipeline->volume = setup.volume;
  pipeline->mute = ask(hook_get_mute);
  pipeline->fetch = setup.fetch;
  pipeline->fetch_data = setup.fetch_data;
  pipeline->fetch_free = setup.fetch_free;
  pipeline->cancel = setup.cancel;
  pipeline->base_answered = setup.base_answered;
  pipeline->audio_by = setup.audio_by;
  if (setup.base_slow) {
    pipeline->base_slow = setup.base_slow;
    pipeline->base_slow_at = std::chrono::steady_clock::now() + setup.base_wait;
  }
  pipeline->base_closed = setup.base_closed;
  if (!build(pipeline, setup)) {
    tunelark_pipeline_destroy(pipeline);
    return nullptr;
  }
  if (setup.underrun)
    tunelark_pipeline_set_buffer_underrun_callback(pipeline, setup.underrun, setup.queue_data);
  if (setup.running)
    tunelark_pipeline_set_buffer_running_callback(pipeline, setup.running, setup.queue_data);
  if (setup.probe)
    tunelark_pipeline_set_buffer_probe_callback(pipeline, setup.probe, setup.queue_data);

  GstBus *bus = gst_pipeline_get_bus(GST_PIPELINE(pipeline->pipeline));
  if (bus)
    gst_bus_set_sync_handler(bus, note_stream_over, pipeline, nullptr);
  if (!bus || !wait_for_state(pipeline->pipeline, GST_STATE_PAUSED, pipeline) || !wait_for_demuxed_sink(pipeline)) {
    if (bus)
      gst_object_unref(bus);
    tunelark_pipeline_destroy(pipeline);
    return nullptr;
  }
  // Watched only once it has started: a start that fails is told by its caller, and one asked
  // again must not be told as failed by its first try's error. What was posted meanwhile waits
  // on the bus and comes first.
  if (setup.bus_callback) {
    gst_bus_add_watch(bus, setup.bus_callback, setup.bus_data);
    pipeline->bus_watched = TRUE;
  }
  gst_object_unref(bus);
  return pipeline;
}

gboolean tunelark_pipeline_destroy(TunelarkPipeline *pipeline) {
  if (!pipeline)
    return TRUE;
  if (pipeline->pipeline) {
    tunelark_pipeline_set_state(pipeline->pipeline, GST_STATE_NULL);
    GstBus *bus = gst_pipeline_get_bus(GST_PIPELINE(pipeline->pipeline));
    gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
    if (pipeline->bus_watched)
      gst_bus_remove_watch(bus);
    gst_object_unref(bus);
    gst_object_unref(pipeline->pipeline);
  }
  if (pipeline->base_closed)
    pipeline->base_closed();
  // The streaming threads have stopped with the pipeline: no fetch runs any more.
  if (pipeline->fetch_free)
    pipeline->fetch_free(pipeline->fetch_data);
  g_free(pipeline->base_location);
  delete pipeline;
  return TRUE;
}

gboolean tunelark_pipeline_set_state(GstElement *element, GstState state) {
  g_return_val_if_fail(element, FALSE);
  return wait_for_state(element, state, nullptr);
}

GstState tunelark_pipeline_get_state(void) {
  return last_state;
}

int tunelark_pipeline_play(TunelarkPipeline *pipeline) {
  g_return_val_if_fail(pipeline && pipeline->pipeline, 0);
  tunelark_pipeline_set_state(pipeline->pipeline, GST_STATE_PLAYING);
  return 0;
}

int tunelark_pipeline_pause(TunelarkPipeline *pipeline) {
  g_return_val_if_fail(pipeline && pipeline->pipeline, FALSE);
  return tunelark_pipeline_set_state(pipeline->pipeline, GST_STATE_PAUSED);
}

int tunelark_pipeline_resume(TunelarkPipeline *pipeline) {
  g_return_val_if_fail(pipeline && pipeline->pipeline, FALSE);
  return tunelark_pipeline_set_state(pipeline->pipeline, GST_STATE_PLAYING);
}

void tunelark_pipeline_set_buffer_underrun_callback(TunelarkPipeline *pipeline, TunelarkPipelineCallback callback,
                                                    gpointer data) {
  connect_queue_signal(pipeline, "underrun", callback, data);
}

void tunelark_pipeline_set_buffer_running_callback(TunelarkPipeline *pipeline, TunelarkPipelineCallback callback,
                                                   gpointer data) {
  connect_queue_signal(pipeline, "running", callback, data);
}

void tunelark_pipeline_set_buffer_probe_callback(TunelarkPipeline *pipeline, TunelarkPipelineCallback callback,
                                                 gpointer data) {
  g_return_if_fail(pipeline && pipeline->pipeline && callback);
  GstElement *queue = find(pipeline, "queue");
  g_return_if_fail(queue);
  GstPad *pad = gst_element_get_static_pad(queue, "sink");
  std::lock_guard lock(pipeline->probe_lock);
  pipeline->probe_active = TRUE;
  pipeline->probe_callback = callback;
  pipeline->probe_data = data;
  if (pipeline->probe_id == 0)
    pipeline->probe_id = gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, on_queue_buffer, pipeline, nullptr);
  gst_object_unref(pad);
  gst_object_unref(queue);
}

void tunelark_pipeline_clear_buffer_probe_callback(TunelarkPipeline *pipeline) {
  g_return_if_fail(pipeline && pipeline->pipeline);
  std::lock_guard lock(pipeline->probe_lock);
  pipeline->probe_active = FALSE;
  if (pipeline->probe_id == 0)
    return;
  GstElement *queue = find(pipeline, "queue");
  GstPad *pad = queue ? gst_element_get_static_pad(queue, "sink") : nullptr;
  if (pad) {
    gst_pad_remove_probe(pad, pipeline->probe_id);
    gst_object_unref(pad);
  }
  if (queue)
    gst_object_unref(queue);
  pipeline->probe_id = 0;
}

gboolean tunelark_pipeline_buffer_probe_active(TunelarkPipeline *pipeline) {
  g_return_val_if_fail(pipeline, FALSE);
  std::lock_guard lock(pipeline->probe_lock);
  return pipeline->probe_active;
}

guint tunelark_pipeline_volume_level(float volume) {
  // Out-of-range and NaN volumes would make the conversion undefined.
  const double clamped = std::isnan(volume) ? 0.0 : std::clamp(double(volume), 0.0, 1.0);
  return guint(clamped * 65535.0) & 0xFFFF;
}

gboolean tunelark_pipeline_set_volume(TunelarkPipeline *pipeline, float volume) {
  g_return_val_if_fail(pipeline && pipeline->pipeline, FALSE);
  return update_sink(pipeline, [&] { pipeline->volume = volume; });
}

gboolean tunelark_pipeline_set_mute(TunelarkPipeline *pipeline, gboolean mute) {
  g_return_val_if_fail(pipeline && pipeline->pipeline, FALSE);
  return update_sink(pipeline, [&] { pipeline->mute = mute; });
}

gboolean tunelark_pipeline_get_position(TunelarkPipeline *pipeline, int *seconds) {
  g_return_val_if_fail(pipeline && pipeline->pipeline && seconds, FALSE);
  *seconds = 0;
  GstClock *clock = gst_element_get_clock(pipeline->pipeline);
  if (!clock)
    return TRUE;
  const GstClockTime now = gst_clock_get_time(clock);
  gst_object_unref(clock);
  GstClockTime unset = 0;
  if (!ask(hook_progress_banner_shown))
    pipeline->start_time.compare_exchange_strong(unset, now);
  const GstClockTime start = pipeline->start_time;
  // Until the count has started the clock's whole time means nothing (on this clock it is the
  // machine's uptime, not a huge number), so the position is 0.
  if (start == 0)
    return TRUE;
  const guint64 elapsed = (now - start) / GST_SECOND;
  *seconds = elapsed > max_position_s ? 0 : int(elapsed);
  return TRUE;
}

float tunelark_pipeline_get_buffer_level(TunelarkPipeline *pipeline) {
  g_return_val_if_fail(pipeline && pipeline->pipeline, 0.0f);
  GstElement *queue = find(pipeline, "queue");
  g_return_val_if_fail(queue, 0.0f);
  guint level = 0, threshold = 0;
  g_object_get(queue, "current-level-bytes", &level, "min-threshold-bytes", &threshold, nullptr);
  gst_object_unref(queue);
  return level < threshold ? float(level) / float(threshold) : 1.0f;
}

void tunelark_pipeline_post_emb_eos(TunelarkPipeline *pipeline) {
  g_return_if_fail(pipeline && pipeline->pipeline);
  if (GstElement *source = find(pipeline, "src_emb")) {
    end_stream(source);
    gst_object_unref(source);
  }
}
