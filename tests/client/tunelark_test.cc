// The client core: making it from settings, the error mapping, TLS verification, the proxy and
// kept-alive connections.
#include <glib.h>
#include <gtest/gtest.h>
#include <netdb.h>
#include <stdsoap2.h>

#include <cerrno>
#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "client/account.h"
#include "soap/accountmgmt/accountmgmt.h"
#include "tests/client/client_fixture.h"
#include "tests/support/alert_server.h"
#include "tests/support/http_response.h"
#include "tests/support/link_proxy.h"
#include "tests/support/scope_end.h"
#include "tests/support/silent_port.h"
#include "tests/support/unanswered_names.h"

namespace {

using tunelark::test::AlertServer;
using tunelark::test::FakeService;
using tunelark::test::TlsAlert;

// Sends getAccountProperties to `endpoint` on `soap` and maps the outcome.
TunelarkError call_and_map(TunelarkSoap &soap, const std::string &endpoint) {
  TunelarkSoapCall call(soap);
  TunelarkDirectAccountMgmt__getAccountPropertiesResponse response{};
  soap_call_TunelarkDirectAccountMgmt__getAccountProperties(call.get(), endpoint.c_str(), nullptr, "ann", "td001",
                                                            "secret", nullptr, "key", &response);
  return tunelark_soap_error_code(call.get());
}

// Collects the messages GLib logs while it lives.
class LogCapture {
 public:
  LogCapture() { previous_ = g_log_set_default_handler(collect, this); }
  ~LogCapture() { g_log_set_default_handler(previous_, nullptr); }
  std::vector<std::string> messages;

