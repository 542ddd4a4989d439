// The plain records: which rows their constructors refuse, what they copy, and freeing lists.
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "client/metadata_records.h"

namespace {

// Makes a record and frees it again; true when the constructor made one.
template <class T>
bool made(T* record, void (*free)(T*)) {
  bool result = record != nullptr;
  free(record);
  return result;
}

TEST(Records, ConstructorsRefuseRowsWithoutTheirRequiredTexts) {
  const int start = 4;
  struct Case {
    const char* row;
    std::function<bool()> make;
    bool kept;
  };
  const Case cases[] = {
      {"genre", [] { return made(tunelark_direct_genre_metadata_new("g", "G"), tunelark_direct_genre_metadata_free); }, true},
      {"genre without id", [] { return made(tunelark_direct_genre_metadata_new(nullptr, "G"), tunelark_direct_genre_metadata_free); }, false},
      {"genre with empty name", [] { return made(tunelark_direct_genre_metadata_new("g", ""), tunelark_direct_genre_metadata_free); }, true},
      {"root genre without name", [] { return made(tunelark_direct_root_genre_metadata_new("g", nullptr, 3), tunelark_direct_root_genre_metadata_free); }, false},
      {"artist without shortcut", [] { return made(tunelark_direct_artist_metadata_new("a", "A", nullptr), tunelark_direct_artist_metadata_free); }, true},
      {"artist without name", [] { return made(tunelark_direct_artist_metadata_new("a", nullptr, "s"), tunelark_direct_artist_metadata_free); }, false},
      {"album without art", [] { return made(tunelark_direct_album_metadata_new("al", 1, "N", nullptr, "s"), tunelark_direct_album_metadata_free); }, false},
      {"album with empty art", [] { return made(tunelark_direct_album_metadata_new("al", 1, "N", "", nullptr), tunelark_direct_album_metadata_free); }, true},
      {"album without id", [] { return made(tunelark_direct_album_metadata_new(nullptr, 1, "N", "u", nullptr), tunelark_direct_album_metadata_free); }, false},
      {"short track without name", [] { return made(tunelark_direct_track_metadata_short_new("t", nullptr), tunelark_direct_track_metadata_free); }, false},
      {"full track without id", [] { return made(tunelark_direct_track_metadata_new(nullptr, "T", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), tunelark_direct_track_metadata_free); }, false},
      {"playlist without id", [] { return made(tunelark_direct_playlist_metadata_new(nullptr, "P"), tunelark_direct_playlist_metadata_free); }, false},
      {"station without name", [] { return made(tunelark_direct_station_metadata_new("s", nullptr), tunelark_direct_station_metadata_free); }, false},
      {"rating", [] { return made(tunelark_direct_rating_metadata_new("r", "R", 5), tunelark_direct_rating_metadata_free); }, true},
      {"index position without start", [] { return made(tunelark_direct_alpha_index_new("A", nullptr), tunelark_direct_alpha_index_free); }, false},
      {"index position without letter", [&] { return made(tunelark_direct_alpha_index_new(nullptr, &start), tunelark_direct_alpha_index_free); }, false},
      {"category without name", [] { return made(tunelark_direct_category_new(nullptr), tunelark_direct_category_free); }, false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.make(), c.kept) << c.row;
}

TEST(Records, RecordsHoldCopiesOfWhatTheyAreGiven) {
  std::string name = "Blue";
  TunelarkCategory* category = tunelark_direct_category_new(name.c_str());
  name = "Gone";
  EXPECT_STREQ(category->name, "Blue");
  EXPECT_STREQ(category->id, "Blue");
  EXPECT_NE(category->name, category->id);
  tunelark_direct_category_free(category);

  TunelarkAlbumMetadata* album = tunelark_direct_album_metadata_new("al", 7, "N", "", nullptr);
  EXPECT_EQ(album->album_type, 7);
  EXPECT_STREQ(album->art_url, "");
  EXPECT_EQ(album->shortcut, nullptr);
  tunelark_direct_album_metadata_free(album);

  const int seconds = 215, index = 3;
  TunelarkTrackMetadata* full = tunelark_direct_track_metadata_new("t", "T", &seconds, &index, "Al", "Ar", "u",
                                                                   "als", "al", "ars", "ar");
  EXPECT_EQ(full->seconds, 215);
  EXPECT_EQ(full->index, 3);
  EXPECT_STREQ(full->album_name, "Al");
  EXPECT_STREQ(full->artist_id, "ar");
  TunelarkTrackMetadata* bare = tunelark_direct_track_metadata_new("t", "T", nullptr, nullptr, nullptr, nullptr,
                                                                   nullptr, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(bare->seconds, 0);
  EXPECT_EQ(bare->index, 0);

  // A track list holding both forms frees each with the one track free function.
  TunelarkMetadataList* list = tunelark_direct_metadata_list_new(TUNELARK_METADATA_TRACK);
  list->items = g_list_append(list->items, full);
  list->items = g_list_append(list->items, bare);
  list->items = g_list_append(list->items, tunelark_direct_track_metadata_short_new("s", "S"));
  tunelark_direct_metadata_list_free(list);
}

TEST(Records, FreeingNothingOrAnEmptyListIsFine) {
  tunelark_direct_metadata_list_free(nullptr);
  tunelark_direct_metadata_list_free(tunelark_direct_metadata_list_new(TUNELARK_METADATA_CATEGORY));
  tunelark_direct_track_metadata_free(nullptr);
  tunelark_direct_alpha_index_free(nullptr);
}

}  // namespace
