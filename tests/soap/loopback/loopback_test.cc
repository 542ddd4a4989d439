// Every account and playback operation through its call function against the fake service,
// over HTTP and over HTTPS with the test certificate authority.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "soap/accountmgmt/accountmgmt.h"
#include "soap/common/envelope.h"
#include "soap/common/settings.h"
#include "soap/playback/playback.h"
#include "tests/support/fake_service.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_certificates.h"

namespace {

using tunelark::test::FakeService;
using tunelark::test::soap_fault;
using tunelark::test::soap_response;

// Begins with a space so that it can follow another attribute directly. The results use the ct
// prefix inside attribute values, where it means something only if declared on an enclosing
// element.
const char *const kTypes =
    " xmlns:ct=\"http://types.tunelark.invalid/common\""
    " xmlns:cb=\"http://types.tunelark.invalid/cobrands\"";

// One call: the operation's response content and a check of what the call function returned.
struct Exchange {
  // Used twice: to select the fake service's answer and to build the name of the response element.
  std::string operation;
  std::string result;  // the response element's content
  // Holds its own assertions. A failed ASSERT leaves only this function, so the remaining
  // exchanges still run.
  std::function<void(struct soap *)> call;
};

// The response element of `operation` in `service`'s namespace, holding `content`.
std::string response(const std::string &urn, const std::string &operation, const std::string &content,
                     const std::string &trailing = "") {
  // The trailing text lands after the closing tag, as a sibling of the response element, which is
  // where a multi-referenced value belongs.
  return "<s:" + operation + "Response xmlns:s=\"" + urn + "\"" + kTypes + ">" + content + "</s:" + operation +
         "Response>" + trailing;
}

// Every result element is simply called r, so these calls succeed only if the reader accepts the
// result whatever its element name. The two null arguments after the context leave endpoint and
// action to the call function's defaults, which the fixture directs to the fake service.
std::vector<Exchange> account_exchanges() {
  const std::string account = "<r xsi:type=\"ct:AccountMetaData\"><email>e@x</email></r>";
  // An encoded array of one item, as its [1] declares, so the checks below may read index 0.
  const std::string cobrands =
      "<r xsi:type=\"SOAP-ENC:Array\" SOAP-ENC:arrayType=\"ct:CobrandMetaData[1]\">"
      "<item><name>n</name></item></r>";
  return {
      {"getAccountProperties", account,
       [](struct soap *soap) {
         TunelarkDirectAccountMgmt__getAccountPropertiesResponse r{};
         // ASSERT is needed before the result is followed: after a failed call the return pointer
         // may still be null from the initialisation above.
         ASSERT_EQ(SOAP_OK, soap_call_TunelarkDirectAccountMgmt__getAccountProperties(soap, nullptr, nullptr, "u", "c",
                                                                                      "p", "m", "k", &r));
         EXPECT_STREQ("e@x", r.getAccountPropertiesReturn->email);
         // The variant with a trailing underscore sends the same operation, so the one registered
         // answer serves both calls.
         ASSERT_EQ(SOAP_OK, soap_call_TunelarkDirectAccountMgmt__getAccountProperties_(soap, nullptr, nullptr, "u", "c",
                                                                                       "p", "m", "k", &r));
         EXPECT_STREQ("e@x", r.getAccountPropertiesReturn->email);
       }},
      {"createMemberAccount", account,
       [](struct soap *soap) {
         TunelarkDirectAccountMgmt__createMemberAccountResponse r{};
         // Both variants must keep the same signature, since the loop deduces a single function
         // pointer type from the list.
         for (auto call : {soap_call_TunelarkDirectAccountMgmt__createMemberAccount,
                           soap_call_TunelarkDirectAccountMgmt__createMemberAccount_}) {
           ASSERT_EQ(SOAP_OK, call(soap, nullptr, nullptr, "u", "p", "e", "f", "l", "a1", "a2", "c", "s", "GB", "z",
                                   "t", 30, "m", "cb", "k", &r));
           EXPECT_STREQ("e@x", r.createMemberAccountReturn->email);
         }
       }},
      {"getCobrands", cobrands,
       [](struct soap *soap) {
         TunelarkDirectAccountMgmt__getCobrandsResponse r{};
         ASSERT_EQ(SOAP_OK,
                   soap_call_TunelarkDirectAccountMgmt__getCobrands(soap, nullptr, nullptr, "u", "p", "k", &r));
         EXPECT_STREQ("n", r.getCobrandsReturn->__ptr[0]->name);
       }},
      {"getAllCobrands", cobrands,
       [](struct soap *soap) {
         TunelarkDirectAccountMgmt__getAllCobrandsResponse r{};
         ASSERT_EQ(SOAP_OK, soap_call_TunelarkDirectAccountMgmt__getAllCobrands(soap, nullptr, nullptr, "k", &r));
         EXPECT_STREQ("n", r.getAllCobrandsReturn->__ptr[0]->name);
       }},
      {"getMemberCobrandDetails", "<r><logon>u</logon></r>",
       [](struct soap *soap) {
         // This result carries no xsi:type, so the reader has to go by the type that the operation
         // declares.
         TunelarkDirectAccountMgmt__getMemberCobrandDetailsResponse r{};
         ASSERT_EQ(SOAP_OK, soap_call_TunelarkDirectAccountMgmt__getMemberCobrandDetails(soap, nullptr, nullptr, "u",
                                                                                         "p", "k", &r));
         EXPECT_STREQ("u", r.getMemberCobrandDetailsReturn->logon);
       }},
      {"getVersionString", "<r>2.0</r>",
       [](struct soap *soap) {
         // A single text result comes back through a plain pointer and not in a response record.
         // It is checked while the context is still alive.
         char *version = nullptr;
         ASSERT_EQ(SOAP_OK,
                   soap_call_TunelarkDirectAccountMgmt__getVersionString(soap, nullptr, nullptr, "k", &version));
         EXPECT_STREQ("2.0", version);
       }},
      {"getMemberGuidFromAlias", "<r>guid</r>",
       [](struct soap *soap) {
         char *guid = nullptr;
         ASSERT_EQ(SOAP_OK, soap_call_TunelarkDirectAccountMgmt__getMemberGuidFromAlias(soap, nullptr, nullptr, "a",
                                                                                        "k", &guid));
         EXPECT_STREQ("guid", guid);
       }},
      {"isMemberAliasAvailable", "<r>true</r>",
       [](struct soap *soap) {
         // Starts at 0, so the 1 expected below can only come from the "true" in the answer.
         xsd__boolean available = 0;
         ASSERT_EQ(SOAP_OK, soap_call_TunelarkDirectAccountMgmt__isMemberAliasAvailable(soap, nullptr, nullptr, "a",
                                                                                        "k", &available));
         EXPECT_EQ(1, available);
       }},
      {"getCustomerSupportId", "<r>42</r>",
       [](struct soap *soap) {
         // The identifier is handled as text although it looks like a number, hence the string
         // comparison.
         char *id = nullptr;
         ASSERT_EQ(SOAP_OK, soap_call_TunelarkDirectAccountMgmt__getCustomerSupportId(soap, nullptr, nullptr, "u", "c",
                                                                                      "k", &id));
         EXPECT_STREQ("42", id);
       }},
  };
}

// These exchanges need the trailing multiRef that EveryPlaybackOperation passes to run, because
// one of them holds only a reference to it.
std::vector<Exchange> playback_exchanges() {
  const std::string info = "<mediaUrl>http://m</mediaUrl><trackMetadata><trackId>t</trackId></trackMetadata>";
  const std::string metering = "<r><logged>true</logged></r>";
  return {
      {"startPlaybackSession", "<r>session</r>",
       [](struct soap *soap) {
         char *session = nullptr;
         ASSERT_EQ(SOAP_OK, soap_call_TunelarkDirectPlayback__startPlaybackSession(soap, nullptr, nullptr, "l", "c",
                                                                                   "p", "sivra520", "k", &session));
         EXPECT_STREQ("session", session);
       }},
      {"getTrackPlaybackInfos", "<r SOAP-ENC:arrayType=\"ct:TrackPlaybackInfo[1]\"><item href=\"#i\"/></r>",
       [](struct soap *soap) {
         // The array's item is just href="#i". Its content, including the track id "t", comes from
         // the multiRef element that follows the response.
         TunelarkDirectPlayback__getTrackPlaybackInfosResponse r{};
         ASSERT_EQ(SOAP_OK, soap_call_TunelarkDirectPlayback__getTrackPlaybackInfos(soap, nullptr, nullptr, "t", "l",
                                                                                    "c", "s", "k", &r));
         // An unresolved reference would leave a null item, so this is asserted before the item is
         // followed.
         ASSERT_NE(nullptr, r.getTrackPlaybackInfosReturn->__ptr[0]);
         EXPECT_STREQ("t", r.getTrackPlaybackInfosReturn->__ptr[0]->trackMetadata->trackId);
       }},
      {"getEA", "<r xsi:type=\"xsd:base64Binary\">AAEC/w==</r>",
       [](struct soap *soap) {
         // The "==" padding means that the last group of the text carries one byte, so the two
         // groups make 3 + 1 = 4 bytes.
         xsd__base64Binary data{};
         ASSERT_EQ(SOAP_OK, soap_call_TunelarkDirectPlayback__getEA(soap, nullptr, nullptr, "t", "l", "s", "c", 0, 4, 1,
                                                                    "f", 128, "k", &data));
         // The size is asserted first because the next line reads the fourth byte. That byte,
         // 0xff, also shows that values above 127 survive.
         ASSERT_EQ(4, data.__size);
         EXPECT_EQ(0xff, data.__ptr[3]);
       }},
      {"endPlaybackSession", "<r>true</r>",
       [](struct soap *soap) {
         xsd__boolean ended = 0;
         ASSERT_EQ(SOAP_OK, soap_call_TunelarkDirectPlayback__endPlaybackSession(soap, nullptr, nullptr, "l", "x", "s",
                                                                                 "k", &ended));
         EXPECT_EQ(1, ended);
       }},
      {"logMeteringInfo", metering,
       [](struct soap *soap) {
         TunelarkDirectPlayback__logMeteringInfoResponse r{};
         ASSERT_EQ(SOAP_OK, soap_call_TunelarkDirectPlayback__logMeteringInfo(soap, nullptr, nullptr, "l", "c", "t",
                                                                              "1001", 30, "f", 128, "x", "k", &r));
         EXPECT_EQ(1, r.logMeteringInfoReturn->logged);
       }},
      {"logMeteringInfoForStationTrackPlay", metering,
       [](struct soap *soap) {
         // Shares its answer content with logMeteringInfo; only the response element's name and
         // the return field differ.
         TunelarkDirectPlayback__logMeteringInfoForStationTrackPlayResponse r{};
         ASSERT_EQ(SOAP_OK, soap_call_TunelarkDirectPlayback__logMeteringInfoForStationTrackPlay(
                                soap, nullptr, nullptr, "l", "c", "st", "t", "1002", 30, "f", 128, "x", "k", &r));
         EXPECT_EQ(1, r.logMeteringInfoForStationTrackPlayReturn->logged);
       }},
      {"getTrackPlaybackInfo", "<r>" + info + "</r>",
       [](struct soap *soap) {
         // Here the info stands inline in the result, in contrast to the referenced item of
         // getTrackPlaybackInfos.
         TunelarkDirectPlayback__getTrackPlaybackInfoResponse r{};
         ASSERT_EQ(SOAP_OK, soap_call_TunelarkDirectPlayback__getTrackPlaybackInfo(soap, nullptr, nullptr, "t", "l",
                                                                                   "s", "c", 1, "f", 128, "k", &r));
         EXPECT_STREQ("http://m", r.getTrackPlaybackInfoReturn->mediaUrl);
       }},
      {"getVersionString", "<r>3.0</r>",
       [](struct soap *soap) {
         char *version = nullptr;
         ASSERT_EQ(SOAP_OK, soap_call_TunelarkDirectPlayback__getVersionString(soap, nullptr, nullptr, "k", &version));
         EXPECT_STREQ("3.0", version);
       }},
      {"getAvailableTrackPlaybackFormats",
       "<r SOAP-ENC:arrayType=\"pr:LiteTrackPlaybackInfo[1]\" xmlns:pr=\"http://types.tunelark.invalid/playback\">"
       "<item><trackId>t</trackId></item></r>",
       [](struct soap *soap) {
         // The request array is built on the stack: one pointer and a count of 1. Both locals must
         // last until the call returns, which they do because the call is synchronous. The cast is
         // needed as the array type holds non-const pointers.
         char *ids[] = {const_cast<char *>("t")};
         ArrayOf_xsd__string track_ids{ids, 1};
         TunelarkDirectPlayback__getAvailableTrackPlaybackFormatsResponse r{};
         ASSERT_EQ(SOAP_OK, soap_call_TunelarkDirectPlayback__getAvailableTrackPlaybackFormats(soap, nullptr, nullptr,
                                                                                               &track_ids, "k", &r));
         EXPECT_STREQ("t", r.getAvailableTrackPlaybackFormatsReturn->__ptr[0]->trackId);
       }},
  };
}

// A client context on one unit's table, freed at the end of the test.
class Context {
 public:
  // `mode` adds to the client's own flags (SOAP_IO_KEEPALIVE keeps the connection between calls).
  explicit Context(const struct Namespace *table, soap_mode mode = 0) : soap_(soap_new1(SOAP_C_UTFSTRING | mode)) {
    // The table has to belong to the service whose call functions will use this context.
    soap_set_namespaces(soap_, table);
    // Positive gSOAP timeouts are in seconds, so a stuck connection fails the test after about ten
    // seconds of waiting and does not hang it.
    soap_->recv_timeout = soap_->send_timeout = soap_->connect_timeout = 10;
  }
  ~Context() {
    // Data read into the context is released first, while the context that tracks it still exists.
    // Pointers obtained from calls are invalid afterwards.
    soap_end(soap_);
    soap_free(soap_);
  }
  // Lends the pointer; the context stays owned by this object and must not be freed by the caller.
  struct soap *get() const {
    return soap_;
  }

