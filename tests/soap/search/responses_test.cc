// Reading the search results: the paged lists and MultipleSearchResults from hand-written
// responses, a round trip through the unit's own response writer, results by reference, the
// result child's type, and children that no field takes.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>
#include <stdsoap2.h>

#include "soap/search/search.h"
#include "tests/soap/search/context.h"
#include "tests/soap/search/message.h"
#include "tests/soap/search/words.h"

namespace tunelark::soap::search::test {
namespace {

// Runs the client's keyword search of tracks against `body` and leaves the response in `response`.
int search_tracks(SearchContext &soap, const std::string &body,
                  TunelarkDirectSearch__searchTracksByKeywordsResponse &response) {
  // The context belongs to the caller because gSOAP allocates what it reads in the context: the
  // lists behind `response` are valid only as long as `soap` keeps its data.
  soap.respond(envelope(body));
  // The words are needed just for writing the request, so they may end with this function although
  // the response lives on.
  Words keywords{"blue"};
  return soap_call_TunelarkDirectSearch__searchTracksByKeywords(soap, nullptr, nullptr, keywords.get(), 0, 100, "c",
                                                                "k", 2, &response);
}

// Runs searchMultipleByKeywords against `body`.
int search_multiple(SearchContext &soap, const std::string &body,
                    TunelarkDirectSearch__searchMultipleByKeywordsResponse &response) {
  soap.respond(envelope(body));
  Words keywords{"blue"};
  // The code is returned unchecked, since some tests expect the call to fail.
  return soap_call_TunelarkDirectSearch__searchMultipleByKeywords(soap, nullptr, nullptr, keywords.get(), "c", "k", 2,
                                                                  &response);
}

TEST(SearchResponse, TrackListIsReadWithEveryField) {
  SearchContext soap;
  TunelarkDirectSearch__searchTracksByKeywordsResponse response{};
  ASSERT_EQ(SOAP_OK, search_tracks(soap, R"(<ts:searchTracksByKeywordsResponse>
      <searchTracksByKeywordsReturn xsi:type="pl:LiteTrackMetadataList">
        <data xsi:type="SOAP-ENC:Array" SOAP-ENC:arrayType="xsd:anyType[2]"><item>first</item><item>second</item></data>
        <fullArraySize>57</fullArraySize><rangeSize>2</rangeSize><rangeStart>0</rangeStart>
        <tracks xsi:type="SOAP-ENC:Array" SOAP-ENC:arrayType="ct:LiteTrackMetadata[2]">
          <item xsi:type="ct:LiteTrackMetadata"><albumId>al.1</albumId><artistId>ar.1</artistId>
            <discIndex>1</discIndex><displayAlbumName>Blue</displayAlbumName>
            <displayArtistName>Band</displayArtistName><genreId>g.1</genreId><name>Train</name>
            <playbackSeconds>245</playbackSeconds>
            <price xsi:type="ct:Money"><amount>0.99</amount><currencyCode>USD</currencyCode></price>
            <rightFlags>12884901890</rightFlags><trackId>tr.1</trackId><trackIndex>3</trackIndex></item>
          <item><name>Second</name><trackId>tr.2</trackId></item>
        </tracks>
      </searchTracksByKeywordsReturn></ts:searchTracksByKeywordsResponse>)",
                                   response));
  const LiteTrackMetadataList *list = response.searchTracksByKeywordsReturn;
  ASSERT_NE(nullptr, list);
  // The three numbers differ, so two fields filled from each other's element would be noticed.
  EXPECT_EQ(57, list->fullArraySize);
  EXPECT_EQ(2, list->rangeSize);
  EXPECT_EQ(0, list->rangeStart);
  ASSERT_NE(nullptr, list->data);
  ASSERT_EQ(2, list->data->__size);
  // The items of the anyType array come back as their text, here without a type of their own.
  EXPECT_STREQ("second", list->data->__ptr[1]);
  ASSERT_NE(nullptr, list->tracks);
  ASSERT_EQ(2, list->tracks->__size);

