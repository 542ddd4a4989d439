#include "ui/skin/generate.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib.h>

#include <cmath>
#include <cstdio>
#include <memory>

#include "ui/skin/gif_writer.h"
#include "ui/skin/skin_table.h"

namespace {

constexpr int icon_size = 16;

struct SurfaceDeleter {
  void operator()(cairo_surface_t *surface) const { cairo_surface_destroy(surface); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

// Draws `paint` on a new surface. Backgrounds and pictures start from an opaque ground, so that no
// pixel of theirs can come out transparent.
Surface render(const Painter &paint, int width, int height, Role role) {
  Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
  cairo_t *cr = cairo_create(surface.get());
  if (role == Role::background || role == Role::picture) {
    look::set(cr, look::chrome);
    cairo_paint(cr);
  }
  paint(cr, width, height);
  cairo_destroy(cr);
  cairo_surface_flush(surface.get());
  return surface;
}

// One pixel of a cairo surface (premultiplied, native-endian ARGB) as straight RGBA.
void straight_rgba(uint32_t argb, uint8_t out[4]) {
  unsigned a = argb >> 24;
  for (int channel = 0; channel < 3; ++channel) {
    unsigned premultiplied = (argb >> (16 - 8 * channel)) & 0xFF;
    out[channel] = a == 0 ? 0 : static_cast<uint8_t>((premultiplied * 255 + a / 2) / a);
  }
  out[3] = static_cast<uint8_t>(a);
}

// The surface as a pixbuf, its alpha channel fixed by the role.
GdkPixbuf *to_pixbuf(cairo_surface_t *surface, Role role) {
  int width = cairo_image_surface_get_width(surface), height = cairo_image_surface_get_height(surface);
  int stride = cairo_image_surface_get_stride(surface);
  const unsigned char *data = cairo_image_surface_get_data(surface);
  bool alpha = role != Role::picture;
  GdkPixbuf *pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, alpha, 8, width, height);
  int out_stride = gdk_pixbuf_get_rowstride(pixbuf), channels = alpha ? 4 : 3;
  guchar *pixels = gdk_pixbuf_get_pixels(pixbuf);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint8_t rgba[4];
      straight_rgba(reinterpret_cast<const uint32_t *>(data + y * stride)[x], rgba);
      if (role == Role::background)
        rgba[3] = 255;
      if (role == Role::mask) {
        rgba[3] = rgba[3] >= 128 ? 255 : 0;
        if (rgba[3] == 0)
          rgba[0] = rgba[1] = rgba[2] = 0;
      }
      std::copy(rgba, rgba + channels, pixels + y * out_stride + x * channels);
    }
  return pixbuf;
}

bool save_png(const Painter &paint, int width, int height, Role role, const std::string &path) {
  Surface surface = render(paint, width, height, role);
  GdkPixbuf *pixbuf = to_pixbuf(surface.get(), role);
  GError *error = nullptr;
  // Light compression: the grain of plain areas compresses poorly, and the build waits for this.
  bool saved = gdk_pixbuf_save(pixbuf, path.c_str(), "png", &error, "compression", "2", nullptr);
  g_object_unref(pixbuf);
  if (!saved) {
    std::fprintf(stderr, "skin: cannot write %s: %s\n", path.c_str(), error->message);
    g_error_free(error);
  }
  return saved;
}

// The busy animation: eight dots round a circle, a bright head running clockwise with a fading
// tail. Drawn without antialiasing, so that every pixel is one of a few palette colours or
// transparent (GIF has no partial transparency).
GifImage busy_animation() {
  constexpr int dots = 8;
  GifImage gif{icon_size, icon_size, {}, 0, {}};
  gif.palette.push_back({0, 0, 0});  // transparent
  for (int shade = 0; shade < dots; ++shade) {
    look::Colour c = look::mix(look::amber, look::slate, shade / double(dots - 1));
    gif.palette.push_back({static_cast<uint8_t>(std::lround(c.r * 255)), static_cast<uint8_t>(std::lround(c.g * 255)),
                           static_cast<uint8_t>(std::lround(c.b * 255))});
  }
  for (int frame = 0; frame < dots; ++frame) {
    GifFrame out{std::vector<uint8_t>(icon_size * icon_size, 0), 10};
    for (int dot = 0; dot < dots; ++dot) {
      int shade = (frame - dot + dots) % dots;
      double angle = -M_PI / 2 + dot * 2 * M_PI / dots;
      double cx = 7.5 + 5.5 * std::cos(angle), cy = 7.5 + 5.5 * std::sin(angle);
      double radius = shade == 0 ? 2.1 : 1.6;
      for (int y = 0; y < icon_size; ++y)
        for (int x = 0; x < icon_size; ++x)
          if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius)
            out.pixels[y * icon_size + x] = static_cast<uint8_t>(shade + 1);
    }
    gif.frames.push_back(std::move(out));
  }
  return gif;
}

// The index of the build tree's icon theme: one folder of 16-pixel icons.
constexpr const char *index_theme =
    "[Icon Theme]\n"
    "Name=Hicolor\n"
    "Comment=Fallback icon theme\n"
    "Hidden=true\n"
    "Directories=16x16/apps\n"
    "\n"
    "[16x16/apps]\n"
    "Size=16\n"
    "Context=Applications\n"
    "Type=Threshold\n";

bool make_dir(const std::string &path) {
  if (g_mkdir_with_parents(path.c_str(), 0755) == 0)
    return true;
  std::fprintf(stderr, "skin: cannot make %s\n", path.c_str());
  return false;
}

}  // namespace

bool skin_generate(const std::string &out_dir) {
  const std::string skin_dir = out_dir + "/" + skin_subdir;
  const std::string theme_dir = out_dir + "/" + icon_subdir + "/hicolor";
  const std::string icon_dir = theme_dir + "/16x16/apps";
  if (!make_dir(skin_dir) || !make_dir(icon_dir))
    return false;
  bool ok = true;
  for (const SkinImage &image : skin_images())
    ok = save_png(image.paint, image.width, image.height, image.role, skin_dir + "/" + image.name) && ok;
  for (const ThemeIcon &icon : theme_icons())
    ok = save_png(icon.paint, icon_size, icon_size, Role::face, icon_dir + "/" + icon.name + ".png") && ok;
  // GtkIconTheme finds icons by the .png name; GdkPixbuf reads the GIF inside by its contents.
  const std::string busy = icon_dir + "/" + busy_icon_name + ".png";
  if (!gif_write(busy, busy_animation())) {
    std::fprintf(stderr, "skin: cannot write %s\n", busy.c_str());
    ok = false;
  }
  if (!g_file_set_contents((theme_dir + "/index.theme").c_str(), index_theme, -1, nullptr)) {
    std::fprintf(stderr, "skin: cannot write the icon theme index\n");
    ok = false;
  }
  return ok;
}
