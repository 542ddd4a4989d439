#include "ui/widgets/image_work.h"

#include <cstddef>
#include <cstdint>

namespace {

// The bytes of an image with a read position; reading past the end gives 0 and stays at the end.
class Bytes {
 public:
  explicit Bytes(std::string_view data, size_t at) : data_(data), at_(at) {}
  bool more() const { return at_ < data_.size(); }
  uint8_t peek(size_t ahead = 0) const { return at_ + ahead < data_.size() ? uint8_t(data_[at_ + ahead]) : 0; }
  uint8_t next() { return more() ? uint8_t(data_[at_++]) : 0; }
  void skip(size_t count) { at_ = count < data_.size() - at_ ? at_ + count : data_.size(); }

 private:
  std::string_view data_;
  size_t at_;
};

constexpr uint8_t kJpegEndOfImage = 0xd9, kJpegStartOfScan = 0xda;

// Markers that stand alone, without a length: TEM, the restart markers and start-of-image.
bool jpeg_stands_alone(uint8_t marker) {
  return marker == 0x01 || (marker >= 0xd0 && marker <= 0xd8);
}

// Moves past a scan's entropy-coded data, up to the next marker: inside the data a 0xff byte is
// followed only by a stuffed zero or a restart marker.
void skip_entropy_data(Bytes &in) {
  while (in.more()) {
    if (in.peek() == 0xff && in.peek(1) != 0x00 && !(in.peek(1) >= 0xd0 && in.peek(1) <= 0xd7))
      return;
    in.skip(in.peek() == 0xff ? 2 : 1);
  }
}

// Moves past a GIF's data sub-blocks, up to and with the empty one that ends them.
void skip_sub_blocks(Bytes &in) {
  while (in.more()) {
    uint8_t size = in.next();
    if (size == 0)
      return;
    in.skip(size);
  }
}

// Moves past the colour table that `flags` announces, if any.
void skip_colour_table(Bytes &in, uint8_t flags) {
  if (flags & 0x80)
    in.skip(size_t(3) << ((flags & 0x07) + 1));
}

}  // namespace

int jpeg_scan_count(std::string_view jpeg) {
  Bytes in(jpeg, 2);
  int scans = 0;
  while (in.more()) {
    // A marker is a 0xff byte, after any other bytes and fill bytes, followed by its code.
    while (in.more() && in.peek() != 0xff)
      in.skip(1);
    while (in.more() && in.peek() == 0xff)
      in.skip(1);
    if (!in.more())
      break;
    const uint8_t marker = in.next();
    if (marker == kJpegEndOfImage)
      break;
    if (marker == 0x00 || jpeg_stands_alone(marker))
      continue;
    const size_t high = in.next();
    const size_t length = high << 8 | in.next();
    if (length < 2)
      break;  // the decoder stops at such a segment
    in.skip(length - 2);
    if (marker == kJpegStartOfScan) {
      ++scans;
      skip_entropy_data(in);
    }
  }
  return scans;
}

int gif_frame_count(std::string_view gif) {
  constexpr size_t kScreenFlags = 10, kScreenDescriptorEnd = 13, kImageDescriptorSize = 9;
  Bytes in(gif, kScreenDescriptorEnd);
  skip_colour_table(in, Bytes(gif, kScreenFlags).peek());
  int frames = 0;
  while (in.more()) {
    const uint8_t introducer = in.next();
    if (introducer == ';')  // the trailer
      break;
    if (introducer == '!') {  // an extension: its label, then its data
      in.skip(1);
      skip_sub_blocks(in);
    } else if (introducer == ',') {  // a frame: descriptor, colours, code size, data
      ++frames;
      const uint8_t flags = in.peek(kImageDescriptorSize - 1);
      in.skip(kImageDescriptorSize);
      skip_colour_table(in, flags);
      in.skip(1);
      skip_sub_blocks(in);
    }
    // Any other byte is skipped, as the decoder does.
  }
  return frames;
}
