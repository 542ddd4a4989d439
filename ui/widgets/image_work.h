// How much work an image asks of its decoder, read from its bytes before anything is decoded.
// A small file can cost minutes: a progressive JPEG costs a pass over the whole picture for each
// of its scans, and the GIF decoder keeps every frame. Both walks skip what their decoders skip
// (bytes between JPEG markers, unknown bytes between GIF blocks) and stop where they stop (the
// JPEG end-of-image marker, the GIF trailer), so trailing data is ignored as it is by them.
#pragma once

#include <string_view>

// The scans (start-of-scan markers) a JPEG decoder reads from `jpeg`, which starts with its
// start-of-image marker.
int jpeg_scan_count(std::string_view jpeg);

// The frames (image descriptors) a GIF decoder reads from `gif`, which starts with its header.
int gif_frame_count(std::string_view gif);
