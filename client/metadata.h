// Metadata calls: the client's typed face of the catalogue service. Each takes the client first
// and sends one request on its metadata context (the single-track lookup on the second one).
// Lists, records and texts returned belong to the caller unless said otherwise; a failed call
// gives NULL and leaves out-arguments as the caller set them.
#pragma once

#include "client/metadata_records.h"
#include "client/tunelark.h"

// The root genre as one record, or NULL.
TunelarkRootGenreMetadata *tunelark_direct_get_root_genre(TunelarkClient *tunelark);
// The root genre's child genres, named by display name.
TunelarkMetadataList *tunelark_direct_get_full_root_genre(TunelarkClient *tunelark);
// A genre's child genres, named by display name or, when that is absent or empty, by name.
TunelarkMetadataList *tunelark_direct_get_subgenres(TunelarkClient *tunelark, const char *genre_id);

// The artist's biography (a new text, NULL when the artist has none) and number of albums; both
// are written only when the service sent the artist with its albums.
void tunelark_direct_get_artist_info(TunelarkClient *tunelark, const char *artist_id, char **bio, int *album_count);
// The name of the artist's primary genre, or NULL. The text stays the client's: it is valid on
// the calling thread until that thread's next call of this function, and is never freed by the
// caller.
const char *tunelark_direct_get_primary_genre_for_artist(TunelarkClient *tunelark, const char *artist_id);
// The artist's station, or NULL.
TunelarkStationMetadata *tunelark_direct_get_station_for_artist(TunelarkClient *tunelark, const char *artist_id);
TunelarkMetadataList *tunelark_direct_get_albums_for_artist(TunelarkClient *tunelark, const char *artist_id);

// The album's tracks; `label` receives a copy of its record label (NULL when absent) and `year`
// its release year when it has one. Out-arguments untouched when the album or its tracks are
// missing.
TunelarkMetadataList *tunelark_direct_get_album_info_and_tracks_for_album(TunelarkClient *tunelark,
                                                                          const char *album_id, char **label,
                                                                          int *year);
// `url` receives a copy of the image's address when the service gave one.
void tunelark_direct_get_image_for_artist(TunelarkClient *tunelark, const char *artist_id, int height, int width,
                                          char **url);
TunelarkMetadataList *tunelark_direct_get_tracks_for_album(TunelarkClient *tunelark, const char *album_id);
// The full track record (on the second metadata context), or NULL.
TunelarkTrackMetadata *tunelark_direct_get_track(TunelarkClient *tunelark, const char *track_id);

TunelarkMetadataList *tunelark_direct_get_top_playlists(TunelarkClient *tunelark);
// Always rows 1 to 100 of the playlist.
TunelarkMetadataList *tunelark_direct_get_tracks_for_playlist(TunelarkClient *tunelark, const char *playlist_id);
TunelarkMetadataList *tunelark_direct_get_top_artists(TunelarkClient *tunelark, int start, int end);
TunelarkMetadataList *tunelark_direct_get_top_artists_for_genre(TunelarkClient *tunelark, const char *genre_id,
                                                                int start, int end);
TunelarkMetadataList *tunelark_direct_get_top_tracks(TunelarkClient *tunelark, int start, int end);
TunelarkMetadataList *tunelark_direct_get_top_tracks_genre(TunelarkClient *tunelark, const char *genre_id, int start,
                                                           int end);
TunelarkMetadataList *tunelark_direct_get_top_tracks_artist(TunelarkClient *tunelark, const char *artist_id, int start,
                                                            int end);
TunelarkMetadataList *tunelark_direct_get_top_albums(TunelarkClient *tunelark, int start, int end);
TunelarkMetadataList *tunelark_direct_get_top_albums_genre(TunelarkClient *tunelark, const char *genre_id, int start,
                                                           int end);
TunelarkMetadataList *tunelark_direct_get_top_albums_artist(TunelarkClient *tunelark, const char *artist_id, int start,
                                                            int end);
TunelarkMetadataList *tunelark_direct_get_top_radio_stations(TunelarkClient *tunelark, int start, int end);
TunelarkMetadataList *tunelark_direct_get_all_programmed_stations(TunelarkClient *tunelark);
TunelarkMetadataList *tunelark_direct_get_staff_picks(TunelarkClient *tunelark, int start, int end);
TunelarkMetadataList *tunelark_direct_get_staff_picks_for_genre(TunelarkClient *tunelark, const char *genre_id,
                                                                int start, int end);
TunelarkMetadataList *tunelark_direct_get_staff_picks_for_artist(TunelarkClient *tunelark, const char *artist_id,
                                                                 int start, int end);
TunelarkMetadataList *tunelark_direct_get_tracks_for_genre_sampler(TunelarkClient *tunelark, const char *genre_id);
TunelarkMetadataList *tunelark_direct_get_tracks_for_artist_sampler(TunelarkClient *tunelark, const char *artist_id);
TunelarkMetadataList *tunelark_direct_get_influencing_artists_for_artist(TunelarkClient *tunelark,
                                                                         const char *artist_id);
TunelarkMetadataList *tunelark_direct_get_contemporary_artists_for_artist(TunelarkClient *tunelark,
                                                                          const char *artist_id);
TunelarkMetadataList *tunelark_direct_get_following_artists_for_artist(TunelarkClient *tunelark, const char *artist_id);
TunelarkMetadataList *tunelark_direct_get_related_projects_for_artist(TunelarkClient *tunelark, const char *artist_id);
// Alphabetical index positions of the genre's artists.
TunelarkMetadataList *tunelark_direct_get_index_of_artists_for_genre(TunelarkClient *tunelark, const char *genre_id);
TunelarkMetadataList *tunelark_direct_get_artists_for_genre(TunelarkClient *tunelark, const char *genre_id, int start,
                                                            int end);
// `author` and `review` receive copies of the first review's texts, each only when present.
void tunelark_direct_get_album_review(TunelarkClient *tunelark, const char *album_id, char **author, char **review);
TunelarkMetadataList *tunelark_direct_get_key_artists_for_genre(TunelarkClient *tunelark, const char *genre_id);
TunelarkMetadataList *tunelark_direct_get_key_albums_for_genre(TunelarkClient *tunelark, const char *genre_id);
TunelarkMetadataList *tunelark_direct_get_top_stations_for_genre(TunelarkClient *tunelark, const char *genre_id);
TunelarkMetadataList *tunelark_direct_get_programmed_stations_for_genre(TunelarkClient *tunelark, const char *genre_id);
// NULL when the service counts no new releases.
TunelarkMetadataList *tunelark_direct_get_new_releases_for_artist(TunelarkClient *tunelark, const char *artist_id);
TunelarkMetadataList *tunelark_direct_get_all_dynamic_playlists(TunelarkClient *tunelark);
TunelarkMetadataList *tunelark_direct_get_featured_playlists(TunelarkClient *tunelark);
// NULL rather than an empty list when the service names no category.
TunelarkMetadataList *tunelark_direct_get_playlists_categories(TunelarkClient *tunelark);
// NULL when the service counts no playlists in the category.
TunelarkMetadataList *tunelark_direct_get_playlist_for_category(TunelarkClient *tunelark, const char *category_id,
                                                                int start, int end);
TunelarkMetadataList *tunelark_direct_get_exclusive_albums(TunelarkClient *tunelark, int start, int end);
TunelarkMetadataList *tunelark_direct_get_new_releases(TunelarkClient *tunelark);
// NULL when the service counts no new releases.
TunelarkMetadataList *tunelark_direct_get_new_releases_for_genre(TunelarkClient *tunelark, const char *genre_id);
