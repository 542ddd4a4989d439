// The server halves of the library unit: every response written and read back, every request
// written and read back by position, the positional reading rules on hand-written requests, and
// the element dispatcher on independent elements.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "soap/library/operations.h"
#include "tests/soap/library/library_test.h"
#include "tests/soap/library/table_values.h"
#include "tests/soap/library/wire.h"
#include "tests/support/memory/server_message.h"

namespace {

using namespace tunelark::soap::library;
using tunelark::soap::Kind;
using tunelark::soap::Operation;
using tunelark::soap::UnitCodec;
using tunelark::test::body_elements;
using tunelark::test::difference;
using tunelark::test::TableFiller;

// Storage for any operation's result: the response record's pointer or a primitive value.
union ResultStorage {
  // Being the first member, this is the one that empty braces initialise, so `ResultStorage x{}`
  // holds a null pointer, which the tests use as a null record or array result.
  void *pointer;
  char *text;
  xsd__boolean flag;
  time_t when;
};

// Writes a whole message whose Body content `put` writes, after `mark` has marked its values
// (for values that no response carries).
std::string write_message(const std::function<void(struct soap *)> &mark,
                          const std::function<int(struct soap *)> &put) {
  // The context lives only inside this function. The message is returned as a string, so nothing
  // in it depends on the writer once it is built.
  LibraryContext writer;
  struct soap *w = writer;
  soap_begin(w);
  w->encodingStyle = "";
  // Marking has to sit between soap_begin, which clears the table of pointers already seen, and
  // soap_begin_send. The writer consults these marks when it decides how to write a value that is
  // reached more than once.
  mark(w);
  // These are EXPECT and not ASSERT because a fatal assertion returns without a value and cannot
  // be used in a function that returns a string. A failed step is recorded and the later steps
  // still run.
  EXPECT_EQ(SOAP_OK, soap_begin_send(w));
  EXPECT_EQ(SOAP_OK, soap_envelope_begin_out(w));
  EXPECT_EQ(SOAP_OK, soap_body_begin_out(w));
  EXPECT_EQ(SOAP_OK, put(w));
  EXPECT_EQ(SOAP_OK, soap_body_end_out(w));
  EXPECT_EQ(SOAP_OK, soap_envelope_end_out(w));
  EXPECT_EQ(SOAP_OK, soap_end_send(w));
  // The output is complete only after soap_end_send, which flushes what is still buffered, so it
  // is read last.
  return writer.transport().output();
}

// Positions a context on the Body of a whole message, in the given mode.
void serve_message(LibraryContext &soap, const std::string &message, soap_mode mode = 0) {
  soap.transport().set_input(message);
  soap_begin(soap);
  // The mode has to be in place before soap_begin_serve, because the flags must already hold when
  // the first bytes are parsed. Zero gives the lenient reading, SOAP_XML_STRICT the strict one.
  soap_set_mode(soap.get(), mode);
  // A fatal assertion here leaves only this helper. The calling test carries on, so callers still
  // have to check what they read afterwards.
  ASSERT_EQ(SOAP_OK, soap_begin_serve(soap));
}

// Positions a context on a hand-written Body.
void serve(LibraryContext &soap, const std::string &body, soap_mode mode = 0) {
  // The fragments in the tests use prefixes such as lib and ct without declaring them, so the
  // declarations have to come from the envelope built here.
  serve_message(soap, tunelark::test::envelope(body, kLibraryNamespaces), mode);
}

// Reads a request element the way the dispatcher does: any name, no record, no type test.
template <int Op, class Request>
Request *read(LibraryContext &soap, const std::string &element, soap_mode mode = 0) {
  serve(soap, element, mode);
  // The operation is a template argument here, so the caller gets a typed record. Tests that loop
  // over operations use read_request, which takes the number at run time and returns an untyped
  // pointer. Callers check the result for null before they follow it.
  return UnitCodec<unit>::in_request<Op, Request>(soap, nullptr, nullptr, nullptr);
}

// Every record of the table, those reached only through the dispatchers included, written as an
// independent element and read back by its type.
TEST(LibraryServer, EveryRecordReadsBackAsWritten) {
  for (int r = 0; r < static_cast<int>(unit.records.size()); ++r) {
    const char *qname = unit.records[r].qname;
    SCOPED_TRACE(qname);
    LibraryContext values;
    // `written` still points into the filled value when difference runs at the end of the loop
    // body, so `values` and `filler` have to live as long as the whole iteration.
    TableFiller filler(values, unit);
    void *written = nullptr;
    filler.fill(Kind::Record, r, &written);
    // Marking gets the same kind, index and address as the writing below. If the two disagreed,
    // the marks would describe another value than the one written.
    const std::string message =
        write_message([&](struct soap *w) { tunelark::soap::mark_value(w, &unit, Kind::Record, r, &written); },
                      [&](struct soap *w) {
                        return tunelark::soap::write_value(w, &unit, Kind::Record, r, "record", -1, &written, qname);
                      });

    // The reader is a fresh context that shares nothing with `values`, so whatever compares equal
    // below must have come through the message text.
    LibraryContext reader;
    serve_message(reader, message);
    void *read = nullptr;
    // The null stands where the writer passed "record", so the reader is given the type name but
    // no element name to insist on.
    ASSERT_NE(nullptr, tunelark::soap::read_value(reader, &unit, Kind::Record, r, nullptr, &read, qname));
    // The comparison yields a text that is empty when both values agree. Testing it against ""
    // makes a failure print the difference itself.
    EXPECT_EQ("", difference(unit, Kind::Record, r, &written, &read, qname));
  }
}

// Each operation's result is filled, written by the server side and read back by the client side
// from a canned reply. The wire shape is checked in between, because a round trip alone would not
// notice a wrong name that both sides share.
TEST(LibraryServer, EveryResponseReadsBackAsWritten) {
  for (int op = 0; op < kOperationCount; ++op) {
    const Operation &o = unit.operations[op];
    SCOPED_TRACE(o.name);
    LibraryContext values;
    TableFiller filler(values, unit);
    ResultStorage written{};
    filler.fill(o.result.kind, o.result.nested, &written);
    const std::string message = tunelark::test::server_response(unit, op, &written);

    const auto body = body_elements(message);
    ASSERT_FALSE(body.empty());
    // For getVersionString, for example, the Body has to start with getVersionStringResponse,
    // holding a single getVersionStringReturn.
    EXPECT_EQ(std::string(o.name) + "Response", body[0].name);
    ASSERT_EQ(1u, body[0].children.size());
    EXPECT_EQ(std::string(o.name) + "Return", body[0].children[0].name);
    // The check is limited to record results. Results of other kinds may carry a type attribute
    // without failing here.
    if (o.result.kind == Kind::Record) {
      EXPECT_FALSE(body[0].children[0].has_attribute("xsi:type"));
    }

    LibraryContext reader;
    // The reply is queued before the call, so the call reads this message as its answer.
    reader.transport().respond(message);
    // The buffer stands in for the operation's request record. A vector value-initialises its
    // bytes, so the request is all zeros, and the queued reply does not depend on it.
    std::vector<unsigned char> request(o.request_size);
    ResultStorage read{};
    ASSERT_EQ(SOAP_OK, tunelark::soap::call(reader, unit, op, nullptr, nullptr, request.data(), &read));
    EXPECT_EQ("", difference(unit, o.result.kind, o.result.nested, &written, &read, "result"));
  }
}

TEST(LibraryServer, NullResultsWriteTheResponseElementAlone) {
  for (int op = 0; op < kOperationCount; ++op) {
    const Operation &o = unit.operations[op];
    // Only records and arrays are tested with a null result; operations that return another kind
    // are skipped.
    if (o.result.kind != Kind::Record && o.result.kind != Kind::Array) {
      continue;
    }
    SCOPED_TRACE(o.name);
    const ResultStorage none{};
    const std::string message = tunelark::test::server_response(unit, op, &none);
    const auto body = body_elements(message);
    // Exactly one element is demanded here, where the filled responses above only need a first
    // one, so a null result may not leave any further element in the Body.
    ASSERT_EQ(1u, body.size());
    EXPECT_TRUE(body[0].children.empty());
    LibraryContext reader;
    reader.transport().respond(message);
    std::vector<unsigned char> request(o.request_size);
    ResultStorage read{};
    // The slot starts with a pointer that is not null. Without this, a call that never touched the
    // result would pass the null check below.
    read.pointer = &read;
    ASSERT_EQ(SOAP_OK, tunelark::soap::call(reader, unit, op, nullptr, nullptr, request.data(), &read));
    EXPECT_EQ(nullptr, read.pointer);
  }
}

// The client's call writes the request, and its captured output becomes the server's input. The
// fields are then compared through the operation's own parameter list, so a parameter written in
// one order and read in another shows up as a difference.
TEST(LibraryServer, EveryRequestReadsBackByPosition) {
  for (int op = 0; op < kOperationCount; ++op) {
    const Operation &o = unit.operations[op];
    SCOPED_TRACE(o.name);
    LibraryContext client;
    TableFiller filler(client, unit);
    std::vector<unsigned char> written(o.request_size);
    filler.fill_fields(o.params, written.data());
    // The call needs some answer to return SOAP_OK. The result is ignored, since only the request
    // it sent matters.
    client.answer_empty(o.name);
    ResultStorage result{};
    ASSERT_EQ(SOAP_OK, tunelark::soap::call(client, unit, op, nullptr, nullptr, written.data(), &result));

    LibraryContext server;
    serve_message(server, client.transport().output_body());
    const void *read = tunelark::soap::read_request(server, unit, op, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, read);
    EXPECT_EQ("", difference(unit, o.params, written.data(), read, "request"));
  }
}

TEST(LibraryServer, ParametersAreTakenByPositionNotByName) {
  LibraryContext soap;
  const auto *rating = read<kGetRating, TunelarkDirectLibrary__getRating>(
      soap, "<lib:getRating><x>l</x><y>p</y><z>c</z><w>i</w><v>k</v></lib:getRating>");
  // The children's names match no field. The first goes to logon, the second to password, and so
  // on, so only the order can explain the values below.
  ASSERT_NE(nullptr, rating);
  EXPECT_STREQ("l", rating->logon);
  EXPECT_STREQ("p", rating->password);
  EXPECT_STREQ("c", rating->cobrandId);
  EXPECT_STREQ("i", rating->id);
  EXPECT_STREQ("k", rating->developerKey);

  // A peer that sends the rating order to createMemberAlias swaps cobrandId and password.
  const auto *alias = read<kCreateMemberAlias, TunelarkDirectLibrary__createMemberAlias>(
      soap,
      "<lib:createMemberAlias><logon>l</logon><password>p</password><cobrandId>c</cobrandId>"
      "<alias>a</alias><developerKey>k</developerKey></lib:createMemberAlias>");
  ASSERT_NE(nullptr, alias);
  // createMemberAlias takes cobrandId second and password third, so the second child, named
  // password with the text p, lands in cobrandId.
  EXPECT_STREQ("p", alias->cobrandId);
  EXPECT_STREQ("c", alias->password);

  // The array before a trailing text.
  const auto *tracks = read<kCreateMemberPlaylistFromTracks, TunelarkDirectLibrary__createMemberPlaylistFromTracks>(
      soap,
      "<lib:createMemberPlaylistFromTracks><a>l</a><b>c</b><c>p</c>"
      "<d soapenc:arrayType=\"xsd:string[2]\"><item>t1</item><item>t2</item></d><e>n</e><f>k</f>"
      "</lib:createMemberPlaylistFromTracks>");
  ASSERT_NE(nullptr, tracks);
  ASSERT_NE(nullptr, tracks->trackIds);
  ASSERT_EQ(2, tracks->trackIds->__size);
  EXPECT_STREQ("t2", tracks->trackIds->__ptr[1]);
  // The array takes one position however many items it holds, so the fifth child is the playlist
  // name and the sixth the key.
  EXPECT_STREQ("n", tracks->newPlaylistName);
  EXPECT_STREQ("k", tracks->developerKey);

  // getVersionString: the first child is the key, whatever its name; the rest is skipped.
  const auto *version = read<kGetVersionString, TunelarkDirectLibrary__getVersionString>(
      soap, "<lib:getVersionString><anything>k</anything><more><deep>x</deep></more></lib:getVersionString>");
  ASSERT_NE(nullptr, version);
  EXPECT_STREQ("k", version->developerKey);
}

TEST(LibraryServer, ValuesAtTheirPositions) {
  LibraryContext soap;
  const auto *request = read<kAddTracksToLibrary, TunelarkDirectLibrary__addTracksToLibrary>(
      soap,
      "<lib:addTracksToLibrary><a>l</a><b></b><c xsi:nil=\"true\"/><d xsi:nil=\"true\"/><e>k</e>"
      "</lib:addTracksToLibrary>");
  ASSERT_NE(nullptr, request);
  // An empty element gives an empty string, while xsi:nil gives a null pointer. A nil child still
  // uses up its position, which is why k reaches developerKey.
  EXPECT_STREQ("", request->cobrandId);
  EXPECT_EQ(nullptr, request->password);
  EXPECT_EQ(nullptr, request->trackIds);
  EXPECT_STREQ("k", request->developerKey);

  const auto *rated = read<kSetRatingForTrack, TunelarkDirectLibrary__setRatingForTrack>(
      soap, "<lib:setRatingForTrack><a>l</a><b>p</b><c>c</c><d>t</d><e>-3</e><f>k</f></lib:setRatingForTrack>");
  ASSERT_NE(nullptr, rated);
  EXPECT_STREQ("t", rated->trackId);
  // The number is parsed with its sign, and the text after it still lands in its own field.
  EXPECT_EQ(-3, rated->rating);
  EXPECT_STREQ("k", rated->developerKey);
}

// Failures and strictness of the positional reader.
TEST(LibraryServer, PositionalReadingRules) {
  // The fourth value is start, so the child named developerKey is read as a number, and "key" is
  // not one. Reading by name would have accepted this element.
  const std::string paged_out_of_order =
      "<lib:getStationsInLibrary><logon>l</logon><cobrandId>c</cobrandId><password>p</password>"
      "<developerKey>key</developerKey><start>1</start><end>2</end></lib:getStationsInLibrary>";
  // The element ends after three texts, before start is reached. Lenient reading accepts that,
  // strict reading reports SOAP_OCCURS.
  const std::string paged_short =
      "<lib:getStationsInLibrary><logon>l</logon><cobrandId>c</cobrandId><password>p</password>"
      "</lib:getStationsInLibrary>";
  // getRating takes five values, so the sixth child is surplus: skipped with its contents when
  // lenient, a tag mismatch when strict.
  const std::string rating_extra =
      "<lib:getRating><a>l</a><b>p</b><c>c</c><d>i</d><e>k</e><extra><deep>x</deep></extra></lib:getRating>";
  // The surplus child carries mustUnderstand, so it may not be skipped silently, and the request
  // is refused even in lenient mode.
  const std::string rating_must =
      "<lib:getRating><a>l</a><b>p</b><c>c</c><d>i</d><e>k</e><extra soapenv:mustUnderstand=\"1\"/></lib:getRating>";
  struct Case {
    const char *what;
    std::string element;
    int op;
    soap_mode mode;
    // The code the context must hold after the read. In strict mode an absent text is accepted but
    // an absent number or date is not: an empty getRating passes, an empty setRating gives
    // SOAP_OCCURS. A setRating that has only an href fares like an empty one.
    int error;
  } cases[] = {
      {"a text where start stands", paged_out_of_order, kGetStationsInLibrary, 0, SOAP_TYPE},
      {"too few children", paged_short, kGetStationsInLibrary, 0, SOAP_OK},
      {"too few children, strict", paged_short, kGetStationsInLibrary, SOAP_XML_STRICT, SOAP_OCCURS},
      {"extra children", rating_extra, kGetRating, 0, SOAP_OK},
      {"extra children, strict", rating_extra, kGetRating, SOAP_XML_STRICT, SOAP_TAG_MISMATCH},
      {"extra child to understand", rating_must, kGetRating, 0, SOAP_MUSTUNDERSTAND},
      {"empty, no number", "<lib:getRating/>", kGetRating, SOAP_XML_STRICT, SOAP_OK},
      {"empty, a number", "<lib:setRating/>", kSetRating, 0, SOAP_OK},
      {"empty, a number, strict", "<lib:setRating/>", kSetRating, SOAP_XML_STRICT, SOAP_OCCURS},
      {"empty, a date, strict", "<lib:getMemberLibraryChanges></lib:getMemberLibraryChanges>", kGetMemberLibraryChanges,
       SOAP_XML_STRICT, SOAP_OCCURS},
      {"nil", "<lib:getRating xsi:nil=\"true\"/>", kGetRating, 0, SOAP_OK},
      {"nil, strict", "<lib:getRating xsi:nil=\"true\"/>", kGetRating, SOAP_XML_STRICT, SOAP_NULL},
      {"by reference", "<lib:setRating href=\"#r1\"/>", kSetRating, 0, SOAP_OK},
      {"by reference, strict", "<lib:setRating href=\"#r1\"/>", kSetRating, SOAP_XML_STRICT, SOAP_OCCURS},
      {"a rating array of another item type",
       "<lib:setRatings><a>l</a><b>p</b><c>c</c><d "
       "soapenc:arrayType=\"xsd:string[1]\"><item>x</item></d></lib:setRatings>",
       kSetRatings, 0, SOAP_TYPE},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets its own context, so an error or mode left by one case cannot affect the next.
    LibraryContext soap;
    serve(soap, c.element, c.mode);
    const void *request = tunelark::soap::read_request(soap, unit, c.op, nullptr, nullptr, nullptr);
    EXPECT_EQ(c.error, soap.get()->error);
    // The return value and the error code have to agree: a request comes back exactly when the
    // error is SOAP_OK.
    EXPECT_EQ(c.error == SOAP_OK, request != nullptr);
  }

  LibraryContext soap;
  // The table above shows only that the short request is accepted. This reads it again to see its
  // contents: the third text is kept, the missing numbers are 0 and the missing key is null.
  const auto *stations = read<kGetStationsInLibrary, TunelarkDirectLibrary__getStationsInLibrary>(soap, paged_short);
  ASSERT_NE(nullptr, stations);
  EXPECT_STREQ("p", stations->password);
  EXPECT_EQ(0, stations->start);
  EXPECT_EQ(0, stations->end);
  EXPECT_EQ(nullptr, stations->developerKey);
}

// The element dispatcher on independent elements: by name, by item type, by xsi:type.
TEST(LibraryServer, DispatcherFindsTypesByName) {
  struct Case {
    const char *element;
    // The type id that the dispatcher has to report. Note that an arrayType of xsd:anyType[1]
    // leads to kTrackPlayedEventArray, while an xsi:type of xsd:anyType leads to kAnyTypeArray.
    int type;
  } cases[] = {
      {"<lib:getMemberLibraryResponse/>", tunelark::soap::response_type_id(kGetMemberLibrary)},
      {"<lib:getStationsInLibrary/>", tunelark::soap::request_type_id(kGetStationsInLibrary)},
      {"<lib:getVersionStringResponse><v>1</v></lib:getVersionStringResponse>",
       tunelark::soap::response_type_id(kGetVersionString)},
      {"<x xsi:type=\"ct:Rating\"><value>1</value></x>", tunelark::soap::record_type_id(kRating)},
      {"<x xsi:type=\"lib:LiteMemberLibrary\"><memberId>m</memberId></x>",
       tunelark::soap::record_type_id(kLiteMemberLibrary)},
      {"<x xsi:type=\"ct:LibraryModificationResult\"/>", tunelark::soap::record_type_id(kLibraryModificationResult)},
      {"<x xsi:type=\"pl:Sublist\"><rangeSize>1</rangeSize></x>", tunelark::soap::record_type_id(kSublist)},
      {"<x soapenc:arrayType=\"xsd:string[1]\"><item>a</item></x>", tunelark::soap::array_type_id(kStringArray)},
      {"<x soapenc:arrayType=\"xsd:anyType[1]\"><item/></x>", tunelark::soap::array_type_id(kTrackPlayedEventArray)},
      {"<x soapenc:arrayType=\"ct:LiteRating[1]\"><item/></x>", tunelark::soap::array_type_id(kLiteRatingArray)},
      {"<x xsi:type=\"xsd:anyType\"><item>a</item></x>", tunelark::soap::array_type_id(kAnyTypeArray)},
      {"<x xsi:type=\"xsd:int\">5</x>", tunelark::soap::value_type_id(Kind::Int)},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.element);
    LibraryContext soap;
    serve(soap, c.element);
    // The type is an output. It starts at 0 so that the comparison below shows what the dispatcher
    // stored.
    int type = 0;
    EXPECT_NE(nullptr, soap_getelement_library(soap, &type));
    EXPECT_EQ(c.type, type);
  }
  // A record of the urn namespace is not found under the common-types prefix.
  LibraryContext soap;
  // The same local name under the lib prefix is found in the table above, so the namespace has to
  // match as well as the name.
  serve(soap, "<x xsi:type=\"ct:LiteMemberLibrary\"/>");
  int type = 0;
  EXPECT_EQ(nullptr, soap_getelement_library(soap, &type));
  EXPECT_EQ(SOAP_TAG_MISMATCH, soap.get()->error);
}

}  // namespace
