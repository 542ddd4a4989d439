// The search calls: keyword splitting, the request, the 100-row cap, the two-line markup that
// Pango must parse, and the artist search's genre lines and locks.
#include <pango/pango.h>

#include <atomic>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "client/search.h"
#include "tests/client_calls/calls_fixture.h"
#include "tests/support/http_response.h"

namespace tunelark::test {
namespace {

// The words of a keyword array, or {"(null)"} for no array.
std::vector<std::string> words_of(const char *text) {
  // A null array comes back as the marker {"(null)"}, so the cases below can tell NULL input from
  // text without a word, which still gives an array, of size 0.
  TunelarkSearchKeywords *keywords = tunelark_direct_search_keywords_split(text);
  if (keywords == nullptr)
    return {"(null)"};
  // The words are copied into strings before the array is freed, so the returned vector holds no
  // pointer into it.
  std::vector<std::string> words(keywords->__ptr, keywords->__ptr + keywords->__size);
  // The slot after the last word is readable and must hold a null pointer, though __size does not
  // count it. For two words, __ptr[2] is that terminator.
  EXPECT_EQ(keywords->__ptr[keywords->__size], nullptr);
  tunelark_direct_search_keywords_free(keywords);
  return words;
}

// In the first case the separators cut the text into "rock", " jazz", "" and "blues ". Trimming
// and dropping the empty piece leave three words. The slash and the inner space of "AC/DC live"
// separate nothing, and \v and \f are trimmed like other blanks.
TEST(SearchKeywords, OnlyCommasAndSemicolonsSeparateAndBlanksAreTrimmed) {
  const std::pair<const char *, std::vector<std::string>> cases[] = {
      {"rock, jazz;;blues ", {"rock", "jazz", "blues"}},
      {" ,; \t;\r\n", {}},
      {"", {}},
      {"AC/DC live", {"AC/DC live"}},
      {"\v café \f;x", {"café", "x"}},
      {nullptr, {"(null)"}},
  };
  for (const auto &[text, words] : cases)
    EXPECT_EQ(words_of(text), words) << (text ? text : "NULL");
}

// The second line of a search row's markup.
std::string two_lines(const std::string &first, const std::string &second) {
  // Both parts are inserted as given, so callers pass them already escaped: "R&amp;B" and not
  // "R&B".
  return first + "\n<span foreground='#dcdcdc'><small>" + second + "</small></span>";
}

// The text Pango shows for `markup`, or why it refused it.
std::string pango_text(const char *markup) {
  char *text = nullptr;
  GError *error = nullptr;
  // Length -1 reads the markup up to its terminating null, and 0 turns accelerator markers off. On
  // refusal only the error is set, so that branch frees the error and has no text to free.
  if (!pango_parse_markup(markup, -1, 0, nullptr, &text, nullptr, &error)) {
    std::string message = std::string("refused: ") + error->message;
    g_error_free(error);
    return message;
  }
  // Pango hands over an allocated string, which is copied here so that it can be freed before
  // returning.
  std::string shown = text;
  g_free(text);
  return shown;
}

class SearchCalls : public CallsFixture {
 protected:
  // A track list result of `count` tracks t<i> named N<i>.
  static std::string tracks(int count, int nameless = 0, int nil = 0) {
    // Rows come in a fixed order: first the nameless ones, then the nil ones, then complete ones.
    // tracks(150, 5, 5) gives t0 to t4 without a name, five nil items for 5 to 9, and N10|t10 to
    // N149|t149.
    std::string items;
    for (int i = 0; i < count; ++i) {
      std::string id = std::to_string(i);
      if (i < nameless) {
        items += "<item><trackId>t" + id + "</trackId></item>";
      } else if (i < nameless + nil) {
        items += "<item xsi:nil=\"true\"/>";
      } else {
        items += "<item><trackId>t" + id + "</trackId><name>N" + id + "</name></item>";
      }
    }
    return "<r><tracks SOAP-ENC:arrayType=\"ct:LiteTrackMetadata[" + std::to_string(count) + "]\">" + items +
           "</tracks></r>";
  }
};

TEST_F(SearchCalls, KeywordSearchSendsTheWordsAndKeepsAtMostTheFirstHundredRows) {
  // The service sends 150 rows although the request asks for 100, so the limit has to be kept on
  // the client's side.
  answer(kSearchUrn, "searchTracksByKeywords", tracks(150, 5, 5));
  TunelarkMetadataListPtr list(tunelark_direct_search_tracks_by_keyword(client, 0, 100, "blue, note"));
  EXPECT_EQ(sent("searchTracksByKeywords"),
            "keywords=[blue,note] start=0 count=100 cobrandId=td001 developerKey=tunelark-demo-k1 filterRightsKey=2");
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->kind, TUNELARK_METADATA_TRACK);
  // Nameless and nil rows count toward the 100 examined.
  std::vector<std::string> rows = rows_of(list.get());
  // Rows 0 to 99 are examined. Five nameless and five nil ones among them are dropped without
  // being replaced from rows 100 on, which leaves 90, from N10 to N99.
  ASSERT_EQ(rows.size(), 90u);
  EXPECT_EQ(rows.front(), "N10|t10");
  EXPECT_EQ(rows.back(), "N99|t99");

