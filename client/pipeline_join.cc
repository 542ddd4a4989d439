// The joining element. A track arrives in two parts: the base stream read from the media address
// (pad "sink_base") and the ranges fetched from the playback service (pad "sink_emb"). The element
// sends the whole base stream downstream first, then the ranges, as one byte stream with one
// segment, and ends the stream when the ranges end. The ranges wait (their streaming thread
// blocks in the chain function) until the base stream has ended; an empty base stream lets them
// through at once. Events of the inputs are replaced by the element's own stream start, segment
// and end of stream.

#include "client/pipeline_join.h"

struct TunelarkJoin {
  GstElement parent;
  GstPad *sink_base;
  GstPad *sink_emb;
  GstPad *src;
  GMutex lock;
  GCond base_ended_cond;
  gboolean base_ended;  // the ranges may flow
  gboolean flushing;    // shutting down: waiting ranges give up
  gboolean started;     // stream start and segment sent
  guint64 offset;       // bytes sent downstream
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

TunelarkJoin *join(gpointer object) {
  return reinterpret_cast<TunelarkJoin *>(object);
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

GstFlowReturn join_chain(GstPad *pad, GstObject *parent, GstBuffer *buffer) {
  TunelarkJoin *self = join(parent);
  if (pad == self->sink_emb && !wait_for_base_end(self)) {
    gst_buffer_unref(buffer);
    return GST_FLOW_FLUSHING;
  }
  // Only one input flows at a time, so the stream state needs no lock here.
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

gboolean join_sink_event(GstPad *pad, GstObject *parent, GstEvent *event) {
  TunelarkJoin *self = join(parent);
  const bool end = GST_EVENT_TYPE(event) == GST_EVENT_EOS;
  gst_event_unref(event);
  if (!end)
    return TRUE;
  if (pad == self->sink_base) {
    g_mutex_lock(&self->lock);
    self->base_ended = TRUE;
    g_cond_broadcast(&self->base_ended_cond);
    g_mutex_unlock(&self->lock);
    return TRUE;
  }
  // The ranges may end before the base stream does (a fetch that fails at once).
  if (!wait_for_base_end(self))
    return FALSE;
  start_stream(self);
  return gst_pad_push_event(self->src, gst_event_new_eos());
}

// Upstream the element has no position to seek to.
gboolean join_src_event(GstPad *pad, GstObject *parent, GstEvent *event) {
  if (GST_EVENT_TYPE(event) == GST_EVENT_SEEK) {
    gst_event_unref(event);
    return FALSE;
  }
  return gst_pad_event_default(pad, parent, event);
}

GstPad *add_pad(TunelarkJoin *self, GstStaticPadTemplate *templ) {
  GstPad *pad = gst_pad_new_from_static_template(templ, templ->name_template);
  if (GST_PAD_IS_SINK(pad)) {
    gst_pad_set_chain_function(pad, join_chain);
    gst_pad_set_event_function(pad, join_sink_event);
  } else {
    gst_pad_set_event_function(pad, join_src_event);
  }
  gst_element_add_pad(GST_ELEMENT(self), pad);
  return pad;
}

}  // namespace

static void tunelark_join_init(TunelarkJoin *self) {
  g_mutex_init(&self->lock);
  g_cond_init(&self->base_ended_cond);
  self->sink_base = add_pad(self, &base_template);
  self->sink_emb = add_pad(self, &emb_template);
  self->src = add_pad(self, &src_template);
}

static void tunelark_join_finalize(GObject *object) {
  TunelarkJoin *self = join(object);
  g_mutex_clear(&self->lock);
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
      self->started = FALSE;
      self->offset = 0;
      g_mutex_unlock(&self->lock);
      break;
    case GST_STATE_CHANGE_PAUSED_TO_READY:
      // Wake a waiting ranges thread before the pads are deactivated, which waits for it.
      g_mutex_lock(&self->lock);
      self->flushing = TRUE;
      g_cond_broadcast(&self->base_ended_cond);
      g_mutex_unlock(&self->lock);
      break;
    default:
      break;
  }
  return GST_ELEMENT_CLASS(tunelark_join_parent_class)->change_state(element, transition);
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
