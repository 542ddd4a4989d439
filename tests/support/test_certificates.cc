/*
 * Builds two self-signed CAs and five server certificates in memory, then writes them as PEM files
 * into the caller's directory. CAs and servers both go through make_identity, which differs only
 * by issuer: null signs with the new key itself, otherwise the issuer's key signs. A CA must
 * therefore exist before the servers it signs, and its private key stays in memory, since only its
 * certificate is written. Any OpenSSL failure throws, which may leave the files written so far
 * behind.
 */
#include "tests/support/test_certificates.h"

#include "tests/support/openssl_support.h"

#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509v3.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace tunelark::test {

namespace {

constexpr long kHour = 60 * 60;
// Counted from now, not from the start of validity, so a certificate spans thirty days and one
// hour in total.
constexpr long kThirtyDays = 30 * 24 * kHour;

// A key with the certificate that carries its public half.
struct Identity {
  PkeyPtr key;
  X509Ptr certificate;
};

PkeyPtr make_key() {
  PkeyPtr key(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
  if (!key)
    throw_openssl_error("generating a P-256 key");
  return key;
}

// Adds one X.509 v3 extension written in the configuration-file syntax ("critical,CA:TRUE").
void add_extension(X509 *certificate, X509 *issuer, int nid, const std::string &value) {
  X509V3_CTX context;
  // No configuration database is attached, so a value has to be complete in itself and cannot
  // refer to a section.
  X509V3_set_ctx_nodb(&context);
  X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
  X509_EXTENSION *extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
  if (!extension)
    throw_openssl_error("making extension " + value);
  const int added = X509_add_ext(certificate, extension, -1);
  // X509_add_ext stores a copy, so this one is freed whether or not adding it worked, and before
  // the throw below.
  X509_EXTENSION_free(extension);
  if (!added)
    throw_openssl_error("adding extension " + value);
}

// Makes a certificate for `common_name`; self-signed when `issuer` is null. `extensions` are pairs
// of NID and value added after the key identifiers.
Identity make_identity(const std::string &common_name, const Identity *issuer,
                       const std::vector<std::pair<int, std::string>> &extensions) {
  Identity made{make_key(), X509Ptr(X509_new())};
  X509 *certificate = made.certificate.get();
  if (!certificate)
    throw_openssl_error("allocating a certificate");

  std::uint64_t serial = 0;
  if (RAND_bytes(reinterpret_cast<unsigned char *>(&serial), sizeof serial) != 1)
    throw_openssl_error("drawing a serial number");
  serial >>= 1;  // positive

  X509_NAME *subject = X509_get_subject_name(certificate);
  // The chain stops at the first failing call. The common name has to be added before the issuer
  // name is set, because a self-signed certificate copies its own subject there.
  const bool ok =
      X509_set_version(certificate, X509_VERSION_3) &&
      ASN1_INTEGER_set_uint64(X509_get_serialNumber(certificate), serial) &&
      X509_gmtime_adj(X509_getm_notBefore(certificate), -kHour) &&
      X509_gmtime_adj(X509_getm_notAfter(certificate), kThirtyDays) &&
      X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_UTF8,
                                 reinterpret_cast<const unsigned char *>(common_name.c_str()), -1, -1, 0) &&
      X509_set_issuer_name(certificate, issuer ? X509_get_subject_name(issuer->certificate.get()) : subject) &&
      X509_set_pubkey(certificate, made.key.get());
  if (!ok)
    throw_openssl_error("filling in the certificate for " + common_name);

  X509 *issuer_certificate = issuer ? issuer->certificate.get() : certificate;
  // "hash" is computed from the certificate's public key, so the key must already be set. The
  // authority identifier below copies the issuer's subject identifier, which this same step gave
  // to the CA.
  add_extension(certificate, issuer_certificate, NID_subject_key_identifier, "hash");
  if (issuer)
    add_extension(certificate, issuer_certificate, NID_authority_key_identifier, "keyid:always");
  for (const auto &[nid, value] : extensions)
    add_extension(certificate, issuer_certificate, nid, value);

  EVP_PKEY *signing_key = issuer ? issuer->key.get() : made.key.get();
  // The signature covers all the fields and extensions, so it comes last: anything changed
  // afterwards would make it invalid.
  if (!X509_sign(certificate, signing_key, EVP_sha256()))
    throw_openssl_error("signing the certificate for " + common_name);
  return made;
}

// Verifiers accept a certificate as an issuer only with CA:TRUE and, when key usage is present,
// keyCertSign.
Identity make_ca(const std::string &common_name) {
  return make_identity(common_name, nullptr,
                       {{NID_basic_constraints, "critical,CA:TRUE"}, {NID_key_usage, "critical,keyCertSign,cRLSign"}});
}

Identity make_server(const std::string &common_name, const std::string &alt_names, const Identity &ca) {
  return make_identity(common_name, &ca,
                       {{NID_basic_constraints, "critical,CA:FALSE"},
                        {NID_key_usage, "critical,digitalSignature,keyEncipherment"},
                        {NID_ext_key_usage, "serverAuth"},
                        {NID_subject_alt_name, alt_names}});
}

BioPtr open_for_writing(const std::filesystem::path &path) {
  BioPtr file(BIO_new_file(path.c_str(), "w"));
  if (!file)
    throw_openssl_error("creating " + path.string());
  return file;
}

void write_certificate(const X509 *certificate, const std::filesystem::path &path) {
  BioPtr file = open_for_writing(path);
  if (!PEM_write_bio_X509(file.get(), certificate))
    throw_openssl_error("writing " + path.string());
}

// Writes the certificate and key as `<name>.pem` and `<name>-key.pem`.
CertificateFiles write_identity(const Identity &identity, const std::filesystem::path &directory,
                                const std::string &name) {
  CertificateFiles files{directory / (name + ".pem"), directory / (name + "-key.pem")};
  write_certificate(identity.certificate.get(), files.certificate);
  BioPtr file = open_for_writing(files.key);
  // With no cipher and no passphrase the key is written unencrypted, so a server can load it
  // without a prompt.
  if (!PEM_write_bio_PrivateKey(file.get(), identity.key.get(), nullptr, nullptr, 0, nullptr, nullptr))
    throw_openssl_error("writing " + files.key.string());
  return files;
}

}  // namespace

