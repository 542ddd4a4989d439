#pragma once
// Owning handles for OpenSSL objects, and error reporting, for the test support code.

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <memory>
#include <string>

namespace tunelark::test {

// Calls an OpenSSL free function; lets unique_ptr own OpenSSL objects.
template <auto Free>
struct OpenSslFree {
  template <typename T>
  void operator()(T *object) const {
    Free(object);
  }
};

using BioPtr = std::unique_ptr<BIO, OpenSslFree<BIO_free_all>>;
using PkeyPtr = std::unique_ptr<EVP_PKEY, OpenSslFree<EVP_PKEY_free>>;
using X509Ptr = std::unique_ptr<X509, OpenSslFree<X509_free>>;
using SslCtxPtr = std::unique_ptr<SSL_CTX, OpenSslFree<SSL_CTX_free>>;
using SslPtr = std::unique_ptr<SSL, OpenSslFree<SSL_free>>;

// Throws std::runtime_error naming `what` and the oldest error on this thread's OpenSSL queue,
// and empties the queue.
[[noreturn]] void throw_openssl_error(const std::string &what);

}  // namespace tunelark::test
