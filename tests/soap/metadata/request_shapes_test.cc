// Requests of the metadata operations as they go on the wire: each call function sends its
// arguments under the right names in the right order. The expected shapes below are typed from
// the service's operation list, independently of the unit's own tables.
#include <cinttypes>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "soap/metadata/metadata.h"
#include "tests/soap/metadata/wire.h"
#include "tests/support/memory/soap_context.h"

namespace {

using tunelark::test::metadata_envelope;
using tunelark::test::parse_request;
using tunelark::test::SentRequest;
using tunelark::test::SoapContext;

// What one call sent and what it should have sent.
struct Sent {
  SentRequest request;
  // Kind letters indexed by argument position. They reflect the C++ parameter types of the call
  // function, not what the wire shows.
  std::vector<std::string> kinds;                // per argument: s text, i int, l long, a id array
  // What the wire should carry, indexed like kinds. A text or number has one entry; an id array
  // has one entry per item, here two.
  std::vector<std::vector<std::string>> values;  // per argument: its text, or its items
  int status = -1;
};

// Argument number `position` of C++ type F, distinct from every other argument of the call.
template <class F>
struct DistinctArgument;

// Text argument. Position 2 yields "text-2", so two texts sent in swapped order show up as a
// mismatch. get() returns a pointer into the string held here, so this object must stay alive
// until the call has returned.
template <>
struct DistinctArgument<const char *> {
  std::string text;
  explicit DistinctArgument(int position) : text("text-" + std::to_string(position)) {}
  const char *get() { return text.c_str(); }
  std::string kind() const { return "s"; }
  std::vector<std::string> wire() const { return {text}; }
};

// Int argument. Position 1 yields -101. The negative range keeps it apart from the large positive
// values of the long arguments and also puts a sign on the wire.
template <>
struct DistinctArgument<int> {
  int value;
  explicit DistinctArgument(int position) : value(-100 - position) {}
  int get() const { return value; }
  std::string kind() const { return "i"; }
  std::vector<std::string> wire() const { return {std::to_string(value)}; }
};

// Long argument. 0x100000000 * 3 is 12884901888, so position 3 yields 12884901891. The value needs
// more than 32 bits: if it were cut to an int on the way, it would arrive as 3 and fail the
// comparison.
template <>
struct DistinctArgument<std::int64_t> {
  std::int64_t value;
  explicit DistinctArgument(int position) : value(INT64_C(0x100000000) * 3 + position) {}
  std::int64_t get() const { return value; }
  std::string kind() const { return "l"; }
  std::vector<std::string> wire() const { return {std::to_string(value)}; }
};

// Id array argument with two items: position 0 yields "id-0a" and "id-0b", so swapped items are
// noticed as well as swapped arguments. The members point at one another: array refers to items,
// and items to the buffers of first and second. Members are initialised in declaration order, so
// the strings must stay declared before items, and items before array.
template <>
struct DistinctArgument<ArrayOf_xsd__string *> {
  std::string first, second;
  char *items[2];
  ArrayOf_xsd__string array;
  explicit DistinctArgument(int position)
      : first("id-" + std::to_string(position) + "a"),
        second("id-" + std::to_string(position) + "b"),
        items{first.data(), second.data()},
        array{items, 2} {}
  // A copy would carry pointers into the strings of the object it was copied from. Deleting the
  // copy constructor also leaves the class without an implicit move, so it has to be built in
  // place, as make_arguments does.
  DistinctArgument(const DistinctArgument &) = delete;
  ArrayOf_xsd__string *get() { return &array; }
  std::string kind() const { return "a"; }
  std::vector<std::string> wire() const { return {first, second}; }
};

template <class Call>
struct CallShape;
// Takes the result type and the parameter types out of the type of a call object, so send() needs
// no description per operation. Each F goes through param_t to pick its DistinctArgument; a
// parameter type without a specialization above does not compile, and needs one before its
// operation can be tested.
template <const tunelark::soap::Unit &U, int Op, class Request, class Result, class... F>
struct CallShape<tunelark::soap::CallFunction<U, Op, Request, Result, std::tuple<F...>>> {
  using Arguments = std::tuple<DistinctArgument<tunelark::soap::detail::param_t<F>>...>;
  using ResultType = Result;
};

// Builds the argument tuple from the positions 0, 1, 2 and so on, passing to each element its own
// index. The tuple is returned as a prvalue, so it is constructed where the caller keeps it and
// the uncopyable array argument needs no copy. The tuple type is spelled out in the return because
// the DistinctArgument constructors are explicit.
template <class Tuple, std::size_t... I>
Tuple make_arguments(std::index_sequence<I...>) {
  return Tuple(static_cast<int>(I)...);
}

// Sends operation `op` through call function `call` with distinct arguments; the fake service
// answers with an empty response element.
template <const auto &call>
Sent send(std::string_view op) {
  using Shape = CallShape<std::remove_cvref_t<decltype(call)>>;
  using Arguments = typename Shape::Arguments;
  SoapContext soap(TunelarkDirectMetadata_namespaces);
  // Drops the trailing underscore of a second entry point, since its elements on the wire carry
  // the plain name: "getImageForAlbums_" gives "getImageForAlbums". Without an underscore find
  // returns npos and substr keeps the whole name.
  const std::string name(op.substr(0, op.find('_')));
  // Must be set up before the call, which sends the request and reads this answer in one go.
  soap.transport().respond(metadata_envelope("<m:" + name + "Response/>"));
  Arguments arguments = make_arguments<Arguments>(std::make_index_sequence<std::tuple_size_v<Arguments>>());
  typename Shape::ResultType result{};
  Sent sent;
  // The two null pointers are endpoint and action, which leaves the defaults in force. The pack
  // then passes the arguments in tuple order, with the result pointer last.
  sent.status = std::apply([&](auto &...a) { return call(soap, nullptr, nullptr, a.get()..., &result); }, arguments);
  // A fold over the comma operator runs left to right, so kinds[i] and values[i] belong to
  // argument i.
  std::apply([&](auto &...a) { (sent.kinds.push_back(a.kind()), ...); }, arguments);
  std::apply([&](auto &...a) { (sent.values.push_back(a.wire()), ...); }, arguments);
  sent.request = parse_request(soap.transport().output_body());
  return sent;
}

// One expected request: the operation, its parameters in wire order as "name:kind" (kind s when
// omitted), and the call function under test.
struct Shape {
  // Entry point name; a trailing underscore marks a second entry point and is cut off before
  // comparing with the wire.
  std::string_view op;
  std::string_view parameters;
  // The call function is baked into the send() instantiation as its template argument, so call
  // functions with different signatures share this one pointer type and fit in one table.
  Sent (*send)(std::string_view);
};

#define CALL(op) &send<soap_call_TunelarkDirectMetadata__##op>

// The 40 operations the client calls, in the argument orders it passes them.
const Shape kClientOperations[] = {
    {"getAlbum", "albumId developerKey cobrandId filterRightsKey:l", CALL(getAlbum)},
    {"getArtist", "artistId developerKey cobrandId filterRightsKey:l", CALL(getArtist)},
    {"getTrack", "trackId developerKey cobrandId filterRightsKey:l", CALL(getTrack)},
    {"getAlbumReview", "albumId developerKey cobrandId", CALL(getAlbumReview)},
    {"getStaffPicksForArtist", "artistId start:i end:i cobrandId filterRightsKey:l developerKey",
     CALL(getStaffPicksForArtist)},
    {"getGenre", "genreId cobrandId filterRightsKey:l developerKey", CALL(getGenre)},
    {"getRootGenre", "cobrandId filterRightsKey:l developerKey", CALL(getRootGenre)},
    {"getAllProgrammedStations", "cobrandId filterRightsKey:l developerKey", CALL(getAllProgrammedStations)},
    {"getAllProgrammedStationsForGenre", "genreId cobrandId filterRightsKey:l developerKey",
     CALL(getAllProgrammedStationsForGenre)},
    {"getTracksForPlaylist", "playlistId start:i end:i cobrandId filterRightsKey:l developerKey",
     CALL(getTracksForPlaylist)},
    {"getTopAlbumsForArtist", "artistId start:i end:i cobrandId filterRightsKey:l developerKey",
     CALL(getTopAlbumsForArtist)},
    {"getTopAlbumsForGenre", "genreId start:i end:i cobrandId filterRightsKey:l developerKey",
     CALL(getTopAlbumsForGenre)},
    {"getTopAlbums", "start:i end:i cobrandId filterRightsKey:l developerKey", CALL(getTopAlbums)},
    {"getTopArtistsForGenre", "genreId start:i end:i cobrandId filterRightsKey:l developerKey",
     CALL(getTopArtistsForGenre)},
    {"getTopArtists", "start:i end:i cobrandId filterRightsKey:l developerKey", CALL(getTopArtists)},
    {"getTopRadioStations", "start:i end:i cobrandId filterRightsKey:l developerKey", CALL(getTopRadioStations)},
    {"getTopTracksForArtist", "artistId start:i end:i cobrandId filterRightsKey:l developerKey",
     CALL(getTopTracksForArtist)},
    {"getTopTracksForGenre", "genreId start:i end:i cobrandId filterRightsKey:l developerKey",
     CALL(getTopTracksForGenre)},
    {"getTopTracks", "start:i end:i cobrandId filterRightsKey:l developerKey", CALL(getTopTracks)},
    {"getAllTopRadioStationsForGenre", "genreId cobrandId filterRightsKey:l developerKey",
     CALL(getAllTopRadioStationsForGenre)},
    {"getPlaylistCategories", "developerKey", CALL(getPlaylistCategories)},
    {"getTopPlaylistsForPlaylistCategory", "category start:i end:i cobrandId filterRightsKey:l developerKey",
     CALL(getTopPlaylistsForPlaylistCategory)},
    {"getAllTopPlaylists", "cobrandId filterRightsKey:l developerKey", CALL(getAllTopPlaylists)},
    {"getFeaturedPlaylists", "developerKey", CALL(getFeaturedPlaylists)},
    {"getExclusiveAlbums", "start:i end:i cobrandId filterRightsKey:l developerKey", CALL(getExclusiveAlbums)},
    {"getStaffPicks", "start:i end:i cobrandId filterRightsKey:l developerKey", CALL(getStaffPicks)},
    {"getAllNewReleases", "cobrandId filterRightsKey:l developerKey", CALL(getAllNewReleases)},
    {"getAllNewReleasesForGenre", "genreId cobrandId filterRightsKey:l developerKey", CALL(getAllNewReleasesForGenre)},
    {"getAllTracksForGenreSampler", "genreId cobrandId filterRightsKey:l developerKey",
     CALL(getAllTracksForGenreSampler)},
    {"getAllTracksForArtistSampler", "artistId cobrandId filterRightsKey:l developerKey",
     CALL(getAllTracksForArtistSampler)},
    {"getArtistsForGenreByPriority", "genreId priority:i start:i end:i developerKey cobrandId filterRightsKey:l",
     CALL(getArtistsForGenreByPriority)},
    {"getIndexOfArtistsForGenreByPriority", "genreId priority:i developerKey cobrandId filterRightsKey:l",
     CALL(getIndexOfArtistsForGenreByPriority)},
    {"getAllNewReleasesForArtist", "artistId cobrandId filterRightsKey:l developerKey",
     CALL(getAllNewReleasesForArtist)},
    {"getAffiliatedArtists", "artistId developerKey", CALL(getAffiliatedArtists)},
    {"getAllKeyAlbumsForGenre", "genreId cobrandId filterRightsKey:l developerKey", CALL(getAllKeyAlbumsForGenre)},
    {"getStaffPicksForGenre", "genreId start:i end:i cobrandId filterRightsKey:l developerKey",
     CALL(getStaffPicksForGenre)},
    {"getAllKeyArtistsForGenre", "genreId cobrandId filterRightsKey:l developerKey", CALL(getAllKeyArtistsForGenre)},
    {"getAllDynamicPlaylists", "cobrandId filterRightsKey:l developerKey", CALL(getAllDynamicPlaylists)},
    {"getImageForArtist", "artistId height:i width:i defineAction:i developerKey cobrandId", CALL(getImageForArtist)},
    {"getPrimaryGenreForArtist", "artistId cobrandId filterRightsKey:l developerKey", CALL(getPrimaryGenreForArtist)},
};

// One operation of each remaining family: the four orders of the trailing parameters, id arrays,
// int and long parameters, a second entry point and the text result.
const Shape kFamilies[] = {
    {"getLiteTrack", "trackId developerKey cobrandId filterRightsKey:l", CALL(getLiteTrack)},
    {"getAllTopTracks", "cobrandId filterRightsKey:l developerKey", CALL(getAllTopTracks)},
    {"getImagesForAlbum", "albumId developerKey cobrandId", CALL(getImagesForAlbum)},
    {"getImageCategories", "developerKey", CALL(getImageCategories)},
    {"getTracks", "trackIds:a developerKey cobrandId filterRightsKey:l", CALL(getTracks)},
    {"getStations", "stationIds:a cobrandId filterRightsKey:l developerKey", CALL(getStations)},
    {"getInstantPlaylistBasedOnTracks",
     "trackIds:a bannedtrackIds:a bannedartistIds:a developerKey cobrandId filterRightsKey:l",
     CALL(getInstantPlaylistBasedOnTracks)},
    {"getProgrammedStationsForGenres", "genreIds:a start:i end:i cobrandId filterRightsKey:l developerKey",
     CALL(getProgrammedStationsForGenres)},
    {"getTrackByAlbumArtistNamesTrackIndex",
     "albumName artistName trackIndex:i developerKey cobrandId filterRightsKey:l",
     CALL(getTrackByAlbumArtistNamesTrackIndex)},
    {"getRightsDescription", "rightsFlags:l developerKey", CALL(getRightsDescription)},
    {"getImageForAlbums_", "albumIds:a imageCategoryId developerKey cobrandId", CALL(getImageForAlbums_)},
    {"getAffiliatedArtists_", "artistId developerKey", CALL(getAffiliatedArtists_)},
    {"getVersionString", "developerKey", CALL(getVersionString)},
};

#undef CALL

// Checks one sent request against its expected shape.
void expect_shape(const Shape &shape) {
  SCOPED_TRACE(std::string(shape.op));
  const Sent sent = shape.send(shape.op);
  EXPECT_EQ(SOAP_OK, sent.status);
  EXPECT_EQ(shape.op.substr(0, shape.op.find('_')), sent.request.name);
  EXPECT_EQ("urn:tunelarkdirectmetadata", sent.request.namespace_uri);
  // The arguments are distinct objects, so nothing is shared and no value has to move into an
  // element after the request.
  EXPECT_EQ(0, sent.request.trailing_elements);

  std::istringstream expected{std::string(shape.parameters)};
  std::vector<std::pair<std::string, std::string>> parameters;
  // Splits "start:i" into {"start", "i"} and a bare "genreId" into {"genreId", "s"}.
  for (std::string word; expected >> word;) {
    const auto colon = word.find(':');
    parameters.emplace_back(word.substr(0, colon), colon == std::string::npos ? "s" : word.substr(colon + 1));
  }
  // These two must be ASSERTs: the loop below uses the index of the expected list on kinds, values
  // and the request children, and a shorter list would be read past its end.
  ASSERT_EQ(parameters.size(), sent.kinds.size()) << "number of call arguments";
  ASSERT_EQ(parameters.size(), sent.request.parameters.size()) << "number of request children";
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    SCOPED_TRACE(parameters[i].first);
    // Compares with the C++ type of the parameter, so an int declared where the table says long is
    // reported as such.
    EXPECT_EQ(parameters[i].second, sent.kinds[i]) << "argument " << i << " has the wrong type";
    const auto &child = sent.request.parameters[i];
    // Name and value are checked separately. For getTopTracks the children must be start -100, end
    // -101, cobrandId text-2, filterRightsKey 12884901891 and developerKey text-4, so two
    // arguments stored under each other's names fail on the value although the names are in order.
    EXPECT_EQ(parameters[i].first, child.name) << "child " << i;
    if (parameters[i].second == "a") {
      EXPECT_EQ(sent.values[i], child.items);
    } else {
      EXPECT_EQ(sent.values[i].front(), child.text) << "argument " << i << " landed elsewhere";
    }
  }
}

