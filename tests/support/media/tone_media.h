// Sine tones encoded with GStreamer's own encoders, for tests that play them back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The stream formats the player receives from the service.
enum class ToneFormat { Aac, Mp3, Wma };

// A mono 44.1 kHz sine tone of `frequency` Hz lasting `seconds`, as an ADTS AAC stream, an MP3
// stream or an ASF file holding WMA (version 2). Empty when encoding failed; `error` then says why.
// GStreamer must be initialised.
std::vector<uint8_t> make_tone(ToneFormat format, double frequency, double seconds, std::string *error = nullptr);

// The format's name as the service sends it ("KBF AAC", "KBF MP3", "KBF WMA").
const char *tone_format_name(ToneFormat format);
