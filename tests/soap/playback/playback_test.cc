// Playback unit calls over the in-memory transport, against hand-written SOAP texts, and a
// write-then-read round trip over every record of the unit.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "soap/common/envelope.h"
#include "soap/playback/playback.h"
#include "tests/support/memory/server_message.h"
#include "tests/support/memory/soap_context.h"

namespace {

using tunelark::test::envelope;
using tunelark::test::SoapContext;

// The bodies below also use the xsi, xsd, soapenc and soapenv prefixes. These are not declared
// here, so they have to come from envelope().
const std::string kNs =
    "xmlns:pb=\"urn:tunelarkdirectplayback\" xmlns:ct=\"http://types.tunelark.invalid/common\" "
    "xmlns:pr=\"http://types.tunelark.invalid/playback\"";

// A playback context answering the next call with `body` in the Body.
class SoapPlayback : public ::testing::Test {
 protected:
  SoapPlayback() : soap_(TunelarkDirectPlayback_namespaces) {}
  void respond(const std::string &body) { soap_.transport().respond(envelope(body, kNs)); }

  // Like the other call helpers, this sends fixed arguments, because the tests that use it look
  // only at what is read back. The answer must be queued with respond() before the call. The two
  // null arguments are gSOAP's endpoint and SOAP action.
  int get_infos(TunelarkDirectPlayback__getTrackPlaybackInfosResponse &response) {
    return soap_call_TunelarkDirectPlayback__getTrackPlaybackInfos(soap_, nullptr, nullptr, "t", "l", "c", "s", "k",
                                                                   &response);
  }
  int get_ea(xsd__base64Binary &data) {
    return soap_call_TunelarkDirectPlayback__getEA(soap_, nullptr, nullptr, "t", "l", "s", "c", 0, 100, 1, "f", 128,
                                                   "k", &data);
  }
  int end_session(xsd__boolean &ended) {
    return soap_call_TunelarkDirectPlayback__endPlaybackSession(soap_, nullptr, nullptr, "l", "sivra520", "s", "k",
                                                                &ended);
  }
  int get_info(TunelarkDirectPlayback__getTrackPlaybackInfoResponse &response) {
    return soap_call_TunelarkDirectPlayback__getTrackPlaybackInfo(soap_, nullptr, nullptr, "t", "l", "s", "c", 1, "f",
                                                                  128, "k", &response);
  }