  const LiteTrackMetadata &first = *list->tracks->__ptr[0];
  EXPECT_STREQ("al.1", first.albumId);
  EXPECT_STREQ("ar.1", first.artistId);
  // Optional numbers are pointers, where null means that the element was missing. Each one is
  // therefore checked before it is read.
  ASSERT_NE(nullptr, first.discIndex);
  EXPECT_EQ(1, *first.discIndex);
  EXPECT_STREQ("Blue", first.displayAlbumName);
  EXPECT_STREQ("Band", first.displayArtistName);
  EXPECT_STREQ("g.1", first.genreId);
  EXPECT_STREQ("Train", first.name);
  ASSERT_NE(nullptr, first.playbackSeconds);
  EXPECT_EQ(245, *first.playbackSeconds);
  ASSERT_NE(nullptr, first.price);
  EXPECT_STREQ("0.99", first.price->amount);
  EXPECT_STREQ("USD", first.price->currencyCode);
  ASSERT_NE(nullptr, first.rightFlags);
  // 12884901890 is 3 * 2^32 + 2, so losing the upper half would leave 2.
  EXPECT_EQ(12884901890LL, *first.rightFlags);
  EXPECT_STREQ("tr.1", first.trackId);
  ASSERT_NE(nullptr, first.trackIndex);
  EXPECT_EQ(3, *first.trackIndex);

