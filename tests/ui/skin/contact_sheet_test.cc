/*
 * Draws the generated images onto one captioned sheet, and runs the generator once more to compare
 * its files with the build's. Both tests gather their files through the same sorted listing, which
 * fixes the places on the sheet and lets two folders be compared index by index.
 */
#include <gdk/gdk.h>
#include <gtest/gtest.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tests/ui/skin/skin_files.h"
#include "ui/skin/generate.h"

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> files_in(const fs::path &dir) {
  std::vector<fs::path> files;
  for (const auto &entry : fs::recursive_directory_iterator(dir))
    if (entry.is_regular_file())
      files.push_back(entry.path());
  // The directory iterator gives no particular order, so without sorting the sheet could change
  // between runs and the generator test could pair different files.
  std::sort(files.begin(), files.end());
  return files;
}

std::string bytes_of(const fs::path &file) {
  // Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
  // string.
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every image of the skin and the icon theme on one sheet, each over a checkerboard (so that
// transparency shows) with its name, for a person to look at: artifacts/skin-sheet.png.
TEST(ContactSheet, EveryImageWithItsName) {
  std::vector<fs::path> files = files_in(skin_test::skin_dir());
  std::vector<fs::path> icons = files_in(skin_test::icon_dir());
  files.insert(files.end(), icons.begin(), icons.end());
  // Filtering after the two lists are joined covers both folders, and drops files such as
  // tunelark.rc that hold no picture.
  std::erase_if(files, [](const fs::path &file) { return file.extension() != ".png"; });
  ASSERT_GT(files.size(), 200u);

  constexpr int columns = 7, cell_w = 180, cell_h = 128, picture_h = 100;
  // Rounds up so that a part-filled last row gets its space: 205 files in 7 columns need 30 rows.
  const int rows = static_cast<int>((files.size() + columns - 1) / columns);
  cairo_surface_t *sheet = cairo_image_surface_create(CAIRO_FORMAT_RGB24, columns * cell_w, rows * cell_h);
  cairo_t *cr = cairo_create(sheet);
  cairo_set_source_rgb(cr, 0.5, 0.5, 0.5);
  cairo_paint(cr);
  PangoLayout *layout = pango_cairo_create_layout(cr);
  PangoFontDescription *font = pango_font_description_from_string("DejaVu Sans 6.5");
  pango_layout_set_font_description(layout, font);
  pango_font_description_free(font);
  // Pango measures in its own units, hence PANGO_SCALE. Cutting long captions in the middle keeps
  // both the start of the name and the image size at the end.
  pango_layout_set_width(layout, (cell_w - 4) * PANGO_SCALE);
  pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_MIDDLE);

  for (size_t i = 0; i < files.size(); ++i) {
    // Fills row by row: image 9 goes to column 2 of row 1, at x 360 and y 128.
    const double x = static_cast<double>(i % columns) * cell_w, y = static_cast<double>(i / columns) * cell_h;
    for (int cy = 0; cy < picture_h; cy += 8)
      for (int cx = 0; cx < cell_w - 4; cx += 8) {
        double shade = ((cx + cy) / 8) % 2 == 0 ? 0.80 : 0.62;
        cairo_set_source_rgb(cr, shade, shade, shade);
        // The min calls trim squares at the border: the last row starts at 96 of 100 and is only 4
        // pixels high.
        cairo_rectangle(cr, x + 2 + cx, y + 2 + cy, std::min(8, cell_w - 4 - cx), std::min(8, picture_h - cy));
        cairo_fill(cr);
      }
    GdkPixbuf *image = gdk_pixbuf_new_from_file(files[i].c_str(), nullptr);
    ASSERT_NE(image, nullptr) << files[i];
    int w = gdk_pixbuf_get_width(image), h = gdk_pixbuf_get_height(image);
    // Fits the image in 172 by 96 pixels and enlarges it at most three times: 16x16 becomes 48x48,
    // and 800x480 shrinks by 0.2 to 160x96.
    double scale = std::min({(cell_w - 8.0) / w, (picture_h - 4.0) / h, 3.0});
    // The clip and the scaling must end with this image, or they would apply to the caption and
    // the following cells too.
    cairo_save(cr);
    cairo_rectangle(cr, x + 2, y + 2, cell_w - 4, picture_h);
    cairo_clip(cr);
    cairo_translate(cr, x + (cell_w - w * scale) / 2, y + 2 + (picture_h - h * scale) / 2);
    cairo_scale(cr, scale, scale);
    gdk_cairo_set_source_pixbuf(cr, image, 0, 0);
    // The filter belongs to the source pattern, so it is set after the source. Nearest keeps the
    // pixels of enlarged icons sharp.
    cairo_pattern_set_filter(cairo_get_source(cr), scale > 1 ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_restore(cr);
    g_object_unref(image);
    std::string caption = files[i].filename().string() + "  " + std::to_string(w) + "x" + std::to_string(h);
    pango_layout_set_text(layout, caption.c_str(), -1);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_move_to(cr, x + 2, y + picture_h + 6);
    pango_cairo_show_layout(cr, layout);
  }
  g_object_unref(layout);
  cairo_destroy(cr);
  fs::create_directories(TUNELARK_ARTIFACTS_DIR);
  EXPECT_EQ(cairo_surface_write_to_png(sheet, TUNELARK_ARTIFACTS_DIR "/skin-sheet.png"), CAIRO_STATUS_SUCCESS);
  cairo_surface_destroy(sheet);
}

// The generator run again draws the same bytes as the build did, and the same files.
TEST(Generator, SecondRunGivesIdenticalFiles) {
  tunelark::test::TempDir out;
  ASSERT_TRUE(skin_generate(out.path().string()));
  for (const auto &[built, again] : {std::pair{fs::path(skin_test::skin_dir()), out.path() / skin_subdir},
                                     std::pair{fs::path(skin_test::icon_dir()), out.path() / icon_subdir}}) {
    std::vector<fs::path> first = files_in(built), second = files_in(again);
    // Only the build's list is filtered, so a tunelark.rc drawn by the second run would make the
    // counts differ.
    std::erase_if(first, [](const fs::path &file) { return file.filename() == "tunelark.rc"; });
    ASSERT_EQ(first.size(), second.size()) << built;
    for (size_t i = 0; i < first.size(); ++i) {
      // Names are compared without their folders, since the two roots differ; a mismatch stops the
      // test before unrelated files are compared.
      ASSERT_EQ(first[i].filename(), second[i].filename());
      // Comparing inside EXPECT_TRUE keeps the raw image bytes out of a failure message.
      EXPECT_TRUE(bytes_of(first[i]) == bytes_of(second[i])) << first[i];
    }
  }
}

}  // namespace
