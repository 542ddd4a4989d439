// DES against the FIPS 46-3 known answers, and 3DES-EDE against OpenSSL.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <array>
#include <random>
#include <string>
#include <vector>

#include "client/des.h"

namespace {

using Block = std::array<uint8_t, 8>;

// Reads sixteen hex digits, two to a byte from the left, so "0123456789ABCDEF" gives 0x01, 0x23
// and so on. Digits past the sixteenth are ignored, and a shorter string makes substr or stoul
// throw.
Block from_hex(const std::string &hex) {
  Block block{};
  for (size_t i = 0; i < 8; ++i)
    block[i] = uint8_t(std::stoul(hex.substr(2 * i, 2), nullptr, 16));
  return block;
}

struct KnownAnswer {
  const char *key;
  const char *plain;
  const char *cipher;
};

// From the FIPS 46-3 validation tables (variable plaintext, variable key, permutation and
// substitution tests) and the classic worked example.
constexpr KnownAnswer kKnownAnswers[] = {
    {"133457799BBCDFF1", "0123456789ABCDEF", "85E813540F0AB405"},
    {"0101010101010101", "8000000000000000", "95F8A5E5DD31D900"},
    {"0101010101010101", "4000000000000000", "DD7F121CA5015619"},
    {"8001010101010101", "0000000000000000", "95A8D72813DAA94D"},
    {"1046913489980131", "0000000000000000", "88D55E54F54C97B4"},
    {"7CA110454A1A6E57", "01A1D6D039776742", "690F5B0D9A26939B"},
    {"0E329232EA6D0D73", "8787878787878787", "0000000000000000"},
};

TEST(ClientDes, KnownAnswersEncryptAndDecrypt) {
  for (const KnownAnswer &v : kKnownAnswers) {
    SCOPED_TRACE(v.key);
    DesContext context;
    Block key = from_hex(v.key);
    des_set_key(context, key.data());
    Block data = from_hex(v.plain);
    des_ecb_encrypt(context, data.data(), 1);
    EXPECT_EQ(data, from_hex(v.cipher));
    // Both directions work in place with one key schedule, so this starts from the cipher block
    // just compared and must bring back the plain one.
    des_ecb_decrypt(context, data.data(), 1);
    EXPECT_EQ(data, from_hex(v.plain));
  }
}

TEST(ClientDes, ParityBitsAreIgnored) {
  Block key = from_hex("133457799BBCDFF1");
  DesContext reference;
  des_set_key(reference, key.data());
  // The low bit of each DES key byte is parity and not key material: 0x13 becomes 0x12, yet the
  // schedule must come out the same.
  for (uint8_t &byte : key)
    byte ^= 1;
  DesContext flipped;
  des_set_key(flipped, key.data());
  EXPECT_EQ(reference.schedule, flipped.schedule);
}

TEST(ClientDes, BlocksAreIndependentAndTailIsUntouched) {
  Block key = from_hex("0E329232EA6D0D73");
  DesContext context;
  des_set_key(context, key.data());
  // Three whole blocks and a tail of five bytes, which the block count of 3 passed below leaves
  // out.
  std::vector<uint8_t> data(3 * 8 + 5);
  for (size_t i = 0; i < data.size(); ++i)
    data[i] = uint8_t(i * 7);
  std::vector<uint8_t> original = data;
  des_ecb_encrypt(context, data.data(), 3);
  // Equal plain blocks would give equal cipher blocks; here each block differs, so check that
  // each one alone enciphers the same as within the run.
  for (size_t b = 0; b < 3; ++b) {
    Block single;
    std::copy_n(original.begin() + 8 * b, 8, single.begin());
    des_ecb_encrypt(context, single.data(), 1);
    EXPECT_TRUE(std::equal(single.begin(), single.end(), data.begin() + 8 * b));
  }
  EXPECT_TRUE(std::equal(original.begin() + 24, original.end(), data.begin() + 24));
  des_ecb_decrypt(context, data.data(), 3);
  EXPECT_EQ(data, original);
}

// 3DES-EDE decryption as the credentials use it: decrypt with K3, encrypt with K2, decrypt
// with K1.
std::vector<uint8_t> ede3_decrypt(const uint8_t key[24], std::vector<uint8_t> data) {
  // One context serves all three passes, so each key must be set just before its own pass. K3
  // comes first because decryption undoes the last step of encryption first.
  DesContext context;
  // The division rounds down, so bytes after the last whole block would come back unchanged.
  size_t blocks = data.size() / 8;
  des_set_key(context, key + 16);
  des_ecb_decrypt(context, data.data(), blocks);
  des_set_key(context, key + 8);
  des_ecb_encrypt(context, data.data(), blocks);
  des_set_key(context, key);
  des_ecb_decrypt(context, data.data(), blocks);
  return data;
}

std::vector<uint8_t> openssl_ede3(const uint8_t key[24], const std::vector<uint8_t> &in, bool encrypt) {
  EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
  // EVP_CipherUpdate may write up to a block more than it is given, hence the 8 spare bytes; the
  // resize at the end cuts them off.
  std::vector<uint8_t> out(in.size() + 8);
  int n = 0, tail = 0;
  EXPECT_EQ(EVP_CipherInit_ex(ctx, EVP_des_ede3_ecb(), nullptr, key, nullptr, encrypt ? 1 : 0), 1);
  // With padding left on, encryption would add a whole block to input that is already a multiple
  // of 8, and the sizes would no longer match.
  EVP_CIPHER_CTX_set_padding(ctx, 0);
  EXPECT_EQ(EVP_CipherUpdate(ctx, out.data(), &n, in.data(), int(in.size())), 1);
  EXPECT_EQ(EVP_CipherFinal_ex(ctx, out.data() + n, &tail), 1);
  EVP_CIPHER_CTX_free(ctx);
  out.resize(size_t(n + tail));
  return out;
}

TEST(ClientDes, TripleDesMatchesOpenSsl) {
  // The fixed seed gives the same keys and texts in every run, so a failing round can be repeated.
  std::mt19937 random(4646);
  for (int round = 0; round < 20; ++round) {
    uint8_t key[24];
    for (uint8_t &byte : key)
      byte = uint8_t(random());
    // One to five blocks: round 7 gives 8 * (1 + 2) = 24 bytes.
    std::vector<uint8_t> plain(8 * (1 + round % 5));
    for (uint8_t &byte : plain)
      byte = uint8_t(random());
    std::vector<uint8_t> cipher = openssl_ede3(key, plain, true);
    EXPECT_EQ(ede3_decrypt(key, cipher), plain);
    // Any 8 bytes are a valid cipher block, so random data can be deciphered first and must return
    // when OpenSSL enciphers it.
    EXPECT_EQ(openssl_ede3(key, ede3_decrypt(key, plain), true), plain);
  }
}

}  // namespace
