// The library service binding: the typed call functions soap_call_TunelarkDirectLibrary__<op>
// (151: one per operation, and the second to fourth copies that some operations carry under
// names ending in underscores) and the unit's dispatchers.
#pragma once

#include "soap/library/unit.h"

// The call functions, in the service's operation order; a copy is the same function object.
inline constexpr tunelark::soap::library::Call<tunelark::soap::library::kSetRating, TunelarkDirectLibrary__setRating,
                                               TunelarkDirectLibrary__setRatingResponse>
    soap_call_TunelarkDirectLibrary__setRating{};
// The template arguments tie three things together: the operation's constant, its request type and
// its response type. They must all name the same operation, so change them together when an entry
// is copied to make a new one.
inline constexpr tunelark::soap::library::Call<tunelark::soap::library::kGetRating, TunelarkDirectLibrary__getRating,
                                               TunelarkDirectLibrary__getRatingResponse>
    soap_call_TunelarkDirectLibrary__getRating{};
// The object is constexpr and therefore immutable, so nothing about a particular call can be
// stored in it. Whatever varies from call to call has to come in through the arguments.
inline constexpr tunelark::soap::library::Call<tunelark::soap::library::kGetMemberLibrary,
                                               TunelarkDirectLibrary__getMemberLibrary,
                                               TunelarkDirectLibrary__getMemberLibraryResponse>
    soap_call_TunelarkDirectLibrary__getMemberLibrary{};
// `auto` takes the type of the object on the right, so this name follows any change to the
// original's template arguments. The original must be declared first, because its value
// initializes this one.
inline constexpr auto soap_call_TunelarkDirectLibrary__getMemberLibrary_ =
    soap_call_TunelarkDirectLibrary__getMemberLibrary;
// Operations on several tracks or albums come before their single-item counterparts further down.
// The names differ by one letter, addTracksToLibrary against addTrackToLibrary, but the constants
// and message types are separate.
inline constexpr tunelark::soap::library::Call<tunelark::soap::library::kAddTracksToLibrary,
                                               TunelarkDirectLibrary__addTracksToLibrary,
                                               TunelarkDirectLibrary__addTracksToLibraryResponse>
    soap_call_TunelarkDirectLibrary__addTracksToLibrary{};
// Being `inline`, the variable is one object in the whole program, however many sources include
// the header. Dropping the keyword would give each source its own copy at its own address.
inline constexpr tunelark::soap::library::Call<tunelark::soap::library::kRemoveTracksFromLibrary,
                                               TunelarkDirectLibrary__removeTracksFromLibrary,
                                               TunelarkDirectLibrary__removeTracksFromLibraryResponse>
    soap_call_TunelarkDirectLibrary__removeTracksFromLibrary{};
// The name denotes an object, not a function: taking its address gives a pointer to a Call, and it
// can't be overloaded by declaring another function with the same name.
inline constexpr tunelark::soap::library::Call<tunelark::soap::library::kAddAlbumsToLibrary,
                                               TunelarkDirectLibrary__addAlbumsToLibrary,
                                               TunelarkDirectLibrary__addAlbumsToLibraryResponse>
    soap_call_TunelarkDirectLibrary__addAlbumsToLibrary{};
inline constexpr tunelark::soap::library::Call<tunelark::soap::library::kRemoveAlbumsFromLibrary,
                                               TunelarkDirectLibrary__removeAlbumsFromLibrary,
                                               TunelarkDirectLibrary__removeAlbumsFromLibraryResponse>
    soap_call_TunelarkDirectLibrary__removeAlbumsFromLibrary{};
// Only a removal is declared for a playlist by this plain name. The adding counterpart is
// addSubscriptionPlaylistToLibrary, with its own message types.
inline constexpr tunelark::soap::library::Call<tunelark::soap::library::kRemovePlaylistFromLibrary,
                                               TunelarkDirectLibrary__removePlaylistFromLibrary,
                                               TunelarkDirectLibrary__removePlaylistFromLibraryResponse>
    soap_call_TunelarkDirectLibrary__removePlaylistFromLibrary{};
inline constexpr tunelark::soap::library::Call<tunelark::soap::library::kAddSubscriptionPlaylistToLibrary,
                                               TunelarkDirectLibrary__addSubscriptionPlaylistToLibrary,
                                               TunelarkDirectLibrary__addSubscriptionPlaylistToLibraryResponse>
    soap_call_TunelarkDirectLibrary__addSubscriptionPlaylistToLibrary{};
// Entries that change the library or a playlist have no underscore copy in this header;
// publishToPlaylistCentral, at the end, is the exception. Code that adds an underscore to this
// name won't compile.
inline constexpr tunelark::soap::library::Call<tunelark::soap::library::kRenameMemberPlaylist,
                                               TunelarkDirectLibrary__renameMemberPlaylist,
                                               TunelarkDirectLibrary__renameMemberPlaylistResponse>
    soap_call_TunelarkDirectLibrary__renameMemberPlaylist{};
// Adding and removing a station are plain entries like these two. createAndAddStationToLibrary,
// further down, is a different operation with its own request and response.
inline constexpr tunelark::soap::library::Call<tunelark::soap::library::kAddStationToLibrary,
                                               TunelarkDirectLibrary__addStationToLibrary,
                                               TunelarkDirectLibrary__addStationToLibraryResponse>
    soap_call_TunelarkDirectLibrary__addStationToLibrary{};
inline constexpr tunelark::soap::library::Call<tunelark::soap::library::kRemoveStationFromLibrary,
                                               TunelarkDirectLibrary__removeStationFromLibrary,
                                               TunelarkDirectLibrary__removeStationFromLibraryResponse>
    soap_call_TunelarkDirectLibrary__removeStationFromLibrary{};
// The single-item form has its own request type, so a request filled for addTracksToLibrary can't
// simply be handed to this object.
inline constexpr tunelark::soap::library::Call<tunelark::soap::library::kAddTrackToLibrary,
                                               TunelarkDirectLibrary__addTrackToLibrary,
                                               TunelarkDirectLibrary__addTrackToLibraryResponse>
    soap_call_TunelarkDirectLibrary__addTrackToLibrary{};
inline constexpr tunelark::soap::library::Call<tunelark::soap::library::kRemoveTrackFromLibrary,
                                               TunelarkDirectLibrary__removeTrackFromLibrary,
                                               TunelarkDirectLibrary__removeTrackFromLibraryResponse>
    soap_call_TunelarkDirectLibrary__removeTrackFromLibrary{};
