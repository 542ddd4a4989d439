/*
 * Draws a small square PNG for each album and artist of the catalogue, keeps it on disk and
 * returns the bytes of them all in memory. load_images first lists the wanted pictures with their
 * two lines of text, then draws a file only where none exists and reads each one back. draw makes
 * one picture with cairo and Pango, taking its background from set_colour and collecting the
 * encoded PNG through append.
 */
#include "tools/demo/images.h"

#include <cairo.h>
#include <glib.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <stdexcept>

namespace tunelark::demo {

namespace {

constexpr int kSize = 162;
constexpr int kMargin = 12;

// A colour of the name's own, from its hash: the hue varies, the tone stays dark enough for
// white text.
void set_colour(cairo_t *cr, const std::string &name) {
  // The hue runs from 0 to just under 6, and its whole part picks the row of rgb. A hash remainder
  // of 90 gives hue 1.5 and x 0.5, so row 1 is (0.5, 1, 0) and the colour (0.425, 0.70, 0.15).
  const double hue = (g_str_hash(name.c_str()) % 360) / 60.0;
  const double x = 1.0 - std::fabs(std::fmod(hue, 2.0) - 1.0);
  const double chroma = 0.55, base = 0.15;
  const double rgb[6][3] = {{1, x, 0}, {x, 1, 0}, {0, 1, x}, {0, x, 1}, {x, 0, 1}, {1, 0, x}};
  const double *c = rgb[static_cast<int>(hue) % 6];
  cairo_set_source_rgb(cr, base + chroma * c[0], base + chroma * c[1], base + chroma * c[2]);
}

// Cairo hands over the PNG in pieces, so each call adds to the string that closure points to.
cairo_status_t append(void *closure, const unsigned char *data, unsigned int length) {
  static_cast<std::string *>(closure)->append(reinterpret_cast<const char *>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// A square picture: the colour, a frame, `title` large and `subtitle` small below it.
std::string draw(const std::string &title, const std::string &subtitle) {
  cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kSize, kSize);
  cairo_t *cr = cairo_create(surface);
  set_colour(cr, title);
  cairo_paint(cr);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.35);
  cairo_set_line_width(cr, 4);
  // A stroke is centred on its path, so the 4-pixel line covers 4 to 8 pixels from the edge and
  // stays clear of the text, which starts at kMargin.
  cairo_rectangle(cr, 6, 6, kSize - 12, kSize - 12);
  cairo_stroke(cr);

  PangoLayout *layout = pango_cairo_create_layout(cr);
  pango_layout_set_width(layout, (kSize - 2 * kMargin) * PANGO_SCALE);
  pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
  pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
  // The escaping keeps a name with "&" or "<" from being read as markup.
  gchar *markup = g_markup_printf_escaped(
      "<span font_family='Sans' size='large' weight='bold'>%s</span>\n<span font_family='Sans' size='small'>%s</span>",
      title.c_str(), subtitle.c_str());
  pango_layout_set_markup(layout, markup, -1);
  g_free(markup);
  int width = 0, height = 0;
  pango_layout_get_pixel_size(layout, &width, &height);
  cairo_set_source_rgb(cr, 1, 1, 1);
  // Centres the text by its measured height: 60 pixels start at 51. Text too tall for that starts
  // at kMargin, so its first line stays in view.
  cairo_move_to(cr, kMargin, std::max(kMargin, (kSize - height) / 2));
  pango_cairo_show_layout(cr, layout);
  g_object_unref(layout);

  std::string png;
  cairo_surface_write_to_png_stream(surface, append, &png);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  return png;
}

}  // namespace

Images load_images(const std::filesystem::path &directory, const Catalogue &catalogue) {
  struct Picture {
    std::string path, title, subtitle;
  };
  std::vector<Picture> pictures;
  for (const Album *album : catalogue.albums()) {
    pictures.push_back({"album/" + album->id + ".png", album->name, catalogue.artist(album->artist)->name});
  }
  for (const Artist *artist : catalogue.artists()) {
    pictures.push_back({"artist/" + artist->id + ".png", artist->name, catalogue.genre(artist->genre)->name});
  }
  Images images;
  for (const Picture &picture : pictures) {
    const std::filesystem::path file = directory / picture.path;
    // An existing picture is kept even if the name in the catalogue has changed; removing the file
    // has it drawn again.
    if (!std::filesystem::exists(file)) {
      std::filesystem::create_directories(file.parent_path());
      const std::string png = draw(picture.title, picture.subtitle);
      GError *error = nullptr;
      if (png.empty() || !g_file_set_contents(file.c_str(), png.data(), static_cast<gssize>(png.size()), &error)) {
        // With an empty png the write is not tried and error stays null, hence the text of its
        // own.
        const std::string message = error != nullptr ? error->message : "nothing drawn";
        g_clear_error(&error);
        throw std::runtime_error("cannot write " + file.string() + ": " + message);
      }
    }
    gchar *contents = nullptr;
    gsize length = 0;
    if (!g_file_get_contents(file.c_str(), &contents, &length, nullptr)) {
      throw std::runtime_error("cannot read " + file.string());
    }
    // The length is passed because PNG data holds zero bytes.
    images[picture.path] = std::string(contents, length);
    g_free(contents);
  }
  return images;
}

}  // namespace tunelark::demo
