// Library calls: the signed-in member's library, ratings, station tracks and library changes on
// the library service. Each takes the client first and sends one request on its library context
// with the member's logon and password as the client holds them. Lists and texts belong to the
// caller.
#pragma once

#include "client/metadata_records.h"
#include "client/tunelark.h"

// A new copy of the id of the station's next track, or NULL.
char *tunelark_direct_station_get_next_track(TunelarkClient *tunelark, const char *station_id);

TunelarkMetadataList *tunelark_direct_get_all_tracks_in_library(TunelarkClient *tunelark);
TunelarkMetadataList *tunelark_direct_get_all_artists_in_library(TunelarkClient *tunelark);
TunelarkMetadataList *tunelark_direct_get_all_albums_in_library(TunelarkClient *tunelark);
// Genres named by `name`.
TunelarkMetadataList *tunelark_direct_get_all_genres_in_library(TunelarkClient *tunelark);
TunelarkMetadataList *tunelark_direct_get_all_tracks_for_album_in_library(TunelarkClient *tunelark,
                                                                          const char *album_id);
TunelarkMetadataList *tunelark_direct_get_all_albums_for_artist_in_library(TunelarkClient *tunelark,
                                                                           const char *artist_id);
TunelarkMetadataList *tunelark_direct_get_all_artists_for_genre_in_library(TunelarkClient *tunelark,
                                                                           const char *genre_id);
TunelarkMetadataList *tunelark_direct_get_all_stations_in_library(TunelarkClient *tunelark);
TunelarkMetadataList *tunelark_direct_get_all_playlists_in_library(TunelarkClient *tunelark, int start, int end);
// NULL when the service counts no tracks in the history.
TunelarkMetadataList *tunelark_direct_get_user_listening_history(TunelarkClient *tunelark);
TunelarkMetadataList *tunelark_direct_get_albums_for_you(TunelarkClient *tunelark);
// The member's tracks of an instant playlist, or NULL.
TunelarkMetadataList *tunelark_direct_get_instant_playlist(TunelarkClient *tunelark);

// Ratings: the service's value, or -1 for every kind of failure. The setter returns the value
// the service holds after the change.
int tunelark_direct_get_rating(TunelarkClient *tunelark, const char *id);
int tunelark_direct_get_rating_for_track(TunelarkClient *tunelark, const char *track_id);
int tunelark_direct_set_rating_for_track(TunelarkClient *tunelark, const char *track_id, int rating);

// Changes: true when the call succeeded and the service answered with its change record.
bool tunelark_direct_add_track_to_library(TunelarkClient *tunelark, const char *track_id);
bool tunelark_direct_remove_track_from_library(TunelarkClient *tunelark, const char *track_id);
bool tunelark_direct_add_album_to_library(TunelarkClient *tunelark, const char *album_id);
bool tunelark_direct_remove_album_from_library(TunelarkClient *tunelark, const char *album_id);
bool tunelark_direct_add_station_to_library(TunelarkClient *tunelark, const char *station_id);
bool tunelark_direct_remove_station_from_library(TunelarkClient *tunelark, const char *station_id);
bool tunelark_direct_remove_playlist_from_library(TunelarkClient *tunelark, const char *playlist_id);
// The member's library gains a new playlist named `title`, made from the catalogue playlist.
bool tunelark_direct_add_playlist_to_library(TunelarkClient *tunelark, const char *playlist_id, const char *title);
