// The call procedure: what goes on the wire and how responses, trailing values and faults are read.
#include <gtest/gtest.h>

#include <regex>

#include "soap/accountmgmt/accountmgmt.h"
#include "soap/common/envelope.h"
#include "soap/common/settings.h"
#include "soap/playback/playback.h"
#include "tests/support/memory/soap_context.h"

namespace {

using tunelark::test::envelope;
using tunelark::test::SoapContext;

// Bindings for the canned responses, one set for each of the two units called here. The operation
// prefix must resolve to the namespace of the unit that makes the call.
const std::string kAccountNs =
    "xmlns:am=\"urn:tunelarkdirectaccountmgmt\" xmlns:ct=\"http://types.tunelark.invalid/common\"";
const std::string kPlaybackNs =
    "xmlns:pb=\"urn:tunelarkdirectplayback\" xmlns:ct=\"http://types.tunelark.invalid/common\"";

// The children of the request element in the sent body, as "name=text" or "name@href".
std::string request_children(const std::string &body) {
  // Group 1 is the name, group 3 the href and group 5 the text. Names are letters only and may be
  // followed by nothing but an href, so prefixed elements such as the operation itself, and the
  // `id` elements after it, are passed over.
  const std::regex child("<([A-Za-z]+)( href=\"([^\"]*)\")?(/>|>([^<]*)</[A-Za-z]+>)");
  std::string out;
  // Scanning starts at the opening Body tag, so nothing before it in the envelope is listed.
  const auto start = body.find(":Body");
  for (auto it = std::sregex_iterator(body.begin() + start, body.end(), child); it != std::sregex_iterator(); ++it) {
    // An element with an href gives "name@#_1", others "name=text", with no text after the sign
    // when the element is empty. Each entry ends in a space, which is why the expected strings do
    // too.
    out += (*it)[1].str() + ((*it)[3].matched ? "@" + (*it)[3].str() : "=" + (*it)[5].str()) + " ";
  }
  return out;
}

TEST(SoapCall, PostsToTheDefaultEndpointWithAnEmptySoapAction) {
  SoapContext soap(TunelarkDirectAccountMgmt_namespaces);
  soap.transport().respond(envelope("<am:getAccountPropertiesResponse/>", kAccountNs));
  TunelarkDirectAccountMgmt__getAccountPropertiesResponse response{};
  // The two nulls after the context stand for the endpoint and the action. Null selects the unit's
  // default endpoint and sends a SOAPAction header with an empty quoted value.
  ASSERT_EQ(SOAP_OK, soap_call_TunelarkDirectAccountMgmt__getAccountProperties(soap, nullptr, nullptr, "u", "c", "p",
                                                                               nullptr, "k", &response));
  // A response element with no child is a success without a result.
  EXPECT_EQ(nullptr, response.getAccountPropertiesReturn);
  EXPECT_EQ("https://secure.tunelark.invalid/account/services/TunelarkDirectAccountMgmt", soap.transport().endpoint());
  const std::string header = soap.transport().output_header();
  // Found at position 0, so the request line comes first. It carries only the path, while the
  // endpoint is the full address.
  EXPECT_EQ(0u, header.find("POST /account/services/TunelarkDirectAccountMgmt HTTP/1.1\r\n"));
  EXPECT_NE(std::string::npos, header.find("SOAPAction: \"\"\r\n"));
  // A null machineId leaves its element out; the others stand in wire order, without xsi:type.
  EXPECT_EQ("logon=u cobrandId=c password=p developerKey=k ", request_children(soap.transport().output_body()));
  EXPECT_EQ(std::string::npos, soap.transport().output_body().find("xsi:type"));
}

// A number has no null to leave it out by, so position, count, kbfversion and bitrate are sent
// whatever the strings are.
TEST(SoapCall, AllNullStringsSendOnlyTheNumbers) {
  SoapContext soap(TunelarkDirectPlayback_namespaces);
  soap.transport().respond(envelope("<pb:getEAResponse/>", kPlaybackNs));
  xsd__base64Binary data{};
  ASSERT_EQ(SOAP_OK, soap_call_TunelarkDirectPlayback__getEA(soap, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                             10, 20, 3, nullptr, 128, nullptr, &data));
  EXPECT_EQ("position=10 count=20 kbfversion=3 bitrate=128 ", request_children(soap.transport().output_body()));
}

// Passing one pointer for two parameters makes both elements refer to #_1, and the text follows
// once, after the operation element but still inside the Body. "pw" is used once and stays inline.
TEST(SoapCall, OneStringForTwoParametersIsWrittenOnceAfterTheRequest) {
  SoapContext soap(TunelarkDirectAccountMgmt_namespaces);
  soap.transport().respond(envelope("<am:getCobrandsResponse/>", kAccountNs));
  TunelarkDirectAccountMgmt__getCobrandsResponse response{};
  const char *shared = "same";
  ASSERT_EQ(SOAP_OK,
            soap_call_TunelarkDirectAccountMgmt__getCobrands(soap, nullptr, nullptr, shared, "pw", shared, &response));
  const std::string body = soap.transport().output_body();
  EXPECT_EQ("logon@#_1 password=pw developerKey@#_1 ", request_children(body));
  EXPECT_NE(std::string::npos,
            body.find("</TunelarkDirectAccountMgmt:getCobrands><id id=\"_1\" xsi:type=\"xsd:string\">same</id>"
                      "</SOAP-ENV:Body>"));
  // The counted length is the length of what was sent.
  std::smatch length;
  const std::string header = soap.transport().output_header();
  // Must match before length[1] may be read.
  ASSERT_TRUE(std::regex_search(header, length, std::regex("Content-Length: ([0-9]+)")));
  // The shared text is sent after the request element, so a count that missed it would come out
  // too small here.
  EXPECT_EQ(std::to_string(body.size()), length[1].str());
}

TEST(SoapCall, SharedStringsFollowInTheOrderTheyWereFirstUsed) {
  SoapContext soap(TunelarkDirectAccountMgmt_namespaces);
  soap.transport().respond(envelope("<am:createMemberAccountResponse/>", kAccountNs));
  // The second text lies lower in memory, so an order by address would put it first.
  static const struct {
    // Members of a struct lie in memory in the order of declaration, so `second` is sure to have
    // the lower address.
    char second[16];
    char first[16];
  } texts = {"second", "first"};
  const char *first = texts.first;
  const char *second = texts.second;
  TunelarkDirectAccountMgmt__createMemberAccountResponse response{};
  // The first four strings are first, second, first, second. Both texts are used twice and become
  // shared, and `first` is met first, so it must get _1.
  ASSERT_EQ(SOAP_OK, soap_call_TunelarkDirectAccountMgmt__createMemberAccount(
                         soap, nullptr, nullptr, first, second, first, second, nullptr, nullptr, nullptr, nullptr,
                         nullptr, nullptr, nullptr, nullptr, 1, nullptr, nullptr, nullptr, &response));
  const std::string body = soap.transport().output_body();
  EXPECT_NE(std::string::npos, body.find("<id id=\"_1\" xsi:type=\"xsd:string\">first</id>"
                                         "<id id=\"_2\" xsi:type=\"xsd:string\">second</id>"))
      << body;
}

TEST(SoapCall, SecondCallFunctionSendsTheSameBytes) {
  SoapContext soap(TunelarkDirectAccountMgmt_namespaces);
  TunelarkDirectAccountMgmt__getAccountPropertiesResponse response{};
  soap.transport().respond(envelope("<am:getAccountPropertiesResponse/>", kAccountNs));
  ASSERT_EQ(SOAP_OK, soap_call_TunelarkDirectAccountMgmt__getAccountProperties(soap, nullptr, nullptr, "u", "c", "p",
                                                                               "m", "k", &response));
  const std::string first = soap.transport().output();
  // Output is cleared so that the comparison below sees the second request alone.
  soap.transport().clear_output();
  soap.transport().respond(envelope("<am:getAccountPropertiesResponse/>", kAccountNs));
  ASSERT_EQ(SOAP_OK, soap_call_TunelarkDirectAccountMgmt__getAccountProperties_(soap, nullptr, nullptr, "u", "c", "p",
                                                                                "m", "k", &response));
  // Compares everything sent, headers and body, not just the elements.
  EXPECT_EQ(first, soap.transport().output());
}

// The result may be inline under an unexpected name, or referenced by href with its record further
// on. In the third text the record has no xsi:type, and the type the result expects is enough to
// read it.
TEST(SoapCall, ResultIsReadUnderAnyNameAndByHref) {
  const std::string inline_result =
      "<am:getAccountPropertiesResponse><whatever><email>a@b</email></whatever></am:getAccountPropertiesResponse>";
  const std::string href_result =
      "<am:getAccountPropertiesResponse><getAccountPropertiesReturn href=\"#id0\"/></am:getAccountPropertiesResponse>"
      "<multiRef id=\"id0\" xsi:type=\"ct:AccountMetaData\"><email>a@b</email></multiRef>";
  const std::string href_untyped =
      "<am:getAccountPropertiesResponse><getAccountPropertiesReturn href=\"#id0\"/></am:getAccountPropertiesResponse>"
      "<multiRef id=\"id0\"><email>a@b</email></multiRef>";
  // Each text gets a new context, so no id or result from one pass can help the next.
  for (const std::string &body : {inline_result, href_result, href_untyped}) {
    SoapContext soap(TunelarkDirectAccountMgmt_namespaces);
    soap.transport().respond(envelope(body, kAccountNs));
    TunelarkDirectAccountMgmt__getAccountPropertiesResponse response{};
    ASSERT_EQ(SOAP_OK, soap_call_TunelarkDirectAccountMgmt__getAccountProperties(soap, nullptr, nullptr, "u", "c", "p",
                                                                                 "m", "k", &response))
        << body;
    ASSERT_NE(nullptr, response.getAccountPropertiesReturn) << body;
    EXPECT_STREQ("a@b", response.getAccountPropertiesReturn->email) << body;
  }
}

// The declared size wins over the number of items found: three slots, two of them filled in order
// and the last left null.
TEST(SoapCall, ArrayDeclaredWithThreeItemsCarryingTwo) {
  SoapContext soap(TunelarkDirectAccountMgmt_namespaces);
  soap.transport().respond(envelope(
      "<am:getAllCobrandsResponse><r xsi:type=\"soapenc:Array\" soapenc:arrayType=\"ct:CobrandMetaData[3]\">"
      "<item><cobrandId>a</cobrandId></item><item><cobrandId>b</cobrandId></item></r></am:getAllCobrandsResponse>",
      kAccountNs));
  TunelarkDirectAccountMgmt__getAllCobrandsResponse response{};
  ASSERT_EQ(SOAP_OK, soap_call_TunelarkDirectAccountMgmt__getAllCobrands(soap, nullptr, nullptr, "k", &response));
  ASSERT_NE(nullptr, response.getAllCobrandsReturn);
  ASSERT_EQ(3, response.getAllCobrandsReturn->__size);
  EXPECT_STREQ("a", response.getAllCobrandsReturn->__ptr[0]->cobrandId);
  EXPECT_STREQ("b", response.getAllCobrandsReturn->__ptr[1]->cobrandId);
  EXPECT_EQ(nullptr, response.getAllCobrandsReturn->__ptr[2]);
}

// An unexpected element is an error found on this side, so the fault code names the client,
// although no fault came over the wire.
TEST(SoapCall, BodyWithoutResponseOrFaultIsAClientTagMismatch) {
  SoapContext soap(TunelarkDirectAccountMgmt_namespaces);
  soap.transport().respond(envelope("<am:somethingElse/>", kAccountNs));
  TunelarkDirectAccountMgmt__getAccountPropertiesResponse response{};
  EXPECT_EQ(SOAP_TAG_MISMATCH, soap_call_TunelarkDirectAccountMgmt__getAccountProperties(
                                   soap, nullptr, nullptr, "u", "c", "p", "m", "k", &response));
  EXPECT_STREQ("SOAP-ENV:Client", *soap_faultcode(soap));
}

// The result "1" before the unknown element is well-formed, but the call still fails and leaves
// the caller's pointer null.
TEST(SoapCall, UnknownTrailingElementFailsTheCall) {
  SoapContext soap(TunelarkDirectAccountMgmt_namespaces);
  soap.transport().respond(
      envelope("<am:getVersionStringResponse><r>1</r></am:getVersionStringResponse>"
               "<other xsi:type=\"ct:Unknown\">x</other>",
               kAccountNs));
  char *version = nullptr;
  EXPECT_EQ(SOAP_TAG_MISMATCH,
            soap_call_TunelarkDirectAccountMgmt__getVersionString(soap, nullptr, nullptr, "k", &version));
  EXPECT_EQ(nullptr, version);
}

TEST(SoapCall, ServerFaultReturnsTwoWithItsText) {
  SoapContext soap(TunelarkDirectPlayback_namespaces);
  // The fault comes with HTTP status 500. The body must be read despite that status, or the fault
  // text would be lost.
  soap.transport().respond(envelope("<soapenv:Fault><faultcode>soapenv:Server</faultcode>"
                                    "<faultstring>no such track</faultstring></soapenv:Fault>"),
                           500);
  xsd__base64Binary data{};
  EXPECT_EQ(SOAP_SVR_FAULT, soap_call_TunelarkDirectPlayback__getEA(soap, nullptr, nullptr, "t", "l", "s", "c", 0, 10,
                                                                    1, "f", 1, "k", &data));
  EXPECT_STREQ("no such track", *soap_faultstring(soap));
  // A fault leaves the data as it was initialized, with no pointer and a size of 0.
  EXPECT_EQ(nullptr, data.__ptr);
  EXPECT_EQ(0, data.__size);
}

// A target may follow the reference, so a missing one can be known only once the whole body has
// been read. The result stays null then.
TEST(SoapCall, ReferenceToAMissingIdFailsAtTheEnd) {
  SoapContext soap(TunelarkDirectAccountMgmt_namespaces);
  soap.transport().respond(envelope(
      "<am:getAccountPropertiesResponse><r href=\"#nowhere\"/></am:getAccountPropertiesResponse>", kAccountNs));
  TunelarkDirectAccountMgmt__getAccountPropertiesResponse response{};
  EXPECT_EQ(SOAP_MISSING_ID, soap_call_TunelarkDirectAccountMgmt__getAccountProperties(soap, nullptr, nullptr, "u", "c",
                                                                                       "p", "m", "k", &response));
  EXPECT_EQ(nullptr, response.getAccountPropertiesReturn);
}

TEST(SoapCall, NamespaceUrisAndHostsComeFromTheSettings) {
  TunelarkSoapUris uris;
  // Replaces the host alone: the path in the expected endpoint below is the same as the default
  // one.
  uris.secure_host = "https://accounts.example";
  uris.common_types = "http://example/common";
  // Has to run before the context is made and the call sent, as both the endpoint and the
  // namespaces in the request depend on it.
  tunelark_soap_namespaces_init(uris);
  {
    SoapContext soap(TunelarkDirectAccountMgmt_namespaces);
    // `ct` is bound to the new address here, so the xsi:type is accepted only if the reader uses
    // the changed setting too.
    soap.transport().respond(
        envelope("<am:getAccountPropertiesResponse><r xsi:type=\"ct:AccountMetaData\"><zip>1</zip></r>"
                 "</am:getAccountPropertiesResponse>",
                 "xmlns:am=\"urn:tunelarkdirectaccountmgmt\" xmlns:ct=\"http://example/common\""));
    TunelarkDirectAccountMgmt__getAccountPropertiesResponse response{};
    // The checks here are EXPECT and not ASSERT: a fatal failure would return from the test and
    // skip the reset below.
    EXPECT_EQ(SOAP_OK, soap_call_TunelarkDirectAccountMgmt__getAccountProperties(soap, nullptr, nullptr, "u", "c", "p",
                                                                                 "m", "k", &response));
    EXPECT_EQ("https://accounts.example/account/services/TunelarkDirectAccountMgmt", soap.transport().endpoint());
    EXPECT_NE(std::string::npos,
              soap.transport().output_body().find("xmlns:TunelarkDirectAccountMgmt2=\"http://example/common\""));
  }
  // The settings are shared by the whole process, so the defaults are put back for other tests.
  // The inner scope has ended the context by then.
  tunelark_soap_namespaces_init(TunelarkSoapUris{});
}

}  // namespace
