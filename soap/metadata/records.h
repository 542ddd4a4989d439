// Records of the metadata service: the catalogue records it shares with the library and search
// services under its own prefixes (TunelarkDirectMetadata2: common types, TunelarkDirectMetadata3:
// paged lists), the records only it returns, the Apache map (TunelarkDirectMetadata4) and the
// array records. Members stand in wire order: the base's members first, then the record's own,
// each level in the ASCII order of the element names.
#pragma once

#include <cstdint>
#include <ctime>
#include <type_traits>

#include "soap/common/catalogue_records.h"
#include "soap/common/records.h"

// Shared records under the metadata service's prefixes.
using TunelarkDirectMetadata2__Money = Money;
using TunelarkDirectMetadata2__LiteTrackMetadata = LiteTrackMetadata;
using TunelarkDirectMetadata2__LiteAlbumMetadata = LiteAlbumMetadata;
using TunelarkDirectMetadata2__LiteArtistMetadata = LiteArtistMetadata;
using TunelarkDirectMetadata2__LiteGenreMetadata = LiteGenreMetadata;
using TunelarkDirectMetadata2__LitePlaylistMetadata = LitePlaylistMetadata;
using TunelarkDirectMetadata2__LiteStationMetadata = LiteStationMetadata;
using TunelarkDirectMetadata2__AlphaIndexPosition = AlphaIndexPosition;
using TunelarkDirectMetadata2__AlphaIndex = AlphaIndex;
using TunelarkDirectMetadata3__Sublist = Sublist;
using TunelarkDirectMetadata3__LiteAlbumMetadataList = LiteAlbumMetadataList;
using TunelarkDirectMetadata3__LiteArtistMetadataList = LiteArtistMetadataList;
using TunelarkDirectMetadata3__LitePlaylistMetadataList = LitePlaylistMetadataList;
using TunelarkDirectMetadata3__LiteStationMetadataList = LiteStationMetadataList;
using TunelarkDirectMetadata3__LiteTrackMetadataList = LiteTrackMetadataList;
using TunelarkDirectMetadataArrayOf_xsd_anyType = ArrayOf_xsd__anyType;

// Full description of a track: the LiteTrackMetadata members, then its album, blurbs and artist.
struct TunelarkDirectMetadata2__TrackMetadata {
  char *albumId;
  char *artistId;
  int *discIndex;
  char *displayAlbumName;
  char *displayArtistName;
  char *genreId;
  char *name;
  int *playbackSeconds;
  Money *price;
  std::int64_t *rightFlags;
  char *trackId;
  int *trackIndex;
  LiteAlbumMetadata *albumMetadata;
  ArrayOf_xsd__string *blurbs;
  LiteArtistMetadata *primaryArtistMetadata;
};

// Full description of an album: the LiteAlbumMetadata members, then its details and tracks.
struct TunelarkDirectMetadata2__AlbumMetadata {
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
  char *albumArt70x70Url;
  char *copyright;
  char *label;
  ArrayOf_xsd__string *nonDisplayableAlbumTypes;
  Money *price;
  LiteArtistMetadata *primaryArtist;
  ArrayOf<LiteTrackMetadata> *trackMetadatas;
  char *upccode;
};

// Full description of an artist: the LiteArtistMetadata members, then albums, station, biography
// and genres.
struct TunelarkDirectMetadata2__ArtistMetadata {
  char *artistId;
  char *name;
  std::int64_t *rightFlags;
  char *shortcut;
  ArrayOf<LiteAlbumMetadata> *albums;
  LiteStationMetadata *artistStation;
  char *bio;
  char *bioAuthor;
  char *blurb;
  ArrayOf<LiteGenreMetadata> *genres;
};

// Full description of a genre: the LiteGenreMetadata members, then its place in the genre tree.
struct TunelarkDirectMetadata2__GenreMetadata {
  char *abbreviation;
  char *displayName;
  char *genreId;
  char *name;
  std::int64_t *rightFlags;
  int subGenreCount;
  ArrayOf<LiteGenreMetadata> *childGenres;
  char *description;
  ArrayOf<LiteGenreMetadata> *parentGenres;
  LiteGenreMetadata *primaryParentGenre;
};

// Full description of a playlist: the LitePlaylistMetadata members, then its tracks.
struct TunelarkDirectMetadata2__PlaylistMetadata {
  std::time_t *createdDate;
  std::time_t *lastModifiedDate;
  char *name;
  char *playlistId;
  std::int64_t *rightFlags;
  char *type;
  ArrayOf<LiteTrackMetadata> *trackMetadatas;
};