TEST(MetadataRequests, ClientOperationsSendTheirArgumentsInWireOrder) {
  // A failed ASSERT inside expect_shape returns from that function only, so the remaining
  // operations are still checked.
  for (const Shape &shape : kClientOperations)
    expect_shape(shape);
}

TEST(MetadataRequests, EachFamilySendsItsArgumentsInWireOrder) {
  for (const Shape &shape : kFamilies)
    expect_shape(shape);
}

TEST(MetadataRequests, DefaultEndpointAndEmptyActionUnlessGiven) {
  SoapContext soap(TunelarkDirectMetadata_namespaces);
  TunelarkDirectMetadata__getAlbumResponse response;
  soap.transport().respond(metadata_envelope("<m:getAlbumResponse/>"));
  ASSERT_EQ(SOAP_OK, soap_call_TunelarkDirectMetadata__getAlbum(soap, nullptr, nullptr, "a", "k", "c", 0, &response));
  EXPECT_EQ("http://catalogue.tunelark.invalid/metadata/services/TunelarkDirectMetadata", soap.transport().endpoint());
  // A null action is sent as an empty quoted string, not left out.
  EXPECT_NE(std::string::npos, soap.transport().output_header().find("SOAPAction: \"\"\r\n"));

  // Drops the first request, so the checks below look at the second one alone.
  soap.transport().clear_output();
  soap.transport().respond(metadata_envelope("<m:getAlbumResponse/>"));
  ASSERT_EQ(SOAP_OK, soap_call_TunelarkDirectMetadata__getAlbum(soap, "http://other.invalid/md", "act", "a", "k", "c",
                                                                0, &response));
  EXPECT_EQ("http://other.invalid/md", soap.transport().endpoint());
  EXPECT_NE(std::string::npos, soap.transport().output_header().find("SOAPAction: \"act\"\r\n"));
}

