// Constructors and free functions of the metadata records and lists.
#include "client/metadata_records.h"

#include <iterator>

#include "client/service_text.h"

namespace {

// A new zero-filled record of type T.
template <class T>
T *new_record() {
  // g_new0 ends the program when memory runs out, so callers don't test the result. The zero fill
  // matters: numbers that a constructor leaves alone read 0 and texts read NULL, which the free
  // functions accept.
  return g_new0(T, 1);
}

// Frees the texts of a record and the record; NULL does nothing.
template <class T, class... Texts>
void free_record(T *record, Texts T::*...texts) {
  // The test has to come before the texts are reached, since reading a member through a null
  // record would crash. The texts themselves need no test because g_free ignores NULL.
  if (record == nullptr)
    return;
  (g_free(record->*texts), ...);
  // The record goes last, as the texts' pointers are read out of it.
  g_free(record);
}

// A record with only a name and an id, both required.
template <class T>
T *named_record(const char *id, const char *name) {
  // Only null is refused; an empty text passes. The NULL result is what makes build_list skip the
  // row, so an item without an id or name drops out of the list rather than ending it.
  if (id == nullptr || name == nullptr)
    return nullptr;
  // Allocated after the check, so a refusal leaves nothing to free.
  T *record = new_record<T>();
  // The record keeps its own texts, which free_record later hands to g_free; whatever is stored
  // here must therefore be GLib-allocated and belong to this record alone.
  record->name = tunelark_text_copy_utf8(name);
  record->id = tunelark_text_copy_utf8(id);
  return record;
}

// The record free function of each kind, by kind.
using RecordFree = void (*)(void *);
// Wraps a typed free function so that all kinds share one pointer type. The cast back to T is
// valid only if the pointer really came from a T, so a list must hold records of its own kind.
template <class T, void (*Free)(T *)>
void free_any(void *record) {
  Free(static_cast<T *>(record));
}
// Indexed directly by a list's kind, so the rows must stand in the order of the enumeration's
// values. Root genre records have no row and are freed only by their own function.
constexpr RecordFree kFreeByKind[] = {
    free_any<TunelarkGenreMetadata, tunelark_direct_genre_metadata_free>,
    free_any<TunelarkArtistMetadata, tunelark_direct_artist_metadata_free>,
    free_any<TunelarkAlbumMetadata, tunelark_direct_album_metadata_free>,
    free_any<TunelarkTrackMetadata, tunelark_direct_track_metadata_free>,
    free_any<TunelarkPlaylistMetadata, tunelark_direct_playlist_metadata_free>,
    free_any<TunelarkStationMetadata, tunelark_direct_station_metadata_free>,
    free_any<TunelarkAlphaIndex, tunelark_direct_alpha_index_free>,
    free_any<TunelarkCategory, tunelark_direct_category_free>,
    free_any<TunelarkRatingMetadata, tunelark_direct_rating_metadata_free>,
};
// Checks the number of rows, not their order: with nine rows the rating kind must be 8. A kind
// inserted before it without a row stops the build, but two swapped rows would compile.
static_assert(std::size(kFreeByKind) == TUNELARK_METADATA_RATING + 1);

// What the print aid shows for an absent text.
const char *shown(const char *text) {
  // Passing a null pointer for %s is undefined in standard printf formatting, hence the
  // replacement text.
  return text != nullptr ? text : "(none)";
}

}  // namespace

TunelarkGenreMetadata *tunelark_direct_genre_metadata_new(const char *id, const char *name) {
  return named_record<TunelarkGenreMetadata>(id, name);
}

TunelarkRootGenreMetadata *tunelark_direct_root_genre_metadata_new(const char *id, const char *name,
                                                                   int sub_genre_count) {
  auto *genre = named_record<TunelarkRootGenreMetadata>(id, name);
  // The count is stored only if named_record accepted the id and name.
  if (genre != nullptr)
    genre->sub_genre_count = sub_genre_count;
  return genre;
}