  SoapContext soap_;
};

TEST_F(SoapPlayback, TrackPlaybackInfosInlineAndByReference) {
  // The price is only a reference to the element with id "m", which comes after the response
  // element. It can therefore be filled in only once the elements that follow the response have
  // been read.
  const std::string item =
      "<mediaUrl>http://media/1</mediaUrl><trackMetadata><trackId>t1</trackId><name>Song</name>"
      "<price href=\"#m\"/></trackMetadata><trackPlaybackFormat><format>aac</format><bitRate>128</bitRate>"
      "</trackPlaybackFormat>";
  const std::string money =
      "<multiRef id=\"m\" xsi:type=\"ct:Money\"><amount>0.99</amount>"
      "<currencyCode>GBP</currencyCode></multiRef>";
  const std::string inline_items =
      "<pb:getTrackPlaybackInfosResponse><r soapenc:arrayType=\"ct:TrackPlaybackInfo[1]\" "
      "xsi:type=\"soapenc:Array\"><item>" +
      item + "</item></r></pb:getTrackPlaybackInfosResponse>" + money;
  // The same item again, but the array slot itself is now a reference. Reaching the price takes
  // two hops: the slot leads to "i", and the price inside "i" leads to "m".
  const std::string referenced_items =
      "<pb:getTrackPlaybackInfosResponse><r soapenc:arrayType=\"ct:TrackPlaybackInfo[1]\"><item href=\"#i\"/></r>"
      "</pb:getTrackPlaybackInfosResponse><multiRef id=\"i\" xsi:type=\"ct:TrackPlaybackInfo\">" +
      item + "</multiRef>" + money;
  // Both spellings must produce the same objects, so one set of checks serves both. The body is
  // printed on failure to tell which spelling broke.
  for (const std::string &body : {inline_items, referenced_items}) {
    respond(body);
    TunelarkDirectPlayback__getTrackPlaybackInfosResponse response{};
    ASSERT_EQ(SOAP_OK, get_infos(response)) << body;
    const auto *infos = response.getTrackPlaybackInfosReturn;
    ASSERT_NE(nullptr, infos);
    ASSERT_EQ(1, infos->__size);
    const auto *info = infos->__ptr[0];
    ASSERT_NE(nullptr, info) << body;
    EXPECT_STREQ("http://media/1", info->mediaUrl);
    ASSERT_NE(nullptr, info->trackMetadata);
    EXPECT_STREQ("t1", info->trackMetadata->trackId);
    EXPECT_STREQ("Song", info->trackMetadata->name);
    // Children missing from the text must stay null. Optional numbers are pointers for this
    // reason: a null discIndex means absent, which differs from a disc index of 0.
    EXPECT_EQ(nullptr, info->trackMetadata->albumId);
    EXPECT_EQ(nullptr, info->trackMetadata->discIndex);
    EXPECT_EQ(nullptr, info->trackMetadata->rightFlags);
    ASSERT_NE(nullptr, info->trackMetadata->price);
    EXPECT_STREQ("0.99", info->trackMetadata->price->amount);
    EXPECT_STREQ("GBP", info->trackMetadata->price->currencyCode);
    ASSERT_NE(nullptr, info->trackPlaybackFormat);
    EXPECT_STREQ("aac", info->trackPlaybackFormat->format);
    // Checked with ASSERT because the next line dereferences the pointer; a null here must end the
    // test and not crash it.
    ASSERT_NE(nullptr, info->trackPlaybackFormat->bitRate);
    EXPECT_EQ(128, *info->trackPlaybackFormat->bitRate);
    EXPECT_EQ(nullptr, info->trackPlaybackFormat->kbfVersion);
  }
}

// Covers array sizes and item types. An arrayType of [0] must give a non-null array of size 0,
// whether the element is self-closed or has an end tag. An arrayType naming another record is
// refused with SOAP_TYPE. A nil item still takes up a slot, so one nil and one real item count as
// 2.
TEST_F(SoapPlayback, TrackPlaybackInfosEdgeCases) {
  const struct {
    const char *result;
    int error;
    int count;
  } cases[] = {
      {"<r soapenc:arrayType=\"ct:TrackPlaybackInfo[0]\" xsi:type=\"soapenc:Array\"/>", SOAP_OK, 0},
      {"<r soapenc:arrayType=\"ct:TrackPlaybackInfo[0]\"></r>", SOAP_OK, 0},
      {"<r soapenc:arrayType=\"ct:TrackPlaybackFormat[1]\"><item/></r>", SOAP_TYPE, 0},
      {"<r soapenc:arrayType=\"ct:TrackPlaybackInfo[2]\"><item "
       "xsi:nil=\"true\"/><item><mediaUrl>u</mediaUrl></item></r>",
       SOAP_OK, 2},
  };
  for (const auto &c : cases) {
    respond(std::string("<pb:getTrackPlaybackInfosResponse>") + c.result + "</pb:getTrackPlaybackInfosResponse>");
    TunelarkDirectPlayback__getTrackPlaybackInfosResponse response{};
    ASSERT_EQ(c.error, get_infos(response)) << c.result;
    // The array is examined only after a successful call; the count in the SOAP_TYPE row is a
    // filler that is not compared.
    if (c.error == SOAP_OK) {
      ASSERT_NE(nullptr, response.getTrackPlaybackInfosReturn) << c.result;
      EXPECT_EQ(c.count, response.getTrackPlaybackInfosReturn->__size) << c.result;
    }
  }
}

TEST_F(SoapPlayback, LiteTrackMetadataReadingRules) {
  // The two tracks differ in order and extras but must read as the same record, so the expected
  // values are written once, after the call. In the first one, newField is skipped together with
  // its nested child, and the second trackId, t2, must not replace t1.
  const struct {
    const char *track;
    int error;
  } cases[] = {
      // Any order, unknown children skipped, the first of two kept.
      {"<trackIndex>4</trackIndex><genreId>g</genreId><trackId>t1</trackId><newField><x>1</x></newField>"
       "<trackId>t2</trackId><rightFlags>1099511627776</rightFlags><albumId>a</albumId>",
       SOAP_OK},
      {"<albumId>a</albumId><genreId>g</genreId><rightFlags>1099511627776</rightFlags><trackId>t1</trackId>"
       "<trackIndex>4</trackIndex>",
       SOAP_OK},
  };
  for (const auto &c : cases) {
    respond(std::string("<pb:getTrackPlaybackInfoResponse><r><trackMetadata>") + c.track +
            "</trackMetadata></r></pb:getTrackPlaybackInfoResponse>");
    TunelarkDirectPlayback__getTrackPlaybackInfoResponse response{};
    ASSERT_EQ(c.error, get_info(response)) << c.track;
    // The return pointer is followed without a check of its own; the ASSERT on the call's result
    // above is what guards it.
    const LiteTrackMetadata *track = response.getTrackPlaybackInfoReturn->trackMetadata;
    ASSERT_NE(nullptr, track);
    EXPECT_STREQ("a", track->albumId);
    EXPECT_STREQ("g", track->genreId);
    EXPECT_STREQ("t1", track->trackId);
    EXPECT_EQ(4, *track->trackIndex);
    // 1099511627776 is 2 to the power of 40. Its low 32 bits are all zero, so a reader that went
    // through a 32-bit integer would lose the value, and this check would notice.
    EXPECT_EQ(std::int64_t{1} << 40, *track->rightFlags);
  }
  // An xsi:type that names a different record must be refused even though the element name is the
  // expected one and the element is empty.
  respond(
      "<pb:getTrackPlaybackInfoResponse><r><trackMetadata xsi:type=\"ct:TrackPlaybackFormat\"/></r>"
      "</pb:getTrackPlaybackInfoResponse>");
  TunelarkDirectPlayback__getTrackPlaybackInfoResponse response{};
  EXPECT_EQ(SOAP_TYPE, get_info(response));
}

// Sends all 256 byte values through base64 and back. The data contains a zero byte, so every step
// works with an explicit length and none relies on a terminator.
TEST_F(SoapPlayback, GetEACarriesEveryByteValue) {
  std::string bytes;
  // The counter is an int because an unsigned char would wrap from 255 to 0 and the loop would not
  // end.
  for (int i = 0; i < 256; ++i) {
    bytes += static_cast<char>(i);
  }
  // With a null output buffer, soap_s2base64 allocates the text in the context. 256 bytes are 85
  // groups of three plus one byte, so the text is 86 * 4 = 344 characters and ends in two padding
  // signs, which also exercises the decoder's handling of a short last group.
  const std::string text = soap_s2base64(soap_, reinterpret_cast<const unsigned char *>(bytes.data()), nullptr, 256);
  respond("<pb:getEAResponse><getEAReturn xsi:type=\"xsd:base64Binary\">" + text + "</getEAReturn></pb:getEAResponse>");
  xsd__base64Binary data{};
  ASSERT_EQ(SOAP_OK, get_ea(data));
  // The size has to be confirmed before 256 bytes are copied from the pointer.
  ASSERT_EQ(256, data.__size);
  EXPECT_EQ(bytes, std::string(reinterpret_cast<const char *>(data.__ptr), 256));
}

// An empty, nil or missing return element is a successful call with no data. A declared type of
// xsd:string is refused although AAAA would be valid base64, and so is text outside the base64
// alphabet. A server fault comes back as SOAP_SVR_FAULT.
TEST_F(SoapPlayback, GetEAEmptyFaultAndBadResults) {
  const struct {
    const char *body;
    int error;
  } cases[] = {
      {"<pb:getEAResponse><getEAReturn/></pb:getEAResponse>", SOAP_OK},
      {"<pb:getEAResponse><getEAReturn></getEAReturn></pb:getEAResponse>", SOAP_OK},
      {"<pb:getEAResponse><getEAReturn xsi:nil=\"true\"/></pb:getEAResponse>", SOAP_OK},
      {"<pb:getEAResponse/>", SOAP_OK},
      {"<pb:getEAResponse><r xsi:type=\"xsd:string\">AAAA</r></pb:getEAResponse>", SOAP_TYPE},
      {"<pb:getEAResponse><r>!!!!</r></pb:getEAResponse>", SOAP_TYPE},
      {"<soapenv:Fault><faultcode>soapenv:Server</faultcode><faultstring>gone</faultstring></soapenv:Fault>",
       SOAP_SVR_FAULT},
  };
  for (const auto &c : cases) {
    respond(c.body);
    // The result starts out non-empty, with a pointer and a size of 1, so the null and 0 expected
    // below prove that the call cleared it, on errors as well as on success. The pointer refers to
    // a string literal, so the call must drop it without writing through it.
    xsd__base64Binary data{reinterpret_cast<unsigned char *>(const_cast<char *>("x")), 1, nullptr, nullptr, nullptr};
    EXPECT_EQ(c.error, get_ea(data)) << c.body;
    EXPECT_EQ(nullptr, data.__ptr) << c.body;
    EXPECT_EQ(0, data.__size) << c.body;
  }
}

// A missing, self-closed or nil result reads as false without an error. An element with separate
// start and end tags but no text is a SOAP_TYPE error, unlike the self-closed form. The words true
// and 1 are accepted, yes is not, and a declared xsd:int is refused even when its text is 1.
TEST_F(SoapPlayback, EndSessionBooleanResults) {
  const struct {
    const char *result;
    int error;
    xsd__boolean value;
  } cases[] = {
      {"", SOAP_OK, 0},
      {"<r/>", SOAP_OK, 0},
      {"<r xsi:nil=\"true\"/>", SOAP_OK, 0},
      {"<r>true</r>", SOAP_OK, 1},
      {"<r xsi:type=\"xsd:boolean\">1</r>", SOAP_OK, 1},
      {"<r></r>", SOAP_TYPE, 0},
      {"<r>yes</r>", SOAP_TYPE, 0},
      {"<r xsi:type=\"xsd:int\">1</r>", SOAP_TYPE, 0},
  };
  for (const auto &c : cases) {
    respond(std::string("<pb:endPlaybackSessionResponse>") + c.result + "</pb:endPlaybackSessionResponse>");
    // Starts as true so that every expected 0 must have been stored by the call, including in the
    // rows that fail.
    xsd__boolean ended = 1;
    EXPECT_EQ(c.error, end_session(ended)) << c.result;
    EXPECT_EQ(c.value, ended) << c.result;
  }
}

TEST_F(SoapPlayback, MeteringResultWithoutLoggedIsFalse) {
  // The result element is present but holds only an unknown child. That child must be skipped
  // without an error, and its 1 must not end up in logged.
  respond("<pb:logMeteringInfoResponse><r><other>1</other></r></pb:logMeteringInfoResponse>");
  TunelarkDirectPlayback__logMeteringInfoResponse response{};
  ASSERT_EQ(SOAP_OK, soap_call_TunelarkDirectPlayback__logMeteringInfo(soap_, nullptr, nullptr, "l", "c", "t", "1001",
                                                                       30, "f", 128, "sivra520", "k", &response));
  ASSERT_NE(nullptr, response.logMeteringInfoReturn);
  EXPECT_EQ(0, response.logMeteringInfoReturn->logged);
}

// Shows how the pointer and the size of an array parameter decide what is sent. A valid pointer
// with size 2 writes both items, and one with size 0 writes an empty array. A null pointer leaves
// the parameter out even though the size says 3, which the expected text shows by placing
// developerKey directly after the request element.
TEST_F(SoapPlayback, StringArrayParameterOnTheWire) {
  char *ids[] = {const_cast<char *>("a"), const_cast<char *>("b")};
  const struct {
    ArrayOf_xsd__string array;
    const char *expected;
  } cases[] = {
      {{ids, 2},
       "<trackIds xsi:type=\"SOAP-ENC:Array\" SOAP-ENC:arrayType=\"xsd:string[2]\"><item>a</item>"
       "<item>b</item></trackIds><developerKey>k</developerKey>"},
      {{ids, 0},
       "<trackIds xsi:type=\"SOAP-ENC:Array\" SOAP-ENC:arrayType=\"xsd:string[0]\"></trackIds>"
       "<developerKey>k</developerKey>"},
      {{nullptr, 3}, "<TunelarkDirectPlayback:getAvailableTrackPlaybackFormats><developerKey>k</developerKey>"},
  };
  for (const auto &c : cases) {
    // The empty response is enough for the call to succeed; only the request matters here.
    respond("<pb:getAvailableTrackPlaybackFormatsResponse/>");
    // Without this, the search below could match a request left over from an earlier case.
    soap_.transport().clear_output();
    // The table is const while the call takes a pointer to a mutable array, hence the copy.
    ArrayOf_xsd__string array = c.array;
    TunelarkDirectPlayback__getAvailableTrackPlaybackFormatsResponse response{};
    ASSERT_EQ(SOAP_OK, soap_call_TunelarkDirectPlayback__getAvailableTrackPlaybackFormats(soap_, nullptr, nullptr,
                                                                                          &array, "k", &response));
    EXPECT_NE(std::string::npos, soap_.transport().output_body().find(c.expected)) << soap_.transport().output_body();
  }
}

// Every record of the unit written by the unit's own writers reads back the same.
TEST_F(SoapPlayback, WriteThenReadRoundTrip) {
  using tunelark::soap::playback::unit;
  namespace pb = tunelark::soap::playback;
  // The records below hold the addresses of these locals instead of copies, so the locals must
  // stay alive and unchanged until the message has been written. One index serves two fields of
  // the track.
  int bit_rate = 256, kbf = 2, index = 3, seconds = 200;
  std::int64_t flags = 77;
  Money price{const_cast<char *>("1.00"), const_cast<char *>("EUR")};
  // The initialisers follow the declaration order of the fields. Several neighbours are strings,
  // so swapping two of them would still compile and would only show up in the checks.
  LiteTrackMetadata track{const_cast<char *>("al"),
                          const_cast<char *>("ar"),
                          &index,
                          const_cast<char *>("Album"),
                          const_cast<char *>("Artist"),
                          const_cast<char *>("ge"),
                          const_cast<char *>("Name"),
                          &seconds,
                          &price,
                          &flags,
                          const_cast<char *>("tr"),
                          &index};
  TunelarkDirectPlayback2__TrackPlaybackFormat format{&bit_rate, const_cast<char *>("mp3"), &kbf};
  TunelarkDirectPlayback2__TrackPlaybackInfo info{const_cast<char *>("http://m"), &track, &format};

  TunelarkDirectPlayback__getTrackPlaybackInfoResponse info_response{&info};
  // server_response takes the address of the same kind of object that the matching client call
  // fills in: a response struct here, the base64 struct for getEA and a char pointer for
  // getVersionString.
  soap_.transport().respond(tunelark::test::server_response(unit, pb::kGetTrackPlaybackInfo, &info_response));
  TunelarkDirectPlayback__getTrackPlaybackInfoResponse info_read{};
  ASSERT_EQ(SOAP_OK, get_info(info_read));
  const auto *i = info_read.getTrackPlaybackInfoReturn;
  ASSERT_NE(nullptr, i);
  EXPECT_STREQ("http://m", i->mediaUrl);
  EXPECT_STREQ("Artist", i->trackMetadata->displayArtistName);
  EXPECT_EQ(3, *i->trackMetadata->discIndex);
  EXPECT_EQ(200, *i->trackMetadata->playbackSeconds);
  EXPECT_EQ(77, *i->trackMetadata->rightFlags);
  EXPECT_STREQ("EUR", i->trackMetadata->price->currencyCode);
  EXPECT_EQ(256, *i->trackPlaybackFormat->bitRate);
  EXPECT_EQ(2, *i->trackPlaybackFormat->kbfVersion);

  // The same format object is placed in both slots on purpose, to see whether sharing survives the
  // trip.
  TunelarkDirectPlayback2__TrackPlaybackFormat *formats[] = {&format, &format};
  ArrayOf_TunelarkDirectPlayback2__TrackPlaybackFormat format_array{formats, 2};
  TunelarkDirectPlayback3__LiteTrackPlaybackInfo lite{&format_array, const_cast<char *>("tr")};
  TunelarkDirectPlayback3__LiteTrackPlaybackInfo *lites[] = {&lite};
  ArrayOf_TunelarkDirectPlayback3__LiteTrackPlaybackInfo lite_array{lites, 1};
  TunelarkDirectPlayback__getAvailableTrackPlaybackFormatsResponse formats_response{&lite_array};
  soap_.transport().respond(
      tunelark::test::server_response(unit, pb::kGetAvailableTrackPlaybackFormats, &formats_response));
  TunelarkDirectPlayback__getAvailableTrackPlaybackFormatsResponse formats_read{};
  // The track list is null because only the answer is under test.
  ASSERT_EQ(SOAP_OK, soap_call_TunelarkDirectPlayback__getAvailableTrackPlaybackFormats(soap_, nullptr, nullptr,
                                                                                        nullptr, "k", &formats_read));
  const auto *l = formats_read.getAvailableTrackPlaybackFormatsReturn;
  ASSERT_EQ(1, l->__size);
  EXPECT_STREQ("tr", l->__ptr[0]->trackId);
  ASSERT_EQ(2, l->__ptr[0]->availableFormats->__size);
  // Compares addresses, not contents: the two slots must lead to one object again, not to two
  // equal copies.
  EXPECT_EQ(l->__ptr[0]->availableFormats->__ptr[0], l->__ptr[0]->availableFormats->__ptr[1]);
  EXPECT_STREQ("mp3", l->__ptr[0]->availableFormats->__ptr[1]->format);

  // Uses 1 because a logged value lost on the way would read as 0 and go unnoticed.
  TunelarkDirectPlayback2__LogMeteringResult logged{1};
  TunelarkDirectPlayback__logMeteringInfoForStationTrackPlayResponse log_response{&logged};
  soap_.transport().respond(
      tunelark::test::server_response(unit, pb::kLogMeteringInfoForStationTrackPlay, &log_response));
  TunelarkDirectPlayback__logMeteringInfoForStationTrackPlayResponse log_read{};
  ASSERT_EQ(SOAP_OK, soap_call_TunelarkDirectPlayback__logMeteringInfoForStationTrackPlay(
                         soap_, nullptr, nullptr, "l", "c", "st", "t", "1002", 10, "f", 1, "x", "k", &log_read));
  EXPECT_EQ(1, log_read.logMeteringInfoForStationTrackPlayReturn->logged);

  // The leading zero byte and the two high values would expose code that treats the data as a C
  // string or as signed characters.
  unsigned char bytes[] = {0, 1, 254, 255};
  xsd__base64Binary data{bytes, 4, nullptr, nullptr, nullptr};
  soap_.transport().respond(tunelark::test::server_response(unit, pb::kGetEA, &data));
  xsd__base64Binary data_read{};
  ASSERT_EQ(SOAP_OK, get_ea(data_read));
  ASSERT_EQ(4, data_read.__size);
  EXPECT_EQ(0, std::memcmp(bytes, data_read.__ptr, 4));

  char *version = const_cast<char *>("v1");
  // A string result has no response struct around it, so the address of the pointer is passed,
  // just as the client call below receives the address of version_read.
  soap_.transport().respond(tunelark::test::server_response(unit, pb::kGetVersionString, &version));
  char *version_read = nullptr;
  ASSERT_EQ(SOAP_OK, soap_call_TunelarkDirectPlayback__getVersionString(soap_, nullptr, nullptr, "k", &version_read));
  EXPECT_STREQ("v1", version_read);
}

}  // namespace