// A radio station: the fields of LiteStationMetadata under a type name of its own.
struct TunelarkDirectMetadata2__StationMetadata {
  xsd__boolean freeStation;
  char *name;
  std::int64_t *rightFlags;
  char *stationId;
  char *type;
};

// The three station kinds: the StationMetadata members, then their own. Read only as trailing
// elements placed by their own type.
struct TunelarkDirectMetadata2__ProgrammedStationMetadata {
  xsd__boolean freeStation;
  char *name;
  std::int64_t *rightFlags;
  char *stationId;
  char *type;
  char *authorName;
  char *blurb;
  char *description;
  char *tagline;
};

struct TunelarkDirectMetadata2__InternetStationMetadata {
  xsd__boolean freeStation;
  char *name;
  std::int64_t *rightFlags;
  char *stationId;
  char *type;
  char *callLetters;
  char *city;
  char *longDescription;
  char *radioFrequency;
  char *shortDescription;
  char *url;
};

struct TunelarkDirectMetadata2__ArtistStationMetadata {
  xsd__boolean freeStation;
  char *name;
  std::int64_t *rightFlags;
  char *stationId;
  char *type;
  ArrayOf<LiteArtistMetadata> *artists;
  xsd__boolean singleArtistStation;
};

// A review of an album.
struct TunelarkDirectMetadata2__AlbumReviewMetadata {
  char *author;
  char *blurb;
  int *blurbSize;
  char *detail;
  int *detailSize;
  std::time_t *publishDate;
  char *title;
};

// One image: its address, size and format.
struct TunelarkDirectMetadata2__ImageMetadata {
  char *copyright;
  int height;
  char *imageFormat;
  char *imageId;
  char *title;
  char *url;
  int width;
};

// One picture in three sizes.
struct TunelarkDirectMetadata2__ImageSetMetadata {
  TunelarkDirectMetadata2__ImageMetadata *largeImage;
  TunelarkDirectMetadata2__ImageMetadata *mediumImage;
  TunelarkDirectMetadata2__ImageMetadata *thumbImage;
};

// An artist's picture gallery.
struct TunelarkDirectMetadata2__GalleryMetadata {
  char *headline;
  ArrayOf<TunelarkDirectMetadata2__ImageSetMetadata> *images;
  char *title;
};

// The images of one album or artist.
struct TunelarkDirectMetadata2__ContentImageMetadata {
  char *contentId;
  ArrayOf<TunelarkDirectMetadata2__ImageMetadata> *imageMetadata;
};

// The images of one station.
struct TunelarkDirectMetadata2__StationImageMetadata {
  char *stationId;
  ArrayOf<TunelarkDirectMetadata2__ImageMetadata> *stationImages;
};

// The artists related to one artist, by relation.
struct TunelarkDirectMetadata2__AffiliatedArtists {
  ArrayOf<LiteArtistMetadata> *contemporaryArtists;
  ArrayOf<LiteArtistMetadata> *followingArtists;
  ArrayOf<LiteArtistMetadata> *influencingArtists;
  ArrayOf<LiteArtistMetadata> *relatedProjects;
};

// Paged list of full station records.
struct TunelarkDirectMetadata3__StationMetadataList {
  ArrayOf_xsd__anyType *data;
  int fullArraySize;
  int rangeSize;
  int rangeStart;
  ArrayOf<TunelarkDirectMetadata2__StationMetadata> *stations;
};

// One entry of the Apache map: key and value as literal XML.
struct TunelarkDirectMetadata4__mapItem {
  char *key;
  char *value;
};

// The Apache map: the count first, then the entries held in place (the run of "item" children).
struct TunelarkDirectMetadata4__Map {
  int __size;
  TunelarkDirectMetadata4__mapItem *__ptr;
};

