// The metadata service's operations, one row each, in the unit's order: the name, the result type
// and the parameters in wire order. Expanded with OP and the four parameter forms defined by the
// includer: TL_STRING (text, absent when null), TL_INT (int), TL_LONG (64-bit int) and TL_IDS (array
// of texts, absent when null). The result is a record, a paged list, an array record or, for
// getVersionString alone, a text.
#pragma once

// Holds the metadata service's operations as one list that metadata.h expands several times,
// giving the request structs, response structs, operation indices and call functions from the same
// rows. Row order fixes the indices: getTrack is 0 and getTracks is 1, so a row inserted in the
// middle renumbers those after it. Parameters stand side by side without commas because each form
// expands to a whole member declaration. Their order is part of the row and varies: getTrack puts
// developerKey before cobrandId, getGenre puts it last. Names in the second list must also appear
// in this one.
#define TUNELARK_METADATA_OPERATIONS(OP)                                                                               \
  OP(getTrack, TunelarkDirectMetadata2__TrackMetadata,                                                                 \
     TL_STRING(trackId) TL_STRING(developerKey) TL_STRING(cobrandId) TL_LONG(filterRightsKey))                         \
  OP(getTracks, ArrayOf_TunelarkDirectMetadata2__TrackMetadata,                                                        \
     TL_IDS(trackIds) TL_STRING(developerKey) TL_STRING(cobrandId) TL_LONG(filterRightsKey))                           \
  OP(getLiteTrack, TunelarkDirectMetadata2__LiteTrackMetadata,                                                         \
     TL_STRING(trackId) TL_STRING(developerKey) TL_STRING(cobrandId) TL_LONG(filterRightsKey))                         \
  OP(getLiteTracks, ArrayOf_TunelarkDirectMetadata2__LiteTrackMetadata,                                                \
     TL_IDS(trackIds) TL_STRING(developerKey) TL_STRING(cobrandId) TL_LONG(filterRightsKey))                           \
  OP(getTrackByAlbumTrackNames, TunelarkDirectMetadata2__TrackMetadata,                                                \
     TL_STRING(albumName) TL_STRING(trackName) TL_STRING(developerKey) TL_STRING(cobrandId) TL_LONG(filterRightsKey))  \
  OP(getTrackByArtistTrackNames, TunelarkDirectMetadata2__TrackMetadata,                                               \
     TL_STRING(artistName) TL_STRING(trackName) TL_STRING(developerKey) TL_STRING(cobrandId) TL_LONG(filterRightsKey)) \
  OP(getTrackByAlbumArtistTrackNames, TunelarkDirectMetadata2__TrackMetadata,                                          \
     TL_STRING(albumName) TL_STRING(artistName) TL_STRING(trackName) TL_STRING(developerKey) TL_STRING(cobrandId)      \
         TL_LONG(filterRightsKey))                                                                                     \
  OP(getTrackByAlbumArtistNamesTrackIndex, TunelarkDirectMetadata2__TrackMetadata,                                     \
     TL_STRING(albumName) TL_STRING(artistName) TL_INT(trackIndex) TL_STRING(developerKey) TL_STRING(cobrandId)        \
         TL_LONG(filterRightsKey))                                                                                     \
  OP(getAlbum, TunelarkDirectMetadata2__AlbumMetadata,                                                                 \
     TL_STRING(albumId) TL_STRING(developerKey) TL_STRING(cobrandId) TL_LONG(filterRightsKey))                         \
  OP(getAlbums, ArrayOf_TunelarkDirectMetadata2__AlbumMetadata,                                                        \
     TL_IDS(albumIds) TL_STRING(developerKey) TL_STRING(cobrandId) TL_LONG(filterRightsKey))                           \
  OP(getLiteAlbum, TunelarkDirectMetadata2__LiteAlbumMetadata,                                                         \
     TL_STRING(albumId) TL_STRING(developerKey) TL_STRING(cobrandId) TL_LONG(filterRightsKey))                         \
  OP(getLiteAlbums, ArrayOf_TunelarkDirectMetadata2__LiteAlbumMetadata,                                                \
     TL_IDS(albumIds) TL_STRING(developerKey) TL_STRING(cobrandId) TL_LONG(filterRightsKey))                           \
  OP(getArtist, TunelarkDirectMetadata2__ArtistMetadata,                                                               \
     TL_STRING(artistId) TL_STRING(developerKey) TL_STRING(cobrandId) TL_LONG(filterRightsKey))                        \
  OP(getArtists, ArrayOf_TunelarkDirectMetadata2__ArtistMetadata,                                                      \
     TL_IDS(artistIds) TL_STRING(developerKey) TL_STRING(cobrandId) TL_LONG(filterRightsKey))                          \
  OP(getLiteArtist, TunelarkDirectMetadata2__LiteArtistMetadata,                                                       \
     TL_STRING(artistId) TL_STRING(developerKey) TL_STRING(cobrandId) TL_LONG(filterRightsKey))                        \
  OP(getLiteArtists, ArrayOf_TunelarkDirectMetadata2__LiteArtistMetadata,                                              \
     TL_IDS(artistIds) TL_STRING(developerKey) TL_STRING(cobrandId) TL_LONG(filterRightsKey))                          \
  OP(getArtistByName, TunelarkDirectMetadata2__ArtistMetadata,                                                         \
     TL_STRING(name) TL_STRING(developerKey) TL_STRING(cobrandId) TL_LONG(filterRightsKey))                            \
  OP(getGenre, TunelarkDirectMetadata2__GenreMetadata,                                                                 \
     TL_STRING(genreId) TL_STRING(cobrandId) TL_LONG(filterRightsKey) TL_STRING(developerKey))                         \
  OP(getRootGenre, TunelarkDirectMetadata2__GenreMetadata,                                                             \
     TL_STRING(cobrandId) TL_LONG(filterRightsKey) TL_STRING(developerKey))                                            \
  OP(getHotGenres, ArrayOf_TunelarkDirectMetadata2__LiteGenreMetadata,                                                 \
     TL_STRING(cobrandId) TL_LONG(filterRightsKey) TL_STRING(developerKey))                                            \
  OP(getPrimaryGenreForArtist, TunelarkDirectMetadata2__GenreMetadata,                                                 \
     TL_STRING(artistId) TL_STRING(cobrandId) TL_LONG(filterRightsKey) TL_STRING(developerKey))                        \
  OP(getPrimaryGenreForAlbum, TunelarkDirectMetadata2__GenreMetadata,                                                  \
     TL_STRING(albumId) TL_STRING(cobrandId) TL_LONG(filterRightsKey) TL_STRING(developerKey))                         \
  OP(getVersionString, char *, TL_STRING(developerKey))                                                                \
  OP(getRightsDescription, ArrayOf_xsd__string, TL_LONG(rightsFlags) TL_STRING(developerKey))                          \
  OP(getRightsFlagsKey, TunelarkDirectMetadata4__Map, TL_STRING(developerKey))                                         \
  OP(getAlbumReview, ArrayOf_TunelarkDirectMetadata2__AlbumReviewMetadata,                                             \
     TL_STRING(albumId) TL_STRING(developerKey) TL_STRING(cobrandId))                                                  \
  OP(getSimilarAlbumsForAlbum, TunelarkDirectMetadata3__LiteAlbumMetadataList,                                         \
     TL_STRING(albumId) TL_INT(start) TL_INT(end) TL_STRING(developerKey) TL_STRING(cobrandId)                         \
         TL_LONG(filterRightsKey))                                                                                     \
  OP(getAllSimilarAlbumsForAlbum, TunelarkDirectMetadata3__LiteAlbumMetadataList,                                      \
     TL_STRING(albumId) TL_STRING(developerKey) TL_STRING(cobrandId) TL_LONG(filterRightsKey))                         \
  OP(getExclusiveAlbums, TunelarkDirectMetadata3__LiteAlbumMetadataList,                                               \
     TL_INT(start) TL_INT(end) TL_STRING(cobrandId) TL_LONG(filterRightsKey) TL_STRING(developerKey))                  \
  OP(getAllExclusiveAlbums, TunelarkDirectMetadata3__LiteAlbumMetadataList,                                            \
     TL_STRING(cobrandId) TL_LONG(filterRightsKey) TL_STRING(developerKey))                                            \
  OP(getKeyAlbumsForGenre, TunelarkDirectMetadata3__LiteAlbumMetadataList,                                             \
     TL_STRING(genreId) TL_INT(start) TL_INT(end) TL_STRING(cobrandId) TL_LONG(filterRightsKey)                        \
         TL_STRING(developerKey))                                                                                      \
  OP(getAllKeyAlbumsForGenre, TunelarkDirectMetadata3__LiteAlbumMetadataList,                                          \
     TL_STRING(genreId) TL_STRING(cobrandId) TL_LONG(filterRightsKey) TL_STRING(developerKey))                         \
  OP(getAlbumsJustAdded, TunelarkDirectMetadata3__LiteAlbumMetadataList,                                               \
     TL_INT(start) TL_INT(end) TL_STRING(cobrandId) TL_LONG(filterRightsKey) TL_STRING(developerKey))                  \
  OP(getAllAlbumsJustAdded, TunelarkDirectMetadata3__LiteAlbumMetadataList,                                            \
     TL_STRING(cobrandId) TL_LONG(filterRightsKey) TL_STRING(developerKey))                                            \
  OP(getIndexOfAllAlbumsJustAdded, TunelarkDirectMetadata2__AlphaIndex,                                                \
     TL_STRING(cobrandId) TL_LONG(filterRightsKey) TL_STRING(developerKey))                                            \
  OP(getAlbumsJustAddedForGenre, TunelarkDirectMetadata3__LiteAlbumMetadataList,                                       \
     TL_STRING(genreId) TL_INT(start) TL_INT(end) TL_STRING(cobrandId) TL_LONG(filterRightsKey)                        \
         TL_STRING(developerKey))                                                                                      \
  OP(getAllAlbumsJustAddedForGenre, TunelarkDirectMetadata3__LiteAlbumMetadataList,                                    \
     TL_STRING(genreId) TL_STRING(cobrandId) TL_LONG(filterRightsKey) TL_STRING(developerKey))                         \
  OP(getIndexOfAllAlbumsJustAddedForGenre, TunelarkDirectMetadata2__AlphaIndex,                                        \
     TL_STRING(genreId) TL_STRING(cobrandId) TL_LONG(filterRightsKey) TL_STRING(developerKey))                         \
  OP(getNewReleases, TunelarkDirectMetadata3__LiteAlbumMetadataList,                                                   \
     TL_INT(start) TL_INT(end) TL_STRING(cobrandId) TL_LONG(filterRightsKey) TL_STRING(developerKey))                  \
  OP(getAllNewReleases, TunelarkDirectMetadata3__LiteAlbumMetadataList,                                                \
     TL_STRING(cobrandId) TL_LONG(filterRightsKey) TL_STRING(developerKey))                                            \
  OP(getNewReleasesForGenre, TunelarkDirectMetadata3__LiteAlbumMetadataList,                                           \
     TL_STRING(genreId) TL_INT(start) TL_INT(end) TL_STRING(cobrandId) TL_LONG(filterRightsKey)                        \
         TL_STRING(developerKey))                                                                                      \
  OP(getAllNewReleasesForGenre, TunelarkDirectMetadata3__LiteAlbumMetadataList,                                        \
     TL_STRING(genreId) TL_STRING(cobrandId) TL_LONG(filterRightsKey) TL_STRING(developerKey))                         \
  OP(getNewReleasesForArtist, TunelarkDirectMetadata3__LiteAlbumMetadataList,                                          \
     TL_STRING(artistId) TL_INT(start) TL_INT(end) TL_STRING(cobrandId) TL_LONG(filterRightsKey)                       \
         TL_STRING(developerKey))                                                                                      \
  OP(getAllNewReleasesForArtist, TunelarkDirectMetadata3__LiteAlbumMetadataList,                                       \
     TL_STRING(artistId) TL_STRING(cobrandId) TL_LONG(filterRightsKey) TL_STRING(developerKey))                        \
  OP(getImageForAlbum, TunelarkDirectMetadata2__ImageMetadata,                                                         \
     TL_STRING(albumId) TL_STRING(imageCategoryId) TL_STRING(developerKey) TL_STRING(cobrandId))                       \
  OP(getImageForAlbums, ArrayOf_TunelarkDirectMetadata2__ContentImageMetadata,                                         \
     TL_IDS(albumIds) TL_STRING(imageCategoryId) TL_STRING(developerKey) TL_STRING(cobrandId))                         \
  OP(getImagesForAlbum, ArrayOf_TunelarkDirectMetadata2__ImageMetadata,                                                \
     TL_STRING(albumId) TL_STRING(developerKey) TL_STRING(cobrandId))                                                  \
  OP(getImagesForAlbums, ArrayOf_TunelarkDirectMetadata2__ContentImageMetadata,                                        \
     TL_IDS(albumIds) TL_STRING(developerKey) TL_STRING(cobrandId))                                                    \
  OP(getAffiliatedArtists, TunelarkDirectMetadata2__AffiliatedArtists, TL_STRING(artistId) TL_STRING(developerKey))    \
  OP(getHotArtists, ArrayOf_TunelarkDirectMetadata2__LiteArtistMetadata,                                               \
     TL_STRING(cobrandId) TL_LONG(filterRightsKey) TL_STRING(developerKey))                                            \
  OP(getKeyArtistsForGenre, TunelarkDirectMetadata3__LiteArtistMetadataList,                                           \
     TL_STRING(genreId) TL_INT(start) TL_INT(end) TL_STRING(cobrandId) TL_LONG(filterRightsKey)                        \
         TL_STRING(developerKey))                                                                                      \
  OP(getAllKeyArtistsForGenre, TunelarkDirectMetadata3__LiteArtistMetadataList,                                        \
     TL_STRING(genreId) TL_STRING(cobrandId) TL_LONG(filterRightsKey) TL_STRING(developerKey))                         \
  OP(getArtistsForGenreByPriority, TunelarkDirectMetadata3__LiteArtistMetadataList,                                    \
     TL_STRING(genreId) TL_INT(priority) TL_INT(start) TL_INT(end) TL_STRING(developerKey) TL_STRING(cobrandId)        \
         TL_LONG(filterRightsKey))                                                                                     \
  OP(getIndexOfArtistsForGenreByPriority, TunelarkDirectMetadata2__AlphaIndex,                                         \
     TL_STRING(genreId) TL_INT(priority) TL_STRING(developerKey) TL_STRING(cobrandId) TL_LONG(filterRightsKey))        \
  OP(getArtistsForNewReleases, TunelarkDirectMetadata3__LiteArtistMetadataList,                                        \
     TL_INT(start) TL_INT(end) TL_STRING(cobrandId) TL_LONG(filterRightsKey) TL_STRING(developerKey))                  \
  OP(getAllArtistsForNewReleases, TunelarkDirectMetadata3__LiteArtistMetadataList,                                     \
     TL_STRING(cobrandId) TL_LONG(filterRightsKey) TL_STRING(developerKey))                                            \
  OP(getArtistsForStaffPicks, TunelarkDirectMetadata3__LiteArtistMetadataList,                                         \
     TL_INT(start) TL_INT(end) TL_STRING(cobrandId) TL_LONG(filterRightsKey) TL_STRING(developerKey))                  \
  OP(getAllArtistsForStaffPicks, TunelarkDirectMetadata3__LiteArtistMetadataList,                                      \
     TL_STRING(cobrandId) TL_LONG(filterRightsKey) TL_STRING(developerKey))                                            \
  OP(getStaffPicks, TunelarkDirectMetadata3__LiteAlbumMetadataList,                                                    \
     TL_INT(start) TL_INT(end) TL_STRING(cobrandId) TL_LONG(filterRightsKey) TL_STRING(developerKey))                  \
  OP(getAllStaffPicks, TunelarkDirectMetadata3__LiteAlbumMetadataList,                                                 \
     TL_STRING(cobrandId) TL_LONG(filterRightsKey) TL_STRING(developerKey))                                            \
  OP(getStaffPicksForArtist, TunelarkDirectMetadata3__LiteAlbumMetadataList,                                           \
     TL_STRING(artistId) TL_INT(start) TL_INT(end) TL_STRING(cobrandId) TL_LONG(filterRightsKey)                       \
         TL_STRING(developerKey))                                                                                      \
  OP(getAllStaffPicksForArtist, TunelarkDirectMetadata3__LiteAlbumMetadataList,                                        \
     TL_STRING(artistId) TL_STRING(cobrandId) TL_LONG(filterRightsKey) TL_STRING(developerKey))                        \
  OP(getStaffPicksForGenre, TunelarkDirectMetadata3__LiteAlbumMetadataList,                                            \
     TL_STRING(genreId) TL_INT(start) TL_INT(end) TL_STRING(cobrandId) TL_LONG(filterRightsKey)                        \
         TL_STRING(developerKey))                                                                                      \
  OP(getAllStaffPicksForGenre, TunelarkDirectMetadata3__LiteAlbumMetadataList,                                         \
     TL_STRING(genreId) TL_STRING(cobrandId) TL_LONG(filterRightsKey) TL_STRING(developerKey))                         \
  OP(getGalleryForArtist, TunelarkDirectMetadata2__GalleryMetadata,                                                    \
     TL_STRING(artistId) TL_STRING(developerKey) TL_STRING(cobrandId))                                                 \
  OP(getImageForArtist, TunelarkDirectMetadata2__ImageMetadata,                                                        \
     TL_STRING(artistId) TL_INT(height) TL_INT(width) TL_INT(defineAction) TL_STRING(developerKey)                     \
         TL_STRING(cobrandId))                                                                                         \
  OP(getImagesForArtist, ArrayOf_TunelarkDirectMetadata2__ImageMetadata,                                               \
     TL_STRING(artistId) TL_STRING(developerKey) TL_STRING(cobrandId))                                                 \
  OP(getImageForArtists, ArrayOf_TunelarkDirectMetadata2__ContentImageMetadata,                                        \
     TL_IDS(artistIds) TL_STRING(imageCategoryId) TL_STRING(developerKey) TL_STRING(cobrandId))                        \
  OP(getImagesForArtists, ArrayOf_TunelarkDirectMetadata2__ContentImageMetadata,                                       \
     TL_IDS(artistIds) TL_STRING(developerKey) TL_STRING(cobrandId))                                                   \
  OP(getImageCategories, ArrayOf_xsd__string, TL_STRING(developerKey))                                                 \
  OP(getTopAlbums, TunelarkDirectMetadata3__LiteAlbumMetadataList,                                                     \
     TL_INT(start) TL_INT(end) TL_STRING(cobrandId) TL_LONG(filterRightsKey) TL_STRING(developerKey))                  \
  OP(getAllTopAlbums, TunelarkDirectMetadata3__LiteAlbumMetadataList,                                                  \
     TL_STRING(cobrandId) TL_LONG(filterRightsKey) TL_STRING(developerKey))                                            \
  OP(getTopAlbumsForArtist, TunelarkDirectMetadata3__LiteAlbumMetadataList,                                            \
     TL_STRING(artistId) TL_INT(start) TL_INT(end) TL_STRING(cobrandId) TL_LONG(filterRightsKey)                       \
         TL_STRING(developerKey))                                                                                      \
  OP(getAllTopAlbumsForArtist, TunelarkDirectMetadata3__LiteAlbumMetadataList,                                         \
     TL_STRING(artistId) TL_STRING(cobrandId) TL_LONG(filterRightsKey) TL_STRING(developerKey))                        \
  OP(getTopAlbumsForGenre, TunelarkDirectMetadata3__LiteAlbumMetadataList,                                             \
     TL_STRING(genreId) TL_INT(start) TL_INT(end) TL_STRING(cobrandId) TL_LONG(filterRightsKey)                        \
         TL_STRING(developerKey))                                                                                      \
  OP(getAllTopAlbumsForGenre, TunelarkDirectMetadata3__LiteAlbumMetadataList,                                          \
     TL_STRING(genreId) TL_STRING(cobrandId) TL_LONG(filterRightsKey) TL_STRING(developerKey))                         \
  OP(getTopArtists, TunelarkDirectMetadata3__LiteArtistMetadataList,                                                   \
     TL_INT(start) TL_INT(end) TL_STRING(cobrandId) TL_LONG(filterRightsKey) TL_STRING(developerKey))                  \
  OP(getAllTopArtists, TunelarkDirectMetadata3__LiteArtistMetadataList,                                                \
     TL_STRING(cobrandId) TL_LONG(filterRightsKey) TL_STRING(developerKey))                                            \
  OP(getTopArtistsForGenre, TunelarkDirectMetadata3__LiteArtistMetadataList,                                           \
     TL_STRING(genreId) TL_INT(start) TL_INT(end) TL_STRING(cobrandId) TL_LONG(filterRightsKey)                        \
         TL_STRING(developerKey))                                                                                      \
  OP(getAllTopArtistsForGenre, TunelarkDirectMetadata3__LiteArtistMetadataList,                                        \
     TL_STRING(genreId) TL_STRING(cobrandId) TL_LONG(filterRightsKey) TL_STRING(developerKey))                         \
  OP(getTopTracks, TunelarkDirectMetadata3__LiteTrackMetadataList,                                                     \
     TL_INT(start) TL_INT(end) TL_STRING(cobrandId) TL_LONG(filterRightsKey) TL_STRING(developerKey))                  \
  OP(getAllTopTracks, TunelarkDirectMetadata3__LiteTrackMetadataList,                                                  \
     TL_STRING(cobrandId) TL_LONG(filterRightsKey) TL_STRING(developerKey))                                            \
  OP(getTopTracksForArtist, TunelarkDirectMetadata3__LiteTrackMetadataList,                                            \
     TL_STRING(artistId) TL_INT(start) TL_INT(end) TL_STRING(cobrandId) TL_LONG(filterRightsKey)                       \
         TL_STRING(developerKey))                                                                                      \
  OP(getAllTopTracksForArtist, TunelarkDirectMetadata3__LiteTrackMetadataList,                                         \
     TL_STRING(artistId) TL_STRING(cobrandId) TL_LONG(filterRightsKey) TL_STRING(developerKey))                        \
  OP(getTopTracksForGenre, TunelarkDirectMetadata3__LiteTrackMetadataList,                                             \
     TL_STRING(genreId) TL_INT(start) TL_INT(end) TL_STRING(cobrandId) TL_LONG(filterRightsKey)                        \
         TL_STRING(developerKey))                                                                                      \
  OP(getAllTopTracksForGenre, TunelarkDirectMetadata3__LiteTrackMetadataList,                                          \
     TL_STRING(genreId) TL_STRING(cobrandId) TL_LONG(filterRightsKey) TL_STRING(developerKey))                         \
  OP(getTopRadioStations, TunelarkDirectMetadata3__LiteStationMetadataList,                                            \
     TL_INT(start) TL_INT(end) TL_STRING(cobrandId) TL_LONG(filterRightsKey) TL_STRING(developerKey))                  \
  OP(getAllTopRadioStations, TunelarkDirectMetadata3__LiteStationMetadataList,                                         \
     TL_STRING(cobrandId) TL_LONG(filterRightsKey) TL_STRING(developerKey))                                            \
  OP(getTopRadioStationsForGenre, TunelarkDirectMetadata3__LiteStationMetadataList,                                    \
     TL_STRING(genreId) TL_INT(start) TL_INT(end) TL_STRING(cobrandId) TL_LONG(filterRightsKey)                        \
         TL_STRING(developerKey))                                                                                      \
  OP(getAllTopRadioStationsForGenre, TunelarkDirectMetadata3__LiteStationMetadataList,                                 \
     TL_STRING(genreId) TL_STRING(cobrandId) TL_LONG(filterRightsKey) TL_STRING(developerKey))                         \
  OP(getTracksForGenreSampler, TunelarkDirectMetadata3__LiteTrackMetadataList,                                         \
     TL_STRING(genreId) TL_INT(start) TL_INT(end) TL_STRING(cobrandId) TL_LONG(filterRightsKey)                        \
         TL_STRING(developerKey))                                                                                      \
  OP(getAllTracksForGenreSampler, TunelarkDirectMetadata3__LiteTrackMetadataList,                                      \
     TL_STRING(genreId) TL_STRING(cobrandId) TL_LONG(filterRightsKey) TL_STRING(developerKey))                         \
  OP(getTracksForArtistSampler, TunelarkDirectMetadata3__LiteTrackMetadataList,                                        \
     TL_STRING(artistId) TL_INT(start) TL_INT(end) TL_STRING(cobrandId) TL_LONG(filterRightsKey)                       \
         TL_STRING(developerKey))                                                                                      \
  OP(getAllTracksForArtistSampler, TunelarkDirectMetadata3__LiteTrackMetadataList,                                     \
     TL_STRING(artistId) TL_STRING(cobrandId) TL_LONG(filterRightsKey) TL_STRING(developerKey))                        \
  OP(getPlaylist, TunelarkDirectMetadata2__PlaylistMetadata,                                                           \
     TL_STRING(playlistId) TL_STRING(cobrandId) TL_LONG(filterRightsKey) TL_STRING(developerKey))                      \
  OP(getPlaylists, ArrayOf_TunelarkDirectMetadata2__PlaylistMetadata,                                                  \
     TL_IDS(playlistIds) TL_STRING(cobrandId) TL_LONG(filterRightsKey) TL_STRING(developerKey))                        \
  OP(getTracksForPlaylist, TunelarkDirectMetadata3__LiteTrackMetadataList,                                             \
     TL_STRING(playlistId) TL_INT(start) TL_INT(end) TL_STRING(cobrandId) TL_LONG(filterRightsKey)                     \
         TL_STRING(developerKey))                                                                                      \
  OP(getAllTracksForPlaylist, TunelarkDirectMetadata3__LiteTrackMetadataList,                                          \
     TL_STRING(playlistId) TL_STRING(cobrandId) TL_LONG(filterRightsKey) TL_STRING(developerKey))                      \
  OP(getPlaylistCategories, ArrayOf_xsd__string, TL_STRING(developerKey))                                              \
  OP(getTopPlaylists, TunelarkDirectMetadata3__LitePlaylistMetadataList,                                               \
     TL_INT(start) TL_INT(end) TL_STRING(cobrandId) TL_LONG(filterRightsKey) TL_STRING(developerKey))                  \
  OP(getAllTopPlaylists, TunelarkDirectMetadata3__LitePlaylistMetadataList,                                            \
     TL_STRING(cobrandId) TL_LONG(filterRightsKey) TL_STRING(developerKey))                                            \
  OP(getTopPlaylistsForGenre, TunelarkDirectMetadata3__LitePlaylistMetadataList,                                       \
     TL_STRING(genreId) TL_INT(start) TL_INT(end) TL_STRING(cobrandId) TL_LONG(filterRightsKey)                        \
         TL_STRING(developerKey))                                                                                      \
  OP(getAllTopPlaylistsForGenre, TunelarkDirectMetadata3__LitePlaylistMetadataList,                                    \
     TL_STRING(genreId) TL_STRING(cobrandId) TL_LONG(filterRightsKey) TL_STRING(developerKey))                         \
  OP(getTopPlaylistsForUser, TunelarkDirectMetadata3__LitePlaylistMetadataList,                                        \
     TL_STRING(userName) TL_INT(start) TL_INT(end) TL_STRING(developerKey) TL_STRING(cobrandId)                        \
         TL_LONG(filterRightsKey))                                                                                     \
  OP(getAllTopPlaylistsForUser, TunelarkDirectMetadata3__LitePlaylistMetadataList,                                     \
     TL_STRING(userName) TL_STRING(developerKey) TL_STRING(cobrandId) TL_LONG(filterRightsKey))                        \
  OP(getTopPlaylistsForPlaylistCategory, TunelarkDirectMetadata3__LitePlaylistMetadataList,                            \
     TL_STRING(category) TL_INT(start) TL_INT(end) TL_STRING(cobrandId) TL_LONG(filterRightsKey)                       \
         TL_STRING(developerKey))                                                                                      \
  OP(getAllTopPlaylistsForPlaylistCategory, TunelarkDirectMetadata3__LitePlaylistMetadataList,                         \
     TL_STRING(category) TL_STRING(cobrandId) TL_LONG(filterRightsKey) TL_STRING(developerKey))                        \
  OP(getPlaylistsJustAddedForUser, TunelarkDirectMetadata3__LitePlaylistMetadataList,                                  \
     TL_STRING(userName) TL_INT(start) TL_INT(end) TL_STRING(developerKey) TL_STRING(cobrandId)                        \
         TL_LONG(filterRightsKey))                                                                                     \
  OP(getAllPlaylistsJustAddedForUser, TunelarkDirectMetadata3__LitePlaylistMetadataList,                               \
     TL_STRING(userName) TL_STRING(developerKey) TL_STRING(cobrandId) TL_LONG(filterRightsKey))                        \
  OP(getPlaylistsJustAddedForGenre, TunelarkDirectMetadata3__LitePlaylistMetadataList,                                 \
     TL_STRING(genreId) TL_INT(start) TL_INT(end) TL_STRING(cobrandId) TL_LONG(filterRightsKey)                        \
         TL_STRING(developerKey))                                                                                      \
  OP(getAllPlaylistsJustAddedForGenre, TunelarkDirectMetadata3__LitePlaylistMetadataList,                              \
     TL_STRING(genreId) TL_STRING(cobrandId) TL_LONG(filterRightsKey) TL_STRING(developerKey))                         \
  OP(getPlaylistsJustAddedForPlaylistCategory, TunelarkDirectMetadata3__LitePlaylistMetadataList,                      \
     TL_STRING(category) TL_INT(start) TL_INT(end) TL_STRING(cobrandId) TL_LONG(filterRightsKey)                       \
         TL_STRING(developerKey))                                                                                      \
  OP(getAllPlaylistsJustAddedForPlaylistCategory, TunelarkDirectMetadata3__LitePlaylistMetadataList,                   \
     TL_STRING(category) TL_STRING(cobrandId) TL_LONG(filterRightsKey) TL_STRING(developerKey))                        \
  OP(getFeaturedPlaylists, TunelarkDirectMetadata3__LitePlaylistMetadataList, TL_STRING(developerKey))                 \
  OP(getDynamicPlaylists, TunelarkDirectMetadata3__LitePlaylistMetadataList,                                           \
     TL_INT(start) TL_INT(end) TL_STRING(cobrandId) TL_LONG(filterRightsKey) TL_STRING(developerKey))                  \
  OP(getAllDynamicPlaylists, TunelarkDirectMetadata3__LitePlaylistMetadataList,                                        \
     TL_STRING(cobrandId) TL_LONG(filterRightsKey) TL_STRING(developerKey))                                            \
  OP(getIndexOfAllDynamicPlaylists, TunelarkDirectMetadata2__AlphaIndex,                                               \
     TL_STRING(cobrandId) TL_LONG(filterRightsKey) TL_STRING(developerKey))                                            \
  OP(getStation, TunelarkDirectMetadata2__StationMetadata,                                                             \
     TL_STRING(stationId) TL_STRING(cobrandId) TL_LONG(filterRightsKey) TL_STRING(developerKey))                       \
  OP(getStations, ArrayOf_TunelarkDirectMetadata2__StationMetadata,                                                    \
     TL_IDS(stationIds) TL_STRING(cobrandId) TL_LONG(filterRightsKey) TL_STRING(developerKey))                         \
  OP(getArtistStations, ArrayOf_TunelarkDirectMetadata2__LiteStationMetadata,                                          \
     TL_IDS(artistIds) TL_STRING(developerKey) TL_STRING(cobrandId) TL_LONG(filterRightsKey))                          \
  OP(getProgrammedStations, TunelarkDirectMetadata3__StationMetadataList,                                              \
     TL_INT(start) TL_INT(end) TL_STRING(cobrandId) TL_LONG(filterRightsKey) TL_STRING(developerKey))                  \
  OP(getAllProgrammedStations, TunelarkDirectMetadata3__StationMetadataList,                                           \
     TL_STRING(cobrandId) TL_LONG(filterRightsKey) TL_STRING(developerKey))                                            \
  OP(getIndexOfAllProgrammedStations, TunelarkDirectMetadata2__AlphaIndex,                                             \
     TL_STRING(cobrandId) TL_LONG(filterRightsKey) TL_STRING(developerKey))                                            \
  OP(getProgrammedStationsForGenre, TunelarkDirectMetadata3__StationMetadataList,                                      \
     TL_STRING(genreId) TL_INT(start) TL_INT(end) TL_STRING(cobrandId) TL_LONG(filterRightsKey)                        \
         TL_STRING(developerKey))                                                                                      \
  OP(getAllProgrammedStationsForGenre, TunelarkDirectMetadata3__StationMetadataList,                                   \
     TL_STRING(genreId) TL_STRING(cobrandId) TL_LONG(filterRightsKey) TL_STRING(developerKey))                         \
  OP(getIndexOfAllProgrammedStationsForGenre, TunelarkDirectMetadata2__AlphaIndex,                                     \
     TL_STRING(genreId) TL_STRING(cobrandId) TL_LONG(filterRightsKey) TL_STRING(developerKey))                         \
  OP(getProgrammedStationsForGenres, TunelarkDirectMetadata3__StationMetadataList,                                     \
     TL_IDS(genreIds) TL_INT(start) TL_INT(end) TL_STRING(cobrandId) TL_LONG(filterRightsKey) TL_STRING(developerKey)) \
  OP(getAllProgrammedStationsForGenres, TunelarkDirectMetadata3__StationMetadataList,                                  \
     TL_IDS(genreIds) TL_STRING(cobrandId) TL_LONG(filterRightsKey) TL_STRING(developerKey))                           \
  OP(getIndexOfAllProgrammedStationsForGenres, TunelarkDirectMetadata2__AlphaIndex,                                    \
     TL_IDS(genreIds) TL_STRING(cobrandId) TL_LONG(filterRightsKey) TL_STRING(developerKey))                           \
  OP(getImagesForStation, TunelarkDirectMetadata2__StationImageMetadata,                                               \
     TL_STRING(stationId) TL_STRING(developerKey) TL_STRING(cobrandId))                                                \
  OP(getHotChannels, ArrayOf_TunelarkDirectMetadata2__LiteStationMetadata,                                             \
     TL_STRING(cobrandId) TL_LONG(filterRightsKey) TL_STRING(developerKey))                                            \
  OP(getInstantPlaylistBasedOnTracks, ArrayOf_TunelarkDirectMetadata2__LiteTrackMetadata,                              \
     TL_IDS(trackIds) TL_IDS(bannedtrackIds) TL_IDS(bannedartistIds) TL_STRING(developerKey) TL_STRING(cobrandId)      \
         TL_LONG(filterRightsKey))                                                                                     \
  OP(getInstantPlaylistBasedOnArtists, ArrayOf_TunelarkDirectMetadata2__LiteTrackMetadata,                             \
     TL_IDS(artistIds) TL_IDS(bannedtrackIds) TL_IDS(bannedartistIds) TL_STRING(developerKey) TL_STRING(cobrandId)     \
         TL_LONG(filterRightsKey))                                                                                     \
  OP(getInstantPlaylistBasedOnTopTracks, ArrayOf_TunelarkDirectMetadata2__LiteTrackMetadata,                           \
     TL_STRING(developerKey) TL_STRING(cobrandId) TL_LONG(filterRightsKey))                                            \
  OP(getInstantPlaylistBasedOnTopArtists, ArrayOf_TunelarkDirectMetadata2__LiteTrackMetadata,                          \
     TL_STRING(developerKey) TL_STRING(cobrandId) TL_LONG(filterRightsKey))                                            \
  OP(getInstantPlaylistBasedOnTopAlbums, ArrayOf_TunelarkDirectMetadata2__LiteTrackMetadata,                           \
     TL_STRING(developerKey) TL_STRING(cobrandId) TL_LONG(filterRightsKey))

// The operations with a second entry point, identical on the wire (`..._` call functions).
#define TUNELARK_METADATA_SECOND_ENTRIES(X)                                               \
  X(getImageForAlbum)                                                                     \
  X(getImageForAlbums) X(getAffiliatedArtists) X(getImageForArtist) X(getImageForArtists) \
      X(getInstantPlaylistBasedOnTracks) X(getInstantPlaylistBasedOnArtists)