  // A text of separators and blanks alone is still sent, with an empty word array. The twelve
  // characters compared include the space after the brackets, so the next field must follow
  // directly.
  list.reset(tunelark_direct_search_tracks_by_keyword(client, 0, 100, " ;, "));
  EXPECT_EQ(sent("searchTracksByKeywords").substr(0, 12), "keywords=[] ");
}

// Three kinds of answer give NULL: a SOAP fault, a result without its array, and a response with
// no result at all. An array that is present but empty is a success, so callers can tell "no
// matches" from "no answer".
TEST_F(SearchCalls, FailuresAndMissingListsGiveNull) {
  service.on_operation("searchTracksByName", soap_fault("SOAP-ENV:Server", "down"));
  EXPECT_EQ(tunelark_direct_search_tracks_by_name(client, 0, 100, "x"), nullptr);
  answer(kSearchUrn, "searchAlbumsByName", "<r><fullArraySize>3</fullArraySize></r>");
  EXPECT_EQ(tunelark_direct_search_albums_by_name(client, 0, 100, "x"), nullptr);
  answer(kSearchUrn, "searchArtistsByName", "");
  EXPECT_EQ(tunelark_direct_search_artists_by_name(client, 0, 100, "x"), nullptr);
  answer(kSearchUrn, "searchTracksByKeywords", "<r><tracks SOAP-ENC:arrayType=\"ct:LiteTrackMetadata[0]\"/></r>");
  TunelarkMetadataListPtr empty(tunelark_direct_search_tracks_by_keyword(client, 0, 100, "x"));
  ASSERT_NE(empty, nullptr);
  // An empty GList is a null pointer, so a list without rows is a non-null object whose items are
  // null.
  EXPECT_EQ(empty->items, nullptr);
}

// The text is unescaped once, when the XML is read, and must be escaped again for Pango. The raw
// quotes around n show this: they arrive as plain characters and leave as &apos;, so the entities
// expected here are the client's own and not the service's passed through.
TEST_F(SearchCalls, RowsFoundByNameCarryEscapedUtf8MarkupThatPangoParses) {
  answer(kSearchUrn, "searchTracksByName",
         "<r><tracks SOAP-ENC:arrayType=\"ct:LiteTrackMetadata[4]\">"
         "<item><trackId>t1</trackId><name>Rock &amp; Roll — łódź €</name>"
         "<displayArtistName>Zoë &lt;Ł&gt; 'n' \"Co\"</displayArtistName></item>"
         "<item><trackId>t2</trackId><name>Solo</name></item>"
         "<item><trackId>t3</trackId><displayArtistName>Nobody</displayArtistName></item>"
         "</tracks></r>");
  TunelarkMetadataListPtr list(tunelark_direct_search_tracks_by_name(client, 0, 100, "rock"));
  EXPECT_EQ(sent("searchTracksByName"),
            "names=[rock] start=0 count=100 cobrandId=td001 developerKey=tunelark-demo-k1 filterRightsKey=2");
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(g_list_length(list->items), 2u);  // the nameless row is dropped
  const auto *first = static_cast<TunelarkTrackMetadata *>(list->items->data);
  EXPECT_STREQ(first->id, "t1");
  EXPECT_EQ(first->name, two_lines("Rock &amp; Roll — łódź €", "Zoë &lt;Ł&gt; &apos;n&apos; &quot;Co&quot;"));
  // Parsing the markup must give back the text the service meant, with a newline between title and
  // artist.
  EXPECT_EQ(pango_text(first->name), "Rock & Roll — łódź €\nZoë <Ł> 'n' \"Co\"");
  // An absent second line is an empty one.
  const auto *second = static_cast<TunelarkTrackMetadata *>(list->items->next->data);
  // A missing artist keeps the row, while the missing name of t3 drops it. The second line's span
  // stays even when empty, so a row has two lines either way.
  EXPECT_EQ(second->name, two_lines("Solo", ""));
  EXPECT_EQ(pango_text(second->name), "Solo\n");
}

// Stray ISO-8859-1 bytes in the service's text still give valid, parseable markup.
TEST_F(SearchCalls, StrayBytesFromTheServiceStillGiveValidMarkup) {
  // Neither byte is valid UTF-8 here: \xE9 would begin a three-byte sequence but a space follows
  // it, and \xFF occurs in no sequence.
  answer(kSearchUrn, "searchTracksByName",
         "<r><tracks SOAP-ENC:arrayType=\"ct:LiteTrackMetadata[1]\"><item><trackId>t1</trackId>"
         "<name>Caf\xE9 &amp; bar</name><displayArtistName>\xFF</displayArtistName></item></tracks></r>");
  TunelarkMetadataListPtr list(tunelark_direct_search_tracks_by_name(client, 0, 100, "cafe"));
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(g_list_length(list->items), 1u);
  const char *name = static_cast<TunelarkTrackMetadata *>(list->items->data)->name;
  EXPECT_TRUE(g_utf8_validate(name, -1, nullptr));
  // rfind with position 0 tests only the start of the text. What replaces the stray bytes is left
  // open, but markup that Pango refuses would begin with "refused: " and fail.
  EXPECT_EQ(pango_text(name).rfind("Caf", 0), 0u) << pango_text(name);
}

// Of the three items, al2 has no art address and the last is nil, so only al1 becomes a row. Its
// second line comes from primaryArtistDisplayName.
TEST_F(SearchCalls, AlbumsFoundByNameNameTheirArtistAndNeedArt) {
  answer(kSearchUrn, "searchAlbumsByName",
         "<r><albums SOAP-ENC:arrayType=\"ct:LiteAlbumMetadata[3]\">"
         "<item><albumId>al1</albumId><name>Kind of Blue</name><primaryArtistDisplayName>Miles &amp; Co"
         "</primaryArtistDisplayName><albumArt162x162Url>http://art/1</albumArt162x162Url><albumType>2</albumType>"
         "<shortcut>kob</shortcut></item>"
         "<item><albumId>al2</albumId><name>No Art</name></item><item xsi:nil=\"true\"/></albums></r>");
  TunelarkMetadataListPtr list(tunelark_direct_search_albums_by_name(client, 0, 100, "blue"));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->kind, TUNELARK_METADATA_ALBUM);
  ASSERT_EQ(g_list_length(list->items), 1u);
  const auto *album = static_cast<TunelarkAlbumMetadata *>(list->items->data);
  EXPECT_EQ(album->name, two_lines("Kind of Blue", "Miles &amp; Co"));
  EXPECT_STREQ(album->art_url, "http://art/1");
  EXPECT_EQ(album->album_type, 2);
  EXPECT_STREQ(album->shortcut, "kob");
}

