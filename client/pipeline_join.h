// The element in which a track's two sources meet before the queue.
#pragma once

#include <gst/gst.h>

// Makes the joining element: pads "sink_base" and "sink_emb" in, "src" out. It plays the base
// stream first and the fetched ranges after it, as one byte stream.
GstElement *tunelark_pipeline_join_new(const char *name);