TestCertificates make_test_certificates(const std::filesystem::path &directory) {
  // The last entry is the prefix "IP:" followed by the address "::1".
  const std::string localhost_names = "DNS:localhost,IP:127.0.0.1,IP:::1";
  const Identity ca = make_ca("Tunelark Test CA");
  const Identity unrelated_ca = make_ca("Unrelated Test CA");

  TestCertificates files;
  files.ca = directory / "ca.pem";
  write_certificate(ca.certificate.get(), files.ca);
  files.unrelated_ca = directory / "unrelated-ca.pem";
  write_certificate(unrelated_ca.certificate.get(), files.unrelated_ca);
  files.localhost = write_identity(make_server("localhost", localhost_names, ca), directory, "localhost");
  files.other_host = write_identity(make_server("other.example", "DNS:other.example", ca), directory, "other.example");
  files.another_address = write_identity(make_server("127.0.0.2", "IP:127.0.0.2", ca), directory, "another-address");
  // Clients that check alternative names ignore the common name when a DNS entry is present, so
  // connecting to "localhost" should fail here.
  files.localhost_cn_only =
      write_identity(make_server("localhost", "DNS:other.example", ca), directory, "localhost-cn-only");
  // Names match those of files.localhost and only the signer differs, so a client trusting just
  // files.ca rejects it for its issuer, not its name.
  files.unrelated_localhost =
      write_identity(make_server("localhost", localhost_names, unrelated_ca), directory, "unrelated-localhost");
  return files;
}

}  // namespace tunelark::test
