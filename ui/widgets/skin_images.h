// Skin images decoded ahead, on a thread of their own: start-up names the images its first view
// is made of and goes on with everything else while they are decoded, so that they are ready
// when the widgets are made.
//
// Only regular files are read, opened without blocking: anything else (a FIFO, a device) is a
// missing image. Each file is decoded once: an image the thread is decoding is waited for, which
// is never longer than decoding it again would take.
//
// Threads: every function here on the main thread, but the decode hook; the decoding thread
// shares only the table of images, under its mutex.
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <chrono>
#include <string>
#include <vector>

// Starts decoding `files` (full paths; repeats are decoded once), in their order. Ignored while
// an earlier prefetch has not been stopped.
void skin_prefetch_start(std::vector<std::string> files);
// Stops the thread at its next image: waits (at most `bound`, then leaves it to itself) for the
// image it is decoding, and frees the images nobody took. Harmless when nothing was started.
void skin_prefetch_stop(std::chrono::milliseconds bound = std::chrono::seconds(1));
// A new image of `file`, or NULL when it cannot be read: a copy of the prefetched one when `file`
// is prefetched (waiting while the thread decodes it, or decoding it here when the thread has not
// come to it yet), otherwise decoded here. Every call gives an image of its own.
GdkPixbuf *skin_image_load(const char *file);
// `check` is asked whether to stop before an image is decoded here, and every 50 ms while one is
// waited for: once it says stop (true), every image not decoded yet is missing (NULL), that one
// included, and the thread ends at its next image. Start-up reads a quit request so, since it
// waits here the longest. NULL: none.
void skin_images_set_stop_check(bool (*check)(void *data), void *data);
// The image of `file` scaled to `width` x `height` (the aspect not kept), decoded here; NULL when
// it cannot be read or a side is not positive.
GdkPixbuf *skin_image_load_scaled(const char *file, int width, int height);

// For tests: `hook` is called with each file just before it is decoded, on whichever thread
// decodes it (NULL: none). Set it while no prefetch runs.
void skin_images_set_decode_hook(void (*hook)(const char *file));
