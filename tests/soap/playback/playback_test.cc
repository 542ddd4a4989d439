// Playback unit calls over the in-memory transport, against hand-written SOAP texts.
#include <gtest/gtest.h>

#include "soap/common/settings.h"
#include "soap/playback/playback.h"
#include "tests/support/memory/soap_context.h"

namespace {

using tunelark::test::envelope;
using tunelark::test::SoapContext;

const std::string kNs = "xmlns:pb=\"urn:tunelarkdirectplayback\" xmlns:ct=\"http://types.tunelark.invalid/common\"";

TEST(SoapPlayback, StartSessionReturnsTheSessionId) {
  SoapContext soap(TunelarkDirectPlayback_namespaces);
  soap.transport().respond(envelope(
      "<pb:startPlaybackSessionResponse><startPlaybackSessionReturn xsi:type=\"xsd:string\">sess-1</startPlaybackSessionReturn>"
      "</pb:startPlaybackSessionResponse>", kNs));
  char *session = nullptr;
  ASSERT_EQ(SOAP_OK, soap_call_TunelarkDirectPlayback__startPlaybackSession(soap, nullptr, nullptr, "user", "cob", "pw",
                                                                            "sivra520", "key", &session));
  ASSERT_NE(nullptr, session);
  EXPECT_STREQ("sess-1", session);
  std::printf("%s\n", soap.transport().output().c_str());
}

}  // namespace
