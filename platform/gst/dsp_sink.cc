// The device's DSP audio sinks, "dspaacsink", "dspmp3sink" and "dsppcmsink": bins that parse and
// decode their format as needed, then convert, resample, apply the volume and play through the
// chosen audio output. "volume" runs from 0 to 65535 (full), "mute" silences without losing it.

#include <vector>

#include "platform/gst/audio_output.h"
#include "platform/gst/elements.h"

namespace {

// What one device sink does before conversion: parse and decode its format, or nothing for PCM.
struct DspSinkKind {
  const char *factory;
  const char *type_name;
  const char *description;
  const char *caps;
  const char *parser;           // NULL: none
  const char *const *decoders;  // the first one installed is used; NULL: none
};

const char *const aac_decoders[] = {"avdec_aac", "faad", nullptr};
const char *const mp3_decoders[] = {"mpg123audiodec", "avdec_mp3", nullptr};

const DspSinkKind dsp_sink_kinds[] = {
    {"dspaacsink", "TunelarkDspAacSink", "AAC audio sink", "audio/mpeg, mpegversion=(int){2,4}", "aacparse",
     aac_decoders},
    {"dspmp3sink", "TunelarkDspMp3Sink", "MP3 audio sink", "audio/mpeg, mpegversion=(int)1", "mpegaudioparse",
     mp3_decoders},
    {"dsppcmsink", "TunelarkDspPcmSink", "PCM audio sink", "audio/x-raw", nullptr, nullptr},
};

constexpr guint full_volume = 65535;

}  // namespace

// The common base of the three sinks; each subclass carries its DspSinkKind.
struct TunelarkDspSink {
  GstBin parent;
  GstElement *volume;   // the "volume" element; NULL when the chain could not be built
  const char *missing;  // factory of an element that could not be made, or NULL
  guint volume_level;
  gboolean mute;
};

struct TunelarkDspSinkClass {
  GstBinClass parent_class;
  const DspSinkKind *kind;
};

G_DEFINE_TYPE(TunelarkDspSink, tunelark_dsp_sink, GST_TYPE_BIN)

namespace {

enum { PROP_0, PROP_VOLUME, PROP_MUTE };

TunelarkDspSink *dsp_sink(gpointer object) {
  return reinterpret_cast<TunelarkDspSink *>(object);
}

// Makes the first installed decoder of the list.
GstElement *make_first_decoder(const char *const *decoders) {
  for (const char *const *name = decoders; *name; ++name) {
    if (GstElement *element = gst_element_factory_make(*name, nullptr))
      return element;
  }
  return nullptr;
}

// Hands the stored volume and mute to the volume element. Not under the object lock: the
// element's change notification climbs to this bin and takes that lock.
void apply_volume(TunelarkDspSink *self) {
  GST_OBJECT_LOCK(self);
  const double level = self->volume_level / double(full_volume);
  const gboolean mute = self->mute;
  GST_OBJECT_UNLOCK(self);
  if (self->volume)
    g_object_set(self->volume, "volume", level, "mute", mute, nullptr);
}

// Builds parser, decoder, conversion, volume and output inside the bin; on a missing element
// the bin stays empty and refuses to start, naming the element.
void build_chain(TunelarkDspSink *self, const DspSinkKind *kind) {
  struct Step {
    const char *name;
    GstElement *element;
  };
  std::vector<Step> steps;
  if (kind->parser)
    steps.push_back({kind->parser, gst_element_factory_make(kind->parser, nullptr)});
  if (kind->decoders)
    steps.push_back({kind->decoders[0], make_first_decoder(kind->decoders)});
  for (const char *name : {"audioconvert", "audioresample", "volume"})
    steps.push_back({name, gst_element_factory_make(name, nullptr)});
  steps.push_back({"audio output", tunelark_audio_output_make_sink()});

  for (const Step &step : steps) {
    if (!step.element)
      self->missing = step.name;
  }
  if (self->missing) {
    for (const Step &step : steps) {
      if (step.element)
        gst_object_unref(gst_object_ref_sink(step.element));
    }
    return;
  }
  GstElement *previous = nullptr;
  for (const Step &step : steps) {
    gst_bin_add(GST_BIN(self), step.element);
    if (previous && !gst_element_link(previous, step.element))
      self->missing = step.name;
    previous = step.element;
  }
  self->volume = steps[steps.size() - 2].element;

  GstPad *target = gst_element_get_static_pad(steps.front().element, "sink");
  GstPadTemplate *templ = gst_element_class_get_pad_template(GST_ELEMENT_GET_CLASS(self), "sink");
  gst_element_add_pad(GST_ELEMENT(self), gst_ghost_pad_new_from_template("sink", target, templ));
  gst_object_unref(target);
}

}  // namespace

