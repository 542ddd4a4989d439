// Images from the service, checked before they are decoded: only PNG, JPEG and GIF reach a
// decoder, a picture above the size limit is refused from its header, and one that would cost
// more decoding work than a still picture (JPEG scans, GIF frames) from its bytes.
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib.h>

// Largest width and height accepted, in pixels.
inline constexpr int image_max_side = 2500;

// Why an image was not loaded.
enum class ImageRefusal {
  kNone,                   // loaded
  kUnreadable,             // the file cannot be read (nothing to tell the user)
  kIncompatibleFormat,     // not PNG, JPEG or GIF, not decodable, or too much work to decode
  kUnsupportedResolution,  // wider or taller than image_max_side
};

// The catalogue's message id for a refusal the user is told of; NULL for kNone and kUnreadable.
const char *image_refusal_message(ImageRefusal refusal);

// Loads `file` scaled to `width` x `height` (with `keep_aspect`, fitting inside that box). The
// format is taken from the file's first bytes and only that decoder is used; the size is checked
// as soon as the header gives it, and the work from the file's bytes, before any pixel is
// decoded. New pixbuf, or NULL with the reason in *refusal (which may be NULL). Any thread.
GdkPixbuf *image_load_checked(const char *file, int width, int height, gboolean keep_aspect, ImageRefusal *refusal);