TEST(MetadataRequests, AbsentTextsAndArraysAreLeftOutAndTheRestKeepOrder) {
  SoapContext soap(TunelarkDirectMetadata_namespaces);
  // A null item pointer counts as an absent array even though the size says 3.
  ArrayOf_xsd__string no_items{nullptr, 3};
  TunelarkDirectMetadata__getTracksResponse tracks;
  soap.transport().respond(metadata_envelope("<m:getTracksResponse/>"));
  ASSERT_EQ(SOAP_OK,
            soap_call_TunelarkDirectMetadata__getTracks(soap, nullptr, nullptr, &no_items, nullptr, "c", 7, &tracks));
  const SentRequest sent = parse_request(soap.transport().output_body());
  // Of the four arguments, the array without items and the null developerKey are left out, which
  // leaves two.
  ASSERT_EQ(2u, sent.parameters.size());
  EXPECT_EQ("cobrandId", sent.parameters[0].name);
  EXPECT_EQ("filterRightsKey", sent.parameters[1].name);
  EXPECT_EQ("7", sent.parameters[1].text);

  // An array with its item pointer set and no items is sent, empty.
  char *none[1] = {nullptr};
  ArrayOf_xsd__string empty{none, 0};
  TunelarkDirectMetadata__getLiteAlbumsResponse albums;
  soap.transport().clear_output();
  soap.transport().respond(metadata_envelope("<m:getLiteAlbumsResponse/>"));
  ASSERT_EQ(SOAP_OK,
            soap_call_TunelarkDirectMetadata__getLiteAlbums(soap, nullptr, nullptr, &empty, "k", "c", 0, &albums));
  const SentRequest with_empty = parse_request(soap.transport().output_body());
  // Four children, because a number has no absent form: the filterRightsKey of 0 is sent too.
  ASSERT_EQ(4u, with_empty.parameters.size());
  EXPECT_EQ("albumIds", with_empty.parameters[0].name);
  EXPECT_TRUE(with_empty.parameters[0].items.empty());
  EXPECT_NE(std::string::npos, soap.transport().output_body().find("xsd:string[0]"));
}

