// The joining element. A track arrives in two parts: the base stream read from the media address
// (pad "sink_base") and the ranges fetched from the playback service (pad "sink_emb"). The element
// sends the whole base stream downstream first, then the ranges, as one byte stream with one
// segment, and ends the stream when the ranges end. Events of the inputs are replaced by the
// element's own stream start, segment and end of stream.
//
// Ranges that arrive while the base stream is still coming are kept, up to what the queue needs
// before it plays, so that the fetches run beside the base stream's download instead of after it;
// beyond that their streaming thread blocks in the chain function until the base stream has
// ended. An empty base stream lets them through at once.
//
// The base stream leaves in pieces as large as the queue's threshold (or whole, when smaller):
// the queue holds that much back and then lets one buffer out per buffer in, so a first buffer
// that carries the whole start of the track lets a demultiplexer that needs several packets
// begin at once rather than one fetch at a time.

#include "client/pipeline_join.h"

#include <gst/base/gstadapter.h>

#include <algorithm>
#include <utility>

struct TunelarkJoin {
  GstElement parent;
  GstPad *sink_base;
  GstPad *sink_emb;
  GstPad *src;
  GMutex lock;  // guards the fields down to kept_eos
  GCond base_ended_cond;
  GstAdapter *base_piece;  // the base stream's piece being gathered; its thread's own
  gboolean base_ended;     // the ranges may flow
  gboolean flushing;       // shutting down: waiting ranges give up
  GQueue kept;             // ranges that came before the base stream ended, in order
  gsize kept_bytes;
  gboolean kept_eos;  // the ranges ended before the base stream did
  // Held by whichever thread sends kept or later ranges downstream, so that they leave in order.
  // Taken before `lock`, never while waiting on it. The base stream's buffers need it not: they
  // all leave before base_ended is set, and no range leaves before that.
  GMutex push_lock;
  gboolean started;  // stream start and segment sent
  guint64 offset;    // bytes sent downstream
};

struct TunelarkJoinClass {
  GstElementClass parent_class;
};

G_DEFINE_TYPE(TunelarkJoin, tunelark_join, GST_TYPE_ELEMENT)

