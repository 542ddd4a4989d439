// Deciphering of the stored service credentials (developer key and cobrand id).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// Deciphers `text`, base64 of 3DES-EDE (ECB) ciphertext, with `key_text`, base64 of the 24-byte
// key, and returns the credential cut to exactly `length` characters. A key or text that is
// missing, not base64, of the wrong size or not whole 8-byte blocks, or a plain text shorter
// than `length`, gives nullopt and a message in `error` that never quotes the values.
std::optional<std::string> tunelark_decipher_stored_credential(std::string_view key_text, std::string_view text,
                                                               size_t length, std::string &error);
