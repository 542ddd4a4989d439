// GLib's default resolver as the program installs it, asked as GLib's own connect asks it: for
// each address family apart, asynchronously.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "client/glib_resolver.h"
#include "client/name_cache.h"
#include "tests/support/scope_end.h"
#include "tests/support/unanswered_names.h"

namespace {

using namespace std::chrono_literals;

// One asynchronous lookup's answer.
struct Answer {
  bool done = false;
  GList *addresses = nullptr;
  GError *error = nullptr;
};

void answered(GObject *resolver, GAsyncResult *result, gpointer data) {
  auto *answer = static_cast<Answer *>(data);
  answer->addresses = g_resolver_lookup_by_name_with_flags_finish(G_RESOLVER(resolver), result, &answer->error);
  answer->done = true;
}

// Runs `context` until `answer` is done or `bound` passes.
void run_until_done(GMainContext *context, const Answer &answer, std::chrono::milliseconds bound) {
  const auto end = std::chrono::steady_clock::now() + bound;
  while (!answer.done && std::chrono::steady_clock::now() < end) {
    if (!g_main_context_iteration(context, FALSE))
      std::this_thread::sleep_for(1ms);
  }
}

// The program's resolver, asked on a main context of the test's own.
class GlibResolver : public ::testing::Test {
 protected:
  GlibResolver() {
    // Each case asks afresh: the process's names outlive a case.
    TunelarkNameCache::get().forget();
    tunelark_glib_resolver_install();
    resolver_ = g_resolver_get_default();
    g_main_context_push_thread_default(context_);
  }
  ~GlibResolver() override {
    g_main_context_pop_thread_default(context_);
    g_main_context_unref(context_);
    g_object_unref(resolver_);
  }

  // Starts a lookup of `host`'s addresses as `flags` say, whose answer goes to `answer`.
  void ask(const char *host, GResolverNameLookupFlags flags, Answer &answer) {
    g_resolver_lookup_by_name_with_flags_async(resolver_, host, flags, nullptr, answered, &answer);
  }

  GMainContext *const context_ = g_main_context_new();
  GResolver *resolver_;  // the program's
};

// A lookup of IPv6 addresses alone fails as the name service said: not found for a name with
// IPv4 addresses alone, a temporary failure where its IPv6 questions went unanswered until the C
// library gave up on them.
TEST_F(GlibResolver, AFailureIsToldAsTheNameServiceToldIt) {
  struct Case {
    const char *host;
    bool ipv6_unanswered;
    GResolverError error;
  };
  const Case cases[] = {
      {"ipv4-only.glib.tunelark.test", false, G_RESOLVER_ERROR_NOT_FOUND},
      {"ipv6-unanswered.glib.tunelark.test", true, G_RESOLVER_ERROR_TEMPORARY_FAILURE},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.host);
    const tunelark::test::ScopeEnd known([&] { tunelark::test::answer_name(c.host, ""); });
    tunelark::test::answer_name(c.host, "127.0.0.1");
    std::optional<tunelark::test::UnansweredIpv6> unanswered;
    if (c.ipv6_unanswered)
      unanswered.emplace(c.host);
    Answer answer;
    ask(c.host, G_RESOLVER_NAME_LOOKUP_FLAGS_IPV6_ONLY, answer);
    if (c.ipv6_unanswered) {
      run_until_done(context_, answer, 1s);
      EXPECT_FALSE(answer.done) << "answered while the question was held";
      EXPECT_EQ(tunelark::test::unanswered_questions_held(), 1);
      unanswered.reset();
    }
    run_until_done(context_, answer, 10s);
    ASSERT_TRUE(answer.done);
    EXPECT_EQ(answer.addresses, nullptr);
    ASSERT_NE(answer.error, nullptr);
    EXPECT_TRUE(g_error_matches(answer.error, G_RESOLVER_ERROR, c.error)) << answer.error->message;
    g_resolver_free_addresses(answer.addresses);
    g_clear_error(&answer.error);
  }
}

// GLib's connect asks the IPv6 addresses, then the IPv4 ones in a lookup of its own: a name with
// IPv4 addresses alone, whose IPv6 lookup has its answer before the IPv4 one is asked, is asked
// once per family, and the next connect's lookups ask nothing.
TEST_F(GlibResolver, AFamilyAnsweredWithoutAddressesBeforeTheOtherIsAskedIsKept) {
  const char host[] = "ipv6-first.glib.tunelark.test";
  const tunelark::test::ScopeEnd known([&] {
    tunelark::test::answer_name(host, "");
    tunelark::test::delay_name("", 0ms);
  });
  tunelark::test::answer_name(host, "127.0.0.1");
  tunelark::test::delay_name(host, 0ms);  // counted, answered at once
  for (int connect = 0; connect < 2; ++connect) {
    SCOPED_TRACE(connect);
    Answer ipv6, ipv4;
    ask(host, G_RESOLVER_NAME_LOOKUP_FLAGS_IPV6_ONLY, ipv6);
    run_until_done(context_, ipv6, 10s);
    ask(host, G_RESOLVER_NAME_LOOKUP_FLAGS_IPV4_ONLY, ipv4);
    run_until_done(context_, ipv4, 10s);
    ASSERT_TRUE(ipv6.done && ipv4.done);
    EXPECT_TRUE(g_error_matches(ipv6.error, G_RESOLVER_ERROR, G_RESOLVER_ERROR_NOT_FOUND));
    EXPECT_NE(ipv4.addresses, nullptr) << (ipv4.error != nullptr ? ipv4.error->message : "");
    for (Answer *answer : {&ipv6, &ipv4}) {
      g_resolver_free_addresses(answer->addresses);
      g_clear_error(&answer->error);
    }
  }
  EXPECT_EQ(tunelark::test::delayed_questions(), 2);
}

}  // namespace