// Like the track pair above, the single-album entries stand apart from addAlbumsToLibrary and
// removeAlbumsFromLibrary, and a change to one form doesn't carry over to the other.
inline constexpr tunelark::soap::library::Call<tunelark::soap::library::kAddAlbumToLibrary,
                                               TunelarkDirectLibrary__addAlbumToLibrary,
                                               TunelarkDirectLibrary__addAlbumToLibraryResponse>
    soap_call_TunelarkDirectLibrary__addAlbumToLibrary{};
inline constexpr tunelark::soap::library::Call<tunelark::soap::library::kRemoveAlbumFromLibrary,
                                               TunelarkDirectLibrary__removeAlbumFromLibrary,
                                               TunelarkDirectLibrary__removeAlbumFromLibraryResponse>
    soap_call_TunelarkDirectLibrary__removeAlbumFromLibrary{};
// Its name extends getMemberLibrary, but the constant and both message types are its own. The two
// operations share no declaration, and each has its own underscore copy.
inline constexpr tunelark::soap::library::Call<tunelark::soap::library::kGetMemberLibraryChanges,
                                               TunelarkDirectLibrary__getMemberLibraryChanges,
                                               TunelarkDirectLibrary__getMemberLibraryChangesResponse>
    soap_call_TunelarkDirectLibrary__getMemberLibraryChanges{};
// Copying the object rather than repeating the template arguments means there is one place to
// edit: the two names can't drift apart in constant or message types.
inline constexpr auto soap_call_TunelarkDirectLibrary__getMemberLibraryChanges_ =
    soap_call_TunelarkDirectLibrary__getMemberLibraryChanges;
inline constexpr tunelark::soap::library::Call<tunelark::soap::library::kGetInstantPlaylist,
                                               TunelarkDirectLibrary__getInstantPlaylist,
                                               TunelarkDirectLibrary__getInstantPlaylistResponse>
    soap_call_TunelarkDirectLibrary__getInstantPlaylist{};
// This copies getInstantPlaylist, not the longer getInstantPlaylistBasedOnMemberLibrary below,
// which has a copy of its own.
inline constexpr auto soap_call_TunelarkDirectLibrary__getInstantPlaylist_ =
    soap_call_TunelarkDirectLibrary__getInstantPlaylist;
// There is no copy for getNextTrack, although the playlist entry just above has one. The copies
// follow particular operations, so their presence has to be checked name by name.
inline constexpr tunelark::soap::library::Call<tunelark::soap::library::kGetNextTrack,
                                               TunelarkDirectLibrary__getNextTrack,
                                               TunelarkDirectLibrary__getNextTrackResponse>
    soap_call_TunelarkDirectLibrary__getNextTrack{};
// The plural entry for ratings of mixed kind. Separate plural entries for tracks, albums and
// artists stand near the end, each with its own request type.
inline constexpr tunelark::soap::library::Call<tunelark::soap::library::kSetRatings, TunelarkDirectLibrary__setRatings,
                                               TunelarkDirectLibrary__setRatingsResponse>
    soap_call_TunelarkDirectLibrary__setRatings{};
inline constexpr tunelark::soap::library::Call<tunelark::soap::library::kGetAlbumsForYou,
                                               TunelarkDirectLibrary__getAlbumsForYou,
                                               TunelarkDirectLibrary__getAlbumsForYouResponse>
    soap_call_TunelarkDirectLibrary__getAlbumsForYou{};
// It differs by one letter from getRating at the top, which has other message types. Choosing the
// wrong one shows up as a mismatch of request types rather than of constants.
inline constexpr tunelark::soap::library::Call<tunelark::soap::library::kGetRatings, TunelarkDirectLibrary__getRatings,
                                               TunelarkDirectLibrary__getRatingsResponse>
    soap_call_TunelarkDirectLibrary__getRatings{};
// The response type is a bare `char *` instead of a Response struct, so the caller receives the
// text itself and there is no member to look into.
inline constexpr tunelark::soap::library::Call<tunelark::soap::library::kGetVersionString,
                                               TunelarkDirectLibrary__getVersionString, char *>
    soap_call_TunelarkDirectLibrary__getVersionString{};
// Both the request and the response are distinct from those of getInstantPlaylist, in spite of the
// shared beginning of the name.
inline constexpr tunelark::soap::library::Call<tunelark::soap::library::kGetInstantPlaylistBasedOnMemberLibrary,
                                               TunelarkDirectLibrary__getInstantPlaylistBasedOnMemberLibrary,
                                               TunelarkDirectLibrary__getInstantPlaylistBasedOnMemberLibraryResponse>
    soap_call_TunelarkDirectLibrary__getInstantPlaylistBasedOnMemberLibrary{};
inline constexpr auto soap_call_TunelarkDirectLibrary__getInstantPlaylistBasedOnMemberLibrary_ =
    soap_call_TunelarkDirectLibrary__getInstantPlaylistBasedOnMemberLibrary;
// This begins a run of families built alike: a plain entry, a getAll entry and, for many of them,
// a getIndexOfAll entry. Each form has its own constant and message types, so the forms aren't
// interchangeable.
inline constexpr tunelark::soap::library::Call<tunelark::soap::library::kGetArtistsInLibrary,
                                               TunelarkDirectLibrary__getArtistsInLibrary,
                                               TunelarkDirectLibrary__getArtistsInLibraryResponse>
    soap_call_TunelarkDirectLibrary__getArtistsInLibrary{};
inline constexpr auto soap_call_TunelarkDirectLibrary__getArtistsInLibrary_ =
    soap_call_TunelarkDirectLibrary__getArtistsInLibrary;
inline constexpr tunelark::soap::library::Call<tunelark::soap::library::kGetAllArtistsInLibrary,
                                               TunelarkDirectLibrary__getAllArtistsInLibrary,
                                               TunelarkDirectLibrary__getAllArtistsInLibraryResponse>
    soap_call_TunelarkDirectLibrary__getAllArtistsInLibrary{};
inline constexpr auto soap_call_TunelarkDirectLibrary__getAllArtistsInLibrary_ =
    soap_call_TunelarkDirectLibrary__getAllArtistsInLibrary;
// The response type is the one named for the index operation, so code that handles
// getAllArtistsInLibrary's response can't be reused for it unchanged.
inline constexpr tunelark::soap::library::Call<tunelark::soap::library::kGetIndexOfAllArtistsInLibrary,
                                               TunelarkDirectLibrary__getIndexOfAllArtistsInLibrary,
                                               TunelarkDirectLibrary__getIndexOfAllArtistsInLibraryResponse>
    soap_call_TunelarkDirectLibrary__getIndexOfAllArtistsInLibrary{};
inline constexpr auto soap_call_TunelarkDirectLibrary__getIndexOfAllArtistsInLibrary_ =
    soap_call_TunelarkDirectLibrary__getIndexOfAllArtistsInLibrary;