  // This item has no xsi:type and takes its type from the arrayType of the array. Elements it
  // leaves out stay null and are not filled with values of the item before it.
  const LiteTrackMetadata &second = *list->tracks->__ptr[1];
  EXPECT_STREQ("tr.2", second.trackId);
  EXPECT_EQ(nullptr, second.albumId);
  EXPECT_EQ(nullptr, second.discIndex);
  EXPECT_EQ(nullptr, second.price);
}

// Test data in the writer's context: every kind of field of the three lists set.
template <class T>
T *make(struct ::soap *soap, const T &value) {
  // The memory belongs to the context and goes with it, so nothing is freed by hand. No
  // constructor or destructor runs, so T has to be plain data such as a number, a pointer or one
  // of the C structs.
  T *p = static_cast<T *>(soap_malloc(soap, sizeof(T)));
  *p = value;
  return p;
}

template <class T>
ArrayOf<T> *array_of(struct ::soap *soap, T *item) {
  // An array holds pointers to its items, so the pointer itself is copied into the context first:
  // make(soap, item) is the one-slot table and 1 is its size.
  return make(soap, ArrayOf<T>{make(soap, item), 1});
}

TunelarkDirectSearch3__MultipleSearchResults *full_results(struct ::soap *s) {
  // The fields take writable char pointers that must last as long as the rest, so the literals are
  // copied into the context.
  const auto text = [s](const char *t) { return soap_strdup(s, t); };
  ArrayOf_xsd__string *album_types = make(s, ArrayOf_xsd__string{make(s, text("LP")), 1});
  ArrayOf_xsd__anyType *data = make(s, ArrayOf_xsd__anyType{make(s, text("page")), 1});

  LiteAlbumMetadata album{};
  album.albumId = text("al.1");
  album.albumType = make(s, 2);
  // The type is named because a bare 1 would be deduced as int and would give a pointer of the
  // wrong type for this field.
  album.compilation = make<xsd__boolean>(s, 1);
  // The ampersand here and the angle brackets in the track's name have to be escaped by the writer
  // and restored by the reader.
  album.displayName = text("Blue & Gold");
  album.displayableAlbumTypes = album_types;
  // A pointer to 0 is not the same as null: the element must be written as false and must not be
  // left out.
  album.parentalAuthority = make<xsd__boolean>(s, 0);
  album.releaseYear = make(s, 1999);
  // 2^40 does not fit in 32 bits. The type is named because long long and std::int64_t are
  // different types on some platforms.
  album.rightFlags = make<std::int64_t>(s, 1LL << 40);
  LiteArtistMetadata artist{text("ar.1"), text("Band"), make<std::int64_t>(s, 3), text("band")};
  LiteTrackMetadata track{};
  track.trackId = text("tr.1");
  track.name = text("Train <live>");
  track.discIndex = make(s, 1);
  track.price = make(s, Money{text("0.99"), text("USD")});

  // The numbers are fullArraySize, rangeSize and rangeStart, so this is item 0 of 30. Only this
  // list has a data array; the other two pass null, so the round trip covers both forms.
  auto *albums = make(s, LiteAlbumMetadataList{data, 30, 1, 0, array_of(s, make(s, album))});
  auto *artists = make(s, LiteArtistMetadataList{nullptr, 20, 1, 10, array_of(s, make(s, artist))});
  auto *tracks = make(s, LiteTrackMetadataList{nullptr, 10, 1, 5, array_of(s, make(s, track))});
  return make(s, TunelarkDirectSearch3__MultipleSearchResults{albums, artists, tracks});
}

TEST(SearchResponse, MultipleResultsAndTheThreeListsRoundTrip) {
  SearchContext service;
  const TunelarkDirectSearch__searchMultipleByKeywordsResponse written{full_results(service)};
  // The inner lambda keeps a reference to the response and copies nothing. That works because
  // write_body is handed it right away, while `written` and `read` last until the end of the test.
  const auto write = [&](const TunelarkDirectSearch__searchMultipleByKeywordsResponse &response) {
    return [&response](struct ::soap *s) { return Codec::put_response<kSearchMultipleByKeywords>(s, &response); };
  };
  const std::string xml = service.write_body(write(written));

  SearchContext client;
  // The service's text is the whole response as it stands, so it is not put through envelope a
  // second time.
  client.respond(xml);
  Words keywords{"blue"};
  TunelarkDirectSearch__searchMultipleByKeywordsResponse read{};
  ASSERT_EQ(SOAP_OK, soap_call_TunelarkDirectSearch__searchMultipleByKeywords(client, nullptr, nullptr, keywords.get(),
                                                                              "c", "k", 2, &read));
  const TunelarkDirectSearch3__MultipleSearchResults *results = read.searchMultipleByKeywordsReturn;
  ASSERT_NE(nullptr, results);
  // All the list pointers are checked at once, since the lines below follow them without another
  // test.
  ASSERT_TRUE(results->albums && results->artists && results->tracks);
  EXPECT_EQ(30, results->albums->fullArraySize);
  EXPECT_EQ(10, results->artists->rangeStart);
  ASSERT_EQ(1, results->albums->albums->__size);
  const LiteAlbumMetadata &album = *results->albums->albums->__ptr[0];
  EXPECT_STREQ("Blue & Gold", album.displayName);
  ASSERT_TRUE(album.compilation && album.parentalAuthority && album.rightFlags);
  EXPECT_EQ(1, *album.compilation);
  // The flag was set to false and not left out, so it has to arrive as a pointer to 0.
  EXPECT_EQ(0, *album.parentalAuthority);
  EXPECT_EQ(1LL << 40, *album.rightFlags);
  EXPECT_STREQ("LP", album.displayableAlbumTypes->__ptr[0]);
  EXPECT_STREQ("Train <live>", results->tracks->tracks->__ptr[0]->name);

  // Written again, what was read gives the same text.
  SearchContext again;
  // Comparing the second text with the first covers the fields not checked one by one above. The
  // data of `read` lives in `client`, which therefore has to outlast this line.
  EXPECT_EQ(xml, again.write_body(write(read)));
}

TEST(SearchResponse, MultipleResultsTakeEachListOnce) {
  struct Case {
    const char *children;
    bool albums, artists, tracks;
  };
  // The third case sends the lists in another order than the struct holds them, so the reader must
  // not depend on the order of the children.
  const Case cases[] = {
      {"", false, false, false},
      {"<tracks><rangeSize>1</rangeSize></tracks>", false, false, true},
      {"<tracks><rangeSize>1</rangeSize></tracks><albums><rangeSize>1</rangeSize></albums>"
       "<artists><rangeSize>1</rangeSize></artists>",
       true, true, true},
      // A second tracks child is skipped: the first stays.
      {"<tracks><rangeSize>1</rangeSize></tracks><tracks><rangeSize>9</rangeSize></tracks>", false, false, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.children);
    SearchContext soap;
    TunelarkDirectSearch__searchMultipleByKeywordsResponse response{};
    ASSERT_EQ(SOAP_OK, search_multiple(soap,
                                       std::string("<ts:searchMultipleByKeywordsResponse><r "
                                                   "xsi:type=\"ct:MultipleSearchResults\">") +
                                           c.children + "</r></ts:searchMultipleByKeywordsResponse>",
                                       response));
    const TunelarkDirectSearch3__MultipleSearchResults *results = response.searchMultipleByKeywordsReturn;
    // The result exists even without children: an empty element gives a struct with three null
    // lists, unlike a nil or missing result child, which gives null.
    ASSERT_NE(nullptr, results);
    EXPECT_EQ(c.albums, results->albums != nullptr);
    EXPECT_EQ(c.artists, results->artists != nullptr);
    EXPECT_EQ(c.tracks, results->tracks != nullptr);
    if (c.tracks) {
      // In the last case a second list that replaced the first would show up as 9.
      EXPECT_EQ(1, results->tracks->rangeSize);
    }
  }
}

TEST(SearchResponse, ResultByReferenceIsFilledFromTheIndependentElement) {
  SearchContext soap;
  TunelarkDirectSearch__searchTracksByKeywordsResponse response{};
  // Both references point forward, to elements that follow the response, so the pointers can be
  // completed only once those have been read. The elements are found by id and their names do not
  // matter. The list needs no xsi:type, since the field that refers to it already fixes the type.
  ASSERT_EQ(SOAP_OK, search_tracks(soap, R"(<ts:searchTracksByKeywordsResponse>
      <searchTracksByKeywordsReturn href="#list"/></ts:searchTracksByKeywordsResponse>
      <anyName id="list"><rangeSize>1</rangeSize><tracks SOAP-ENC:arrayType="ct:LiteTrackMetadata[1]">
        <item href="#track"/></tracks></anyName>
      <other id="track" xsi:type="ct:LiteTrackMetadata"><trackId>tr.9</trackId></other>)",
                                   response));
  const LiteTrackMetadataList *list = response.searchTracksByKeywordsReturn;
  ASSERT_NE(nullptr, list);
  EXPECT_EQ(1, list->rangeSize);
  // The array slot is checked too, because it is filled through a second reference: the item
  // points to #track from inside the element found by #list.
  ASSERT_TRUE(list->tracks && list->tracks->__size == 1 && list->tracks->__ptr[0]);
  EXPECT_STREQ("tr.9", list->tracks->__ptr[0]->trackId);
}

