// Field rows of the catalogue records shared by the metadata, library and search units
// (catalogue_records.h). Each unit lists these records in its own record table under its own
// prefixes; the rows are the same, only the unit's indices of the nested arrays differ, and they
// are the template arguments.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <iterator>

#include "soap/common/catalogue_records.h"
#include "soap/common/tables.h"

namespace tunelark::soap {

// The rows of a derived record: its base's rows, then its own. The base's members lead the
// derived struct at the same offsets, so the base's rows serve unchanged.
template <std::size_t N, std::size_t M>
constexpr std::array<Field, N + M> join_fields(const Field (&base)[N], const Field (&own)[M]) {
  // The array starts value-initialised and the rows are assigned over it, so Field must be
  // default-constructible and assignable in a constant expression. The tables built from it are
  // constexpr, so the std::copy calls run at compile time, which the standard library allows from
  // C++20 on.
  std::array<Field, N + M> all{};
  std::copy(std::begin(base), std::end(base), all.begin());
  // The own rows start right after the base's: with the four Sublist rows and one item row, N is 4
  // and the item row lands at index 4, the last of five.
  std::copy(std::begin(own), std::end(own), all.begin() + N);
  return all;
}

// LiteAlbumMetadata; StringArray is the unit's array index of xsd:string.
template <int StringArray>
inline constexpr Field lite_album_metadata_fields[] = {
    {"albumArt162x162Url", Kind::String, offsetof(LiteAlbumMetadata, albumArt162x162Url)},
    {"albumId", Kind::String, offsetof(LiteAlbumMetadata, albumId)},
    {"albumType", Kind::OptInt, offsetof(LiteAlbumMetadata, albumType)},
    {"compilation", Kind::OptBoolean, offsetof(LiteAlbumMetadata, compilation)},
    {"displayName", Kind::String, offsetof(LiteAlbumMetadata, displayName)},
    {"displayableAlbumTypes", Kind::Array, offsetof(LiteAlbumMetadata, displayableAlbumTypes), StringArray},
    {"name", Kind::String, offsetof(LiteAlbumMetadata, name)},
    {"parentalAuthority", Kind::OptBoolean, offsetof(LiteAlbumMetadata, parentalAuthority)},
    {"primaryArtistDisplayName", Kind::String, offsetof(LiteAlbumMetadata, primaryArtistDisplayName)},
    {"primaryArtistId", Kind::String, offsetof(LiteAlbumMetadata, primaryArtistId)},
    {"primaryStyle", Kind::String, offsetof(LiteAlbumMetadata, primaryStyle)},
    {"releaseYear", Kind::OptInt, offsetof(LiteAlbumMetadata, releaseYear)},
    {"rightFlags", Kind::OptLong, offsetof(LiteAlbumMetadata, rightFlags)},
    {"shortcut", Kind::String, offsetof(LiteAlbumMetadata, shortcut)},
};

// Each kind has to fit the member's storage, since the codec gets only the offset and the kind:
// String for a char pointer, OptLong for a pointer to a 64-bit integer. No row nests an array, so
// no unit index is needed and one table serves every unit.
inline constexpr Field lite_artist_metadata_fields[] = {
    {"artistId", Kind::String, offsetof(LiteArtistMetadata, artistId)},
    {"name", Kind::String, offsetof(LiteArtistMetadata, name)},
    {"rightFlags", Kind::OptLong, offsetof(LiteArtistMetadata, rightFlags)},
    {"shortcut", Kind::String, offsetof(LiteArtistMetadata, shortcut)},
};

// subGenreCount is Int, not OptInt, because the struct holds the number itself. With OptInt the
// codec would take the count's bytes for a pointer.
inline constexpr Field lite_genre_metadata_fields[] = {
    {"abbreviation", Kind::String, offsetof(LiteGenreMetadata, abbreviation)},
    {"displayName", Kind::String, offsetof(LiteGenreMetadata, displayName)},
    {"genreId", Kind::String, offsetof(LiteGenreMetadata, genreId)},
    {"name", Kind::String, offsetof(LiteGenreMetadata, name)},
    {"rightFlags", Kind::OptLong, offsetof(LiteGenreMetadata, rightFlags)},
    {"subGenreCount", Kind::Int, offsetof(LiteGenreMetadata, subGenreCount)},
};

// Rows follow the wire order in which a record is written, here the ASCII order of the names; a
// new row belongs at its sorted place, as does its struct member. Reading matches children by
// name, so it does not depend on this order.
inline constexpr Field lite_playlist_metadata_fields[] = {
    {"createdDate", Kind::OptDateTime, offsetof(LitePlaylistMetadata, createdDate)},
    {"lastModifiedDate", Kind::OptDateTime, offsetof(LitePlaylistMetadata, lastModifiedDate)},
    {"name", Kind::String, offsetof(LitePlaylistMetadata, name)},
    {"playlistId", Kind::String, offsetof(LitePlaylistMetadata, playlistId)},
    {"rightFlags", Kind::OptLong, offsetof(LitePlaylistMetadata, rightFlags)},
    {"type", Kind::String, offsetof(LitePlaylistMetadata, type)},
};

// freeStation is held in place and so has no null state: it is written even when false, while a
// null rightFlags writes nothing.
inline constexpr Field lite_station_metadata_fields[] = {
    {"freeStation", Kind::Boolean, offsetof(LiteStationMetadata, freeStation)},
    {"name", Kind::String, offsetof(LiteStationMetadata, name)},
    {"rightFlags", Kind::OptLong, offsetof(LiteStationMetadata, rightFlags)},
    {"stationId", Kind::String, offsetof(LiteStationMetadata, stationId)},
    {"type", Kind::String, offsetof(LiteStationMetadata, type)},
};

// start is optional, so a null pointer (no start given) stays distinct from a start of 0.
inline constexpr Field alpha_index_position_fields[] = {
    {"letter", Kind::String, offsetof(AlphaIndexPosition, letter)},
    {"start", Kind::OptInt, offsetof(AlphaIndexPosition, start)},
};

// AlphaIndex; PositionArray is the unit's array index of AlphaIndexPosition.
template <int PositionArray>
inline constexpr Field alpha_index_fields[] = {
    {"positions", Kind::Array, offsetof(AlphaIndex, positions), PositionArray},
    {"sortedByProperty", Kind::String, offsetof(AlphaIndex, sortedByProperty)},
};

// Sublist; AnyArray is the unit's array index of the untyped array.
template <int AnyArray>
inline constexpr Field sublist_fields[] = {
    {"data", Kind::Array, offsetof(Sublist, data), AnyArray},
    {"fullArraySize", Kind::Int, offsetof(Sublist, fullArraySize)},
    {"rangeSize", Kind::Int, offsetof(Sublist, rangeSize)},
    {"rangeStart", Kind::Int, offsetof(Sublist, rangeStart)},
};

// The rows of a paged list: the Sublist rows, then the row of its item array.
template <int AnyArray>
constexpr std::array<Field, 5> paged_list_fields(Field items) {
  // A one-element array lets join_fields deduce M as 1. With N as 4 the result has the five rows
  // the return type names; another row in sublist_fields would stop this compiling until that 5 is
  // changed too.
  const Field own[] = {items};
  // The Sublist offsets are reused here for a different struct. That holds only while the
  // starts_with_sublist assertions in catalogue_records.h cover each list that uses these rows.
  return join_fields(sublist_fields<AnyArray>, own);
}

// Both indices are plain ints, so swapping them compiles but describes the wrong arrays: <3, 7>
// puts 3 in the data row and 7 in the albums row. albums comes after data despite its name,
// because the base's members go first on the wire and sorting applies within each level.
template <int AnyArray, int AlbumArray>
inline constexpr std::array lite_album_metadata_list_fields =
    paged_list_fields<AnyArray>({"albums", Kind::Array, offsetof(LiteAlbumMetadataList, albums), AlbumArray});
// ArtistArray has to be the index of the unit's array whose items are LiteArtistMetadata, to fit
// the member's type; the compiler cannot check this.
template <int AnyArray, int ArtistArray>
inline constexpr std::array lite_artist_metadata_list_fields =
    paged_list_fields<AnyArray>({"artists", Kind::Array, offsetof(LiteArtistMetadataList, artists), ArtistArray});
// Each pair of indices makes its own table, so units that number their arrays differently do not
// disturb one another.
template <int AnyArray, int PlaylistArray>
inline constexpr std::array lite_playlist_metadata_list_fields = paged_list_fields<AnyArray>(
    {"playlists", Kind::Array, offsetof(LitePlaylistMetadataList, playlists), PlaylistArray});
template <int AnyArray, int StationArray>
inline constexpr std::array lite_station_metadata_list_fields =
    paged_list_fields<AnyArray>({"stations", Kind::Array, offsetof(LiteStationMetadataList, stations), StationArray});
template <int AnyArray, int TrackArray>
inline constexpr std::array lite_track_metadata_list_fields =
    paged_list_fields<AnyArray>({"tracks", Kind::Array, offsetof(LiteTrackMetadataList, tracks), TrackArray});

// Record table rows for a unit whose prefixes give the qualified names passed in.

template <int StringArray>
constexpr RecordType lite_album_metadata_record(const char *qname) {
  return {qname, sizeof(LiteAlbumMetadata), lite_album_metadata_fields<StringArray>};
}
// Not a template, because the artist rows hold no array index; only the qualified name differs
// between units.
constexpr RecordType lite_artist_metadata_record(const char *qname) {
  return {qname, sizeof(LiteArtistMetadata), lite_artist_metadata_fields};
}
constexpr RecordType lite_genre_metadata_record(const char *qname) {
  return {qname, sizeof(LiteGenreMetadata), lite_genre_metadata_fields};
}
constexpr RecordType lite_playlist_metadata_record(const char *qname) {
  return {qname, sizeof(LitePlaylistMetadata), lite_playlist_metadata_fields};
}
constexpr RecordType lite_station_metadata_record(const char *qname) {
  return {qname, sizeof(LiteStationMetadata), lite_station_metadata_fields};
}
constexpr RecordType alpha_index_position_record(const char *qname) {
  return {qname, sizeof(AlphaIndexPosition), alpha_index_position_fields};
}
// PositionArray refers to an array of the records that alpha_index_position_record describes, so a
// unit using this row needs that record and its array in its tables as well.
template <int PositionArray>
constexpr RecordType alpha_index_record(const char *qname) {
  return {qname, sizeof(AlphaIndex), alpha_index_fields<PositionArray>};
}
template <int AnyArray>
constexpr RecordType sublist_record(const char *qname) {
  return {qname, sizeof(Sublist), sublist_fields<AnyArray>};
}
// The size is that of the whole derived struct. Sublist's size would leave out the albums pointer,
// which the last row reads and writes past the base's members.
template <int AnyArray, int AlbumArray>
constexpr RecordType lite_album_metadata_list_record(const char *qname) {
  return {qname, sizeof(LiteAlbumMetadataList), lite_album_metadata_list_fields<AnyArray, AlbumArray>};
}
template <int AnyArray, int ArtistArray>
constexpr RecordType lite_artist_metadata_list_record(const char *qname) {
  return {qname, sizeof(LiteArtistMetadataList), lite_artist_metadata_list_fields<AnyArray, ArtistArray>};
}
template <int AnyArray, int PlaylistArray>
constexpr RecordType lite_playlist_metadata_list_record(const char *qname) {
  return {qname, sizeof(LitePlaylistMetadataList), lite_playlist_metadata_list_fields<AnyArray, PlaylistArray>};
}
template <int AnyArray, int StationArray>
constexpr RecordType lite_station_metadata_list_record(const char *qname) {
  return {qname, sizeof(LiteStationMetadataList), lite_station_metadata_list_fields<AnyArray, StationArray>};
}
// The indices cannot be deduced from the name, so the caller spells them out, AnyArray first, as
// in lite_track_metadata_list_record<3, 8>(qname).
template <int AnyArray, int TrackArray>
constexpr RecordType lite_track_metadata_list_record(const char *qname) {
  return {qname, sizeof(LiteTrackMetadataList), lite_track_metadata_list_fields<AnyArray, TrackArray>};
}

// Array table row of the untyped array: a plain element of literal "item" children.
inline constexpr ArrayType any_type_array{"xsd:anyType", ItemKind::Literal};

}  // namespace tunelark::soap
