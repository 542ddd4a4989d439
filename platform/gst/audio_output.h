// Where the audio sinks send their sound: the machine's audio device, nowhere (in real time), or a
// capture that tests read.
#pragma once

#include <gst/gst.h>

// The output chosen for sinks made from now on.
enum TunelarkAudioOutput {
  TUNELARK_AUDIO_OUTPUT_AUTO,     // the sound device; silent (clocked) when the machine has none
  TUNELARK_AUDIO_OUTPUT_SILENT,   // no sound, played in real time
  TUNELARK_AUDIO_OUTPUT_CAPTURE,  // 16-bit samples kept in memory (capture.h), in real time
};

// Selects the output of the sinks made from now on.
void tunelark_audio_output_set(TunelarkAudioOutput output);
TunelarkAudioOutput tunelark_audio_output_get(void);

// Reads TUNELARK_AUDIO_OUTPUT ("auto", "silent" or "capture"); an unknown value keeps "auto" and is
// logged.
void tunelark_audio_output_init_from_environment(void);

// Makes the final sink element for the current output, or NULL.
GstElement *tunelark_audio_output_make_sink(void);