TEST(MetadataRequests, OneTextInTwoParametersIsSentOnceByReference) {
  SoapContext soap(TunelarkDirectMetadata_namespaces);
  const char *shared = "same";
  TunelarkDirectMetadata__getAlbumReviewResponse response;
  soap.transport().respond(metadata_envelope("<m:getAlbumReviewResponse/>"));
  // The same pointer goes into developerKey and cobrandId. Both then become hrefs, and the text
  // itself follows the request in one trailing element, while the unshared "a" stays inline.
  ASSERT_EQ(SOAP_OK,
            soap_call_TunelarkDirectMetadata__getAlbumReview(soap, nullptr, nullptr, "a", shared, shared, &response));
  const SentRequest sent = parse_request(soap.transport().output_body());
  ASSERT_EQ(3u, sent.parameters.size());
  EXPECT_FALSE(sent.parameters[0].has_href);
  EXPECT_TRUE(sent.parameters[1].has_href);
  EXPECT_TRUE(sent.parameters[2].has_href);
  EXPECT_EQ(1, sent.trailing_elements);
}

TEST(MetadataRequests, SecondEntryPointSendsTheSameBytes) {
  // Two contexts, so that the second request cannot be influenced by state left over from the
  // first.
  SoapContext first(TunelarkDirectMetadata_namespaces), second(TunelarkDirectMetadata_namespaces);
  const std::string response = metadata_envelope(
      "<m:getImageForArtistResponse><r><url>http://i.invalid/a.jpg</url><width>70</width></r>"
      "</m:getImageForArtistResponse>");
  first.transport().respond(response);
  second.transport().respond(response);
  TunelarkDirectMetadata__getImageForArtistResponse a;
  TunelarkDirectMetadata__getImageForArtistResponse_ b;
  ASSERT_EQ(SOAP_OK, soap_call_TunelarkDirectMetadata__getImageForArtist(first, nullptr, nullptr, "ar", 70, 70, 1, "k",
                                                                         "c", &a));
  ASSERT_EQ(SOAP_OK, soap_call_TunelarkDirectMetadata__getImageForArtist_(second, nullptr, nullptr, "ar", 70, 70, 1,
                                                                          "k", "c", &b));
  EXPECT_EQ(first.transport().output(), second.transport().output());
  ASSERT_NE(nullptr, a.getImageForArtistReturn);
  ASSERT_NE(nullptr, b.getImageForArtistReturn);
  EXPECT_STREQ(a.getImageForArtistReturn->url, b.getImageForArtistReturn->url);
  EXPECT_EQ(70, b.getImageForArtistReturn->width);
}

