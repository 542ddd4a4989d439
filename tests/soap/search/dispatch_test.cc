// The unit's element dispatcher: which reader an element reaches by its type, name or arrayType,
// in the unit's declaration order.
#include <string>

#include <gtest/gtest.h>
#include <stdsoap2.h>

#include "soap/search/search.h"
#include "tests/soap/search/context.h"
#include "tests/soap/search/message.h"

namespace tunelark::soap::search::test {
namespace {

TEST(SearchDispatch, ElementReachesTheReaderOfItsTypeNameOrArrayType) {
  struct Case {
    const char *element;
    int type;
  };
  // Each row pairs an element with the type id it must be given. Money has no xsi:type and is
  // recognised by its element name alone. An xsi:type of xsd:anyType leads to the any-type array,
  // whereas an arrayType of xsd:anyType[1] leads to the track array, so the two attributes must
  // not be treated alike. The plain x carries nothing to go by and expects 0.
  const Case cases[] = {
      {R"(<x xsi:type="xsd:byte">5</x>)", value_type_id(Kind::Byte)},
      {R"(<x xsi:type="xsd:long">5</x>)", value_type_id(Kind::Long)},
      {R"(<x xsi:type="xsd:boolean">true</x>)", value_type_id(Kind::Boolean)},
      {R"(<x xsi:type="xsd:string">a</x>)", value_type_id(Kind::String)},
      {R"(<x>a</x>)", 0},
      {R"(<xsd:QName>ct:LiteTrackMetadata</xsd:QName>)", value_type_id(Kind::QName)},
      {R"(<ts:searchTracksByName><start>1</start></ts:searchTracksByName>)", request_type_id(kSearchTracksByName)},
      {R"(<ts:lookupUserAliasResponse><r>a</r></ts:lookupUserAliasResponse>)", response_type_id(kLookupUserAlias)},
      {R"(<x id="t" xsi:type="ct:LiteTrackMetadata"><trackId>t</trackId></x>)", record_type_id(kLiteTrackMetadata)},
      {R"(<ct:Money><amount>1</amount></ct:Money>)", record_type_id(kMoney)},
      {R"(<x xsi:type="ct:LiteAlbumMetadata"/>)", record_type_id(kLiteAlbumMetadata)},
      {R"(<x xsi:type="ct:MultipleSearchResults"/>)", record_type_id(kMultipleSearchResults)},
      {R"(<x xsi:type="pl:LiteArtistMetadataList"><rangeSize>1</rangeSize></x>)",
       record_type_id(kLiteArtistMetadataList)},
      {R"(<x xsi:type="pl:Sublist"><rangeSize>1</rangeSize></x>)", record_type_id(kSublist)},
      {R"(<x SOAP-ENC:arrayType="ct:LiteAlbumMetadata[1]"><item/></x>)", array_type_id(kLiteAlbumMetadataArray)},
      {R"(<x SOAP-ENC:arrayType="xsd:string[1]"><item>a</item></x>)", array_type_id(kStringArray)},
      {R"(<x xsi:type="xsd:anyType"><item>a</item></x>)", array_type_id(kAnyTypeArray)},
      // Items declared as any type: the track array is the first array the declaration order tries.
      {R"(<x SOAP-ENC:arrayType="xsd:anyType[1]"><item><trackId>t</trackId></item></x>)",
       array_type_id(kLiteTrackMetadataArray)},
      {R"(<x SOAP-ENC:arrayType="xsd:ur-type[1]"><item><trackId>t</trackId></item></x>)",
       array_type_id(kLiteTrackMetadataArray)},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.element);
    // A new context for each row keeps ids, errors and unread input of one element from affecting
    // the next.
    SearchContext soap;
    ASSERT_EQ(SOAP_OK, soap.open_body(envelope(c.element)));
    // Starts at -1, which no row expects, so even the 0 of the unrecognised element has to be
    // stored by the dispatcher.
    int type = -1;
    void *value = soap_getelement_search(soap, &type);
    EXPECT_EQ(c.type, type);
    // An element that nothing recognises gives no object and leaves SOAP_TAG_MISMATCH in the
    // context.
    if (c.type == 0) {
      EXPECT_EQ(nullptr, value);
      EXPECT_EQ(SOAP_TAG_MISMATCH, soap.get()->error);
    } else {
      EXPECT_NE(nullptr, value) << "error " << soap.get()->error;
    }
  }
}

TEST(SearchDispatch, UntypedArrayIsReadAsTracks) {
  SearchContext soap;
  ASSERT_EQ(SOAP_OK,
            soap.open_body(envelope(R"(<x SOAP-ENC:arrayType="xsd:anyType[2]"><item><trackId>t1</trackId></item>)"
                                    R"(<item><trackId>t2</trackId><name>Two</name></item></x>)")));
  int type = 0;
  // The dispatcher returns an untyped pointer, so this cast is valid only while an array of any
  // type resolves to the track array, as the table in the test above requires.
  const auto *tracks = static_cast<ArrayOf<LiteTrackMetadata> *>(soap_getelement_search(soap, &type));
  ASSERT_NE(nullptr, tracks);
  ASSERT_EQ(2, tracks->__size);
  EXPECT_STREQ("t1", tracks->__ptr[0]->trackId);
  EXPECT_STREQ("Two", tracks->__ptr[1]->name);
}

TEST(SearchDispatch, ReferencedElementIsReadAsTheTypeTheReferenceExpects) {
  SearchContext soap;
  // The album list refers to an element whose name and missing type say nothing: the href has
  // registered what it must be.
  ASSERT_EQ(SOAP_OK, soap.open_body(envelope(
                         R"(<x xsi:type="pl:LiteAlbumMetadataList"><albums href="#a"/></x>)"
                         R"(<y id="a" SOAP-ENC:arrayType="xsd:anyType[1]"><item><albumId>al.1</albumId></item></y>)")));
  // The order of calls matters from here on. The first read returns the list while its albums are
  // still an open reference, because element "a" comes later in the Body. Reading the independent
  // elements then finds "a" and fills in the reference, and soap_end_recv finishes the message.
  // Only after that may list->albums be examined.
  int type = 0;
  const auto *list = static_cast<LiteAlbumMetadataList *>(soap_getelement_search(soap, &type));
  ASSERT_NE(nullptr, list);
  EXPECT_EQ(SOAP_OK, soap_getindependent_search(soap));
  EXPECT_EQ(SOAP_OK, soap_end_recv(soap));
  // The null test comes first in the condition, so a reference left unresolved fails the test
  // without being dereferenced.
  ASSERT_TRUE(list->albums && list->albums->__size == 1);
  EXPECT_STREQ("al.1", list->albums->__ptr[0]->albumId);
}

}  // namespace
}  // namespace tunelark::soap::search::test
