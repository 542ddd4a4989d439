// Write-then-read round trips over every record type of the metadata unit: each record is filled
// field by field, written by the unit's record writer and read back by its reader.
#include <cstdint>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <tuple>
#include <utility>

#include <gtest/gtest.h>

#include "soap/metadata/metadata.h"
#include "tests/soap/metadata/wire.h"
#include "tests/support/memory/soap_context.h"

namespace {

using tunelark::soap::ArrayLayout;
using tunelark::soap::Field;
using tunelark::soap::ItemKind;
using tunelark::soap::ItemRunLayout;
using tunelark::soap::Kind;
using tunelark::soap::RecordCodec;
using tunelark::soap::metadata::RecordTypes;
using tunelark::soap::metadata::unit;
using tunelark::test::SoapContext;

// Fills records in an arena context with values distinct per field. With `optional_values` off
// every pointer stays null and only the values held in place are set.
class Filler {
 public:
  Filler(struct soap *arena, bool optional_values) : arena_(arena), optional_(optional_values) {}

  // Allocates the record from the size in the unit's table, so the size and offsets there must
  // match the C++ struct. The block comes back zeroed apart from what the field rows fill in, and
  // it belongs to the arena, not the caller.
  void *record(int r) {
    void *value = zeroed(unit.records[r].size);
    fill(r, value);
    return value;
  }

  // Writes through raw row offsets into memory the caller has already zeroed. It is separate from
  // record() so that the elements of an item run can be filled in place. Nested rows recurse with
  // no depth limit, so no record type may reach itself through its own rows.
  void fill(int r, void *target) {
    for (const Field &f : unit.records[r].fields) {
      char *at = static_cast<char *>(target) + f.offset;
      switch (f.kind) {
        // The field name is the stem, giving for instance "albumId-7", so a mismatch shows which
        // field a stray value came from.
        case Kind::String:
          *reinterpret_cast<char **>(at) = optional_ ? text(f.name) : nullptr;
          break;
        case Kind::Literal:
          *reinterpret_cast<char **>(at) = optional_ ? text("lit") : nullptr;
          break;
        // Set even when optional values are off, because the value sits in the record itself. The
        // counter is incremented first, so the smallest value is 1 and a field the reader skipped
        // cannot pass as a match by being zero.
        case Kind::Int:
          *reinterpret_cast<int *>(at) = ++counter_;
          break;
        case Kind::Boolean:
          *reinterpret_cast<int *>(at) = 1;
          break;
        case Kind::OptInt:
          *reinterpret_cast<int **>(at) = optional_ ? make<int>(++counter_) : nullptr;
          break;
        // The shift binds tighter than the bitwise or, so counter 5 gives 2^40 + 5 =
        // 1099511627781. The value needs more than 32 bits, which exposes any narrowing on the way
        // out or back.
        case Kind::OptLong:
          *reinterpret_cast<std::int64_t **>(at) =
              optional_ ? make<std::int64_t>(INT64_C(1) << 40 | ++counter_) : nullptr;
          break;
        case Kind::OptBoolean:
          *reinterpret_cast<int **>(at) = optional_ ? make<int>(1) : nullptr;
          break;
        // Counted in whole seconds, so two date fields in one record differ by at least a second.
        case Kind::OptDateTime:
          *reinterpret_cast<std::time_t **>(at) = optional_ ? make<std::time_t>(1200000000 + ++counter_) : nullptr;
          break;
        case Kind::Record:
          *reinterpret_cast<void **>(at) = optional_ ? record(f.nested) : nullptr;
          break;
        case Kind::Array:
          *reinterpret_cast<void **>(at) = optional_ ? array(f.nested) : nullptr;
          break;
        // An item run lives inside the record as a count plus a pointer to elements laid out back
        // to back by value. A Kind::Array field instead points to a separate ArrayLayout whose
        // items are pointers.
        case Kind::ItemRun: {
          auto *run = reinterpret_cast<ItemRunLayout *>(at);
          // Leaving early keeps the zeroed count and items pointer, which is an empty run.
          if (!optional_)
            break;
          // The element type is known only by its index here, so the table's size serves as the
          // stride: element 0 starts at byte 0 and element 1 at byte size.
          const std::size_t size = unit.records[f.nested].size;
          run->count = 2;
          run->items = zeroed(2 * size);
          for (int i = 0; i < run->count; ++i)
            fill(f.nested, static_cast<char *>(run->items) + i * size);
          break;
        }
        default:
          ADD_FAILURE() << f.name << ": a kind this unit does not use";
      }
    }
  }

