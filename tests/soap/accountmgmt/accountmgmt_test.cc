// Account-management unit calls over the in-memory transport, against hand-written SOAP texts,
// and a write-then-read round trip over every record of the unit.
#include <gtest/gtest.h>

#include <string>

#include "soap/accountmgmt/accountmgmt.h"
#include "soap/common/envelope.h"
#include "tests/support/memory/server_message.h"
#include "tests/support/memory/soap_context.h"

namespace {

using tunelark::test::envelope;
using tunelark::test::SoapContext;

// `am` is the namespace of the operations, `ct` and `cb` are those of the two groups of types. `o`
// is foreign to the unit and serves the cases where a prefix must be ignored or refused.
const std::string kNs =
    "xmlns:am=\"urn:tunelarkdirectaccountmgmt\" xmlns:ct=\"http://types.tunelark.invalid/common\" "
    "xmlns:cb=\"http://types.tunelark.invalid/cobrands\" xmlns:o=\"urn:other\"";

// An account context answering the next call with `body` in the Body.
class SoapAccount : public ::testing::Test {
 protected:
  // The context needs the unit's own namespace table, against which the prefixes in the messages
  // are resolved.
  SoapAccount() : soap_(TunelarkDirectAccountMgmt_namespaces) {}

  // getAccountProperties against a response whose result element is `result`.
  int properties(const std::string &result, const std::string &trailing = "") {
    // The response has to be in place before the call. `trailing` goes after the response element
    // but still inside the Body, which is where elements reached by href stand.
    soap_.transport().respond(
        envelope("<am:getAccountPropertiesResponse>" + result + "</am:getAccountPropertiesResponse>" + trailing, kNs));
    // Tests call this in loops; clearing the response keeps a result from an earlier pass from
    // being taken for a new one.
    response_ = {};
    return soap_call_TunelarkDirectAccountMgmt__getAccountProperties(soap_, nullptr, nullptr, "u", "c", "p", "m", "k",
                                                                     &response_);
  }
  // Dereferences the result unchecked, so use it only after a call that returned SOAP_OK with a
  // result present.
  const AccountMetaData &account() const { return *response_.getAccountPropertiesReturn; }

