#include "ui/widgets/image_load_checked.h"

#include <glib/gstdio.h>

#include <cstdio>
#include <string_view>

#include "app/core/pixbuf_scale.h"
#include "ui/widgets/image_work.h"

namespace {

// Still pictures need few scans or frames. Common encoders write at most ten scans for a
// progressive JPEG, and each further one costs the decoder another pass over up to 2500x2500
// pixels (0.5 to 6 ms here); only a GIF's first frame is shown, and the decoder's keeping of
// frames grows with the square of their count (10,000 cost 0.2 s, 100,000 18 s).
constexpr int kMaxJpegScans = 32;
constexpr int kMaxGifFrames = 100;

// The formats a service image may have, by the bytes it starts with, their decoders, and what
// bounds their decoding work (NULL: the pixel size alone).
struct Format {
  std::string_view magic;
  const char *decoder;
  int (*count_work)(std::string_view bytes);
  int max_work;
};
constexpr Format kFormats[] = {
    {{"\x89PNG\r\n\x1a\n", 8}, "png", nullptr, 0},
    {{"\xff\xd8\xff", 3}, "jpeg", jpeg_scan_count, kMaxJpegScans},
    {{"GIF87a", 6}, "gif", gif_frame_count, kMaxGifFrames},
    {{"GIF89a", 6}, "gif", gif_frame_count, kMaxGifFrames},
};

// The format the file's first bytes call for; NULL for any other format or an unreadable file.
const Format *sniff(const char *file, bool *readable) {
  FILE *in = g_fopen(file, "rb");
  *readable = in != nullptr;
  if (in == nullptr)
    return nullptr;
  char start[16];
  size_t got = fread(start, 1, sizeof start, in);
  fclose(in);
  for (const Format &format : kFormats)
    if (std::string_view(start, got).substr(0, format.magic.size()) == format.magic)
      return &format;
  return nullptr;
}

// Whether decoding `file` asks no more work than a still picture of its format does.
bool work_bounded(const char *file, const Format &format) {
  if (format.count_work == nullptr)
    return true;
  GMappedFile *mapped = g_mapped_file_new(file, FALSE, nullptr);
  if (mapped == nullptr)
    return false;
  std::string_view bytes(g_mapped_file_get_contents(mapped), g_mapped_file_get_length(mapped));
  const bool bounded = format.count_work(bytes) <= format.max_work;
  g_mapped_file_unref(mapped);
  return bounded;
}

}  // namespace

const char *image_refusal_message(ImageRefusal refusal) {
  switch (refusal) {
    case ImageRefusal::kIncompatibleFormat:
      return "plovan_incompatible_format";
    case ImageRefusal::kUnsupportedResolution:
      return "plovan_unsupported_resolution";
    case ImageRefusal::kNone:
    case ImageRefusal::kUnreadable:
      break;
  }
  return nullptr;
}

GdkPixbuf *image_load_checked(const char *file, int width, int height, gboolean keep_aspect, ImageRefusal *refusal) {
  ImageRefusal ignored;
  ImageRefusal &why = refusal != nullptr ? *refusal : ignored;
  bool readable = false;
  const Format *format = file != nullptr ? sniff(file, &readable) : nullptr;
  if (!readable) {
    why = ImageRefusal::kUnreadable;
    return nullptr;
  }
  why = ImageRefusal::kIncompatibleFormat;
  if (format == nullptr)
    return nullptr;
  // GdkPixbuf picks its decoder from the same bytes: the header read here and the decoding
  // below both go to the decoder named above, and the header read stops at the size.
  int image_width = 0, image_height = 0;
  GdkPixbufFormat *found = gdk_pixbuf_get_file_info(file, &image_width, &image_height);
  gchar *name = found != nullptr ? gdk_pixbuf_format_get_name(found) : nullptr;
  const bool same = g_strcmp0(name, format->decoder) == 0;
  g_free(name);
  if (!same)
    return nullptr;
  if (image_width > image_max_side || image_height > image_max_side) {
    why = ImageRefusal::kUnsupportedResolution;
    return nullptr;
  }
  if (!work_bounded(file, *format))
    return nullptr;
  GdkPixbuf *image = gdk_pixbuf_new_from_file(file, nullptr);
  if (image == nullptr)
    return nullptr;
  GdkPixbuf *scaled = pixbuf_scale(image, width, height, keep_aspect);
  g_object_unref(image);
  if (scaled != nullptr)
    why = ImageRefusal::kNone;
  return scaled;
}
