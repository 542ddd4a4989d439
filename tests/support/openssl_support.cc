/*
 * Throws the oldest queued OpenSSL error as an exception, with a fixed text when the queue is
 * empty.
 */
#include "tests/support/openssl_support.h"

#include <openssl/err.h>

#include <stdexcept>

namespace tunelark::test {

void throw_openssl_error(const std::string &what) {
  char text[256] = "no OpenSSL error queued";
  if (unsigned long code = ERR_peek_error())
    ERR_error_string_n(code, text, sizeof text);
  ERR_clear_error();
  throw std::runtime_error(what + ": " + text);
}

}  // namespace tunelark::test