 private:
  // The index refers to unit.arrays, not unit.records. The result has two levels: the layout holds
  // a table of two pointers, and each pointer leads to its own record or string.
  void *array(int a) {
    auto *array = static_cast<ArrayLayout *>(zeroed(sizeof(ArrayLayout)));
    array->count = 2;
    auto **items = static_cast<void **>(zeroed(2 * sizeof(void *)));
    for (int i = 0; i < array->count; ++i) {
      const auto &type = unit.arrays[a];
      items[i] = type.item_kind == ItemKind::Record ? record(type.item_record) : static_cast<void *>(text("item"));
    }
    array->items = items;
    return array;
  }

  template <class T>
  T *make(T value) {
    auto *cell = static_cast<T *>(zeroed(sizeof(T)));
    *cell = value;
    return cell;
  }

  // The number comes from the same counter as the integer fields, so two strings from one Filler
  // differ even when their stems are equal, as with "item-8" and "item-9".
  char *text(const char *stem) {
    const std::string value = std::string(stem) + "-" + std::to_string(++counter_);
    // The copy in the arena is needed because the local std::string is gone once this returns.
    return soap_strdup(arena_, value.c_str());
  }

  // soap_malloc does not clear memory. Null pointers for absent fields and zero counts for empty
  // runs depend on this memset.
  void *zeroed(std::size_t size) {
    void *p = soap_malloc(arena_, size);
    std::memset(p, 0, size);
    return p;
  }

