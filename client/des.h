// DES block cipher (FIPS 46-3) in ECB mode, table driven. Used to decipher the stored
// service credentials; callers chain the passes of 3DES-EDE themselves.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// Key schedules of one DES key: the 16 round subkeys for encryption (words 0..31), then the
// same subkeys in reverse round order for decryption (words 32..63). Each round takes two
// words, each carrying four 6-bit groups of the subkey in the low bits of its four bytes.
struct DesContext {
  std::array<uint32_t, 64> schedule{};
};

// Builds both schedules from an 8-byte key; the parity bits (bit 0 of each byte) are ignored.
void des_set_key(DesContext &context, const uint8_t key[8]);

// Enciphers `blocks` consecutive 8-byte blocks of `data` in place.
void des_ecb_encrypt(const DesContext &context, uint8_t *data, size_t blocks);

// Deciphers `blocks` consecutive 8-byte blocks of `data` in place.
void des_ecb_decrypt(const DesContext &context, uint8_t *data, size_t blocks);
