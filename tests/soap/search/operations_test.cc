// Every call function of the unit against a canned service: the request element it writes, the
// result it reads, and the request read back by the unit's own dispatcher (the server side).
#include <functional>
#include <string>
#include <type_traits>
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
  // The canned results carry rangeSize 7, so any other text means that the result was not read as
  // sent.
  return list ? std::to_string(list->rangeSize) : "null";
}
// Must stay declared before outcome: argument-dependent lookup does not reach this test namespace,
// so a later overload would be missed and the template, which wants a rangeSize, would be tried
// instead.
std::string summary(const TunelarkDirectSearch3__MultipleSearchResults *results) {
  return results ? summary(results->tracks) : "null";
}
// For a char pointer the template fits just as well, and the non-template wins the tie. Without
// this overload the template would be chosen with List as char and would not compile.
std::string summary(const char *text) {
  return text ? text : "null";
}

template <class Response>
std::string outcome(int rc, const Response &response) {
  // The binding takes the response's single member whatever its name, so one template serves the
  // response structs of all the list operations. A response struct with a second member would no
  // longer compile here.
  const auto [result] = response;
  // The result is looked at only after SOAP_OK. A failure turns into a text such as "error 4",
  // which shows the code when the test compares it with "7".
  return rc != SOAP_OK ? "error " + std::to_string(rc) : summary(result);
}

using Call = std::function<std::string(struct ::soap *)>;
using Calls = std::vector<Call>;

// Both call functions of a search by a list of words with paging: words, start 5, count 10,
// cobrand, key, rights 2.
template <class Response, class F>
Calls paged_by_words(const F &first, const F &second) {
  // Both parameters share the one type F, so the two functions must have the same signature. F is
  // deduced as a function type and becomes a pointer as the lambda's parameter, so the returned
  // Call holds a plain pointer and may outlive this function. Response cannot be deduced and is
  // named by the caller.
  const auto call = [](F f) -> Call {
    return [f](struct ::soap *s) {
      // The words and the response are made anew on each run and live until outcome has turned the
      // result into a string.
      Words words{"w"};
      Response response{};
      // outcome takes the response by reference, so it sees what the call stored whichever
      // argument is evaluated first. Passing it by value could copy the still empty response.
      return outcome(f(s, nullptr, nullptr, words.get(), 5, 10, "c", "k", 2, &response), response);
    };
  };
  return {call(first), call(second)};
}
// Both call functions of a search by a list of words without paging: words, cobrand, key, rights 2.
template <class Response, class F>
Calls by_words(const F &first, const F &second) {
  const auto call = [](F f) -> Call {
    return [f](struct ::soap *s) {
      Words words{"w"};
      Response response{};
      // The two paging numbers are missing from this signature, so these functions cannot go
      // through paged_by_words.
      return outcome(f(s, nullptr, nullptr, words.get(), "c", "k", 2, &response), response);
    };
  };
  return {call(first), call(second)};
}
// Both call functions of a prefix search: prefix "w", start 5, count 10, key.
template <class Response, class F>
Calls by_prefix(const F &first, const F &second) {
  const auto call = [](F f) -> Call {
    return [f](struct ::soap *s) {
      Response response{};
      // The prefix is a plain text and not an array, so the request's first element holds "w"
      // directly instead of in an item.
      return outcome(f(s, nullptr, nullptr, "w", 5, 10, "k", &response), response);
    };
  };
  return {call(first), call(second)};
}
// The call function of an operation with a text result: its parameters "w" and, if two, "k".
template <class F>
Call text_call(const F &f) {
  return [f](struct ::soap *s) {
    char *text = nullptr;
    int rc;
    // The signature decides at compile time between one text parameter and two. It has to be if
    // constexpr, because the branch not taken passes the wrong number of arguments and would not
    // compile.
    if constexpr (std::is_invocable_v<F, struct ::soap *, const char *, const char *, const char *, char **>) {
      rc = f(s, nullptr, nullptr, "w", &text);
    } else {
      rc = f(s, nullptr, nullptr, "w", "k", &text);
    }
    // These operations hand back the text through a char ** and have no response struct, so
    // summary is called directly and outcome is bypassed.
    return rc != SOAP_OK ? "error " + std::to_string(rc) : summary(text);
  };
}

