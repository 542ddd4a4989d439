// The generic readers and writers on a unit with every field kind: element rules, values,
// arrays, maps, references, the dispatcher, the skipper's bounds and a write-then-read round trip.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "soap/common/envelope.h"
#include "tests/soap/common/test_unit.h"
#include "tests/support/memory/server_message.h"
#include "tests/support/memory/soap_context.h"

namespace {

using namespace tunelark::soap::test_unit;
using tunelark::test::envelope;
using tunelark::test::SoapContext;

// A context on the test unit and one probe call against a hand-written result.
class SoapCodec : public ::testing::Test {
 protected:
  // Googletest builds a new fixture for each test, so a mode flag such as SOAP_XML_STRICT set in
  // one test does not reach the next.
  SoapCodec() : soap_(test_namespaces) {}

  // Calls probe with the Body holding a probeResponse whose content is `result` (plus `trailing`).
  int read(const std::string &result, const std::string &trailing = "") {
    // The trailing text lands beside the response element inside the Body, which is where multiRef
    // targets go. Two prefixes are bound: t to the unit's own namespace and o to a foreign one, so
    // cases can show where the namespace counts.
    soap_.transport().respond(envelope("<t:probeResponse>" + result + "</t:probeResponse>" + trailing,
                                       "xmlns:t=\"urn:test\" xmlns:o=\"urn:other\""));
    // Drops the pointer left by an earlier read in the same test, so a failed call cannot be
    // mistaken for one that delivered a value.
    response_ = {};
    return call_probe(soap_, nullptr, nullptr, "x", 1, nullptr, &response_);
  }
  // Dereferences probeReturn without a check, so use it only after a read that returned SOAP_OK.
  const Sample &sample() const { return *response_.probeReturn; }