TEST(SearchResponse, ResultChildAndWhatFollowsIt) {
  const std::string list = R"(<rangeSize>1</rangeSize><tracks SOAP-ENC:arrayType="ct:LiteTrackMetadata[1]">)"
                           R"(<item><trackId>tr.1</trackId></item></tracks>)";
  const std::string open = "<ts:searchTracksByKeywordsResponse>";
  const std::string close = "</ts:searchTracksByKeywordsResponse>";
  // A complete, valid response. The cases built on it append something after the response element,
  // so their code depends on that addition alone.
  const std::string answer = open + "<anyName>" + list + "</anyName>" + close;
  struct Case {
    const char *label;
    std::string body;
    int rc;
    const char *track;  // the first track's id, or null for no result
  };
  // With another list type the content would fit a track list, so only the stated type is refused.
  // The appended elements differ in what identifies them: one has an xsi:type, one is a QName, and
  // the unknown one has neither an id nor a type and fails the call. A response element without a
  // child is a null result, while an empty body is an error.
  const Case cases[] = {
      {"any name, later child skipped", open + "<anyName>" + list + "</anyName><second>x</second>" + close, SOAP_OK,
       "tr.1"},
      {"no result child", open + close, SOAP_OK, nullptr},
      {"nil result", open + R"(<r xsi:nil="true"/>)" + close, SOAP_OK, nullptr},
      {"another list type", open + R"(<r xsi:type="pl:LiteArtistMetadataList">)" + list + "</r>" + close, SOAP_TYPE,
       nullptr},
      {"unreferenced typed independent",
       answer + R"(<x id="unused" xsi:type="ct:LiteTrackMetadata"><trackId>x</trackId></x>)", SOAP_OK, "tr.1"},
      {"unplaceable trailing element", answer + "<unknown>1</unknown>", SOAP_TAG_MISMATCH, nullptr},
      {"trailing QName", answer + "<xsd:QName>ct:LiteTrackMetadata</xsd:QName>", SOAP_OK, "tr.1"},
      {"fault",
       "<SOAP-ENV:Fault><faultcode>SOAP-ENV:Server</faultcode><faultstring>down</faultstring></SOAP-ENV:Fault>",
       SOAP_SVR_FAULT, nullptr},
      {"empty body", "", SOAP_NO_TAG, nullptr},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    SearchContext soap;
    TunelarkDirectSearch__searchTracksByKeywordsResponse result{};
    const int rc = search_tracks(soap, c.body, result);
    EXPECT_EQ(c.rc, rc);
    // After an error the result is not judged: in the case of the unplaceable element, a complete
    // list stood before the part that failed.
    if (rc != SOAP_OK) {
      continue;
    }
    const LiteTrackMetadataList *tracks = result.searchTracksByKeywordsReturn;
    if (c.track == nullptr) {
      EXPECT_EQ(nullptr, tracks);
    } else {
      // The size is checked first, because the next line reads the first item.
      ASSERT_TRUE(tracks && tracks->tracks && tracks->tracks->__size == 1);
      EXPECT_STREQ(c.track, tracks->tracks->__ptr[0]->trackId);
    }
  }
}

