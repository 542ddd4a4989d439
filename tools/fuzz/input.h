// How a fuzzer input is split: selector bytes first, then the message bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tunelark::fuzz {

// The first byte picks the target (low four bits) and flags (high bits); the second the
// operation; the rest is the message.
struct Input {
  unsigned target = 0;
  unsigned flags = 0;
  unsigned op = 0;
  std::string message;
};

// Flag bits of the first byte.
inline constexpr unsigned kStrict = 0x10;   // read in SOAP_XML_STRICT mode
inline constexpr unsigned kRawHttp = 0x20;  // the message is a whole HTTP response, header included

// Splits `data`; false when it is too short to pick anything.
inline bool split_input(const std::uint8_t *data, std::size_t size, Input &input) {
  if (size < 2) {
    return false;
  }
  input.target = data[0] & 0x0f;
  input.flags = data[0] & 0xf0;
  input.op = data[1];
  input.message.assign(reinterpret_cast<const char *>(data) + 2, size - 2);
  return true;
}

}  // namespace tunelark::fuzz
