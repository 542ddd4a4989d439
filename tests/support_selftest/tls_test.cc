// The test CA, the fake service over HTTPS and the alert server.

#include "tests/support/alert_server.h"
#include "tests/support/fake_service.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_certificates.h"
#include "tests/support_selftest/test_clients.h"

#include <gtest/gtest.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>

namespace tunelark::test {
namespace {

// Certificates made afresh for each test in a temporary directory.
class TlsTest : public ::testing::Test {
 protected:
  // Must come before `certificates`, whose initializer writes into this directory.
  TempDir dir;
  TestCertificates certificates = make_test_certificates(dir.path());
};

TEST_F(TlsTest, HttpsRequestSucceedsWithTheTestCaAndFailsWithAnother) {
  FakeService service(certificates.localhost);
  service.set_default(HttpResponse{.body = "secure"});
  CurlClient client;

  for (const char *host : {"localhost", "127.0.0.1"}) {
    const FetchResult fetched = client.fetch(service.url("/account", host), {.ca_file = certificates.ca});
    EXPECT_EQ(fetched.code, CURLE_OK) << host << ": " << curl_easy_strerror(fetched.code);
    EXPECT_EQ(fetched.body, "secure");
  }
  // Stops here on a wrong count, since requests()[0] needs at least one entry.
  ASSERT_EQ(service.request_count(), 2u);
  EXPECT_EQ(service.requests()[0].request_line, "GET /account HTTP/1.1");

  // A new client brings no connection from the fetches above, so this one has to do its own
  // handshake against the other CA.
  const FetchResult refused =
      CurlClient().fetch(service.url("/account", "localhost"), {.ca_file = certificates.unrelated_ca});
  EXPECT_EQ(refused.code, CURLE_PEER_FAILED_VERIFICATION);
  // Still two: the client gave up during the handshake, before sending a request.
  EXPECT_EQ(service.request_count(), 2u);
}

// A server certificate, the CA the client trusts and the host name it expects.
struct VerificationCase {
  const char *name;
  // Pointers to members let the table be built before any fixture exists; each test applies them
  // to its own certificates.
  CertificateFiles TestCertificates::*served;
  std::filesystem::path TestCertificates::*trusted;
  const char *host;
  long verify_result;  // X509_V_OK when the handshake must succeed
};

// GoogleTest finds this by argument-dependent lookup and prints the name instead of the
// parameter's raw bytes.
void PrintTo(const VerificationCase &c, std::ostream *out) {
  *out << c.name;
}

class VerificationTest : public TlsTest, public ::testing::WithParamInterface<VerificationCase> {};

TEST_P(VerificationTest, ChecksChainAndHostName) {
  const VerificationCase &c = GetParam();
  FakeService service(certificates.*c.served);

  const Handshake handshake = tls_handshake(service.port(), certificates.*c.trusted, c.host);
  // One field decides both checks: the client must connect exactly when the expected result is
  // X509_V_OK.
  EXPECT_EQ(handshake.connected, c.verify_result == X509_V_OK);
  EXPECT_EQ(handshake.verify_result, c.verify_result) << X509_verify_cert_error_string(handshake.verify_result);
}

// The first three cases pass; each of the others breaks one thing. In OtherHostAsLocalhost the
// chain leads to the right CA but the certificate is for another name, so only the host check
// fails. A name and an address fail with different codes. In the last two, the chain ends at a CA
// the client was not given.
INSTANTIATE_TEST_SUITE_P(
    Certificates, VerificationTest,
    ::testing::Values(
        VerificationCase{"Localhost", &TestCertificates::localhost, &TestCertificates::ca, "localhost", X509_V_OK},
        VerificationCase{"LoopbackAddress", &TestCertificates::localhost, &TestCertificates::ca, "127.0.0.1",
                         X509_V_OK},
        VerificationCase{"OtherHostByItsName", &TestCertificates::other_host, &TestCertificates::ca, "other.example",
                         X509_V_OK},
        VerificationCase{"OtherHostAsLocalhost", &TestCertificates::other_host, &TestCertificates::ca, "localhost",
                         X509_V_ERR_HOSTNAME_MISMATCH},
        VerificationCase{"OtherHostAsAddress", &TestCertificates::other_host, &TestCertificates::ca, "127.0.0.1",
                         X509_V_ERR_IP_ADDRESS_MISMATCH},
        VerificationCase{"TrustingTheUnrelatedCa", &TestCertificates::localhost, &TestCertificates::unrelated_ca,
                         "localhost", X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY},
        VerificationCase{"SignedByTheUnrelatedCa", &TestCertificates::unrelated_localhost, &TestCertificates::ca,
                         "localhost", X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace

// Stands outside the unnamed namespaces because argument-dependent lookup would not search them
// for a type declared elsewhere.
void PrintTo(TlsAlert alert, std::ostream *out) {
  *out << "alert " << static_cast<int>(alert);
}

namespace {

class AlertServerTest : public TlsTest, public ::testing::WithParamInterface<TlsAlert> {};

TEST_P(AlertServerTest, RefusesTheHandshakeWithTheAlert) {
  AlertServer server(GetParam());

  const Handshake handshake = tls_handshake(server.port(), certificates.ca, "localhost");
  EXPECT_FALSE(handshake.connected);
  // OpenSSL reports a received alert as SSL_AD_REASON_OFFSET, which is 1000, plus the alert
  // number: certificate_revoked is alert 44 in TLS and gives 1044.
  EXPECT_EQ(handshake.reason, SSL_AD_REASON_OFFSET + static_cast<int>(GetParam()));
  EXPECT_EQ(server.hello_count(), 1u);

  const FetchResult fetched =
      CurlClient().fetch("https://localhost:" + std::to_string(server.port()) + "/", {.ca_file = certificates.ca});
  EXPECT_NE(fetched.code, CURLE_OK);
  // Exactly one more than before, so libcurl must not retry after the alert.
  EXPECT_EQ(server.hello_count(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Alerts, AlertServerTest,
                         ::testing::Values(TlsAlert::certificate_revoked, TlsAlert::certificate_expired),
                         [](const auto &info) {
                           // Test names must be unique within the suite, so a third alert in the
                           // list needs a name of its own here.
                           return info.param == TlsAlert::certificate_revoked ? "Revoked" : "Expired";
                         });

}  // namespace
}  // namespace tunelark::test
