// Library responses written by hand from the wire rules: the library's own records, results by
// reference, short and nil arrays, wrong types, primitive results and faults.
#include <gtest/gtest.h>

#include <string>

#include "soap/common/envelope.h"
#include "tests/soap/library/library_test.h"

namespace {

// The member's credentials, the same in every call of this file.
constexpr const char *kLogon = "member";
constexpr const char *kCobrand = "cob";
constexpr const char *kPassword = "pw";
constexpr const char *kKey = "key";

TEST(LibraryResponses, RatingFieldsInAnyOrderFirstOneWins) {
  LibraryContext soap;
  // The result element is called anyName, so it is not found by its name. The unknown field with
  // its nested child and the <second/> after the result must be skipped, and the repeated id must
  // not replace the first.
  soap.answer(
      "<lib:getRatingForTrackResponse><anyName xsi:type=\"ct:Rating\">"
      "<value>4</value><type>track</type><unknown><deep>x</deep></unknown><time>2009-02-13T23:31:30Z</time>"
      "<logOn>member</logOn><id>t1</id><id>t2</id></anyName><second/></lib:getRatingForTrackResponse>");
  TunelarkDirectLibrary__getRatingForTrackResponse response{};
  // The rating calls take password before cobrandId, the library calls below take them the other
  // way round. All are texts, so the compiler can't catch a swap.
  ASSERT_EQ(SOAP_OK, soap_call_TunelarkDirectLibrary__getRatingForTrack(soap, nullptr, nullptr, kLogon, kPassword,
                                                                        kCobrand, "t1", kKey, &response));
  const TunelarkDirectLibrary2__Rating *rating = response.getRatingForTrackReturn;
  ASSERT_NE(nullptr, rating);
  EXPECT_STREQ("t1", rating->id);
  EXPECT_STREQ("member", rating->logOn);
  ASSERT_NE(nullptr, rating->time);
  // 2009-02-13T23:31:30Z is 1234567890 seconds after the epoch; the other dates in these tests use
  // the same pair.
  EXPECT_EQ(1234567890, *rating->time);
  EXPECT_STREQ("track", rating->type);
  EXPECT_EQ(4, rating->value);
}

TEST(LibraryResponses, RatingWithoutValueAndStrictMode) {
  // A rating with nothing but an id. The same body is read twice, first in the default mode and
  // then in strict mode, so the mode alone makes the difference.
  const std::string body = "<lib:setRatingForTrackResponse><r><id>t1</id></r></lib:setRatingForTrackResponse>";
  {
    LibraryContext soap;
    soap.answer(body);
    TunelarkDirectLibrary__setRatingForTrackResponse response{};
    ASSERT_EQ(SOAP_OK, soap_call_TunelarkDirectLibrary__setRatingForTrack(soap, nullptr, nullptr, kLogon, kPassword,
                                                                          kCobrand, "t1", 0, kKey, &response));
    ASSERT_NE(nullptr, response.setRatingForTrackReturn);
    // The missing value reads as 0 and is no error. A caller can't tell it from a value of 0 that
    // was sent.
    EXPECT_EQ(0, response.setRatingForTrackReturn->value);
  }
  LibraryContext soap;
  // Set before the call, since it governs how the response is read. In strict mode the missing
  // value fails with SOAP_OCCURS.
  soap_set_mode(soap.get(), SOAP_XML_STRICT);
  soap.answer(body);
  TunelarkDirectLibrary__setRatingForTrackResponse response{};
  EXPECT_EQ(SOAP_OCCURS, soap_call_TunelarkDirectLibrary__setRatingForTrack(soap, nullptr, nullptr, kLogon, kPassword,
                                                                            kCobrand, "t1", 0, kKey, &response));
}

TEST(LibraryResponses, WrongResultTypeFails) {
  // A primitive type, a similar record with its own type name, and a field that isn't a number all
  // give SOAP_TYPE. A nil result and a missing one are both accepted.
  struct Case {
    const char *result;
    int error;
  } cases[] = {
      {"<r xsi:type=\"xsd:string\">4</r>", SOAP_TYPE},
      {"<r xsi:type=\"ct:LiteRating\"><value>4</value></r>", SOAP_TYPE},
      {"<r xsi:type=\"ct:Rating\"><value>four</value></r>", SOAP_TYPE},
      {"<r xsi:nil=\"true\"/>", SOAP_OK},
      {"", SOAP_OK},
  };
  for (const auto &c : cases) {
    // The loop shares its assertions between the cases, so the trace shows which result element
    // failed.
    SCOPED_TRACE(c.result);
    LibraryContext soap;
    soap.answer(std::string("<lib:getRatingForTrackResponse>") + c.result + "</lib:getRatingForTrackResponse>");
    TunelarkDirectLibrary__getRatingForTrackResponse response{};
    EXPECT_EQ(c.error, soap_call_TunelarkDirectLibrary__getRatingForTrack(soap, nullptr, nullptr, kLogon, kPassword,
                                                                          kCobrand, "t1", kKey, &response));
    // The two accepted cases hold no rating, so success must come with a null result; a caller has
    // to test the pointer even after SOAP_OK.
    if (c.error == SOAP_OK) {
      EXPECT_EQ(nullptr, response.getRatingForTrackReturn);
    }
  }
}

// A modification result with its ids, date and items; and an empty response (no result).
TEST(LibraryResponses, ModificationResults) {
  {
    LibraryContext soap;
    // Goes three records deep: the result holds an array of tracks, and a track holds a price. The
    // assertions follow that path down to the currency code.
    soap.answer(
        "<lib:addTrackToLibraryResponse><result xsi:type=\"ct:TracksChangedLibraryModificationResult\">"
        "<ids soapenc:arrayType=\"xsd:string[1]\"><item>t1</item></ids>"
        "<libraryLastDateModified>2009-02-13T23:31:30Z</libraryLastDateModified>"
        "<trackMetadata soapenc:arrayType=\"ct:LiteTrackMetadata[1]\"><item><trackId>t1</trackId><name>Song</name>"
        "<price><amount>0.99</amount><currencyCode>EUR</currencyCode></price></item></trackMetadata>"
        "</result></lib:addTrackToLibraryResponse>");
    TunelarkDirectLibrary__addTrackToLibraryResponse response{};
    ASSERT_EQ(SOAP_OK, soap_call_TunelarkDirectLibrary__addTrackToLibrary(soap, nullptr, nullptr, kLogon, kCobrand,
                                                                          kPassword, "t1", kKey, &response));
    const auto *result = response.addTrackToLibraryReturn;
    ASSERT_NE(nullptr, result);
    // Checked before the size and items are read, since a field left out of the response would be
    // null.
    ASSERT_NE(nullptr, result->ids);
    ASSERT_EQ(1, result->ids->__size);
    EXPECT_STREQ("t1", result->ids->__ptr[0]);
    EXPECT_EQ(1234567890, *result->libraryLastDateModified);
    ASSERT_EQ(1, result->trackMetadata->__size);
    EXPECT_STREQ("Song", result->trackMetadata->__ptr[0]->name);
    EXPECT_STREQ("EUR", result->trackMetadata->__ptr[0]->price->currencyCode);
  }
  {
    LibraryContext soap;
    // An empty result element still makes a record: the return is set, and its array fields are
    // null.
    soap.answer(
        "<lib:removeAlbumFromLibraryResponse><x xsi:type=\"ct:AlbumsChangedLibraryModificationResult\"/>"
        "</lib:removeAlbumFromLibraryResponse>");
    TunelarkDirectLibrary__removeAlbumFromLibraryResponse response{};
    ASSERT_EQ(SOAP_OK, soap_call_TunelarkDirectLibrary__removeAlbumFromLibrary(soap, nullptr, nullptr, kLogon, kCobrand,
                                                                               kPassword, "a1", kKey, &response));
    ASSERT_NE(nullptr, response.removeAlbumFromLibraryReturn);
    EXPECT_EQ(nullptr, response.removeAlbumFromLibraryReturn->ids);
    EXPECT_EQ(nullptr, response.removeAlbumFromLibraryReturn->albumMetadata);
  }
  {
    LibraryContext soap;
    // Here the result element itself is missing, so the return stays null and the call still
    // succeeds. Compare the empty record above.
    soap.answer_empty("addStationToLibrary");
    TunelarkDirectLibrary__addStationToLibraryResponse response{};
    ASSERT_EQ(SOAP_OK, soap_call_TunelarkDirectLibrary__addStationToLibrary(soap, nullptr, nullptr, kLogon, kCobrand,
                                                                            kPassword, "s1", kKey, &response));
    EXPECT_EQ(nullptr, response.addStationToLibraryReturn);
  }
  {
    // Another record's type where a playlist result is expected.
    LibraryContext soap;
    soap.answer(
        "<lib:removePlaylistFromLibraryResponse><x xsi:type=\"ct:StationsChangedLibraryModificationResult\"/>"
        "</lib:removePlaylistFromLibraryResponse>");
    TunelarkDirectLibrary__removePlaylistFromLibraryResponse response{};
    // The type named in the response belongs to another modification result. It is refused,
    // although the element is empty and holds nothing that could be misread.
    EXPECT_EQ(SOAP_TYPE, soap_call_TunelarkDirectLibrary__removePlaylistFromLibrary(
                             soap, nullptr, nullptr, kLogon, kCobrand, kPassword, "p1", kKey, &response));
  }
}

TEST(LibraryResponses, MemberLibraryChangesReadsAllTwelveFields) {
  LibraryContext soap;
  // Each array that has an item carries an id of its own (td for deleted tracks, ta for added
  // ones, and so on), so a field read into the wrong member shows up as the wrong text.
  soap.answer(
      "<lib:getMemberLibraryChangesResponse><r>"
      "<trackDeletions "
      "soapenc:arrayType=\"ct:LiteTrackMetadata[1]\"><item><trackId>td</trackId></item></trackDeletions>"
      "<trackAdditions "
      "soapenc:arrayType=\"ct:LiteTrackMetadata[1]\"><item><trackId>ta</trackId></item></trackAdditions>"
      "<stationDeletions soapenc:arrayType=\"ct:LiteStationMetadata[1]\"><item><stationId>sd</stationId>"
      "<freeStation>true</freeStation></item></stationDeletions>"
      "<stationAdditions soapenc:arrayType=\"ct:LiteStationMetadata[1]\"><item><stationId>sa</stationId></item>"
      "</stationAdditions>"
      "<sinceDate>1970-01-01T00:00:00Z</sinceDate>"
      "<playlistDeletions soapenc:arrayType=\"ct:LitePlaylistMetadata[1]\"><item><playlistId>pd</playlistId></item>"
      "</playlistDeletions>"
      "<playlistAdditions soapenc:arrayType=\"ct:LitePlaylistMetadata[1]\"><item><playlistId>pa</playlistId></item>"
      "</playlistAdditions>"
      "<memberId>m1</memberId><lastModified>2009-02-13T23:31:30Z</lastModified>"
      "<tracks soapenc:arrayType=\"ct:LiteTrackMetadata[1]\"><item><trackId>t</trackId></item></tracks>"
      "<stations soapenc:arrayType=\"ct:LiteStationMetadata[0]\"></stations>"
      "<playlists soapenc:arrayType=\"ct:LitePlaylistMetadata[1]\"><item><playlistId>p</playlistId></item></playlists>"
      "</r></lib:getMemberLibraryChangesResponse>");
  TunelarkDirectLibrary__getMemberLibraryChangesResponse response{};
  ASSERT_EQ(SOAP_OK, soap_call_TunelarkDirectLibrary__getMemberLibraryChanges(soap, nullptr, nullptr, kLogon, kCobrand,
                                                                              kPassword, 0, kKey, &response));
  const auto *c = response.getMemberLibraryChangesReturn;
  ASSERT_NE(nullptr, c);
  EXPECT_STREQ("p", c->playlists->__ptr[0]->playlistId);
  // An array declared with size 0 comes back as an array without items, not as null; a field that
  // is absent gives null instead.
  ASSERT_NE(nullptr, c->stations);
  EXPECT_EQ(0, c->stations->__size);
  EXPECT_STREQ("t", c->tracks->__ptr[0]->trackId);
  EXPECT_EQ(1234567890, *c->lastModified);
  EXPECT_STREQ("m1", c->memberId);
  EXPECT_STREQ("pa", c->playlistAdditions->__ptr[0]->playlistId);
  EXPECT_STREQ("pd", c->playlistDeletions->__ptr[0]->playlistId);
  // The epoch is a real date, so the pointer is set and the value behind it is 0.
  EXPECT_EQ(0, *c->sinceDate);
  EXPECT_STREQ("sa", c->stationAdditions->__ptr[0]->stationId);
  // The added station has no freeStation element, which reads as false; the deleted one says true,
  // which reads as 1.
  EXPECT_EQ(0, c->stationAdditions->__ptr[0]->freeStation);
  EXPECT_STREQ("sd", c->stationDeletions->__ptr[0]->stationId);
  EXPECT_EQ(1, c->stationDeletions->__ptr[0]->freeStation);
  EXPECT_STREQ("ta", c->trackAdditions->__ptr[0]->trackId);
  EXPECT_STREQ("td", c->trackDeletions->__ptr[0]->trackId);
}

// A page of recent plays: the paging fields, an untyped data array, a short declared array and a
// nil track.
TEST(LibraryResponses, ListeningHistoryPage) {
  LibraryContext soap;
  // The events array declares three items but holds two. The second of them is an event whose
  // track is nil, which is a different case from an event that is missing.
  soap.answer(
      "<lib:getMemberRecentListeningHistoryResponse><r xsi:type=\"pl:TrackPlayedEventList\">"
      "<data xsi:type=\"soapenc:Array\" soapenc:arrayType=\"xsd:anyType[1]\"><item><b>raw</b></item></data>"
      "<fullArraySize>120</fullArraySize><rangeSize>3</rangeSize><rangeStart>40</rangeStart>"
      "<trackPlayedEvents soapenc:arrayType=\"ct:TrackPlayedEvent[3]\">"
      "<item><timePlayed>2009-02-13T23:31:30Z</timePlayed><trackPlayed><trackId>t1</trackId></trackPlayed></item>"
      "<item><trackPlayed xsi:nil=\"true\"/></item>"
      "</trackPlayedEvents></r></lib:getMemberRecentListeningHistoryResponse>");
  TunelarkDirectLibrary__getMemberRecentListeningHistoryResponse response{};
  ASSERT_EQ(SOAP_OK, soap_call_TunelarkDirectLibrary__getMemberRecentListeningHistory(
                         soap, nullptr, nullptr, kLogon, kCobrand, kPassword, kKey, &response));
  const auto *page = response.getMemberRecentListeningHistoryReturn;
  ASSERT_NE(nullptr, page);
  // Three different numbers, so that paging fields read into each other's place would be noticed.
  EXPECT_EQ(120, page->fullArraySize);
  EXPECT_EQ(3, page->rangeSize);
  EXPECT_EQ(40, page->rangeStart);
  ASSERT_NE(nullptr, page->data);
  ASSERT_EQ(1, page->data->__size);
  // An item of an untyped array is kept as text. The test looks for the content alone and leaves
  // the surrounding markup open.
  EXPECT_NE(std::string::npos, std::string(page->data->__ptr[0]).find("raw"));
  const auto *events = page->trackPlayedEvents;
  ASSERT_NE(nullptr, events);
  // The size comes from the declaration, not from the two items that arrived, so a loop over
  // __size meets empty places.
  ASSERT_EQ(3, events->__size);
  EXPECT_EQ(1234567890, *events->__ptr[0]->timePlayed);
  EXPECT_STREQ("t1", events->__ptr[0]->trackPlayed->trackId);
  // The second item exists, so its record does too; the nil track and the missing time are null
  // pointers inside it.
  ASSERT_NE(nullptr, events->__ptr[1]);
  EXPECT_EQ(nullptr, events->__ptr[1]->trackPlayed);
  EXPECT_EQ(nullptr, events->__ptr[1]->timePlayed);
  // The declared third item never arrived and its place is null. Code that walks the array must
  // check each pointer.
  EXPECT_EQ(nullptr, events->__ptr[2]);
}

TEST(LibraryResponses, GenreListOfTheLibrary) {
  LibraryContext soap;
  // The array type ends in [] and so declares no size; the items have to be counted while reading.
  // The nil item in the middle counts as well.
  soap.answer(
      "<lib:getAllGenresInLibraryResponse><getAllGenresInLibraryReturn xsi:type=\"pl:LiteGenreMetadataList\">"
      "<fullArraySize>2</fullArraySize><rangeSize>2</rangeSize><rangeStart>0</rangeStart>"
      "<genres soapenc:arrayType=\"ct:LiteGenreMetadata[]\"><item><genreId>g1</genreId><name>Jazz</name>"
      "<subGenreCount>4</subGenreCount></item><item xsi:nil=\"true\"/><item><genreId>g2</genreId></item></genres>"
      "</getAllGenresInLibraryReturn></lib:getAllGenresInLibraryResponse>");
  TunelarkDirectLibrary__getAllGenresInLibraryResponse response{};
  ASSERT_EQ(SOAP_OK, soap_call_TunelarkDirectLibrary__getAllGenresInLibrary(soap, nullptr, nullptr, kLogon, kCobrand,
                                                                            kPassword, kKey, &response));
  const auto *list = response.getAllGenresInLibraryReturn;
  ASSERT_NE(nullptr, list);
  ASSERT_NE(nullptr, list->genres);
  // Three items, though fullArraySize and rangeSize both say 2: the paging fields are plain data
  // and don't limit the array.
  ASSERT_EQ(3, list->genres->__size);
  EXPECT_STREQ("Jazz", list->genres->__ptr[0]->name);
  EXPECT_EQ(4, list->genres->__ptr[0]->subGenreCount);
  // A nil item keeps its place as a null pointer, so the one after it stays at index 2.
  EXPECT_EQ(nullptr, list->genres->__ptr[1]);
  EXPECT_STREQ("g2", list->genres->__ptr[2]->genreId);
}

// Rating arrays: declared item types, a nil array, and an item position past the size.
TEST(LibraryResponses, RatingArrays) {
  // Ratings are accepted as xsd:anyType, as ct:Rating, or with no declaration at all, where two
  // items give size 2 and the second may even be called other. An array declared as xsd:string is
  // refused. Positions count from 0, so [2] lies past the end of an array of two and gives
  // SOAP_IOB.
  struct Case {
    const char *result;
    int error;
    // The expected item count; -1 stands for a null result, and the error cases don't use it.
    int size;
  } cases[] = {
      {"<r soapenc:arrayType=\"xsd:anyType[2]\"><item><value>1</value></item><item><value>2</value></item></r>",
       SOAP_OK, 2},
      {"<r soapenc:arrayType=\"ct:Rating[3]\"><item><value>1</value></item><item><value>2</value></item></r>", SOAP_OK,
       3},
      {"<r><item><value>1</value></item><other><value>2</value></other></r>", SOAP_OK, 2},
      {"<r soapenc:arrayType=\"xsd:string[1]\"><item>x</item></r>", SOAP_TYPE, 0},
      {"<r soapenc:arrayType=\"ct:Rating[2]\"><item soapenc:position=\"[2]\"><value>1</value></item></r>", SOAP_IOB, 0},
      {"<r xsi:nil=\"true\"/>", SOAP_OK, -1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.result);
    LibraryContext soap;
    soap.answer(std::string("<lib:getRatingsResponse>") + c.result + "</lib:getRatingsResponse>");
    TunelarkDirectLibrary__getRatingsResponse response{};
    // An ASSERT, because the checks below read the result and make sense just when the expected
    // code came back. The ids are null, which leaves that parameter out of the request.
    ASSERT_EQ(c.error, soap_call_TunelarkDirectLibrary__getRatings(soap, nullptr, nullptr, kLogon, kPassword, kCobrand,
                                                                   nullptr, kKey, &response));
    // After an expected error there is no array to look at, so the case ends here.
    if (c.error != SOAP_OK) {
      continue;
    }
    if (c.size < 0) {
      EXPECT_EQ(nullptr, response.getRatingsReturn);
    } else {
      ASSERT_NE(nullptr, response.getRatingsReturn);
      ASSERT_EQ(c.size, response.getRatingsReturn->__size);
      // The successful cases that have items all put the value 2 in the second one, so one check
      // serves them. With a declared size of 3 that is still index 1, since missing items are at
      // the end.
      EXPECT_EQ(2, response.getRatingsReturn->__ptr[1]->value);
    }
  }
}

TEST(LibraryResponses, AllUserRatings) {
  LibraryContext soap;
  // One kind of rating has an item, one has an array of size 0, and the artists' array is not sent
  // at all.
  soap.answer(
      "<lib:getAllRatingsForMemberResponse><r xsi:type=\"ct:AllUserRatings\">"
      "<allTrackRatings soapenc:arrayType=\"ct:Rating[1]\"><item><id>t</id><value>5</value></item></allTrackRatings>"
      "<allAlbumRatings soapenc:arrayType=\"ct:Rating[0]\"/>"
      "</r></lib:getAllRatingsForMemberResponse>");
  TunelarkDirectLibrary__getAllRatingsForMemberResponse response{};
  ASSERT_EQ(SOAP_OK, soap_call_TunelarkDirectLibrary__getAllRatingsForMember(soap, nullptr, nullptr, kLogon, kPassword,
                                                                             kCobrand, kKey, &response));
  const auto *all = response.getAllRatingsForMemberReturn;
  ASSERT_NE(nullptr, all);
  // A field that was not sent stays null, so its size must not be read without a check.
  EXPECT_EQ(nullptr, all->allArtistRatings);
  EXPECT_EQ(5, all->allTrackRatings->__ptr[0]->value);
  EXPECT_STREQ("t", all->allTrackRatings->__ptr[0]->id);
}

// A result by reference to a trailing element, and a trailing element read by its type name.
TEST(LibraryResponses, ResultsByReference) {
  LibraryContext soap;
  // The result is just a reference to r1, which comes after the response element and is filled in
  // when it is reached. Nothing refers to r2; it is read by its xsi:type and must not disturb the
  // result.
  soap.answer(
      "<lib:getRatingResponse><getRatingReturn href=\"#r1\"/></lib:getRatingResponse>"
      "<multiRef id=\"r1\" xsi:type=\"ct:Rating\"><value>3</value><id>x</id></multiRef>"
      "<multiRef id=\"r2\" xsi:type=\"ct:MemberProperties\"><alias>spare</alias></multiRef>");
  TunelarkDirectLibrary__getRatingResponse response{};
  ASSERT_EQ(SOAP_OK, soap_call_TunelarkDirectLibrary__getRating(soap, nullptr, nullptr, kLogon, kPassword, kCobrand,
                                                                "x", kKey, &response));
  ASSERT_NE(nullptr, response.getRatingReturn);
  EXPECT_EQ(3, response.getRatingReturn->value);
  EXPECT_STREQ("x", response.getRatingReturn->id);

  LibraryContext unresolved;
  // No element has the id r9, so the reference stays open to the end of the message and the call
  // fails with SOAP_MISSING_ID.
  unresolved.answer("<lib:getRatingResponse><getRatingReturn href=\"#r9\"/></lib:getRatingResponse>");
  EXPECT_EQ(SOAP_MISSING_ID, soap_call_TunelarkDirectLibrary__getRating(unresolved, nullptr, nullptr, kLogon, kPassword,
                                                                        kCobrand, "x", kKey, &response));

  LibraryContext unknown;
  // Unlike r2 above, this trailing element has neither a type nor a known name, so it can't be
  // read or passed over and ends in SOAP_TAG_MISMATCH.
  unknown.answer("<lib:getRatingResponse/><stranger/>");
  EXPECT_EQ(SOAP_TAG_MISMATCH, soap_call_TunelarkDirectLibrary__getRating(unknown, nullptr, nullptr, kLogon, kPassword,
                                                                          kCobrand, "x", kKey, &response));
}

// What the Body holds around the response element.
TEST(LibraryResponses, BodyShapes) {
  // In the second case the whole response element is a reference, so the multiRef stands in for it
  // and holds the child v. The unknown child w would be skipped, as in PrimitiveResults, but
  // mustUnderstand turns it into an error. The last case leaves the response element open, which
  // is reported as SOAP_EOF.
  struct Case {
    const char *what;
    std::string body;
    int error;
    // The text expected in the result; null means that the call must leave no text behind.
    const char *version;
  } cases[] = {
      {"the result by reference",
       "<lib:getVersionStringResponse><v href=\"#v1\"/></lib:getVersionStringResponse>"
       "<multiRef id=\"v1\" xsi:type=\"xsd:string\">3.2</multiRef>",
       SOAP_OK, "3.2"},
      {"the response by reference",
       "<lib:getVersionStringResponse href=\"#v1\"/>"
       "<multiRef id=\"v1\"><v>3.3</v></multiRef>",
       SOAP_OK, "3.3"},
      {"another namespace", "<ct:getVersionStringResponse><v>3</v></ct:getVersionStringResponse>", SOAP_TAG_MISMATCH,
       nullptr},
      {"an empty Body", "", SOAP_NO_TAG, nullptr},
      {"an envelope element inside",
       "<lib:getVersionStringResponse><v>3</v><soapenv:Header/>"
       "</lib:getVersionStringResponse>",
       SOAP_TAG_MISMATCH, nullptr},
      {"a child to understand",
       "<lib:getVersionStringResponse><v>3</v><w soapenv:mustUnderstand=\"1\"/>"
       "</lib:getVersionStringResponse>",
       SOAP_MUSTUNDERSTAND, nullptr},
      {"truncated", "<lib:getVersionStringResponse><v>3</v>", SOAP_EOF, nullptr},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    LibraryContext soap;
    soap.answer(c.body);
    char *version = nullptr;
    EXPECT_EQ(c.error, soap_call_TunelarkDirectLibrary__getVersionString(soap, nullptr, nullptr, kKey, &version));
    if (c.version) {
      EXPECT_STREQ(c.version, version);
    } else {
      // Several failing bodies hold a good value before the part that fails, such as <v>3</v>
      // ahead of the child to understand. That value must not reach the caller.
      EXPECT_EQ(nullptr, version);
    }
  }
}

// The primitive results: booleans, the last change date and the version text.
TEST(LibraryResponses, PrimitiveResults) {
  // Both true and 1 count as true, and an empty or missing element is false without an error.
  // Other words and a different declared type give SOAP_TYPE, even if the text, 1, would be a
  // valid boolean.
  struct BooleanCase {
    const char *result;
    int error;
    xsd__boolean value;
  } booleans[] = {
      {"<r>true</r>", SOAP_OK, 1},  {"<r xsi:type=\"xsd:boolean\">1</r>", SOAP_OK, 1},
      {"<r></r>", SOAP_OK, 0},      {"", SOAP_OK, 0},
      {"<r>yes</r>", SOAP_TYPE, 0}, {"<r xsi:type=\"xsd:int\">1</r>", SOAP_TYPE, 0},
  };
  for (const auto &c : booleans) {
    SCOPED_TRACE(c.result);
    LibraryContext soap;
    soap.answer(std::string("<lib:clearTrackRatingResponse>") + c.result + "</lib:clearTrackRatingResponse>");
    // Starts at 1 so that a 0 afterwards proves the call wrote it; this holds for the failing
    // cases too.
    xsd__boolean cleared = 1;
    EXPECT_EQ(c.error, soap_call_TunelarkDirectLibrary__clearTrackRating(soap, nullptr, nullptr, kLogon, kPassword,
                                                                         kCobrand, "t1", kKey, &cleared));
    EXPECT_EQ(c.value, cleared);
  }
  {
    LibraryContext soap;
    soap.answer(
        "<lib:getLastDateLibraryUpdatedResponse><r>2009-02-13T23:31:30Z</r>"
        "</lib:getLastDateLibraryUpdatedResponse>");
    // Starts at a value that neither call should leave, for the same reason as the boolean above.
    time_t when = 5;
    ASSERT_EQ(SOAP_OK, soap_call_TunelarkDirectLibrary__getLastDateLibraryUpdated(soap, nullptr, nullptr, kLogon,
                                                                                  kCobrand, kPassword, kKey, &when));
    EXPECT_EQ(1234567890, when);
    // Second call on the same context. The response has no result, so the date from the first call
    // must be replaced by 0 and not kept.
    soap.answer_empty("getLastDateLibraryUpdated");
    ASSERT_EQ(SOAP_OK, soap_call_TunelarkDirectLibrary__getLastDateLibraryUpdated(soap, nullptr, nullptr, kLogon,
                                                                                  kCobrand, kPassword, kKey, &when));
    EXPECT_EQ(0, when);
  }
  {
    LibraryContext soap;
    // The version is taken as text whatever its declared type: 3.1 is no valid xsd:int, yet it is
    // returned as it stands. Booleans are stricter about the type. The child after the result is
    // skipped.
    soap.answer(
        "<lib:getVersionStringResponse><v xsi:type=\"xsd:int\">3.1</v><w>skipped</w>"
        "</lib:getVersionStringResponse>");
    char *version = nullptr;
    ASSERT_EQ(SOAP_OK, soap_call_TunelarkDirectLibrary__getVersionString(soap, nullptr, nullptr, kKey, &version));
    EXPECT_STREQ("3.1", version);
  }
}

TEST(LibraryResponses, FaultsLeaveTheResultNull) {
  // The fault code alone decides which error the caller sees: soapenv:Server gives SOAP_SVR_FAULT
  // and soapenv:Client gives SOAP_CLI_FAULT.
  struct Case {
    const char *code;
    int error;
  } cases[] = {{"soapenv:Server", SOAP_SVR_FAULT}, {"soapenv:Client", SOAP_CLI_FAULT}};
  for (const auto &c : cases) {
    LibraryContext soap;
    soap.answer(std::string("<soapenv:Fault><faultcode>") + c.code +
                "</faultcode><faultstring>No such member</faultstring></soapenv:Fault>");
    TunelarkDirectLibrary__getAllTracksInLibraryResponse response{};
    EXPECT_EQ(c.error, soap_call_TunelarkDirectLibrary__getAllTracksInLibrary(soap, nullptr, nullptr, kLogon, kCobrand,
                                                                              kPassword, kKey, &response));
    EXPECT_EQ(nullptr, response.getAllTracksInLibraryReturn);
    // The fault's text is read from the context, so it has to be checked before the next call on
    // it.
    EXPECT_STREQ("No such member", *soap_faultstring(soap));
    // Set to 1 so that the check at the end shows the failed call resetting it to 0.
    xsd__boolean cleared = 1;
    // This fault has no faultstring; the code must be enough to give the same error. It also
    // reuses the context straight after a fault.
    soap.answer(std::string("<soapenv:Fault><faultcode>") + c.code + "</faultcode></soapenv:Fault>");
    EXPECT_EQ(c.error, soap_call_TunelarkDirectLibrary__clearRating(soap, nullptr, nullptr, kLogon, kPassword, kCobrand,
                                                                    "x", kKey, &cleared));
    EXPECT_EQ(0, cleared);
  }
}

// Hostile responses, most of them found with the fuzzers (tools/fuzz): each must fail with a SOAP
// error and leave the result and the fault detail empty.
TEST(LibraryResponses, HostileResponsesFailCleanly) {
  // A good response goes in front of the faulty part, so a result has already been read when the
  // error comes up.
  const std::string version = "<lib:getVersionStringResponse><r>1</r></lib:getVersionStringResponse>";
  // The opening of a SOAP 1.2 message, up to and including the start of its Body. It is left open,
  // so a case built on it must close both Body and Envelope itself.
  const std::string soap12 =
      "<env:Envelope xmlns:env=\"http://www.w3.org/2003/05/soap-envelope\" "
      "xmlns:enc=\"http://www.w3.org/2003/05/soap-encoding\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" " +
      kLibraryNamespaces + "><env:Body>";
  const struct {
    // The complete message and not just a Body, since one of the cases brings its own envelope.
    std::string message;
    int error;
  } cases[] = {
      // Parts of a Fault given by reference to one of the service's records, whose type ids the
      // Fault's records once shared: the record was taken for the detail (its text pointed into
      // the record) or for the SOAP 1.2 Code (the fault code pointed at address 1).
      {tunelark::test::envelope(
           version + "<multiRef id=\"a\" xsi:type=\"ct:LiteTrackMetadata\"><discIndex>16843009</discIndex></multiRef>"
                     "<soapenv:Fault><faultcode>soapenv:Server</faultcode><detail href=\"#a\"/></soapenv:Fault>",
           kLibraryNamespaces),
       SOAP_TAG_MISMATCH},
      {soap12 + version +
           "<multiRef enc:id=\"a\" xsi:type=\"ct:LiteStationMetadata\"><freeStation>true</freeStation></multiRef>"
           "<env:Fault><env:Code enc:ref=\"a\"/></env:Fault></env:Body></env:Envelope>",
       SOAP_TAG_MISMATCH},
  };
  for (const auto &c : cases) {
    LibraryContext soap;
    // Given straight to the transport, because answer() would wrap the message in a second
    // envelope.
    soap.transport().respond(c.message);
    char *result = nullptr;
    EXPECT_EQ(c.error, soap_call_TunelarkDirectLibrary__getVersionString(soap, nullptr, nullptr, kKey, &result))
        << c.message;
    // The response in front said 1, but a call that fails must not hand that text out.
    EXPECT_EQ(nullptr, result) << c.message;
    // The referenced record must not turn up as the fault's detail either, since a caller would
    // read it as something it is not.
    EXPECT_EQ(nullptr, soap_fault_detail(soap)) << c.message;
  }
}

}  // namespace