  // Borrowed: the context must outlive every record built here, since nothing is freed
  // individually.
  struct soap *arena_;
  bool optional_;
  int counter_ = 0;
};

// Compares two records field by field, nested records and arrays included.
void expect_same(int r, const void *expected, const void *actual, const std::string &path);

// Both arguments are addresses of the pointer fields inside the records, not the pointers
// themselves, hence the extra dereference.
template <class T>
void expect_same_pointee(const void *expected, const void *actual, const std::string &path) {
  const T *e = *static_cast<T *const *>(expected);
  const T *a = *static_cast<T *const *>(actual);
  // Null must match null before either side is dereferenced. A failed ASSERT returns from this
  // helper only, so the caller goes on to the next field.
  ASSERT_EQ(e == nullptr, a == nullptr) << path;
  if (e) {
    EXPECT_EQ(*e, *a) << path;
  }
}

// Null and "" count as different: one null side fails the first check, and only two real strings
// are compared by content.
void expect_same_text(const char *expected, const char *actual, const std::string &path) {
  ASSERT_EQ(expected == nullptr, actual == nullptr) << path;
  if (expected) {
    EXPECT_STREQ(expected, actual) << path;
  }
}

void expect_same_array(int a, const ArrayLayout *expected, const ArrayLayout *actual, const std::string &path) {
  ASSERT_EQ(expected == nullptr, actual == nullptr) << path;
  if (!expected)
    return;
  // Must come before the loop, which indexes both item tables by the expected count.
  ASSERT_EQ(expected->count, actual->count) << path;
  const auto &type = unit.arrays[a];
  for (int i = 0; i < expected->count; ++i) {
    const std::string item = path + "[" + std::to_string(i) + "]";
    const void *e = static_cast<void *const *>(expected->items)[i];
    const void *x = static_cast<void *const *>(actual->items)[i];
    if (type.item_kind == ItemKind::Record) {
      ASSERT_EQ(e == nullptr, x == nullptr) << item;
      if (e)
        expect_same(type.item_record, e, x, item);
    } else {
      expect_same_text(static_cast<const char *>(e), static_cast<const char *>(x), item);
    }
  }
}

// Where an ASSERT sits decides how much is skipped. One inside a helper abandons a single field,
// while those written directly in this switch return from here and leave the record's remaining
// rows unchecked.
void expect_same(int r, const void *expected, const void *actual, const std::string &path) {
  for (const Field &f : unit.records[r].fields) {
    const std::string at_path = path + "." + f.name;
    const char *e = static_cast<const char *>(expected) + f.offset;
    const char *a = static_cast<const char *>(actual) + f.offset;
    switch (f.kind) {
      case Kind::String:
        expect_same_text(*reinterpret_cast<char *const *>(e), *reinterpret_cast<char *const *>(a), at_path);
        break;
      case Kind::Literal: {
        // A null literal is written as an empty element, which reads back as "".
        const char *literal = *reinterpret_cast<char *const *>(e);
        // The substitution applies to the expected side only, so a reader that returns null for
        // the empty element still fails.
        expect_same_text(literal ? literal : "", *reinterpret_cast<char *const *>(a), at_path);
        break;
      }
      case Kind::Int:
      case Kind::Boolean:
        EXPECT_EQ(*reinterpret_cast<const int *>(e), *reinterpret_cast<const int *>(a)) << at_path;
        break;
      case Kind::OptInt:
      case Kind::OptBoolean:
        expect_same_pointee<int>(e, a, at_path);
        break;
      case Kind::OptLong:
        expect_same_pointee<std::int64_t>(e, a, at_path);
        break;
      case Kind::OptDateTime:
        expect_same_pointee<std::time_t>(e, a, at_path);
        break;
      case Kind::Record: {
        const void *re = *reinterpret_cast<void *const *>(e);
        const void *ra = *reinterpret_cast<void *const *>(a);
        ASSERT_EQ(re == nullptr, ra == nullptr) << at_path;
        if (re)
          expect_same(f.nested, re, ra, at_path);
        break;
      }
      case Kind::Array:
        expect_same_array(f.nested, *reinterpret_cast<ArrayLayout *const *>(e),
                          *reinterpret_cast<ArrayLayout *const *>(a), at_path);
        break;
      case Kind::ItemRun: {
        const auto *re = reinterpret_cast<const ItemRunLayout *>(e);
        const auto *ra = reinterpret_cast<const ItemRunLayout *>(a);
        // Equal counts are required before the elements are walked. With both at 0 the loop does
        // not run and the items pointers are not touched.
        ASSERT_EQ(re->count, ra->count) << at_path;
        const std::size_t size = unit.records[f.nested].size;
        for (int i = 0; i < re->count; ++i) {
          expect_same(f.nested, static_cast<const char *>(re->items) + i * size,
                      static_cast<const char *>(ra->items) + i * size, at_path + "[" + std::to_string(i) + "]");
        }
        break;
      }
      default:
        ADD_FAILURE() << at_path << ": a kind this unit does not use";
    }
  }
}

// The children of each record type in wire order, typed from the service's record list; the
// record filled in full must be written with exactly these.
const std::map<std::string, std::string> kWireOrder = {
    {"LiteTrackMetadata",
     "albumId artistId discIndex displayAlbumName displayArtistName genreId name playbackSeconds "
     "price rightFlags trackId trackIndex"},
    {"TrackMetadata",
     "albumId artistId discIndex displayAlbumName displayArtistName genreId name playbackSeconds price "
     "rightFlags trackId trackIndex albumMetadata blurbs primaryArtistMetadata"},
    {"LiteAlbumMetadata",
     "albumArt162x162Url albumId albumType compilation displayName displayableAlbumTypes name "
     "parentalAuthority primaryArtistDisplayName primaryArtistId primaryStyle releaseYear rightFlags "
     "shortcut"},
    {"AlbumMetadata",
     "albumArt162x162Url albumId albumType compilation displayName displayableAlbumTypes name "
     "parentalAuthority primaryArtistDisplayName primaryArtistId primaryStyle releaseYear rightFlags "
     "shortcut albumArt70x70Url copyright label nonDisplayableAlbumTypes price primaryArtist "
     "trackMetadatas upccode"},
    {"LiteArtistMetadata", "artistId name rightFlags shortcut"},
    {"ArtistMetadata", "artistId name rightFlags shortcut albums artistStation bio bioAuthor blurb genres"},
    {"LiteGenreMetadata", "abbreviation displayName genreId name rightFlags subGenreCount"},
    {"GenreMetadata",
     "abbreviation displayName genreId name rightFlags subGenreCount childGenres description "
     "parentGenres primaryParentGenre"},
    {"LitePlaylistMetadata", "createdDate lastModifiedDate name playlistId rightFlags type"},
    {"PlaylistMetadata", "createdDate lastModifiedDate name playlistId rightFlags type trackMetadatas"},
    {"LiteStationMetadata", "freeStation name rightFlags stationId type"},
    {"StationMetadata", "freeStation name rightFlags stationId type"},
    {"ProgrammedStationMetadata", "freeStation name rightFlags stationId type authorName blurb description tagline"},
    {"InternetStationMetadata",
     "freeStation name rightFlags stationId type callLetters city longDescription "
     "radioFrequency shortDescription url"},
    {"ArtistStationMetadata", "freeStation name rightFlags stationId type artists singleArtistStation"},
    {"Money", "amount currencyCode"},
    {"AlbumReviewMetadata", "author blurb blurbSize detail detailSize publishDate title"},
    {"ImageMetadata", "copyright height imageFormat imageId title url width"},
    {"ImageSetMetadata", "largeImage mediumImage thumbImage"},
    {"GalleryMetadata", "headline images title"},
    {"ContentImageMetadata", "contentId imageMetadata"},
    {"StationImageMetadata", "stationId stationImages"},
    {"AlphaIndexPosition", "letter start"},
    {"AlphaIndex", "positions sortedByProperty"},
    {"AffiliatedArtists", "contemporaryArtists followingArtists influencingArtists relatedProjects"},
    {"Sublist", "data fullArraySize rangeSize rangeStart"},
    {"LiteAlbumMetadataList", "data fullArraySize rangeSize rangeStart albums"},
    {"LiteArtistMetadataList", "data fullArraySize rangeSize rangeStart artists"},
    {"LitePlaylistMetadataList", "data fullArraySize rangeSize rangeStart playlists"},
    {"LiteStationMetadataList", "data fullArraySize rangeSize rangeStart stations"},
    {"LiteTrackMetadataList", "data fullArraySize rangeSize rangeStart tracks"},
    {"StationMetadataList", "data fullArraySize rangeSize rangeStart stations"},
    {"Map", "item item"},
    {"mapItem", "key value"},
};

// Checks the children of the record written in `xml` against the typed wire order.
void expect_wire_order(const char *qname, const std::string &xml) {
  // For "m:Money" the colon is at 1, so the text from position 2, "Money", is the key. Without a
  // colon, find returns npos, adding 1 wraps to 0, and the whole name is kept.
  const std::string local = std::string(qname).substr(std::string(qname).find(':') + 1);
  const auto expected = kWireOrder.find(local);
  // A record type added to the unit needs an entry in kWireOrder, or its fully filled round trip
  // fails here.
  ASSERT_NE(kWireOrder.end(), expected) << local;
  std::string sent;
  // Names are joined with single spaces and repeats are kept, which is why Map is listed as "item
  // item".
  for (const auto &child : tunelark::test::parse_request(xml).parameters)
    sent += (sent.empty() ? "" : " ") + child.name;
  EXPECT_EQ(expected->second, sent);
}

// Writes record R held as T as a trailing-style element with its xsi:type inside an envelope and
// reads it back with the record's reader, in a second context.
template <std::size_t R>
void round_trip(bool optional_values) {
  using T = std::tuple_element_t<R, RecordTypes>;
  using Codec = RecordCodec<unit, static_cast<int>(R), T>;
  const char *qname = unit.records[R].qname;
  // Adds the record's name to every failure reported until the function returns, including those
  // raised in the compare helpers.
  SCOPED_TRACE(qname);
  SoapContext writer(TunelarkDirectMetadata_namespaces);
  Filler filler(writer, optional_values);
  const auto *original = static_cast<const T *>(filler.record(static_cast<int>(R)));

  struct soap *out = writer;
  soap_begin(out);
  out->encodingStyle = "";
  // gSOAP expects the serialize pass over the data before sending starts. The calls after it must
  // nest, with the body opened and closed inside the envelope.
  Codec::serialize(out, original);
  ASSERT_EQ(SOAP_OK, soap_begin_send(out));
  ASSERT_EQ(SOAP_OK, soap_envelope_begin_out(out));
  ASSERT_EQ(SOAP_OK, soap_body_begin_out(out));
  // The tag "value" and the qname must match those given to Codec::in below.
  ASSERT_EQ(SOAP_OK, Codec::out(out, "value", 0, original, qname));
  ASSERT_EQ(SOAP_OK, soap_body_end_out(out));
  ASSERT_EQ(SOAP_OK, soap_envelope_end_out(out));
  ASSERT_EQ(SOAP_OK, soap_end_send(out));
  // Read only after soap_end_send, which flushes what gSOAP still holds in its buffer.
  const std::string xml = writer.transport().output();
  if (optional_values) {
    expect_wire_order(qname, xml);
  }

  SoapContext reader(TunelarkDirectMetadata_namespaces);
  struct soap *in = reader;
  // Tells gSOAP that the input is bare XML with no HTTP header in front.
  soap_set_imode(in, SOAP_ENC_XML);
  reader.transport().set_input(xml);
  ASSERT_EQ(SOAP_OK, soap_begin_recv(in));
  ASSERT_EQ(SOAP_OK, soap_envelope_begin_in(in));
  ASSERT_EQ(SOAP_OK, soap_body_begin_in(in));
  // With no target passed in, the record comes from the reader's side, so the comparison cannot be
  // looking at the writer's memory.
  const T *copy = Codec::in(in, "value", nullptr, qname);
  ASSERT_NE(nullptr, copy) << "error " << in->error << " reading " << xml;
  ASSERT_EQ(SOAP_OK, soap_body_end_in(in));
  ASSERT_EQ(SOAP_OK, soap_envelope_end_in(in));
  ASSERT_EQ(SOAP_OK, soap_end_recv(in));
  // Both contexts are still in scope here, as they must be: the original lives in the writer's
  // arena.
  expect_same(static_cast<int>(R), original, copy, qname);
}

// The fold runs the records in index order. A fatal assertion returns from one round_trip only, so
// later record types are still tested.
template <std::size_t... R>
void round_trip_all(bool optional_values, std::index_sequence<R...>) {
  (round_trip<R>(optional_values), ...);
}

// The field rows of record R cover every member of its struct (an item run covers two).
template <std::size_t R>
void expect_rows_cover_members() {
  // Counted from the struct type itself, independently of the rows. Three plain rows and one item
  // run, for example, need a struct of five members.
  constexpr std::size_t members = tunelark::soap::detail::field_count<std::tuple_element_t<R, RecordTypes>>();
  std::size_t rows = 0;
  for (const Field &f : unit.records[R].fields)
    rows += f.kind == Kind::ItemRun ? 2 : 1;
  // The round trips cannot notice a member without a row, because Filler and expect_same both walk
  // the rows and would pass over it.
  EXPECT_EQ(members, rows) << unit.records[R].qname;
}

template <std::size_t... R>
void expect_all_rows_cover_members(std::index_sequence<R...>) {
  (expect_rows_cover_members<R>(), ...);
}

// Holds the indices 0 to N-1 of RecordTypes. The same index selects the entry in unit.records, so
// the two lists must keep the same order.
constexpr auto kAllRecords = std::make_index_sequence<std::tuple_size_v<RecordTypes>>();

TEST(MetadataRoundTrip, FieldRowsCoverEveryMember) {
  expect_all_rows_cover_members(kAllRecords);
}

TEST(MetadataRoundTrip, EveryRecordTypeWithEveryFieldSet) {
  round_trip_all(true, kAllRecords);
}

// In-place integers and booleans still carry values here, while pointers are null and item runs
// are empty.
TEST(MetadataRoundTrip, EveryRecordTypeWithEveryOptionalFieldAbsent) {
  round_trip_all(false, kAllRecords);
}

}  // namespace
