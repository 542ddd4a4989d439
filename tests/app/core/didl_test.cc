// DIDL-Lite descriptions: what the writer puts in, every accessor reads back, whatever the
// service's texts hold; and the accessors over hand-written texts.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "app/core/didl.h"
#include "app/core/didl_writer.h"
#include "app/core/item_kind.h"
#include "tests/app/core/didl_read.h"
#include "client/metadata_records.h"
#include "client/settings.h"

namespace {

using Accessor = gboolean (*)(const char *, char **);

// Texts with every character that needs care in XML, and some that are not ASCII.
const char *const kTricky = "\"Q\" <b> & 'A' é € ł";

// Installs a known web site address, from which the writer makes artist and album page addresses,
// and keeps the texts that the track records point to.
class DidlWriter : public ::testing::Test {
 protected:
  void SetUp() override {
    TunelarkSettings settings;
    settings.web_site_url = "https://www.tunelark.test/";
    tunelark_settings_install(settings);
  }
  // The settings are shared by the whole process, so they are put back for the tests that run
  // afterwards.
  void TearDown() override { tunelark_settings_reset(); }

  // A full track record whose texts all carry `text` after their own name.
  TunelarkTrackMetadata track_with(const std::string &text) {
    // Each text begins with its own field's name, so a writer that swaps two fields is caught:
    // with "x" the title is "namex" and the artist "artistx".
    for (const char *field : {"id", "name", "artist", "artist_id", "album", "album_id", "art", "album_sc", "artist_sc"})
      texts_[field] = std::string(field) + text;
    // The record is filled by position, so the order here must follow the struct. It holds bare
    // pointers into texts_ and is valid only while the fixture lives and until the next call,
    // which assigns new texts to the same strings.
    return TunelarkTrackMetadata{texts_["name"].data(),      texts_["id"].data(),
                                 texts_["artist"].data(),    texts_["artist_id"].data(),
                                 texts_["album"].data(),     texts_["album_id"].data(),
                                 205,                        7,
                                 texts_["art"].data(),       texts_["album_sc"].data(),
                                 texts_["artist_sc"].data()};
  }