namespace {

GstStaticPadTemplate base_template =
    GST_STATIC_PAD_TEMPLATE("sink_base", GST_PAD_SINK, GST_PAD_ALWAYS, GST_STATIC_CAPS_ANY);
GstStaticPadTemplate emb_template =
    GST_STATIC_PAD_TEMPLATE("sink_emb", GST_PAD_SINK, GST_PAD_ALWAYS, GST_STATIC_CAPS_ANY);
GstStaticPadTemplate src_template = GST_STATIC_PAD_TEMPLATE("src", GST_PAD_SRC, GST_PAD_ALWAYS, GST_STATIC_CAPS_ANY);

// What the queue needs before it plays (its threshold): the largest piece of the base stream
// sent at once, and the most of the ranges kept while the base stream comes.
constexpr gsize queue_threshold_bytes = 131072;

TunelarkJoin *join(gpointer object) {
  return reinterpret_cast<TunelarkJoin *>(object);
}

// Drops the kept ranges; called with `lock` held.
void drop_kept_locked(TunelarkJoin *self) {
  while (GstBuffer *buffer = static_cast<GstBuffer *>(g_queue_pop_head(&self->kept)))
    gst_buffer_unref(buffer);
  self->kept_bytes = 0;
  self->kept_eos = FALSE;
}

// Blocks a ranges thread until the base stream has ended; FALSE when the element shuts down.
gboolean wait_for_base_end(TunelarkJoin *self) {
  g_mutex_lock(&self->lock);
  while (!self->base_ended && !self->flushing)
    g_cond_wait(&self->base_ended_cond, &self->lock);
  gboolean go = !self->flushing;
  g_mutex_unlock(&self->lock);
  return go;
}

// Sends the stream start and the byte segment before the first buffer.
void start_stream(TunelarkJoin *self) {
  if (self->started)
    return;
  self->started = TRUE;
  // The usual id helper refuses elements with two inputs; the one output stream gets its own.
  gchar *stream_id = g_strdup_printf("tunelark-track-%08x%08x", g_random_int(), g_random_int());
  GstEvent *start = gst_event_new_stream_start(stream_id);
  gst_event_set_group_id(start, gst_util_group_id_next());
  g_free(stream_id);
  gst_pad_push_event(self->src, start);
  GstSegment segment;
  gst_segment_init(&segment, GST_FORMAT_BYTES);
  gst_pad_push_event(self->src, gst_event_new_segment(&segment));
}

// Sends a buffer downstream as part of the one stream. Only one input sends at a time (the base
// stream before its end, ranges under push_lock after it), so the stream state needs no lock.
GstFlowReturn send(TunelarkJoin *self, GstBuffer *buffer) {
  start_stream(self);
  buffer = gst_buffer_make_writable(buffer);
  // Each source marks its first buffer as a break; downstream parsers would drop the frame that
  // straddles the seam, so only the stream's very first buffer keeps the mark.
  if (self->offset == 0)
    GST_BUFFER_FLAG_SET(buffer, GST_BUFFER_FLAG_DISCONT);
  else
    GST_BUFFER_FLAG_UNSET(buffer, GST_BUFFER_FLAG_DISCONT);
  GST_BUFFER_OFFSET(buffer) = self->offset;
  self->offset += gst_buffer_get_size(buffer);
  GST_BUFFER_OFFSET_END(buffer) = self->offset;
  GST_BUFFER_PTS(buffer) = GST_CLOCK_TIME_NONE;
  GST_BUFFER_DTS(buffer) = GST_CLOCK_TIME_NONE;
  return gst_pad_push(self->src, buffer);
}

// Sends the kept ranges, then the end of the stream if the ranges had ended; called with
// push_lock held, once the base stream has ended.
GstFlowReturn send_kept(TunelarkJoin *self) {
  for (;;) {
    g_mutex_lock(&self->lock);
    auto *buffer = static_cast<GstBuffer *>(g_queue_pop_head(&self->kept));
    if (buffer)
      self->kept_bytes -= gst_buffer_get_size(buffer);
    const gboolean end = !buffer && std::exchange(self->kept_eos, FALSE);
    g_mutex_unlock(&self->lock);
    if (end) {
      start_stream(self);
      gst_pad_push_event(self->src, gst_event_new_eos());
      return GST_FLOW_EOS;
    }
    if (!buffer)
      return GST_FLOW_OK;
    if (const GstFlowReturn result = send(self, buffer); result != GST_FLOW_OK)
      return result;
  }
}

// A range: kept while the base stream comes and there is room, otherwise sent after it.
GstFlowReturn chain_range(TunelarkJoin *self, GstBuffer *buffer) {
  g_mutex_lock(&self->lock);
  if (!self->base_ended && !self->flushing && self->kept_bytes < queue_threshold_bytes) {
    self->kept_bytes += gst_buffer_get_size(buffer);
    g_queue_push_tail(&self->kept, buffer);
    g_mutex_unlock(&self->lock);
    return GST_FLOW_OK;
  }
  g_mutex_unlock(&self->lock);
  if (!wait_for_base_end(self)) {
    gst_buffer_unref(buffer);
    return GST_FLOW_FLUSHING;
  }
  g_mutex_lock(&self->push_lock);
  GstFlowReturn result = send_kept(self);
  if (result == GST_FLOW_OK)
    result = send(self, buffer);
  else
    gst_buffer_unref(buffer);
  g_mutex_unlock(&self->push_lock);
  return result;
}

// Sends the gathered base stream once a whole piece is there, or what there is at its end.
GstFlowReturn send_base_piece(TunelarkJoin *self, bool end) {
  const gsize available = gst_adapter_available(self->base_piece);
  if (available == 0 || (!end && available < queue_threshold_bytes))
    return GST_FLOW_OK;
  return send(self, gst_adapter_take_buffer(self->base_piece, std::min(available, queue_threshold_bytes)));
}

GstFlowReturn join_chain(GstPad *pad, GstObject *parent, GstBuffer *buffer) {
  TunelarkJoin *self = join(parent);
  if (pad == self->sink_emb)
    return chain_range(self, buffer);
  gst_adapter_push(self->base_piece, buffer);
  return send_base_piece(self, false);
}

gboolean join_sink_event(GstPad *pad, GstObject *parent, GstEvent *event) {
  TunelarkJoin *self = join(parent);
  const bool end = GST_EVENT_TYPE(event) == GST_EVENT_EOS;
  gst_event_unref(event);
  if (!end)
    return TRUE;
  if (pad == self->sink_base) {
    // What is left of the base stream leaves before any range may.
    while (gst_adapter_available(self->base_piece) > 0 && send_base_piece(self, true) == GST_FLOW_OK) {
    }
    g_mutex_lock(&self->lock);
    self->base_ended = TRUE;
    g_cond_broadcast(&self->base_ended_cond);
    g_mutex_unlock(&self->lock);
  } else {
    g_mutex_lock(&self->lock);
    self->kept_eos = TRUE;  // sent after whatever is still kept
    const gboolean base_ended = self->base_ended;
    g_mutex_unlock(&self->lock);
    // Ranges that end before the base stream does (a fetch that failed early) end the stream
    // after the base stream and the kept ranges: the base stream's thread sends it.
    if (!base_ended)
      return TRUE;
  }
  g_mutex_lock(&self->push_lock);
  send_kept(self);
  g_mutex_unlock(&self->push_lock);
  return TRUE;
}

// Upstream the element has no position to seek to.
gboolean join_src_event(GstPad *pad, GstObject *parent, GstEvent *event) {
  if (GST_EVENT_TYPE(event) == GST_EVENT_SEEK) {
    gst_event_unref(event);
    return FALSE;
  }
  return gst_pad_event_default(pad, parent, event);
}

// Nor can the joined stream seek: the base source, asked, would answer for its own part only,
// and the network source answers a seeking question before its first answer by sending a request
// of its own from the asking thread (a parser's, downstream), which its stop does not wait for.
gboolean join_src_query(GstPad *pad, GstObject *parent, GstQuery *query) {
  if (GST_QUERY_TYPE(query) == GST_QUERY_SEEKING) {
    GstFormat format;
    gst_query_parse_seeking(query, &format, nullptr, nullptr, nullptr);
    gst_query_set_seeking(query, format, FALSE, -1, -1);
    return TRUE;
  }
  return gst_pad_query_default(pad, parent, query);
}

GstPad *add_pad(TunelarkJoin *self, GstStaticPadTemplate *templ) {
  GstPad *pad = gst_pad_new_from_static_template(templ, templ->name_template);
  if (GST_PAD_IS_SINK(pad)) {
    gst_pad_set_chain_function(pad, join_chain);
    gst_pad_set_event_function(pad, join_sink_event);
  } else {
    gst_pad_set_event_function(pad, join_src_event);
    gst_pad_set_query_function(pad, join_src_query);
  }
  gst_element_add_pad(GST_ELEMENT(self), pad);
  return pad;
}

}  // namespace

