// The metadata unit's tables: records, arrays, operations and the element dispatcher's name chain.
#include <algorithm>
#include <array>
#include <cstddef>
#include <iterator>
#include <tuple>
#include <utility>

#include <stdsoap2.h>

#include "soap/common/catalogue_types.h"
#include "soap/common/common_types.h"
#include "soap/metadata/metadata.h"

namespace tunelark::soap::metadata {
namespace {

// Stringizes the member name into the element name, so renaming a C++ member also changes what
// goes on the wire. The ## before __VA_ARGS__ drops the comma when no table index follows:
// TL_FIELD(Album, label, String) gives {"label", Kind::String, offsetof(Album, label)}, while
// price adds kMoney as a fourth value.
#define TL_FIELD(record, name, kind, ...) \
  { #name, Kind::kind, offsetof(record, name), ##__VA_ARGS__ }

// Own fields of the records only this service returns; derived records join them to their base's.
using Track = TunelarkDirectMetadata2__TrackMetadata;
// Offsets are taken in Track itself, so these rows stay right if the base grows. The last argument
// is the index of the nested type, in the record table for Record and in the array table for
// Array.
constexpr Field track_own[] = {
    TL_FIELD(Track, albumMetadata, Record, kLiteAlbumMetadata),
    TL_FIELD(Track, blurbs, Array, kStringArray),
    TL_FIELD(Track, primaryArtistMetadata, Record, kLiteArtistMetadata),
};
// Base rows come first because the base's elements precede the record's own on the wire. They
// serve Track unchanged only while Track repeats the base's members at the same offsets. kMoney
// tells the shared rows where this unit keeps its Money record, since each unit numbers its
// records itself.
constexpr auto track_fields = join_fields(lite_track_metadata_fields<kMoney>, track_own);

using Album = TunelarkDirectMetadata2__AlbumMetadata;
// Sorting restarts at each level, so albumArt70x70Url opens this list and is not placed beside
// albumArt162x162Url, which belongs to the base.
constexpr Field album_own[] = {
    TL_FIELD(Album, albumArt70x70Url, String),
    TL_FIELD(Album, copyright, String),
    TL_FIELD(Album, label, String),
    TL_FIELD(Album, nonDisplayableAlbumTypes, Array, kStringArray),
    TL_FIELD(Album, price, Record, kMoney),
    TL_FIELD(Album, primaryArtist, Record, kLiteArtistMetadata),
    TL_FIELD(Album, trackMetadatas, Array, kLiteTrackArray),
    TL_FIELD(Album, upccode, String),
};
// The template argument is this unit's index for the string array, which the base needs for
// displayableAlbumTypes.
constexpr auto album_fields = join_fields(lite_album_metadata_fields<kStringArray>, album_own);

using Artist = TunelarkDirectMetadata2__ArtistMetadata;
// The albums, station and genres nested here are the lite records, so their rows must name the
// lite indices and not the full ones.
constexpr Field artist_own[] = {
    TL_FIELD(Artist, albums, Array, kLiteAlbumArray),
    TL_FIELD(Artist, artistStation, Record, kLiteStationMetadata),
    TL_FIELD(Artist, bio, String),
    TL_FIELD(Artist, bioAuthor, String),
    TL_FIELD(Artist, blurb, String),
    TL_FIELD(Artist, genres, Array, kLiteGenreArray),
};
constexpr auto artist_fields = join_fields(lite_artist_metadata_fields, artist_own);

using Genre = TunelarkDirectMetadata2__GenreMetadata;
// Parents and children are lite genres, which carry no genre lists of their own, so one record
// describes only the neighbouring levels of the tree.
constexpr Field genre_own[] = {
    TL_FIELD(Genre, childGenres, Array, kLiteGenreArray),
    TL_FIELD(Genre, description, String),
    TL_FIELD(Genre, parentGenres, Array, kLiteGenreArray),
    TL_FIELD(Genre, primaryParentGenre, Record, kLiteGenreMetadata),
};
constexpr auto genre_fields = join_fields(lite_genre_metadata_fields, genre_own);

using Playlist = TunelarkDirectMetadata2__PlaylistMetadata;
constexpr Field playlist_own[] = {
    TL_FIELD(Playlist, trackMetadatas, Array, kLiteTrackArray),
};
constexpr auto playlist_fields = join_fields(lite_playlist_metadata_fields, playlist_own);

using Programmed = TunelarkDirectMetadata2__ProgrammedStationMetadata;
// The three station kinds each extend the lite station rows directly. That works because each
// struct repeats those five members, freeStation to type, before its own.
constexpr Field programmed_own[] = {
    TL_FIELD(Programmed, authorName, String),
    TL_FIELD(Programmed, blurb, String),
    TL_FIELD(Programmed, description, String),
    TL_FIELD(Programmed, tagline, String),
};
constexpr auto programmed_fields = join_fields(lite_station_metadata_fields, programmed_own);

using Internet = TunelarkDirectMetadata2__InternetStationMetadata;
constexpr Field internet_own[] = {
    TL_FIELD(Internet, callLetters, String),      TL_FIELD(Internet, city, String),
    TL_FIELD(Internet, longDescription, String),  TL_FIELD(Internet, radioFrequency, String),
    TL_FIELD(Internet, shortDescription, String), TL_FIELD(Internet, url, String),
};
constexpr auto internet_fields = join_fields(lite_station_metadata_fields, internet_own);

using ArtistStation = TunelarkDirectMetadata2__ArtistStationMetadata;
// singleArtistStation is held in place, hence Boolean and not an optional kind; artists is a
// pointer to an array record.
constexpr Field artist_station_own[] = {
    TL_FIELD(ArtistStation, artists, Array, kLiteArtistArray),
    TL_FIELD(ArtistStation, singleArtistStation, Boolean),
};
constexpr auto artist_station_fields = join_fields(lite_station_metadata_fields, artist_station_own);

using StationList = TunelarkDirectMetadata3__StationMetadataList;
// The helper supplies the rows of the common paged part, data to rangeStart, and the row passed in
// follows them. The struct must therefore begin like Sublist. kAnyTypeArray serves data, and
// stations holds StationMetadata entries, not the lite ones.
constexpr auto station_list_fields =
    paged_list_fields<kAnyTypeArray>(TL_FIELD(StationList, stations, Array, kStationArray));

using Review = TunelarkDirectMetadata2__AlbumReviewMetadata;
// The Opt kinds go with pointer members: blurbSize is an int * and publishDate a std::time_t *.
// The kind must follow the member's C++ type, because the row carries only an offset and the
// compiler does not compare the two.
constexpr Field review_fields[] = {
    TL_FIELD(Review, author, String), TL_FIELD(Review, blurb, String),      TL_FIELD(Review, blurbSize, OptInt),
    TL_FIELD(Review, detail, String), TL_FIELD(Review, detailSize, OptInt), TL_FIELD(Review, publishDate, OptDateTime),
    TL_FIELD(Review, title, String),
};

using Image = TunelarkDirectMetadata2__ImageMetadata;
// Here height and width are plain int members, so they take Int. OptInt would treat the bytes of
// the number as a pointer.
constexpr Field image_fields[] = {
    TL_FIELD(Image, copyright, String), TL_FIELD(Image, height, Int),   TL_FIELD(Image, imageFormat, String),
    TL_FIELD(Image, imageId, String),   TL_FIELD(Image, title, String), TL_FIELD(Image, url, String),
    TL_FIELD(Image, width, Int),
};

using ImageSet = TunelarkDirectMetadata2__ImageSetMetadata;
// The three sizes share one record type and differ only in element name and offset.
constexpr Field image_set_fields[] = {
    TL_FIELD(ImageSet, largeImage, Record, kImageMetadata),
    TL_FIELD(ImageSet, mediumImage, Record, kImageMetadata),
    TL_FIELD(ImageSet, thumbImage, Record, kImageMetadata),
};

using Gallery = TunelarkDirectMetadata2__GalleryMetadata;
// Each gallery entry is a set of three images, so the row names the image set array and not the
// image array.
constexpr Field gallery_fields[] = {
    TL_FIELD(Gallery, headline, String),
    TL_FIELD(Gallery, images, Array, kImageSetArray),
    TL_FIELD(Gallery, title, String),
};

using ContentImage = TunelarkDirectMetadata2__ContentImageMetadata;
constexpr Field content_image_fields[] = {
    TL_FIELD(ContentImage, contentId, String),
    TL_FIELD(ContentImage, imageMetadata, Array, kImageArray),
};

using StationImage = TunelarkDirectMetadata2__StationImageMetadata;
// This struct has the same shape as ContentImage, a text and an image array, but other element
// names, so the two need separate rows.
constexpr Field station_image_fields[] = {
    TL_FIELD(StationImage, stationId, String),
    TL_FIELD(StationImage, stationImages, Array, kImageArray),
};

using Affiliated = TunelarkDirectMetadata2__AffiliatedArtists;
constexpr Field affiliated_fields[] = {
    TL_FIELD(Affiliated, contemporaryArtists, Array, kLiteArtistArray),
    TL_FIELD(Affiliated, followingArtists, Array, kLiteArtistArray),
    TL_FIELD(Affiliated, influencingArtists, Array, kLiteArtistArray),
    TL_FIELD(Affiliated, relatedProjects, Array, kLiteArtistArray),
};

using MapItem = TunelarkDirectMetadata4__mapItem;
// Literal and String members are both char *, so the compiler cannot tell a wrong kind here.
// Literal keeps the content as XML.
constexpr Field map_item_fields[] = {
    TL_FIELD(MapItem, key, Literal),
    TL_FIELD(MapItem, value, Literal),
};

// The map's one field is the run of its "item" children, held as {count, entries}.
using Map = TunelarkDirectMetadata4__Map;
// Written by hand because TL_FIELD would name the element after the member, giving "__size" where
// the wire has "item". The offset is that of the count, the first half of the pair.
constexpr Field map_fields[] = {
    {"item", Kind::ItemRun, offsetof(Map, __size), kMapItem},
};
// One offset stands for both the count and the entry pointer, so the two must lie exactly as
// ItemRunLayout has them. Swapping the members of Map stops the build here.
static_assert(offsetof(Map, __size) == offsetof(ItemRunLayout, count) &&
              offsetof(Map, __ptr) == offsetof(ItemRunLayout, items));

#undef TL_FIELD

// A row's position is its identity: field rows, array rows and probes refer to a record by its
// index here, so a new row needs its enumerator and its place in RecordTypes at the same position.
// StationMetadata has no rows of its own and borrows the lite station's, which its identical
// layout permits, but gives its own size and type name.
constexpr RecordType records[] = {
    lite_album_metadata_record<kStringArray>("TunelarkDirectMetadata2:LiteAlbumMetadata"),
    money_record("TunelarkDirectMetadata2:Money"),
    lite_artist_metadata_record("TunelarkDirectMetadata2:LiteArtistMetadata"),
    lite_station_metadata_record("TunelarkDirectMetadata2:LiteStationMetadata"),
    lite_genre_metadata_record("TunelarkDirectMetadata2:LiteGenreMetadata"),
    lite_track_metadata_record<kMoney>("TunelarkDirectMetadata2:LiteTrackMetadata"),
    lite_playlist_metadata_record("TunelarkDirectMetadata2:LitePlaylistMetadata"),
    {"TunelarkDirectMetadata2:AlbumReviewMetadata", sizeof(Review), review_fields},
    {"TunelarkDirectMetadata2:ImageMetadata", sizeof(Image), image_fields},
    {"TunelarkDirectMetadata2:ImageSetMetadata", sizeof(ImageSet), image_set_fields},
    {"TunelarkDirectMetadata2:GalleryMetadata", sizeof(Gallery), gallery_fields},
    {"TunelarkDirectMetadata2:StationImageMetadata", sizeof(StationImage), station_image_fields},
    alpha_index_position_record("TunelarkDirectMetadata2:AlphaIndexPosition"),
    alpha_index_record<kAlphaIndexPositionArray>("TunelarkDirectMetadata2:AlphaIndex"),
    {"TunelarkDirectMetadata2:AffiliatedArtists", sizeof(Affiliated), affiliated_fields},
    {"TunelarkDirectMetadata2:ContentImageMetadata", sizeof(ContentImage), content_image_fields},
    sublist_record<kAnyTypeArray>("TunelarkDirectMetadata3:Sublist"),
    {"TunelarkDirectMetadata4:mapItem", sizeof(MapItem), map_item_fields},
    {"TunelarkDirectMetadata4:Map", sizeof(Map), map_fields},
    {"TunelarkDirectMetadata2:AlbumMetadata", sizeof(Album), album_fields},
    {"TunelarkDirectMetadata2:ArtistMetadata", sizeof(Artist), artist_fields},
    {"TunelarkDirectMetadata2:PlaylistMetadata", sizeof(Playlist), playlist_fields},
    {"TunelarkDirectMetadata2:StationMetadata", sizeof(TunelarkDirectMetadata2__StationMetadata),
     lite_station_metadata_fields},
    {"TunelarkDirectMetadata2:TrackMetadata", sizeof(Track), track_fields},
    {"TunelarkDirectMetadata2:GenreMetadata", sizeof(Genre), genre_fields},
    lite_album_metadata_list_record<kAnyTypeArray, kLiteAlbumArray>("TunelarkDirectMetadata3:LiteAlbumMetadataList"),
    {"TunelarkDirectMetadata3:StationMetadataList", sizeof(StationList), station_list_fields},
    lite_track_metadata_list_record<kAnyTypeArray, kLiteTrackArray>("TunelarkDirectMetadata3:LiteTrackMetadataList"),
    lite_artist_metadata_list_record<kAnyTypeArray, kLiteArtistArray>("TunelarkDirectMetadata3:LiteArtistMetadataList"),
    lite_station_metadata_list_record<kAnyTypeArray, kLiteStationArray>(
        "TunelarkDirectMetadata3:LiteStationMetadataList"),
    lite_playlist_metadata_list_record<kAnyTypeArray, kLitePlaylistArray>(
        "TunelarkDirectMetadata3:LitePlaylistMetadataList"),
    {"TunelarkDirectMetadata2:InternetStationMetadata", sizeof(Internet), internet_fields},
    {"TunelarkDirectMetadata2:ArtistStationMetadata", sizeof(ArtistStation), artist_station_fields},
    {"TunelarkDirectMetadata2:ProgrammedStationMetadata", sizeof(Programmed), programmed_fields},
};

// The first value names the item type, not the array. A record row adds the index of its item in
// the table above; the text row needs none. There is no row for full GenreMetadata, so an
// operation cannot return an array of them without a new row, enumerator and ArrayTypes entry.
constexpr ArrayType arrays[] = {
    {"xsd:string", ItemKind::String},
    {"TunelarkDirectMetadata2:ImageSetMetadata", ItemKind::Record, kImageSetMetadata},
    {"TunelarkDirectMetadata2:ImageMetadata", ItemKind::Record, kImageMetadata},
    {"TunelarkDirectMetadata2:AlphaIndexPosition", ItemKind::Record, kAlphaIndexPosition},
    {"TunelarkDirectMetadata2:LiteArtistMetadata", ItemKind::Record, kLiteArtistMetadata},
    any_type_array,
    {"TunelarkDirectMetadata2:LiteAlbumMetadata", ItemKind::Record, kLiteAlbumMetadata},
    {"TunelarkDirectMetadata2:LiteGenreMetadata", ItemKind::Record, kLiteGenreMetadata},
    {"TunelarkDirectMetadata2:LiteTrackMetadata", ItemKind::Record, kLiteTrackMetadata},
    {"TunelarkDirectMetadata2:AlbumMetadata", ItemKind::Record, kAlbumMetadata},
    {"TunelarkDirectMetadata2:ArtistMetadata", ItemKind::Record, kArtistMetadata},
    {"TunelarkDirectMetadata2:PlaylistMetadata", ItemKind::Record, kPlaylistMetadata},
    {"TunelarkDirectMetadata2:StationMetadata", ItemKind::Record, kStationMetadata},
    {"TunelarkDirectMetadata2:TrackMetadata", ItemKind::Record, kTrackMetadata},
    {"TunelarkDirectMetadata2:AlbumReviewMetadata", ItemKind::Record, kAlbumReviewMetadata},
    {"TunelarkDirectMetadata2:LiteStationMetadata", ItemKind::Record, kLiteStationMetadata},
    {"TunelarkDirectMetadata2:LitePlaylistMetadata", ItemKind::Record, kLitePlaylistMetadata},
    {"TunelarkDirectMetadata2:ContentImageMetadata", ItemKind::Record, kContentImageMetadata},
};

// Every row stands at the index of its C++ record: its size is that record's and an array row's
// item record is the one the array record points to.
template <std::size_t... I>
constexpr bool record_rows_match(std::index_sequence<I...>) {
  // Compares sizes, not names. Records of equal size, such as ContentImage and StationImage with
  // two pointers each, would pass if swapped, so their order has to be kept by hand.
  return ((records[I].size == sizeof(std::tuple_element_t<I, RecordTypes>)) && ...);
}
// An array record's __ptr points to pointers to items, so two levels are stripped:
// LiteTrackMetadata ** gives LiteTrackMetadata.
template <class A>
using ArrayItem = std::remove_pointer_t<std::remove_pointer_t<decltype(A::__ptr)>>;
template <std::size_t... I>
constexpr bool array_rows_match(std::index_sequence<I...>) {
  // The kind is tested first, so item_record is used as an index only for rows whose items are
  // records. The sizeof is still compiled for every array type, which means each item type must be
  // complete.
  return ((arrays[I].item_kind != ItemKind::Record ||
           records[arrays[I].item_record].size == sizeof(ArrayItem<std::tuple_element_t<I, ArrayTypes>>)) &&
          ...);
}
// Ties the tables to the counts used for the index sequences below; with too few rows those checks
// would index past the end of a table.
static_assert(std::size(records) == kRecordCount && std::size(arrays) == kArrayCount);
// Catches a record inserted in one list but not the other, as the rows after it then meet types of
// other sizes.
static_assert(record_rows_match(std::make_index_sequence<kRecordCount>()));
// Runs after the record check because it looks up item sizes through the record table.
static_assert(array_rows_match(std::make_index_sequence<kArrayCount>()));

// Index of T in the type list L, or -1.
template <class T, class L>
struct IndexIn;
// Only a std::tuple matches, since the primary template has no definition. The list needs at least
// one type, because the array inside takes its length from the pack.
template <class T, class... E>
struct IndexIn<T, std::tuple<E...>> {
  // Builds one flag per type and takes the position of the first true one. Looking up B in a tuple
  // of A, B, C gives {false, true, false} and so 1; a type not in the list gives -1.
  static constexpr int value = [] {
    constexpr bool found[] = {std::is_same_v<T, E>...};
    const auto at = std::find(std::begin(found), std::end(found), true);
    // The end test must come first, or a missing type would yield the length of the list and look
    // like an index.
    return at == std::end(found) ? -1 : static_cast<int>(at - std::begin(found));
  }();
};

// The result row of an operation whose result is held as T.
template <class T>
constexpr Result result_of() {
  // Text is settled before the lookups, as char * is neither a record nor an array record.
  if constexpr (std::is_same_v<T, char *>) {
    return {Kind::String};
  } else if constexpr (IndexIn<T, RecordTypes>::value >= 0) {
    // Lookup is by type identity, so an alias such as TunelarkDirectMetadata2__Money finds the
    // same row as Money.
    return {Kind::Record, IndexIn<T, RecordTypes>::value};
  } else {
    // Stands in the last branch and depends on T, so it fires only for a result type that none of
    // the branches can describe.
    static_assert(IndexIn<T, ArrayTypes>::value >= 0, "a result is a text, a record or an array");
    return {Kind::Array, IndexIn<T, ArrayTypes>::value};
  }
}

// Request parameters of each operation, in wire order.
namespace request_fields {
// Request is not a macro parameter: it resolves to the alias in the namespace TL_OP opens. Each
// row macro ends with its own comma, so the operation list puts parameters side by side without
// separators.
#define TL_STRING(name) {#name, Kind::String, offsetof(Request, name)},
// For parameters held as int in the request record.
#define TL_INT(name) {#name, Kind::Int, offsetof(Request, name)},
// Separate from TL_INT because the kind fixes how many bytes are read at the offset, so the macro
// must follow the member's type.
#define TL_LONG(name) {#name, Kind::Long, offsetof(Request, name)},
// Id lists travel as string arrays, whatever the ids refer to.
#define TL_IDS(name) {#name, Kind::Array, offsetof(Request, name), kStringArray},
// A namespace per operation lets each have its own Request and fields without a clash. The result
// argument is ignored here and used when the list is expanded again for the operation table.
#define TL_OP(name, result, params)                 \
  namespace name {                                  \
  using Request = ::TunelarkDirectMetadata__##name; \
  constexpr Field fields[] = {params};              \
  }
// Must precede the operation table, which refers to request_fields::name::fields. The row macros
// can be undefined right after, because the later expansion leaves params unused and so never
// needs them.
TUNELARK_METADATA_OPERATIONS(TL_OP)
#undef TL_OP
#undef TL_STRING
#undef TL_INT
#undef TL_LONG
#undef TL_IDS
}  // namespace request_fields

// The operations sent by a second call function as well.
constexpr int second_entries[] = {
#define TL_ENTRY(name) op::name,
    TUNELARK_METADATA_SECOND_ENTRIES(TL_ENTRY)
#undef TL_ENTRY
};

// How many call functions send `operation`.
constexpr std::uint8_t copies_of(int operation) {
  // Searched at compile time for each row, so the length of the list costs nothing at run time.
  const bool twin =
      std::find(std::begin(second_entries), std::end(second_entries), operation) != std::end(second_entries);
  // An operation in the second list has two call functions, the ordinary one and its twin; the
  // others have one.
  return twin ? 2 : 1;
}

// Every operation of the catalogue only reads.
constexpr auto operations = only_reads(std::to_array<Operation>({
#define TL_OP(name, result, params)                                                                    \
  {#name, request_fields::name::fields, sizeof(::TunelarkDirectMetadata__##name), result_of<result>(), \
   copies_of(op::name)},
    TUNELARK_METADATA_OPERATIONS(TL_OP)
#undef TL_OP
}));
// The chain below refers to operations by op number, so the rows must also run in the order of
// those numbers. This line checks only that none is missing or extra.
static_assert(std::size(operations) == op::kCount);

// Records and arrays in declaration order; the name chain tries them from the last to the first.
constexpr Probe declared_types[] = {
    probe_record(kLiteAlbumMetadata),
    probe_array(kStringArray),
    probe_record(kMoney),
    probe_record(kLiteArtistMetadata),
    probe_record(kLiteStationMetadata),
    probe_record(kLiteGenreMetadata),
    probe_record(kLiteTrackMetadata),
    probe_record(kLitePlaylistMetadata),
    probe_record(kAlbumReviewMetadata),
    probe_record(kImageMetadata),
    probe_record(kImageSetMetadata),
    probe_record(kGalleryMetadata),
    probe_array(kImageSetArray),
    probe_record(kStationImageMetadata),
    probe_array(kImageArray),
    probe_record(kAlphaIndexPosition),
    probe_record(kAlphaIndex),
    probe_array(kAlphaIndexPositionArray),
    probe_record(kAffiliatedArtists),
    probe_array(kLiteArtistArray),
    probe_record(kContentImageMetadata),
    probe_record(kSublist),
    probe_array(kAnyTypeArray),
    probe_record(kMapItem),
    probe_record(kMap),
    probe_array(kLiteAlbumArray),
    probe_array(kLiteGenreArray),
    probe_array(kLiteTrackArray),
    probe_array(kAlbumArray),
    probe_record(kAlbumMetadata),
    probe_array(kArtistArray),
    probe_record(kArtistMetadata),
    probe_array(kPlaylistArray),
    probe_record(kPlaylistMetadata),
    probe_array(kStationArray),
    probe_record(kStationMetadata),
    probe_array(kTrackArray),
    probe_record(kTrackMetadata),
    probe_array(kAlbumReviewArray),
    probe_array(kLiteStationArray),
    probe_array(kLitePlaylistArray),
    probe_array(kContentImageArray),
    probe_record(kGenreMetadata),
    probe_record(kLiteAlbumMetadataList),
    probe_record(kStationMetadataList),
    probe_record(kLiteTrackMetadataList),
    probe_record(kLiteArtistMetadataList),
    probe_record(kLiteStationMetadataList),
    probe_record(kLitePlaylistMetadataList),
    probe_record(kInternetStationMetadata),
    probe_record(kArtistStationMetadata),
    probe_record(kProgrammedStationMetadata),
};
// With 34 records and 18 arrays the list needs 52 probes. Only the number is compared, so a new
// type has to be added here as well as in its table.
static_assert(std::size(declared_types) == std::size_t{kRecordCount} + kArrayCount);

// xsd:string is left out on purpose: the chain tries it last, after the records and arrays.
constexpr Probe primitives[] = {
    probe_value(Kind::Byte),     probe_value(Kind::Int),     probe_value(Kind::Long),
    probe_value(Kind::DateTime), probe_value(Kind::Boolean),
};

// The name chain: the primitives, the messages from the last operation to the first (each
// operation's request before its response), the records and arrays from the last declared to the
// first, then xsd:string.
constexpr auto dispatch = [] {
  // Sized exactly: 5 primitives, a request and a response for each operation, 52 declared types
  // and one slot for xsd:string. Ten operations would give 5 + 20 + 52 + 1 = 78. A spare slot
  // would stay an empty probe, and one too few would fail to compile, as the lambda runs at
  // compile time.
  std::array<Probe, std::size(primitives) + 2 * op::kCount + std::size(declared_types) + 1> chain{};
  auto at = std::copy(std::begin(primitives), std::end(primitives), chain.begin());
  // The counter has to be signed, because the loop ends when it drops below 0.
  for (int o = op::kCount - 1; o >= 0; --o) {
    *at++ = probe_request(o);
    *at++ = probe_response(o);
  }
  // Reversing puts ProgrammedStationMetadata first and LiteAlbumMetadata last. The returned
  // position must be kept, or the string probe would overwrite the first of these entries.
  at = std::copy(std::rbegin(declared_types), std::rend(declared_types), at);
  *at = probe_value(Kind::String);
  return chain;
}();

}  // namespace

// The tables sit in the unnamed namespace, so other sources reach them only through this object.
// Designated initializers must follow the member order of Unit. The tables have static storage and
// outlive any call that uses them.
const Unit unit = {
    .service = "TunelarkDirectMetadata",
    .host = Host::Catalogue,
    .path = "/metadata/services/TunelarkDirectMetadata",
    .records = records,
    .arrays = arrays,
    .operations = operations,
    .dispatch = dispatch,
    .empty_boolean_is_false = true,
    .namespaces = TunelarkDirectMetadata_namespaces,
};

}  // namespace tunelark::soap::metadata
