// Sign-in and the account wizard's check against the fake account service over HTTPS.
#include <glib.h>
#include <gtest/gtest.h>
#include <stdsoap2.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "client/account.h"
#include "tests/client/client_fixture.h"
#include "tests/support/http_response.h"

namespace {

using tunelark::test::soap_fault;
using tunelark::test::soap_response;

// Both tunelark_login and tunelark_direct_verify_account call this one operation, so a single
// on_operation answer serves sign-in and wizard check alike. Registering again replaces the
// earlier answer, which is how a test turns a working service into a failing one.
constexpr const char *kOperation = "getAccountProperties";

// A getAccountProperties response around `result` (the result child, or nothing).
tunelark::test::HttpResponse account_response(const std::string &result) {
  // An empty `result` still gives a well-formed, fault-free response that merely lacks the return
  // child. The tests use it to tell "answered without a record" from "answered with a fault".
  return soap_response("<ns1:getAccountPropertiesResponse xmlns:ns1=\"urn:tunelarkdirectaccountmgmt\">" + result +
                       "</ns1:getAccountPropertiesResponse>");
}

const std::string kFullRecord =
    "<getAccountPropertiesReturn><accountType>premium</accountType><cobrand>td001</cobrand>"
    "<country>GB</country><dateCreated>2007-03-01T12:00:00Z</dateCreated>"
    "<email>ann@example.org</email><firstName>Ann</firstName><lastName>Lee</lastName>"
    "<userName>ann</userName><zip>N1 9GU</zip></getAccountPropertiesReturn>";

using ClientAccount = ClientFixture;

// A successful sign-in has three effects checked here: the parsed record is kept in the client,
// the player gets the logon and password, and exactly one request goes out.
TEST_F(ClientAccount, SignInStoresThePropertiesAndHandsCredentialsToThePlayer) {
  service->on_operation(kOperation, account_response(kFullRecord));
  ASSERT_EQ(tunelark_login(client, "ann", "secret", "00:11:22:33:44:55"), TUNELARK_ERROR_NONE);

  TunelarkAccountProperties properties = tunelark_account_properties(client);
  EXPECT_EQ(properties.accountType, "premium");
  EXPECT_EQ(properties.country, "GB");
  // The date text becomes seconds since the epoch in UTC: 2007-03-01T00:00:00Z is 1172707200, and
  // twelve hours add 43200.
  EXPECT_EQ(properties.dateCreated, 1172750400);
  EXPECT_EQ(properties.email, "ann@example.org");
  EXPECT_EQ(properties.firstName, "Ann");
  EXPECT_EQ(properties.lastName, "Lee");
  EXPECT_EQ(properties.zip, "N1 9GU");
  TunelarkPlayerCredentials player = tunelark_player_credentials(client->player);
  EXPECT_EQ(player.logon, "ann");
  EXPECT_EQ(player.password, "secret");

  // The request carries the member and the deciphered service credentials.
  ASSERT_EQ(service->request_count(), 1u);
  const std::string body = service->requests()[0].body;
  // Each element is looked for on its own, so neither their order nor the envelope around them
  // matters.
  for (const char *part :
       {"<logon>ann</logon>", "<password>secret</password>", "<cobrandId>td001</cobrandId>",
        "<machineId>00:11:22:33:44:55</machineId>", "<developerKey>tunelark-demo-k1</developerKey>"}) {
    EXPECT_NE(body.find(part), std::string::npos) << part;
  }
  EXPECT_EQ(service->requests()[0].path(), "/account/services/TunelarkDirectAccountMgmt");
}

TEST_F(ClientAccount, AbsentPropertiesStayEmpty) {
  service->on_operation(kOperation, account_response("<getAccountPropertiesReturn><country>DE</country>"
                                                     "</getAccountPropertiesReturn>"));
  // A null machine identifier does not stop the sign-in.
  ASSERT_EQ(tunelark_login(client, "ann", "secret", nullptr), TUNELARK_ERROR_NONE);
  TunelarkAccountProperties properties = tunelark_account_properties(client);
  EXPECT_EQ(properties.country, "DE");
  EXPECT_EQ(properties.dateCreated, 0);
  // An absent text element leaves its property unset rather than set to an empty string, while an
  // absent date reads as 0.
  EXPECT_FALSE(properties.email);
  EXPECT_FALSE(properties.accountType);
}

// The properties are shown and stored: surrogates the runtime lets through come out as valid
// UTF-8, valid names as they came.
TEST_F(ClientAccount, PropertiesAreValidUtf8) {
  // The same surrogate, U+D800, arrives in two forms: as a character reference in the last name
  // and as the raw bytes ED A0 80 in the email. Both must be repaired, while the valid two-byte
  // letter in the first name must pass unchanged.
  service->on_operation(kOperation, account_response("<getAccountPropertiesReturn><firstName>Zo\xC3\xAB"
                                                     "</firstName><lastName>L&#xD800;</lastName>"
                                                     "<email>a\xED\xA0\x80@example.org</email>"
                                                     "</getAccountPropertiesReturn>"));
  ASSERT_EQ(tunelark_login(client, "ann", "secret", nullptr), TUNELARK_ERROR_NONE);
  TunelarkAccountProperties properties = tunelark_account_properties(client);
  EXPECT_EQ(properties.firstName, "Zo\xC3\xAB");
  // Stops the test before the next lines dereference a property that is unset.
  ASSERT_TRUE(properties.lastName && properties.email);
  EXPECT_TRUE(g_utf8_validate(properties.lastName->c_str(), -1, nullptr));
  EXPECT_TRUE(g_utf8_validate(properties.email->c_str(), -1, nullptr));
  char *email = nullptr;
  // The wizard's check returns the email through its own out parameter, not through the stored
  // properties, so its text is validated separately. The caller owns the string and releases it
  // with g_free.
  ASSERT_TRUE(tunelark_direct_verify_account(client, "ann", "secret", &email));
  ASSERT_NE(email, nullptr);
  EXPECT_TRUE(g_utf8_validate(email, -1, nullptr));
  g_free(email);
}

TEST_F(ClientAccount, FailedSignInKeepsTheNewLogonAndDoesNotReachThePlayer) {
  struct Case {
    const char *name;
    tunelark::test::HttpResponse response;
    TunelarkError error;
  };
  // A fault is mapped by its code, so "no content" means a wrong logon here. A response without a
  // record has no fault to map and ends as the unknown error.
  const Case cases[] = {
      {"no content", soap_fault("SOAP-ENV:Server.NoContentFoundException", "no such member"),
       TUNELARK_ERROR_INVALID_LOGON},
      {"expired", soap_fault("SOAP-ENV:Server.MemberAccountExpirationException", "expired"), TUNELARK_ERROR_EXPIRED},
      {"empty response", account_response(""), TUNELARK_ERROR_UNKNOWN},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    service->on_operation(kOperation, c.response);
    EXPECT_EQ(tunelark_login(client, "bob", "wrong", "m1"), c.error);
    // The member keeps what was tried even though the service refused it, so a set logon alone
    // does not prove a successful sign-in. The player's logon stays unset, since credentials reach
    // it only after success.
    TunelarkMember member = tunelark_member(client);
    EXPECT_EQ(member.logon, "bob");
    EXPECT_EQ(member.password, "wrong");
    EXPECT_EQ(member.machineId, "m1");
    EXPECT_FALSE(tunelark_player_credentials(client->player).logon);
  }
}

TEST_F(ClientAccount, FailedReadKeepsEarlierProperties) {
  service->on_operation(kOperation, account_response(kFullRecord));
  ASSERT_EQ(tunelark_login(client, "ann", "secret", nullptr), TUNELARK_ERROR_NONE);
  service->on_operation(kOperation, account_response(""));
  // A read that brings no record must leave the stored one whole; the email from the sign-in
  // proves it. Only the explicit free below clears it, and the client can still be asked for its
  // properties afterwards.
  EXPECT_EQ(tunelark_direct_get_account_properties(client), TUNELARK_ERROR_UNKNOWN);
  EXPECT_EQ(tunelark_account_properties(client).email, "ann@example.org");
  tunelark_account_properties_free(client);
  EXPECT_FALSE(tunelark_account_properties(client).email);
}

TEST_F(ClientAccount, WizardCheck) {
  // Starts as a heap string because the check replaces the caller's value, and each later call
  // receives what the one before left.
  char *email = g_strdup("old@example.org");

  // A value other than SOAP_OK, which is 0, so the check has to write the result itself.
  int error = -1;
  service->on_operation(kOperation, account_response(kFullRecord));
  EXPECT_TRUE(tunelark_direct_verify_account(client, "ann", "secret", &email, &error));
  EXPECT_STREQ(email, "ann@example.org");
  EXPECT_EQ(error, SOAP_OK);
  EXPECT_TRUE(tunelark_direct_verify_account(client, "ann", "secret", nullptr));
  // The check does not sign in.
  EXPECT_FALSE(tunelark_member(client).logon);

  // Unlike a sign-in, the check accepts an answer without a record: the credentials count as
  // verified, and the earlier email gives way to null.
  service->on_operation(kOperation, account_response(""));
  EXPECT_TRUE(tunelark_direct_verify_account(client, "ann", "secret", &email));
  EXPECT_EQ(email, nullptr);

  service->on_operation(kOperation, soap_fault("SOAP-ENV:Server.NoContentFoundException", "no"));
  EXPECT_FALSE(tunelark_direct_verify_account(client, "ann", "bad", &email, &error));
  // The error is the SOAP runtime's own code, not a TunelarkError: a refusal gives SOAP_FAULT, an
  // unreachable service SOAP_TCP_ERROR.
  EXPECT_EQ(error, SOAP_FAULT);

  // Comes last, since no call in this test can be answered once the service has stopped.
  service->stop();
  EXPECT_FALSE(tunelark_direct_verify_account(client, "ann", "secret", &email, &error));
  EXPECT_EQ(error, SOAP_TCP_ERROR);
  g_free(email);
}

// A sign-in and the wizard's check run side by side, each on a context and connection of its own,
// and each gets its own answer.
TEST_F(ClientAccount, SignInAndWizardCheckRunSideBySide) {
  service->on_operation(kOperation, [&](const tunelark::test::HttpRequest &) {
    // The delay keeps each request open long enough for the two threads' calls to overlap.
    std::this_thread::sleep_for(std::chrono::milliseconds(15));
    return account_response(kFullRecord);
  });
  std::thread worker([&] {
    for (int i = 0; i < 5; ++i)
      EXPECT_EQ(tunelark_login(client, "ann", "secret", nullptr), TUNELARK_ERROR_NONE);
  });
  for (int i = 0; i < 5; ++i) {
    EXPECT_TRUE(tunelark_direct_verify_account(client, "bob", "pw", nullptr));
    TunelarkMember member = tunelark_member(client);  // copies, whatever sign-in is doing
    // The logon may still be unset before the worker's first sign-in has stored it. Once set it
    // must be "ann": "bob" would mean the check had written to the member.
    if (member.logon) {
      EXPECT_EQ(*member.logon, "ann");
    }
  }
  worker.join();
  // Counted after the join, when five sign-ins and five checks have each made one request.
  EXPECT_EQ(service->request_count(), 10u);
}

}  // namespace
