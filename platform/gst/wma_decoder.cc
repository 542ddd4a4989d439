// "fluwmadec": the device's WMA decoder, played here by whichever WMA decoder of the libav plugin
// suits the stream's version (decodebin chooses). Its source pad appears at once and is joined to
// the decoder's output as soon as the stream's format is known.

#include "platform/gst/elements.h"

#include <gst/gst.h>

struct TunelarkWmaDecoder {
  GstBin parent;
  GstPad *src;  // ghost pad; its target is set when decodebin offers its output
};

struct TunelarkWmaDecoderClass {
  GstBinClass parent_class;
};

G_DEFINE_TYPE(TunelarkWmaDecoder, tunelark_wma_decoder, GST_TYPE_BIN)

namespace {

GstStaticPadTemplate sink_template =
    GST_STATIC_PAD_TEMPLATE("sink", GST_PAD_SINK, GST_PAD_ALWAYS, GST_STATIC_CAPS("audio/x-wma"));
GstStaticPadTemplate src_template =
    GST_STATIC_PAD_TEMPLATE("src", GST_PAD_SRC, GST_PAD_ALWAYS, GST_STATIC_CAPS("audio/x-raw"));

// Joins the ghost source pad to decodebin's first output.
void on_decoded_pad(GstElement *, GstPad *pad, gpointer data) {
  auto *self = static_cast<TunelarkWmaDecoder *>(data);
  if (!GST_PAD_IS_SRC(pad))
    return;
  if (GstPad *current = gst_ghost_pad_get_target(GST_GHOST_PAD(self->src))) {
    gst_object_unref(current);
    return;
  }
  gst_ghost_pad_set_target(GST_GHOST_PAD(self->src), pad);
}

}  // namespace

static void tunelark_wma_decoder_init(TunelarkWmaDecoder *self) {
  GstElement *element = GST_ELEMENT(self);
  self->src = gst_ghost_pad_new_no_target_from_template("src", tunelark_pad_template(self, "src"));
  gst_element_add_pad(element, self->src);

  GstElement *decoder = gst_element_factory_make("decodebin", nullptr);
  if (!decoder) {
    gst_element_add_pad(element,
                        gst_ghost_pad_new_no_target_from_template("sink", tunelark_pad_template(self, "sink")));
    return;
  }
  gst_bin_add(GST_BIN(self), decoder);
  g_signal_connect(decoder, "pad-added", G_CALLBACK(on_decoded_pad), self);
  GstPad *target = gst_element_get_static_pad(decoder, "sink");
  gst_element_add_pad(element, gst_ghost_pad_new_from_template("sink", target, tunelark_pad_template(self, "sink")));
  gst_object_unref(target);
}

static void tunelark_wma_decoder_class_init(TunelarkWmaDecoderClass *klass) {
  GstElementClass *element_class = GST_ELEMENT_CLASS(klass);
  gst_element_class_add_static_pad_template(element_class, &sink_template);
  gst_element_class_add_static_pad_template(element_class, &src_template);
  gst_element_class_set_static_metadata(element_class, "WMA decoder", "Codec/Decoder/Audio",
                                        "Decodes Windows Media Audio", "Tunelark");
}

gboolean tunelark_wma_decoder_register(void) {
  return gst_element_register(nullptr, "fluwmadec", GST_RANK_NONE, tunelark_wma_decoder_get_type());
}