using Names = std::vector<std::string>;
// These lists are the expected children of the request element in wire order; the comparison fails
// on a swapped pair as well as on a missing name.
const Names kPagedByNames = {"names", "start", "count", "cobrandId", "developerKey", "filterRightsKey"};
const Names kPagedByKeywords = {"keywords", "start", "count", "cobrandId", "developerKey", "filterRightsKey"};
const Names kByPrefix = {"prefix", "start", "count", "developerKey"};
const Names kComposers = {"composerName", "cobrandId", "developerKey", "filterRightsKey"};
const Names kMultiple = {"keywords", "cobrandId", "developerKey", "filterRightsKey"};

// The result child's attributes and content.
const char kAlbums[] = R"( xsi:type="pl:LiteAlbumMetadataList"><rangeSize>7</rangeSize>)";
// Each string begins inside the start tag, after the element's name, and stops before the end tag.
// The test puts "<searchArtistsByNameReturn" in front of this one and
// "</searchArtistsByNameReturn>" behind it.
const char kArtists[] = R"( xsi:type="pl:LiteArtistMetadataList"><rangeSize>7</rangeSize>)";
const char kTracks[] = R"( xsi:type="pl:LiteTrackMetadataList"><rangeSize>7</rangeSize>)";
// Only the tracks are filled, since summary reads the number from that list.
const char kResults[] = R"( xsi:type="ct:MultipleSearchResults"><tracks><rangeSize>7</rangeSize></tracks>)";
const char kText[] = R"( xsi:type="xsd:string">7)";

struct Case {
  // The operation's id in the unit, from which request_type_id gives the type expected when the
  // request is read back.
  int op;
  const char *name;
  Names parameters;
  const char *result;
  Calls calls;  // the operation's call functions
};

// The two text operations have one call function each and the other nine have two, which gives the
// 2 + 18 = 20 that the test below expects. A new operation changes that number too.
std::vector<Case> cases() {
  return {
      {kGetVersionString,
       "getVersionString",
       {"developerKey"},
       kText,
       {text_call(soap_call_TunelarkDirectSearch__getVersionString)}},
      {kSearchAlbumsByName, "searchAlbumsByName", kPagedByNames, kAlbums,
       paged_by_words<TunelarkDirectSearch__searchAlbumsByNameResponse>(
           soap_call_TunelarkDirectSearch__searchAlbumsByName, soap_call_TunelarkDirectSearch__searchAlbumsByName_)},
      {kSearchArtistsByName, "searchArtistsByName", kPagedByNames, kArtists,
       paged_by_words<TunelarkDirectSearch__searchArtistsByNameResponse>(
           soap_call_TunelarkDirectSearch__searchArtistsByName, soap_call_TunelarkDirectSearch__searchArtistsByName_)},
      {kFastFindArtists, "fastFindArtists", kByPrefix, kArtists,
       by_prefix<TunelarkDirectSearch__fastFindArtistsResponse>(soap_call_TunelarkDirectSearch__fastFindArtists,
                                                                soap_call_TunelarkDirectSearch__fastFindArtists_)},
      {kFastFindAlbums, "fastFindAlbums", kByPrefix, kAlbums,
       by_prefix<TunelarkDirectSearch__fastFindAlbumsResponse>(soap_call_TunelarkDirectSearch__fastFindAlbums,
                                                               soap_call_TunelarkDirectSearch__fastFindAlbums_)},
      {kFastFindTracks, "fastFindTracks", kByPrefix, kTracks,
       by_prefix<TunelarkDirectSearch__fastFindTracksResponse>(soap_call_TunelarkDirectSearch__fastFindTracks,
                                                               soap_call_TunelarkDirectSearch__fastFindTracks_)},
      {kSearchComposersByName, "searchComposersByName", kComposers, kArtists,
       by_words<TunelarkDirectSearch__searchComposersByNameResponse>(
           soap_call_TunelarkDirectSearch__searchComposersByName,
           soap_call_TunelarkDirectSearch__searchComposersByName_)},
      {kSearchTracksByKeywords, "searchTracksByKeywords", kPagedByKeywords, kTracks,
       paged_by_words<TunelarkDirectSearch__searchTracksByKeywordsResponse>(
           soap_call_TunelarkDirectSearch__searchTracksByKeywords,
           soap_call_TunelarkDirectSearch__searchTracksByKeywords_)},
      {kSearchTracksByName, "searchTracksByName", kPagedByNames, kTracks,
       paged_by_words<TunelarkDirectSearch__searchTracksByNameResponse>(
           soap_call_TunelarkDirectSearch__searchTracksByName, soap_call_TunelarkDirectSearch__searchTracksByName_)},
      {kSearchMultipleByKeywords, "searchMultipleByKeywords", kMultiple, kResults,
       by_words<TunelarkDirectSearch__searchMultipleByKeywordsResponse>(
           soap_call_TunelarkDirectSearch__searchMultipleByKeywords,
           soap_call_TunelarkDirectSearch__searchMultipleByKeywords_)},
      {kLookupUserAlias,
       "lookupUserAlias",
       {"email", "developerKey"},
       kText,
       {text_call(soap_call_TunelarkDirectSearch__lookupUserAlias)}},
  };
}

