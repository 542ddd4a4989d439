// Base64 decoding with the decoder's own table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/base64.h"

namespace {

using Bytes = std::vector<uint8_t>;

TEST(ClientBase64, CharacterValues) {
  EXPECT_EQ(base64_char_value('A'), 0);
  EXPECT_EQ(base64_char_value('z'), 51);
  EXPECT_EQ(base64_char_value('0'), 52);
  EXPECT_EQ(base64_char_value('+'), 62);
  EXPECT_EQ(base64_char_value('/'), 63);
  EXPECT_EQ(base64_char_value('='), 0xFE);
  EXPECT_EQ(base64_char_value(':'), 0xFF);
  EXPECT_EQ(base64_char_value('_'), 0xFF);
  EXPECT_EQ(base64_char_value('*'), -1);
  EXPECT_EQ(base64_char_value('{'), -1);
  EXPECT_EQ(base64_char_value('\x80'), -1);
}

TEST(ClientBase64, Decode) {
  struct Case {
    const char *text;
    Bytes bytes;
  };
  const Case cases[] = {
      {"", {}},   // nothing is written for an empty text
      {"T", {}},  // the partial byte is not counted
      {"TW", {'M'}},
      {"TWE", {'M', 'a'}},
      {"TWFu", {'M', 'a', 'n'}},
      {"TWE=", {'M', 'a', 0x3E}},  // '=' decodes through the table like any character
      {"TWFuTWFu", {'M', 'a', 'n', 'M', 'a', 'n'}},
      {"!!!!", {0xFF, 0xFF, 0xFF}},  // outside '+'..'z': all one bits
      {"::::", {0xFF, 0xFF, 0xFF}},  // inside the range, outside the alphabet
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(base64_decode(c.text), c.bytes);
  }
}

TEST(ClientBase64, DecodedSizeOfWellFormedText) {
  struct Case {
    const char *text;
    long size;
  };
  const Case cases[] = {
      {"", 0},     {"TWFu", 3},  {"TWE=", 2},  {"TQ==", 1},  {"TWFuTQ==", 4},
      {"TWF", -1}, {"TW=u", -1}, {"T===", -1}, {"TW:u", -1}, {"TW u", -1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(base64_decoded_size(c.text), c.size);
  }
}

}  // namespace
