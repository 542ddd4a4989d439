// Search calls: keyword splitting, the one search procedure with its 100-row cap, and the
// two-line markup of the rows found by name.
#include "client/search.h"

#include <glib.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "client/metadata.h"
#include "client/metadata_list_call.h"
#include "client/optional_text.h"
#include "client/service_text.h"
#include "soap/search/search.h"

namespace {

using tunelark::client::album_record;
using tunelark::client::build_list;
using tunelark::client::CallResponseOf;
using tunelark::client::for_each_item;
using tunelark::client::result_of;
using tunelark::client::send;
using tunelark::client::track_record;

constexpr int kRowCap = 100;  // rows examined per answer
constexpr const char *kWordSeparators = ",;";
constexpr const char *kAsciiSpace = " \t\n\v\f\r";
constexpr const char *kSecondLineStart = "\n<span foreground='#dcdcdc'><small>";
constexpr const char *kSecondLineEnd = "</small></span>";
constexpr const char *kGenreFallback = "Not Available";

// Frees GLib texts and keyword arrays held by unique_ptr.
struct GFree {
  void operator()(char *text) const { g_free(text); }
  void operator()(TunelarkSearchKeywords *keywords) const { tunelark_direct_search_keywords_free(keywords); }
};
using Text = std::unique_ptr<char, GFree>;
using Keywords = std::unique_ptr<TunelarkSearchKeywords, GFree>;

// `text` as valid UTF-8 (the service's texts are UTF-8; broken sequences are replaced), escaped
// for Pango markup.
std::string markup_escaped(const char *text) {
  Text valid(tunelark_text_copy_utf8(text));
  Text escaped(g_markup_escape_text(valid.get(), -1));
  return escaped.get();
}

// The two-line name of a row: its own name, then `second_line` small and light grey (empty when
// absent). NULL without a name, so that the row is refused like any nameless row.
Text two_line_name(const char *name, const char *second_line) {
  if (name == nullptr)
    return nullptr;
  std::string markup = markup_escaped(name) + kSecondLineStart +
                       markup_escaped(second_line != nullptr ? second_line : "") + kSecondLineEnd;
  return Text(g_strdup(markup.c_str()));
}

// Sends one search for the words of `text` on the search context and, still holding it, hands
// the answer's item array to `collect`. What `collect` returns is the result; a value-initialised
// one when the call failed or the answer had no list or no array.
template <class Call, class List, class Array, class Collect>
auto search(TunelarkClient *service, const Call &function, int start, int count, const char *text, Array *List::*items,
            Collect collect) {
  using Result = std::invoke_result_t<Collect, const Array &>;
  Keywords words(tunelark_direct_search_keywords_split(text));
  TunelarkSoapCall call(*service->search_soap);
  CallResponseOf<Call> response{};
  bool sent = send(call, function, response, words.get(), start, count, service->cobrandId.c_str(),
                   service->developerKey.c_str(), service->filterRightsKey);
  words.reset();
  if (!sent)
    return Result{};
  const auto *list = result_of(response);
  if (list == nullptr || list->*items == nullptr)
    return Result{};
  return collect(*(list->*items));
}

// A search whose answer becomes a list of `kind`, one record of each examined item by `make`.
template <class Call, class List, class Array, class Make>
TunelarkMetadataList *search_list(TunelarkClient *service, const Call &function, int start, int count, const char *text,
                                  Array *List::*items, TunelarkMetadataKind kind, Make make) {
  return search(service, function, start, count, text, items,
                [&](const Array &array) { return build_list(kind, array, make, kRowCap); });
}

// Checks the preconditions shared by the searches.
void check_search(const TunelarkClient *service) {
  g_assert(service);
  g_assert(service->search_soap);
}

// An artist row copied out of a search answer.
struct ArtistRow {
  std::string id;
  std::string name;
  std::optional<std::string> shortcut;
};

}  // namespace

