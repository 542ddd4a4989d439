// Metadata responses written by hand from the wire rules, read through the call functions.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "soap/metadata/metadata.h"
#include "tests/soap/metadata/wire.h"
#include "tests/support/memory/soap_context.h"

namespace {

using tunelark::test::metadata_envelope;
using tunelark::test::SoapContext;

// A context whose next call is answered with a Body text.
class MetadataResponse : public ::testing::Test {
 protected:
  // Sets the reply for the next call; the tests that make several calls set a new one before each.
  void answer(const std::string &body) { soap_.transport().respond(metadata_envelope(body)); }
  // Built anew with the fixture for every test, but shared by the calls within one test.
  SoapContext soap_{TunelarkDirectMetadata_namespaces};
};

// Fields of a record are found by name, unlike the parameters of a request on the service side,
// and a field the response leaves out stays null.
TEST_F(MetadataResponse, FullTrackInlineWithNestedRecordsInAnyOrder) {
  answer(
      "<m:getTrackResponse><getTrackReturn xsi:type=\"ct:TrackMetadata\">"
      "<trackId>t1</trackId><name>Song &amp; Dance</name><discIndex>2</discIndex>"
      "<price><currencyCode>EUR</currencyCode><amount>0.99</amount></price>"
      "<albumMetadata><albumId>al1</albumId><releaseYear>1999</releaseYear><compilation>true</compilation>"
      "</albumMetadata>"
      "<blurbs soapenc:arrayType=\"xsd:string[2]\" xsi:type=\"soapenc:Array\"><item>one</item><item>two</item></blurbs>"
      "<primaryArtistMetadata><shortcut>artist-sc</shortcut></primaryArtistMetadata>"
      "<rightFlags>8589934593</rightFlags><playbackSeconds>215</playbackSeconds>"
      "</getTrackReturn></m:getTrackResponse>");
  TunelarkDirectMetadata__getTrackResponse response;
  ASSERT_EQ(SOAP_OK, soap_call_TunelarkDirectMetadata__getTrack(soap_, nullptr, nullptr, "t1", "k", "c", 0, &response));
  const auto *track = response.getTrackReturn;
  ASSERT_NE(nullptr, track);
  EXPECT_STREQ("t1", track->trackId);
  EXPECT_STREQ("Song & Dance", track->name);
  // Optional numbers are pointers, so a missing field can be told from one sent as 0: discIndex
  // points at 2, while trackIndex was not sent and is null.
  ASSERT_NE(nullptr, track->discIndex);
  EXPECT_EQ(2, *track->discIndex);
  EXPECT_EQ(nullptr, track->trackIndex);
  ASSERT_NE(nullptr, track->price);
  // Amounts stay text, so 0.99 is compared exactly and not as a rounded floating-point number.
  EXPECT_STREQ("0.99", track->price->amount);
  EXPECT_STREQ("EUR", track->price->currencyCode);
  ASSERT_NE(nullptr, track->albumMetadata);
  EXPECT_STREQ("al1", track->albumMetadata->albumId);
  ASSERT_NE(nullptr, track->albumMetadata->compilation);
  EXPECT_EQ(1, *track->albumMetadata->compilation);
  ASSERT_NE(nullptr, track->blurbs);
  ASSERT_EQ(2, track->blurbs->__size);
  EXPECT_STREQ("two", track->blurbs->__ptr[1]);
  ASSERT_NE(nullptr, track->primaryArtistMetadata);
  EXPECT_STREQ("artist-sc", track->primaryArtistMetadata->shortcut);
  ASSERT_NE(nullptr, track->rightFlags);
  // 8589934593 is 2 to the power 33 plus 1. A value cut to 32 bits would read as 1, so this shows
  // that the flags keep their full width.
  EXPECT_EQ(8589934593LL, *track->rightFlags);
  ASSERT_NE(nullptr, track->playbackSeconds);
  EXPECT_EQ(215, *track->playbackSeconds);
}

// Follows a chain of hrefs to elements behind the response: the result points to id0, its
// trackMetadatas to id1, and both the album's price and the first track's price to id2. Each href
// comes before the element it names, so its pointer can be filled in only after that trailing
// element has been reached.
TEST_F(MetadataResponse, ResultByReferenceToTrailingTypedElement) {
  answer(
      "<m:getAlbumResponse><getAlbumReturn href=\"#id0\"/></m:getAlbumResponse>"
      "<multiRef id=\"id0\" xsi:type=\"ct:AlbumMetadata\"><albumId>al9</albumId>"
      "<trackMetadatas href=\"#id1\"/><price href=\"#id2\"/></multiRef>"
      "<multiRef id=\"id1\" xsi:type=\"soapenc:Array\" soapenc:arrayType=\"ct:LiteTrackMetadata[2]\">"
      "<item><trackId>t1</trackId><price href=\"#id2\"/></item><item><trackId>t2</trackId></item></multiRef>"
      "<multiRef id=\"id2\" xsi:type=\"ct:Money\"><amount>1.29</amount></multiRef>");
  TunelarkDirectMetadata__getAlbumResponse response;
  ASSERT_EQ(SOAP_OK,
            soap_call_TunelarkDirectMetadata__getAlbum(soap_, nullptr, nullptr, "al9", "k", "c", 0, &response));
  const auto *album = response.getAlbumReturn;
  ASSERT_NE(nullptr, album);
  EXPECT_STREQ("al9", album->albumId);
  ASSERT_NE(nullptr, album->trackMetadatas);
  ASSERT_EQ(2, album->trackMetadatas->__size);
  ASSERT_NE(nullptr, album->trackMetadatas->__ptr[1]);
  EXPECT_STREQ("t2", album->trackMetadatas->__ptr[1]->trackId);
  ASSERT_NE(nullptr, album->price);
  EXPECT_STREQ("1.29", album->price->amount);
  // Two places referring to one id share the value.
  EXPECT_EQ(album->price, album->trackMetadatas->__ptr[0]->price);
}

// Two levels of reference: the result is the array with id a, and its first item is an href to b,
// which comes after the array. The second item is written in place. The order in the array follows
// the item positions, not the order in which the records appear in the message.
TEST_F(MetadataResponse, ArrayResultByReferenceWithItemsByReference) {
  answer(
      "<m:getHotArtistsResponse><getHotArtistsReturn href=\"#a\"/></m:getHotArtistsResponse>"
      "<multiRef id=\"a\" xsi:type=\"soapenc:Array\" soapenc:arrayType=\"ct:LiteArtistMetadata[2]\">"
      "<item href=\"#b\"/><item><artistId>ar2</artistId></item></multiRef>"
      "<multiRef id=\"b\" xsi:type=\"ct:LiteArtistMetadata\"><artistId>ar1</artistId></multiRef>");
  TunelarkDirectMetadata__getHotArtistsResponse response;
  ASSERT_EQ(SOAP_OK, soap_call_TunelarkDirectMetadata__getHotArtists(soap_, nullptr, nullptr, "c", 0, "k", &response));
  ASSERT_NE(nullptr, response.getHotArtistsReturn);
  ASSERT_EQ(2, response.getHotArtistsReturn->__size);
  ASSERT_NE(nullptr, response.getHotArtistsReturn->__ptr[0]);
  EXPECT_STREQ("ar1", response.getHotArtistsReturn->__ptr[0]->artistId);
  EXPECT_STREQ("ar2", response.getHotArtistsReturn->__ptr[1]->artistId);
}

TEST_F(MetadataResponse, PagedListWithShortDeclaredArrayAndNilItems) {
  answer(
      "<m:getTopTracksResponse><getTopTracksReturn xsi:type=\"pl:LiteTrackMetadataList\">"
      "<fullArraySize>95</fullArraySize><rangeSize>20</rangeSize><rangeStart>40</rangeStart>"
      "<tracks soapenc:arrayType=\"ct:LiteTrackMetadata[5]\"><item><trackId>t0</trackId></item>"
      "<item xsi:nil=\"true\"/><item><trackId>t2</trackId></item></tracks>"
      "</getTopTracksReturn></m:getTopTracksResponse>");
  TunelarkDirectMetadata__getTopTracksResponse response;
  ASSERT_EQ(SOAP_OK,
            soap_call_TunelarkDirectMetadata__getTopTracks(soap_, nullptr, nullptr, 40, 59, "c", 0, "k", &response));
  const auto *list = response.getTopTracksReturn;
  ASSERT_NE(nullptr, list);
  EXPECT_EQ(95, list->fullArraySize);
  EXPECT_EQ(20, list->rangeSize);
  EXPECT_EQ(40, list->rangeStart);
  EXPECT_EQ(nullptr, list->data);
  ASSERT_NE(nullptr, list->tracks);
  ASSERT_EQ(5, list->tracks->__size);  // as declared: missing items stay null
  ASSERT_NE(nullptr, list->tracks->__ptr[0]);
  EXPECT_STREQ("t0", list->tracks->__ptr[0]->trackId);
  // A nil item still takes up its slot, so t2 stays at index 2 and does not move down to 1. Slots
  // 3 and 4 were declared but not sent, and look the same as the nil one. Code that walks such an
  // array up to its size has to test each item for null.
  EXPECT_EQ(nullptr, list->tracks->__ptr[1]);
  ASSERT_NE(nullptr, list->tracks->__ptr[2]);
  EXPECT_STREQ("t2", list->tracks->__ptr[2]->trackId);
  EXPECT_EQ(nullptr, list->tracks->__ptr[3]);
  EXPECT_EQ(nullptr, list->tracks->__ptr[4]);
}

// Puts unknown elements in the list, in an album, in a text array and after the result. They are
// skipped with their whole content, so the fullArraySize of 7 inside afterTheResult does not reach
// the list.
TEST_F(MetadataResponse, UnknownChildrenAreSkippedAtEveryLevel) {
  answer(
      "<m:getAllNewReleasesResponse>"
      "<r><novelty><deep><deeper>x</deeper></deep></novelty><fullArraySize>3</fullArraySize>"
      "<albums soapenc:arrayType=\"ct:LiteAlbumMetadata[1]\"><item><extra><a/><b>t</b></extra><albumId>al1</albumId>"
      "<displayableAlbumTypes><item>LP</item><odd/></displayableAlbumTypes><later>z</later></item></albums>"
      "<fullArraySize>99</fullArraySize></r>"
      "<afterTheResult><fullArraySize>7</fullArraySize></afterTheResult>"
      "</m:getAllNewReleasesResponse>");
  TunelarkDirectMetadata__getAllNewReleasesResponse response;
  ASSERT_EQ(SOAP_OK,
            soap_call_TunelarkDirectMetadata__getAllNewReleases(soap_, nullptr, nullptr, "c", 0, "k", &response));
  const auto *list = response.getAllNewReleasesReturn;
  ASSERT_NE(nullptr, list);
  EXPECT_EQ(3, list->fullArraySize);  // the first of two children wins
  ASSERT_NE(nullptr, list->albums);
  ASSERT_EQ(1, list->albums->__size);
  ASSERT_NE(nullptr, list->albums->__ptr[0]);
  EXPECT_STREQ("al1", list->albums->__ptr[0]->albumId);
  ASSERT_NE(nullptr, list->albums->__ptr[0]->displayableAlbumTypes);
  EXPECT_STREQ("LP", list->albums->__ptr[0]->displayableAlbumTypes->__ptr[0]);
}

// The result is the first child of the response, taken by position and not by name.
TEST_F(MetadataResponse, ResultUnderAnotherNameAndMissingResult) {
  answer("<m:getLiteArtistResponse><whatever><artistId>ar1</artistId></whatever></m:getLiteArtistResponse>");
  TunelarkDirectMetadata__getLiteArtistResponse response;
  ASSERT_EQ(SOAP_OK,
            soap_call_TunelarkDirectMetadata__getLiteArtist(soap_, nullptr, nullptr, "ar1", "k", "c", 0, &response));
  ASSERT_NE(nullptr, response.getLiteArtistReturn);
  EXPECT_STREQ("ar1", response.getLiteArtistReturn->artistId);

  answer("<m:getLiteArtistResponse/>");
  ASSERT_EQ(SOAP_OK,
            soap_call_TunelarkDirectMetadata__getLiteArtist(soap_, nullptr, nullptr, "ar1", "k", "c", 0, &response));
  // The same response object still held the first call's artist, so the null shows that a call
  // clears the old result when none arrives.
  EXPECT_EQ(nullptr, response.getLiteArtistReturn);

  answer("<m:getLiteArtistResponse><getLiteArtistReturn xsi:nil=\"true\"/></m:getLiteArtistResponse>");
  ASSERT_EQ(SOAP_OK,
            soap_call_TunelarkDirectMetadata__getLiteArtist(soap_, nullptr, nullptr, "ar1", "k", "c", 0, &response));
  // A nil result looks the same as a missing one to the caller: success with a null pointer, so
  // the return code alone does not say that there is a result.
  EXPECT_EQ(nullptr, response.getLiteArtistReturn);
}

// Results whose type names another type than the operation's, as xsi:type or as arrayType.
TEST_F(MetadataResponse, WrongResultTypesFailWithSoapType) {
  TunelarkDirectMetadata__getLiteAlbumResponse lite;
  answer("<m:getLiteAlbumResponse><r xsi:type=\"ct:AlbumMetadata\"><albumId>a</albumId></r></m:getLiteAlbumResponse>");
  // The element name r is not checked, but its xsi:type is: a full album is refused where the lite
  // one is expected, and the result pointer is null afterwards.
  EXPECT_EQ(SOAP_TYPE,
            soap_call_TunelarkDirectMetadata__getLiteAlbum(soap_, nullptr, nullptr, "a", "k", "c", 0, &lite));
  EXPECT_EQ(nullptr, lite.getLiteAlbumReturn);

  TunelarkDirectMetadata__getStaffPicksResponse picks;
  answer("<m:getStaffPicksResponse><r xsi:type=\"pl:LiteArtistMetadataList\"/></m:getStaffPicksResponse>");
  EXPECT_EQ(SOAP_TYPE,
            soap_call_TunelarkDirectMetadata__getStaffPicks(soap_, nullptr, nullptr, 0, 9, "c", 0, "k", &picks));

  TunelarkDirectMetadata__getLiteTracksResponse tracks;
  answer(
      "<m:getLiteTracksResponse><r "
      "soapenc:arrayType=\"ct:LiteArtistMetadata[1]\"><item/></r></m:getLiteTracksResponse>");
  // No xsi:type here; the item type in arrayType is enough to refuse the array. The null pointer
  // before the key is the id array, which is then left out of the request.
  EXPECT_EQ(SOAP_TYPE,
            soap_call_TunelarkDirectMetadata__getLiteTracks(soap_, nullptr, nullptr, nullptr, "k", "c", 0, &tracks));

  TunelarkDirectMetadata__getRightsFlagsKeyResponse map;
  answer("<m:getRightsFlagsKeyResponse><r xsi:type=\"ct:Money\"/></m:getRightsFlagsKeyResponse>");
  EXPECT_EQ(SOAP_TYPE, soap_call_TunelarkDirectMetadata__getRightsFlagsKey(soap_, nullptr, nullptr, "k", &map));

  // An untyped item array is accepted.
  answer(
      "<m:getLiteTracksResponse><r soapenc:arrayType=\"xsd:anyType[1]\"><item><trackId>t</trackId></item></r>"
      "</m:getLiteTracksResponse>");
  // The context and response object that failed above now read a valid answer, so a type error
  // does not stick to later calls.
  ASSERT_EQ(SOAP_OK,
            soap_call_TunelarkDirectMetadata__getLiteTracks(soap_, nullptr, nullptr, nullptr, "k", "c", 0, &tracks));
  ASSERT_NE(nullptr, tracks.getLiteTracksReturn);
  EXPECT_STREQ("t", tracks.getLiteTracksReturn->__ptr[0]->trackId);
}

// A station kind is never read where a plain station is expected.
TEST_F(MetadataResponse, DerivedStationWhereStationIsExpectedFailsWithSoapType) {
  answer(
      "<m:getStationsResponse><r soapenc:arrayType=\"ct:StationMetadata[1]\">"
      "<item xsi:type=\"ct:ProgrammedStationMetadata\"><stationId>s1</stationId><tagline>t</tagline></item>"
      "</r></m:getStationsResponse>");
  TunelarkDirectMetadata__getStationsResponse response;
  // The array itself has the right type; the clash is in the xsi:type of one item. That single
  // item fails the whole call and is not skipped or left null.
  EXPECT_EQ(SOAP_TYPE,
            soap_call_TunelarkDirectMetadata__getStations(soap_, nullptr, nullptr, nullptr, "c", 0, "k", &response));
}

// A Fault takes the place of the response element. Its faultcode picks the return code: Server
// gives SOAP_SVR_FAULT and Client gives SOAP_CLI_FAULT. The text stays in the context after the
// call has returned, where soap_faultstring finds it.
TEST_F(MetadataResponse, FaultsAreReportedAndKept) {
  answer(
      "<soapenv:Fault><faultcode>soapenv:Server</faultcode><faultstring>no such album</faultstring>"
      "</soapenv:Fault>");
  TunelarkDirectMetadata__getAlbumResponse response;
  EXPECT_EQ(SOAP_SVR_FAULT,
            soap_call_TunelarkDirectMetadata__getAlbum(soap_, nullptr, nullptr, "x", "k", "c", 0, &response));
  EXPECT_EQ(nullptr, response.getAlbumReturn);
  ASSERT_NE(nullptr, *soap_faultstring(soap_));
  EXPECT_STREQ("no such album", *soap_faultstring(soap_));

  answer("<soapenv:Fault><faultcode>soapenv:Client</faultcode><faultstring>bad key</faultstring></soapenv:Fault>");
  EXPECT_EQ(SOAP_CLI_FAULT,
            soap_call_TunelarkDirectMetadata__getAlbum(soap_, nullptr, nullptr, "x", "k", "c", 0, &response));
}

TEST_F(MetadataResponse, WhatIsNeitherResponseNorFault) {
  TunelarkDirectMetadata__getArtistResponse response;
  answer("<m:getAlbumResponse/>");
  EXPECT_EQ(SOAP_TAG_MISMATCH,
            soap_call_TunelarkDirectMetadata__getArtist(soap_, nullptr, nullptr, "a", "k", "c", 0, &response));

  // An empty Body is told apart from a wrong element: nothing to read gives SOAP_NO_TAG, the
  // response of another operation gives SOAP_TAG_MISMATCH.
  answer("");
  EXPECT_EQ(SOAP_NO_TAG,
            soap_call_TunelarkDirectMetadata__getArtist(soap_, nullptr, nullptr, "a", "k", "c", 0, &response));

  // An element after the response that the unit does not know fails the call.
  answer("<m:getArtistResponse><r><artistId>a</artistId></r></m:getArtistResponse><m:surprise>1</m:surprise>");
  // The response itself was complete here, so SOAP_OK also depends on what follows it in the Body.
  EXPECT_EQ(SOAP_TAG_MISMATCH,
            soap_call_TunelarkDirectMetadata__getArtist(soap_, nullptr, nullptr, "a", "k", "c", 0, &response));

  // Nothing in the message has this id, so the reference cannot be resolved and the call fails
  // instead of succeeding with a null result.
  answer("<m:getArtistResponse><r href=\"#missing\"/></m:getArtistResponse>");
  EXPECT_EQ(SOAP_MISSING_ID,
            soap_call_TunelarkDirectMetadata__getArtist(soap_, nullptr, nullptr, "a", "k", "c", 0, &response));
}

// Three ways to send no text, with two outcomes. An element without content, written as a pair of
// tags or as one closed tag, gives an empty string; xsi:nil gives null. A caller has to allow for
// both.
TEST_F(MetadataResponse, TextsEmptyNilOrAbsent) {
  answer(
      "<m:getLiteArtistResponse><r><artistId></artistId><name xsi:nil=\"true\"/><shortcut/></r>"
      "</m:getLiteArtistResponse>");
  TunelarkDirectMetadata__getLiteArtistResponse response;
  ASSERT_EQ(SOAP_OK,
            soap_call_TunelarkDirectMetadata__getLiteArtist(soap_, nullptr, nullptr, "a", "k", "c", 0, &response));
  ASSERT_NE(nullptr, response.getLiteArtistReturn);
  EXPECT_STREQ("", response.getLiteArtistReturn->artistId);
  EXPECT_EQ(nullptr, response.getLiteArtistReturn->name);
  EXPECT_STREQ("", response.getLiteArtistReturn->shortcut);
  EXPECT_EQ(nullptr, response.getLiteArtistReturn->rightFlags);
}

// Children after the result that may not be skipped fail the call without a Fault being read.
TEST_F(MetadataResponse, ChildrenThatMayNotBeSkipped) {
  TunelarkDirectMetadata__getLiteArtistResponse response;
  // An unknown child after the result is otherwise skipped, but mustUnderstand="1" obliges the
  // reader to know the element, so the call fails instead of passing over it.
  answer("<m:getLiteArtistResponse><r/><m:must soapenv:mustUnderstand=\"1\">x</m:must></m:getLiteArtistResponse>");
  EXPECT_EQ(SOAP_MUSTUNDERSTAND,
            soap_call_TunelarkDirectMetadata__getLiteArtist(soap_, nullptr, nullptr, "a", "k", "c", 0, &response));
  // An unknown element in the SOAP envelope namespace is not skipped either, even without
  // mustUnderstand.
  answer("<m:getLiteArtistResponse><r/><soapenv:Stray/></m:getLiteArtistResponse>");
  EXPECT_EQ(SOAP_TAG_MISMATCH,
            soap_call_TunelarkDirectMetadata__getLiteArtist(soap_, nullptr, nullptr, "a", "k", "c", 0, &response));
}

// Here the href is on the response element itself, and the real one follows as its sibling under
// the same name with the id r. The result inside is again taken by position, as its name is x.
TEST_F(MetadataResponse, ResponseElementByReference) {
  answer(
      "<m:getLiteAlbumResponse href=\"#r\"/>"
      "<m:getLiteAlbumResponse id=\"r\"><x><albumId>al5</albumId></x></m:getLiteAlbumResponse>");
  TunelarkDirectMetadata__getLiteAlbumResponse response;
  ASSERT_EQ(SOAP_OK,
            soap_call_TunelarkDirectMetadata__getLiteAlbum(soap_, nullptr, nullptr, "a", "k", "c", 0, &response));
  ASSERT_NE(nullptr, response.getLiteAlbumReturn);
  EXPECT_STREQ("al5", response.getLiteAlbumReturn->albumId);
}

TEST_F(MetadataResponse, VersionTextResult) {
  // This operation has no response struct: the text comes back through the address of a char
  // pointer. The pointer starts out as something other than null, so the test can see that the
  // call replaces it.
  char *version = const_cast<char *>("before");
  answer(
      "<m:getVersionStringResponse><getVersionStringReturn>2.4.1</getVersionStringReturn></"
      "m:getVersionStringResponse>");
  ASSERT_EQ(SOAP_OK, soap_call_TunelarkDirectMetadata__getVersionString(soap_, nullptr, nullptr, "k", &version));
  ASSERT_NE(nullptr, version);
  EXPECT_STREQ("2.4.1", version);

  answer("<m:getVersionStringResponse/>");
  ASSERT_EQ(SOAP_OK, soap_call_TunelarkDirectMetadata__getVersionString(soap_, nullptr, nullptr, "k", &version));
  // A response without a result still succeeds, so the caller has to test the pointer as well as
  // the return code.
  EXPECT_EQ(nullptr, version);

  // Set again because the previous call left null, which would make the check below pass whatever
  // a failing call did.
  version = const_cast<char *>("before");
  answer("<soapenv:Fault><faultcode>soapenv:Server</faultcode><faultstring>down</faultstring></soapenv:Fault>");
  EXPECT_EQ(SOAP_SVR_FAULT, soap_call_TunelarkDirectMetadata__getVersionString(soap_, nullptr, nullptr, "k", &version));
  EXPECT_EQ(nullptr, version);
}

// The map has no arrayType, so its size comes from the items found. The first run of three is
// kept, the third with a null value; the interruption ends the run, and the item with key 8 after
// it is left out although it is complete.
TEST_F(MetadataResponse, RightsMapKeepsTheFirstRunOfItemsAsLiteralXml) {
  answer(
      "<m:getRightsFlagsKeyResponse><getRightsFlagsKeyReturn xsi:type=\"map:Map\">"
      "<item><key>1</key><value>stream</value></item>"
      "<item><key>2</key><value><b>burn</b></value></item>"
      "<item><key>4</key></item>"
      "<interruption/><item><key>8</key><value>late</value></item>"
      "</getRightsFlagsKeyReturn></m:getRightsFlagsKeyResponse>");
  TunelarkDirectMetadata__getRightsFlagsKeyResponse response;
  ASSERT_EQ(SOAP_OK, soap_call_TunelarkDirectMetadata__getRightsFlagsKey(soap_, nullptr, nullptr, "k", &response));
  const auto *map = response.getRightsFlagsKeyReturn;
  ASSERT_NE(nullptr, map);
  ASSERT_EQ(3, map->__size);
  EXPECT_STREQ("1", map->__ptr[0].key);
  EXPECT_STREQ("stream", map->__ptr[0].value);
  ASSERT_NE(nullptr, map->__ptr[1].value);
  // This value holds markup, which is kept as text. Searching for "<b" without the closing bracket
  // leaves room for attributes on the tag.
  EXPECT_NE(nullptr, std::strstr(map->__ptr[1].value, "burn"));
  EXPECT_NE(nullptr, std::strstr(map->__ptr[1].value, "<b"));
  EXPECT_EQ(nullptr, map->__ptr[2].value);
}

TEST_F(MetadataResponse, StationListWithUntypedDataAndStations) {
  answer(
      "<m:getAllProgrammedStationsResponse><r xsi:type=\"pl:StationMetadataList\">"
      "<data soapenc:arrayType=\"xsd:anyType[3]\"><item>plain</item><item><x>nested</x></item></data>"
      "<fullArraySize>1</fullArraySize>"
      "<stations soapenc:arrayType=\"ct:StationMetadata[1]\"><item><freeStation>1</freeStation>"
      "<stationId>s1</stationId><name>Jazz</name></item></stations>"
      "</r></m:getAllProgrammedStationsResponse>");
  TunelarkDirectMetadata__getAllProgrammedStationsResponse response;
  ASSERT_EQ(SOAP_OK, soap_call_TunelarkDirectMetadata__getAllProgrammedStations(soap_, nullptr, nullptr, "c", 0, "k",
                                                                                &response));
  const auto *list = response.getAllProgrammedStationsReturn;
  ASSERT_NE(nullptr, list);
  ASSERT_NE(nullptr, list->data);
  ASSERT_EQ(3, list->data->__size);
  // Items of an untyped array are kept as text: plain content as it is, nested elements as literal
  // XML. The array declares 3 items and sends 2, so the last slot stays null.
  EXPECT_STREQ("plain", list->data->__ptr[0]);
  ASSERT_NE(nullptr, list->data->__ptr[1]);
  EXPECT_NE(nullptr, std::strstr(list->data->__ptr[1], "nested"));
  EXPECT_EQ(nullptr, list->data->__ptr[2]);
  ASSERT_NE(nullptr, list->stations);
  ASSERT_EQ(1, list->stations->__size);
  EXPECT_EQ(1, list->stations->__ptr[0]->freeStation);
  EXPECT_STREQ("Jazz", list->stations->__ptr[0]->name);
}

// In this unit <b></b> reads false, like an absent boolean.
TEST_F(MetadataResponse, EmptyBooleanReadsFalse) {
  answer(
      "<m:getHotChannelsResponse><r soapenc:arrayType=\"ct:LiteStationMetadata[2]\">"
      "<item><freeStation></freeStation><stationId>a</stationId></item>"
      "<item><freeStation>true</freeStation><stationId>b</stationId></item>"
      "</r></m:getHotChannelsResponse>");
  TunelarkDirectMetadata__getHotChannelsResponse response;
  ASSERT_EQ(SOAP_OK, soap_call_TunelarkDirectMetadata__getHotChannels(soap_, nullptr, nullptr, "c", 0, "k", &response));
  ASSERT_NE(nullptr, response.getHotChannelsReturn);
  // freeStation is a plain value, so the caller cannot tell an empty element from one sent as
  // false. The compilation field of an album is a pointer and can keep a missing value apart.
  EXPECT_EQ(0, response.getHotChannelsReturn->__ptr[0]->freeStation);
  EXPECT_EQ(1, response.getHotChannelsReturn->__ptr[1]->freeStation);

  answer(
      "<m:getHotChannelsResponse><r soapenc:arrayType=\"ct:LiteStationMetadata[1]\">"
      "<item><freeStation>yes</freeStation></item></r></m:getHotChannelsResponse>");
  // Content that is neither empty nor a boolean word fails the call instead of reading as false.
  EXPECT_EQ(SOAP_TYPE,
            soap_call_TunelarkDirectMetadata__getHotChannels(soap_, nullptr, nullptr, "c", 0, "k", &response));
}

TEST_F(MetadataResponse, IndexAffiliationsAndImages) {
  answer(
      "<m:getIndexOfArtistsForGenreByPriorityResponse><r xsi:type=\"ct:AlphaIndex\">"
      "<sortedByProperty>name</sortedByProperty><positions soapenc:arrayType=\"ct:AlphaIndexPosition[2]\">"
      "<item><letter>A</letter><start>0</start></item><item><letter>B</letter></item></positions>"
      "</r></m:getIndexOfArtistsForGenreByPriorityResponse>");
  TunelarkDirectMetadata__getIndexOfArtistsForGenreByPriorityResponse index;
  ASSERT_EQ(SOAP_OK, soap_call_TunelarkDirectMetadata__getIndexOfArtistsForGenreByPriority(soap_, nullptr, nullptr, "g",
                                                                                           1, "k", "c", 0, &index));
  const auto *alpha = index.getIndexOfArtistsForGenreByPriorityReturn;
  ASSERT_NE(nullptr, alpha);
  EXPECT_STREQ("name", alpha->sortedByProperty);
  ASSERT_EQ(2, alpha->positions->__size);
  ASSERT_NE(nullptr, alpha->positions->__ptr[0]->start);
  // The first position starts at 0 and the second has no start. The pointer keeps the two apart,
  // where a plain int would read 0 for both.
  EXPECT_EQ(0, *alpha->positions->__ptr[0]->start);
  EXPECT_EQ(nullptr, alpha->positions->__ptr[1]->start);

  answer(
      "<m:getAffiliatedArtistsResponse><r><relatedProjects soapenc:arrayType=\"ct:LiteArtistMetadata[1]\">"
      "<item><artistId>p</artistId></item></relatedProjects></r></m:getAffiliatedArtistsResponse>");
  TunelarkDirectMetadata__getAffiliatedArtistsResponse affiliated;
  ASSERT_EQ(SOAP_OK,
            soap_call_TunelarkDirectMetadata__getAffiliatedArtists(soap_, nullptr, nullptr, "a", "k", &affiliated));
  ASSERT_NE(nullptr, affiliated.getAffiliatedArtistsReturn);
  // An array that was not sent is a null pointer and not an empty array, so it must be tested
  // before its size is read.
  EXPECT_EQ(nullptr, affiliated.getAffiliatedArtistsReturn->influencingArtists);
  EXPECT_STREQ("p", affiliated.getAffiliatedArtistsReturn->relatedProjects->__ptr[0]->artistId);

  answer(
      "<m:getAlbumReviewResponse><r soapenc:arrayType=\"ct:AlbumReviewMetadata[1]\"><item>"
      "<publishDate>2008-03-01T10:00:00Z</publishDate><blurbSize>12</blurbSize><author>Ann</author>"
      "</item></r></m:getAlbumReviewResponse>");
  TunelarkDirectMetadata__getAlbumReviewResponse reviews;
  ASSERT_EQ(SOAP_OK,
            soap_call_TunelarkDirectMetadata__getAlbumReview(soap_, nullptr, nullptr, "al", "k", "c", &reviews));
  const auto *review = reviews.getAlbumReviewReturn->__ptr[0];
  ASSERT_NE(nullptr, review->publishDate);
  // Seconds since 1970-01-01 in UTC: 13939 days up to 1 March 2008 times 86400 is 1204329600, plus
  // 36000 for ten hours.
  EXPECT_EQ(1204365600, *review->publishDate);
  EXPECT_STREQ("Ann", review->author);
}

}  // namespace
