#include "tests/ui/widgets/costly_images.h"

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "ui/skin/gif_writer.h"

namespace tunelark::test {
namespace {

// Entropy-coded bits, most significant first, with 0xff bytes stuffed and the last byte padded
// with ones, as a scan's data is.
class ScanBits {
 public:
  void put(unsigned value, int count) {
    for (int bit = count - 1; bit >= 0; --bit) {
      byte_ = uint8_t(byte_ << 1 | ((value >> bit) & 1));
      if (++filled_ == 8)
        flush();
    }
  }
  std::string finish() {
    if (filled_ > 0) {
      byte_ = uint8_t(byte_ << (8 - filled_) | ((1 << (8 - filled_)) - 1));
      flush();
    }
    return std::move(bytes_);
  }

 private:
  void flush() {
    bytes_ += char(byte_);
    if (byte_ == 0xff)
      bytes_ += '\0';
    byte_ = 0;
    filled_ = 0;
  }
  std::string bytes_;
  uint8_t byte_ = 0;
  int filled_ = 0;
};

std::string segment(uint8_t marker, const std::string &payload) {
  const size_t length = payload.size() + 2;
  return std::string{char(0xff), char(marker), char(length >> 8), char(length & 0xff)} + payload;
}

std::string bytes(std::initializer_list<int> values) {
  std::string text;
  for (int value : values)
    text += char(value);
  return text;
}

}  // namespace

std::string progressive_jpeg(int side, int scans) {
  const int blocks = ((side + 7) / 8) * ((side + 7) / 8);
  std::string jpeg = bytes({0xff, 0xd8});
  jpeg += segment(0xdb, std::string(1, '\0') + std::string(64, '\1'));  // quantization: all ones
  jpeg += segment(0xc2, bytes({8, side >> 8, side & 0xff, side >> 8, side & 0xff, 1, 1, 0x11, 0}));
  // DC table: difference 0 is the one-bit code 0. AC table: the end-of-band runs EOB0..EOB14
  // are the four-bit codes 0 to 14.
  std::string dc_counts(16, '\0'), ac_counts(16, '\0');
  dc_counts[0] = 1;
  ac_counts[3] = 15;
  std::string ac_symbols;
  for (int run_bits = 0; run_bits <= 14; ++run_bits)
    ac_symbols += char(run_bits << 4);
  jpeg += segment(0xc4, std::string(1, '\0') + dc_counts + std::string(1, '\0'));
  jpeg += segment(0xc4, std::string(1, '\x10') + ac_counts + ac_symbols);

  ScanBits dc;
  for (int block = 0; block < blocks; ++block)
    dc.put(0, 1);
  jpeg += segment(0xda, bytes({1, 1, 0x00, 0, 0, 0})) + dc.finish();
  for (int scan = 1; scan < scans; ++scan) {
    // Every block of the band is empty: runs of up to 32767 blocks, each 2^r plus r bits.
    ScanBits ac;
    for (int left = blocks; left > 0;) {
      const int run = left < 32767 ? left : 32767;
      int run_bits = 0;
      while ((2 << run_bits) <= run)
        ++run_bits;
      ac.put(unsigned(run_bits), 4);
      ac.put(unsigned(run - (1 << run_bits)), run_bits);
      left -= run;
    }
    const int band = (scan - 1) % 63 + 1;
    jpeg += segment(0xda, bytes({1, 1, 0x00, band, band, 0})) + ac.finish();
  }
  return jpeg + bytes({0xff, 0xd9});
}

std::string animated_gif(int side, int frames) {
  GifImage image{side, side, {{40, 60, 220}}, -1, {}};
  image.frames.assign(size_t(frames), GifFrame{std::vector<uint8_t>(size_t(side) * side, 0), 10});
  std::vector<uint8_t> encoded = gif_encode(image);
  return {encoded.begin(), encoded.end()};
}

}  // namespace tunelark::test