// The artist is part of the operation name here. getAlbumsInLibrary, two families below, is the
// entry without an artist.
inline constexpr tunelark::soap::library::Call<tunelark::soap::library::kGetAlbumsForArtistInLibrary,
                                               TunelarkDirectLibrary__getAlbumsForArtistInLibrary,
                                               TunelarkDirectLibrary__getAlbumsForArtistInLibraryResponse>
    soap_call_TunelarkDirectLibrary__getAlbumsForArtistInLibrary{};
inline constexpr auto soap_call_TunelarkDirectLibrary__getAlbumsForArtistInLibrary_ =
    soap_call_TunelarkDirectLibrary__getAlbumsForArtistInLibrary;
inline constexpr tunelark::soap::library::Call<tunelark::soap::library::kGetAllAlbumsForArtistInLibrary,
                                               TunelarkDirectLibrary__getAllAlbumsForArtistInLibrary,
                                               TunelarkDirectLibrary__getAllAlbumsForArtistInLibraryResponse>
    soap_call_TunelarkDirectLibrary__getAllAlbumsForArtistInLibrary{};
inline constexpr auto soap_call_TunelarkDirectLibrary__getAllAlbumsForArtistInLibrary_ =
    soap_call_TunelarkDirectLibrary__getAllAlbumsForArtistInLibrary;
// The third form of the family also has an underscore copy, as it does for artists, albums,
// genres, playlists and tracks. The station family is where this stops being true.
inline constexpr tunelark::soap::library::Call<tunelark::soap::library::kGetIndexOfAllAlbumsForArtistInLibrary,
                                               TunelarkDirectLibrary__getIndexOfAllAlbumsForArtistInLibrary,
                                               TunelarkDirectLibrary__getIndexOfAllAlbumsForArtistInLibraryResponse>
    soap_call_TunelarkDirectLibrary__getIndexOfAllAlbumsForArtistInLibrary{};
inline constexpr auto soap_call_TunelarkDirectLibrary__getIndexOfAllAlbumsForArtistInLibrary_ =
    soap_call_TunelarkDirectLibrary__getIndexOfAllAlbumsForArtistInLibrary;
// Easily confused with getAlbumsForArtistInLibrary above; the request types differ, so passing the
// wrong struct is caught by its type.
inline constexpr tunelark::soap::library::Call<tunelark::soap::library::kGetAlbumsInLibrary,
                                               TunelarkDirectLibrary__getAlbumsInLibrary,
                                               TunelarkDirectLibrary__getAlbumsInLibraryResponse>
    soap_call_TunelarkDirectLibrary__getAlbumsInLibrary{};
inline constexpr auto soap_call_TunelarkDirectLibrary__getAlbumsInLibrary_ =
    soap_call_TunelarkDirectLibrary__getAlbumsInLibrary;
inline constexpr tunelark::soap::library::Call<tunelark::soap::library::kGetAllAlbumsInLibrary,
                                               TunelarkDirectLibrary__getAllAlbumsInLibrary,
                                               TunelarkDirectLibrary__getAllAlbumsInLibraryResponse>
    soap_call_TunelarkDirectLibrary__getAllAlbumsInLibrary{};
inline constexpr auto soap_call_TunelarkDirectLibrary__getAllAlbumsInLibrary_ =
    soap_call_TunelarkDirectLibrary__getAllAlbumsInLibrary;
inline constexpr tunelark::soap::library::Call<tunelark::soap::library::kGetIndexOfAllAlbumsInLibrary,
                                               TunelarkDirectLibrary__getIndexOfAllAlbumsInLibrary,
                                               TunelarkDirectLibrary__getIndexOfAllAlbumsInLibraryResponse>
    soap_call_TunelarkDirectLibrary__getIndexOfAllAlbumsInLibrary{};
inline constexpr auto soap_call_TunelarkDirectLibrary__getIndexOfAllAlbumsInLibrary_ =
    soap_call_TunelarkDirectLibrary__getIndexOfAllAlbumsInLibrary;
// The tracks of an album have a plain and a getAll entry but no getIndexOfAll entry, so code that
// handles the families uniformly must allow for this gap.
inline constexpr tunelark::soap::library::Call<tunelark::soap::library::kGetTracksForAlbumInLibrary,
                                               TunelarkDirectLibrary__getTracksForAlbumInLibrary,
                                               TunelarkDirectLibrary__getTracksForAlbumInLibraryResponse>
    soap_call_TunelarkDirectLibrary__getTracksForAlbumInLibrary{};
inline constexpr auto soap_call_TunelarkDirectLibrary__getTracksForAlbumInLibrary_ =
    soap_call_TunelarkDirectLibrary__getTracksForAlbumInLibrary;
inline constexpr tunelark::soap::library::Call<tunelark::soap::library::kGetAllTracksForAlbumInLibrary,
                                               TunelarkDirectLibrary__getAllTracksForAlbumInLibrary,
                                               TunelarkDirectLibrary__getAllTracksForAlbumInLibraryResponse>
    soap_call_TunelarkDirectLibrary__getAllTracksForAlbumInLibrary{};
inline constexpr auto soap_call_TunelarkDirectLibrary__getAllTracksForAlbumInLibrary_ =
    soap_call_TunelarkDirectLibrary__getAllTracksForAlbumInLibrary;
// From here to the artist entries, names with Genre and names with GenreTree stand side by side.
// They are separate operations, and each of the two has its own types.
inline constexpr tunelark::soap::library::Call<tunelark::soap::library::kGetGenresInLibrary,
                                               TunelarkDirectLibrary__getGenresInLibrary,
                                               TunelarkDirectLibrary__getGenresInLibraryResponse>
    soap_call_TunelarkDirectLibrary__getGenresInLibrary{};
inline constexpr auto soap_call_TunelarkDirectLibrary__getGenresInLibrary_ =
    soap_call_TunelarkDirectLibrary__getGenresInLibrary;
inline constexpr tunelark::soap::library::Call<tunelark::soap::library::kGetAllGenresInLibrary,
                                               TunelarkDirectLibrary__getAllGenresInLibrary,
                                               TunelarkDirectLibrary__getAllGenresInLibraryResponse>
    soap_call_TunelarkDirectLibrary__getAllGenresInLibrary{};
inline constexpr auto soap_call_TunelarkDirectLibrary__getAllGenresInLibrary_ =
    soap_call_TunelarkDirectLibrary__getAllGenresInLibrary;
inline constexpr tunelark::soap::library::Call<tunelark::soap::library::kGetIndexOfAllGenresInLibrary,
                                               TunelarkDirectLibrary__getIndexOfAllGenresInLibrary,
                                               TunelarkDirectLibrary__getIndexOfAllGenresInLibraryResponse>
    soap_call_TunelarkDirectLibrary__getIndexOfAllGenresInLibrary{};
