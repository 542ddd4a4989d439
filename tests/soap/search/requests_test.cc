// What the search calls send: element names, parameters in wire order, the string arrays, the
// default endpoint, and a text that two parameters share.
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

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// The request element that the call sent.
Element request_of(SearchContext &soap) {
  // The element is returned by value because this vector ends with the function.
  std::vector<Element> body = body_elements(soap.sent());
  if (body.empty()) {
    // ASSERT macros return without a value and cannot be used here, so the failure is recorded and
    // an empty element lets the caller go on.
    ADD_FAILURE() << "nothing sent";
    return {};
  }
  return body.front();
}

TEST(SearchRequest, KeywordSearchWritesParametersInWireOrder) {
  SearchContext soap;
  // An empty response element is enough for SOAP_OK, since the result child may be missing. These
  // tests look only at what was sent.
  soap.respond(envelope("<ts:searchTracksByKeywordsResponse/>"));
  Words keywords{"blue", "train"};
  TunelarkDirectSearch__searchTracksByKeywordsResponse response{};
  ASSERT_EQ(SOAP_OK, soap_call_TunelarkDirectSearch__searchTracksByKeywords(soap, nullptr, nullptr, keywords.get(), 0,
                                                                            100, "cobrand", "key", 2, &response));

  const Element request = request_of(soap);
  EXPECT_EQ("TunelarkDirectSearch:searchTracksByKeywords", request.name);
  EXPECT_FALSE(request.has("xsi:type"));
  EXPECT_THAT(request.child_names(),
              ElementsAre("keywords", "start", "count", "cobrandId", "developerKey", "filterRightsKey"));

  const Element &array = request.child("keywords");
  EXPECT_EQ("SOAP-ENC:Array", array.attributes.at("xsi:type"));
  // The number in brackets is the count of words. It also types the items, which is why they carry
  // no xsi:type of their own further down.
  EXPECT_EQ("xsd:string[2]", array.attributes.at("SOAP-ENC:arrayType"));
  ASSERT_THAT(array.child_names(), ElementsAre("item", "item"));
  EXPECT_EQ("blue", array.children[0].text);
  EXPECT_EQ("train", array.children[1].text);
  EXPECT_FALSE(array.children[0].has("xsi:type"));

  EXPECT_EQ("0", request.child("start").text);
  EXPECT_EQ("100", request.child("count").text);
  EXPECT_EQ("cobrand", request.child("cobrandId").text);
  EXPECT_EQ("key", request.child("developerKey").text);
  EXPECT_EQ("2", request.child("filterRightsKey").text);
  // The array is the one parameter that states its type; the loop checks that all the others leave
  // it out.
  for (const Element &parameter : request.children) {
    if (parameter.name != "keywords") {
      EXPECT_FALSE(parameter.has("xsi:type")) << parameter.name;
    }
  }
}

TEST(SearchRequest, NoWordsIsAnArrayWithoutItems) {
  SearchContext soap;
  soap.respond(envelope("<ts:searchTracksByKeywordsResponse/>"));
  // An empty list is still present: its item pointer is set and its size is 0, so the element is
  // written with xsd:string[0]. The next test covers the arrays that count as absent.
  Words none{};
  TunelarkDirectSearch__searchTracksByKeywordsResponse response{};
  ASSERT_EQ(SOAP_OK, soap_call_TunelarkDirectSearch__searchTracksByKeywords(soap, nullptr, nullptr, none.get(), 0, 100,
                                                                            "cobrand", "key", 2, &response));

  const Element request = request_of(soap);
  const Element &array = request.child("keywords");
  EXPECT_EQ("xsd:string[0]", array.attributes.at("SOAP-ENC:arrayType"));
  EXPECT_TRUE(array.children.empty());
}

TEST(SearchRequest, AbsentTextsAndArraysAreLeftOutNumbersAlwaysWritten) {
  ArrayOf_xsd__string no_items{nullptr, 3};  // no item pointer: the array counts as absent
  // The cast gives both entries of the list the same type, without which the loop's range could
  // not be deduced.
  for (ArrayOf_xsd__string *names : {static_cast<ArrayOf_xsd__string *>(nullptr), &no_items}) {
    SearchContext soap;
    soap.respond(envelope("<ts:searchAlbumsByNameResponse/>"));
    TunelarkDirectSearch__searchAlbumsByNameResponse response{};
    // The array and the null cobrandId disappear from the request. The three numbers are passed by
    // value and have no absent state, so their zeros are written.
    ASSERT_EQ(SOAP_OK, soap_call_TunelarkDirectSearch__searchAlbumsByName(soap, nullptr, nullptr, names, 0, 0, nullptr,
                                                                          "key", 0, &response));
    const Element request = request_of(soap);
    EXPECT_THAT(request.child_names(), ElementsAre("start", "count", "developerKey", "filterRightsKey"));
    EXPECT_EQ("0", request.child("count").text);
    EXPECT_EQ("0", request.child("filterRightsKey").text);
  }
}

