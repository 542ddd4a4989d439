// Registration functions of the individual elements; tunelark_platform_gst_register calls them.
#pragma once

#include <gst/gst.h>

gboolean tunelark_dsp_sinks_register(void);
gboolean tunelark_asf_demux_register(void);
gboolean tunelark_wma_decoder_register(void);
gboolean tunelark_http_source_register(void);

// The template of the named pad of an element's class.
inline GstPadTemplate *tunelark_pad_template(gpointer element, const char *name) {
  return gst_element_class_get_pad_template(GST_ELEMENT_GET_CLASS(element), name);
}