  // Owns the characters behind the records of track_with. Adding to a std::map does not move the
  // elements already in it, so pointers taken from it stay good.
  std::map<std::string, std::string> texts_;
};

// Sends texts with quotes, angle brackets, ampersands and non-ASCII letters through the writer and
// back through the accessors, once as a plain track and once as a station's. Whatever the writer
// escapes, the accessors must undo exactly.
TEST_F(DidlWriter, FullDescriptionsReadBackWhole) {
  TunelarkTrackMetadata track = track_with(kTricky);
  const std::string t = kTricky;
  // The cast gives both elements of the list one type; a bare nullptr beside a string literal
  // would not compile. The station id has a quote and an ampersand because it ends up inside an
  // attribute.
  for (const char *station : {static_cast<const char *>(nullptr), "st\"1&"}) {
    SCOPED_TRACE(station ? station : "plain track");
    char *didl = didl_write_track(&track, station);
    ASSERT_NE(didl, nullptr);
    EXPECT_EQ(didl_read(didl_get_title, didl), "name" + t);
    EXPECT_EQ(didl_read(didl_get_artist, didl), "artist" + t);
    EXPECT_EQ(didl_read(didl_get_album, didl), "album" + t);
    EXPECT_EQ(didl_read(didl_get_album_art_uri, didl), "art" + t);
    EXPECT_EQ(didl_read(didl_get_res, didl), "http-get:*:audio/mpeg:DLNA.ORG_PN=MP3;DLNA.ORG_OP=11;DLNA.ORG_CI=0");
    EXPECT_EQ(didl_read(didl_get_id, didl), "id" + t);
    // Without a station the attribute is still written, but empty, so it reads as "" and not as
    // "NULL".
    EXPECT_EQ(didl_read(didl_get_parent_id, didl), station ? station : "");
    // The record's 205 seconds are 3 * 60 + 25, written with two-digit minutes and no hours.
    EXPECT_EQ(didl_read(didl_get_duration, didl), "03:25");
    EXPECT_EQ(didl_read(didl_get_artist_id, didl), "artist_id" + t);
    EXPECT_EQ(didl_read(didl_get_artist_url, didl), "https://www.tunelark.test/artist_sc" + t);
    EXPECT_EQ(didl_read(didl_get_album_id, didl), "album_id" + t);
    // The album's page lies below the artist's, so its address is made of both shortcuts, the
    // artist's first.
    EXPECT_EQ(didl_read(didl_get_album_url, didl), "https://www.tunelark.test/artist_sc" + t + "/album_sc" + t);
    EXPECT_EQ(didl_read(didl_get_class, didl), station ? kDidlStationClass : kDidlTrackClass);
    // The station id alone decides the class that is written, and the kind is read back from that
    // class.
    EXPECT_EQ(didl_get_kind(didl), station ? ITEM_KIND_ARTIST_STATION : ITEM_KIND_TRACK);
    char *number = nullptr;
    // The element is asked for by its local name, without the "upnp:" prefix it has in the text.
    EXPECT_TRUE(didl_get_item_child_text(didl, "originalTrackNumber", &number));
    EXPECT_STREQ(number, "7");
    g_free(number);
    char *size = nullptr;
    EXPECT_TRUE(didl_get_attribute(didl, "res", "size", &size));
    EXPECT_STREQ(size, "10");
    g_free(size);
    g_free(didl);
  }
}

// Compares the whole text, since reading through the accessors would not notice a change in
// element order, in spacing or in the namespace declarations.
TEST_F(DidlWriter, TheTemplateHoldsToTheLetter) {
  TunelarkTrackMetadata track = track_with("");
  char *didl = didl_write_track(&track, nullptr);
  // Details easily tidied away by mistake are part of what is expected: the two spaces before
  // duration, the empty creator, genre and date elements, and the empty protocolInfo, with the
  // protocol text standing as the content of res.
  EXPECT_STREQ(didl,
               "<DIDL-Lite xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
               "xmlns:upnp=\"urn:schemas-upnp-org:metadata-1-0/upnp/\" "
               "xmlns=\"urn:schemas-upnp-org:metadata-1-0/DIDL-Lite/\"><item id=\"id\" parentID=\"\" "
               "restricted=\"1\"><dc:title>name</dc:title><dc:creator></dc:creator><upnp:artist "
               "url=\"https://www.tunelark.test/artist_sc\" id=\"artist_id\">artist</upnp:artist><upnp:album "
               "url=\"https://www.tunelark.test/artist_sc/album_sc\" id=\"album_id\">album</upnp:album>"
               "<upnp:genre></upnp:genre><dc:date></dc:date><upnp:originalTrackNumber>7</upnp:originalTrackNumber>"
               "<upnp:albumArtURI>art</upnp:albumArtURI><res size=\"10\"  duration=\"03:25\" "
               "protocolInfo=\"\">http-get:*:audio/mpeg:DLNA.ORG_PN=MP3;DLNA.ORG_OP=11;DLNA.ORG_CI=0</res>"
               "<upnp:class>object.item.tunelarkItem.tunelarkTrack</upnp:class></item></DIDL-Lite>");
  g_free(didl);
}

TEST_F(DidlWriter, MissingShortcutsGiveNoPageAddresses) {
  TunelarkTrackMetadata track = track_with("");
  // The album's address needs both shortcuts and the artist's only its own, so dropping this one
  // empties the first and leaves the second whole.
  track.album_shortcut = nullptr;
  char *didl = didl_write_track(&track, nullptr);
  EXPECT_EQ(didl_read(didl_get_artist_url, didl), "https://www.tunelark.test/artist_sc");
  EXPECT_EQ(didl_read(didl_get_album_url, didl), "");
  g_free(didl);
  track.artist_shortcut = nullptr;
  track.name = nullptr;
  didl = didl_write_track(&track, nullptr);
  // Without a shortcut the address is empty; the bare site address must not stand in for the
  // artist's page.
  EXPECT_EQ(didl_read(didl_get_artist_url, didl), "");
  // "NULL" says that the title element is there without text. A title element left out altogether
  // would read as "FALSE".
  EXPECT_EQ(didl_read(didl_get_title, didl), "NULL");
  g_free(didl);
}

// The description used before a track's details are known: it has the ids and the class, a loading
// notice for a title, and the other fields present but empty, so that accessors still succeed on
// it.
TEST_F(DidlWriter, ProvisionalDescription) {
  char *didl = didl_write_provisional("Tra\"1", kDidlStationClass, "st<1>");
  // The title is the message id itself because no translated catalogue is in use in this test; an
  // id without a translation reads as itself.
  EXPECT_EQ(didl_read(didl_get_title, didl), "plovan_tunelark_loading_info");
  EXPECT_EQ(didl_read(didl_get_id, didl), "Tra\"1");
  EXPECT_EQ(didl_read(didl_get_parent_id, didl), "st<1>");
  EXPECT_EQ(didl_get_kind(didl), ITEM_KIND_ARTIST_STATION);
  // These are elements, and an empty element reads as "NULL". The next group are attributes, and
  // an empty attribute reads as the empty string.
  for (Accessor empty : {didl_get_artist, didl_get_album, didl_get_album_art_uri})
    EXPECT_EQ(didl_read(empty, didl), "NULL");
  for (Accessor empty : {didl_get_duration, didl_get_artist_id, didl_get_artist_url, didl_get_album_url})
    EXPECT_EQ(didl_read(empty, didl), "");
  g_free(didl);

  didl = didl_write_provisional("Tra2", kDidlTrackClass, nullptr);
  EXPECT_EQ(didl_read(didl_get_parent_id, didl), "");
  EXPECT_EQ(didl_get_kind(didl), ITEM_KIND_TRACK);
  char *size = nullptr;
  EXPECT_TRUE(didl_get_attribute(didl, "res", "size", &size));
  // A provisional description gives the size as 0, where a full one gives 10.
  EXPECT_STREQ(size, "0");
  g_free(size);
  g_free(didl);
}

// Hand-written texts.
const std::string kHead =
    "<DIDL-Lite xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:upnp=\"urn:schemas-upnp-org:metadata-1-0/upnp/\" "
    "xmlns=\"urn:schemas-upnp-org:metadata-1-0/DIDL-Lite/\">";
// The cases put their item directly between kHead and this, without white space, because a blank
// before the item is enough to make the title lookup fail.
const std::string kTail = "</DIDL-Lite>";

// Fixes how the accessors answer in the terms of didl_read: "FALSE" for no answer, "NULL" for
// success without text, otherwise the text.
TEST(DidlAccessors, HandWrittenTexts) {
  struct Case {
    const char *name;
    std::string didl;
    Accessor accessor;
    std::string expected;
  };
  // Two pairs are easy to confuse. A missing attribute of an existing item succeeds with "NULL",
  // while a missing element gives "FALSE". A blank before the item defeats the lookup of a child
  // such as the title, yet the item's own id is still found.
  const Case cases[] = {
      {"title by local name", kHead + "<item id=\"T1\"><dc:title>Song</dc:title></item>" + kTail, didl_get_title,
       "Song"},
      {"character reference", kHead + "<item><dc:title>Caf&#xE9; &amp; more</dc:title></item>" + kTail,
       didl_get_title, "Café & more"},
      {"empty title", kHead + "<item><dc:title></dc:title></item>" + kTail, didl_get_title, "NULL"},
      {"no parentID", kHead + "<item id=\"T1\"></item>" + kTail, didl_get_parent_id, "NULL"},
      {"no such element", kHead + "<item id=\"T1\"></item>" + kTail, didl_get_album, "FALSE"},
      {"blank before the item", kHead + " <item><dc:title>Song</dc:title></item>" + kTail, didl_get_title,
       "FALSE"},
      {"blank before the item, its id", kHead + "\n<item id=\"T1\"/>" + kTail, didl_get_id, "T1"},
      {"another root", "<DIDL><item><dc:title>Song</dc:title></item></DIDL>", didl_get_title, "FALSE"},
      {"malformed", kHead + "<item><dc:title>Song</item>" + kTail, didl_get_title, "FALSE"},
      {"malformed attribute", kHead + "<item id=\"a\"b\"></item>" + kTail, didl_get_id, "FALSE"},
      {"not XML", "title=Song", didl_get_title, "FALSE"},
      {"empty text", "", didl_get_title, "FALSE"},
      {"artist attribute", kHead + "<item><upnp:artist id=\"ar1\" url=\"u\">A</upnp:artist></item>" + kTail,
       didl_get_artist_id, "ar1"},
      {"duration", kHead + "<item><res duration=\"1:02:03\">r</res></item>" + kTail, didl_get_duration,
       "1:02:03"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(didl_read(c.accessor, c.didl.c_str()), c.expected) << c.name;
  // Checked outside the table because a Case holds a std::string, which cannot stand for a null
  // description.
  EXPECT_EQ(didl_read(didl_get_title, nullptr), "FALSE");
  // With no place to put the result, the accessor has to return FALSE and not write through the
  // null pointer.
  EXPECT_FALSE(didl_get_title((kHead + "<item/>" + kTail).c_str(), nullptr));
}

// Separates a class that is present but unknown, which is UNSUPPORTED, from no readable class at
// all, which is NONE.
TEST(DidlAccessors, KindsOfClasses) {
  struct Case {
    std::string didl;
    int kind;
  };
  auto with_class = [](const std::string &item_class) {
    return kHead + "<item><upnp:class>" + item_class + "</upnp:class></item>" + kTail;
  };
  // The class is compared whole: "object.item.audioItem" is audio, but with one trailing space it
  // is unsupported. An empty class, a missing one and malformed XML all give NONE.
  const Case cases[] = {
      {with_class("object.item.tunelarkItem.tunelarkStation"), ITEM_KIND_ARTIST_STATION},
      {with_class("object.item.tunelarkItem.tunelarkTrack"), ITEM_KIND_TRACK},
      {with_class("object.item.audioItem"), ITEM_KIND_AUDIO},
      {with_class("object.item.imageItem"), ITEM_KIND_IMAGE},
      {with_class("object.item.videoItem"), ITEM_KIND_VIDEO},
      {with_class("object.container.album"), ITEM_KIND_UNSUPPORTED},
      {with_class("object.item.audioItem "), ITEM_KIND_UNSUPPORTED},
      {with_class(""), ITEM_KIND_NONE},
      {kHead + "<item><dc:title>No class</dc:title></item>" + kTail, ITEM_KIND_NONE},
      {kHead + "<item><upnp:class>object.item.audioItem</item>" + kTail, ITEM_KIND_NONE},
  };
  for (const Case &c : cases)
    EXPECT_EQ(didl_get_kind(c.didl.c_str()), c.kind) << c.didl;
  // Both ways in are checked, the one taking a whole description and the one taking just the class
  // text; each answers null with NONE.
  EXPECT_EQ(didl_get_kind(nullptr), ITEM_KIND_NONE);
  EXPECT_EQ(didl_class_to_kind(nullptr), ITEM_KIND_NONE);
}

}  // namespace