 private:
  struct soap *soap_;
};

// The fake service over HTTP or HTTPS, with the secure host of the settings pointing at it.
class SoapLoopback : public ::testing::TestWithParam<bool> {
 protected:
  SoapLoopback() : certificates_(tunelark::test::make_test_certificates(directory_.path())) {
    // A parameter of true selects HTTPS by giving the service a certificate for localhost; without
    // one it speaks plain HTTP.
    service_ = GetParam() ? std::make_unique<FakeService>(certificates_.localhost) : std::make_unique<FakeService>();
    TunelarkSoapUris uris;
    const std::string url = service_->url("/");
    uris.secure_host = url.substr(0, url.size() - 1);
    // The settings are shared by the whole process and not tied to a context, so this must happen
    // before a test makes its calls.
    tunelark_soap_namespaces_init(uris);
  }
  // Puts the default settings back, so that a later test does not inherit the address of a service
  // that has stopped.
  ~SoapLoopback() override { tunelark_soap_namespaces_init(TunelarkSoapUris{}); }

  // Serves each exchange's operation and runs its call on a context of `table`.
  void run(const struct Namespace *table, const std::string &urn, const std::string &path,
           const std::vector<Exchange> &exchanges, const std::string &trailing = "") {
    // One context serves all the exchanges in turn, so the run also shows that a context can be
    // reused after each call.
    Context soap(table);
    // Over HTTPS the client must be given the test authority, or it would reject the service's
    // certificate. The null key file means that the client presents no certificate of its own.
    if (GetParam()) {
      ASSERT_EQ(SOAP_OK, soap_ssl_client_context(soap.get(), SOAP_SSL_DEFAULT, nullptr, nullptr,
                                                 certificates_.ca.c_str(), nullptr, nullptr));
    }
    for (const Exchange &e : exchanges) {
      // Registered just before its call, with the operation's name in the response element, so
      // each answer matches the request it serves.
      service_->on_operation(e.operation, soap_response(response(urn, e.operation, e.result, trailing)));
      // Adds the operation's name to failures reported inside the call, whose own messages do not
      // say which exchange was running.
      SCOPED_TRACE(e.operation);
      e.call(soap.get());
    }
    // Checked once at the end over every recorded request. SOAPAction must be present and hold
    // just a pair of quotes; a missing header turns into "none" and fails.
    for (const auto &request : service_->requests()) {
      EXPECT_EQ(path, request.path());
      EXPECT_EQ("\"\"", request.header("SOAPAction").value_or("none"));
    }
  }

