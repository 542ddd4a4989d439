// Field rows of the records shared by the metadata, library, search and playback units.
// Each unit lists Money and LiteTrackMetadata in its own record table under its own prefix for the
// common-types namespace; the rows are the same, only the index of Money in that table differs.
#pragma once

#include <cstddef>

#include "soap/common/records.h"
#include "soap/common/tables.h"

namespace tunelark::soap {

// Money: amount, currencyCode.
inline constexpr Field money_fields[] = {
    {"amount", Kind::String, offsetof(Money, amount)},
    {"currencyCode", Kind::String, offsetof(Money, currencyCode)},
};

// LiteTrackMetadata in wire order; MoneyIndex is the unit's record index of Money.
template <int MoneyIndex>
inline constexpr Field lite_track_metadata_fields[] = {
    {"albumId", Kind::String, offsetof(LiteTrackMetadata, albumId)},
    {"artistId", Kind::String, offsetof(LiteTrackMetadata, artistId)},
    {"discIndex", Kind::OptInt, offsetof(LiteTrackMetadata, discIndex)},
    {"displayAlbumName", Kind::String, offsetof(LiteTrackMetadata, displayAlbumName)},
    {"displayArtistName", Kind::String, offsetof(LiteTrackMetadata, displayArtistName)},
    {"genreId", Kind::String, offsetof(LiteTrackMetadata, genreId)},
    {"name", Kind::String, offsetof(LiteTrackMetadata, name)},
    {"playbackSeconds", Kind::OptInt, offsetof(LiteTrackMetadata, playbackSeconds)},
    {"price", Kind::Record, offsetof(LiteTrackMetadata, price), MoneyIndex},
    {"rightFlags", Kind::OptLong, offsetof(LiteTrackMetadata, rightFlags)},
    {"trackId", Kind::String, offsetof(LiteTrackMetadata, trackId)},
    {"trackIndex", Kind::OptInt, offsetof(LiteTrackMetadata, trackIndex)},
};

// Record table rows for a unit whose common-types prefix gives the qualified names passed in.
constexpr RecordType money_record(const char *qname) {
  return {qname, sizeof(Money), money_fields};
}

template <int MoneyIndex>
constexpr RecordType lite_track_metadata_record(const char *qname) {
  return {qname, sizeof(LiteTrackMetadata), lite_track_metadata_fields<MoneyIndex>};
}

}  // namespace tunelark::soap
