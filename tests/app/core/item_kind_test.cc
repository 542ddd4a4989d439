// The sets of item kinds, written down from the kind tables' own lists (ranges and members),
// checked for every kind value and for values that name no kind.
#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <set>

#include "app/core/icons.h"
#include "app/core/item_kind.h"

namespace {

// Members given as single kinds and inclusive ranges {first, last}.
struct Members {
  std::set<int> kinds;
  Members(std::initializer_list<std::initializer_list<int>> parts) {
    for (auto part : parts) {
      int first = *part.begin(), last = *(part.end() - 1);
      for (int kind = first; kind <= last; ++kind)
        kinds.insert(kind);
    }
  }
  bool has(int kind) const { return kinds.count(kind) != 0; }
};

const Members kService{{7, 77}};
const Members kContainers{{7, 68}};
const Members kItems{{70, 77}};
const Members kStations{{71}, {76}, {77}};
const Members kRanked{{25}, {33}, {38, 47}, {75}, {77}};
const Members kAdd{{24}, {25}, {30}, {33}, {72}, {73}, {75}, {76}, {77}};
const Members kRemove{{32}, {66}, {70}, {71}};
const Members kPlayable{{24}, {25}, {30}, {32}, {33}, {41}, {42}, {43}, {51}, {52}, {59}, {66}, {70, 77}};

// Icon slots by kind; every other service kind shows the genre icon (11).
const std::map<int, Members> kIcons = {
    {8, {{7}}},
    {13, {{9}, {47}, {63}}},
    {22, {{10, 12}}},
    {16, {{14}, {17}, {18}, {38}, {40}, {53, 57}, {60}}},
    {20, {{15}, {16}, {20, 23}, {35}, {44}, {45}, {46}, {61}}},
    {15, {{19}, {39}, {65}}},
    {19, {{24}, {25}, {66}}},
    {10, {{26, 33}, {68}}},
    {24, {{34}}},
    {21, {{36}, {37}}},
    {18, {{48}, {49}, {50}}},
    {17, {{51}, {52}}},
    {23, {{58}}},
    {12, {{70}, {72}, {73}, {75}}},
    {14, {{71}, {76}, {77}}},
};

int expected_icon(int kind) {
  if (!kService.has(kind))
    return -1;
  for (const auto &[icon, members] : kIcons) {
    if (members.has(kind))
      return icon;
  }
  return 11;
}

TEST(ItemKind, SetsActionsAndIconsOfEveryKind) {
  std::set<int> values{-1, 78, 100, ITEM_KIND_NONE};
  for (int kind = 0; kind <= 77; ++kind)
    values.insert(kind);
  for (int kind : values) {
    SCOPED_TRACE(kind);
    EXPECT_EQ(stunelark_kind_is_service(kind), kService.has(kind));
    EXPECT_EQ(stunelark_kind_is_service_container(kind), kContainers.has(kind));
    EXPECT_EQ(stunelark_kind_is_service_item(kind), kItems.has(kind));
    EXPECT_EQ(item_kind_is_station(kind), kStations.has(kind));
    EXPECT_EQ(stunelark_kind_is_ranked(kind), kRanked.has(kind));
    EXPECT_EQ(item_kind_is_playable(kind), kPlayable.has(kind));
    int action = kAdd.has(kind) ? LIBRARY_ACTION_ADD : kRemove.has(kind) ? LIBRARY_ACTION_REMOVE : LIBRARY_ACTION_NONE;
    EXPECT_EQ(stunelark_kind_library_action(kind), action);
    EXPECT_EQ(item_kind_icon_index(kind), expected_icon(kind));
  }
}

TEST(ItemKind, NamedValuesAndIconNames) {
  EXPECT_EQ(ITEM_KIND_SERVICE_ROOT, 7);
  EXPECT_EQ(ITEM_KIND_LIBRARY, 58);
  EXPECT_EQ(ITEM_KIND_SEARCH_TRACK, 73);
  EXPECT_EQ(ITEM_KIND_CHANNEL, 77);
  EXPECT_EQ(ITEM_KIND_NONE, 0x7FFFFFFF);
  EXPECT_STREQ(kIconNames[0], "qgn_list_gene_cds_cls");
  EXPECT_STREQ(kIconNames[8], "qgn_list_tunelark_service");
  EXPECT_EQ(kIconNames[9], nullptr);
  EXPECT_STREQ(kIconNames[24], "qgn_list_gene_music_tunelark_my_tunelark");
  // Without loaded icons there is no kind icon, and none for kinds outside the service.
  EXPECT_EQ(stunelark_kind_icon(ITEM_KIND_TRACK), nullptr);
  EXPECT_EQ(stunelark_kind_icon(ITEM_KIND_AUDIO), nullptr);
}

}  // namespace