inline constexpr auto soap_call_TunelarkDirectLibrary__getIndexOfAllGenresInLibrary_ =
    soap_call_TunelarkDirectLibrary__getIndexOfAllGenresInLibrary;
// Tracks for a genre and tracks for a genre tree each come in all three forms, which makes six
// operations and, with the copies, twelve names.
inline constexpr tunelark::soap::library::Call<tunelark::soap::library::kGetTracksForGenreInLibrary,
                                               TunelarkDirectLibrary__getTracksForGenreInLibrary,
                                               TunelarkDirectLibrary__getTracksForGenreInLibraryResponse>
    soap_call_TunelarkDirectLibrary__getTracksForGenreInLibrary{};
inline constexpr auto soap_call_TunelarkDirectLibrary__getTracksForGenreInLibrary_ =
    soap_call_TunelarkDirectLibrary__getTracksForGenreInLibrary;
inline constexpr tunelark::soap::library::Call<tunelark::soap::library::kGetAllTracksForGenreInLibrary,
                                               TunelarkDirectLibrary__getAllTracksForGenreInLibrary,
                                               TunelarkDirectLibrary__getAllTracksForGenreInLibraryResponse>
    soap_call_TunelarkDirectLibrary__getAllTracksForGenreInLibrary{};
inline constexpr auto soap_call_TunelarkDirectLibrary__getAllTracksForGenreInLibrary_ =
    soap_call_TunelarkDirectLibrary__getAllTracksForGenreInLibrary;
inline constexpr tunelark::soap::library::Call<tunelark::soap::library::kGetIndexOfAllTracksForGenreInLibrary,
                                               TunelarkDirectLibrary__getIndexOfAllTracksForGenreInLibrary,
                                               TunelarkDirectLibrary__getIndexOfAllTracksForGenreInLibraryResponse>
    soap_call_TunelarkDirectLibrary__getIndexOfAllTracksForGenreInLibrary{};
inline constexpr auto soap_call_TunelarkDirectLibrary__getIndexOfAllTracksForGenreInLibrary_ =
    soap_call_TunelarkDirectLibrary__getIndexOfAllTracksForGenreInLibrary;
// "Tree" is the only difference from the family above. When an entry is edited, the constant, the
// request and the response all need it, or the object mixes two operations.
inline constexpr tunelark::soap::library::Call<tunelark::soap::library::kGetTracksForGenreTreeInLibrary,
                                               TunelarkDirectLibrary__getTracksForGenreTreeInLibrary,
                                               TunelarkDirectLibrary__getTracksForGenreTreeInLibraryResponse>
    soap_call_TunelarkDirectLibrary__getTracksForGenreTreeInLibrary{};
inline constexpr auto soap_call_TunelarkDirectLibrary__getTracksForGenreTreeInLibrary_ =
    soap_call_TunelarkDirectLibrary__getTracksForGenreTreeInLibrary;
inline constexpr tunelark::soap::library::Call<tunelark::soap::library::kGetAllTracksForGenreTreeInLibrary,
                                               TunelarkDirectLibrary__getAllTracksForGenreTreeInLibrary,
                                               TunelarkDirectLibrary__getAllTracksForGenreTreeInLibraryResponse>
    soap_call_TunelarkDirectLibrary__getAllTracksForGenreTreeInLibrary{};
inline constexpr auto soap_call_TunelarkDirectLibrary__getAllTracksForGenreTreeInLibrary_ =
    soap_call_TunelarkDirectLibrary__getAllTracksForGenreTreeInLibrary;
inline constexpr tunelark::soap::library::Call<tunelark::soap::library::kGetIndexOfAllTracksForGenreTreeInLibrary,
                                               TunelarkDirectLibrary__getIndexOfAllTracksForGenreTreeInLibrary,
                                               TunelarkDirectLibrary__getIndexOfAllTracksForGenreTreeInLibraryResponse>
    soap_call_TunelarkDirectLibrary__getIndexOfAllTracksForGenreTreeInLibrary{};
inline constexpr auto soap_call_TunelarkDirectLibrary__getIndexOfAllTracksForGenreTreeInLibrary_ =
    soap_call_TunelarkDirectLibrary__getIndexOfAllTracksForGenreTreeInLibrary;
// Albums are available by genre tree only: there is no getAlbumsForGenreInLibrary here, although
// tracks and artists have both the Genre and the GenreTree form.
inline constexpr tunelark::soap::library::Call<tunelark::soap::library::kGetAlbumsForGenreTreeInLibrary,
                                               TunelarkDirectLibrary__getAlbumsForGenreTreeInLibrary,
                                               TunelarkDirectLibrary__getAlbumsForGenreTreeInLibraryResponse>
    soap_call_TunelarkDirectLibrary__getAlbumsForGenreTreeInLibrary{};
inline constexpr auto soap_call_TunelarkDirectLibrary__getAlbumsForGenreTreeInLibrary_ =
    soap_call_TunelarkDirectLibrary__getAlbumsForGenreTreeInLibrary;
inline constexpr tunelark::soap::library::Call<tunelark::soap::library::kGetAllAlbumsForGenreTreeInLibrary,
                                               TunelarkDirectLibrary__getAllAlbumsForGenreTreeInLibrary,
                                               TunelarkDirectLibrary__getAllAlbumsForGenreTreeInLibraryResponse>
    soap_call_TunelarkDirectLibrary__getAllAlbumsForGenreTreeInLibrary{};
inline constexpr auto soap_call_TunelarkDirectLibrary__getAllAlbumsForGenreTreeInLibrary_ =
    soap_call_TunelarkDirectLibrary__getAllAlbumsForGenreTreeInLibrary;
inline constexpr tunelark::soap::library::Call<tunelark::soap::library::kGetIndexOfAllAlbumsForGenreTreeInLibrary,
                                               TunelarkDirectLibrary__getIndexOfAllAlbumsForGenreTreeInLibrary,
                                               TunelarkDirectLibrary__getIndexOfAllAlbumsForGenreTreeInLibraryResponse>
    soap_call_TunelarkDirectLibrary__getIndexOfAllAlbumsForGenreTreeInLibrary{};
inline constexpr auto soap_call_TunelarkDirectLibrary__getIndexOfAllAlbumsForGenreTreeInLibrary_ =
    soap_call_TunelarkDirectLibrary__getIndexOfAllAlbumsForGenreTreeInLibrary;