  SoapContext soap_;
  TunelarkDirectAccountMgmt__getAccountPropertiesResponse response_{};
};

// The same nine fields come in wire order, reversed, and mixed with strangers, and must read the
// same each time.
TEST_F(SoapAccount, AccountMetaDataChildrenInAnyOrderWithUnknownOnes) {
  const std::string wire_order =
      "<accountType>premium</accountType><cobrand>cb</cobrand><country>GB</country>"
      "<dateCreated>2006-03-04T05:06:07Z</dateCreated><email>e@x</email><firstName>F</firstName>"
      "<lastName>L</lastName><userName>user</userName><zip>Z1</zip>";
  const std::string reverse =
      "<zip>Z1</zip><userName>user</userName><lastName>L</lastName><firstName>F</firstName><email>e@x</email>"
      "<dateCreated>2006-03-04T05:06:07Z</dateCreated><country>GB</country><cobrand>cb</cobrand>"
      "<accountType>premium</accountType>";
  // Unknown elements are skipped whole, whether they hold nested elements, an attribute or text.
  // Fields match by local name, so o:accountType and ct:zip still count. The second email is
  // ignored: the first one wins.
  const std::string with_unknown =
      "<new1><deep><deeper>x</deeper></deep></new1><o:accountType>premium</o:accountType><cobrand>cb</cobrand>"
      "<new2 a=\"1\"/><country>GB</country><dateCreated>2006-03-04T05:06:07Z</dateCreated><email>e@x</email>"
      "<email>second@x</email><firstName>F</firstName><lastName>L</lastName><userName>user</userName>"
      "<ct:zip>Z1</ct:zip><new3>tail</new3>";
  for (const std::string &children : {wire_order, reverse, with_unknown}) {
    ASSERT_EQ(SOAP_OK, properties("<getAccountPropertiesReturn xsi:type=\"ct:AccountMetaData\">" + children +
                                  "</getAccountPropertiesReturn>"))
        << children;
    EXPECT_STREQ("premium", account().accountType);
    EXPECT_STREQ("cb", account().cobrand);
    EXPECT_STREQ("GB", account().country);
    ASSERT_NE(nullptr, account().dateCreated);
    // The Z marks UTC. 4 March 2006 is day 13211 since 1970, which gives 1141430400 seconds, and
    // 05:06:07 adds 18367.
    EXPECT_EQ(1141448767, *account().dateCreated);
    EXPECT_STREQ("e@x", account().email);
    EXPECT_STREQ("F", account().firstName);
    EXPECT_STREQ("L", account().lastName);
    EXPECT_STREQ("user", account().userName);
    EXPECT_STREQ("Z1", account().zip);
  }
}

TEST_F(SoapAccount, EmptyNilAndMissingFields) {
  // An empty element gives an empty string, while a nil one and a missing one both give null. The
  // result element may have any name, here `r`.
  ASSERT_EQ(SOAP_OK, properties("<r><email></email><zip xsi:nil=\"true\"/><dateCreated xsi:nil=\"true\"/></r>"));
  EXPECT_STREQ("", account().email);
  EXPECT_EQ(nullptr, account().zip);
  EXPECT_EQ(nullptr, account().country);
  EXPECT_EQ(nullptr, account().dateCreated);
  // An empty result element still yields a record, with its fields null, and not a null result.
  ASSERT_EQ(SOAP_OK, properties("<r/>"));
  EXPECT_EQ(nullptr, account().email);
  EXPECT_EQ(nullptr, account().dateCreated);
}

// The rows cover where the result may come from and which types it may claim. No element or a nil
// one is a success without a result. Only the first child is read, so the email "no" in the second
// must not appear. An href finds its target whether or not the target states a type.
TEST_F(SoapAccount, ResultPresenceAndTypes) {
  const struct {
    const char *result;
    // A trailing element of a known type may go unused, but one of an unknown type fails the whole
    // call with SOAP_TAG_MISMATCH, even though the result before it was readable.
    const char *trailing;
    // SOAP_TYPE covers a string type on a record, a date that doesn't parse, and
    // cb:AccountMetaData, whose local name is right but whose namespace is not.
    int error;
    bool present;
  } cases[] = {
      {"", "", SOAP_OK, false},
      {"<r xsi:nil=\"true\"/>", "", SOAP_OK, false},
      {"<anyName><email>e</email></anyName><second><email>no</email></second>", "", SOAP_OK, true},
      {"<r href=\"#a\"/>", "<x id=\"a\" xsi:type=\"ct:AccountMetaData\"><email>e</email></x>", SOAP_OK, true},
      {"<r href=\"#a\"/>", "<x id=\"a\"><email>e</email></x>", SOAP_OK, true},
      {"<r><email>e</email></r>", "<s xsi:type=\"xsd:string\">unused</s>", SOAP_OK, true},
      {"<r><email>e</email></r>", "<s xsi:type=\"o:Thing\">unknown</s>", SOAP_TAG_MISMATCH, false},
      {"<r xsi:type=\"xsd:string\">e</r>", "", SOAP_TYPE, false},
      {"<r xsi:type=\"cb:AccountMetaData\"><email>e</email></r>", "", SOAP_TYPE, false},
      {"<r><dateCreated>yesterday</dateCreated></r>", "", SOAP_TYPE, false},
  };
  for (const auto &c : cases) {
    const int error = properties(c.result, c.trailing);
    EXPECT_EQ(c.error, error) << c.result << c.trailing;
    // After an error the result is not looked at, so `present` matters only in the rows that
    // succeed.
    if (error == SOAP_OK) {
      ASSERT_EQ(c.present, response_.getAccountPropertiesReturn != nullptr) << c.result;
      if (c.present) {
        // Rows with a result all carry the email "e", wherever the record was placed.
        EXPECT_STREQ("e", account().email) << c.result;
      }
    }
  }
}

// A boolean result is looser about its type than a record: o:boolean is accepted here. An absent
// result and a self-closed one read as 0, but an open and close pair with nothing between is
// SOAP_TYPE, as is a word that is no boolean.
TEST_F(SoapAccount, AliasAvailabilityBoolean) {
  const struct {
    const char *result;
    int error;
    // Checked in the failing rows too, where it is 0.
    xsd__boolean value;
  } cases[] = {
      {"<r>true</r>", SOAP_OK, 1},
      {"<r>0</r>", SOAP_OK, 0},
      {"<r/>", SOAP_OK, 0},
      {"", SOAP_OK, 0},
      {"<r></r>", SOAP_TYPE, 0},
      {"<r>maybe</r>", SOAP_TYPE, 0},
      {"<r xsi:type=\"o:boolean\">true</r>", SOAP_OK, 1},
  };
  for (const auto &c : cases) {
    soap_.transport().respond(envelope(
        std::string("<am:isMemberAliasAvailableResponse>") + c.result + "</am:isMemberAliasAvailableResponse>", kNs));
    // Starts at 1, so that each expected 0 proves the call has written the value, on failure as
    // well.
    xsd__boolean available = 1;
    EXPECT_EQ(c.error, soap_call_TunelarkDirectAccountMgmt__isMemberAliasAvailable(soap_, nullptr, nullptr, "a", "k",
                                                                                   &available))
        << c.result;
    EXPECT_EQ(c.value, available) << c.result;
  }
}

TEST_F(SoapAccount, CobrandArraysAndMemberDetails) {
  // The first item is inline. The second is only an href, and its record follows after the
  // response element, so it can be filled in only once that later element has been read.
  soap_.transport().respond(
      envelope("<am:getMemberCobrandDetailsResponse><r><logon>u</logon><userCobrands "
               "soapenc:arrayType=\"cb:UserCobrandMetadata[2]\">"
               "<item><cobrandId>c1</cobrandId><name>One</name><subscriptionLevel>gold</subscriptionLevel></item>"
               "<item href=\"#u2\"/></userCobrands></r></am:getMemberCobrandDetailsResponse>"
               "<multiRef id=\"u2\" xsi:type=\"cb:UserCobrandMetadata\"><cobrandId>c2</cobrandId></multiRef>",
               kNs));
  TunelarkDirectAccountMgmt__getMemberCobrandDetailsResponse response{};
  ASSERT_EQ(SOAP_OK, soap_call_TunelarkDirectAccountMgmt__getMemberCobrandDetails(soap_, nullptr, nullptr, "u", "p",
                                                                                  "k", &response));
  const auto *details = response.getMemberCobrandDetailsReturn;
  ASSERT_NE(nullptr, details);
  EXPECT_STREQ("u", details->logon);
  // The size comes to 2, as declared in arrayType, and counts the inline item and the referenced
  // one alike.
  ASSERT_EQ(2, details->userCobrands->__size);
  EXPECT_STREQ("gold", details->userCobrands->__ptr[0]->subscriptionLevel);
  EXPECT_STREQ("c2", details->userCobrands->__ptr[1]->cobrandId);

  // A self-closed item without nil is refused with SOAP_TYPE in this array, unlike the self-closed
  // account result, which reads as an empty record.
  soap_.transport().respond(envelope(
      "<am:getCobrandsResponse><r soapenc:arrayType=\"cb:UserCobrandMetadata[1]\"><item/></r></am:getCobrandsResponse>",
      kNs));
  TunelarkDirectAccountMgmt__getCobrandsResponse cobrands{};
  EXPECT_EQ(SOAP_TYPE,
            soap_call_TunelarkDirectAccountMgmt__getCobrands(soap_, nullptr, nullptr, "u", "p", "k", &cobrands));
}

TEST_F(SoapAccount, CreateMemberAccountRequest) {
  soap_.transport().respond(envelope("<am:createMemberAccountResponse/>", kNs));
  TunelarkDirectAccountMgmt__createMemberAccountResponse response{};
  // The null argument is the second address line. Each string is a separate literal, because one
  // pointer passed for two parameters would be written as references and change the expected text.
  ASSERT_EQ(SOAP_OK, soap_call_TunelarkDirectAccountMgmt__createMemberAccount(
                         soap_, nullptr, nullptr, "u", "p", "e", "f", "l", "a1", nullptr, "city", "st", "GB", "z", "t",
                         42, "m", "c", "k", &response));
  const std::string body = soap_.transport().output_body();
  // No element stands between address1 and city: a null string is left out, not sent empty. The
  // children carry neither prefix nor type, and the order is fixed by the unit and not by the
  // test.
  EXPECT_NE(std::string::npos,
            body.find("<TunelarkDirectAccountMgmt:createMemberAccount><logon>u</logon><password>p</password><email>e"
                      "</email><firstname>f</firstname><lastname>l</lastname><address1>a1</address1><city>city</city>"
                      "<state>st</state><country>GB</country><zipcode>z</zipcode><telephone>t</telephone><age>42</age>"
                      "<gender>m</gender><cobrandId>c</cobrandId><developerKey>k</developerKey>"
                      "</TunelarkDirectAccountMgmt:createMemberAccount>"))
      << body;
}

// The account check before any sign-in leaves machineId out: four children. A server reading by
// name takes them in any order; by position the same children read shifted.
TEST_F(SoapAccount, TheFourChildPropertiesRequestByNameAndByPosition) {
  namespace am = tunelark::soap::accountmgmt;
  using tunelark::soap::ParameterMatch;
  using Request = TunelarkDirectAccountMgmt__getAccountProperties;
  // The children stand in the reverse of the wire order logon, cobrandId, password, machineId,
  // developerKey, so reading by name and reading by position must give different records.
  const std::string request = envelope(
      "<am:getAccountProperties><developerKey>k</developerKey><password>p</password><cobrandId>c</cobrandId>"
      "<logon>u</logon></am:getAccountProperties>",
      kNs);
  // Each way of reading gets a context of its own, so that neither can see anything the other left
  // behind.
  SoapContext by_name_server(TunelarkDirectAccountMgmt_namespaces);
  const auto *by_name = static_cast<const Request *>(tunelark::test::server_request(
      by_name_server, am::unit, am::kGetAccountProperties, request, false, ParameterMatch::by_name));
  ASSERT_NE(nullptr, by_name);
  EXPECT_STREQ("u", by_name->logon);
  EXPECT_STREQ("p", by_name->password);
  EXPECT_STREQ("c", by_name->cobrandId);
  // By name, the parameter that was left out is simply null and the others are in their places.
  EXPECT_EQ(nullptr, by_name->machineId);
  EXPECT_STREQ("k", by_name->developerKey);

  SoapContext positional_server(TunelarkDirectAccountMgmt_namespaces);
  // Without a ParameterMatch argument the children are taken by position.
  const auto *positional = static_cast<const Request *>(
      tunelark::test::server_request(positional_server, am::unit, am::kGetAccountProperties, request, false));
  ASSERT_NE(nullptr, positional);
  // By position, k, p, c and u land in logon, cobrandId, password and machineId. Nothing is left
  // for developerKey, which stays null.
  EXPECT_STREQ("k", positional->logon);
  EXPECT_STREQ("u", positional->machineId);
  EXPECT_EQ(nullptr, positional->developerKey);
}

// Every record of the unit written by the unit's own writers reads back the same.
TEST_F(SoapAccount, WriteThenReadRoundTrip) {
  using tunelark::soap::accountmgmt::unit;
  namespace am = tunelark::soap::accountmgmt;
  time_t created = 1000000000;
  // The values follow the field order: the letters a to h fill the strings, and the date stands
  // fourth. Checking the first field, the date and the last would reveal a shift anywhere between
  // them. The casts are needed because the fields are plain char pointers while literals are
  // const.
  AccountMetaData account{
      const_cast<char *>("a"), const_cast<char *>("b"), const_cast<char *>("c"), &created,
      const_cast<char *>("d"), const_cast<char *>("e"), const_cast<char *>("f"), const_cast<char *>("g"),
      const_cast<char *>("h")};
  TunelarkDirectAccountMgmt__createMemberAccountResponse created_response{&account};
  // The server side writes the record as a response and the client call below reads it, so one
  // step tests both the writer and the reader.
  soap_.transport().respond(tunelark::test::server_response(unit, am::kCreateMemberAccount, &created_response));
  TunelarkDirectAccountMgmt__createMemberAccountResponse created_read{};
  // This is the variant of the call with a trailing underscore, which takes the same arguments.
  ASSERT_EQ(SOAP_OK, soap_call_TunelarkDirectAccountMgmt__createMemberAccount_(
                         soap_, nullptr, nullptr, "u", "p", "e", "f", "l", "a1", "a2", "city", "st", "GB", "z", "t", 42,
                         "m", "c", "k", &created_read));
  const AccountMetaData *a = created_read.createMemberAccountReturn;
  ASSERT_NE(nullptr, a);
  EXPECT_STREQ("a", a->accountType);
  EXPECT_EQ(created, *a->dateCreated);
  EXPECT_STREQ("h", a->zip);

  TunelarkDirectAccountMgmt2__CobrandMetaData cobrand{const_cast<char *>("id"), const_cast<char *>("name")};
  // The null entry must keep its place: it comes back as null at index 1, and the size stays 2.
  TunelarkDirectAccountMgmt2__CobrandMetaData *cobrand_items[] = {&cobrand, nullptr};
  ArrayOf_TunelarkDirectAccountMgmt2__CobrandMetaData cobrands{cobrand_items, 2};
  TunelarkDirectAccountMgmt__getAllCobrandsResponse all{&cobrands};
  soap_.transport().respond(tunelark::test::server_response(unit, am::kGetAllCobrands, &all));
  TunelarkDirectAccountMgmt__getAllCobrandsResponse all_read{};
  ASSERT_EQ(SOAP_OK, soap_call_TunelarkDirectAccountMgmt__getAllCobrands(soap_, nullptr, nullptr, "k", &all_read));
  ASSERT_EQ(2, all_read.getAllCobrandsReturn->__size);
  EXPECT_STREQ("name", all_read.getAllCobrandsReturn->__ptr[0]->name);
  EXPECT_EQ(nullptr, all_read.getAllCobrandsReturn->__ptr[1]);

  // The middle field, the name, is null. It has to read back as null without "gold" slipping into
  // its place.
  TunelarkDirectAccountMgmt3__UserCobrandMetadata user{const_cast<char *>("u1"), nullptr, const_cast<char *>("gold")};
  TunelarkDirectAccountMgmt3__UserCobrandMetadata *user_items[] = {&user};
  ArrayOf_TunelarkDirectAccountMgmt3__UserCobrandMetadata users{user_items, 1};
  // The array hangs inside another record, so this covers a nested array as well as a top-level
  // one.
  TunelarkDirectAccountMgmt3__MemberCobrandDetails details{const_cast<char *>("logon"), &users};
  TunelarkDirectAccountMgmt__getMemberCobrandDetailsResponse details_response{&details};
  soap_.transport().respond(tunelark::test::server_response(unit, am::kGetMemberCobrandDetails, &details_response));
  TunelarkDirectAccountMgmt__getMemberCobrandDetailsResponse details_read{};
  ASSERT_EQ(SOAP_OK, soap_call_TunelarkDirectAccountMgmt__getMemberCobrandDetails(soap_, nullptr, nullptr, "u", "p",
                                                                                  "k", &details_read));
  const auto *d = details_read.getMemberCobrandDetailsReturn;
  EXPECT_STREQ("logon", d->logon);
  ASSERT_EQ(1, d->userCobrands->__size);
  EXPECT_STREQ("gold", d->userCobrands->__ptr[0]->subscriptionLevel);
  EXPECT_EQ(nullptr, d->userCobrands->__ptr[0]->name);

  xsd__boolean yes = 1;
  soap_.transport().respond(tunelark::test::server_response(unit, am::kIsMemberAliasAvailable, &yes));
  // Starts at 0, the opposite of what was written, so a 1 can only come from the response.
  xsd__boolean yes_read = 0;
  ASSERT_EQ(SOAP_OK,
            soap_call_TunelarkDirectAccountMgmt__isMemberAliasAvailable(soap_, nullptr, nullptr, "a", "k", &yes_read));
  EXPECT_EQ(1, yes_read);
}

}  // namespace
