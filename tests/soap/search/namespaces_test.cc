// The unit's prefixes: 3 for the common types and 2 for the paged lists, the other way round
// from the other units. Names are matched by URI, so any prefix numbering in a message reads.
#include <string>

#include <gtest/gtest.h>
#include <stdsoap2.h>

#include "soap/common/settings.h"
#include "soap/search/search.h"
#include "tests/soap/search/context.h"
#include "tests/soap/search/message.h"
#include "tests/soap/search/words.h"

namespace tunelark::soap::search::test {
namespace {

// Checks which prefix the unit's table binds to each URI, then runs two search operations against
// canned responses that bind the same or unknown prefixes differently. The table test reads fixed
// slots, so moving or inserting an entry breaks it even if the mapping stays valid. In the
// response tests the message's own declarations decide what an xsi:type means, so one local name
// is accepted under one URI and refused under the other. Each response is given to the context
// before the call that reads it.
TEST(SearchNamespaces, TableMapsThreeToCommonTypesAndTwoToPagedLists) {
  const TunelarkSoapUris &uris = tunelark_soap_uris();
  const struct Namespace *table = TunelarkDirectSearch_namespaces;
  EXPECT_STREQ("SOAP-ENV", table[0].id);
  EXPECT_STREQ("xsd", table[3].id);
  EXPECT_STREQ("TunelarkDirectSearch3", table[4].id);
  // common_types is a std::string, as the concatenation below needs, so this compares the URI
  // texts and not two addresses.
  EXPECT_EQ(uris.common_types, table[4].ns);
  EXPECT_STREQ("TunelarkDirectSearch2", table[5].id);
  EXPECT_EQ(uris.paged_list, table[5].ns);
  EXPECT_STREQ("TunelarkDirectSearch", table[6].id);
  EXPECT_STREQ("urn:tunelarkdirectsearch", table[6].ns);
  // A null id ends a gSOAP namespace table, so this also pins the table at seven entries.
  EXPECT_EQ(nullptr, table[7].id);
}

// A response that binds the prefixes the other units' way: 2 the common types, 3 the paged lists.
TEST(SearchNamespaces, ResponseInTheOtherUnitsNumberingReads) {
  const TunelarkSoapUris &uris = tunelark_soap_uris();
  const std::string declarations = " xmlns:ts=\"urn:tunelarkdirectsearch\" xmlns:TunelarkDirectSearch2=\"" +
                                   uris.common_types + "\" xmlns:TunelarkDirectSearch3=\"" + uris.paged_list + "\"";
  struct Case {
    const char *list_type;
    int rc;
  };
  const Case cases[] = {
      {"TunelarkDirectSearch3:LiteTrackMetadataList", SOAP_OK},
      // The right local name under the common-types URI is another type.
      {"TunelarkDirectSearch2:LiteTrackMetadataList", SOAP_TYPE},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.list_type);
    SearchContext soap;
    // The prefix in the result's xsi:type is the sole difference between the cases. The inner
    // types stay under prefix 2 in both, so the second case can fail on the list's type alone.
    soap.respond(envelope(std::string("<ts:searchTracksByNameResponse><r xsi:type=\"") + c.list_type + R"(">
        <rangeSize>1</rangeSize>
        <tracks xsi:type="SOAP-ENC:Array" SOAP-ENC:arrayType="TunelarkDirectSearch2:LiteTrackMetadata[1]">
          <item xsi:type="TunelarkDirectSearch2:LiteTrackMetadata"><price xsi:type="TunelarkDirectSearch2:Money">
            <amount>1.29</amount></price><trackId>tr.1</trackId></item>
        </tracks></r></ts:searchTracksByNameResponse>)",
                          declarations));
    Words names{"x"};
    TunelarkDirectSearch__searchTracksByNameResponse response{};
    const int rc = soap_call_TunelarkDirectSearch__searchTracksByName(soap, nullptr, nullptr, names.get(), 0, 100, "c",
                                                                      "k", 2, &response);
    EXPECT_EQ(c.rc, rc);
    // Only the accepted case has a result to look at. The amount sits below a typed item and a
    // typed price, so reading it shows that nested types are resolved by URI as well.
    if (rc == SOAP_OK) {
      const LiteTrackMetadataList *list = response.searchTracksByNameReturn;
      ASSERT_TRUE(list && list->tracks && list->tracks->__size == 1 && list->tracks->__ptr[0]->price);
      EXPECT_STREQ("1.29", list->tracks->__ptr[0]->price->amount);
    }
  }
}

TEST(SearchNamespaces, MultipleResultsUnderTheOtherNumberingReads) {
  const TunelarkSoapUris &uris = tunelark_soap_uris();
  SearchContext soap;
  // The prefixes a and b are not in the unit's table at all, so the two types can be recognised
  // only through the URIs they are bound to.
  soap.respond(envelope(R"(<ts:searchMultipleByKeywordsResponse>
      <r xsi:type="a:MultipleSearchResults"><artists xsi:type="b:LiteArtistMetadataList"><rangeSize>3</rangeSize>
      </artists></r></ts:searchMultipleByKeywordsResponse>)",
                        " xmlns:ts=\"urn:tunelarkdirectsearch\" xmlns:a=\"" + uris.common_types + "\" xmlns:b=\"" +
                            uris.paged_list + "\""));
  Words keywords{"x"};
  TunelarkDirectSearch__searchMultipleByKeywordsResponse response{};
  ASSERT_EQ(SOAP_OK, soap_call_TunelarkDirectSearch__searchMultipleByKeywords(soap, nullptr, nullptr, keywords.get(),
                                                                              "c", "k", 2, &response));
  ASSERT_TRUE(response.searchMultipleByKeywordsReturn && response.searchMultipleByKeywordsReturn->artists);
  EXPECT_EQ(3, response.searchMultipleByKeywordsReturn->artists->rangeSize);
}

}  // namespace
}  // namespace tunelark::soap::search::test