// Artists return to the paired pattern of the tracks, first for Genre and then for GenreTree,
// three forms each.
inline constexpr tunelark::soap::library::Call<tunelark::soap::library::kGetArtistsForGenreInLibrary,
                                               TunelarkDirectLibrary__getArtistsForGenreInLibrary,
                                               TunelarkDirectLibrary__getArtistsForGenreInLibraryResponse>
    soap_call_TunelarkDirectLibrary__getArtistsForGenreInLibrary{};
inline constexpr auto soap_call_TunelarkDirectLibrary__getArtistsForGenreInLibrary_ =
    soap_call_TunelarkDirectLibrary__getArtistsForGenreInLibrary;
inline constexpr tunelark::soap::library::Call<tunelark::soap::library::kGetAllArtistsForGenreInLibrary,
                                               TunelarkDirectLibrary__getAllArtistsForGenreInLibrary,
                                               TunelarkDirectLibrary__getAllArtistsForGenreInLibraryResponse>
    soap_call_TunelarkDirectLibrary__getAllArtistsForGenreInLibrary{};
inline constexpr auto soap_call_TunelarkDirectLibrary__getAllArtistsForGenreInLibrary_ =
    soap_call_TunelarkDirectLibrary__getAllArtistsForGenreInLibrary;
inline constexpr tunelark::soap::library::Call<tunelark::soap::library::kGetIndexOfAllArtistsForGenreInLibrary,
                                               TunelarkDirectLibrary__getIndexOfAllArtistsForGenreInLibrary,
                                               TunelarkDirectLibrary__getIndexOfAllArtistsForGenreInLibraryResponse>
    soap_call_TunelarkDirectLibrary__getIndexOfAllArtistsForGenreInLibrary{};
inline constexpr auto soap_call_TunelarkDirectLibrary__getIndexOfAllArtistsForGenreInLibrary_ =
    soap_call_TunelarkDirectLibrary__getIndexOfAllArtistsForGenreInLibrary;
// The tree variant has to keep its own Response type. Using the one from
// getArtistsForGenreInLibrary would tie this operation to another operation's message.
inline constexpr tunelark::soap::library::Call<tunelark::soap::library::kGetArtistsForGenreTreeInLibrary,
                                               TunelarkDirectLibrary__getArtistsForGenreTreeInLibrary,
                                               TunelarkDirectLibrary__getArtistsForGenreTreeInLibraryResponse>
    soap_call_TunelarkDirectLibrary__getArtistsForGenreTreeInLibrary{};
inline constexpr auto soap_call_TunelarkDirectLibrary__getArtistsForGenreTreeInLibrary_ =
    soap_call_TunelarkDirectLibrary__getArtistsForGenreTreeInLibrary;
inline constexpr tunelark::soap::library::Call<tunelark::soap::library::kGetAllArtistsForGenreTreeInLibrary,
                                               TunelarkDirectLibrary__getAllArtistsForGenreTreeInLibrary,
                                               TunelarkDirectLibrary__getAllArtistsForGenreTreeInLibraryResponse>
    soap_call_TunelarkDirectLibrary__getAllArtistsForGenreTreeInLibrary{};
inline constexpr auto soap_call_TunelarkDirectLibrary__getAllArtistsForGenreTreeInLibrary_ =
    soap_call_TunelarkDirectLibrary__getAllArtistsForGenreTreeInLibrary;
inline constexpr tunelark::soap::library::Call<tunelark::soap::library::kGetIndexOfAllArtistsForGenreTreeInLibrary,
                                               TunelarkDirectLibrary__getIndexOfAllArtistsForGenreTreeInLibrary,
                                               TunelarkDirectLibrary__getIndexOfAllArtistsForGenreTreeInLibraryResponse>
    soap_call_TunelarkDirectLibrary__getIndexOfAllArtistsForGenreTreeInLibrary{};
inline constexpr auto soap_call_TunelarkDirectLibrary__getIndexOfAllArtistsForGenreTreeInLibrary_ =
    soap_call_TunelarkDirectLibrary__getIndexOfAllArtistsForGenreTreeInLibrary;
// No getIndexOfAll form exists for the tracks of an artist, the same gap as for the tracks of an
// album.
inline constexpr tunelark::soap::library::Call<tunelark::soap::library::kGetTracksForArtistInLibrary,
                                               TunelarkDirectLibrary__getTracksForArtistInLibrary,
                                               TunelarkDirectLibrary__getTracksForArtistInLibraryResponse>
    soap_call_TunelarkDirectLibrary__getTracksForArtistInLibrary{};
inline constexpr auto soap_call_TunelarkDirectLibrary__getTracksForArtistInLibrary_ =
    soap_call_TunelarkDirectLibrary__getTracksForArtistInLibrary;
inline constexpr tunelark::soap::library::Call<tunelark::soap::library::kGetAllTracksForArtistInLibrary,
                                               TunelarkDirectLibrary__getAllTracksForArtistInLibrary,
                                               TunelarkDirectLibrary__getAllTracksForArtistInLibraryResponse>
    soap_call_TunelarkDirectLibrary__getAllTracksForArtistInLibrary{};
inline constexpr auto soap_call_TunelarkDirectLibrary__getAllTracksForArtistInLibrary_ =
    soap_call_TunelarkDirectLibrary__getAllTracksForArtistInLibrary;
// Grouping by album is an operation of its own, not an option of getTracksForArtistInLibrary, and
// its response type is separate too.
inline constexpr tunelark::soap::library::Call<tunelark::soap::library::kGetTracksGroupedByAlbumForArtistInLibrary,
                                               TunelarkDirectLibrary__getTracksGroupedByAlbumForArtistInLibrary,
                                               TunelarkDirectLibrary__getTracksGroupedByAlbumForArtistInLibraryResponse>
    soap_call_TunelarkDirectLibrary__getTracksGroupedByAlbumForArtistInLibrary{};
inline constexpr auto soap_call_TunelarkDirectLibrary__getTracksGroupedByAlbumForArtistInLibrary_ =
    soap_call_TunelarkDirectLibrary__getTracksGroupedByAlbumForArtistInLibrary;
// Only the line breaks differ here, because the names are long. The arguments still come in the
// order constant, request, response.
inline constexpr tunelark::soap::library::Call<
    tunelark::soap::library::kGetAllTracksGroupedByAlbumForArtistInLibrary,
    TunelarkDirectLibrary__getAllTracksGroupedByAlbumForArtistInLibrary,
    TunelarkDirectLibrary__getAllTracksGroupedByAlbumForArtistInLibraryResponse>
    soap_call_TunelarkDirectLibrary__getAllTracksGroupedByAlbumForArtistInLibrary{};