TunelarkSearchKeywords *tunelark_direct_search_keywords_split(const char *text) {
  if (text == nullptr)
    return nullptr;
  GPtrArray *words = g_ptr_array_new();
  char **pieces = g_strsplit_set(text, kWordSeparators, -1);
  for (char **piece = pieces; *piece != nullptr; ++piece) {
    std::string_view word(*piece);
    size_t first = word.find_first_not_of(kAsciiSpace);
    if (first == std::string_view::npos)
      continue;
    word = word.substr(first, word.find_last_not_of(kAsciiSpace) - first + 1);
    g_ptr_array_add(words, g_strndup(word.data(), word.size()));
  }
  g_strfreev(pieces);
  auto *keywords = g_new0(TunelarkSearchKeywords, 1);
  keywords->__size = static_cast<int>(words->len);
  g_ptr_array_add(words, nullptr);
  keywords->__ptr = reinterpret_cast<char **>(g_ptr_array_free(words, FALSE));
  return keywords;
}

void tunelark_direct_search_keywords_free(TunelarkSearchKeywords *keywords) {
  if (keywords == nullptr)
    return;
  g_strfreev(keywords->__ptr);
  g_free(keywords);
}

TunelarkMetadataList *tunelark_direct_search_tracks_by_keyword(TunelarkClient *service, int start, int count,
                                                               const char *keyword) {
  check_search(service);
  g_assert(keyword);
  return search_list(service, soap_call_TunelarkDirectSearch__searchTracksByKeywords, start, count, keyword,
                     &LiteTrackMetadataList::tracks, TUNELARK_METADATA_TRACK, track_record);
}

TunelarkMetadataList *tunelark_direct_search_tracks_by_name(TunelarkClient *service, int start, int count,
                                                            const char *name) {
  check_search(service);
  g_assert(name);
  auto track = [](const LiteTrackMetadata *item) -> void * {
    Text markup = two_line_name(item->name, item->displayArtistName);
    return tunelark_direct_track_metadata_short_new(item->trackId, markup.get());
  };
  return search_list(service, soap_call_TunelarkDirectSearch__searchTracksByName, start, count, name,
                     &LiteTrackMetadataList::tracks, TUNELARK_METADATA_TRACK, track);
}

TunelarkMetadataList *tunelark_direct_search_albums_by_name(TunelarkClient *service, int start, int count,
                                                            const char *name) {
  check_search(service);
  g_assert(name);
  auto album = [](const LiteAlbumMetadata *item) -> void * {
    Text markup = two_line_name(item->name, item->primaryArtistDisplayName);
    return album_record(item, markup.get());
  };
  return search_list(service, soap_call_TunelarkDirectSearch__searchAlbumsByName, start, count, name,
                     &LiteAlbumMetadataList::albums, TUNELARK_METADATA_ALBUM, album);
}

TunelarkMetadataList *tunelark_direct_search_artists_by_name(TunelarkClient *service, int start, int count,
                                                             const char *name) {
  check_search(service);
  g_assert(name);
  // The rows are copied out first so that the search context is released before the genres
  // are asked for on the metadata context: no call holds two contexts.
  std::optional<std::vector<ArtistRow>> rows =
      search(service, soap_call_TunelarkDirectSearch__searchArtistsByName, start, count, name,
             &LiteArtistMetadataList::artists, [](const ArrayOf<LiteArtistMetadata> &artists) {
               std::vector<ArtistRow> copied;
               for_each_item(artists, kRowCap, [&](const LiteArtistMetadata *item) {
                 // Rows the constructor would refuse ask for no genre.
                 if (item->artistId != nullptr && item->name != nullptr) {
                   copied.push_back({item->artistId, item->name, optional_text(item->shortcut)});
                 }
               });
               return std::optional(std::move(copied));
             });
  if (!rows)
    return nullptr;
  TunelarkMetadataList *list = tunelark_direct_metadata_list_new(TUNELARK_METADATA_ARTIST);
  for (const ArtistRow &row : *rows) {
    const char *genre = tunelark_direct_get_primary_genre_for_artist(service, row.id.c_str());
    Text markup = two_line_name(row.name.c_str(), genre != nullptr ? genre : kGenreFallback);
    list->items = g_list_prepend(
        list->items, tunelark_direct_artist_metadata_new(row.id.c_str(), markup.get(), text_or_null(row.shortcut)));
  }
  list->items = g_list_reverse(list->items);
  return list;
}