// Every entry point sends its own request element and reads its own response element.
TEST(MetadataRequests, EveryEntryPointIsCallable) {
  struct Entry {
    std::string_view op;
    Sent (*send)(std::string_view);
  };
  // Generated from the unit's own operation macros, so an operation added there is called without
  // a new entry here. The second entries append "_" to the text by literal concatenation and to
  // the function name by pasting.
  const Entry entries[] = {
#define TL_OP(name, result, params) {#name, &send<soap_call_TunelarkDirectMetadata__##name>},
      TUNELARK_METADATA_OPERATIONS(TL_OP)
#undef TL_OP
#define TL_ENTRY(name) {#name "_", &send<soap_call_TunelarkDirectMetadata__##name##_>},
          TUNELARK_METADATA_SECOND_ENTRIES(TL_ENTRY)
#undef TL_ENTRY
  };
  // Fixed by hand to notice an entry lost from the macros; it has to be raised when an operation
  // or second entry is added.
  EXPECT_EQ(143u, std::size(entries));
  for (const Entry &entry : entries) {
    SCOPED_TRACE(std::string(entry.op));
    const Sent sent = entry.send(entry.op);
    EXPECT_EQ(SOAP_OK, sent.status);
    EXPECT_EQ(entry.op.substr(0, entry.op.find('_')), sent.request.name);
    // The hand-typed tables hold 53 operations, so for the full list just the number of parameters
    // is compared.
    EXPECT_EQ(sent.kinds.size(), sent.request.parameters.size());
  }
}

