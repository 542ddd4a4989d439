// The plain records: which rows their constructors refuse, what they copy, and freeing lists.
#include <string>

#include <gtest/gtest.h>

#include "client/metadata_records.h"

namespace {

// Frees a record made by a constructor, with the free function of its kind.
void release(TunelarkGenreMetadata *record) {
  tunelark_direct_genre_metadata_free(record);
}
// One overload for each record kind lets the template below pick the matching free function from
// the pointer's type. A kind without an overload does not compile.
void release(TunelarkRootGenreMetadata *record) {
  tunelark_direct_root_genre_metadata_free(record);
}
void release(TunelarkArtistMetadata *record) {
  tunelark_direct_artist_metadata_free(record);
}
void release(TunelarkAlbumMetadata *record) {
  tunelark_direct_album_metadata_free(record);
}
void release(TunelarkTrackMetadata *record) {
  tunelark_direct_track_metadata_free(record);
}
void release(TunelarkPlaylistMetadata *record) {
  tunelark_direct_playlist_metadata_free(record);
}
void release(TunelarkStationMetadata *record) {
  tunelark_direct_station_metadata_free(record);
}
void release(TunelarkRatingMetadata *record) {
  tunelark_direct_rating_metadata_free(record);
}
void release(TunelarkAlphaIndex *record) {
  tunelark_direct_alpha_index_free(record);
}
void release(TunelarkCategory *record) {
  tunelark_direct_category_free(record);
}

// Whether a constructor made `record`; frees it again.
template <class T>
bool kept(T *record) {
  // Noted before the release, since the pointer must not be used afterwards. Refused rows reach
  // release as null, so the free functions have to accept null.
  bool made = record != nullptr;
  release(record);
  return made;
}

// The rule in these rows is that null is refused for a required text but an empty string is
// accepted: a genre named "" is made, one with a null id is not. An artist's shortcut is optional
// and may be null.
TEST(Records, ConstructorsRefuseRowsWithoutTheirRequiredTexts) {
  const int start = 4;
  const char *const none = nullptr;
  // The constructors run while the table is filled, and each record is freed at once, so a failing
  // row below leaks nothing.
  const struct {
    const char *row;
    bool made;
    bool expected;
  } cases[] = {
      {"genre", kept(tunelark_direct_genre_metadata_new("g", "G")), true},
      {"genre without id", kept(tunelark_direct_genre_metadata_new(none, "G")), false},
      {"genre with empty name", kept(tunelark_direct_genre_metadata_new("g", "")), true},
      {"root genre without name", kept(tunelark_direct_root_genre_metadata_new("g", none, 3)), false},
      {"artist without shortcut", kept(tunelark_direct_artist_metadata_new("a", "A", none)), true},
      {"artist without name", kept(tunelark_direct_artist_metadata_new("a", none, "s")), false},
      {"album without art", kept(tunelark_direct_album_metadata_new("al", 1, "N", none, "s")), false},
      {"album with empty art", kept(tunelark_direct_album_metadata_new("al", 1, "N", "", none)), true},
      {"album without id", kept(tunelark_direct_album_metadata_new(none, 1, "N", "u", none)), false},
      {"short track without name", kept(tunelark_direct_track_metadata_short_new("t", none)), false},
      {"full track without id",
       kept(tunelark_direct_track_metadata_new(none, "T", nullptr, nullptr, none, none, none, none, none, none, none)),
       false},
      {"playlist without id", kept(tunelark_direct_playlist_metadata_new(none, "P")), false},
      {"station without name", kept(tunelark_direct_station_metadata_new("s", none)), false},
      {"rating", kept(tunelark_direct_rating_metadata_new("r", "R", 5)), true},
      {"index position without start", kept(tunelark_direct_alpha_index_new("A", nullptr)), false},
      {"index position without letter", kept(tunelark_direct_alpha_index_new(none, &start)), false},
      {"category without name", kept(tunelark_direct_category_new(none)), false},
  };
  // EXPECT, not ASSERT, so that one wrong row does not hide the rows after it; the row's text
  // names it in the output.
  for (const auto &c : cases)
    EXPECT_EQ(c.made, c.expected) << c.row;
}

TEST(Records, RecordsHoldCopiesOfWhatTheyAreGiven) {
  std::string name = "Blue";
  TunelarkCategory *category = tunelark_direct_category_new(name.c_str());
  // The new text has the same length as the old, so a record that had kept the pointer would most
  // likely read "Gone" now.
  name = "Gone";
  EXPECT_STREQ(category->name, "Blue");
  EXPECT_STREQ(category->id, "Blue");
  // The one given text serves as both name and id, but as two separate copies, so each can be
  // freed by itself.
  EXPECT_NE(category->name, category->id);
  tunelark_direct_category_free(category);

  TunelarkAlbumMetadata *album = tunelark_direct_album_metadata_new("al", 7, "N", "", nullptr);
  EXPECT_EQ(album->album_type, 7);
  // An empty text stays an empty string and a null one stays null; neither is turned into the
  // other.
  EXPECT_STREQ(album->art_url, "");
  EXPECT_EQ(album->shortcut, nullptr);
  tunelark_direct_album_metadata_free(album);

  // The numbers are passed by pointer so that a caller can leave them out; the record then holds
  // 0, as the bare track below shows.
  const int seconds = 215, index = 3;
  TunelarkTrackMetadata *full =
      tunelark_direct_track_metadata_new("t", "T", &seconds, &index, "Al", "Ar", "u", "als", "al", "ars", "ar");
  EXPECT_EQ(full->seconds, 215);
  EXPECT_EQ(full->index, 3);
  // The texts are seven arguments of one type in a row, so each has its own value and a mix-up of
  // album name and artist id would show.
  EXPECT_STREQ(full->album_name, "Al");
  EXPECT_STREQ(full->artist_id, "ar");
  TunelarkTrackMetadata *bare = tunelark_direct_track_metadata_new("t", "T", nullptr, nullptr, nullptr, nullptr,
                                                                   nullptr, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(bare->seconds, 0);
  EXPECT_EQ(bare->index, 0);

  // A track list holding both forms frees each with the one track free function.
  TunelarkMetadataList *list = tunelark_direct_metadata_list_new(TUNELARK_METADATA_TRACK);
  // From here on the list owns the records. Freeing full or bare separately as well would free
  // them twice.
  list->items = g_list_append(list->items, full);
  list->items = g_list_append(list->items, bare);
  list->items = g_list_append(list->items, tunelark_direct_track_metadata_short_new("s", "S"));
  tunelark_direct_metadata_list_free(list);
}

TEST(Records, FreeingNothingOrAnEmptyListIsFine) {
  tunelark_direct_metadata_list_free(nullptr);
  // A new list has no items yet, so this frees the list alone, with no record to hand to the
  // category's free function.
  tunelark_direct_metadata_list_free(tunelark_direct_metadata_list_new(TUNELARK_METADATA_CATEGORY));
  tunelark_direct_track_metadata_free(nullptr);
  tunelark_direct_alpha_index_free(nullptr);
}

}  // namespace
