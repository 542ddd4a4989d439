/*
 * Seals and opens passwords with AES-256-GCM under one random key kept in a file. Both directions
 * fetch the key through load_or_create_key, which reads the file afresh at each call and makes it
 * when missing, and both go through run_cipher. A sealed value is a mark followed by the base64 of
 * nonce, ciphertext and tag, so opening needs only the key file and the account key besides it.
 * Failures come back as false or nullopt.
 */
#include "app/accounts/password_box.h"

#include <fcntl.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <memory>
#include <vector>

namespace tunelark::app {
namespace {

constexpr const char *kSealedMark = "aes256gcm:";
constexpr size_t kKeySize = 32;
// The length GCM uses by default in OpenSSL, which is why run_cipher sets none.
constexpr size_t kNonceSize = 12;
constexpr size_t kTagSize = 16;

using Key = std::array<unsigned char, kKeySize>;

struct CipherFree {
  void operator()(EVP_CIPHER_CTX *context) const { EVP_CIPHER_CTX_free(context); }
};
using CipherPtr = std::unique_ptr<EVP_CIPHER_CTX, CipherFree>;

// Checks the open descriptor, not the path, so the file examined is the one read. It must be a
// regular file of this user with exactly 32 bytes.
bool read_key(int fd, Key &key) {
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != getuid() ||
      info.st_size != static_cast<off_t>(kKeySize))
    return false;
  // Nobody else may read it, whatever made it wider.
  if ((info.st_mode & 077) != 0 && fchmod(fd, 0600) != 0)
    return false;
  return read(fd, key.data(), kKeySize) == static_cast<ssize_t>(kKeySize);
}

// Writes a new random key under a temporary name and links it into place, so that the key file
// is either missing or whole.
bool create_key(const std::string &path) {
  Key key;
  if (RAND_bytes(key.data(), kKeySize) != 1)
    return false;
  // g_mkstemp_full replaces the X's in place, so the string then holds the real name for link and
  // g_unlink.
  std::string temporary = path + ".XXXXXX";
  int fd = g_mkstemp_full(temporary.data(), O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0)
    return false;
  bool written = write(fd, key.data(), kKeySize) == static_cast<ssize_t>(kKeySize) && fsync(fd) == 0;
  close(fd);
  // Another writer may have won; its key counts then.
  bool placed = written && (link(temporary.c_str(), path.c_str()) == 0 || errno == EEXIST);
  // Removes only the temporary name; after a successful link the key lives on under its final one.
  g_unlink(temporary.c_str());
  return placed;
}

std::optional<Key> load_or_create_key() {
  std::string path = password_key_path();
  gchar *directory = g_path_get_dirname(path.c_str());
  int made = g_mkdir_with_parents(directory, 0700);
  g_free(directory);
  if (made != 0)
    return std::nullopt;
  // A symbolic link here fails with an error other than ENOENT, so it is neither followed nor
  // taken for a missing key.
  int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  // Opened again by path, because the key in place may be another writer's and not the one just
  // made.
  if (fd < 0 && errno == ENOENT && create_key(path))
    fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    g_message("Cannot read or make the account key file");
    return std::nullopt;
  }
  Key key;
  bool read = read_key(fd, key);
  close(fd);
  if (!read) {
    g_message("The account key file is unusable");
    return std::nullopt;
  }
  return key;
}

// One AES-256-GCM pass; `tag` is written when sealing and checked when opening.
bool run_cipher(bool seal, const Key &key, const unsigned char *nonce, const std::string &account_key,
                const unsigned char *input, size_t length, unsigned char *output, unsigned char *tag) {
  CipherPtr context(EVP_CIPHER_CTX_new());
  int produced = 0;
  auto init = seal ? EVP_EncryptInit_ex : EVP_DecryptInit_ex;
  auto update = seal ? EVP_EncryptUpdate : EVP_DecryptUpdate;
  if (!context || init(context.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce) != 1)
    return false;
  // A NULL output marks this input as associated data: it is authenticated but not encrypted, and
  // must be the same in both directions.
  if (update(context.get(), nullptr, &produced, reinterpret_cast<const unsigned char *>(account_key.data()),
             static_cast<int>(account_key.size())) != 1)
    return false;
  if (length > 0 && update(context.get(), output, &produced, input, static_cast<int>(length)) != 1)
    return false;
  if (seal)
    return EVP_EncryptFinal_ex(context.get(), output + produced, &produced) == 1 &&
           EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, tag) == 1;
  // The expected tag has to be set before the final call, which fails when key, nonce, account
  // key, ciphertext or tag does not match.
  return EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, tag) == 1 &&
         EVP_DecryptFinal_ex(context.get(), output + produced, &produced) == 1;
}

}  // namespace

std::string password_key_path() {
  gchar *path = g_build_filename(g_get_user_config_dir(), "tunelark", "account-key", nullptr);
  std::string result = path;
  g_free(path);
  return result;
}

bool password_is_sealed(const std::string &stored) {
  return stored.starts_with(kSealedMark);
}

// An 8-byte password becomes 12 + 8 + 16 = 36 bytes, 48 characters in base64 and 58 with the mark.
std::optional<std::string> password_seal(const std::string &password, const std::string &account_key) {
  std::optional<Key> key = load_or_create_key();
  if (!key)
    return std::nullopt;
  // nonce | ciphertext | tag
  std::vector<unsigned char> sealed(kNonceSize + password.size() + kTagSize);
  unsigned char *nonce = sealed.data();
  unsigned char *body = nonce + kNonceSize;
  // A fresh nonce for each call, since GCM must not use one twice under the same key; saving the
  // same password again therefore gives a different text.
  if (RAND_bytes(nonce, kNonceSize) != 1 ||
      !run_cipher(true, *key, nonce, account_key, reinterpret_cast<const unsigned char *>(password.data()),
                  password.size(), body, body + password.size()))
    return std::nullopt;
  gchar *text = g_base64_encode(sealed.data(), sealed.size());
  std::string result = std::string(kSealedMark) + text;
  g_free(text);
  return result;
}

std::optional<std::string> password_open(const std::string &stored, const std::string &account_key) {
  if (!password_is_sealed(stored))
    return stored;
  gsize size = 0;
  guchar *sealed = g_base64_decode(stored.c_str() + std::char_traits<char>::length(kSealedMark), &size);
  std::optional<std::string> result;
  // Fewer than 28 bytes cannot hold nonce and tag, and the unsigned subtraction below would wrap
  // around.
  std::optional<Key> key = size >= kNonceSize + kTagSize ? load_or_create_key() : std::nullopt;
  if (key) {
    size_t length = size - kNonceSize - kTagSize;
    std::string clear(length, '\0');
    unsigned char *nonce = sealed;
    unsigned char *body = nonce + kNonceSize;
    // Decryption fills the buffer before the tag is checked, so the text becomes the result only
    // once run_cipher has succeeded.
    if (run_cipher(false, *key, nonce, account_key, body, length, reinterpret_cast<unsigned char *>(clear.data()),
                   body + length))
      result = std::move(clear);
  }
  g_free(sealed);
  return result;
}

}  // namespace tunelark::app