TunelarkArtistMetadata *tunelark_direct_artist_metadata_new(const char *id, const char *name, const char *shortcut) {
  auto *artist = named_record<TunelarkArtistMetadata>(id, name);
  // Unlike the id and name, a null shortcut doesn't cause the artist to be refused.
  if (artist != nullptr)
    artist->shortcut = tunelark_text_copy_utf8(shortcut);
  return artist;
}

TunelarkAlbumMetadata *tunelark_direct_album_metadata_new(const char *id, int album_type, const char *name,
                                                          const char *art_url, const char *shortcut) {
  // The art address is required here as well as the id and name. Testing it before the record is
  // made means there is nothing to undo, and an album without it is left out of lists made through
  // album_record.
  if (art_url == nullptr)
    return nullptr;
  auto *album = named_record<TunelarkAlbumMetadata>(id, name);
  if (album == nullptr)
    return nullptr;
  album->art_url = tunelark_text_copy_utf8(art_url);
  album->album_type = album_type;
  album->shortcut = tunelark_text_copy_utf8(shortcut);
  return album;
}

// Fills the id and name only: seconds and index stay 0 and the other texts NULL, so the ordinary
// track free function still fits.
TunelarkTrackMetadata *tunelark_direct_track_metadata_short_new(const char *id, const char *name) {
  return named_record<TunelarkTrackMetadata>(id, name);
}

TunelarkTrackMetadata *tunelark_direct_track_metadata_new(const char *id, const char *name, const int *seconds,
                                                          const int *index, const char *album_name,
                                                          const char *artist_name, const char *art_url,
                                                          const char *album_shortcut, const char *album_id,
                                                          const char *artist_shortcut, const char *artist_id) {
  auto *track = named_record<TunelarkTrackMetadata>(id, name);
  if (track == nullptr)
    return nullptr;
  // The numbers come as pointers so that they can be absent, but the record doesn't keep that
  // difference. With seconds pointing to 215 and a null index, the track holds 215 and 0.
  if (seconds != nullptr)
    track->seconds = *seconds;
  if (index != nullptr)
    track->index = *index;
  track->album_name = tunelark_text_copy_utf8(album_name);
  track->artist_name = tunelark_text_copy_utf8(artist_name);
  track->art_url = tunelark_text_copy_utf8(art_url);
  track->album_shortcut = tunelark_text_copy_utf8(album_shortcut);
  track->album_id = tunelark_text_copy_utf8(album_id);
  track->artist_shortcut = tunelark_text_copy_utf8(artist_shortcut);
  track->artist_id = tunelark_text_copy_utf8(artist_id);
  return track;
}

TunelarkPlaylistMetadata *tunelark_direct_playlist_metadata_new(const char *id, const char *name) {
  return named_record<TunelarkPlaylistMetadata>(id, name);
}

TunelarkStationMetadata *tunelark_direct_station_metadata_new(const char *id, const char *name) {
  return named_record<TunelarkStationMetadata>(id, name);
}

// The value is stored as given, with no range check.
TunelarkRatingMetadata *tunelark_direct_rating_metadata_new(const char *id, const char *name, int value) {
  auto *rating = named_record<TunelarkRatingMetadata>(id, name);
  if (rating != nullptr)
    rating->value = value;
  return rating;
}

TunelarkAlphaIndex *tunelark_direct_alpha_index_new(const char *letter, const int *start) {
  // Tests the pointer, not the number: a start of 0 is accepted, while a missing one refuses the
  // record.
  if (letter == nullptr || start == nullptr)
    return nullptr;
  auto *position = new_record<TunelarkAlphaIndex>();
  position->letter = tunelark_text_copy_utf8(letter);
  position->start = *start;
  return position;
}

TunelarkCategory *tunelark_direct_category_new(const char *name) {
  // The name doubles as the id. named_record makes a text for each field separately, which the
  // free function relies on when it frees both.
  return named_record<TunelarkCategory>(name, name);
}

void tunelark_direct_genre_metadata_free(TunelarkGenreMetadata *genre) {
  free_record(genre, &TunelarkGenreMetadata::name, &TunelarkGenreMetadata::id);
}