// Each search by name examines at most the first 100 of 150 rows; the artist search asks for no
// more than 100 genres.
TEST_F(SearchCalls, SearchesByNameKeepAtMostTheFirstHundredRows) {
  struct Case {
    const char *operation;
    const char *array;  // the result's array and its item type
    // This is used as a printf format and given the row number twice, so it must hold exactly two
    // %d.
    const char *item;   // an item's fields, %d the row
    TunelarkMetadataList *(*search)(TunelarkClient *, int, int, const char *);
  };
  // The album items carry an art address because albums without one are dropped, which would leave
  // no rows to count.
  const Case cases[] = {
      {"searchTracksByName", "tracks ct:LiteTrackMetadata", "<trackId>t%d</trackId><name>N%d</name>",
       tunelark_direct_search_tracks_by_name},
      {"searchAlbumsByName", "albums ct:LiteAlbumMetadata",
       "<albumId>b%d</albumId><name>N%d</name><albumArt162x162Url>http://art</albumArt162x162Url>",
       tunelark_direct_search_albums_by_name},
      {"searchArtistsByName", "artists ct:LiteArtistMetadata", "<artistId>a%d</artistId><name>N%d</name>",
       tunelark_direct_search_artists_by_name},
  };
  // Atomic, so that the handler may count on another thread than the test's.
  std::atomic<int> genre_requests{0};
  service.on_operation("getPrimaryGenreForArtist", [&](const HttpRequest &) {
    ++genre_requests;
    return soap_response(response_body(kMetadataUrn, "getPrimaryGenreForArtist", "<r><name>Pop</name></r>"));
  });
  for (const Case &c : cases) {
    const std::string array = c.array;
    // The part before the space names the array element and the part after it the item type:
    // "tracks ct:LiteTrackMetadata" becomes a tracks element whose arrayType is
    // "ct:LiteTrackMetadata[150]".
    const std::string name = array.substr(0, array.find(' ')), type = array.substr(array.find(' ') + 1);
    std::string items;
    for (int i = 0; i < 150; ++i) {
      gchar *fields = g_strdup_printf(c.item, i, i);
      items += std::string("<item>") + fields + "</item>";
      g_free(fields);
    }
    answer(kSearchUrn, c.operation,
           "<r><" + name + " SOAP-ENC:arrayType=\"" + type + "[150]\">" + items + "</" + name + "></r>");
    TunelarkMetadataListPtr list(c.search(client, 0, 100, "n"));
    ASSERT_NE(list, nullptr) << c.operation;
    EXPECT_EQ(g_list_length(list->items), 100u) << c.operation;
  }
  // The count runs over all three searches. The artist search accounts for 100 and the other two
  // must add none; 150 would mean that genres were asked for rows beyond the limit.
  EXPECT_EQ(genre_requests, 100);
}