static void tunelark_join_init(TunelarkJoin *self) {
  g_mutex_init(&self->lock);
  g_mutex_init(&self->push_lock);
  g_queue_init(&self->kept);
  self->base_piece = gst_adapter_new();
  g_cond_init(&self->base_ended_cond);
  self->sink_base = add_pad(self, &base_template);
  self->sink_emb = add_pad(self, &emb_template);
  self->src = add_pad(self, &src_template);
}

static void tunelark_join_finalize(GObject *object) {
  TunelarkJoin *self = join(object);
  drop_kept_locked(self);  // no thread is left to race
  g_object_unref(self->base_piece);
  g_mutex_clear(&self->lock);
  g_mutex_clear(&self->push_lock);
  g_cond_clear(&self->base_ended_cond);
  G_OBJECT_CLASS(tunelark_join_parent_class)->finalize(object);
}

static GstStateChangeReturn tunelark_join_change_state(GstElement *element, GstStateChange transition) {
  TunelarkJoin *self = join(element);
  switch (transition) {
    case GST_STATE_CHANGE_READY_TO_PAUSED:
      g_mutex_lock(&self->lock);
      self->base_ended = FALSE;
      self->flushing = FALSE;
      drop_kept_locked(self);
      self->started = FALSE;
      self->offset = 0;
      g_mutex_unlock(&self->lock);
      gst_adapter_clear(self->base_piece);  // no streaming thread runs yet
      break;
    case GST_STATE_CHANGE_PAUSED_TO_READY:
      // Wake a waiting ranges thread before the pads are deactivated, which waits for it.
      g_mutex_lock(&self->lock);
      self->flushing = TRUE;
      drop_kept_locked(self);
      g_cond_broadcast(&self->base_ended_cond);
      g_mutex_unlock(&self->lock);
      break;
    default:
      break;
  }
  const GstStateChangeReturn result = GST_ELEMENT_CLASS(tunelark_join_parent_class)->change_state(element, transition);
  // The pads are inactive now, so the base stream's thread has stopped.
  if (transition == GST_STATE_CHANGE_PAUSED_TO_READY)
    gst_adapter_clear(self->base_piece);
  return result;
}

static void tunelark_join_class_init(TunelarkJoinClass *klass) {
  G_OBJECT_CLASS(klass)->finalize = tunelark_join_finalize;
  GstElementClass *element_class = GST_ELEMENT_CLASS(klass);
  element_class->change_state = tunelark_join_change_state;
  gst_element_class_add_static_pad_template(element_class, &base_template);
  gst_element_class_add_static_pad_template(element_class, &emb_template);
  gst_element_class_add_static_pad_template(element_class, &src_template);
  gst_element_class_set_static_metadata(element_class, "Track join", "Generic",
                                        "Plays a track's base stream, then its fetched ranges", "Tunelark");
}

GstElement *tunelark_pipeline_join_new(const char *name) {
  return GST_ELEMENT(g_object_new(tunelark_join_get_type(), "name", name, nullptr));
}
