// The theme icons that the lists draw, loaded once at start-up into 25 slots by index (slot 9
// stays empty). The program installs its own images under these names in the hicolor theme of
// its prefix; the skin generator draws them from the same table.
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <array>

// Number of slots in the cache.
inline constexpr int kIconCount = 25;
// The slot that has no icon.
inline constexpr int kIconEmptySlot = 9;

// The icon name of each slot, nullptr for the empty slot.
inline constexpr std::array<const char *, kIconCount> kIconNames = {
    "qgn_list_gene_cds_cls",                      // 0
    "qgn_list_gene_fldr_cls",                     // 1
    "qgn_list_gene_music_file",                   // 2
    "qgn_list_gene_video_file",                   // 3
    "qgn_list_gene_image_file",                   // 4
    "qgn_list_gene_playlist",                     // 5
    "qgn_list_gene_notsupported",                 // 6
    "qgn_list_gene_forward",                      // 7
    "qgn_list_tunelark_service",                  // 8
    nullptr,                                      // 9
    "qgn_list_gene_music_tunelark_playlist",      // 10
    "qgn_list_gene_music_tunelark_genre",         // 11
    "qgn_list_gene_music_tunelark_track",         // 12
    "qgn_list_gene_music_tunelark_station_root",  // 13
    "qgn_list_gene_music_tunelark_station",       // 14
    "qgn_list_gene_music_tunelark_artist",        // 15
    "qgn_list_gene_music_tunelark_all_artists",   // 16
    "qgn_list_gene_music_tunelark_sampler",       // 17
    "qgn_list_gene_music_tunelark_staffpicks",    // 18
    "qgn_list_gene_music_tunelark_album",         // 19
    "qgn_list_gene_music_tunelark_albums",        // 20
    "qgn_list_gene_music_tunelark_charts",        // 21
    "qgn_list_gene_music_tunelark_search",        // 22
    "qgn_list_gene_music_tunelark_my_library",    // 23
    "qgn_list_gene_music_tunelark_my_tunelark",   // 24
};

// Loads every named icon from the default icon theme at the "gtk-menu" size, without SVG; a name
// the theme lacks leaves its slot empty. Loading again first releases what was loaded.
// Main thread, after gtk_init.
void icons_load();

// Releases every loaded icon. Main thread.
void icons_unload();

// The icon of slot `index`, not referenced for the caller; NULL for an empty slot or an index
// outside 0 to 24. Main thread.
GdkPixbuf *icons_get(int index);
