// Scaling an image into a box.
#include "app/core/pixbuf_scale.h"

#include <algorithm>
#include <cmath>

namespace {

// floor(x + 0.5), never below one pixel: GdkPixbuf refuses an empty side, and a service image
// of extreme proportions would otherwise round one away.
int side(double x) {
  return std::max(1, static_cast<int>(std::floor(x + 0.5)));
}

}  // namespace

GdkPixbuf *pixbuf_scale(GdkPixbuf *pixbuf, int width, int height, gboolean keep_aspect) {
  if (pixbuf == nullptr)
    return nullptr;
  int image_width = gdk_pixbuf_get_width(pixbuf);
  int image_height = gdk_pixbuf_get_height(pixbuf);
  int target_width, target_height;
  if (keep_aspect) {
    float ratio = static_cast<float>(image_width) / static_cast<float>(image_height);
    float box_ratio = static_cast<float>(width) / static_cast<float>(height);
    if (ratio > box_ratio) {
      target_width = side(width);
      target_height = side(width / ratio);
    } else {
      target_width = side(height * ratio);
      target_height = side(height);
    }
  } else {
    target_width = side(width == -1 ? image_width : width);
    target_height = side(height == -1 ? image_height : height);
  }
  return gdk_pixbuf_scale_simple(pixbuf, target_width, target_height, GDK_INTERP_NEAREST);
}