TEST(SearchRequest, EndpointAndActionDefaultsOrAsGiven) {
  struct Case {
    const char *endpoint, *action;
    const char *request_line, *host, *soap_action;
  };
  const Case cases[] = {
      {nullptr, nullptr, "POST /search/services/TunelarkDirectSearch HTTP/1.1", "catalogue.tunelark.invalid", "\"\""},
      {"http://other.invalid:8080/s", "find", "POST /s HTTP/1.1", "other.invalid:8080", "\"find\""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.request_line);
    SearchContext soap;
    soap.respond(envelope("<ts:searchTracksByNameResponse/>"));
    Words names{"x"};
    TunelarkDirectSearch__searchTracksByNameResponse response{};
    ASSERT_EQ(SOAP_OK, soap_call_TunelarkDirectSearch__searchTracksByName(soap, c.endpoint, c.action, names.get(), 0,
                                                                          100, "c", "k", 2, &response));
    const std::string sent = soap.sent();
    // The line end is part of the comparison, so a longer path or a different protocol version
    // does not pass as a prefix match.
    EXPECT_THAT(sent, StartsWith(std::string(c.request_line) + "\r\n"));
    EXPECT_THAT(sent, HasSubstr(std::string("Host: ") + c.host + "\r\n"));
    EXPECT_THAT(sent, HasSubstr(std::string("SOAPAction: ") + c.soap_action + "\r\n"));
  }
}

TEST(SearchRequest, FailedConnectionLeavesTheResultAsItWas) {
  SearchContext soap;
  // Replaces the hook with which gSOAP opens a connection. It has to set the error as well as
  // return an invalid socket, since that error is what the call is expected to hand back.
  soap.get()->fopen = [](struct ::soap *s, const char *, const char *, int) -> SOAP_SOCKET {
    s->error = SOAP_TCP_ERROR;
    return SOAP_INVALID_SOCKET;
  };
  Words names{"x"};
  LiteTrackMetadataList earlier{};
  // The address of this local serves as a marker: it survives only if the call does not clear the
  // result before it has a connection.
  TunelarkDirectSearch__searchTracksByNameResponse response{&earlier};
  EXPECT_EQ(SOAP_TCP_ERROR, soap_call_TunelarkDirectSearch__searchTracksByName(soap, nullptr, nullptr, names.get(), 0,
                                                                               100, "c", "k", 2, &response));
  EXPECT_EQ(&earlier, response.searchTracksByNameReturn);
}

TEST(SearchRequest, BothCopiesSendTheSameBytes) {
  Words keywords{"a", "b"};
  std::string sent[2];
  for (int copy = 0; copy < 2; ++copy) {
    // Each copy gets a context of its own, so nothing left from the first request can influence
    // the second one.
    SearchContext soap;
    soap.respond(envelope("<ts:searchMultipleByKeywordsResponse/>"));
    TunelarkDirectSearch__searchMultipleByKeywordsResponse response{};
    const auto &call = copy == 0 ? soap_call_TunelarkDirectSearch__searchMultipleByKeywords
                                 : soap_call_TunelarkDirectSearch__searchMultipleByKeywords_;
    ASSERT_EQ(SOAP_OK, call(soap, nullptr, nullptr, keywords.get(), "c", "k", 2, &response));
    sent[copy] = soap.sent();
  }
  // The texts include the HTTP headers, so endpoint, action and content length have to agree along
  // with the XML.
  EXPECT_EQ(sent[0], sent[1]);
}

TEST(SearchRequest, TextSharedByTwoParametersTravelsOnce) {
  SearchContext soap;
  soap.respond(envelope("<ts:fastFindTracksResponse/>"));
  // Sharing is recognised by address and not by equal text. One string passed twice guarantees the
  // same address, which two equal literals would not.
  std::string shared = "same";
  TunelarkDirectSearch__fastFindTracksResponse response{};
  ASSERT_EQ(SOAP_OK, soap_call_TunelarkDirectSearch__fastFindTracks(soap, nullptr, nullptr, shared.data(), 0, 10,
                                                                    shared.data(), &response));

  const std::vector<Element> body = body_elements(soap.sent());
  // The request comes first and the text follows as an independent element of its own.
  ASSERT_EQ(2u, body.size());
  const Element &request = body[0];
  const std::string href = request.child("prefix").attributes.at("href");
  EXPECT_EQ(href, request.child("developerKey").attributes.at("href"));
  EXPECT_EQ("id", body[1].name);
  // The id is compared with the reference and not with a fixed value: with id="_1" both parameters
  // would have to carry href="#_1". The numbering may therefore change without breaking the test.
  EXPECT_EQ("#" + body[1].attributes.at("id"), href);
  // The element's name does not tell what it holds, so the type has to be stated here, unlike on
  // the parameters themselves.
  EXPECT_EQ("xsd:string", body[1].attributes.at("xsi:type"));
  EXPECT_EQ("same", body[1].text);
}

}  // namespace
}  // namespace tunelark::soap::search::test
