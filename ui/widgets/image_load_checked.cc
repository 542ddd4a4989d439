#include "ui/widgets/image_load_checked.h"

#include <glib/gstdio.h>

#include <cstdio>
#include <string_view>

#include "app/core/pixbuf_scale.h"

namespace {

// The formats a service image may have, by the bytes it starts with, and their decoders.
struct Format {
  std::string_view magic;
  const char *decoder;
};
constexpr Format kFormats[] = {
    {{"\x89PNG\r\n\x1a\n", 8}, "png"},
    {{"\xff\xd8\xff", 3}, "jpeg"},
    {{"GIF87a", 6}, "gif"},
    {{"GIF89a", 6}, "gif"},
};

// The decoder the file's first bytes call for; NULL for any other format or an unreadable file.
const char *sniff(const char *file, bool *readable) {
  FILE *in = g_fopen(file, "rb");
  *readable = in != nullptr;
  if (in == nullptr)
    return nullptr;
  char start[16];
  size_t got = fread(start, 1, sizeof start, in);
  fclose(in);
  for (const Format &format : kFormats)
    if (std::string_view(start, got).substr(0, format.magic.size()) == format.magic)
      return format.decoder;
  return nullptr;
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
  const char *decoder = file != nullptr ? sniff(file, &readable) : nullptr;
  if (!readable) {
    why = ImageRefusal::kUnreadable;
    return nullptr;
  }
  why = ImageRefusal::kIncompatibleFormat;
  if (decoder == nullptr)
    return nullptr;
  // GdkPixbuf picks its decoder from the same bytes: the header read here and the decoding
  // below both go to the decoder named above, and the header read stops at the size.
  int image_width = 0, image_height = 0;
  GdkPixbufFormat *format = gdk_pixbuf_get_file_info(file, &image_width, &image_height);
  gchar *name = format != nullptr ? gdk_pixbuf_format_get_name(format) : nullptr;
  const bool same = g_strcmp0(name, decoder) == 0;
  g_free(name);
  if (!same)
    return nullptr;
  if (image_width > image_max_side || image_height > image_max_side) {
    why = ImageRefusal::kUnsupportedResolution;
    return nullptr;
  }
  GdkPixbuf *image = gdk_pixbuf_new_from_file(file, nullptr);
  if (image == nullptr)
    return nullptr;
  GdkPixbuf *scaled = pixbuf_scale(image, width, height, keep_aspect);
  g_object_unref(image);
  if (scaled != nullptr)
    why = ImageRefusal::kNone;
  return scaled;
}