inline constexpr auto soap_call_TunelarkDirectLibrary__getAllTracksGroupedByAlbumForArtistInLibrary_ =
    soap_call_TunelarkDirectLibrary__getAllTracksGroupedByAlbumForArtistInLibrary;
// Playlists are back to the full set of three forms, each with an underscore copy.
inline constexpr tunelark::soap::library::Call<tunelark::soap::library::kGetPlaylistsInLibrary,
                                               TunelarkDirectLibrary__getPlaylistsInLibrary,
                                               TunelarkDirectLibrary__getPlaylistsInLibraryResponse>
    soap_call_TunelarkDirectLibrary__getPlaylistsInLibrary{};
inline constexpr auto soap_call_TunelarkDirectLibrary__getPlaylistsInLibrary_ =
    soap_call_TunelarkDirectLibrary__getPlaylistsInLibrary;
inline constexpr tunelark::soap::library::Call<tunelark::soap::library::kGetAllPlaylistsInLibrary,
                                               TunelarkDirectLibrary__getAllPlaylistsInLibrary,
                                               TunelarkDirectLibrary__getAllPlaylistsInLibraryResponse>
    soap_call_TunelarkDirectLibrary__getAllPlaylistsInLibrary{};
inline constexpr auto soap_call_TunelarkDirectLibrary__getAllPlaylistsInLibrary_ =
    soap_call_TunelarkDirectLibrary__getAllPlaylistsInLibrary;
inline constexpr tunelark::soap::library::Call<tunelark::soap::library::kGetIndexOfAllPlaylistsInLibrary,
                                               TunelarkDirectLibrary__getIndexOfAllPlaylistsInLibrary,
                                               TunelarkDirectLibrary__getIndexOfAllPlaylistsInLibraryResponse>
    soap_call_TunelarkDirectLibrary__getIndexOfAllPlaylistsInLibrary{};
inline constexpr auto soap_call_TunelarkDirectLibrary__getIndexOfAllPlaylistsInLibrary_ =
    soap_call_TunelarkDirectLibrary__getIndexOfAllPlaylistsInLibrary;
// The entry without an album, artist or genre in its name. Its request type is therefore a
// different one from those of the narrower track entries above.
inline constexpr tunelark::soap::library::Call<tunelark::soap::library::kGetTracksInLibrary,
                                               TunelarkDirectLibrary__getTracksInLibrary,
                                               TunelarkDirectLibrary__getTracksInLibraryResponse>
    soap_call_TunelarkDirectLibrary__getTracksInLibrary{};
inline constexpr auto soap_call_TunelarkDirectLibrary__getTracksInLibrary_ =
    soap_call_TunelarkDirectLibrary__getTracksInLibrary;
inline constexpr tunelark::soap::library::Call<tunelark::soap::library::kGetAllTracksInLibrary,
                                               TunelarkDirectLibrary__getAllTracksInLibrary,
                                               TunelarkDirectLibrary__getAllTracksInLibraryResponse>
    soap_call_TunelarkDirectLibrary__getAllTracksInLibrary{};
inline constexpr auto soap_call_TunelarkDirectLibrary__getAllTracksInLibrary_ =
    soap_call_TunelarkDirectLibrary__getAllTracksInLibrary;
inline constexpr tunelark::soap::library::Call<tunelark::soap::library::kGetIndexOfAllTracksInLibrary,
                                               TunelarkDirectLibrary__getIndexOfAllTracksInLibrary,
                                               TunelarkDirectLibrary__getIndexOfAllTracksInLibraryResponse>
    soap_call_TunelarkDirectLibrary__getIndexOfAllTracksInLibrary{};
inline constexpr auto soap_call_TunelarkDirectLibrary__getIndexOfAllTracksInLibrary_ =
    soap_call_TunelarkDirectLibrary__getIndexOfAllTracksInLibrary;
// The plural form and the single form below have separate request types, following the same split
// as addTracksToLibrary and addTrackToLibrary.
inline constexpr tunelark::soap::library::Call<tunelark::soap::library::kAddTracksToMemberPlaylist,
                                               TunelarkDirectLibrary__addTracksToMemberPlaylist,
                                               TunelarkDirectLibrary__addTracksToMemberPlaylistResponse>
    soap_call_TunelarkDirectLibrary__addTracksToMemberPlaylist{};
inline constexpr tunelark::soap::library::Call<tunelark::soap::library::kAddTrackToMemberPlaylist,
                                               TunelarkDirectLibrary__addTrackToMemberPlaylist,
                                               TunelarkDirectLibrary__addTrackToMemberPlaylistResponse>
    soap_call_TunelarkDirectLibrary__addTrackToMemberPlaylist{};
// Three operations create a member playlist: from a playlist, from tracks, or empty. Each has its
// own request struct, so the source is chosen by picking the object, not by leaving fields unset.
inline constexpr tunelark::soap::library::Call<tunelark::soap::library::kCreateMemberPlaylistFromPlaylist,
                                               TunelarkDirectLibrary__createMemberPlaylistFromPlaylist,
                                               TunelarkDirectLibrary__createMemberPlaylistFromPlaylistResponse>
    soap_call_TunelarkDirectLibrary__createMemberPlaylistFromPlaylist{};
inline constexpr tunelark::soap::library::Call<tunelark::soap::library::kCreateMemberPlaylistFromTracks,
                                               TunelarkDirectLibrary__createMemberPlaylistFromTracks,
                                               TunelarkDirectLibrary__createMemberPlaylistFromTracksResponse>
    soap_call_TunelarkDirectLibrary__createMemberPlaylistFromTracks{};
inline constexpr tunelark::soap::library::Call<tunelark::soap::library::kCreateEmptyMemberPlaylist,
                                               TunelarkDirectLibrary__createEmptyMemberPlaylist,
                                               TunelarkDirectLibrary__createEmptyMemberPlaylistResponse>
    soap_call_TunelarkDirectLibrary__createEmptyMemberPlaylist{};
// Renaming has its own entry, renameMemberPlaylist, near the top. The two share neither constant
// nor types.
inline constexpr tunelark::soap::library::Call<tunelark::soap::library::kUpdateMemberPlaylist,
                                               TunelarkDirectLibrary__updateMemberPlaylist,
                                               TunelarkDirectLibrary__updateMemberPlaylistResponse>
    soap_call_TunelarkDirectLibrary__updateMemberPlaylist{};
// For stations the getAll entry comes before the plain one, the reverse of the families above. The
// list follows the service's order, so it shouldn't be rearranged to match.
inline constexpr tunelark::soap::library::Call<tunelark::soap::library::kGetAllStationsInLibrary,
                                               TunelarkDirectLibrary__getAllStationsInLibrary,
                                               TunelarkDirectLibrary__getAllStationsInLibraryResponse>
    soap_call_TunelarkDirectLibrary__getAllStationsInLibrary{};
