// The metadata unit's element dispatcher: by registered id type, by xsi:type, by element name, by
// arrayType, in the unit's declaration order.
#include <string>

#include <gtest/gtest.h>

#include "soap/metadata/metadata.h"
#include "tests/soap/metadata/wire.h"
#include "tests/support/memory/soap_context.h"

namespace {

using namespace tunelark::soap;
using namespace tunelark::soap::metadata;
using tunelark::test::metadata_envelope;
using tunelark::test::SoapContext;

// A context positioned inside the Body of an envelope holding `body`.
class MetadataDispatch : public ::testing::Test {
 protected:
  void open(const std::string &body) {
    soap_set_imode(soap_.get(), SOAP_ENC_XML);
    soap_.transport().set_input(metadata_envelope(body));
    ASSERT_EQ(SOAP_OK, soap_begin_recv(soap_));
    ASSERT_EQ(SOAP_OK, soap_envelope_begin_in(soap_));
    ASSERT_EQ(SOAP_OK, soap_body_begin_in(soap_));
  }
  // Dispatches the next element; returns the value and leaves its type id in type_.
  void *dispatch() {
    type_ = -1;
    return soap_getelement_metadata(soap_, &type_);
  }
  SoapContext soap_{TunelarkDirectMetadata_namespaces};
  int type_ = -1;
};

// One element placed by its xsi:type, name or arrayType, and the type it must be read as.
struct ByName {
  const char *element;
  int type;
};

TEST_F(MetadataDispatch, ElementsWithoutKnownIdArePlacedByTypeNameOrArrayType) {
  const ByName cases[] = {
      {"<any xsi:type=\"ct:TrackMetadata\"><trackId>t</trackId></any>", record_type_id(kTrackMetadata)},
      {"<map:Map><item><key>1</key><value>v</value></item></map:Map>", record_type_id(kMap)},
      {"<a xsi:type=\"soapenc:Array\" soapenc:arrayType=\"ct:LiteTrackMetadata[5]\"><item/></a>",
       array_type_id(kLiteTrackArray)},
      {"<a soapenc:arrayType=\"xsd:string[1]\"><item>x</item></a>", array_type_id(kStringArray)},
      // An untyped arrayType fits every array: the array declared last is tried first.
      {"<a soapenc:arrayType=\"xsd:anyType[1]\"><item/></a>", array_type_id(kContentImageArray)},
      {"<a xsi:type=\"xsd:anyType\"><item>x</item></a>", array_type_id(kAnyTypeArray)},
      {"<s xsi:type=\"ct:ProgrammedStationMetadata\"><tagline>t</tagline></s>",
       record_type_id(kProgrammedStationMetadata)},
      {"<l xsi:type=\"pl:StationMetadataList\"><fullArraySize>1</fullArraySize></l>",
       record_type_id(kStationMetadataList)},
      {"<pl:Sublist><rangeSize>2</rangeSize></pl:Sublist>", record_type_id(kSublist)},
      {"<m:getImageForAlbum><albumId>a</albumId></m:getImageForAlbum>", request_type_id(op::getImageForAlbum)},
      {"<m:getTopTracksResponse/>", response_type_id(op::getTopTracks)},
      {"<n xsi:type=\"xsd:int\">4</n>", value_type_id(Kind::Int)},
      {"<n xsi:type=\"xsd:byte\">4</n>", value_type_id(Kind::Byte)},
      {"<n xsi:type=\"xsd:long\">4</n>", value_type_id(Kind::Long)},
      {"<n xsi:type=\"xsd:boolean\">true</n>", value_type_id(Kind::Boolean)},
      {"<n xsi:type=\"xsd:dateTime\">2001-01-01T00:00:00Z</n>", value_type_id(Kind::DateTime)},
      {"<xsd:QName xsi:type=\"xsd:string\">ct:x</xsd:QName>", value_type_id(Kind::String)},
      {"<xsd:QName>ct:x</xsd:QName>", value_type_id(Kind::QName)},
  };
  for (const ByName &c : cases) {
    SCOPED_TRACE(c.element);
    open(c.element);
    EXPECT_NE(nullptr, dispatch()) << "error " << soap_.get()->error;
    EXPECT_EQ(c.type, type_);
    soap_end(soap_);
  }
}

TEST_F(MetadataDispatch, ATrackPlacedByItsTypeIsReadWhole) {
  open(
      "<any "
      "xsi:type=\"ct:TrackMetadata\"><trackId>t</trackId><albumMetadata><albumId>a</albumId></albumMetadata></any>");
  const auto *track = static_cast<const TunelarkDirectMetadata2__TrackMetadata *>(dispatch());
  ASSERT_NE(nullptr, track);
  EXPECT_STREQ("t", track->trackId);
  ASSERT_NE(nullptr, track->albumMetadata);
  EXPECT_STREQ("a", track->albumMetadata->albumId);
}

// A trailing element whose id an earlier reference named is read as the type of that reference,
// whatever its own name; its own xsi:type must then agree.
TEST_F(MetadataDispatch, ReferencedIdsAreReadAsTheReferencingType) {
  open(
      "<t><albumMetadata href=\"#x\"/><primaryArtistMetadata href=\"#y\"/></t>"
      "<whatever id=\"x\"><albumId>al</albumId></whatever>"
      "<other id=\"y\" xsi:type=\"ct:Money\"><amount>1</amount></other>");
  auto *track = static_cast<TunelarkDirectMetadata2__TrackMetadata *>(
      read_record(soap_, unit, kTrackMetadata, "t", nullptr, nullptr));
  ASSERT_NE(nullptr, track);
  const auto *album = static_cast<const LiteAlbumMetadata *>(dispatch());
  ASSERT_NE(nullptr, album);
  EXPECT_EQ(record_type_id(kLiteAlbumMetadata), type_);
  EXPECT_STREQ("al", album->albumId);
  EXPECT_EQ(nullptr, dispatch());
  EXPECT_EQ(record_type_id(kLiteArtistMetadata), type_);
  EXPECT_EQ(SOAP_TYPE, soap_.get()->error);
}

TEST_F(MetadataDispatch, AStationKindReferencedAsAStationFailsWithSoapType) {
  open(
      "<l><stations soapenc:arrayType=\"ct:StationMetadata[1]\"><item href=\"#s\"/></stations></l>"
      "<multiRef id=\"s\" xsi:type=\"ct:ProgrammedStationMetadata\"><stationId>s</stationId></multiRef>");
  ASSERT_NE(nullptr, read_record(soap_, unit, kStationMetadataList, "l", nullptr, nullptr));
  EXPECT_EQ(nullptr, dispatch());
  EXPECT_EQ(SOAP_TYPE, soap_.get()->error);
}

TEST_F(MetadataDispatch, NothingMatchesOrNothingFollows) {
  open("<m:unknownThing/>");
  EXPECT_EQ(nullptr, dispatch());
  EXPECT_EQ(SOAP_TAG_MISMATCH, soap_.get()->error);
  soap_end(soap_);

  open("");
  EXPECT_EQ(nullptr, dispatch());
  EXPECT_EQ(SOAP_NO_TAG, soap_.get()->error);
}

}  // namespace
