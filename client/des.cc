// Table-driven DES: the round function looks up eight S-box tables that already include the
// P permutation, on halves kept rotated left by one bit so that every 6-bit S-box input is a
// plain byte field.
#include "client/des.h"

#include <algorithm>

namespace {

// Permuted choice 1: the key bits (0 = most significant bit of byte 0) that form C and D.
constexpr uint8_t des_pc1[56] = {56, 48, 40, 32, 24, 16, 8,  0,  57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42,
                                 34, 26, 18, 10, 2,  59, 51, 43, 35, 62, 54, 46, 38, 30, 22, 14, 6,  61, 53,
                                 45, 37, 29, 21, 13, 5,  60, 52, 44, 36, 28, 20, 12, 4,  27, 19, 11, 3};

// Cumulative left rotations of C and D before each round.
constexpr uint8_t des_totrot[16] = {1, 2, 4, 6, 8, 10, 12, 14, 15, 17, 19, 21, 23, 25, 27, 28};

// Permuted choice 2: the bits of CD that form a round's 48-bit subkey.
constexpr uint8_t des_pc2[48] = {13, 16, 10, 23, 0,  4,  2,  27, 14, 5,  20, 9,  22, 18, 11, 3,
                                 25, 7,  15, 6,  26, 19, 12, 1,  40, 51, 30, 36, 46, 54, 29, 39,
                                 50, 44, 32, 47, 43, 48, 38, 55, 33, 52, 45, 41, 49, 35, 28, 31};

constexpr uint8_t des_bytebit[8] = {0200, 0100, 040, 020, 010, 04, 02, 01};

constexpr uint32_t des_bigbyte[24] = {0x800000, 0x400000, 0x200000, 0x100000, 0x080000, 0x040000, 0x020000, 0x010000,
                                      0x008000, 0x004000, 0x002000, 0x001000, 0x000800, 0x000400, 0x000200, 0x000100,
                                      0x000080, 0x000040, 0x000020, 0x000010, 0x000008, 0x000004, 0x000002, 0x000001};

// The eight S-boxes of FIPS 46-3, row by row.
constexpr uint8_t des_sbox[8][64] = {
    {14, 4,  13, 1, 2,  15, 11, 8, 3, 10, 6, 12, 5,  9,  0,  7,  0,  15, 7,  4,  14, 2,
     13, 1,  10, 6, 12, 11, 9,  5, 3, 8,  4, 1,  14, 8,  13, 6,  2,  11, 15, 12, 9,  7,
     3,  10, 5,  0, 15, 12, 8,  2, 4, 9,  1, 7,  5,  11, 3,  14, 10, 0,  6,  13},
    {15, 1,  8, 14, 6,  11, 3,  4, 9, 7, 2,  13, 12, 0, 5, 10, 3,  13, 4,  7, 15, 2,  8, 14, 12, 0, 1, 10, 6, 9, 11, 5,
     0,  14, 7, 11, 10, 4,  13, 1, 5, 8, 12, 6,  9,  3, 2, 15, 13, 8,  10, 1, 3,  15, 4, 2,  11, 6, 7, 12, 0, 5, 14, 9},
    {10, 0,  9,  14, 6, 3,  15, 5,  1,  13, 12, 7, 11, 4,  2,  8,  13, 7, 0,  9, 3, 4,
     6,  10, 2,  8,  5, 14, 12, 11, 15, 1,  13, 6, 4,  9,  8,  15, 3,  0, 11, 1, 2, 12,
     5,  10, 14, 7,  1, 10, 13, 0,  6,  9,  8,  7, 4,  15, 14, 3,  11, 5, 2,  12},
    {7, 13, 14, 3, 0, 6,  9, 10, 1,  2, 8,  5, 11, 12, 4,  15, 13, 8,  11, 5, 6, 15,
     0, 3,  4,  7, 2, 12, 1, 10, 14, 9, 10, 6, 9,  0,  12, 11, 7,  13, 15, 1, 3, 14,
     5, 2,  8,  4, 3, 15, 0, 6,  10, 1, 13, 8, 9,  4,  5,  11, 12, 7,  2,  14},
    {2,  12, 4, 1,  7,  10, 11, 6, 8, 5,  3, 15, 13, 0,  14, 9,  14, 11, 2,  12, 4,  7,
     13, 1,  5, 0,  15, 10, 3,  9, 8, 6,  4, 2,  1,  11, 10, 13, 7,  8,  15, 9,  12, 5,
     6,  3,  0, 14, 11, 8,  12, 7, 1, 14, 2, 13, 6,  15, 0,  9,  10, 4,  5,  3},
    {12, 1,  10, 15, 9,  2,  6, 8,  0, 13, 3,  4,  14, 7,  5, 11, 10, 15, 4, 2, 7, 12,
     9,  5,  6,  1,  13, 14, 0, 11, 3, 8,  9,  14, 15, 5,  2, 8,  12, 3,  7, 0, 4, 10,
     1,  13, 11, 6,  4,  3,  2, 12, 9, 5,  15, 10, 11, 14, 1, 7,  6,  0,  8, 13},
    {4, 11, 2,  14, 15, 0, 8, 13, 3,  12, 9, 7, 5, 10, 6, 1, 13, 0,  11, 7, 4, 9, 1,  10, 14, 3, 5, 12, 2,  15, 8, 6,
     1, 4,  11, 13, 12, 3, 7, 14, 10, 15, 6, 8, 0, 5,  9, 2, 6,  11, 13, 8, 1, 4, 10, 7,  9,  5, 0, 15, 14, 2,  3, 12},
    {13, 2, 8, 4, 6,  15, 11, 1, 10, 9,  3,  14, 5, 0, 12, 7, 1, 15, 13, 8, 10, 3, 7,  4,  12, 5, 6, 11, 0, 14, 9, 2, 7,
     11, 4, 1, 9, 12, 14, 2,  0, 6,  10, 13, 15, 3, 5, 8,  2, 1, 14, 7,  4, 10, 8, 13, 15, 12, 9, 0, 3,  5, 6,  11}};

// The P permutation: output bit i (1 = most significant) takes input bit des_perm[i - 1].
constexpr uint8_t des_perm[32] = {16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23, 26, 5,  18, 31, 10,
                                  2,  8, 24, 14, 32, 27, 3,  9,  19, 13, 30, 6,  22, 11, 4,  25};

constexpr uint32_t rotate_left(uint32_t word, int bits) {
  return (word << bits) | (word >> (32 - bits));
}

using SpTable = std::array<uint32_t, 64>;

// S-box `box` combined with P, indexed by the box's 6-bit input in natural bit order and giving
// the output on a half rotated left by one bit.
constexpr SpTable make_sp_table(int box) {
  SpTable table{};
  for (uint32_t input = 0; input < 64; ++input) {
    uint32_t row = ((input >> 4) & 2) | (input & 1);
    uint32_t column = (input >> 1) & 15;
    uint32_t substituted = uint32_t{des_sbox[box][row * 16 + column]} << (28 - 4 * box);
    uint32_t permuted = 0;
    for (int bit = 0; bit < 32; ++bit) {
      if (substituted & (0x80000000u >> (des_perm[bit] - 1)))
        permuted |= 0x80000000u >> bit;
    }
    table[input] = rotate_left(permuted, 1);
  }
  return table;
}

constexpr SpTable des_SP1 = make_sp_table(0);
constexpr SpTable des_SP2 = make_sp_table(1);
constexpr SpTable des_SP3 = make_sp_table(2);
constexpr SpTable des_SP4 = make_sp_table(3);
constexpr SpTable des_SP5 = make_sp_table(4);
constexpr SpTable des_SP6 = make_sp_table(5);
constexpr SpTable des_SP7 = make_sp_table(6);
constexpr SpTable des_SP8 = make_sp_table(7);

static_assert(des_SP1[0] == 0x01010400 && des_SP1[3] == 0x01010404, "S-box/P tables are built wrongly");

using Schedule = std::array<uint32_t, 32>;

// Rearranges 16 raw subkeys (two 24-bit halves each) into the round function's word form.
Schedule cook_key(const Schedule &raw) {
  Schedule cooked{};
  for (int round = 0; round < 16; ++round) {
    uint32_t raw0 = raw[2 * round];
    uint32_t raw1 = raw[2 * round + 1];
    cooked[2 * round] = ((raw0 & 0x00fc0000) << 6) | ((raw0 & 0x00000fc0) << 10) | ((raw1 & 0x00fc0000) >> 10) |
                        ((raw1 & 0x00000fc0) >> 6);
    cooked[2 * round + 1] =
        ((raw0 & 0x0003f000) << 12) | ((raw0 & 0x0000003f) << 16) | ((raw1 & 0x0003f000) >> 4) | (raw1 & 0x0000003f);
  }
  return cooked;
}

// The schedule of one direction; `decrypt` puts the rounds in reverse order. The schedule is
// built in local storage, so keys may be set on several threads at once.
Schedule make_schedule(const uint8_t key[8], bool decrypt) {
  uint8_t pc1m[56];
  for (int j = 0; j < 56; ++j) {
    int bit = des_pc1[j];
    pc1m[j] = (key[bit >> 3] & des_bytebit[bit & 7]) ? 1 : 0;
  }
  Schedule raw{};
  for (int round = 0; round < 16; ++round) {
    int slot = decrypt ? (15 - round) * 2 : round * 2;
    uint8_t pcr[56];
    for (int j = 0; j < 56; ++j) {
      // C (bits 0..27) and D (bits 28..55) rotate separately.
      int half_end = j < 28 ? 28 : 56;
      int from = j + des_totrot[round];
      pcr[j] = pc1m[from < half_end ? from : from - 28];
    }
    for (int j = 0; j < 24; ++j) {
      if (pcr[des_pc2[j]])
        raw[slot] |= des_bigbyte[j];
      if (pcr[des_pc2[j + 24]])
        raw[slot + 1] |= des_bigbyte[j];
    }
  }
  return cook_key(raw);
}

// One half-round: the Feistel function of `half` with the round's two key words.
inline uint32_t feistel(uint32_t half, const uint32_t *keys) {
  uint32_t work = rotate_left(half, 28) ^ keys[0];
  uint32_t value =
      des_SP7[work & 0x3f] | des_SP5[(work >> 8) & 0x3f] | des_SP3[(work >> 16) & 0x3f] | des_SP1[(work >> 24) & 0x3f];
  work = half ^ keys[1];
  value |=
      des_SP8[work & 0x3f] | des_SP6[(work >> 8) & 0x3f] | des_SP4[(work >> 16) & 0x3f] | des_SP2[(work >> 24) & 0x3f];
  return value;
}

// Swaps the bits of `a` selected by `mask` after shifting `b`'s down by `shift`: one step of
// the initial and final permutations.
inline void swap_bits(uint32_t &a, uint32_t &b, int shift, uint32_t mask) {
  uint32_t work = ((a >> shift) ^ b) & mask;
  b ^= work;
  a ^= work << shift;
}

// Runs one 8-byte block through the 16 rounds of `keys` (32 words).
void des_block(uint8_t *block, const uint32_t *keys) {
  uint32_t left = uint32_t{block[0]} << 24 | uint32_t{block[1]} << 16 | uint32_t{block[2]} << 8 | block[3];
  uint32_t right = uint32_t{block[4]} << 24 | uint32_t{block[5]} << 16 | uint32_t{block[6]} << 8 | block[7];

  swap_bits(left, right, 4, 0x0f0f0f0f);
  swap_bits(left, right, 16, 0x0000ffff);
  swap_bits(right, left, 2, 0x33333333);
  swap_bits(right, left, 8, 0x00ff00ff);
  right = rotate_left(right, 1);
  uint32_t work = (left ^ right) & 0xaaaaaaaa;
  left ^= work;
  right ^= work;
  left = rotate_left(left, 1);

  for (int round = 0; round < 8; ++round) {
    left ^= feistel(right, keys);
    right ^= feistel(left, keys + 2);
    keys += 4;
  }

  right = rotate_left(right, 31);
  work = (left ^ right) & 0xaaaaaaaa;
  left ^= work;
  right ^= work;
  left = rotate_left(left, 31);
  swap_bits(left, right, 8, 0x00ff00ff);
  swap_bits(left, right, 2, 0x33333333);
  swap_bits(right, left, 16, 0x0000ffff);
  swap_bits(right, left, 4, 0x0f0f0f0f);

  const uint32_t out[2] = {right, left};
  for (int word = 0; word < 2; ++word) {
    for (int byte = 0; byte < 4; ++byte)
      block[word * 4 + byte] = uint8_t(out[word] >> (24 - 8 * byte));
  }
}

void des_ecb(const uint32_t *keys, uint8_t *data, size_t blocks) {
  for (size_t i = 0; i < blocks; ++i)
    des_block(data + 8 * i, keys);
}

}  // namespace

void des_set_key(DesContext &context, const uint8_t key[8]) {
  Schedule encrypt = make_schedule(key, false);
  Schedule decrypt = make_schedule(key, true);
  std::copy(encrypt.begin(), encrypt.end(), context.schedule.begin());
  std::copy(decrypt.begin(), decrypt.end(), context.schedule.begin() + 32);
}

void des_ecb_encrypt(const DesContext &context, uint8_t *data, size_t blocks) {
  des_ecb(context.schedule.data(), data, blocks);
}

void des_ecb_decrypt(const DesContext &context, uint8_t *data, size_t blocks) {
  des_ecb(context.schedule.data() + 32, data, blocks);
}