 private:
  static void collect(const gchar *, GLogLevelFlags, const gchar *message, gpointer self) {
    static_cast<LogCapture *>(self)->messages.emplace_back(message);
  }
  GLogFunc previous_;
};

TEST(ClientInit, RefusesUnusableSettingsWithOneMessage) {
  tunelark::test::TempDir directory;
  tunelark::test::TestCertificates certificates = tunelark::test::make_test_certificates(directory.path());
  struct Case {
    const char *name;
    void (*spoil)(TunelarkSettings &);
  };
  const Case cases[] = {
      {"no developer key", [](TunelarkSettings &s) { s.developer_key.clear(); }},
      {"short developer key", [](TunelarkSettings &s) { s.developer_key = kDemoCobrandId; }},
      {"cobrand not base64", [](TunelarkSettings &s) { s.cobrand_id = "1KY5BaQh%j4="; }},
      {"cobrand not whole blocks", [](TunelarkSettings &s) { s.cobrand_id = "TWFu"; }},
      {"no cipher key", [](TunelarkSettings &s) { s.cipher_key.clear(); }},
      {"unreadable CA file", [](TunelarkSettings &s) { s.ca_file = "/nonexistent/ca.pem"; }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TunelarkSettings settings = test_settings(certificates, "https://localhost:1");
    c.spoil(settings);
    tunelark_settings_install(settings);
    LogCapture log;
    EXPECT_EQ(tunelark_init(), nullptr);
    ASSERT_EQ(log.messages.size(), 1u);
    for (const std::string *value : {&settings.developer_key, &settings.cobrand_id, &settings.cipher_key}) {
      if (!value->empty()) {
        EXPECT_EQ(log.messages[0].find(*value), std::string::npos) << log.messages[0];
      }
    }
  }
  tunelark_settings_reset();
  EXPECT_FALSE(tunelark_destroy(nullptr));
}

using ClientCore = ClientFixture;

TEST_F(ClientCore, MadeFromSettings) {
  EXPECT_EQ(client->developerKey, "tunelark-demo-k1");
  EXPECT_EQ(client->cobrandId, "td001");
  EXPECT_EQ(client->filterRightsKey, 2);
  ASSERT_NE(client->player, nullptr);
  EXPECT_EQ(client->player->soap, client->player_soap.get());
  EXPECT_EQ(client->player->developerKey, "tunelark-demo-k1");
  for (TunelarkSoap *soap : {client->metadata_soap.get(), client->metadata2_soap.get(), client->account_soap.get(),
                             client->player_soap.get(), client->metering_soap.get(), client->library_soap.get()}) {
    EXPECT_EQ(soap->context()->recv_timeout, 4);
    EXPECT_TRUE(soap->context()->imode & SOAP_C_UTFSTRING);
  }
  EXPECT_EQ(client->search_soap->context()->connect_timeout, 34);
}

void record_message(int code, void *, void *data, TunelarkPlayer *) {
  *static_cast<int *>(data) = code;
}

void other_callback(int, void *, void *data, TunelarkPlayer *) {
  *static_cast<int *>(data) = -1;
}

TEST_F(ClientCore, OnlyTheFirstMessageCallbackCounts) {
  int first = 0, second = 0;
  tunelark_set_message_callback(client, record_message, &first);
  tunelark_set_message_callback(client, other_callback, &second);
  tunelark_player_send_message(client->player, 3003, nullptr);
  EXPECT_EQ(first, 3003);
  EXPECT_EQ(second, 0);
}

TEST_F(ClientCore, ErrorMapping) {
  struct Case {
    const char *name;
    int error;
    int errnum;
    const char *code;
    const char *text;
    TunelarkError expected;
  };
  const Case cases[] = {
      {"success", SOAP_OK, 0, nullptr, nullptr, TUNELARK_ERROR_NONE},
      {"expired", SOAP_FAULT, 0, "ns1:com.service.MemberAccountExpirationException", nullptr, TUNELARK_ERROR_EXPIRED},
      {"no content", SOAP_SVR_FAULT, 0, "x.NoContentFoundException", nullptr, TUNELARK_ERROR_NO_CONTENT},
      {"other exception", SOAP_FAULT, 0, "a.b.IllegalArgumentException", nullptr, TUNELARK_ERROR_UNKNOWN},
      {"name before the last dot only", SOAP_FAULT, 0, "NoContentFoundException.Other", nullptr,
       TUNELARK_ERROR_UNKNOWN},
      {"no dot, no errno", SOAP_FAULT, 0, "SOAP-ENV:Server", nullptr, TUNELARK_ERROR_NETWORK},
      {"no dot, errno", SOAP_FAULT, EIO, "SOAP-ENV:Server", nullptr, TUNELARK_ERROR_UNKNOWN},
      {"missing code", SOAP_SVR_FAULT, 0, nullptr, nullptr, TUNELARK_ERROR_NETWORK},
      {"tcp", SOAP_TCP_ERROR, ECONNREFUSED, nullptr, nullptr, TUNELARK_ERROR_NETWORK},
      {"http", SOAP_HTTP_ERROR, 0, nullptr, nullptr, TUNELARK_ERROR_NETWORK},
      {"tls revoked", SOAP_SSL_ERROR, 0, nullptr,
       "SSL_ERROR_SSL\nerror:0A000414:SSL routines::sslv3 alert certificate revoked\n", TUNELARK_ERROR_UPGRADE},
      {"tls expired", SOAP_SSL_ERROR, 0, nullptr,
       "SSL_ERROR_SSL\nerror:0A000415:SSL routines::sslv3 alert certificate expired\n", TUNELARK_ERROR_UPGRADE},
      {"tls other alert", SOAP_SSL_ERROR, 0, nullptr,
       "SSL_ERROR_SSL\nerror:0A000416:SSL routines::sslv3 alert certificate unknown\n", TUNELARK_ERROR_NETWORK},
      {"tls old form", SOAP_SSL_ERROR, 0, nullptr, "error:14094415:lib(20):func(148):reason(1045)",
       TUNELARK_ERROR_UPGRADE},
      {"tls old form other", SOAP_SSL_ERROR, 0, nullptr, "reason(1046)", TUNELARK_ERROR_NETWORK},
      {"tls reason 0", SOAP_SSL_ERROR, 0, nullptr, "reason(0)", TUNELARK_ERROR_NETWORK},
      {"tls no text", SOAP_SSL_ERROR, 0, nullptr, nullptr, TUNELARK_ERROR_NETWORK},
      {"eof, no errno", SOAP_EOF, 0, nullptr, nullptr, TUNELARK_ERROR_NETWORK},
      {"eof, errno", SOAP_EOF, EPIPE, nullptr, nullptr, TUNELARK_ERROR_UNKNOWN},
      {"type", SOAP_TYPE, 0, nullptr, nullptr, TUNELARK_ERROR_NETWORK},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TunelarkSoapCall call(*client->account_soap);
    struct soap *soap = call.get();
    soap->error = c.error;
    soap->errnum = c.errnum;
    *soap_faultcode(soap) = c.code;
    *soap_faultstring(soap) = c.text;
    EXPECT_EQ(tunelark_soap_error_code(soap), c.expected);
  }
}

TEST_F(ClientCore, FaultPrinterPrintsNothingAndFillsAMissingCode) {
  char *text = nullptr;
  size_t size = 0;
  FILE *stream = open_memstream(&text, &size);
  {
    TunelarkSoapCall call(*client->account_soap);
    call.get()->error = SOAP_TCP_ERROR;
    *soap_faultcode(call.get()) = nullptr;
    tunelark_soap_print_fault(call.get(), stream);
    ASSERT_NE(*soap_faultcode(call.get()), nullptr);
    EXPECT_STRNE(*soap_faultcode(call.get()), "");
  }
  tunelark_soap_print_fault(nullptr, stream);
  std::fclose(stream);
  EXPECT_STREQ(text, "Error: soap struct not initialized\n");
  std::free(text);
}

TEST_F(ClientCore, TransportErrorsFromRealExchanges) {
  std::string refused;
  {
    FakeService gone;
    refused = gone.url("/account", "127.0.0.1");
  }
  EXPECT_EQ(call_and_map(*client->account_soap, refused), TUNELARK_ERROR_NETWORK);

  FakeService plain;
  plain.set_default(tunelark::test::HttpResponse{.status = 404, .content_type = "text/html", .body = "<p>no</p>"});
  EXPECT_EQ(call_and_map(*client->account_soap, plain.url("/account")), TUNELARK_ERROR_NETWORK);

  struct AlertCase {
    TlsAlert alert;
    TunelarkError expected;
  };
  const AlertCase alerts[] = {
      {TlsAlert::certificate_revoked, TUNELARK_ERROR_UPGRADE},
      {TlsAlert::certificate_expired, TUNELARK_ERROR_UPGRADE},
      {static_cast<TlsAlert>(40), TUNELARK_ERROR_NETWORK},  // handshake_failure
  };
  for (const AlertCase &c : alerts) {
    SCOPED_TRACE(int(c.alert));
    AlertServer server(c.alert);
    EXPECT_EQ(call_and_map(*client->account_soap, "https://localhost:" + std::to_string(server.port()) + "/account"),
              c.expected);
    EXPECT_EQ(server.hello_count(), 1u);
  }
}

// The host is checked against the subjectAltName names alone when there are any: a certificate
// for other names whose CN happens to be the host's is refused too.
TEST_F(ClientCore, TlsRefusesAnotherHostOrAnotherAuthorityBeforeSending) {
  for (const tunelark::test::CertificateFiles *identity :
       {&certificates.other_host, &certificates.localhost_cn_only, &certificates.unrelated_localhost}) {
    FakeService server(*identity);
    server.set_default(tunelark::test::soap_response(""));
    EXPECT_EQ(call_and_map(*client->account_soap, server.url("/account", "localhost")), TUNELARK_ERROR_NETWORK);
    EXPECT_EQ(server.request_count(), 0u);
  }
  // The same call to the right server gets through.
  service->set_default(tunelark::test::soap_response(""));
  call_and_map(*client->account_soap, service->url("/account", "localhost"));
  EXPECT_EQ(service->request_count(), 1u);
}

// A service given by its address is checked against the certificate's addresses (IPv4 and IPv6),
// as one given by its name is against its names: a certificate that names the address is
// taken, one that names another address or only a name is refused before any request.
TEST_F(ClientCore, TlsChecksAnAddressAgainstTheCertificatesAddresses) {
  struct Case {
    const tunelark::test::CertificateFiles *identity;
    const char *host;
    bool taken;
  };
  const Case cases[] = {
      {&certificates.localhost, "127.0.0.1", true},
      {&certificates.localhost, "[::1]", true},
      {&certificates.another_address, "127.0.0.1", false},
      {&certificates.other_host, "127.0.0.1", false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.host) + (c.identity == &certificates.localhost ? " localhost" : " other"));
    FakeService server(*c.identity);
    server.set_default(tunelark::test::soap_response(""));
    const TunelarkError result = call_and_map(*client->account_soap, server.url("/account", c.host));
    EXPECT_EQ(server.request_count(), c.taken ? 1u : 0u) << result;
  }
}

// The seven contexts by name, for messages.
struct NamedContext {
  const char *name;
  TunelarkSoap *soap;
};

std::vector<NamedContext> all_contexts(TunelarkClient *client) {
  return {{"account", client->account_soap.get()},   {"library", client->library_soap.get()},
          {"metadata", client->metadata_soap.get()}, {"metadata2", client->metadata2_soap.get()},
          {"player", client->player_soap.get()},     {"metering", client->metering_soap.get()},
          {"search", client->search_soap.get()}};
}

// Sign-in sets the proxy on the browse worker while a change may set it from elsewhere: the two
// never tear the stored settings, and every context ends with the same ones.
TEST_F(ClientCore, ProxySetFromTwoThreadsStaysWhole) {
  auto setter = [this](const char *host, const char *user) {
    for (int i = 0; i < 200; i++)
      tunelark_set_proxy(client, host, 8000 + i % 7, user, "password");
  };
  std::thread first(setter, "first-proxy.example.invalid", "a-rather-long-user-name-for-reallocation");
  std::thread second(setter, "p2", nullptr);
  first.join();
  second.join();
  const char *host = client->proxy.host->c_str();
  for (const NamedContext &context : all_contexts(client)) {
    SCOPED_TRACE(context.name);
    EXPECT_STREQ(context.soap->context()->proxy_host, host);
    EXPECT_EQ(context.soap->context()->proxy_port, client->proxy.port);
  }
}

TEST_F(ClientCore, ProxyReachesEveryContext) {
  const std::string endpoint = "http://catalogue.tunelark.invalid/library/services/TunelarkDirectLibrary";
  FakeService first_proxy, second_proxy;
  first_proxy.set_default(tunelark::test::soap_response(""));
  second_proxy.set_default(tunelark::test::soap_response(""));

  tunelark_set_proxy(client, "127.0.0.1", first_proxy.port(), nullptr, nullptr);
  tunelark_set_proxy(client, "127.0.0.1", second_proxy.port(), "proxyuser", "proxypass");
  for (const NamedContext &context : all_contexts(client))
    call_and_map(*context.soap, endpoint);
  EXPECT_EQ(first_proxy.request_count(), 0u);
  ASSERT_EQ(second_proxy.request_count(), 7u);
  for (const tunelark::test::HttpRequest &request : second_proxy.requests()) {
    EXPECT_EQ(request.target, endpoint);
    // "proxyuser:proxypass" in base64.
    EXPECT_EQ(request.header("Proxy-Authorization"), "Basic cHJveHl1c2VyOnByb3h5cGFzcw==");
  }

  // No host: no proxy, every context goes straight to the endpoint; the port is kept.
  tunelark_set_proxy(client, nullptr, 3128, nullptr, nullptr);
  EXPECT_EQ(client->proxy.port, 3128);
  FakeService direct;
  direct.set_default(tunelark::test::soap_response(""));
  for (const NamedContext &context : all_contexts(client)) {
    SCOPED_TRACE(context.name);
    EXPECT_EQ(context.soap->context()->proxy_host, nullptr);
    call_and_map(*context.soap, direct.url("/direct"));
  }
  ASSERT_EQ(direct.request_count(), 7u);
  for (const tunelark::test::HttpRequest &request : direct.requests())
    EXPECT_EQ(request.target, "/direct");
  EXPECT_EQ(second_proxy.request_count(), 7u);
}

// Kept-alive connections: every context keeps its connection between calls, notices one that the
// server closed before it sends, and never sends a call twice.
class KeptConnections : public ClientFixture {
 protected:
  void SetUp() override {
    ClientFixture::SetUp();
    service->on_operation("getAccountProperties", answer);
  }

