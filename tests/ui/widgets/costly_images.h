// Images that are cheap to send and costly to decode, made byte by byte: progressive JPEGs of
// many scans and GIFs of many frames, each a valid picture of one grey or one colour.
#pragma once

#include <string>

namespace tunelark::test {

// A grey progressive JPEG of `side` x `side` pixels with `scans` scans: the DC scan, then scans
// of one AC coefficient each (1 to 63, then again from 1), which say that every block is empty
// in a few bytes, however many blocks there are. Each scan costs the decoder a pass over the
// whole picture.
std::string progressive_jpeg(int side, int scans);

// A `side` x `side` GIF of `frames` frames of one colour.
std::string animated_gif(int side, int frames);

}  // namespace tunelark::test