// The genre handler runs while the artist search is still in progress, so it can observe whether
// the search context is in use at that moment. A search that kept the context through its genre
// calls would be caught there.
TEST_F(SearchCalls, ArtistSearchAsksEachGenreAfterReleasingTheSearchContext) {
  answer(kSearchUrn, "searchArtistsByName",
         "<r><artists SOAP-ENC:arrayType=\"ct:LiteArtistMetadata[4]\">"
         "<item><artistId>a1</artistId><name>Ann</name><shortcut>ann</shortcut></item>"
         "<item><name>No id</name></item><item xsi:nil=\"true\"/>"
         "<item><artistId>a2</artistId><name>Bo</name></item></artists></r>");
  std::atomic<int> genre_requests{0};
  std::atomic<bool> search_held{false};
  service.on_operation("getPrimaryGenreForArtist", [&](const HttpRequest &request) {
    ++genre_requests;
    // The flag is set and never cleared, so one genre request made while the context is busy is
    // enough to fail the test.
    if (client->search_soap->calls_under_way() > 0)
      search_held = true;
    // Only a1 gets a genre. The fault for a2 must cost just its second line, which becomes "Not
    // Available", and not the row.
    if (request.body.find(">a1<") == std::string::npos)
      return soap_fault("SOAP-ENV:Server", "no genre");
    return soap_response(response_body(kMetadataUrn, "getPrimaryGenreForArtist", "<r><name>R&amp;B</name></r>"));
  });
  TunelarkMetadataListPtr list(tunelark_direct_search_artists_by_name(client, 0, 100, "a"));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->kind, TUNELARK_METADATA_ARTIST);
  EXPECT_EQ(rows_of(list.get()),
            (std::vector<std::string>{two_lines("Ann", "R&amp;B") + "|a1", two_lines("Bo", "Not Available") + "|a2"}));
  EXPECT_STREQ(static_cast<TunelarkArtistMetadata *>(list->items->data)->shortcut, "ann");
  // Four items lead to two requests: the one without an id and the nil one are dropped before a
  // genre is asked for.
  EXPECT_EQ(genre_requests, 2);
  EXPECT_FALSE(search_held);
}

}  // namespace
}  // namespace tunelark::test
