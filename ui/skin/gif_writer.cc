#include "ui/skin/gif_writer.h"

#include <algorithm>
#include <fstream>

namespace {

// Packs codes of a given width, least significant bit first, as GIF's LZW stream wants.
class BitWriter {
 public:
  void put(unsigned code, int width) {
    for (int i = 0; i < width; ++i) {
      if (code & (1u << i))
        current_ |= static_cast<uint8_t>(1u << filled_);
      if (++filled_ == 8)
        flush_byte();
    }
  }

  std::vector<uint8_t> finish() {
    if (filled_ > 0)
      flush_byte();
    return std::move(bytes_);
  }

 private:
  void flush_byte() {
    bytes_.push_back(current_);
    current_ = 0;
    filled_ = 0;
  }

  std::vector<uint8_t> bytes_;
  uint8_t current_ = 0;
  int filled_ = 0;
};

void put16(std::vector<uint8_t> &out, int value) {
  out.push_back(static_cast<uint8_t>(value & 0xFF));
  out.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
}

// Bits per palette index: the colour table holds 2^bits entries, at least 4 (GIF's minimum code
// size is 2).
int palette_bits(size_t colours) {
  int bits = 2;
  while ((size_t{1} << bits) < colours && bits < 8)
    ++bits;
  return bits;
}

// The frame's indices as an LZW stream that never builds a string: a clear code comes often enough
// that the code width never grows, which every decoder reads alike.
std::vector<uint8_t> lzw_literals(const std::vector<uint8_t> &pixels, int bits, size_t count, size_t colours) {
  const unsigned clear = 1u << bits, end = clear + 1;
  const int width = bits + 1;
  // After a clear the table holds clear + 2 codes and each literal but the first adds one; the
  // width would grow once it reaches 2^width.
  const size_t run = (size_t{1} << bits) - 3;
  BitWriter out;
  for (size_t at = 0; at < count; ++at) {
    if (at % run == 0)
      out.put(clear, width);
    unsigned index = at < pixels.size() ? pixels[at] : 0;
    out.put(index < colours ? index : 0, width);
  }
  out.put(end, width);
  return out.finish();
}

}  // namespace

std::vector<uint8_t> gif_encode(const GifImage &image) {
  const size_t colours = std::min<size_t>(std::max<size_t>(image.palette.size(), 1), 256);
  const int bits = palette_bits(colours);
  std::vector<uint8_t> out = {'G', 'I', 'F', '8', '9', 'a'};
  put16(out, image.width);
  put16(out, image.height);
  out.insert(out.end(), {static_cast<uint8_t>(0xF0 | (bits - 1)), 0, 0});
  for (size_t i = 0; i < (size_t{1} << bits); ++i) {
    std::array<uint8_t, 3> c = i < image.palette.size() ? image.palette[i] : std::array<uint8_t, 3>{};
    out.insert(out.end(), c.begin(), c.end());
  }
  // Loop for ever.
  out.insert(out.end(), {0x21, 0xFF, 0x0B, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1, 0, 0, 0});
  const bool transparent = image.transparent >= 0 && static_cast<size_t>(image.transparent) < colours;
  const size_t count = static_cast<size_t>(std::max(image.width, 0)) * static_cast<size_t>(std::max(image.height, 0));
  for (const GifFrame &frame : image.frames) {
    // Graphic control: dispose to background, so a transparent pixel never shows the last frame.
    out.insert(out.end(), {0x21, 0xF9, 4, static_cast<uint8_t>(0x08 | (transparent ? 1 : 0))});
    put16(out, frame.delay_cs);
    out.push_back(transparent ? static_cast<uint8_t>(image.transparent) : 0);
    out.push_back(0);
    out.push_back(0x2C);
    put16(out, 0);
    put16(out, 0);
    put16(out, image.width);
    put16(out, image.height);
    out.push_back(0);
    std::vector<uint8_t> data = lzw_literals(frame.pixels, bits, count, colours);
    out.push_back(static_cast<uint8_t>(bits));
    for (size_t at = 0; at < data.size(); at += 255) {
      size_t length = std::min<size_t>(255, data.size() - at);
      out.push_back(static_cast<uint8_t>(length));
      out.insert(out.end(), data.begin() + static_cast<long>(at), data.begin() + static_cast<long>(at + length));
    }
    out.push_back(0);
  }
  out.push_back(0x3B);
  return out;
}

bool gif_write(const std::string &path, const GifImage &image) {
  std::vector<uint8_t> bytes = gif_encode(image);
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(file);
}
