// Library requests on the wire: the parameter order of every operation the client calls, typed
// here from the service's documentation and not from the unit's tables, and one representative of
// each remaining family of parameter lists.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "soap/library/library.h"
#include "tests/soap/library/library_test.h"
#include "tests/soap/library/wire.h"

namespace {

using tunelark::test::body_elements;
using tunelark::test::WireElement;

// The URI that kLibraryNamespaces binds to lib. Requests are compared by this URI, so the tests
// don't depend on the prefix a request uses.
constexpr const char *kService = "urn:tunelarkdirectlibrary";

// Calls `call` with the given parameters and a fresh result; the test answers with an empty
// response element.
template <const tunelark::soap::Unit &U, int Op, class Request, class Result, class Fields, class... A>
int send(const tunelark::soap::CallFunction<U, Op, Request, Result, Fields> &call, struct soap *soap, A... params) {
  // The result ends with this function, so a caller gets nothing but the error code. That suits
  // request tests, which look at the transport's output afterwards. The two null arguments leave
  // endpoint and action to their defaults.
  Result result{};
  return call(soap, nullptr, nullptr, params..., &result);
}

// One operation the client calls: its expected children ("name=text" in wire order) and a sender
// that passes "a", "b", ... for texts and 7, 8 for numbers, in the call's parameter order.
struct Shape {
  // Serves twice: as the stem of the answer's element, so getRating is answered with
  // <lib:getRatingResponse/>, and as the expected name of the request element.
  const char *op;
  // Compared as one string with the shape of the request, so a missing, extra, renamed or
  // reordered child fails the test.
  const char *children;
  // Takes the bare soap pointer, which hides the differing parameter lists behind one type and
  // lets a single table hold them.
  std::function<int(struct soap *)> send;
};

// Nearly all parameters are texts, so the compiler can't notice two of them swapped; the distinct
// letters can. The three rating operations at the top take password before cobrandId, the rest
// take cobrandId before password, and both orders must stay as the service has them.
const Shape kClientShapes[] = {
    {"getRating", "logon=a password=b cobrandId=c id=d developerKey=e",
     [](struct soap *s) { return send(soap_call_TunelarkDirectLibrary__getRating, s, "a", "b", "c", "d", "e"); }},
    {"getRatingForTrack", "logon=a password=b cobrandId=c trackId=d developerKey=e",
     [](struct soap *s) {
       return send(soap_call_TunelarkDirectLibrary__getRatingForTrack, s, "a", "b", "c", "d", "e");
     }},
    {"setRatingForTrack", "logon=a password=b cobrandId=c trackId=d rating=7 developerKey=e",
     [](struct soap *s) {
       // The number takes no letter, so the text after it goes on with e: trackId=d rating=7
       // developerKey=e.
       return send(soap_call_TunelarkDirectLibrary__setRatingForTrack, s, "a", "b", "c", "d", 7, "e");
     }},
    {"addTrackToLibrary", "logon=a cobrandId=b password=c trackId=d developerKey=e",
     [](struct soap *s) {
       return send(soap_call_TunelarkDirectLibrary__addTrackToLibrary, s, "a", "b", "c", "d", "e");
     }},
    {"removeTrackFromLibrary", "logon=a cobrandId=b password=c trackId=d developerKey=e",
     [](struct soap *s) {
       return send(soap_call_TunelarkDirectLibrary__removeTrackFromLibrary, s, "a", "b", "c", "d", "e");
     }},
    {"addAlbumToLibrary", "logon=a cobrandId=b password=c albumId=d developerKey=e",
     [](struct soap *s) {
       return send(soap_call_TunelarkDirectLibrary__addAlbumToLibrary, s, "a", "b", "c", "d", "e");
     }},
    {"removeAlbumFromLibrary", "logon=a cobrandId=b password=c albumId=d developerKey=e",
     [](struct soap *s) {
       return send(soap_call_TunelarkDirectLibrary__removeAlbumFromLibrary, s, "a", "b", "c", "d", "e");
     }},
    {"addStationToLibrary", "logon=a cobrandId=b password=c stationId=d developerKey=e",
     [](struct soap *s) {
       return send(soap_call_TunelarkDirectLibrary__addStationToLibrary, s, "a", "b", "c", "d", "e");
     }},
    {"removeStationFromLibrary", "logon=a cobrandId=b password=c stationId=d developerKey=e",
     [](struct soap *s) {
       return send(soap_call_TunelarkDirectLibrary__removeStationFromLibrary, s, "a", "b", "c", "d", "e");
     }},
    {"removePlaylistFromLibrary", "logon=a cobrandId=b password=c playlistId=d developerKey=e",
     [](struct soap *s) {
       return send(soap_call_TunelarkDirectLibrary__removePlaylistFromLibrary, s, "a", "b", "c", "d", "e");
     }},
    {"getNextTrack", "logon=a cobrandId=b password=c stationId=d developerKey=e",
     [](struct soap *s) { return send(soap_call_TunelarkDirectLibrary__getNextTrack, s, "a", "b", "c", "d", "e"); }},
    {"getInstantPlaylist", "logon=a cobrandId=b password=c developerKey=d",
     [](struct soap *s) { return send(soap_call_TunelarkDirectLibrary__getInstantPlaylist, s, "a", "b", "c", "d"); }},
    {"getAlbumsForYou", "logon=a cobrandId=b password=c developerKey=d",
     [](struct soap *s) { return send(soap_call_TunelarkDirectLibrary__getAlbumsForYou, s, "a", "b", "c", "d"); }},
    {"createMemberPlaylistFromPlaylist", "logon=a cobrandId=b password=c playlistId=d newPlaylistName=e developerKey=f",
     [](struct soap *s) {
       // Two neighbouring texts, the playlist's id and the new name, could be swapped without a
       // compile error; d and e tell them apart.
       return send(soap_call_TunelarkDirectLibrary__createMemberPlaylistFromPlaylist, s, "a", "b", "c", "d", "e", "f");
     }},
    {"getMemberListeningHistory", "logon=a cobrandId=b password=c developerKey=d",
     [](struct soap *s) {
       return send(soap_call_TunelarkDirectLibrary__getMemberListeningHistory, s, "a", "b", "c", "d");
     }},
    {"getAllArtistsInLibrary", "logon=a cobrandId=b password=c developerKey=d",
     [](struct soap *s) {
       return send(soap_call_TunelarkDirectLibrary__getAllArtistsInLibrary, s, "a", "b", "c", "d");
     }},
    {"getAllAlbumsInLibrary", "logon=a cobrandId=b password=c developerKey=d",
     [](struct soap *s) {
       return send(soap_call_TunelarkDirectLibrary__getAllAlbumsInLibrary, s, "a", "b", "c", "d");
     }},
    {"getAllAlbumsForArtistInLibrary", "logon=a cobrandId=b password=c artistId=d developerKey=e",
     [](struct soap *s) {
       return send(soap_call_TunelarkDirectLibrary__getAllAlbumsForArtistInLibrary, s, "a", "b", "c", "d", "e");
     }},
    {"getAllGenresInLibrary", "logon=a cobrandId=b password=c developerKey=d",
     [](struct soap *s) {
       return send(soap_call_TunelarkDirectLibrary__getAllGenresInLibrary, s, "a", "b", "c", "d");
     }},
    {"getAllArtistsForGenreInLibrary", "logon=a cobrandId=b password=c genreId=d developerKey=e",
     [](struct soap *s) {
       return send(soap_call_TunelarkDirectLibrary__getAllArtistsForGenreInLibrary, s, "a", "b", "c", "d", "e");
     }},
    {"getAllTracksInLibrary", "logon=a cobrandId=b password=c developerKey=d",
     [](struct soap *s) {
       return send(soap_call_TunelarkDirectLibrary__getAllTracksInLibrary, s, "a", "b", "c", "d");
     }},
    {"getAllTracksForAlbumInLibrary", "logon=a cobrandId=b password=c albumId=d developerKey=e",
     [](struct soap *s) {
       return send(soap_call_TunelarkDirectLibrary__getAllTracksForAlbumInLibrary, s, "a", "b", "c", "d", "e");
     }},
    {"getPlaylistsInLibrary", "logon=a cobrandId=b password=c start=7 end=8 developerKey=d",
     [](struct soap *s) {
       // 7 and 8 differ so that exchanged start and end would show; the key after them is the
       // fourth text, hence d.
       return send(soap_call_TunelarkDirectLibrary__getPlaylistsInLibrary, s, "a", "b", "c", 7, 8, "d");
     }},
    {"getAllStationsInLibrary", "logon=a cobrandId=b password=c developerKey=d",
     [](struct soap *s) {
       return send(soap_call_TunelarkDirectLibrary__getAllStationsInLibrary, s, "a", "b", "c", "d");
     }},
};

// One representative of each other family: paged, index, id arrays, dateTime, version.
const Shape kFamilyShapes[] = {
    {"getArtistsInLibrary", "logon=a cobrandId=b password=c start=0 end=0 developerKey=d",
     [](struct soap *s) {
       // Zeros are written as start=0 end=0. A plain number has no absent state, unlike a null
       // text, which leaves its element out.
       return send(soap_call_TunelarkDirectLibrary__getArtistsInLibrary, s, "a", "b", "c", 0, 0, "d");
     }},
    {"getTracksGroupedByAlbumForArtistInLibrary",
     "logon=a cobrandId=b password=c artistId=d start=7 end=8 developerKey=e",
     [](struct soap *s) {
       // The id comes before the range here, so the texts run up to d, then the numbers, then e
       // for the key.
       return send(soap_call_TunelarkDirectLibrary__getTracksGroupedByAlbumForArtistInLibrary, s, "a", "b", "c", "d", 7,
                   8, "e");
     }},
    {"getIndexOfAllArtistsForGenreTreeInLibrary", "logon=a cobrandId=b password=c genreId=d developerKey=e",
     [](struct soap *s) {
       return send(soap_call_TunelarkDirectLibrary__getIndexOfAllArtistsForGenreTreeInLibrary, s, "a", "b", "c", "d",
                   "e");
     }},
    {"getArtistRatingsForMember", "logon=a password=b cobrandId=c start=7 end=8 developerKey=d",
     [](struct soap *s) {
       // Paged like the lists above, but with the rating order: password before cobrandId.
       return send(soap_call_TunelarkDirectLibrary__getArtistRatingsForMember, s, "a", "b", "c", 7, 8, "d");
     }},
    {"getMemberLibraryChanges", "logon=a cobrandId=b password=c since=1970-01-01T00:00:00Z developerKey=d",
     [](struct soap *s) {
       // Time zero is a real date and must be sent as 1970-01-01T00:00:00Z, not treated as a
       // missing value.
       return send(soap_call_TunelarkDirectLibrary__getMemberLibraryChanges, s, "a", "b", "c", time_t{0}, "d");
     }},
    {"clearAlbumRating", "logon=a password=b cobrandId=c albumId=d developerKey=e",
     [](struct soap *s) {
       return send(soap_call_TunelarkDirectLibrary__clearAlbumRating, s, "a", "b", "c", "d", "e");
     }},
    {"createMemberAlias", "logon=a cobrandId=b password=c alias=d developerKey=e",
     [](struct soap *s) {
       return send(soap_call_TunelarkDirectLibrary__createMemberAlias, s, "a", "b", "c", "d", "e");
     }},
    {"getVersionString", "developerKey=a",
     [](struct soap *s) { return send(soap_call_TunelarkDirectLibrary__getVersionString, s, "a"); }},
    {"getVersionString", "",
     [](struct soap *s) {
       // The cast gives the null the type of a text parameter. A null text is left out altogether,
       // so the request element has no children and its shape is the empty string.
       return send(soap_call_TunelarkDirectLibrary__getVersionString, s, static_cast<const char *>(nullptr));
     }},
    {"getAllAlbumsForArtistInLibrary", "logon=a cobrandId=b password=c developerKey=e",
     [](struct soap *s) {
       // A null text in the middle: artistId disappears, while developerKey keeps its own value,
       // e, and does not move up into the gap.
       return send(soap_call_TunelarkDirectLibrary__getAllAlbumsForArtistInLibrary, s, "a", "b", "c",
                   static_cast<const char *>(nullptr), "e");
     }},
};

// Sends one shape and checks the request element and its children.
void expect_shape(const Shape &shape) {
  // The assertions below are shared by all shapes, so a failure message needs the operation's name
  // to tell which one it was.
  SCOPED_TRACE(shape.op);
  LibraryContext soap;
  // The answer has to be in place before the call, because the call reads its response before it
  // returns. A response element without a result is enough for SOAP_OK.
  soap.answer_empty(shape.op);
  // A failing ASSERT returns from this function alone, so the calling loop still goes on to the
  // next shape.
  ASSERT_EQ(SOAP_OK, shape.send(soap));
  const auto body = body_elements(soap.transport().output_body());
  // A value reached twice would follow the request as a second element. The texts of a shape are
  // all different, so one element is expected, and the check also protects the use of body[0].
  ASSERT_EQ(1u, body.size());
  EXPECT_EQ(shape.op, body[0].name);
  EXPECT_EQ(kService, body[0].ns);
  EXPECT_FALSE(body[0].has_attribute("xsi:type"));
  EXPECT_EQ(shape.children, body[0].shape());
  for (const auto &child : body[0].children) {
    // The request element is qualified by the service's namespace, but its parameters are not, and
    // neither carries an xsi:type.
    EXPECT_EQ("", child.ns) << child.name;
    EXPECT_FALSE(child.has_attribute("xsi:type")) << child.name;
  }
}

TEST(LibraryRequests, ClientOperationsSendTheirParametersInWireOrder) {
  for (const auto &shape : kClientShapes) {
    expect_shape(shape);
  }
}

TEST(LibraryRequests, FamiliesSendTheirParametersInWireOrder) {
  for (const auto &shape : kFamilyShapes) {
    expect_shape(shape);
  }
}

// send leaves endpoint and action null, so this checks the defaults: the catalogue host with the
// library's path, and an action that is present but empty.
TEST(LibraryRequests, GoToTheCatalogueHostWithAnEmptyAction) {
  LibraryContext soap;
  soap.answer_empty("getAllTracksInLibrary");
  ASSERT_EQ(SOAP_OK, send(soap_call_TunelarkDirectLibrary__getAllTracksInLibrary, soap, "a", "b", "c", "d"));
  EXPECT_EQ("http://catalogue.tunelark.invalid/library/services/TunelarkDirectLibrary", soap.transport().endpoint());
  // The match includes the quotes and the line end, so a header with any text in the action would
  // not be found.
  EXPECT_NE(std::string::npos, soap.transport().output_header().find("SOAPAction: \"\"\r\n"));
}

// Id arrays are SOAP-encoded arrays of xsd:string; null, item-less and empty arrays.
TEST(LibraryRequests, IdArrays) {
  // The array type holds char *, so the literals need a const_cast to go in.
  char *ids[] = {const_cast<char *>("t1"), const_cast<char *>("t2")};
  ArrayOf_xsd__string two{ids, 2};
  // A valid pointer with count 0 is an empty array and is still sent, as xsd:string[0].
  ArrayOf_xsd__string empty{ids, 0};
  // Without an item pointer the count of 2 means nothing: the parameter is left out, just as for a
  // null array.
  ArrayOf_xsd__string itemless{nullptr, 2};
  struct Case {
    // In the expected shapes trackIds= has no text because the items are children of the array
    // element; they are checked separately below.
    ArrayOf_xsd__string *ids;
    const char *children;
  } cases[] = {
      {&two, "logon=a cobrandId=b password=c trackIds= developerKey=d"},
      {&empty, "logon=a cobrandId=b password=c trackIds= developerKey=d"},
      {&itemless, "logon=a cobrandId=b password=c developerKey=d"},
      {nullptr, "logon=a cobrandId=b password=c developerKey=d"},
  };
  for (const auto &c : cases) {
    LibraryContext soap;
    soap.answer_empty("addTracksToLibrary");
    ASSERT_EQ(SOAP_OK, send(soap_call_TunelarkDirectLibrary__addTracksToLibrary, soap, "a", "b", "c", c.ids, "d"));
    // Copied into a local, so the reference to its trackIds child below stays valid.
    const auto request = body_elements(soap.transport().output_body()).at(0);
    EXPECT_EQ(c.children, request.shape());
    // The same condition that decides whether the array is sent: both the array and its item
    // pointer must be set, whatever the count.
    if (c.ids && c.ids->__ptr) {
      const WireElement &array = request.child("trackIds");
      EXPECT_EQ("SOAP-ENC:Array", array.attribute("xsi:type"));
      // The declared size comes from __size: xsd:string[2] for two, xsd:string[0] for empty.
      EXPECT_EQ("xsd:string[" + std::to_string(c.ids->__size) + "]", array.attribute("SOAP-ENC:arrayType"));
      EXPECT_EQ(c.ids == &two ? "item=t1 item=t2" : "", array.shape());
    }
  }
}

// The array before a trailing text, and the rating order with an array.
TEST(LibraryRequests, ArrayPositions) {
  char *ids[] = {const_cast<char *>("t1")};
  ArrayOf_xsd__string one{ids, 1};
  {
    LibraryContext soap;
    soap.answer_empty("createMemberPlaylistFromTracks");
    // The new name is passed as n, not as the next letter, to set it apart from the key that
    // follows; it must land after the array.
    ASSERT_EQ(SOAP_OK, send(soap_call_TunelarkDirectLibrary__createMemberPlaylistFromTracks, soap, "a", "b", "c", &one,
                            "n", "d"));
    EXPECT_EQ("logon=a cobrandId=b password=c trackIds= newPlaylistName=n developerKey=d",
              body_elements(soap.transport().output_body()).at(0).shape());
  }
  {
    LibraryContext soap;
    soap.answer_empty("getRatings");
    // This one has the rating order, password second, and calls its array ids, not trackIds.
    ASSERT_EQ(SOAP_OK, send(soap_call_TunelarkDirectLibrary__getRatings, soap, "a", "b", "c", &one, "d"));
    EXPECT_EQ("logon=a password=b cobrandId=c ids= developerKey=d",
              body_elements(soap.transport().output_body()).at(0).shape());
  }
}

// LiteRating arrays: item type in the library's common-types prefix, items with id and value.
TEST(LibraryRequests, LiteRatingArrays) {
  // The first rating is complete; the second has no id and a zero value, to show what becomes of
  // each.
  TunelarkDirectLibrary2__LiteRating first{const_cast<char *>("t1"), 5};
  TunelarkDirectLibrary2__LiteRating second{nullptr, 0};
  TunelarkDirectLibrary2__LiteRating *items[] = {&first, &second};
  ArrayOf_TunelarkDirectLibrary2__LiteRating ratings{items, 2};
  LibraryContext soap;
  soap.answer_empty("setTrackRatings");
  ASSERT_EQ(SOAP_OK, send(soap_call_TunelarkDirectLibrary__setTrackRatings, soap, "a", "b", "c", &ratings, "d"));
  const auto request = body_elements(soap.transport().output_body()).at(0);
  EXPECT_EQ("logon=a password=b cobrandId=c trackLiteRatings= developerKey=d", request.shape());
  const WireElement &array = request.child("trackLiteRatings");
  EXPECT_EQ("TunelarkDirectLibrary2:LiteRating[2]", array.attribute("SOAP-ENC:arrayType"));
  ASSERT_EQ(2u, array.children.size());
  EXPECT_EQ("id=t1 value=5", array.children[0].shape());
  // The null id is left out, while the zero is written because value is a plain number.
  EXPECT_EQ("value=0", array.children[1].shape());
}

// The playlist of publishToPlaylistCentral, its four call functions, and a track reached twice.
TEST(LibraryRequests, PublishToPlaylistCentral) {
  TunelarkDirectLibrary2__PlaylistTrack track{const_cast<char *>("nice"), const_cast<char *>("t1")};
  // The same pointer twice, which makes the track a shared value: it can't be written in place in
  // both items.
  TunelarkDirectLibrary2__PlaylistTrack *tracks[] = {&track, &track};
  ArrayOf_TunelarkDirectLibrary2__PlaylistTrack track_array{tracks, 2};
  // Alternating flags, so that two neighbouring ones exchanged would show in the shape checked
  // below.
  TunelarkDirectLibrary2__PlaylistCentralPlaylistCategory category{0, 1, 0, 1, 0};
  TunelarkDirectLibrary2__PlaylistCentralPlaylist playlist{const_cast<char *>("desc"), const_cast<char *>("name"),
                                                           &category, &track_array};
  // Four call functions for one operation. The lambdas capture the local playlist by reference, so
  // they must not outlive this test.
  const std::function<int(struct soap *)> copies[] = {
      [&](struct soap *s) {
        return send(soap_call_TunelarkDirectLibrary__publishToPlaylistCentral, s, "a", "b", "c", &playlist, "d");
      },
      [&](struct soap *s) {
        return send(soap_call_TunelarkDirectLibrary__publishToPlaylistCentral_, s, "a", "b", "c", &playlist, "d");
      },
      [&](struct soap *s) {
        return send(soap_call_TunelarkDirectLibrary__publishToPlaylistCentral__, s, "a", "b", "c", &playlist, "d");
      },
      [&](struct soap *s) {
        return send(soap_call_TunelarkDirectLibrary__publishToPlaylistCentral___, s, "a", "b", "c", &playlist, "d");
      },
  };
  std::string first_body;
  for (const auto &copy : copies) {
    LibraryContext soap;
    // One answer fits all four: the trailing underscores belong to the C++ names and not to the
    // element names on the wire.
    soap.answer_empty("publishToPlaylistCentral");
    ASSERT_EQ(SOAP_OK, copy(soap));
    const std::string body = soap.transport().output_body();
    // The first body becomes the reference for the other three; on that first pass the comparison
    // below is with itself.
    if (first_body.empty()) {
      first_body = body;
    }
    EXPECT_EQ(first_body, body);
  }
  const auto body = body_elements(first_body);
  // The shared track follows the request once; both items refer to it.
  ASSERT_EQ(2u, body.size());
  const WireElement &request = body[0];
  EXPECT_EQ("logon=a password=b cobrandId=c playlist= developerKey=d", request.shape());
  const WireElement &sent = request.child("playlist");
  // The playlist is written in place and needs no type, unlike the track after the request, which
  // is checked for one below.
  EXPECT_FALSE(sent.has_attribute("xsi:type"));
  EXPECT_EQ("description=desc name=name playlistCategory= playlistTracks=", sent.shape());
  EXPECT_EQ("decadeMix=false genreMix=true labelSpotLight=false singleArtistMix=true themeOrHolidayMix=false",
            sent.child("playlistCategory").shape());
  const WireElement &items = sent.child("playlistTracks");
  EXPECT_EQ("TunelarkDirectLibrary2:PlaylistTrack[2]", items.attribute("SOAP-ENC:arrayType"));
  // The id is read from the message, so the test requires that the references match it without
  // fixing how ids are numbered. An id of x would make both items read item@#x.
  const std::string href = "#" + body[1].attribute("id");
  EXPECT_EQ("item@" + href + " item@" + href, items.shape());
  EXPECT_EQ("id", body[1].name);
  EXPECT_EQ("TunelarkDirectLibrary2:PlaylistTrack", body[1].attribute("xsi:type"));
  EXPECT_EQ("comment=nice trackId=t1", body[1].shape());
}

TEST(LibraryRequests, PublishWithoutPlaylistOrItsParts) {
  // Both texts are set, but category and tracks are null, so neither may leave an element, not
  // even an empty one.
  TunelarkDirectLibrary2__PlaylistCentralPlaylist bare{const_cast<char *>("desc"), const_cast<char *>("name"), nullptr,
                                                       nullptr};
  struct Case {
    TunelarkDirectLibrary2__PlaylistCentralPlaylist *playlist;
    // A null playlist drops the parameter, while a bare one keeps it; the two shapes differ in
    // playlist= alone.
    const char *children;
  } cases[] = {{nullptr, "logon=a password=b cobrandId=c developerKey=d"},
               {&bare, "logon=a password=b cobrandId=c playlist= developerKey=d"}};
  for (const auto &c : cases) {
    LibraryContext soap;
    soap.answer_empty("publishToPlaylistCentral");
    ASSERT_EQ(SOAP_OK,
              send(soap_call_TunelarkDirectLibrary__publishToPlaylistCentral, soap, "a", "b", "c", c.playlist, "d"));
    const auto request = body_elements(soap.transport().output_body()).at(0);
    EXPECT_EQ(c.children, request.shape());
    if (c.playlist) {
      EXPECT_EQ("description=desc name=name", request.child("playlist").shape());
    }
  }
}

// Copies send the same bytes; one text passed twice is written once after the request.
TEST(LibraryRequests, CopiesAndSharedTexts) {
  // One body for each copy, kept past its context so that the two can be compared after the loop.
  std::string bodies[2];
  const std::function<int(struct soap *)> copies[] = {
      [](struct soap *s) {
        return send(soap_call_TunelarkDirectLibrary__getAllTrackRatingsForMember, s, "a", "b", "c", "d");
      },
      [](struct soap *s) {
        return send(soap_call_TunelarkDirectLibrary__getAllTrackRatingsForMember_, s, "a", "b", "c", "d");
      },
  };
  for (int i = 0; i < 2; ++i) {
    LibraryContext soap;
    soap.answer_empty("getAllTrackRatingsForMember");
    ASSERT_EQ(SOAP_OK, copies[i](soap));
    bodies[i] = soap.transport().output_body();
  }
  EXPECT_EQ(bodies[0], bodies[1]);

  // One pointer passed as both logon and password. Each of the two then becomes a reference to a
  // single trailing element holding the text.
  const char *same = "same";
  LibraryContext soap;
  soap.answer_empty("getAllStationsInLibrary");
  ASSERT_EQ(SOAP_OK, send(soap_call_TunelarkDirectLibrary__getAllStationsInLibrary, soap, same, "b", same, "d"));
  const auto body = body_elements(soap.transport().output_body());
  ASSERT_EQ(2u, body.size());
  const std::string href = "#" + body[1].attribute("id");
  // The texts used once stay in place, so the shape mixes name=text with name@href.
  EXPECT_EQ("logon@" + href + " cobrandId=b password@" + href + " developerKey=d", body[0].shape());
  // Outside its parameter the text needs a type to say what it is; parameters written in place
  // have none.
  EXPECT_EQ("xsd:string", body[1].attribute("xsi:type"));
  EXPECT_EQ("same", body[1].text);
}

}  // namespace