// The service side reads a request's children by position, whatever their names.
TEST(MetadataRequests, ServerSideReaderTakesParametersByPosition) {
  SoapContext soap(TunelarkDirectMetadata_namespaces);
  // Reads the input as bare XML, since it is an envelope without HTTP headers in front.
  soap_set_imode(soap.get(), SOAP_ENC_XML);
  soap.transport().set_input(metadata_envelope(
      "<m:getTrack><developerKey>k</developerKey><cobrandId>c</cobrandId><filterRightsKey>5</filterRightsKey>"
      "</m:getTrack>"));
  // The three steps must run in this order; they leave the context at the first element inside the
  // Body, where in_request starts.
  ASSERT_EQ(SOAP_OK, soap_begin_recv(soap));
  ASSERT_EQ(SOAP_OK, soap_envelope_begin_in(soap));
  ASSERT_EQ(SOAP_OK, soap_body_begin_in(soap));
  using Codec = tunelark::soap::UnitCodec<tunelark::soap::metadata::unit>;
  const auto *request = Codec::in_request<tunelark::soap::metadata::op::getTrack, TunelarkDirectMetadata__getTrack>(
      soap, "TunelarkDirectMetadata:getTrack", nullptr, nullptr);
  ASSERT_NE(nullptr, request);
  // The request leaves out trackId, so the three children fill the first three fields: the child
  // named developerKey lands in trackId, and the 5 meant for filterRightsKey becomes the text of
  // cobrandId. The fourth field has no child left and stays 0.
  EXPECT_STREQ("k", request->trackId);
  EXPECT_STREQ("c", request->developerKey);
  EXPECT_STREQ("5", request->cobrandId);
  EXPECT_EQ(0, request->filterRightsKey);
}

