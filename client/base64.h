// Base64 (RFC 4648) decoding for the stored service credentials.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

// The table value of a character: 0..63 for the alphabet, 0xFE for '=', 0xFF for any other
// character from '+' to 'z', and -1 for a character outside that range.
int base64_char_value(char c);

// Decodes `text` group by group. Only completed bytes are returned; '=' is not treated
// specially, so a padded text of 4n characters yields 3n bytes (callers use a fixed number of
// leading bytes). An empty text yields an empty result.
std::vector<uint8_t> base64_decode(std::string_view text);

// The number of data bytes that `text` encodes when it is well-formed base64 (a multiple of
// four characters from the alphabet, with at most two '=' at the end), or -1 otherwise.
long base64_decoded_size(std::string_view text);