inline constexpr auto soap_call_TunelarkDirectLibrary__getAllStationsInLibrary_ =
    soap_call_TunelarkDirectLibrary__getAllStationsInLibrary;
inline constexpr tunelark::soap::library::Call<tunelark::soap::library::kGetStationsInLibrary,
                                               TunelarkDirectLibrary__getStationsInLibrary,
                                               TunelarkDirectLibrary__getStationsInLibraryResponse>
    soap_call_TunelarkDirectLibrary__getStationsInLibrary{};
inline constexpr auto soap_call_TunelarkDirectLibrary__getStationsInLibrary_ =
    soap_call_TunelarkDirectLibrary__getStationsInLibrary;
// Unlike its counterparts for artists, albums, genres, playlists and tracks, this index entry has
// no underscore copy. The two station entries before it do have one.
inline constexpr tunelark::soap::library::Call<tunelark::soap::library::kGetIndexOfAllStationsInLibrary,
                                               TunelarkDirectLibrary__getIndexOfAllStationsInLibrary,
                                               TunelarkDirectLibrary__getIndexOfAllStationsInLibraryResponse>
    soap_call_TunelarkDirectLibrary__getIndexOfAllStationsInLibrary{};
inline constexpr tunelark::soap::library::Call<tunelark::soap::library::kCreateAndAddStationToLibrary,
                                               TunelarkDirectLibrary__createAndAddStationToLibrary,
                                               TunelarkDirectLibrary__createAndAddStationToLibraryResponse>
    soap_call_TunelarkDirectLibrary__createAndAddStationToLibrary{};
// The response is a bare time_t rather than a struct, the storage that values.cc uses for a
// dateTime. The result is the date itself, with no wrapper around it.
inline constexpr tunelark::soap::library::Call<tunelark::soap::library::kGetLastDateLibraryUpdated,
                                               TunelarkDirectLibrary__getLastDateLibraryUpdated, time_t>
    soap_call_TunelarkDirectLibrary__getLastDateLibraryUpdated{};
// The full history has no copy, while the recent history below has one. The two have separate
// constants and message types.
inline constexpr tunelark::soap::library::Call<tunelark::soap::library::kGetMemberListeningHistory,
                                               TunelarkDirectLibrary__getMemberListeningHistory,
                                               TunelarkDirectLibrary__getMemberListeningHistoryResponse>
    soap_call_TunelarkDirectLibrary__getMemberListeningHistory{};
inline constexpr tunelark::soap::library::Call<tunelark::soap::library::kGetMemberRecentListeningHistory,
                                               TunelarkDirectLibrary__getMemberRecentListeningHistory,
                                               TunelarkDirectLibrary__getMemberRecentListeningHistoryResponse>
    soap_call_TunelarkDirectLibrary__getMemberRecentListeningHistory{};
inline constexpr auto soap_call_TunelarkDirectLibrary__getMemberRecentListeningHistory_ =
    soap_call_TunelarkDirectLibrary__getMemberRecentListeningHistory;
inline constexpr tunelark::soap::library::Call<tunelark::soap::library::kGetMemberProperties,
                                               TunelarkDirectLibrary__getMemberProperties,
                                               TunelarkDirectLibrary__getMemberPropertiesResponse>
    soap_call_TunelarkDirectLibrary__getMemberProperties{};
// The response is a bare xsd__boolean, the type whose size value_size gives for a boolean. The
// four clear operations for ratings below do the same.
inline constexpr tunelark::soap::library::Call<tunelark::soap::library::kCreateMemberAlias,
                                               TunelarkDirectLibrary__createMemberAlias, xsd__boolean>
    soap_call_TunelarkDirectLibrary__createMemberAlias{};
// The three single getters run track, artist, album, and the setters below keep that order. The
// clear operations don't, so pair the entries by name and not by position.
inline constexpr tunelark::soap::library::Call<tunelark::soap::library::kGetRatingForTrack,
                                               TunelarkDirectLibrary__getRatingForTrack,
                                               TunelarkDirectLibrary__getRatingForTrackResponse>
    soap_call_TunelarkDirectLibrary__getRatingForTrack{};
inline constexpr tunelark::soap::library::Call<tunelark::soap::library::kGetRatingForArtist,
                                               TunelarkDirectLibrary__getRatingForArtist,
                                               TunelarkDirectLibrary__getRatingForArtistResponse>
    soap_call_TunelarkDirectLibrary__getRatingForArtist{};
inline constexpr tunelark::soap::library::Call<tunelark::soap::library::kGetRatingForAlbum,
                                               TunelarkDirectLibrary__getRatingForAlbum,
                                               TunelarkDirectLibrary__getRatingForAlbumResponse>
    soap_call_TunelarkDirectLibrary__getRatingForAlbum{};
// Each setter has a full Response struct, in contrast to the clear operations, which answer with a
// boolean alone.
inline constexpr tunelark::soap::library::Call<tunelark::soap::library::kSetRatingForTrack,
                                               TunelarkDirectLibrary__setRatingForTrack,
                                               TunelarkDirectLibrary__setRatingForTrackResponse>
    soap_call_TunelarkDirectLibrary__setRatingForTrack{};
inline constexpr tunelark::soap::library::Call<tunelark::soap::library::kSetRatingForArtist,
                                               TunelarkDirectLibrary__setRatingForArtist,
                                               TunelarkDirectLibrary__setRatingForArtistResponse>
    soap_call_TunelarkDirectLibrary__setRatingForArtist{};
inline constexpr tunelark::soap::library::Call<tunelark::soap::library::kSetRatingForAlbum,
                                               TunelarkDirectLibrary__setRatingForAlbum,
                                               TunelarkDirectLibrary__setRatingForAlbumResponse>
    soap_call_TunelarkDirectLibrary__setRatingForAlbum{};
// This entry names no kind of item; the three after it are specific to tracks, albums and artists.
// All four have their own request types and share only the boolean result type.
inline constexpr tunelark::soap::library::Call<tunelark::soap::library::kClearRating,
                                               TunelarkDirectLibrary__clearRating, xsd__boolean>
    soap_call_TunelarkDirectLibrary__clearRating{};
inline constexpr tunelark::soap::library::Call<tunelark::soap::library::kClearTrackRating,
                                               TunelarkDirectLibrary__clearTrackRating, xsd__boolean>
    soap_call_TunelarkDirectLibrary__clearTrackRating{};
// Album comes before artist from here on, while the getters and setters above put artist first.
inline constexpr tunelark::soap::library::Call<tunelark::soap::library::kClearAlbumRating,
                                               TunelarkDirectLibrary__clearAlbumRating, xsd__boolean>
    soap_call_TunelarkDirectLibrary__clearAlbumRating{};
