// "fluasfdemux": the device's ASF demultiplexer, played here by GStreamer's own asfdemux under the
// device's factory name (a subclass that changes nothing but its description).

#include "platform/gst/elements.h"

#include <gst/gst.h>

namespace {

// The type of an installed element factory's element, or 0.
GType installed_element_type(const char *factory_name) {
  GstElementFactory *found = gst_element_factory_find(factory_name);
  if (!found)
    return 0;
  auto *loaded = GST_ELEMENT_FACTORY(gst_plugin_feature_load(GST_PLUGIN_FEATURE(found)));
  gst_object_unref(found);
  if (!loaded)
    return 0;
  GType type = gst_element_factory_get_element_type(loaded);
  gst_object_unref(loaded);
  return type;
}

void asf_demux_class_init(gpointer g_class, gpointer) {
  // Pads, templates and signals are the parent's.
  gst_element_class_set_static_metadata(GST_ELEMENT_CLASS(g_class), "ASF demultiplexer", "Codec/Demuxer",
                                        "Splits an ASF stream into its elementary streams", "Tunelark");
}

}  // namespace

gboolean tunelark_asf_demux_register(void) {
  GType parent = installed_element_type("asfdemux");
  if (parent == 0)
    return FALSE;
  GTypeQuery query;
  g_type_query(parent, &query);
  GTypeInfo info = {};
  info.class_size = guint16(query.class_size);
  info.instance_size = guint16(query.instance_size);
  info.class_init = asf_demux_class_init;
  GType type = g_type_register_static(parent, "TunelarkFluAsfDemux", &info, GTypeFlags(0));
  return gst_element_register(nullptr, "fluasfdemux", GST_RANK_NONE, type);
}
