// Search calls: the text the user typed, split into words, sent to the search service on the
// client's search context; at most the first 100 rows of the answer become the list. The three
// searches by name give each row a two-line Pango markup text as its name.
#pragma once

#include "client/metadata_records.h"
#include "client/tunelark.h"
#include "soap/common/records.h"

// Words of a search: the SOAP string array, its vector of owned words ending with NULL.
using TunelarkSearchKeywords = ArrayOf_xsd__string;

// Cuts `text` at every ',' and ';', trims ASCII white space and keeps the words that are not
// empty, in order. NULL for an absent text; a text without words gives an array of none.
TunelarkSearchKeywords *tunelark_direct_search_keywords_split(const char *text);
// Frees the words and the array; NULL does nothing.
void tunelark_direct_search_keywords_free(TunelarkSearchKeywords *keywords);

// Tracks found by keywords, named by their plain names.
TunelarkMetadataList *tunelark_direct_search_tracks_by_keyword(TunelarkClient *service, int start, int count,
                                                               const char *keyword);
// Tracks found by name; second line: the track's artist.
TunelarkMetadataList *tunelark_direct_search_tracks_by_name(TunelarkClient *service, int start, int count,
                                                            const char *name);
// Artists found by name; second line: the artist's primary genre, or "Not Available". The
// genres are asked for on the metadata context after the search context is released.
TunelarkMetadataList *tunelark_direct_search_artists_by_name(TunelarkClient *service, int start, int count,
                                                             const char *name);
// Albums found by name; second line: the album's artist.
TunelarkMetadataList *tunelark_direct_search_albums_by_name(TunelarkClient *service, int start, int count,
                                                            const char *name);