  // Members are initialised in this order: the directory must exist before the certificates are
  // written to it, and the service is created from them. Destruction runs in reverse, so the
  // service goes before its files.
  tunelark::test::TempDir directory_;
  tunelark::test::TestCertificates certificates_;
  std::unique_ptr<FakeService> service_;
};

// The table, namespace and path all have to name the same service; the path is compared with what
// each call really requested.
TEST_P(SoapLoopback, EveryAccountOperation) {
  run(TunelarkDirectAccountMgmt_namespaces, "urn:tunelarkdirectaccountmgmt",
      "/account/services/TunelarkDirectAccountMgmt", account_exchanges());
}

TEST_P(SoapLoopback, EveryPlaybackOperation) {
  // Every response also carries a trailing multi-referenced value (the infos' item refers to it).
  run(TunelarkDirectPlayback_namespaces, "urn:tunelarkdirectplayback", "/playback/services/TunelarkDirectPlayback",
      playback_exchanges(),
      "<multiRef id=\"i\" xsi:type=\"ct:TrackPlaybackInfo\"" + std::string(kTypes) +
          "><mediaUrl>u</mediaUrl><trackMetadata><trackId>t</trackId></trackMetadata></multiRef>");
}

TEST_P(SoapLoopback, CompressedAndChunkedResponsesAreRead) {
  auto reply = soap_response(response("urn:tunelarkdirectplayback", "getVersionString", "<r>zipped</r>"));
  reply.gzip = true;
  reply.framing = tunelark::test::Framing::chunked;
  // Seven bytes is less than the ten-byte gzip header, so even that header is split across chunks.
  // The reader has to join the chunks before it can decompress.
  reply.chunk_size = 7;
  service_->on_operation("getVersionString", reply);
  Context soap(TunelarkDirectPlayback_namespaces);
  if (GetParam()) {
    ASSERT_EQ(SOAP_OK, soap_ssl_client_context(soap.get(), SOAP_SSL_DEFAULT, nullptr, nullptr, certificates_.ca.c_str(),
                                               nullptr, nullptr));
  }
  char *version = nullptr;
  ASSERT_EQ(SOAP_OK, soap_call_TunelarkDirectPlayback__getVersionString(soap.get(), nullptr, nullptr, "k", &version));
  EXPECT_STREQ("zipped", version);
  // Also checks that the client offered gzip in its request, since a server should compress only
  // for clients that accept it.
  EXPECT_NE(std::string::npos, service_->requests().at(0).header("Accept-Encoding").value_or("").find("gzip"));
}

// The fault's code decides the return value: a Server fault gives SOAP_SVR_FAULT and a Client
// fault gives SOAP_CLI_FAULT.
TEST_P(SoapLoopback, FaultsComeBackWithTheirCodes) {
  service_->on_operation("getEA", soap_fault("SOAP-ENV:Server", "no audio"));
  service_->on_operation("endPlaybackSession", soap_fault("SOAP-ENV:Client", "bad session"));
  Context soap(TunelarkDirectPlayback_namespaces);
  if (GetParam()) {
    ASSERT_EQ(SOAP_OK, soap_ssl_client_context(soap.get(), SOAP_SSL_DEFAULT, nullptr, nullptr, certificates_.ca.c_str(),
                                               nullptr, nullptr));
  }
  xsd__base64Binary data{};
  EXPECT_EQ(SOAP_SVR_FAULT, soap_call_TunelarkDirectPlayback__getEA(soap.get(), nullptr, nullptr, "t", "l", "s", "c", 0,
                                                                    4, 1, "f", 128, "k", &data));
  // Read before the next call, which would replace the fault held by the context.
  EXPECT_STREQ("no audio", *soap_faultstring(soap.get()));
  // Starts at 1, so the 0 expected after the fault shows that the call function clears its result
  // even when the call fails.
  xsd__boolean ended = 1;
  EXPECT_EQ(SOAP_CLI_FAULT, soap_call_TunelarkDirectPlayback__endPlaybackSession(soap.get(), nullptr, nullptr, "l", "x",
                                                                                 "s", "k", &ended));
  EXPECT_EQ(0, ended);
}

// An answer that fails to read part-way leaves its rest unread on a kept connection, which the
// runtime keeps open (the answer is well framed; the failure is the reader's). The call procedure
// closes it, so the next call opens a new connection and reads its own answer; a call that went
// well leaves its connection to the next.
TEST_P(SoapLoopback, AFailedReadClosesTheKeptConnection) {
  // An unknown element after the result fails the call at its start tag, before the text it holds.
  const std::string unread(256 * 1024, 'x');
  const std::string failing = response("urn:tunelarkdirectplayback", "getVersionString", "<r>1</r>",
                                       "<other xsi:type=\"ct:Unknown\">" + unread + "</other>");
  // The failing answer holds "1" and this one "2", so a call that picked up the wrong answer would
  // be noticed.
  const std::string good = response("urn:tunelarkdirectplayback", "getVersionString", "<r>2</r>");
  // The handler keeps its own state: the service may answer after the test body has ended.
  auto answered = std::make_shared<std::atomic<int>>(0);
  // Captures by copy, so the handler owns both answers and a share of the counter. The
  // post-increment yields 0 for the first request alone, and every later request gets the good
  // answer.
  service_->on_operation("getVersionString", [=](const tunelark::test::HttpRequest &) {
    return soap_response((*answered)++ == 0 ? failing : good);
  });
  // Without keep-alive each call would open its own connection, and the final comparison of
  // connections would fail.
  Context soap(TunelarkDirectPlayback_namespaces, SOAP_IO_KEEPALIVE);
  if (GetParam()) {
    ASSERT_EQ(SOAP_OK, soap_ssl_client_context(soap.get(), SOAP_SSL_DEFAULT, nullptr, nullptr, certificates_.ca.c_str(),
                                               nullptr, nullptr));
  }
  char *version = nullptr;
  // EXPECT lets the test continue to the following calls, whose behaviour after the failure is the
  // point here.
  EXPECT_EQ(SOAP_TAG_MISMATCH,
            soap_call_TunelarkDirectPlayback__getVersionString(soap.get(), nullptr, nullptr, "k", &version));
  for (int call = 0; call < 2; ++call) {
    // Cleared each time so that the text from an earlier call cannot satisfy the check.
    version = nullptr;
    ASSERT_EQ(SOAP_OK, soap_call_TunelarkDirectPlayback__getVersionString(soap.get(), nullptr, nullptr, "k", &version));
    EXPECT_STREQ("2", version);
  }
  const auto requests = service_->requests();
  // One failed call and two good ones make three requests, so no call was silently repeated. The
  // exact count is asserted before the entries are indexed.
  ASSERT_EQ(3u, requests.size());
  EXPECT_NE(requests[0].connection, requests[1].connection) << "the failed call's connection was used again";
  EXPECT_EQ(requests[1].connection, requests[2].connection) << "connections are kept between calls";
}

// Runs each test of the fixture twice and names the runs by transport, ending in "/Http" for false
// and "/Https" for true.
INSTANTIATE_TEST_SUITE_P(Transport, SoapLoopback, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "Https" : "Http"; });