static void tunelark_dsp_sink_init(TunelarkDspSink *self) {
  self->volume_level = full_volume;
}

static void tunelark_dsp_sink_constructed(GObject *object) {
  G_OBJECT_CLASS(tunelark_dsp_sink_parent_class)->constructed(object);
  TunelarkDspSink *self = dsp_sink(object);
  auto *klass = reinterpret_cast<TunelarkDspSinkClass *>(G_OBJECT_GET_CLASS(object));
  if (klass->kind)
    build_chain(self, klass->kind);
  apply_volume(self);
}

static void tunelark_dsp_sink_set_property(GObject *object, guint id, const GValue *value, GParamSpec *spec) {
  TunelarkDspSink *self = dsp_sink(object);
  GST_OBJECT_LOCK(self);
  switch (id) {
    case PROP_VOLUME:
      self->volume_level = g_value_get_uint(value);
      break;
    case PROP_MUTE:
      self->mute = g_value_get_boolean(value);
      break;
    default:
      G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, spec);
      break;
  }
  GST_OBJECT_UNLOCK(self);
  apply_volume(self);
}

static void tunelark_dsp_sink_get_property(GObject *object, guint id, GValue *value, GParamSpec *spec) {
  TunelarkDspSink *self = dsp_sink(object);
  GST_OBJECT_LOCK(self);
  switch (id) {
    case PROP_VOLUME:
      g_value_set_uint(value, self->volume_level);
      break;
    case PROP_MUTE:
      g_value_set_boolean(value, self->mute);
      break;
    default:
      G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, spec);
      break;
  }
  GST_OBJECT_UNLOCK(self);
}

// A sink whose chain is incomplete refuses to start and says which element is missing.
static GstStateChangeReturn tunelark_dsp_sink_change_state(GstElement *element, GstStateChange transition) {
  TunelarkDspSink *self = dsp_sink(element);
  if (transition == GST_STATE_CHANGE_NULL_TO_READY && self->missing) {
    GST_ELEMENT_ERROR(element, CORE, MISSING_PLUGIN, ("Audio element \"%s\" is missing.", self->missing), (nullptr));
    return GST_STATE_CHANGE_FAILURE;
  }
  return GST_ELEMENT_CLASS(tunelark_dsp_sink_parent_class)->change_state(element, transition);
}

static void tunelark_dsp_sink_class_init(TunelarkDspSinkClass *klass) {
  GObjectClass *object_class = G_OBJECT_CLASS(klass);
  object_class->constructed = tunelark_dsp_sink_constructed;
  object_class->set_property = tunelark_dsp_sink_set_property;
  object_class->get_property = tunelark_dsp_sink_get_property;
  g_object_class_install_property(
      object_class, PROP_VOLUME,
      g_param_spec_uint("volume", "Volume", "Output volume, 0 (silent) to 65535 (full)", 0, full_volume, full_volume,
                        GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS)));
  g_object_class_install_property(object_class, PROP_MUTE,
                                  g_param_spec_boolean("mute", "Mute", "Silence the output", FALSE,
                                                       GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS)));
  GST_ELEMENT_CLASS(klass)->change_state = tunelark_dsp_sink_change_state;
}

namespace {

// Class set-up of one concrete sink: its kind, description and input caps.
void dsp_sink_kind_class_init(gpointer g_class, gpointer class_data) {
  auto *kind = static_cast<const DspSinkKind *>(class_data);
  static_cast<TunelarkDspSinkClass *>(g_class)->kind = kind;
  GstElementClass *element_class = GST_ELEMENT_CLASS(g_class);
  gst_element_class_set_static_metadata(element_class, kind->description, "Sink/Audio",
                                        "Decodes and plays audio on the output chosen for this process", "Tunelark");
  GstCaps *caps = gst_caps_from_string(kind->caps);
  gst_element_class_add_pad_template(element_class, gst_pad_template_new("sink", GST_PAD_SINK, GST_PAD_ALWAYS, caps));
  gst_caps_unref(caps);
}

}  // namespace

gboolean tunelark_dsp_sinks_register(void) {
  gboolean ok = TRUE;
  for (const DspSinkKind &kind : dsp_sink_kinds) {
    GTypeInfo info = {};
    info.class_size = sizeof(TunelarkDspSinkClass);
    info.class_init = dsp_sink_kind_class_init;
    info.class_data = &kind;
    info.instance_size = sizeof(TunelarkDspSink);
    GType type = g_type_register_static(tunelark_dsp_sink_get_type(), kind.type_name, &info, GTypeFlags(0));
    ok = gst_element_register(nullptr, kind.factory, GST_RANK_NONE, type) && ok;
  }
  return ok;
}