  SoapContext soap_;
  probeResponse response_{};
};

TEST_F(SoapCodec, FieldsAreMatchedByLocalNameInAnyOrderFirstOneWins) {
  // The foreign prefix on number does not stop it from matching, the unknown element is skipped
  // with its nested children, and the repeated text is ignored. The inner record lists value
  // before text to show that order does not matter there either.
  ASSERT_EQ(SOAP_OK, read("<r><o:number>7</o:number><unknown><deep><deeper/></deep></unknown><text>a</text>"
                          "<text>second</text><inner><value>3</value><text>in</text></inner></r>"));
  EXPECT_STREQ("a", sample().text);
  EXPECT_EQ(7, sample().number);
  ASSERT_NE(nullptr, sample().inner);
  EXPECT_STREQ("in", sample().inner->text);
  ASSERT_NE(nullptr, sample().inner->value);
  EXPECT_EQ(3, *sample().inner->value);
  // A field absent from the message leaves its pointer null, which is how a caller tells a missing
  // optional number from a zero.
  EXPECT_EQ(nullptr, sample().opt_number);
  EXPECT_EQ(nullptr, sample().strings);
}

TEST_F(SoapCodec, NilEmptyAndMissingValues) {
  // A nil element gives null for a pointer field and zero for a number held in place. An empty
  // number or flag also reads as zero instead of failing.
  ASSERT_EQ(SOAP_OK, read("<r><text xsi:nil=\"true\"/><number></number><big xsi:nil=\"true\"/>"
                          "<opt_number xsi:nil=\"true\"/><inner xsi:nil=\"true\"/><flag/></r>"));
  EXPECT_EQ(nullptr, sample().text);
  EXPECT_EQ(0, sample().number);
  EXPECT_EQ(0, sample().big);
  EXPECT_EQ(nullptr, sample().opt_number);
  EXPECT_EQ(nullptr, sample().inner);
  EXPECT_EQ(0, sample().flag);
  // Empty is not nil: an empty text becomes an allocated empty string, and an empty optional flag
  // becomes an allocated zero, where nil above left null pointers.
  ASSERT_EQ(SOAP_OK, read("<r><text></text><opt_flag></opt_flag></r>"));
  EXPECT_STREQ("", sample().text);
  ASSERT_NE(nullptr, sample().opt_flag);
  EXPECT_EQ(0, *sample().opt_flag);
}

// Character references are resolved whole, whatever their length: 1 to 4 UTF-8 bytes, decimal
// and hexadecimal, with leading zeros, at the end of a text and in a row. A code point that XML
// does not allow (0, a surrogate, above U+10FFFF) becomes U+FFFD and the text is kept; a
// malformed or unknown reference, or an element inside the text, fails the call.
TEST_F(SoapCodec, TextReferences) {
  struct Case {
    const char *content;
    int error;
    const char *text;
  };
  // Each of the first four rows spells one code point four ways, for instance hexadecimal 1F3B5
  // and decimal 127925. 65536 is the first code point that takes 4 bytes. Inside CDATA a reference
  // stays literal, and a comment vanishes so that b and d join. The long run of nines must end as
  // U+FFFD, so a reader may not let the number wrap round into a valid code point.
  const Case cases[] = {
      {"&#65;&#x41;&#0000065;&#x000041;", SOAP_OK, "AAAA"},
      {"&#233;&#xE9;&#x00E9;&#000233;", SOAP_OK, "\u00e9\u00e9\u00e9\u00e9"},
      {"&#x263A;&#9786;&#x000263A;&#0009786;", SOAP_OK, "\u263a\u263a\u263a\u263a"},
      {"&#x1F3B5;&#127925;&#x0001F3B5;&#0000127925;", SOAP_OK, "\U0001f3b5\U0001f3b5\U0001f3b5\U0001f3b5"},
      {"a&#x10FFFF;", SOAP_OK, "a\U0010ffff"},
      {"&#65536;b", SOAP_OK, "\U00010000b"},
      {" x &amp; y &lt;&gt;&quot;&apos; ", SOAP_OK, " x & y <>\"' "},
      {"a<![CDATA[<&#65;>]]>b<!-- c -->d", SOAP_OK, "a<&#65;>bd"},
      {"&#0;&#xD800;&#xDFFF;&#x110000;&#99999999999999999999;", SOAP_OK, "\ufffd\ufffd\ufffd\ufffd\ufffd"},
      {"&#x;", SOAP_SYNTAX_ERROR, nullptr},
      {"&#12a;", SOAP_SYNTAX_ERROR, nullptr},
      {"&nbsp;", SOAP_SYNTAX_ERROR, nullptr},
      {"&#00000000000000000000000000000000065;", SOAP_SYNTAX_ERROR, nullptr},
      {"a<b>c</b>", SOAP_SYNTAX_ERROR, nullptr},
  };
  for (const Case &c : cases) {
    // The number element after the text shows that the reader stopped exactly at the closing tag
    // and can go on with the next field.
    ASSERT_EQ(c.error, read(std::string("<r><text>") + c.content + "</text><number>5</number></r>")) << c.content;
    if (c.error == SOAP_OK) {
      EXPECT_STREQ(c.text, sample().text) << c.content;
      EXPECT_EQ(5, sample().number) << c.content;
    }
  }
}

TEST_F(SoapCodec, BooleanTexts) {
  // Surrounding spaces are accepted, but the words are case-sensitive and the only digits taken
  // are 0 and 1. The value in a SOAP_TYPE row is a filler that is not compared.
  const struct {
    const char *text;
    int error;
    int value;
  } cases[] = {
      {"true", SOAP_OK, 1}, {" true ", SOAP_OK, 1}, {"1", SOAP_OK, 1},     {"false", SOAP_OK, 0},
      {"0", SOAP_OK, 0},    {"TRUE", SOAP_TYPE, 0}, {"yes", SOAP_TYPE, 0}, {"2", SOAP_TYPE, 0},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(c.error, read(std::string("<r><flag>") + c.text + "</flag></r>")) << c.text;
    if (c.error == SOAP_OK) {
      EXPECT_EQ(c.value, sample().flag) << c.text;
    }
  }
}

TEST_F(SoapCodec, NumberTypesAcceptNarrowerIntegersOnly) {
  // The 64-bit field big takes xsd:int as well as xsd:integer, while a double is refused. Simple
  // types are matched by local name, so o:short passes, but a record type must also be in the
  // right namespace, so o:Inner fails. A text field accepts a number type and keeps its
  // characters.
  const struct {
    const char *field;
    const char *type;
    int error;
  } cases[] = {
      {"number", "xsd:int", SOAP_OK},
      {"number", "o:short", SOAP_OK},
      {"number", "xsd:string", SOAP_TYPE},
      {"big", "xsd:integer", SOAP_OK},
      {"big", "xsd:int", SOAP_OK},
      {"big", "xsd:double", SOAP_TYPE},
      {"flag", "o:boolean", SOAP_OK},
      {"flag", "xsd:int", SOAP_TYPE},
      {"text", "xsd:int", SOAP_OK},
      {"inner", "t:Inner", SOAP_OK},
      {"inner", "t:DerivedInner", SOAP_TYPE},
      {"inner", "o:Inner", SOAP_TYPE},
  };
  for (const auto &c : cases) {
    const std::string field = c.field;
    // A record needs element content, while the scalar fields can all read the text 1, so a
    // failing row fails because of its type and not its value.
    const std::string body = field == "inner" ? "<text>1</text>" : "1";
    EXPECT_EQ(c.error, read("<r><" + field + " xsi:type=\"" + c.type + "\">" + body + "</" + field + "></r>"))
        << c.field << " " << c.type;
  }
}

TEST_F(SoapCodec, StrictModeRequiresTheNumbersHeldInPlace) {
  // In strict mode a number stored directly in the record must be present, because its zero could
  // not be told from a missing element. Optional fields have a null pointer for that.
  soap_set_imode(soap_.get(), SOAP_XML_STRICT);
  EXPECT_EQ(SOAP_OCCURS, read("<r><text>a</text></r>"));
}

TEST_F(SoapCodec, ArraysBySizeOffsetAndPosition) {
  struct Case {
    const char *attributes;
    const char *items;
    int error;
    int count;
    const char *cells;  // one letter per item, '-' for null
  };
  // A declared size wins over the item count: missing items stay null and surplus ones are
  // dropped. With size 4 and offset 1 there are 3 cells, and position 2 goes to index 2 - 1 = 1,
  // giving "-a-". Position 0 lies before the offset, and position 5 gives index 4, past the last
  // cell. An item placed on a cell already taken by a reference also fails. The size 1000,1000
  // counts as its product, so it is refused like 1000000.
  const Case cases[] = {
      {"", "<item>a</item><item>b</item>", SOAP_OK, 2, "ab"},
      {"soapenc:arrayType=\"xsd:string[3]\"", "<item>a</item><item>b</item>", SOAP_OK, 3, "ab-"},
      {"soapenc:arrayType=\"xsd:string[2]\"", "<item>a</item><item>b</item><item>c</item><item>d</item>", SOAP_OK, 2,
       "ab"},
      {"soapenc:arrayType=\"xsd:string[4]\" soapenc:offset=\"[1]\"", "<item soapenc:position=\"[2]\">a</item>", SOAP_OK,
       3, "-a-"},
      {"soapenc:arrayType=\"xsd:string[4]\" soapenc:offset=\"[1]\"", "<item soapenc:position=\"[0]\">a</item>",
       SOAP_IOB, 0, ""},
      {"soapenc:arrayType=\"xsd:string[4]\" soapenc:offset=\"[1]\"", "<item soapenc:position=\"[5]\">a</item>",
       SOAP_IOB, 0, ""},
      {"soapenc:arrayType=\"xsd:string[2]\"", "<item href=\"#s\"/><item soapenc:position=\"[0]\">b</item>", SOAP_IOB, 0,
       ""},
      {"soapenc:arrayType=\"xsd:anyType[2]\"", "<item>a</item><item>b</item>", SOAP_OK, 2, "ab"},
      {"soapenc:arrayType=\"xsd:int[2]\"", "<item>1</item>", SOAP_TYPE, 0, ""},
      {"soapenc:arrayType=\"xsd:string[1000000]\"", "<item>a</item>", SOAP_OCCURS, 0, ""},
      {"soapenc:arrayType=\"xsd:string[1000,1000]\"", "<item>a</item>", SOAP_OCCURS, 0, ""},
  };
  for (const Case &c : cases) {
    const std::string text = std::string("<r><strings ") + c.attributes + ">" + c.items + "</strings></r>";
    ASSERT_EQ(c.error, read(text)) << text;
    if (c.error != SOAP_OK) {
      // A failed read may have left no result, and sample() would then dereference null.
      continue;
    }
    ASSERT_NE(nullptr, sample().strings) << text;
    ASSERT_EQ(c.count, sample().strings->__size) << text;
    for (int i = 0; i < c.count; ++i) {
      const char *cell = sample().strings->__ptr[i];
      // A null cell is turned into a dash before the comparison, since building a std::string from
      // a null pointer is undefined.
      EXPECT_EQ(std::string(1, c.cells[i]), cell ? std::string(cell) : std::string("-")) << text << " item " << i;
    }
  }
}

TEST_F(SoapCodec, RecordArrayItemsByReferenceAndWrongItemTypes) {
  // The first item refers forward to an element that comes after the response, so its cell can be
  // filled only when that later element has been read. The second item is inline and must still
  // land at index 1.
  ASSERT_EQ(SOAP_OK, read("<r><inners soapenc:arrayType=\"t:Inner[2]\"><item href=\"#a\"/><item><text>b</text></item>"
                          "</inners></r>",
                          "<multiRef id=\"a\" xsi:type=\"t:Inner\"><text>a</text></multiRef>"));
  ASSERT_NE(nullptr, sample().inners);
  ASSERT_EQ(2, sample().inners->__size);
  ASSERT_NE(nullptr, sample().inners->__ptr[0]);
  EXPECT_STREQ("a", sample().inners->__ptr[0]->text);
  EXPECT_STREQ("b", sample().inners->__ptr[1]->text);
  // A wrong type is refused at both levels: in the arrayType of the whole array, and in the
  // xsi:type of a single item, where a derived record is no more acceptable than in a plain field.
  EXPECT_EQ(SOAP_TYPE, read("<r><inners soapenc:arrayType=\"xsd:string[1]\"><item>a</item></inners></r>"));
  EXPECT_EQ(SOAP_TYPE, read("<r><inners><item xsi:type=\"t:DerivedInner\"><text>a</text></item></inners></r>"));
}

TEST_F(SoapCodec, SharedReferencesPointToOneValue) {
  // Element n is wanted from two places, by the response itself and by the inner record that is a
  // reference target too. Both uses come before n is read.
  ASSERT_EQ(SOAP_OK, read("<r><inner href=\"#i\"/><opt_number href=\"#n\"/><text href=\"#s\"/></r>",
                          "<multiRef id=\"i\" xsi:type=\"t:Inner\"><text>x</text><value href=\"#n\"/></multiRef>"
                          "<multiRef id=\"n\" xsi:type=\"xsd:int\">5</multiRef>"
                          "<multiRef id=\"s\" xsi:type=\"xsd:string\">shared</multiRef>"));
  ASSERT_NE(nullptr, sample().inner);
  ASSERT_NE(nullptr, sample().opt_number);
  // Compares the addresses, not the numbers: both fields must share one value rather than hold
  // equal copies.
  EXPECT_EQ(sample().opt_number, sample().inner->value);
  EXPECT_EQ(5, *sample().opt_number);
  EXPECT_STREQ("shared", sample().text);
}

TEST_F(SoapCodec, LiteralArraysAndMaps) {
  // The anyType array keeps markup as text, and its third cell stays null because size 3 was
  // declared for two items. In the map, the first element that is not an item ends the entries, so
  // "late" is skipped and the size is 2.
  ASSERT_EQ(SOAP_OK, read("<r><data soapenc:arrayType=\"xsd:anyType[3]\"><item>plain</item><item><b>x</b></item></data>"
                          "<map><item><key>k1</key><value><v>1</v></value></item><item><key>k2</key><value/></item>"
                          "<other/><item><key>late</key></item></map></r>"));
  ASSERT_NE(nullptr, sample().data);
  ASSERT_EQ(3, sample().data->__size);
  EXPECT_STREQ("plain", sample().data->__ptr[0]);
  EXPECT_NE(nullptr, std::strstr(sample().data->__ptr[1], "<b>x</b>"));
  EXPECT_EQ(nullptr, sample().data->__ptr[2]);
  ASSERT_NE(nullptr, sample().map);
  ASSERT_EQ(2, sample().map->__size);
  EXPECT_STREQ("k1", sample().map->__ptr[0].key);
  EXPECT_NE(nullptr, std::strstr(sample().map->__ptr[0].value, "<v>1</v>"));
  EXPECT_STREQ("k2", sample().map->__ptr[1].key);
}

// The cells the runtime has allocated in the context so far: soap_malloc chains each one.
std::size_t cells(struct soap *soap) {
  std::size_t n = 0;
  // The first word of a cell holds the address of the next one, so the walk depends on the
  // runtime's own layout of the chain.
  for (void *cell = soap->alist; cell != nullptr; cell = *static_cast<void **>(cell))
    ++n;
  return n;
}

// A growing anyType array with a malformed item: the literal reader leaves "<item/x>" where it is,
// so each further item would be an empty one made without reading anything, up to the runtime's
// 100,000. The read fails at the first item that consumed nothing, having made a handful of cells.
TEST_F(SoapCodec, AGrowingReadFailsAtAnItemThatConsumesNothing) {
  // The reads share one context, so only the growth during a read is compared. The difference is
  // unsigned and relies on a call not releasing cells made before it.
  std::size_t before = cells(soap_);
  ASSERT_EQ(SOAP_OK, read("<r><data><item>a</item></data></r>"));
  const std::size_t well_formed = cells(soap_) - before;
  // The malformed item comes after a good one, alone, and before a good one, so the check cannot
  // depend on an earlier item having been read.
  for (const char *items : {"<item>a</item><item/x>", "<item/x>", "<item/x><item>a</item>"}) {
    const std::string text = std::string("<r><data>") + items + "</data></r>";
    before = cells(soap_);
    EXPECT_EQ(SOAP_SYNTAX_ERROR, read(text)) << text;
    EXPECT_LE(cells(soap_) - before, well_formed + 4) << text;
  }
}

TEST_F(SoapCodec, TrailingElementsAreReadByTypeOrName) {
  // Known by xsi:type, by array type, by name, as a string, and a QName by element name.
  EXPECT_EQ(SOAP_OK, read("<r/>",
                          "<a xsi:type=\"t:Inner\"><text>a</text></a>"
                          "<b soapenc:arrayType=\"t:Inner[1]\"><item/></b><t:Sample/>"
                          "<c xsi:type=\"xsd:string\">s</c><xsd:QName>t:x</xsd:QName>"));
  // Beside the response, an element that can be identified neither by type nor by name is an
  // error. Inside a record an unknown element is merely skipped.
  EXPECT_EQ(SOAP_TAG_MISMATCH, read("<r/>", "<d xsi:type=\"o:Unknown\"/>"));
  EXPECT_EQ(SOAP_TAG_MISMATCH, read("<r/>", "<e>no type</e>"));
}

TEST_F(SoapCodec, SkipperRefusesEnvelopeElementsAndMustUnderstand) {
  EXPECT_EQ(SOAP_TAG_MISMATCH, read("<r><soapenv:Odd/></r>"));
  EXPECT_EQ(SOAP_MUSTUNDERSTAND, read("<r><x soapenv:mustUnderstand=\"1\"/></r>"));
  EXPECT_EQ(SOAP_OK, read("<r><x soapenv:mustUnderstand=\"0\"/></r>"));
  // The four numbers held in place are supplied in the strict message, because leaving them out
  // would give SOAP_OCCURS and hide the refusal of the unknown element.
  soap_set_imode(soap_.get(), SOAP_XML_STRICT);
  EXPECT_EQ(SOAP_TAG_MISMATCH, read("<r><number>1</number><big>2</big><flag>1</flag><when>2001-01-01T00:00:00Z</when>"
                                    "<unknown/></r>"));
}

TEST_F(SoapCodec, DeeplyNestedUnknownElementsFailCleanly) {
  std::string bomb;
  const int depth = 200000;
  for (int i = 0; i < depth; ++i) {
    bomb += "<n>";
  }
  // The closing tags keep the message well formed, so the expected SOAP_LEVEL can come only from
  // the depth and not from a syntax error.
  for (int i = 0; i < depth; ++i) {
    bomb += "</n>";
  }
  EXPECT_EQ(SOAP_LEVEL, read("<r>" + bomb + "</r>"));
  // Repeats the depth below an element with an id, which marks it as a possible reference target,
  // so the limit has to hold for that case as well.
  EXPECT_EQ(SOAP_LEVEL, read("<r><u id=\"z\">" + bomb + "</u></r>"));
}

TEST_F(SoapCodec, DeeplyNestedKnownRecordsFailCleanly) {
  std::string bomb;
  const int depth = 5000;
  // Subcode is a known record that contains itself, so this nesting goes through the record reader
  // instead of the skipper tested above.
  for (int i = 0; i < depth; ++i) {
    bomb += "<soapenv:Subcode>";
  }
  for (int i = 0; i < depth; ++i) {
    bomb += "</soapenv:Subcode>";
  }
  // The message is built here and not by read(), because the Fault has to take the place of the
  // probeResponse.
  soap_.transport().respond(
      envelope("<soapenv:Fault><soapenv:Code>" + bomb + "</soapenv:Code></soapenv:Fault>", "xmlns:t=\"urn:test\""));
  response_ = {};
  // The too-deep Fault is not taken as a fault reply. The call ends with a tag mismatch, and the
  // code slot says Client although the message carried no code value at all.
  EXPECT_EQ(SOAP_TAG_MISMATCH, call_probe(soap_, nullptr, nullptr, "x", 1, nullptr, &response_));
  EXPECT_STREQ("SOAP-ENV:Client", *soap_faultcode(soap_));
}

TEST_F(SoapCodec, RequestReaderTakesParametersByPosition) {
  // The names a, b and c match no parameter, so only their order can assign them to text, number
  // and strings. The fourth element has no parameter left and is skipped.
  soap_.transport().set_input(
      envelope("<t:probe><a>txt</a><b>42</b><c><item>s</item></c><extra/></t:probe>", "xmlns:t=\"urn:test\""));
  struct soap *soap = soap_;
  soap_begin(soap);
  // Reads up to the content of the Body, so the request reader that follows starts at the probe
  // element.
  ASSERT_EQ(SOAP_OK, soap_begin_serve(soap));
  auto *request = tunelark::soap::UnitCodec<unit>::in_request<kProbe, probe>(soap, "t:probe", nullptr, nullptr);
  ASSERT_NE(nullptr, request);
  EXPECT_STREQ("txt", request->text);
  EXPECT_EQ(42, request->number);
  ASSERT_NE(nullptr, request->strings);
  EXPECT_EQ(1, request->strings->__size);
}

// The generated-style per-type functions made from the tables.
TEST_F(SoapCodec, TypedFunctionsReadAndWriteOneValue) {
  using InnerCodec = tunelark::soap::RecordCodec<unit, kInner, Inner>;
  using StringsCodec = tunelark::soap::ArrayCodec<unit, kStringArray, ArrayOf_xsd__string>;
  soap_.transport().set_input(
      envelope("<x xsi:type=\"t:Inner\"><text>a</text></x><y><item>s</item></y>", "xmlns:t=\"urn:test\""));
  struct soap *soap = soap_;
  ASSERT_EQ(SOAP_OK, soap_begin_serve(soap));
  // Passing a null destination makes the reader allocate the record and return it, while
  // in_pointer below stores the new array through the address it is given.
  Inner *inner = InnerCodec::in(soap, "x", nullptr, "t:Inner");
  ASSERT_NE(nullptr, inner);
  EXPECT_STREQ("a", inner->text);
  ArrayOf_xsd__string *strings = nullptr;
  ASSERT_NE(nullptr, StringsCodec::in_pointer(soap, "y", &strings, "xsd:string"));
  ASSERT_EQ(1, strings->__size);

  soap_.transport().clear_output();
  ASSERT_EQ(SOAP_OK, soap_begin_send(soap));
  // The id of -1 means no id attribute, and the type is left empty. The expected text shows that
  // the array still gets its own type and size attributes.
  ASSERT_EQ(SOAP_OK, InnerCodec::out(soap, "x", -1, inner, ""));
  ASSERT_EQ(SOAP_OK, StringsCodec::out_pointer(soap, "y", -1, &strings, ""));
  ASSERT_EQ(SOAP_OK, soap_end_send(soap));
  EXPECT_NE(std::string::npos,
            soap_.transport().output().find("<text>a</text></x><y xsi:type=\"SOAP-ENC:Array\" "
                                            "SOAP-ENC:arrayType=\"xsd:string[1]\"><item>s</item></y>"))
      << soap_.transport().output();
}

// Writes a probe response with the engine's writers (the server side) and reads it back.
TEST_F(SoapCodec, WriteThenReadRoundTrip) {
  // The optional values differ from those held in place, 9 against 3 for the numbers, so a mix-up
  // between the two kinds of field would show.
  int number = 9;
  std::int64_t big = -5;
  xsd__boolean flag = 1;
  time_t when = 1234567890;
  Inner inner{const_cast<char *>("in & <out>"), &number};
  // One record is used three times, as a field and at indexes 0 and 2. The null between them
  // forces the writer to state a position for the last item.
  Inner *inner_items[] = {&inner, nullptr, &inner};
  InnerArray inners{inner_items, 3};
  char *texts[] = {const_cast<char *>("s1"), const_cast<char *>("")};
  ArrayOf_xsd__string strings{texts, 2};
  char *literals[] = {const_cast<char *>("<p>lit</p>")};
  AnyArray data{literals, 1};
  Entry entries[] = {{const_cast<char *>("k"), const_cast<char *>("<v/>")}};
  // Map takes its size before its pointer, the reverse of the array types above.
  Map map{1, entries};
  // The initializers follow the member order of Sample: five values in place, then the pointers.
  // Shifting 1 by 40 needs more than 32 bits, so a truncated 64-bit number would be noticed.
  Sample original{const_cast<char *>("text"),
                  3,
                  std::int64_t{1} << 40,
                  1,
                  86400,
                  &number,
                  &big,
                  &flag,
                  &when,
                  &inner,
                  &inners,
                  &strings,
                  &data,
                  &map};
  probeResponse response{&original};

  const std::string message = tunelark::test::server_response(unit, kProbe, &response);
  // The shared record is written once after the response, referred to twice.
  EXPECT_NE(std::string::npos, message.find("xsi:type=\"t:Inner\""));
  // The null item at index 1 is left out of the message, so the next one must carry position 2 to
  // return to its place.
  EXPECT_NE(std::string::npos, message.find("SOAP-ENC:position=\"[2]\""));

  soap_.transport().respond(message);
  ASSERT_EQ(SOAP_OK, call_probe(soap_, nullptr, nullptr, "x", 1, nullptr, &response_));
  const Sample &s = sample();
  EXPECT_STREQ("text", s.text);
  EXPECT_EQ(3, s.number);
  EXPECT_EQ(std::int64_t{1} << 40, s.big);
  EXPECT_EQ(1, s.flag);
  EXPECT_EQ(86400, s.when);
  EXPECT_EQ(9, *s.opt_number);
  EXPECT_EQ(-5, *s.opt_big);
  EXPECT_EQ(1, *s.opt_flag);
  EXPECT_EQ(1234567890, *s.opt_when);
  ASSERT_NE(nullptr, s.inner);
  EXPECT_STREQ("in & <out>", s.inner->text);
  ASSERT_EQ(3, s.inners->__size);
  // Sharing survives the trip: both array cells point to the very record that the inner field
  // points to, and the gap is still null.
  EXPECT_EQ(s.inner, s.inners->__ptr[0]);
  EXPECT_EQ(nullptr, s.inners->__ptr[1]);
  EXPECT_EQ(s.inner, s.inners->__ptr[2]);
  ASSERT_EQ(2, s.strings->__size);
  EXPECT_STREQ("s1", s.strings->__ptr[0]);
  // An empty string must come back as an empty string and not as null.
  EXPECT_STREQ("", s.strings->__ptr[1]);
  ASSERT_EQ(1, s.data->__size);
  EXPECT_STREQ("<p>lit</p>", s.data->__ptr[0]);
  ASSERT_EQ(1, s.map->__size);
  EXPECT_STREQ("k", s.map->__ptr[0].key);
}

}  // namespace
