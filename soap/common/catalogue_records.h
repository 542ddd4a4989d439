// Catalogue records shared by the metadata, library and search units: the lite records, the
// alphabetic index, the paged lists and the arrays they hold. One C++ struct per record; each
// unit names it in its own namespaces through aliases and gives it its own QName in its tables.
// Members stand in wire order (ASCII order of the element names within each level).
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <type_traits>

#include "soap/common/records.h"

// SOAP-encoded array of records of type T: item pointers (an item may be null), then the count.
template <class T>
struct ArrayOf {
  T **__ptr;
  int __size;
};

// The untyped array (xsd:anyType items): each item the literal XML of one child element, or null.
struct ArrayOf_xsd__anyType {
  char **__ptr;
  int __size;
};

// Short description of an album.
struct LiteAlbumMetadata {
  char *albumArt162x162Url;
  char *albumId;
  int *albumType;
  xsd__boolean *compilation;
  char *displayName;
  ArrayOf_xsd__string *displayableAlbumTypes;
  char *name;
  xsd__boolean *parentalAuthority;
  char *primaryArtistDisplayName;
  char *primaryArtistId;
  char *primaryStyle;
  int *releaseYear;
  std::int64_t *rightFlags;
  char *shortcut;
};

// Short description of an artist.
struct LiteArtistMetadata {
  char *artistId;
  char *name;
  std::int64_t *rightFlags;
  char *shortcut;
};

// Short description of a genre; subGenreCount is always on the wire.
struct LiteGenreMetadata {
  char *abbreviation;
  char *displayName;
  char *genreId;
  char *name;
  std::int64_t *rightFlags;
  int subGenreCount;
};

// Short description of a playlist.
struct LitePlaylistMetadata {
  std::time_t *createdDate;
  std::time_t *lastModifiedDate;
  char *name;
  char *playlistId;
  std::int64_t *rightFlags;
  char *type;
};

// Short description of a radio station; freeStation is always on the wire.
struct LiteStationMetadata {
  xsd__boolean freeStation;
  char *name;
  std::int64_t *rightFlags;
  char *stationId;
  char *type;
};

// Where the entries of one letter start in a sorted list.
struct AlphaIndexPosition {
  char *letter;
  int *start;
};

// Alphabetic index of a list: one position per letter.
struct AlphaIndex {
  ArrayOf<AlphaIndexPosition> *positions;
  char *sortedByProperty;
};

// Base of the paged lists (paged-list namespace): one range of a longer list.
struct Sublist {
  ArrayOf_xsd__anyType *data;
  int fullArraySize;
  int rangeSize;
  int rangeStart;
};

// The paged lists: the Sublist members first, then the items of the range.
struct LiteAlbumMetadataList {
  ArrayOf_xsd__anyType *data;
  int fullArraySize;
  int rangeSize;
  int rangeStart;
  ArrayOf<LiteAlbumMetadata> *albums;
};

struct LiteArtistMetadataList {
  ArrayOf_xsd__anyType *data;
  int fullArraySize;
  int rangeSize;
  int rangeStart;
  ArrayOf<LiteArtistMetadata> *artists;
};

struct LitePlaylistMetadataList {
  ArrayOf_xsd__anyType *data;
  int fullArraySize;
  int rangeSize;
  int rangeStart;
  ArrayOf<LitePlaylistMetadata> *playlists;
};

struct LiteStationMetadataList {
  ArrayOf_xsd__anyType *data;
  int fullArraySize;
  int rangeSize;
  int rangeStart;
  ArrayOf<LiteStationMetadata> *stations;
};

struct LiteTrackMetadataList {
  ArrayOf_xsd__anyType *data;
  int fullArraySize;
  int rangeSize;
  int rangeStart;
  ArrayOf<LiteTrackMetadata> *tracks;
};

namespace tunelark::soap {

// True when record L starts with the members of Sublist at Sublist's offsets, so that Sublist's
// field rows describe its leading part.
template <class L>
constexpr bool starts_with_sublist() {
  return std::is_standard_layout_v<L> && offsetof(L, data) == offsetof(Sublist, data) &&
         offsetof(L, fullArraySize) == offsetof(Sublist, fullArraySize) &&
         offsetof(L, rangeSize) == offsetof(Sublist, rangeSize) &&
         offsetof(L, rangeStart) == offsetof(Sublist, rangeStart);
}

}  // namespace tunelark::soap

static_assert(std::is_standard_layout_v<ArrayOf<LiteTrackMetadata>> && std::is_standard_layout_v<ArrayOf_xsd__anyType>);
static_assert(std::is_standard_layout_v<LiteAlbumMetadata> && std::is_standard_layout_v<LiteArtistMetadata> &&
              std::is_standard_layout_v<LiteGenreMetadata> && std::is_standard_layout_v<LitePlaylistMetadata> &&
              std::is_standard_layout_v<LiteStationMetadata> && std::is_standard_layout_v<AlphaIndexPosition> &&
              std::is_standard_layout_v<AlphaIndex> && std::is_standard_layout_v<Sublist>);
static_assert(tunelark::soap::starts_with_sublist<LiteAlbumMetadataList>() &&
              tunelark::soap::starts_with_sublist<LiteArtistMetadataList>() &&
              tunelark::soap::starts_with_sublist<LitePlaylistMetadataList>() &&
              tunelark::soap::starts_with_sublist<LiteStationMetadataList>() &&
              tunelark::soap::starts_with_sublist<LiteTrackMetadataList>());
