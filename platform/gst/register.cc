#include "platform/gst/register.h"

#include "platform/gst/audio_output.h"
#include "platform/gst/elements.h"

gboolean tunelark_platform_gst_register(void) {
  // Function-local static: registered once even when several threads ask at the same time.
  static const gboolean registered = [] {
    tunelark_audio_output_init_from_environment();
    gboolean ok = tunelark_dsp_sinks_register();
    ok = tunelark_asf_demux_register() && ok;
    ok = tunelark_wma_decoder_register() && ok;
    ok = tunelark_http_source_register() && ok;
    if (!ok)
      g_warning("platform: some audio elements could not be registered");
    return ok;
  }();
  return registered;
}