TEST(SearchOperations, EveryCallFunctionSendsItsRequestAndReadsItsResult) {
  std::size_t functions = 0;
  for (const Case &c : cases()) {
    for (const Call &call : c.calls) {
      // The second function in a pair is the one whose name ends in an underscore; comparing
      // addresses with the first entry finds it, so a failure names the exact function.
      SCOPED_TRACE(std::string(c.name) + (&call == &c.calls.front() ? "" : "_"));
      ++functions;
      SearchContext soap;
      const std::string op = c.name;
      // For getVersionString the body becomes <ts:getVersionStringResponse><getVersionStringReturn
      // xsi:type="xsd:string">7</getVersionStringReturn></ts:getVersionStringResponse>.
      soap.respond(envelope("<ts:" + op + "Response><" + op + "Return" + c.result + "</" + op + "Return></ts:" + op +
                            "Response>"));
      EXPECT_EQ("7", call(soap));

      const std::string sent = soap.sent();
      const std::vector<Element> body = body_elements(sent);
      // One element means that no parameter was moved out into an independent element, as happens
      // with a text that two parameters share.
      ASSERT_EQ(1u, body.size());
      EXPECT_EQ("TunelarkDirectSearch:" + op, body[0].name);
      EXPECT_THAT(body[0].child_names(), ElementsAreArray(c.parameters));
      const Element &first = body[0].children.front();
      // A word array carries "w" in its item, while a prefix, key or address is the text of the
      // element itself.
      EXPECT_EQ("w", first.children.empty() ? first.text : first.child("item").text);

      // The same element read back by the unit, as the service would read it.
      SearchContext service;
      // What was sent begins with the HTTP header. The first '<' is where the XML starts, and the
      // service context is given the text from there on.
      ASSERT_EQ(SOAP_OK, service.open_body(sent.substr(sent.find('<'))));
      int type = 0;
      // The reader is not told which operation to expect: it picks the type from the element and
      // reports it, so the id shows that the request was recognised and not merely parsed.
      EXPECT_NE(nullptr, soap_getelement_search(service, &type));
      EXPECT_EQ(request_type_id(c.op), type);
    }
  }
  // Guards against an operation or an underscore copy dropping out of the table, which the loops
  // alone would not notice.
  EXPECT_EQ(20u, functions);
}

TEST(SearchOperations, ServiceReadsKeywordSearchParameters) {
  SearchContext service;
  ASSERT_EQ(SOAP_OK, service.open_body(envelope(R"(<ts:searchTracksByKeywords>
      <keywords xsi:type="SOAP-ENC:Array" SOAP-ENC:arrayType="xsd:string[2]">
        <item>blue</item><item>train</item></keywords>
      <start>20</start><count>100</count><cobrandId>c</cobrandId><developerKey>key</developerKey>
      <filterRightsKey>8589934594</filterRightsKey>
      </ts:searchTracksByKeywords>)")));
  int type = 0;
  // The pointer comes back untyped, so the cast relies on the element above being a
  // searchTracksByKeywords.
  const auto *request =
      static_cast<TunelarkDirectSearch__searchTracksByKeywords *>(soap_getelement_search(service, &type));
  ASSERT_NE(nullptr, request);
  ASSERT_NE(nullptr, request->keywords);
  // Stops the test on a wrong size, since the next line reads the second item.
  ASSERT_EQ(2, request->keywords->__size);
  EXPECT_STREQ("train", request->keywords->__ptr[1]);
  EXPECT_EQ(20, request->start);
  EXPECT_EQ(100, request->count);
  EXPECT_STREQ("c", request->cobrandId);
  EXPECT_STREQ("key", request->developerKey);
  // 8589934594 is 2^33 + 2, so a reader that kept only 32 bits would deliver 2.
  EXPECT_EQ(8589934594LL, request->filterRightsKey);
}

}  // namespace
}  // namespace tunelark::soap::search::test