  // A call on the account context to the fake service.
  TunelarkError call() { return call_and_map(*client->account_soap, service->url("/account", "localhost")); }

  const tunelark::test::HttpResponse answer = tunelark::test::soap_response(
      "<a:getAccountPropertiesResponse xmlns:a=\"urn:tunelarkdirectaccountmgmt\"><r><userName>member</userName></r>"
      "</a:getAccountPropertiesResponse>");
};

TEST_F(KeptConnections, TenCallsTakeOneConnection) {
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ(call(), TUNELARK_ERROR_NONE);
  EXPECT_EQ(service->connection_count(), 1u);
  EXPECT_EQ(service->request_count(), 10u);
  EXPECT_EQ(service->full_handshake_count(), 1u);
}

TEST_F(KeptConnections, AConnectionTheServiceClosedIsReopenedForTheNextCall) {
  ASSERT_EQ(call(), TUNELARK_ERROR_NONE);
  // The service's thread goes back to waiting for a request just after it answered.
  unsigned closed = 0;
  for (int i = 0; i < 500 && closed == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    closed = service->close_idle_connections();
  }
  ASSERT_EQ(closed, 1u);
  for (int i = 0; i < 500 && service->open_connection_count() > 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  EXPECT_EQ(call(), TUNELARK_ERROR_NONE);
  EXPECT_EQ(call(), TUNELARK_ERROR_NONE);
  EXPECT_EQ(service->connection_count(), 2u);
  EXPECT_EQ(service->request_count(), 3u);
}

TEST_F(KeptConnections, AServiceWithoutKeepAliveGetsAConnectionPerCall) {
  service->set_keep_alive(false);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(call(), TUNELARK_ERROR_NONE);
  EXPECT_EQ(service->connection_count(), 3u);
  EXPECT_EQ(service->request_count(), 3u);
}

// A kept connection cut off in the middle of an answer fails that call, which is not sent again;
// the next call takes a new connection.
TEST_F(KeptConnections, AnAnswerCutOffFailsItsCallOnce) {
  ASSERT_EQ(call(), TUNELARK_ERROR_NONE);
  tunelark::test::HttpResponse cut = answer;
  cut.close_after = cut.body.size() / 2;
  service->on_operation("getAccountProperties", cut);
  EXPECT_EQ(call(), TUNELARK_ERROR_NETWORK);
  EXPECT_EQ(service->request_count(), 2u);
  service->on_operation("getAccountProperties", answer);
  EXPECT_EQ(call(), TUNELARK_ERROR_NONE);
  EXPECT_EQ(service->request_count(), 3u);
  EXPECT_EQ(service->connection_count(), 2u);
}

// A call that fails halfway through its answer (a value over the bound) leaves the rest of that
// answer behind; the next call must not read on from it.
TEST_F(KeptConnections, ACallFailedHalfwayLeavesNothingForTheNext) {
  service->on_operation("getAccountProperties",
                        tunelark::test::soap_response("<a:getAccountPropertiesResponse "
                                                      "xmlns:a=\"urn:tunelarkdirectaccountmgmt\"><r><userName>" +
                                                      std::string(std::size_t(2) << 20, 'x') +
                                                      "</userName></r></a:getAccountPropertiesResponse>"));
  EXPECT_NE(call(), TUNELARK_ERROR_NONE);
  service->on_operation("getAccountProperties", answer);
  EXPECT_EQ(call(), TUNELARK_ERROR_NONE);
  EXPECT_EQ(service->request_count(), 2u);
}

// A connection kept through one proxy is not used once another proxy is set.
TEST_F(KeptConnections, AProxyChangeTakesANewConnection) {
  const std::string endpoint = "http://catalogue.tunelark.invalid/account";
  FakeService first_proxy, second_proxy;
  for (FakeService *proxy : {&first_proxy, &second_proxy})
    proxy->on_operation("getAccountProperties", answer);
  tunelark_set_proxy(client, "127.0.0.1", first_proxy.port(), nullptr, nullptr);
  EXPECT_EQ(call_and_map(*client->account_soap, endpoint), TUNELARK_ERROR_NONE);
  tunelark_set_proxy(client, "127.0.0.1", second_proxy.port(), nullptr, nullptr);
  EXPECT_EQ(call_and_map(*client->account_soap, endpoint), TUNELARK_ERROR_NONE);
  EXPECT_EQ(first_proxy.request_count(), 1u);
  EXPECT_EQ(second_proxy.request_count(), 1u);
}

// A kept connection is closed once it has been idle for the limit (shortened by its setting),
// with no further call: here one to the service, then half a second later one to another
// service (kept while the first one's time comes, unless the machine is very slow), each closed
// at its own time and not before it.
TEST_F(KeptConnections, AnIdleConnectionIsClosedAtTheLimitWithoutACall) {
  tunelark_destroy(client);
  TunelarkSettings settings = test_settings(certificates, service->url("", "localhost"));
  settings.kept_idle_seconds = "2";
  tunelark_settings_install(settings);
  client = tunelark_init();
  ASSERT_NE(client, nullptr);
  FakeService other(certificates.localhost);
  other.set_default(answer);
  using Clock = std::chrono::steady_clock;
  const Clock::time_point first_kept = Clock::now();  // kept later than this
  ASSERT_EQ(call(), TUNELARK_ERROR_NONE);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const Clock::time_point second_kept = Clock::now();
  ASSERT_EQ(call_and_map(*client->account_soap, other.url("/account", "localhost")), TUNELARK_ERROR_NONE);
  for (auto [server, kept] : {std::pair{service.get(), first_kept}, std::pair{&other, second_kept}}) {
    for (int i = 0; i < 2000 && server->open_connection_count() > 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(server->open_connection_count(), 0u);
    EXPECT_GE(Clock::now() - kept, std::chrono::seconds(2));
  }
  EXPECT_EQ(client->pool->kept_count(), 0u);
  EXPECT_EQ(service->connection_count(), 1u);
  EXPECT_EQ(other.connection_count(), 1u);
}

// A call under way at a proxy change ends the old way and then closes its connection: kept under
// the old way's key, no call would take it, and it would stay open there.
TEST_F(KeptConnections, ACallUnderWayAtAProxyChangeClosesItsConnectionAtItsEnd) {
  const std::string endpoint = "http://catalogue.tunelark.invalid/account";
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  FakeService old_proxy, new_proxy;
  old_proxy.on_operation("getAccountProperties", [&, released](const tunelark::test::HttpRequest &) {
    released.wait_for(std::chrono::seconds(10));
    return answer;
  });
  tunelark_set_proxy(client, "127.0.0.1", old_proxy.port(), nullptr, nullptr);
  std::jthread caller([&] { EXPECT_EQ(call_and_map(*client->account_soap, endpoint), TUNELARK_ERROR_NONE); });
  ASSERT_TRUE(old_proxy.wait_for_requests(1, std::chrono::seconds(10)));
  tunelark_set_proxy(client, "127.0.0.1", new_proxy.port(), nullptr, nullptr);
  release.set_value();
  caller.join();
  EXPECT_EQ(client->pool->kept_count(), 0u);
  for (int i = 0; i < 500 && old_proxy.open_connection_count() > 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(old_proxy.open_connection_count(), 0u);
}

// A call can be ended at every stage of opening its connection: while its connect waits for an
// answer to its SYN, and while its TLS handshake waits for the server, on the search context
// (bounded by 34 s) as on any other.
TEST_F(KeptConnections, AbortEndsAConnectOrAHandshakeUnderWay) {
  using tunelark::test::SilentPort;
  struct Case {
    const char *name;
    SilentPort::Stage stage;
    std::unique_ptr<TunelarkSoap> TunelarkClient::*soap;
  };
  const Case cases[] = {
      {"connect, search", SilentPort::Stage::connect, &TunelarkClient::search_soap},
      {"connect, account", SilentPort::Stage::connect, &TunelarkClient::account_soap},
      {"handshake, search", SilentPort::Stage::handshake, &TunelarkClient::search_soap},
      {"handshake, account", SilentPort::Stage::handshake, &TunelarkClient::account_soap},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    tunelark_destroy(client);
    client = tunelark_init();
    ASSERT_NE(client, nullptr);
    SilentPort silent(c.stage);
    const std::string endpoint = "https://127.0.0.1:" + std::to_string(silent.port()) + "/account";
    std::promise<TunelarkError> held;
    std::jthread caller([&] { held.set_value(call_and_map(*(client->*c.soap), endpoint)); });
    std::future<TunelarkError> outcome = held.get_future();
    ASSERT_EQ(outcome.wait_for(std::chrono::milliseconds(500)), std::future_status::timeout);
    const auto aborted = std::chrono::steady_clock::now();
    tunelark_abort_calls(client);
    ASSERT_EQ(outcome.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_LT(std::chrono::steady_clock::now() - aborted, std::chrono::seconds(1));
    EXPECT_EQ(outcome.get(), TUNELARK_ERROR_NETWORK);
    caller.join();
  }
}

// A name whose resolution never ends (the name service does not answer), asked for by two calls
// at once on two contexts, which wait for one question per address family: abort ends both at
// once, a connectivity change leaves the resolutions behind and both ask again at once on the new
// network (nothing of the request went) with one new question per family, and the calls' own
// whole bound (shortened here to 6 s) ends them, not the connect time-out (4 s); the client goes
// without waiting for the resolutions, which finish later on their own and free their answers
// (LeakSanitizer at exit). The
// aims are 100 ms for an ended call and 1 s for the client's end; the bounds here leave room for
// a loaded machine, against a wait without end.
TEST_F(KeptConnections, ACallLeavesANameBeingResolvedBehind) {
  using namespace std::chrono_literals;
  using tunelark::test::unanswered_questions_held;
  struct Case {
    const char *name;
    void (*end)(TunelarkClient *);  // NULL: the calls' own bound ends them
    // Nothing of the request went, so the calls go once more on the new network: they ask for
    // the name again at once, and an abort then ends them.
    bool asks_again;
  };
  const Case cases[] = {
      {"abort", tunelark_abort_calls, false},
      {"connectivity change", tunelark_drop_connections, true},
      {"the calls' own bound", nullptr, false},
  };
  const std::string endpoint = std::string("https://account.") + tunelark::test::kUnansweredDomain + "/account";
  // The questions of one resolution of the name: one per address family.
  constexpr int kQuestions = 2;
  int held = 0;
  // Until `count` questions are held, or `bound` passes.
  auto questions_held = [](int count, std::chrono::milliseconds bound) {
    const auto since = std::chrono::steady_clock::now();
    while (unanswered_questions_held() < count && std::chrono::steady_clock::now() - since < bound)
      std::this_thread::sleep_for(1ms);
    return unanswered_questions_held();
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    tunelark_destroy(client);
    client = tunelark_init();
    ASSERT_NE(client, nullptr);
    // The names are the process's: the last case's question, left behind, is not joined.
    client->pool->names().forget();
    std::vector<TunelarkSoap *> uses = {client->account_soap.get(), client->metadata_soap.get()};
    for (TunelarkSoap *use : uses)
      use->context()->transfer_timeout = 6;  // the calls' contexts are copies made from it
    std::vector<std::future<TunelarkError>> outcomes;
    std::vector<std::jthread> callers;
    for (TunelarkSoap *use : uses) {
      auto result = std::make_shared<std::promise<TunelarkError>>();
      outcomes.push_back(result->get_future());
      callers.emplace_back([&, use, result] { result->set_value(call_and_map(*use, endpoint)); });
    }
    held += kQuestions;
    ASSERT_EQ(questions_held(held, 10s), held);
    // Both calls wait by now, on the one resolution.
    std::this_thread::sleep_for(300ms);
    ASSERT_EQ(unanswered_questions_held(), held);
    auto ended = std::chrono::steady_clock::now();
    if (c.end != nullptr)
      c.end(client);
    if (c.asks_again) {
      held += kQuestions;
      ASSERT_EQ(questions_held(held, 500ms), held) << "not asked again at once";
      std::this_thread::sleep_for(300ms);
      ASSERT_EQ(unanswered_questions_held(), held) << "asked more than once";
      ended = std::chrono::steady_clock::now();
      tunelark_abort_calls(client);
    }
    for (std::future<TunelarkError> &outcome : outcomes)
      ASSERT_EQ(outcome.wait_for(10s), std::future_status::ready);
    const auto took = std::chrono::steady_clock::now() - ended;
    for (std::jthread &caller : callers)
      caller.join();
    if (c.end != nullptr) {
      EXPECT_LT(took, 500ms);
    } else {
      EXPECT_GT(took, 4500ms);
    }
    for (std::future<TunelarkError> &outcome : outcomes)
      EXPECT_EQ(outcome.get(), TUNELARK_ERROR_NETWORK);
  }
  const auto destroying = std::chrono::steady_clock::now();
  tunelark_destroy(client);
  client = nullptr;
  EXPECT_LT(std::chrono::steady_clock::now() - destroying, 1s);
  EXPECT_EQ(unanswered_questions_held(), held);
  tunelark::test::answer_unanswered_names();
  for (int i = 0; i < 1000 && unanswered_questions_held() > 0; ++i)
    std::this_thread::sleep_for(10ms);
  EXPECT_EQ(unanswered_questions_held(), 0);
}

// Names as a name service answers them whose first server drops queries: each question is
// answered late (the C library asks the next server after 5 s). The service closes every
// connection after its answer, so that each call opens one of its own and needs the address.
// The names are the process's: the kept ones are forgotten first, as a change of connectivity
// does. The test's name service answers "localhost" with its IPv4 address alone (the IPv6
// question: no address): the test's network has no name server, so the C library's IPv6 answer
// would be a failure, which every call asks again.
class LateNames : public KeptConnections {
 protected:
  void SetUp() override {
    KeptConnections::SetUp();
    service->set_keep_alive(false);
    tunelark_drop_connections(client);
    tunelark::test::answer_name("localhost", "127.0.0.1");
  }
  void TearDown() override {
    tunelark::test::delay_name("", std::chrono::milliseconds(0));
    tunelark::test::fail_name("", 0);
    tunelark::test::answer_name("localhost", "");
    KeptConnections::TearDown();
  }

  // The account service, plain, on a server of its own whose address names `name`, which the
  // test's name service answers as the test says; the name's answer is forgotten when it goes.
  class NamedService {
   public:
    NamedService(std::string name, const tunelark::test::HttpResponse &answer) : name_(std::move(name)) {
      service_.on_operation("getAccountProperties", answer);
    }
    ~NamedService() { tunelark::test::answer_name(name_, ""); }
    NamedService(const NamedService &) = delete;
    NamedService &operator=(const NamedService &) = delete;
    int port() { return service_.port(); }
    std::string endpoint() { return "http://" + name_ + ":" + std::to_string(service_.port()) + "/account"; }

   private:
    const std::string name_;
    FakeService service_;
  };
};

// Two calls at once wait for a name answered after 5 s, past their 4-s connect time-out, within
// their own bound, on one question per address family, and succeed; the next call, right after,
// takes the kept answers at once. One question per family in all.
TEST_F(LateNames, CallsWaitForALateNameOnOneQuestionAndTheNextTakesItsAnswer) {
  using namespace std::chrono_literals;
  tunelark::test::delay_name("localhost", 5s);
  std::future<TunelarkError> beside = std::async(std::launch::async, [this] { return call(); });
  EXPECT_EQ(call(), TUNELARK_ERROR_NONE);
  EXPECT_EQ(beside.get(), TUNELARK_ERROR_NONE);
  const auto next = std::chrono::steady_clock::now();
  EXPECT_EQ(call(), TUNELARK_ERROR_NONE);
  EXPECT_LT(std::chrono::steady_clock::now() - next, 1s);
  EXPECT_EQ(tunelark::test::delayed_questions(), 2);
  EXPECT_EQ(service->connection_count(), 3u);
}

// A call that gave up on a late name (its whole bound shortened to 1 s here) leaves the
// resolutions to their threads, and the answers that come after serve the next call at once.
TEST_F(LateNames, AnAnswerThatComesAfterItsCallGaveUpServesTheNext) {
  using namespace std::chrono_literals;
  tunelark::test::delay_name("localhost", 2s);
  client->account_soap->context()->transfer_timeout = 1;  // the calls' contexts are copies made from it
  EXPECT_EQ(call(), TUNELARK_ERROR_NETWORK);
  std::this_thread::sleep_for(2s);
  const auto next = std::chrono::steady_clock::now();
  EXPECT_EQ(call(), TUNELARK_ERROR_NONE);
  EXPECT_LT(std::chrono::steady_clock::now() - next, 1s);
  EXPECT_EQ(tunelark::test::delayed_questions(), 2);
}

// A kept answer serves the calls that follow until a change of connectivity (the network came
// or went) or its lifetime ends it: the next call asks the name service again, once per address
// family.
TEST_F(LateNames, AKeptNameIsForgottenAtAChangeOfConnectivityAndAtItsLifetime) {
  using namespace std::chrono_literals;
  struct Case {
    const char *name;
    void (*meanwhile)(TunelarkClient *);
    int questions;
  };
  const Case cases[] = {
      {"nothing", [](TunelarkClient *) {}, 0},
      {"the network came", tunelark_drop_connections, 2},
      {"the network went", tunelark_lose_connections, 2},
      // Last: the lifetime stays short until the test ends.
      {"its lifetime",
       [](TunelarkClient *client) {
         client->pool->names().set_lifetime(100ms);
         std::this_thread::sleep_for(200ms);
       },
       2},
  };
  tunelark::test::delay_name("localhost", 0ms);  // counted, answered at once
  const tunelark::test::ScopeEnd lifetime(
      [lifetime = client->pool->names().lifetime()] { TunelarkConnectionPool::names().set_lifetime(lifetime); });
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(call(), TUNELARK_ERROR_NONE);
    const int asked = tunelark::test::delayed_questions();
    c.meanwhile(client);
    EXPECT_EQ(call(), TUNELARK_ERROR_NONE);
    EXPECT_EQ(tunelark::test::delayed_questions() - asked, c.questions);
  }
}

// A host that moved: its kept address refuses connections now, and its name answers the new
// one. At most the first call after the move fails, on the kept address, which it forgets; the
// next asks for the name again (a question per address family) and succeeds. The old address is
// a relay to the service on another loopback address, at the service's port.
TEST_F(LateNames, AHostThatMovedIsAskedForAgainOnceItsKeptAddressRefuses) {
  using namespace std::chrono_literals;
  const std::string name = "moving.tunelark.test";
  NamedService plain(name, answer);
  auto old_home = std::make_unique<tunelark::test::LinkProxy>(0ms, tunelark::test::LinkProxy::Mode::relay, "127.0.0.2",
                                                              plain.port());
  old_home->set_target(plain.port());
  tunelark::test::answer_name(name, "127.0.0.2");
  // Counted; the IPv4 question answered 200 ms late, so that the IPv6 answer (none, at once) is in
  // when the host moves: a question still under way then would be joined, not asked again.
  tunelark::test::delay_name(name, 200ms, AF_INET);
  const std::string endpoint = plain.endpoint();
  ASSERT_EQ(call_and_map(*client->account_soap, endpoint), TUNELARK_ERROR_NONE);
  ASSERT_EQ(old_home->connection_count(), 1u);

  old_home.reset();
  tunelark::test::answer_name(name, "127.0.0.1");
  call_and_map(*client->account_soap, endpoint);
  EXPECT_EQ(call_and_map(*client->account_soap, endpoint), TUNELARK_ERROR_NONE);
  EXPECT_EQ(tunelark::test::delayed_questions(), 4);
}

// A name with IPv4 addresses alone, whose IPv6 question is answered at once and its IPv4 one 2 s
// later: a call that comes while the IPv4 question is under way joins it and keeps the IPv6
// answer without addresses rather than ask again, and the call after both answered asks nothing.
// One question per family in all.
TEST_F(LateNames, AFamilyAnsweredWithoutAddressesIsKeptWhileTheOtherIsAsked) {
  using namespace std::chrono_literals;
  const std::string name = "ipv4-late.tunelark.test";
  NamedService plain(name, answer);
  tunelark::test::answer_name(name, "127.0.0.1");
  tunelark::test::delay_name(name, 2s, AF_INET);
  const std::string endpoint = plain.endpoint();
  std::future<TunelarkError> first =
      std::async(std::launch::async, [&] { return call_and_map(*client->account_soap, endpoint); });
  std::this_thread::sleep_for(1s);  // the IPv6 answer is in, the IPv4 one 1 s away
  EXPECT_EQ(call_and_map(*client->account_soap, endpoint), TUNELARK_ERROR_NONE);
  EXPECT_EQ(first.get(), TUNELARK_ERROR_NONE);
  EXPECT_EQ(call_and_map(*client->account_soap, endpoint), TUNELARK_ERROR_NONE);
  EXPECT_EQ(tunelark::test::delayed_questions(), 2);
}

// Answers that tell nothing of the host's addresses are not kept: once the name service answers
// again, the next call asks again and connects as soon as it answers.
// - An IPv4 question failed (EAI_AGAIN: a server failure) and the IPv6 one unanswered, as where a
//   name service fails one family for a moment and is slow with the other: the next call asks
//   for IPv4 again and joins the IPv6 question under way (3 questions in all). The failure, once
//   kept, made it wait for the IPv6 answer past its whole bound.
// - Neither family with an address (EAI_NONAME for both): the name has none, for now, and the
//   next call asks for both again (4 questions).
// The calls' whole bound is 3 s here. The next call's bound, 1 s, is "at once": each question it
// asks is answered at once, and it waits for nothing else but the 50-ms resolution delay.
TEST_F(LateNames, AFailureToAnswerOrANameWithoutAddressesIsAskedAgain) {
  using namespace std::chrono_literals;
  struct Case {
    const char *name;
    int error;
    int family;  // whose questions fail with `error`; AF_UNSPEC: both
    bool ipv6_unanswered;
    int questions;
  };
  const Case cases[] = {
      {"ipv4-failed.tunelark.test", EAI_AGAIN, AF_INET, true, 3},
      {"no-address.tunelark.test", EAI_NONAME, AF_UNSPEC, false, 4},
  };
  client->account_soap->context()->transfer_timeout = 3;  // the calls' contexts are copies made from it
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    NamedService plain(c.name, answer);
    tunelark::test::answer_name(c.name, "127.0.0.1");
    tunelark::test::delay_name(c.name, 0ms);  // counted, answered at once
    tunelark::test::fail_name(c.name, c.error, c.family);
    std::optional<tunelark::test::UnansweredIpv6> unanswered;
    if (c.ipv6_unanswered)
      unanswered.emplace(c.name);
    const std::string endpoint = plain.endpoint();
    std::future<TunelarkError> first =
        std::async(std::launch::async, [&] { return call_and_map(*client->account_soap, endpoint); });
    // Its questions asked, failed at once or held; the next call comes a second later.
    for (int i = 0; i < 1000 && tunelark::test::delayed_questions() < 2; ++i)
      std::this_thread::sleep_for(10ms);
    ASSERT_EQ(tunelark::test::delayed_questions(), 2);
    std::this_thread::sleep_for(1s);
    tunelark::test::fail_name("", 0);
    const auto next = std::chrono::steady_clock::now();
    EXPECT_EQ(call_and_map(*client->account_soap, endpoint), TUNELARK_ERROR_NONE);
    EXPECT_LT(std::chrono::steady_clock::now() - next, 1s);
    EXPECT_EQ(first.get(), TUNELARK_ERROR_NETWORK);
    EXPECT_EQ(tunelark::test::delayed_questions(), c.questions);
  }
}

// A name whose IPv6 questions go unanswered (a network whose name service or router drops AAAA
// questions): a call goes on with its IPv4 answer, and so does the next, which joins the IPv6
// question under way rather than asking again. The bound is the user's (2 s), far below the C
// library's time-outs for the unanswered question.
TEST_F(LateNames, ANameWhoseIPv6QuestionsGoUnansweredHoldsNoCallUp) {
  using namespace std::chrono_literals;
  const std::string name = "ipv4-only.tunelark.test";
  NamedService plain(name, answer);
  tunelark::test::answer_name(name, "127.0.0.1");
  const tunelark::test::UnansweredIpv6 unanswered(name);
  const std::string endpoint = plain.endpoint();
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(call_and_map(*client->account_soap, endpoint), TUNELARK_ERROR_NONE);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
  }
  EXPECT_EQ(tunelark::test::unanswered_questions_held(), 1);
}

// A name's IPv6 answer that comes just after its IPv4 one (within the 50-ms resolution delay)
// comes in the same list, so the connect tries IPv6 first, as a host with both would have it;
// one that comes later leaves the connect to IPv4 alone. The IPv4 address is a relay to the
// service on another loopback address, so that its connections can be counted.
TEST_F(LateNames, AnIPv6AnswerJustAfterTheIPv4OneIsTriedFirst) {
  using namespace std::chrono_literals;
  const std::string name = "both.tunelark.test";
  NamedService plain(name, answer);
  tunelark::test::LinkProxy ipv4(0ms, tunelark::test::LinkProxy::Mode::relay, "127.0.0.2", plain.port());
  ipv4.set_target(plain.port());
  tunelark::test::answer_name(name, std::vector<std::string>{"::1", "127.0.0.2"});
  const tunelark::test::ScopeEnd undelayed([] { tunelark::test::delay_name("", 0ms); });
  struct Case {
    std::chrono::milliseconds ipv6_later;
    unsigned ipv4_connections;
  };
  for (const Case c : {Case{15ms, 0}, Case{300ms, 1}}) {
    SCOPED_TRACE(c.ipv6_later.count());
    client->pool->close_kept();  // the call opens a connection, after asking for the name
    TunelarkConnectionPool::names().forget();
    tunelark::test::delay_name(name, c.ipv6_later, AF_INET6);
    const unsigned before = ipv4.connection_count();
    EXPECT_EQ(call_and_map(*client->account_soap, plain.endpoint()), TUNELARK_ERROR_NONE);
    EXPECT_EQ(ipv4.connection_count() - before, c.ipv4_connections);
  }
}

// A client that is going away ends the calls under way at once, whatever the service does, and
// sends nothing more.
TEST_F(KeptConnections, AbortEndsTheCallUnderWayAndEveryLaterOne) {
  ASSERT_EQ(call(), TUNELARK_ERROR_NONE);  // a kept connection, which abort must reach too
  service->on_operation("getAccountProperties", [this](const tunelark::test::HttpRequest &) {
    auto response = answer;
    response.delay = std::chrono::seconds(30);
    return response;
  });
  std::promise<TunelarkError> held;
  std::jthread caller([&] { held.set_value(call()); });
  ASSERT_TRUE(service->wait_for_requests(2, std::chrono::seconds(20)));
  const auto aborted = std::chrono::steady_clock::now();
  tunelark_abort_calls(client);
  std::future<TunelarkError> outcome = held.get_future();
  // Done, one way or the other, long before the call's own bounds (4 s a receive, 20 s in all).
  ASSERT_EQ(outcome.wait_for(std::chrono::seconds(3)), std::future_status::ready);
  EXPECT_LT(std::chrono::steady_clock::now() - aborted, std::chrono::seconds(3));
  EXPECT_EQ(outcome.get(), TUNELARK_ERROR_NETWORK);
  caller.join();
  for (TunelarkSoap *soap : {client->account_soap.get(), client->metadata_soap.get()})
    EXPECT_EQ(call_and_map(*soap, service->url("/account", "localhost")), TUNELARK_ERROR_NETWORK);
  EXPECT_EQ(service->request_count(), 2u);
  EXPECT_EQ(service->connection_count(), 1u);
}

// New connections of any context resume with the tickets the service gave, each ticket offered
// by one connection only (a ticket offered twice links the connections, and a server may refuse
// it); no ticket goes to another service, nor to anyone after the member signs out.
TEST_F(KeptConnections, EachTicketIsOfferedOnceAndNoneOutlivesTheSignOut) {
  const std::string endpoint = service->url("/account", "localhost");
  // Calls held at the service until all four are in, so that each needs a connection of its own.
  std::atomic<int> arrived{0};
  service->on_operation("getAccountProperties", [&](const tunelark::test::HttpRequest &) {
    ++arrived;
    for (int i = 0; i < 500 && arrived % 4 != 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return answer;
  });
  auto four_at_once = [&] {
    std::vector<std::thread> callers;
    for (TunelarkSoap *soap : {client->metadata_soap.get(), client->player_soap.get(), client->search_soap.get(),
                               client->library_soap.get()})
      callers.emplace_back([soap, &endpoint] { call_and_map(*soap, endpoint); });
    for (std::thread &caller : callers)
      caller.join();
  };
  arrived = 3;  // the first call goes alone
  ASSERT_EQ(call(), TUNELARK_ERROR_NONE);
  arrived = 0;
  four_at_once();
  ASSERT_EQ(service->request_count(), 5u);
  std::set<std::uint64_t> tickets;
  for (const tunelark::test::HttpRequest &request : service->requests()) {
    if (request.tls_resumed) {
      EXPECT_NE(request.tls_ticket, 0u);
      EXPECT_TRUE(tickets.insert(request.tls_ticket).second) << "ticket " << request.tls_ticket << " offered twice";
    }
  }
  EXPECT_GE(tickets.size(), 1u);
  EXPECT_EQ(service->resumed_handshake_count() + service->full_handshake_count(), service->connection_count());

  // After the sign-out (the program's: tunelark_clear_logon alone), with a connection kept for
  // the account, every call goes on a new connection, and none resumes a ticket given before it;
  // one given after it may serve again.
  arrived = 3;
  ASSERT_EQ(call(), TUNELARK_ERROR_NONE);
  ASSERT_EQ(client->pool->kept_count(), 1u);
  std::set<unsigned> before;
  for (const tunelark::test::HttpRequest &request : service->requests())
    before.insert(request.connection);
  tunelark_clear_logon(client);
  arrived = 0;
  four_at_once();
  const std::vector<tunelark::test::HttpRequest> requests = service->requests();
  ASSERT_EQ(requests.size(), 10u);
  for (size_t i = 6; i < requests.size(); ++i) {
    EXPECT_FALSE(before.count(requests[i].connection)) << "connection " << requests[i].connection;
    if (requests[i].tls_resumed) {
      EXPECT_FALSE(before.count(service->ticket_origin(requests[i].tls_ticket))) << "ticket " << requests[i].tls_ticket;
    }
  }

  FakeService other(certificates.localhost);
  other.set_default(answer);
  call_and_map(*client->library_soap, other.url("/account", "localhost"));
  EXPECT_EQ(other.request_count(), 1u);
  EXPECT_EQ(other.full_handshake_count(), 1u);
}

}  // namespace
