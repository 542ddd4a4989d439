/*
 * Builds a small GIF in memory and writes it to disk in one go. Each frame is a single colour,
 * stored at the frame's own index in a shared table of four, so frames after the fourth are
 * dropped. Pixel codes go through a bit packer, and the packed bytes are then cut into
 * length-prefixed blocks.
 */
#include "tests/ui/widgets/gif_writer.h"

#include <cstdint>
#include <fstream>

namespace {

// Packs codes of a fixed width, least significant bit first, as GIF's LZW stream wants.
class BitWriter {
 public:
  // Bits fill each byte from the bottom: code 4 then code 1, both 3 wide, set bits 2 and 3 and
  // give 0x0C.
  void put(unsigned code, int width) {
    for (int i = 0; i < width; ++i) {
      if (code & (1u << i))
        current_ |= static_cast<uint8_t>(1u << filled_);
      if (++filled_ == 8)
        flush_byte();
    }
  }

  // Pads a partly filled last byte with zero bits, so it belongs after the last put().
  std::vector<uint8_t> finish() {
    if (filled_ > 0)
      flush_byte();
    return bytes_;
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

// Low byte first, so 320 becomes 0x40 0x01; only the low 16 bits survive.
void put16(std::vector<uint8_t> &out, int value) {
  out.push_back(static_cast<uint8_t>(value & 0xFF));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

}  // namespace

void write_gif(const std::string &path, int width, int height, const std::vector<GifFrame> &frames) {
  std::vector<uint8_t> out = {'G', 'I', 'F', '8', '9', 'a'};
  put16(out, width);
  put16(out, height);
  out.insert(out.end(), {0xF1, 0, 0});  // global table of 4 colours
  for (size_t i = 0; i < 4; ++i) {
    gtk_test::Rgb c = i < frames.size() ? frames[i].colour : gtk_test::Rgb{};
    out.insert(out.end(), {static_cast<uint8_t>(c.r), static_cast<uint8_t>(c.g), static_cast<uint8_t>(c.b)});
  }
  // Loop for ever.
  out.insert(out.end(), {0x21, 0xFF, 0x0B, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1, 0, 0, 0});
  for (size_t index = 0; index < frames.size() && index < 4; ++index) {
    out.insert(out.end(), {0x21, 0xF9, 4, 0x04});
    put16(out, frames[index].delay_cs);
    out.insert(out.end(), {0, 0});
    out.push_back(0x2C);
    put16(out, 0);
    put16(out, 0);
    put16(out, width);
    put16(out, height);
    out.push_back(0);
    // Code size 2: a clear code before every pixel keeps the codes 3 bits wide.
    constexpr unsigned clear = 4, end = 5;
    BitWriter bits;
    for (int pixel = 0; pixel < width * height; ++pixel) {
      bits.put(clear, 3);
      bits.put(static_cast<unsigned>(index), 3);
    }
    bits.put(end, 3);
    std::vector<uint8_t> data = bits.finish();
    out.push_back(2);
    // A 24 x 24 frame takes 576 * 6 + 3 = 3459 bits, or 433 bytes: blocks of 255 and 178. The zero
    // byte after the loop ends the chain.
    for (size_t at = 0; at < data.size(); at += 255) {
      size_t length = std::min<size_t>(255, data.size() - at);
      out.push_back(static_cast<uint8_t>(length));
      out.insert(out.end(), data.begin() + static_cast<long>(at), data.begin() + static_cast<long>(at + length));
    }
    out.push_back(0);
  }
  out.push_back(0x3B);
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char *>(out.data()), static_cast<std::streamsize>(out.size()));
}
