#pragma once
// A test certificate authority and server certificates, made at test time.

#include <filesystem>

namespace tunelark::test {

// A server certificate and its private key, both PEM files.
struct CertificateFiles {
  std::filesystem::path certificate;
  std::filesystem::path key;
};

// The files that TLS tests need. Keys are EC P-256; certificates are valid from an hour ago for
// thirty days.
struct TestCertificates {
  std::filesystem::path ca;              // the test CA's certificate (PEM), for the client to trust
  CertificateFiles localhost;            // "localhost", DNS:localhost, IP:127.0.0.1 and IP:::1, by the test CA
  CertificateFiles other_host;           // "other.example" only, by the test CA
  CertificateFiles another_address;      // IP:127.0.0.2 only, by the test CA
  CertificateFiles localhost_cn_only;    // CN "localhost" but DNS:other.example, by the test CA
  std::filesystem::path unrelated_ca;    // a second CA, which signed neither of the above
  CertificateFiles unrelated_localhost;  // "localhost" like the first, signed by the unrelated CA
};

// Makes every certificate and key in `directory` (which must exist) and returns their paths.
// Throws std::runtime_error when OpenSSL fails.
TestCertificates make_test_certificates(const std::filesystem::path &directory);

}  // namespace tunelark::test