inline constexpr tunelark::soap::library::Call<tunelark::soap::library::kClearArtistRating,
                                               TunelarkDirectLibrary__clearArtistRating, xsd__boolean>
    soap_call_TunelarkDirectLibrary__clearArtistRating{};
// The getter for ratings of all kinds has neither an underscore copy nor a plain counterpart. The
// per-kind getAll entries below have both.
inline constexpr tunelark::soap::library::Call<tunelark::soap::library::kGetAllRatingsForMember,
                                               TunelarkDirectLibrary__getAllRatingsForMember,
                                               TunelarkDirectLibrary__getAllRatingsForMemberResponse>
    soap_call_TunelarkDirectLibrary__getAllRatingsForMember{};
inline constexpr tunelark::soap::library::Call<tunelark::soap::library::kGetAllTrackRatingsForMember,
                                               TunelarkDirectLibrary__getAllTrackRatingsForMember,
                                               TunelarkDirectLibrary__getAllTrackRatingsForMemberResponse>
    soap_call_TunelarkDirectLibrary__getAllTrackRatingsForMember{};
inline constexpr auto soap_call_TunelarkDirectLibrary__getAllTrackRatingsForMember_ =
    soap_call_TunelarkDirectLibrary__getAllTrackRatingsForMember;
// In the three rating families only the getAll form has a copy. This plain form has none, unlike
// the plain forms of the library families above.
inline constexpr tunelark::soap::library::Call<tunelark::soap::library::kGetTrackRatingsForMember,
                                               TunelarkDirectLibrary__getTrackRatingsForMember,
                                               TunelarkDirectLibrary__getTrackRatingsForMemberResponse>
    soap_call_TunelarkDirectLibrary__getTrackRatingsForMember{};
// The album ratings repeat the track pattern: a getAll entry, its copy, then a plain entry without
// one. Its response type is separate from the track one.
inline constexpr tunelark::soap::library::Call<tunelark::soap::library::kGetAllAlbumRatingsForMember,
                                               TunelarkDirectLibrary__getAllAlbumRatingsForMember,
                                               TunelarkDirectLibrary__getAllAlbumRatingsForMemberResponse>
    soap_call_TunelarkDirectLibrary__getAllAlbumRatingsForMember{};
inline constexpr auto soap_call_TunelarkDirectLibrary__getAllAlbumRatingsForMember_ =
    soap_call_TunelarkDirectLibrary__getAllAlbumRatingsForMember;
inline constexpr tunelark::soap::library::Call<tunelark::soap::library::kGetAlbumRatingsForMember,
                                               TunelarkDirectLibrary__getAlbumRatingsForMember,
                                               TunelarkDirectLibrary__getAlbumRatingsForMemberResponse>
    soap_call_TunelarkDirectLibrary__getAlbumRatingsForMember{};
inline constexpr tunelark::soap::library::Call<tunelark::soap::library::kGetAllArtistRatingsForMember,
                                               TunelarkDirectLibrary__getAllArtistRatingsForMember,
                                               TunelarkDirectLibrary__getAllArtistRatingsForMemberResponse>
    soap_call_TunelarkDirectLibrary__getAllArtistRatingsForMember{};
inline constexpr auto soap_call_TunelarkDirectLibrary__getAllArtistRatingsForMember_ =
    soap_call_TunelarkDirectLibrary__getAllArtistRatingsForMember;
inline constexpr tunelark::soap::library::Call<tunelark::soap::library::kGetArtistRatingsForMember,
                                               TunelarkDirectLibrary__getArtistRatingsForMember,
                                               TunelarkDirectLibrary__getArtistRatingsForMemberResponse>
    soap_call_TunelarkDirectLibrary__getArtistRatingsForMember{};
// The per-kind plural setters each take their own request, so a batch that mixes tracks and albums
// can't go through one of them; setRatings is the entry that names no kind.
inline constexpr tunelark::soap::library::Call<tunelark::soap::library::kSetTrackRatings,
                                               TunelarkDirectLibrary__setTrackRatings,
                                               TunelarkDirectLibrary__setTrackRatingsResponse>
    soap_call_TunelarkDirectLibrary__setTrackRatings{};
inline constexpr tunelark::soap::library::Call<tunelark::soap::library::kSetAlbumRatings,
                                               TunelarkDirectLibrary__setAlbumRatings,
                                               TunelarkDirectLibrary__setAlbumRatingsResponse>
    soap_call_TunelarkDirectLibrary__setAlbumRatings{};
inline constexpr tunelark::soap::library::Call<tunelark::soap::library::kSetArtistRatings,
                                               TunelarkDirectLibrary__setArtistRatings,
                                               TunelarkDirectLibrary__setArtistRatingsResponse>
    soap_call_TunelarkDirectLibrary__setArtistRatings{};
// The one operation here with three copies. Their names differ only in the number of trailing
// underscores, one to three.
inline constexpr tunelark::soap::library::Call<tunelark::soap::library::kPublishToPlaylistCentral,
                                               TunelarkDirectLibrary__publishToPlaylistCentral,
                                               TunelarkDirectLibrary__publishToPlaylistCentralResponse>
    soap_call_TunelarkDirectLibrary__publishToPlaylistCentral{};
inline constexpr auto soap_call_TunelarkDirectLibrary__publishToPlaylistCentral_ =
    soap_call_TunelarkDirectLibrary__publishToPlaylistCentral;
// This copy is initialized from the original and not from the name with one underscore, so
// removing one copy doesn't break the others.
inline constexpr auto soap_call_TunelarkDirectLibrary__publishToPlaylistCentral__ =
    soap_call_TunelarkDirectLibrary__publishToPlaylistCentral;
inline constexpr auto soap_call_TunelarkDirectLibrary__publishToPlaylistCentral___ =
    soap_call_TunelarkDirectLibrary__publishToPlaylistCentral;

// The unit's dispatchers.
inline constexpr auto soap_getelement_library = &tunelark::soap::UnitCodec<tunelark::soap::library::unit>::getelement;
// `auto` can deduce a pointer type only while the member has a single form. Adding an overload of
// ignore_element to UnitCodec would make this line ambiguous.
inline constexpr auto soap_ignore_element_library =
    &tunelark::soap::UnitCodec<tunelark::soap::library::unit>::ignore_element;
// The unit is a template argument, so the choice of tables is fixed at compile time and isn't
// passed in a call. Another unit needs its own instantiation and its own names.
inline constexpr auto soap_getindependent_library =
    &tunelark::soap::UnitCodec<tunelark::soap::library::unit>::getindependent;
