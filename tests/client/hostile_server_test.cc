// Every call is bounded in memory and in time against servers that never finish their answer:
// an endless text, a small gzip body inflating to far more than any real answer, endless header
// lines and a body trickled a byte at a time.
#include <gtest/gtest.h>
#include <stdsoap2.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>
#include <thread>

#include "soap/accountmgmt/accountmgmt.h"
#include "tests/client/client_fixture.h"
#include "tests/support/http_response.h"

// AddressSanitizer's count of allocated bytes; absent in a build without it.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));

namespace {

using namespace std::chrono_literals;
using tunelark::test::Endless;
using tunelark::test::FakeService;
using tunelark::test::HttpResponse;

// The most the heap may grow during one hostile call: the message bound (16 MiB) with room for
// the runtime's buffers and the parse, far below what the answers below would take unbounded.
constexpr std::size_t kHeapGrowthBound = std::size_t(64) << 20;

// The highest count of allocated bytes seen while `call` runs, above the count before it; 0
// without the sanitizer's allocator.
template <typename Call>
std::size_t heap_growth(Call call) {
  if (__sanitizer_get_current_allocated_bytes == nullptr) {
    call();
    return 0;
  }
  const std::size_t before = __sanitizer_get_current_allocated_bytes();
  std::atomic<std::size_t> peak{before};
  std::atomic<bool> done{false};
  std::thread sampler([&] {
    while (!done) {
      const std::size_t now = __sanitizer_get_current_allocated_bytes();
      if (now > peak)
        peak = now;
      std::this_thread::sleep_for(5ms);
    }
  });
  call();
  done = true;
  sampler.join();
  return peak > before ? peak - before : 0;
}

// An envelope up to the start of a text in the response's result: what follows is that text.
const std::string kResponseStart = [] {
  const std::string envelope = tunelark::test::soap_envelope("@");
  return envelope.substr(0, envelope.find('@')) +
         "<a:getAccountPropertiesResponse xmlns:a=\"urn:tunelarkdirectaccountmgmt\"><r><logon>";
}();

struct Hostile {
  const char *name;
  HttpResponse answer;
};

const Hostile kHostile[] = {
    {"endless text", {.body = kResponseStart, .endless = Endless::body, .endless_limit = std::size_t(512) << 20}},
    {"gzip inflating to 512 MiB",
     {.body = kResponseStart, .gzip = true, .endless = Endless::body, .endless_limit = std::size_t(512) << 20}},
    {"endless header lines", {.endless = Endless::header_lines, .endless_piece = std::string(200, 'h')}},
    {"a byte a second", {.body = kResponseStart, .endless = Endless::body, .endless_interval = 1000ms}},
};

struct ContextCase {
  const char *name;
  std::unique_ptr<TunelarkSoap> TunelarkClient::*soap;
  int timeout;  // seconds per receive, as the client sets it
  int total;    // seconds per call, as the test runs it
};

class HostileServer : public ClientFixture, public ::testing::WithParamInterface<ContextCase> {};

TEST_P(HostileServer, EveryCallEndsWithinItsBounds) {
  TunelarkSoap &soap = *(client->*GetParam().soap);
  {
    TunelarkSoapCall call(soap);
    struct soap *context = call.get();
    ASSERT_EQ(context->recv_timeout, GetParam().timeout);
    ASSERT_GT(context->transfer_timeout, context->recv_timeout);
    ASSERT_EQ(context->recv_maxlength, 16u << 20);
    ASSERT_EQ(context->maxlength, 1l << 20);
    // The context's total (20 s for the account, 90 s for the search) is shortened so that the
    // test ends in reasonable time; the runtime's check is the same whatever the value.
    context->transfer_timeout = GetParam().total;
    // One operation serves for every context: the bounds are the context's, not the service's.
    soap_set_namespaces(context, TunelarkDirectAccountMgmt_namespaces);
  }
  for (const Hostile &hostile : kHostile) {
    FakeService server;
    server.set_default(hostile.answer);
    int error = SOAP_OK;
    const auto start = std::chrono::steady_clock::now();
    const std::size_t growth = heap_growth([&] {
      TunelarkSoapCall call(soap);
      TunelarkDirectAccountMgmt__getAccountPropertiesResponse response{};
      error = soap_call_TunelarkDirectAccountMgmt__getAccountProperties(
          call.get(), server.url("/account").c_str(), nullptr, "ann", "td001", "secret", nullptr, "key", &response);
    });
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_NE(error, SOAP_OK) << hostile.name;
    EXPECT_LT(elapsed, std::chrono::seconds(GetParam().total + 3)) << hostile.name;
    EXPECT_LT(growth, kHeapGrowthBound) << hostile.name;
    server.stop();
  }
}

INSTANTIATE_TEST_SUITE_P(Contexts, HostileServer,
                         ::testing::Values(ContextCase{"account", &TunelarkClient::account_soap, 4, 8},
                                           ContextCase{"search", &TunelarkClient::search_soap, 34, 8}),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
