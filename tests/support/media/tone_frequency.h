// Measuring the frequency of a decoded tone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The frequency in Hz of the tone in the first channel of interleaved 16-bit samples, from the
// rising zero crossings of its middle part (the encoder's start and end are left out); 0 when no
// tone is found.
double tone_frequency(const std::vector<int16_t> &samples, int channels, int rate);
