// 3DES-EDE decryption of the stored credentials with the DES unit.
#include "client/credentials.h"

#include <cstring>
#include <vector>

#include "client/base64.h"
#include "client/des.h"

namespace {

constexpr size_t kKeySize = 24;
constexpr size_t kBlock = 8;

// Overwrites secret bytes before their storage is released.
void wipe(std::vector<uint8_t> &bytes) {
  explicit_bzero(bytes.data(), bytes.size());
}

}  // namespace

std::optional<std::string> tunelark_decipher_stored_credential(std::string_view key_text, std::string_view text,
                                                               size_t length, std::string &error) {
  // Both sizes are checked before anything is decoded, so the fixed offsets 8 and 16 into the key
  // below stay inside its 24 bytes.
  if (base64_decoded_size(key_text) != long(kKeySize)) {
    error = "the cipher key is missing or not base64 text of 24 bytes";
    return std::nullopt;
  }
  long size = base64_decoded_size(text);
  // The `size <= 0` test comes first because the later ones work on unsigned values. A `length` of
  // 10 needs 16 bytes here, and the last test keeps the reads of `length` bytes below inside
  // `data`.
  if (size <= 0 || size % kBlock != 0 || size_t(size) < length) {
    error = "the credential is missing, not base64 text, or not whole 8-byte blocks long enough";
    return std::nullopt;
  }

  std::vector<uint8_t> key = base64_decode(key_text);
  std::vector<uint8_t> data = base64_decode(text);
  size_t blocks = size_t(size) / kBlock;
  DesContext context;
  // Undoes encrypt-decrypt-encrypt from its end: the last key third decrypts, the middle one
  // encrypts, the first one decrypts.
  des_set_key(context, key.data() + 16);
  des_ecb_decrypt(context, data.data(), blocks);
  des_set_key(context, key.data() + 8);
  des_ecb_encrypt(context, data.data(), blocks);
  des_set_key(context, key.data());
  des_ecb_decrypt(context, data.data(), blocks);
  explicit_bzero(&context, sizeof context);
  wipe(key);

  std::optional<std::string> result;
  // A zero byte within `length` means the plain text ended early; bytes after `length` are padding
  // and go unchecked.
  if (std::memchr(data.data(), 0, length) != nullptr) {
    error = "the credential does not decipher to text of the expected length";
  } else {
    result.emplace(reinterpret_cast<const char *>(data.data()), length);
  }
  wipe(data);
  return result;
}