// Array records under the metadata service's names.
using ArrayOf_TunelarkDirectMetadata2__AlbumMetadata = ArrayOf<TunelarkDirectMetadata2__AlbumMetadata>;
using ArrayOf_TunelarkDirectMetadata2__AlbumReviewMetadata = ArrayOf<TunelarkDirectMetadata2__AlbumReviewMetadata>;
using ArrayOf_TunelarkDirectMetadata2__AlphaIndexPosition = ArrayOf<AlphaIndexPosition>;
using ArrayOf_TunelarkDirectMetadata2__ArtistMetadata = ArrayOf<TunelarkDirectMetadata2__ArtistMetadata>;
using ArrayOf_TunelarkDirectMetadata2__ContentImageMetadata = ArrayOf<TunelarkDirectMetadata2__ContentImageMetadata>;
using ArrayOf_TunelarkDirectMetadata2__ImageMetadata = ArrayOf<TunelarkDirectMetadata2__ImageMetadata>;
using ArrayOf_TunelarkDirectMetadata2__ImageSetMetadata = ArrayOf<TunelarkDirectMetadata2__ImageSetMetadata>;
using ArrayOf_TunelarkDirectMetadata2__LiteAlbumMetadata = ArrayOf<LiteAlbumMetadata>;
using ArrayOf_TunelarkDirectMetadata2__LiteArtistMetadata = ArrayOf<LiteArtistMetadata>;
using ArrayOf_TunelarkDirectMetadata2__LiteGenreMetadata = ArrayOf<LiteGenreMetadata>;
using ArrayOf_TunelarkDirectMetadata2__LitePlaylistMetadata = ArrayOf<LitePlaylistMetadata>;
using ArrayOf_TunelarkDirectMetadata2__LiteStationMetadata = ArrayOf<LiteStationMetadata>;
using ArrayOf_TunelarkDirectMetadata2__LiteTrackMetadata = ArrayOf<LiteTrackMetadata>;
using ArrayOf_TunelarkDirectMetadata2__PlaylistMetadata = ArrayOf<TunelarkDirectMetadata2__PlaylistMetadata>;
using ArrayOf_TunelarkDirectMetadata2__StationMetadata = ArrayOf<TunelarkDirectMetadata2__StationMetadata>;
using ArrayOf_TunelarkDirectMetadata2__TrackMetadata = ArrayOf<TunelarkDirectMetadata2__TrackMetadata>;

// A derived record keeps its base's members at the base's offsets: the base's last member is a
// corresponding member of both, so every member before it is too.
// (g++ checks this; clang 14's library lacks the traits, and the fuzz build uses clang.)
#ifdef __cpp_lib_is_layout_compatible
static_assert(std::is_corresponding_member(&TunelarkDirectMetadata2__TrackMetadata::trackIndex,
                                           &LiteTrackMetadata::trackIndex));
static_assert(std::is_corresponding_member(&TunelarkDirectMetadata2__AlbumMetadata::shortcut,
                                           &LiteAlbumMetadata::shortcut));
static_assert(std::is_corresponding_member(&TunelarkDirectMetadata2__ArtistMetadata::shortcut,
                                           &LiteArtistMetadata::shortcut));
static_assert(std::is_corresponding_member(&TunelarkDirectMetadata2__GenreMetadata::subGenreCount,
                                           &LiteGenreMetadata::subGenreCount));
static_assert(std::is_corresponding_member(&TunelarkDirectMetadata2__PlaylistMetadata::type,
                                           &LitePlaylistMetadata::type));
static_assert(std::is_layout_compatible_v<TunelarkDirectMetadata2__StationMetadata, LiteStationMetadata>);
static_assert(std::is_corresponding_member(&TunelarkDirectMetadata2__ProgrammedStationMetadata::type,
                                           &LiteStationMetadata::type));
static_assert(std::is_corresponding_member(&TunelarkDirectMetadata2__InternetStationMetadata::type,
                                           &LiteStationMetadata::type));
static_assert(std::is_corresponding_member(&TunelarkDirectMetadata2__ArtistStationMetadata::type,
                                           &LiteStationMetadata::type));
#endif
static_assert(tunelark::soap::starts_with_sublist<TunelarkDirectMetadata3__StationMetadataList>());
static_assert(std::is_standard_layout_v<TunelarkDirectMetadata2__AlbumReviewMetadata> &&
              std::is_standard_layout_v<TunelarkDirectMetadata2__ImageMetadata> &&
              std::is_standard_layout_v<TunelarkDirectMetadata2__ImageSetMetadata> &&
              std::is_standard_layout_v<TunelarkDirectMetadata2__GalleryMetadata> &&
              std::is_standard_layout_v<TunelarkDirectMetadata2__ContentImageMetadata> &&
              std::is_standard_layout_v<TunelarkDirectMetadata2__StationImageMetadata> &&
              std::is_standard_layout_v<TunelarkDirectMetadata2__AffiliatedArtists> &&
              std::is_standard_layout_v<TunelarkDirectMetadata4__mapItem> &&
              std::is_standard_layout_v<TunelarkDirectMetadata4__Map>);