TEST(SearchResponse, TextResultAcceptsAnyTypeAndMayBeMissing) {
  // The first result is typed as a token and not as a string, and the text is taken all the same.
  // The second has no result child.
  const char *bodies[] = {
      "<ts:getVersionStringResponse><v xsi:type=\"xsd:token\">3.3</v></ts:getVersionStringResponse>",
      "<ts:getVersionStringResponse/>",
  };
  const char *expected[] = {"3.3", nullptr};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(bodies[i]);
    SearchContext soap;
    soap.respond(envelope(bodies[i]));
    // The old value is a marker. A missing child has to replace it with null, whereas a failed
    // connection leaves the result as it was.
    char *version = const_cast<char *>("before");
    ASSERT_EQ(SOAP_OK, soap_call_TunelarkDirectSearch__getVersionString(soap, nullptr, nullptr, "k", &version));
    if (expected[i] == nullptr) {
      EXPECT_EQ(nullptr, version);
    } else {
      EXPECT_STREQ(expected[i], version);
    }
  }
}

TEST(SearchResponse, UnexpectedChildrenOfMultipleResults) {
  struct Case {
    const char *child;
    int rc;
  };
  // An unknown child is dropped together with everything nested in it, unless it carries
  // mustUnderstand, which counts in both spellings of true. An unknown element in the SOAP-ENV
  // namespace is not skipped at all.
  const Case cases[] = {
      {"<extra><deep><deeper>x</deeper></deep></extra>", SOAP_OK},
      {R"(<extra SOAP-ENV:mustUnderstand="1">x</extra>)", SOAP_MUSTUNDERSTAND},
      {R"(<extra SOAP-ENV:mustUnderstand="true">x</extra>)", SOAP_MUSTUNDERSTAND},
      {"<SOAP-ENV:extra>x</SOAP-ENV:extra>", SOAP_TAG_MISMATCH},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.child);
    SearchContext soap;
    TunelarkDirectSearch__searchMultipleByKeywordsResponse response{};
    // The odd child stands before the tracks, so reading the 4 shows that skipping ended exactly
    // at its end tag and that the reader went on with the next child.
    const std::string body = std::string("<ts:searchMultipleByKeywordsResponse><r>") + c.child +
                             "<tracks><rangeSize>4</rangeSize></tracks></r></ts:searchMultipleByKeywordsResponse>";
    const int rc = search_multiple(soap, body, response);
    EXPECT_EQ(c.rc, rc);
    if (rc == SOAP_OK) {
      ASSERT_TRUE(response.searchMultipleByKeywordsReturn && response.searchMultipleByKeywordsReturn->tracks);
      EXPECT_EQ(4, response.searchMultipleByKeywordsReturn->tracks->rangeSize);
    }
  }
}

// An element addressed to another actor is skipped, even with mustUnderstand.
TEST(SearchResponse, MustUnderstandChildForAnotherActorIsSkipped) {
  // The same child without the actor ends in SOAP_MUSTUNDERSTAND in the test above, so the actor
  // attribute alone makes the difference.
  SearchContext soap;
  TunelarkDirectSearch__searchMultipleByKeywordsResponse response{};
  const std::string body = R"(<ts:searchMultipleByKeywordsResponse><r>)"
                           R"(<extra SOAP-ENV:mustUnderstand="1" SOAP-ENV:actor="urn:another-node">x</extra>)"
                           R"(</r></ts:searchMultipleByKeywordsResponse>)";
  ASSERT_EQ(SOAP_OK, search_multiple(soap, body, response));
  EXPECT_NE(nullptr, response.searchMultipleByKeywordsReturn);
}

TEST(SearchResponse, StrictModeRequiresTheListsNumbers) {
  SearchContext soap;
  // The flag applies to reading and has to be set before the call. Without it a list may leave out
  // its numbers, as the lists with just a rangeSize in the tests above do. Here rangeStart is
  // missing, and that one gap is enough for SOAP_OCCURS.
  soap_set_imode(soap.get(), SOAP_XML_STRICT);
  TunelarkDirectSearch__searchTracksByKeywordsResponse response{};
  EXPECT_EQ(SOAP_OCCURS, search_tracks(soap,
                                       "<ts:searchTracksByKeywordsResponse><r><fullArraySize>1</fullArraySize>"
                                       "<rangeSize>1</rangeSize></r></ts:searchTracksByKeywordsResponse>",
                                       response));
}

}  // namespace
}  // namespace tunelark::soap::search::test