void tunelark_direct_root_genre_metadata_free(TunelarkRootGenreMetadata *genre) {
  free_record(genre, &TunelarkRootGenreMetadata::name, &TunelarkRootGenreMetadata::id);
}

void tunelark_direct_artist_metadata_free(TunelarkArtistMetadata *artist) {
  free_record(artist, &TunelarkArtistMetadata::name, &TunelarkArtistMetadata::id, &TunelarkArtistMetadata::shortcut);
}

void tunelark_direct_album_metadata_free(TunelarkAlbumMetadata *album) {
  free_record(album, &TunelarkAlbumMetadata::name, &TunelarkAlbumMetadata::id, &TunelarkAlbumMetadata::art_url,
              &TunelarkAlbumMetadata::shortcut);
}

void tunelark_direct_track_metadata_free(TunelarkTrackMetadata *track) {
  using T = TunelarkTrackMetadata;
  // Every text field of the track has to be named here; one added to the constructor but not to
  // this list would leak.
  free_record(track, &T::name, &T::id, &T::artist_name, &T::artist_id, &T::album_name, &T::album_id, &T::art_url,
              &T::album_shortcut, &T::artist_shortcut);
}

void tunelark_direct_playlist_metadata_free(TunelarkPlaylistMetadata *playlist) {
  free_record(playlist, &TunelarkPlaylistMetadata::name, &TunelarkPlaylistMetadata::id);
}

void tunelark_direct_station_metadata_free(TunelarkStationMetadata *station) {
  free_record(station, &TunelarkStationMetadata::name, &TunelarkStationMetadata::id);
}

void tunelark_direct_rating_metadata_free(TunelarkRatingMetadata *rating) {
  free_record(rating, &TunelarkRatingMetadata::name, &TunelarkRatingMetadata::id);
}

void tunelark_direct_alpha_index_free(TunelarkAlphaIndex *position) {
  free_record(position, &TunelarkAlphaIndex::letter);
}

void tunelark_direct_category_free(TunelarkCategory *category) {
  free_record(category, &TunelarkCategory::name, &TunelarkCategory::id);
}

// The zero-filled items pointer is already GLib's empty list, so records can be prepended at once.
TunelarkMetadataList *tunelark_direct_metadata_list_new(TunelarkMetadataKind kind) {
  auto *list = new_record<TunelarkMetadataList>();
  list->kind = kind;
  return list;
}

void tunelark_direct_metadata_list_free(TunelarkMetadataList *list) {
  if (list == nullptr)
    return;
  // Keeps the kind within the bounds of kFreeByKind before it is used as an index.
  g_assert(list->kind >= TUNELARK_METADATA_GENRE && list->kind <= TUNELARK_METADATA_RATING);
  // Frees the records but not the list's cells, so item->next is still readable after each call.
  for (GList *item = list->items; item != nullptr; item = item->next)
    kFreeByKind[list->kind](item->data);
  // g_list_free releases the cells only, which is why the records had to be freed first through
  // these cells.
  g_list_free(list->items);
  g_free(list);
}

void tunelark_direct_track_metadata_print(const TunelarkTrackMetadata *track) {
  // A null track stops the program here, whereas the free functions let NULL pass.
  g_assert(track);
  g_print("Track information\n");
  g_print("===== ===========\n");
  g_print("Track ID    : %s\n", shown(track->id));
  g_print("Name        : %s\n", shown(track->name));
  // A track whose length was absent prints 0, just like one whose length is 0.
  g_print("Seconds     : %d\n", track->seconds);
  g_print("Index       : %d\n", track->index);
  g_print("Album       : %s\n", shown(track->album_name));
  g_print("Artist      : %s\n", shown(track->artist_name));
  g_print("Art URL     : %s\n", shown(track->art_url));
  g_print("Album Short : %s\n", shown(track->album_shortcut));
  g_print("Artist Short: %s\n", shown(track->artist_shortcut));
}