// A certificate that the client does not trust, or that names another host, fails the call
// before any request byte reaches the service.
TEST(SoapLoopbackTls, UnverifiedServerFailsBeforeAnyRequest) {
  tunelark::test::TempDir directory;
  const auto certificates = tunelark::test::make_test_certificates(directory.path());
  // The first two rows pair a server certificate with an authority that did not issue it, once by
  // changing what the client trusts and once by changing the server's identity. In the third the
  // issuer is trusted and only the host name is wrong.
  const struct {
    tunelark::test::CertificateFiles identity;
    std::filesystem::path ca;
  } cases[] = {
      {certificates.localhost, certificates.unrelated_ca},
      {certificates.unrelated_localhost, certificates.ca},
      {certificates.other_host, certificates.ca},
  };
  for (const auto &c : cases) {
    // A new service and context for each case keep the request count and the TLS state of one case
    // out of the next.
    FakeService service(c.identity);
    Context soap(TunelarkDirectPlayback_namespaces);
    // Setting up the client succeeds in every case; the rejection has to come later, from the call
    // itself.
    ASSERT_EQ(SOAP_OK,
              soap_ssl_client_context(soap.get(), SOAP_SSL_DEFAULT, nullptr, nullptr, c.ca.c_str(), nullptr, nullptr));
    char *version = nullptr;
    // The endpoint is passed explicitly because this test has no fixture to set the secure host.
    // The temporary URL string lasts until the whole statement ends, so it covers the call.
    EXPECT_NE(SOAP_OK, soap_call_TunelarkDirectPlayback__getVersionString(soap.get(), service.url("/v").c_str(),
                                                                          nullptr, "k", &version));
    // An error alone would not show when the call stopped; a count of zero shows that it ended
    // before a request arrived. The certificate path in the message identifies the failing case.
    EXPECT_EQ(0u, service.request_count()) << c.identity.certificate;
  }
}

}  // namespace
