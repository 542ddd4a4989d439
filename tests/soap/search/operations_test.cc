// Every call function of the unit against a canned service: the request element it writes, the
// result it reads, and the request read back by the unit's own dispatcher (the server side).
#include <functional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdsoap2.h>

#include "soap/search/search.h"
#include "tests/soap/search/context.h"
#include "tests/soap/search/message.h"
#include "tests/soap/search/words.h"

namespace tunelark::soap::search::test {
namespace {

using ::testing::ElementsAreArray;

// What a call came back with: the error code, or the result's rangeSize (of the track list for
// the multiple search), its text, or "null".
template <class List>
std::string summary(const List *list) {
  return list ? std::to_string(list->rangeSize) : "null";
}
std::string summary(const TunelarkDirectSearch3__MultipleSearchResults *results) {
  return results ? summary(results->tracks) : "null";
}
std::string summary(const char *text) { return text ? text : "null"; }

template <class Response>
std::string outcome(int rc, const Response &response) {
  const auto [result] = response;
  return rc != SOAP_OK ? "error " + std::to_string(rc) : summary(result);
}

using Call = std::function<std::string(struct ::soap *)>;

// A search by a list of words with paging: words, start 5, count 10, cobrand, key, rights 2.
template <class Response, class F>
Call paged_by_words(F call) {
  return [call](struct ::soap *s) {
    Words words{"w"};
    Response response{};
    return outcome(call(s, nullptr, nullptr, words.get(), 5, 10, "c", "k", 2, &response), response);
  };
}
// A search by a list of words without paging: words, cobrand, key, rights 2.
template <class Response, class F>
Call by_words(F call) {
  return [call](struct ::soap *s) {
    Words words{"w"};
    Response response{};
    return outcome(call(s, nullptr, nullptr, words.get(), "c", "k", 2, &response), response);
  };
}
// A prefix search: prefix, start 5, count 10, key.
template <class Response, class F>
Call by_prefix(F call) {
  return [call](struct ::soap *s) {
    Response response{};
    return outcome(call(s, nullptr, nullptr, "pre", 5, 10, "k", &response), response);
  };
}

const std::vector<std::string> kPagedByNames = {"names", "start", "count", "cobrandId", "developerKey",
                                                "filterRightsKey"};
const std::vector<std::string> kPagedByKeywords = {"keywords", "start", "count", "cobrandId", "developerKey",
                                                   "filterRightsKey"};
const std::vector<std::string> kByPrefix = {"prefix", "start", "count", "developerKey"};

struct Case {
  int op;
  const char *name;
  std::vector<std::string> parameters;
  const char *result;  // the result child's content, with its xsi:type
  Call call;
};

const char kAlbums[] = R"( xsi:type="pl:LiteAlbumMetadataList"><rangeSize>7</rangeSize>)";
const char kArtists[] = R"( xsi:type="pl:LiteArtistMetadataList"><rangeSize>7</rangeSize>)";
const char kTracks[] = R"( xsi:type="pl:LiteTrackMetadataList"><rangeSize>7</rangeSize>)";
const char kMultiple[] = R"( xsi:type="ct:MultipleSearchResults"><tracks><rangeSize>7</rangeSize></tracks>)";
const char kText[] = R"( xsi:type="xsd:string">7)";

std::vector<Case> cases() {
  using R = std::vector<std::string>;
  return {
      {kGetVersionString, "getVersionString", R{"developerKey"}, kText,
       [](struct ::soap *s) {
         char *text = nullptr;
         const int rc = soap_call_TunelarkDirectSearch__getVersionString(s, nullptr, nullptr, "k", &text);
         return rc != SOAP_OK ? "error " + std::to_string(rc) : summary(text);
       }},
      {kSearchAlbumsByName, "searchAlbumsByName", kPagedByNames, kAlbums,
       paged_by_words<TunelarkDirectSearch__searchAlbumsByNameResponse>(soap_call_TunelarkDirectSearch__searchAlbumsByName)},
      {kSearchAlbumsByName, "searchAlbumsByName", kPagedByNames, kAlbums,
       paged_by_words<TunelarkDirectSearch__searchAlbumsByNameResponse_>(
           soap_call_TunelarkDirectSearch__searchAlbumsByName_)},
      {kSearchArtistsByName, "searchArtistsByName", kPagedByNames, kArtists,
       paged_by_words<TunelarkDirectSearch__searchArtistsByNameResponse>(
           soap_call_TunelarkDirectSearch__searchArtistsByName)},
      {kSearchArtistsByName, "searchArtistsByName", kPagedByNames, kArtists,
       paged_by_words<TunelarkDirectSearch__searchArtistsByNameResponse_>(
           soap_call_TunelarkDirectSearch__searchArtistsByName_)},
      {kFastFindArtists, "fastFindArtists", kByPrefix, kArtists,
       by_prefix<TunelarkDirectSearch__fastFindArtistsResponse>(soap_call_TunelarkDirectSearch__fastFindArtists)},
      {kFastFindArtists, "fastFindArtists", kByPrefix, kArtists,
       by_prefix<TunelarkDirectSearch__fastFindArtistsResponse_>(soap_call_TunelarkDirectSearch__fastFindArtists_)},
      {kFastFindAlbums, "fastFindAlbums", kByPrefix, kAlbums,
       by_prefix<TunelarkDirectSearch__fastFindAlbumsResponse>(soap_call_TunelarkDirectSearch__fastFindAlbums)},
      {kFastFindAlbums, "fastFindAlbums", kByPrefix, kAlbums,
       by_prefix<TunelarkDirectSearch__fastFindAlbumsResponse_>(soap_call_TunelarkDirectSearch__fastFindAlbums_)},
      {kFastFindTracks, "fastFindTracks", kByPrefix, kTracks,
       by_prefix<TunelarkDirectSearch__fastFindTracksResponse>(soap_call_TunelarkDirectSearch__fastFindTracks)},
      {kFastFindTracks, "fastFindTracks", kByPrefix, kTracks,
       by_prefix<TunelarkDirectSearch__fastFindTracksResponse_>(soap_call_TunelarkDirectSearch__fastFindTracks_)},
      {kSearchComposersByName, "searchComposersByName", R{"composerName", "cobrandId", "developerKey", "filterRightsKey"},
       kArtists,
       by_words<TunelarkDirectSearch__searchComposersByNameResponse>(
           soap_call_TunelarkDirectSearch__searchComposersByName)},
      {kSearchComposersByName, "searchComposersByName", R{"composerName", "cobrandId", "developerKey", "filterRightsKey"},
       kArtists,
       by_words<TunelarkDirectSearch__searchComposersByNameResponse_>(
           soap_call_TunelarkDirectSearch__searchComposersByName_)},
      {kSearchTracksByKeywords, "searchTracksByKeywords", kPagedByKeywords, kTracks,
       paged_by_words<TunelarkDirectSearch__searchTracksByKeywordsResponse>(
           soap_call_TunelarkDirectSearch__searchTracksByKeywords)},
      {kSearchTracksByKeywords, "searchTracksByKeywords", kPagedByKeywords, kTracks,
       paged_by_words<TunelarkDirectSearch__searchTracksByKeywordsResponse_>(
           soap_call_TunelarkDirectSearch__searchTracksByKeywords_)},
      {kSearchTracksByName, "searchTracksByName", kPagedByNames, kTracks,
       paged_by_words<TunelarkDirectSearch__searchTracksByNameResponse>(soap_call_TunelarkDirectSearch__searchTracksByName)},
      {kSearchTracksByName, "searchTracksByName", kPagedByNames, kTracks,
       paged_by_words<TunelarkDirectSearch__searchTracksByNameResponse_>(
           soap_call_TunelarkDirectSearch__searchTracksByName_)},
      {kSearchMultipleByKeywords, "searchMultipleByKeywords", R{"keywords", "cobrandId", "developerKey", "filterRightsKey"},
       kMultiple,
       by_words<TunelarkDirectSearch__searchMultipleByKeywordsResponse>(
           soap_call_TunelarkDirectSearch__searchMultipleByKeywords)},
      {kSearchMultipleByKeywords, "searchMultipleByKeywords", R{"keywords", "cobrandId", "developerKey", "filterRightsKey"},
       kMultiple,
       by_words<TunelarkDirectSearch__searchMultipleByKeywordsResponse_>(
           soap_call_TunelarkDirectSearch__searchMultipleByKeywords_)},
      {kLookupUserAlias, "lookupUserAlias", R{"email", "developerKey"}, kText,
       [](struct ::soap *s) {
         char *text = nullptr;
         const int rc = soap_call_TunelarkDirectSearch__lookupUserAlias(s, nullptr, nullptr, "a@b.invalid", "k", &text);
         return rc != SOAP_OK ? "error " + std::to_string(rc) : summary(text);
       }},
  };
}

TEST(SearchOperations, EveryCallFunctionSendsItsRequestAndReadsItsResult) {
  const std::vector<Case> all = cases();
  ASSERT_EQ(20u, all.size());
  for (const Case &c : all) {
    SCOPED_TRACE(c.name);
    SearchContext soap;
    const std::string op = c.name;
    soap.respond(envelope("<ts:" + op + "Response><" + op + "Return" + c.result + "</" + op + "Return></ts:" + op +
                          "Response>"));
    EXPECT_EQ("7", c.call(soap));

    const std::string sent = soap.sent();
    const std::vector<Element> body = body_elements(sent);
    ASSERT_EQ(1u, body.size());
    EXPECT_EQ("TunelarkDirectSearch:" + op, body[0].name);
    EXPECT_THAT(body[0].child_names(), ElementsAreArray(c.parameters));

    // The same element read back by the unit, as the service would read it.
    SearchContext service;
    ASSERT_EQ(SOAP_OK, service.open_body(sent.substr(sent.find('<'))));
    int type = 0;
    EXPECT_NE(nullptr, soap_getelement_search(service, &type));
    EXPECT_EQ(request_type_id(c.op), type);
  }
}

TEST(SearchOperations, ServiceReadsKeywordSearchParameters) {
  SearchContext service;
  ASSERT_EQ(SOAP_OK, service.open_body(envelope(R"(<ts:searchTracksByKeywords>
      <keywords xsi:type="SOAP-ENC:Array" SOAP-ENC:arrayType="xsd:string[2]"><item>blue</item><item>train</item></keywords>
      <start>20</start><count>100</count><cobrandId>c</cobrandId><developerKey>key</developerKey><filterRightsKey>8589934594</filterRightsKey>
      </ts:searchTracksByKeywords>)")));
  int type = 0;
  const auto *request = static_cast<TunelarkDirectSearch__searchTracksByKeywords *>(soap_getelement_search(service, &type));
  ASSERT_NE(nullptr, request);
  ASSERT_NE(nullptr, request->keywords);
  ASSERT_EQ(2, request->keywords->__size);
  EXPECT_STREQ("train", request->keywords->__ptr[1]);
  EXPECT_EQ(20, request->start);
  EXPECT_EQ(100, request->count);
  EXPECT_STREQ("c", request->cobrandId);
  EXPECT_STREQ("key", request->developerKey);
  EXPECT_EQ(8589934594LL, request->filterRightsKey);
}

}  // namespace
}  // namespace tunelark::soap::search::test
