// Base64 decoding with its own character table.
#include "client/base64.h"

#include <algorithm>

namespace {

constexpr char kFirst = '+';
constexpr char kLast = 'z';

// Values of the characters '+' (43) to 'z' (122): the alphabet's 0..63, -2 for '=', -1 else.
constexpr int8_t base64_table[80] = {62, -1, -1, -1, 63,                                      // + , - . /
                                     52, 53, 54, 55, 56, 57, 58, 59, 60, 61,                  // 0..9
                                     -1, -1, -1, -2, -1, -1, -1,                              // : ; < = > ? @
                                     0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13,  // A..N
                                     14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25,          // O..Z
                                     -1, -1, -1, -1, -1, -1,                                  // [ \ ] ^ _ `
                                     26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39,  // a..n
                                     40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51};         // o..z

static_assert(sizeof base64_table == kLast - kFirst + 1);

}  // namespace

int base64_char_value(char c) {
  if (c < kFirst || c > kLast)
    return -1;
  return static_cast<uint8_t>(base64_table[c - kFirst]);
}

std::vector<uint8_t> base64_decode(std::string_view text) {
  std::vector<uint8_t> out;
  out.reserve(text.size() * 3 / 4 + 1);
  for (size_t group = 0; group < text.size(); group += 4) {
    // Unsigned, so that a character outside the table (-1) gives all one bits.
    uint32_t v[4] = {0, 0, 0, 0};
    size_t have = std::min<size_t>(4, text.size() - group);
    for (size_t i = 0; i < have; ++i)
      v[i] = uint32_t(base64_char_value(text[group + i]));
    // A byte counts once the character that completes it has been read.
    if (have >= 2)
      out.push_back(uint8_t((v[0] << 2) | ((v[1] >> 4) & 3)));
    if (have >= 3)
      out.push_back(uint8_t((v[1] << 4) | ((v[2] >> 2) & 15)));
    if (have >= 4)
      out.push_back(uint8_t((v[2] << 6) | (v[3] & 63)));
  }
  return out;
}

long base64_decoded_size(std::string_view text) {
  if (text.size() % 4 != 0)
    return -1;
  size_t padding = 0;
  while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=')
    ++padding;
  for (size_t i = 0; i < text.size() - padding; ++i) {
    int value = base64_char_value(text[i]);
    if (value < 0 || value > 63)
      return -1;
  }
  return long(text.size() / 4 * 3 - padding);
}