TEST(MetadataRequests, StrictServerSideReaderRequiresItsNumbers) {
  const std::string body = "<m:getTopArtists><start>3</start></m:getTopArtists>";
  for (const bool strict : {false, true}) {
    SoapContext soap(TunelarkDirectMetadata_namespaces);
    soap_set_imode(soap.get(), SOAP_ENC_XML | (strict ? SOAP_XML_STRICT : 0));
    soap.transport().set_input(metadata_envelope(body));
    ASSERT_EQ(SOAP_OK, soap_begin_recv(soap));
    ASSERT_EQ(SOAP_OK, soap_envelope_begin_in(soap));
    ASSERT_EQ(SOAP_OK, soap_body_begin_in(soap));
    using Codec = tunelark::soap::UnitCodec<tunelark::soap::metadata::unit>;
    const auto *request =
        Codec::in_request<tunelark::soap::metadata::op::getTopArtists, TunelarkDirectMetadata__getTopArtists>(
            soap, "TunelarkDirectMetadata:getTopArtists", nullptr, nullptr);
    // The body gives start but not end. In strict mode the missing number fails the read with
    // SOAP_OCCURS. Otherwise it reads as 0, and a missing text as null.
    if (strict) {
      EXPECT_EQ(nullptr, request);
      EXPECT_EQ(SOAP_OCCURS, soap.get()->error);
    } else {
      ASSERT_NE(nullptr, request);
      EXPECT_EQ(3, request->start);
      EXPECT_EQ(0, request->end);
      EXPECT_EQ(nullptr, request->developerKey);
    }
  }
}

}  // namespace
