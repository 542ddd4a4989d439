// The metadata and search operations: the catalogue's items, lists and searches.
#include <glib.h>

#include <algorithm>
#include <cstring>
#include <set>

#include "soap/metadata/metadata.h"
#include "soap/search/search.h"
#include "tools/demo/answer.h"

namespace tunelark::demo {

namespace {

namespace op = soap::metadata::op;
using soap::metadata::unit;
using TrackRecord = TunelarkDirectMetadata2__TrackMetadata;
using AlbumRecord = TunelarkDirectMetadata2__AlbumMetadata;
using ArtistRecord = TunelarkDirectMetadata2__ArtistMetadata;
using GenreRecord = TunelarkDirectMetadata2__GenreMetadata;
using StationRecord = TunelarkDirectMetadata2__StationMetadata;
using StationList = TunelarkDirectMetadata3__StationMetadataList;

// Selections of the catalogue.

const Artist *artist_of(const Catalogue &c, const Album &album) {
  // Callers dereference the result without a check. They rely on the loader refusing a file in
  // which an item names one that the file does not hold.
  return c.artist(album.artist);
}
// With artist_of this makes the walk from a track to its album to its artist, which the genre
// selections below need because neither a track nor an album carries a genre.
const Album *album_of(const Catalogue &c, const Track &track) {
  return c.album(track.album);
}

// Takes in the genres below `genre` as well as the genre itself, so an artist of a subgenre also
// shows under each genre above it. The result keeps the order of c.artists(), which ranked and
// by_name fall back on for ties.
std::vector<const Artist *> artists_in_genre(const Catalogue &c, const std::string &genre) {
  return where(c.artists(), [&](const Artist *a) { return c.within(a->genre, genre); });
}
std::vector<const Album *> albums_in_genre(const Catalogue &c, const std::string &genre) {
  // An album counts for its artist's genre, so all albums of an artist land in the same genres.
  return where(c.albums(), [&](const Album *a) { return c.within(artist_of(c, *a)->genre, genre); });
}
// The id is compared as plain text and not looked up: an artist id that no album names gives an
// empty selection, not a fault.
std::vector<const Album *> albums_of_artist(const Catalogue &c, const std::string &artist) {
  return where(c.albums(), [&](const Album *a) { return a->artist == artist; });
}
// Goes two steps up, from the track to its album and from there to the artist, whose genre
// decides.
std::vector<const Track *> tracks_in_genre(const Catalogue &c, const std::string &genre) {
  return where(c.tracks(), [&](const Track *t) { return c.within(artist_of(c, *album_of(c, *t))->genre, genre); });
}
// The track's album holds the artist id, so one step is enough here and the artist itself is not
// looked up.
std::vector<const Track *> tracks_of_artist(const Catalogue &c, const std::string &artist) {
  return where(c.tracks(), [&](const Track *t) { return album_of(c, *t)->artist == artist; });
}
// The first track of each album.
std::vector<const Track *> sampler(const Catalogue &c, const std::vector<const Album *> &albums) {
  // Keeps the order of `albums`, one track for each. front() needs an album with at least one
  // track, so an album without tracks must not get this far.
  std::vector<const Track *> tracks;
  for (const Album *album : albums) {
    tracks.push_back(c.track(album->tracks.front()));
  }
  return tracks;
}
// One artist within the genre is enough, so a station of mixed artists can show under several
// genres. A station without artists plays none. The artist ids must be known to the catalogue, as
// the lookup is dereferenced.
bool plays_genre(const Catalogue &c, const Station &station, const std::string &genre) {
  return std::any_of(station.artists.begin(), station.artists.end(),
                     [&](const std::string &artist) { return c.within(c.artist(artist)->genre, genre); });
}
// Finds the stations through the artists, by the id "st-" plus the artist's id, so a station with
// any other kind of id is left out. The order is that of the artists. Callers dereference the
// rows, so each artist needs its station.
std::vector<const Station *> all_stations(const Catalogue &c) {
  std::vector<const Station *> stations;
  for (const Artist *artist : c.artists()) {
    stations.push_back(c.station("st-" + artist->id));
  }
  return stations;
}
// Picks from the top stations those that mix at least two artists, in the list's order; a station
// of a single artist is dropped. An id in the list must name a station, as the result is used
// without a check.
std::vector<const Station *> programmed_stations(const Catalogue &c) {
  std::vector<const Station *> stations;
  for (const std::string &id : c.lists().top_stations) {
    const Station *station = c.station(id);
    if (station->artists.size() > 1) {
      stations.push_back(station);
    }
  }
  return stations;
}

// `subset` in the order of a ranked list: its ranked items first, the rest after in catalogue
// order. A chart of a genre or an artist thus always has rows.
template <class Item>
std::vector<const Item *> ranked(const Catalogue &c, const std::vector<std::string> &chart,
                                 std::vector<const Item *> subset) {
  // The rank of an item is its index in the chart, or the chart's length when it is not there,
  // which puts all unranked items level behind the ranked ones. Items are compared by address, so
  // both lists have to point at the same catalogue's items.
  const std::vector<const Item *> order = items_of<Item>(c, chart);
  const auto rank = [&](const Item *item) { return std::find(order.begin(), order.end(), item) - order.begin(); };
  // The sort must be stable, as only that keeps the unranked items, which tie, in the order they
  // came in. With a chart of B, D and a subset of A, B, C, D the ranks are 2, 0, 2, 1 and the
  // result is B, D, A, C. A chart item outside the subset is not added.
  std::stable_sort(subset.begin(), subset.end(), [&](const Item *a, const Item *b) { return rank(a) < rank(b); });
  return subset;
}

// The sections "top", "featured" and "dynamic" stand in the same list as the category names, so
// this one selection serves both kinds. The match is exact, including case.
std::vector<const Playlist *> playlists_in(const Catalogue &c, const std::string &category) {
  return where(c.playlists(), [&](const Playlist *p) {
    return std::find(p->categories.begin(), p->categories.end(), category) != p->categories.end();
  });
}

// Artists sorted by name, for the alphabet index and its ranges.
std::vector<const Artist *> by_name(std::vector<const Artist *> artists) {
  // Sorts its own copy, so the catalogue's order stays as it was. g_utf8_collate compares by the
  // rules of the current locale, so the order can differ between locales; artists whose names
  // compare equal keep the order they came in.
  std::stable_sort(artists.begin(), artists.end(), [](const Artist *a, const Artist *b) {
    return g_utf8_collate(a->name.c_str(), b->name.c_str()) < 0;
  });
  return artists;
}

// Records beyond the lite ones.

StationRecord *station_record(Storage &storage, const Demo &, const Station &station) {
  // The full record takes its values from the lite one, so both describe a station alike. The
  // values below are given by position and have to follow the order of the record's members.
  const LiteStationMetadata *lite = lite_station(storage, station);
  auto *row = storage.record<StationRecord>();
  *row = {lite->freeStation, lite->name, lite->rightFlags, lite->stationId, lite->type};
  return row;
}

// Serves three operations: the root genre, a genre by id and an artist's primary genre. Null
// stands for an unknown id and gives an empty string, which the service turns into a "no such
// item" fault. The other replies for a single item keep to the same rule.
std::string genre_reply(const Call &call, const Genre *genre) {
  if (genre == nullptr) {
    return {};
  }
  const Catalogue &c = call.demo.catalogue;
  // Owns the records and texts built below, so it has to live until reply has turned them into the
  // message; the same holds in each function here that declares one.
  Storage storage;
  auto *record = storage.record<GenreRecord>();
  record->genreId = storage.text(genre->id);
  record->name = record->displayName = storage.text(genre->name);
  std::vector<LiteGenreMetadata *> children;
  for (const Genre *child : c.children(genre->id)) {
    children.push_back(lite_genre(storage, c, *child));
  }
  // The count must be taken before the next line moves the vector away.
  record->subGenreCount = static_cast<int>(children.size());
  record->childGenres = storage.array<ArrayOf<LiteGenreMetadata>>(std::move(children));
  // The root's parent is empty and names no genre, so the lookup gives null and the root goes out
  // without a parent.
  if (const Genre *parent = c.genre(genre->parent)) {
    record->primaryParentGenre = lite_genre(storage, c, *parent);
  }
  return reply(call, record);
}

std::string artist_reply(const Call &call) {
  const Catalogue &c = call.demo.catalogue;
  const Artist *artist = c.artist(call.text("artistId"));
  if (artist == nullptr) {
    return {};
  }
  Storage storage;
  auto *record = storage.record<ArtistRecord>();
  // The fields that both forms share are taken from the lite record, so an artist reads the same
  // in a list and on its own.
  const LiteArtistMetadata *lite = lite_artist(storage, *artist);
  record->artistId = lite->artistId;
  record->name = lite->name;
  record->shortcut = lite->shortcut;
  record->bio = storage.text(artist->bio);
  std::vector<LiteAlbumMetadata *> albums;
  for (const Album *album : albums_of_artist(c, artist->id)) {
    albums.push_back(lite_album(storage, call.demo, *album));
  }
  record->albums = storage.array<ArrayOf<LiteAlbumMetadata>>(std::move(albums));
  // Dereferenced without a check, so it depends on each artist having a station with this id.
  record->artistStation = lite_station(storage, *c.station("st-" + artist->id));
  // The reply wants an array, but an artist has just one genre, so the array has a single row.
  record->genres = storage.array<ArrayOf<LiteGenreMetadata>>(
      std::vector<LiteGenreMetadata *>{lite_genre(storage, c, *c.genre(artist->genre))});
  return reply(call, record);
}

std::string album_reply(const Call &call) {
  const Catalogue &c = call.demo.catalogue;
  const Album *album = c.album(call.text("albumId"));
  if (album == nullptr) {
    return {};
  }
  Storage storage;
  const LiteAlbumMetadata *lite = lite_album(storage, call.demo, *album);
  auto *record = storage.record<AlbumRecord>();
  // There is one picture address for an album, and both sizes get it.
  record->albumArt162x162Url = record->albumArt70x70Url = lite->albumArt162x162Url;
  record->albumId = lite->albumId;
  record->albumType = lite->albumType;
  record->name = record->displayName = lite->name;
  record->primaryArtistDisplayName = lite->primaryArtistDisplayName;
  record->primaryArtistId = lite->primaryArtistId;
  record->releaseYear = lite->releaseYear;
  record->shortcut = lite->shortcut;
  record->label = storage.text(album->label);
  // Put together from the year and the label: a year of 1999 and a label "Blue" give "1999 Blue".
  record->copyright = storage.text(std::to_string(album->year) + " " + album->label);
  record->primaryArtist = lite_artist(storage, *artist_of(c, *album));
  std::vector<LiteTrackMetadata *> tracks;
  // Keeps the album's own track order. The ids are dereferenced at once, so each must be a track
  // of the catalogue.
  for (const std::string &id : album->tracks) {
    tracks.push_back(lite_track(storage, c, *c.track(id)));
  }
  record->trackMetadatas = storage.array<ArrayOf<LiteTrackMetadata>>(std::move(tracks));
  return reply(call, record);
}

std::string track_reply(const Call &call) {
  const Catalogue &c = call.demo.catalogue;
  const Track *track = c.track(call.text("trackId"));
  if (track == nullptr) {
    return {};
  }
  Storage storage;
  // As with albums and artists, the shared fields come from the lite record; only the nested album
  // and artist records are added to them.
  const LiteTrackMetadata *lite = lite_track(storage, c, *track);
  auto *record = storage.record<TrackRecord>();
  record->albumId = lite->albumId;
  record->artistId = lite->artistId;
  record->discIndex = lite->discIndex;
  record->displayAlbumName = lite->displayAlbumName;
  record->displayArtistName = lite->displayArtistName;
  record->genreId = lite->genreId;
  record->name = lite->name;
  record->playbackSeconds = lite->playbackSeconds;
  record->trackId = lite->trackId;
  record->trackIndex = lite->trackIndex;
  const Album &album = *album_of(c, *track);
  record->albumMetadata = lite_album(storage, call.demo, album);
  record->primaryArtistMetadata = lite_artist(storage, *artist_of(c, album));
  return reply(call, record);
}

// The album is looked up, not the review: an unknown album gives the empty reply, while a known
// one gives an array of exactly one review, even if its text is empty. Blurb and detail carry the
// same text.
std::string review_reply(const Call &call) {
  const Album *album = call.demo.catalogue.album(call.text("albumId"));
  if (album == nullptr) {
    return {};
  }
  Storage storage;
  auto *review = storage.record<TunelarkDirectMetadata2__AlbumReviewMetadata>();
  review->author = storage.text(album->reviewer);
  review->detail = review->blurb = storage.text(album->review);
  review->title = storage.text(album->name);
  return reply(call, storage.array<ArrayOf_TunelarkDirectMetadata2__AlbumReviewMetadata>(
                         std::vector<TunelarkDirectMetadata2__AlbumReviewMetadata *>{review}));
}

std::string artist_image_reply(const Call &call) {
  const Artist *artist = call.demo.catalogue.artist(call.text("artistId"));
  if (artist == nullptr) {
    return {};
  }
  Storage storage;
  auto *image = storage.record<TunelarkDirectMetadata2__ImageMetadata>();
  image->url = storage.text(image_url(call.demo, "artist", artist->id));
  image->imageId = storage.text(artist->id);
  image->imageFormat = storage.text("png");
  image->title = storage.text(artist->name);
  // The size is stated here and not read from the picture.
  image->height = image->width = 162;
  return reply(call, image);
}

// An unknown artist is passed on as a null genre, so genre_reply gives the empty reply for it.
std::string primary_genre_reply(const Call &call) {
  const Artist *artist = call.demo.catalogue.artist(call.text("artistId"));
  return genre_reply(call, artist != nullptr ? call.demo.catalogue.genre(artist->genre) : nullptr);
}

std::string affiliated_reply(const Call &call) {
  const Catalogue &c = call.demo.catalogue;
  const Artist *artist = c.artist(call.text("artistId"));
  if (artist == nullptr) {
    return {};
  }
  Storage storage;
  // Captures storage by reference, so the four lists below are built in the storage that the reply
  // is written from.
  const auto array = [&](const std::vector<const Artist *> &artists) {
    std::vector<LiteArtistMetadata *> rows;
    for (const Artist *row : artists) {
      rows.push_back(lite_artist(storage, *row));
    }
    return storage.array<ArrayOf<LiteArtistMetadata>>(std::move(rows));
  };
  auto *record = storage.record<TunelarkDirectMetadata2__AffiliatedArtists>();
  record->influencingArtists = array(items_of<Artist>(c, artist->influences));
  record->contemporaryArtists = array(items_of<Artist>(c, artist->contemporaries));
  // Followers are not stored but found in reverse, by looking for this artist's id among the
  // influences of every artist. If A lists B as an influence, the reply for B has A among its
  // followers.
  record->followingArtists = array(where(c.artists(), [&](const Artist *a) {
    return std::find(a->influences.begin(), a->influences.end(), artist->id) != a->influences.end();
  }));
  // Compares the genre ids themselves, unlike artists_in_genre, so artists of a subgenre are not
  // related. The second test keeps the artist out of its own list.
  record->relatedProjects =
      array(where(c.artists(), [&](const Artist *a) { return a->genre == artist->genre && a->id != artist->id; }));
  return reply(call, record);
}

// Gives, for each initial letter, the place of its first artist in the genre's list. The places
// hold only for the list that getArtistsForGenreByPriority answers, so both have to use the same
// by_name(artists_in_genre(...)) selection.
std::string alpha_index_reply(const Call &call) {
  const Catalogue &c = call.demo.catalogue;
  const std::string genre = call.text("genreId");
  // Checked apart from the list, so that an unknown genre gets the fault while a known genre
  // without artists gets an empty index.
  if (c.genre(genre) == nullptr) {
    return {};
  }
  Storage storage;
  std::vector<AlphaIndexPosition *> positions;
  std::string last;
  int position = 0;
  for (const Artist *artist : by_name(artists_in_genre(c, genre))) {
    // Counted before use, so places start from 1. Ann, art and Bob give A at 1 and B at 3.
    ++position;
    // Takes one character and not one byte, so a letter that UTF-8 writes in several bytes stays
    // whole.
    gchar *first = g_utf8_substring(artist->name.c_str(), 0, 1);
    // In upper case, so that "art" and "Ann" share a row. This string and `first` are newly
    // allocated and are freed at the end of each round, after `last` and the storage have taken
    // the text.
    gchar *letter = g_utf8_strup(first, -1);
    // Compares with the letter of the name before only, so it depends on the sorted order to bring
    // the names of a letter together.
    if (last != letter) {
      last = letter;
      auto *row = storage.record<AlphaIndexPosition>();
      row->letter = storage.text(letter);
      row->start = storage.value(position);
      positions.push_back(row);
    }
    g_free(letter);
    g_free(first);
  }
  auto *index = storage.record<AlphaIndex>();
  index->positions = storage.array<ArrayOf<AlphaIndexPosition>>(std::move(positions));
  index->sortedByProperty = storage.text("name");
  return reply(call, index);
}

// Lists the category names in order of first appearance. Playlists with "top", "Jazz" and then
// "Jazz", "Mood" give Jazz, Mood.
std::string categories_reply(const Call &call) {
  static const std::set<std::string> kSections = {"top", "featured", "dynamic"};
  Storage storage;
  std::vector<char *> names;
  std::set<std::string> seen;
  for (const Playlist *playlist : call.demo.catalogue.playlists()) {
    for (const std::string &category : playlist->categories) {
      // Sections are left out, as they have operations of their own. The insertion succeeds only
      // the first time a name comes up, which drops repeats, while `names` keeps the order that
      // the set does not.
      if (kSections.count(category) == 0 && seen.insert(category).second) {
        names.push_back(storage.text(category));
      }
    }
  }
  return reply(call, storage.array<ArrayOf_xsd__string>(std::move(names)));
}

// The words of a search all occur in `text`, whatever their case.
bool matches(const std::vector<std::string> &words, const std::string &text) {
  // Without this test the loop below would not run, `all` would stay true, and a search for blanks
  // alone would find the whole catalogue.
  if (words.empty()) {
    return false;
  }
  // Both sides are case-folded before they are compared; folding only one would miss names that
  // differ in case.
  gchar *folded = g_utf8_casefold(text.c_str(), -1);
  bool all = true;
  for (const std::string &word : words) {
    gchar *folded_word = g_utf8_casefold(word.c_str(), -1);
    // A word may sit anywhere in the text, so "art" also finds "Heart", and the order of the words
    // does not matter. After the first miss the rest are no longer searched for, but each folded
    // word is still freed.
    all = all && std::strstr(folded, folded_word) != nullptr;
    g_free(folded_word);
  }
  g_free(folded);
  return all;
}

// The search's words, split once more at blanks (a name search sends its text as one word).
std::vector<std::string> search_words(const Call &call) {
  std::vector<std::string> words;
  for (const std::string &text : call.words()) {
    gchar **parts = g_strsplit_set(text.c_str(), " \t", -1);
    for (gchar **part = parts; *part != nullptr; ++part) {
      // Two blanks in a row leave an empty piece: "blue  moon" splits into "blue", "" and "moon".
      // It has to go, because an empty word occurs in any text and would turn a blank search into
      // one that finds everything.
      if (**part != '\0') {
        words.emplace_back(*part);
      }
    }
    // Frees the array and its strings together; the words were copied before.
    g_strfreev(parts);
  }
  return words;
}

// Lists of the metadata unit.
#define TL_C (call.demo.catalogue)
// Like its neighbours it reads a variable named `call`, so it needs a lambda with a parameter of
// that name around it.
#define TL_L (call.demo.catalogue.lists())
#define TL_ID(name) (call.text(name))

// Each row ties an operation of a unit to the function that writes its reply, and the service
// finds it by that pair. To offer another operation, add a row. The ForGenre and ForArtist rows
// mostly put a chart in front of a selection with ranked, while the plain ones give the chart
// alone.
const Answer kAnswers[] = {
    {&unit, op::getRootGenre, [](const Call &call) { return genre_reply(call, &TL_C.root()); }},
    {&unit, op::getGenre, [](const Call &call) { return genre_reply(call, TL_C.genre(TL_ID("genreId"))); }},
    {&unit, op::getPrimaryGenreForArtist, primary_genre_reply},
    {&unit, op::getArtist, artist_reply},
    {&unit, op::getAlbum, album_reply},
    {&unit, op::getTrack, track_reply},
    {&unit, op::getAlbumReview, review_reply},
    {&unit, op::getImageForArtist, artist_image_reply},
    {&unit, op::getAffiliatedArtists, affiliated_reply},
    {&unit, op::getIndexOfArtistsForGenreByPriority, alpha_index_reply},
    {&unit, op::getPlaylistCategories, categories_reply},
    {&unit, op::getArtistsForGenreByPriority,
     TL_DEMO_LIST(LiteArtistMetadataList, artists, by_name(artists_in_genre(TL_C, TL_ID("genreId"))))},
    {&unit, op::getAllKeyArtistsForGenre,
     TL_DEMO_LIST(LiteArtistMetadataList, artists, artists_in_genre(TL_C, TL_ID("genreId")))},
    {&unit, op::getAllKeyAlbumsForGenre,
     TL_DEMO_LIST(LiteAlbumMetadataList, albums, albums_in_genre(TL_C, TL_ID("genreId")))},
    {&unit, op::getAllNewReleases, TL_DEMO_LIST(LiteAlbumMetadataList, albums, items_of<Album>(TL_C, TL_L.new_releases))},
    {&unit, op::getAllNewReleasesForGenre,
     TL_DEMO_LIST(LiteAlbumMetadataList, albums, ranked(TL_C, TL_L.new_releases, albums_in_genre(TL_C, TL_ID("genreId"))))},
    {&unit, op::getAllNewReleasesForArtist,
     TL_DEMO_LIST(LiteAlbumMetadataList, albums,
             ranked(TL_C, TL_L.new_releases, albums_of_artist(TL_C, TL_ID("artistId"))))},
    {&unit, op::getExclusiveAlbums, TL_DEMO_LIST(LiteAlbumMetadataList, albums, items_of<Album>(TL_C, TL_L.exclusives))},
    {&unit, op::getStaffPicks, TL_DEMO_LIST(LiteAlbumMetadataList, albums, items_of<Album>(TL_C, TL_L.staff_picks))},
    {&unit, op::getStaffPicksForGenre,
     TL_DEMO_LIST(LiteAlbumMetadataList, albums, ranked(TL_C, TL_L.staff_picks, albums_in_genre(TL_C, TL_ID("genreId"))))},
    {&unit, op::getStaffPicksForArtist,
     TL_DEMO_LIST(LiteAlbumMetadataList, albums,
             ranked(TL_C, TL_L.staff_picks, albums_of_artist(TL_C, TL_ID("artistId"))))},
    {&unit, op::getTopAlbums, TL_DEMO_LIST(LiteAlbumMetadataList, albums, items_of<Album>(TL_C, TL_L.top_albums))},
    {&unit, op::getTopAlbumsForGenre,
     TL_DEMO_LIST(LiteAlbumMetadataList, albums, ranked(TL_C, TL_L.top_albums, albums_in_genre(TL_C, TL_ID("genreId"))))},
    {&unit, op::getTopAlbumsForArtist,
     TL_DEMO_LIST(LiteAlbumMetadataList, albums, ranked(TL_C, TL_L.top_albums, albums_of_artist(TL_C, TL_ID("artistId"))))},
    {&unit, op::getTopArtists, TL_DEMO_LIST(LiteArtistMetadataList, artists, items_of<Artist>(TL_C, TL_L.top_artists))},
    {&unit, op::getTopArtistsForGenre,
     TL_DEMO_LIST(LiteArtistMetadataList, artists,
             ranked(TL_C, TL_L.top_artists, artists_in_genre(TL_C, TL_ID("genreId"))))},
    {&unit, op::getTopTracks, TL_DEMO_LIST(LiteTrackMetadataList, tracks, items_of<Track>(TL_C, TL_L.top_tracks))},
    {&unit, op::getTopTracksForGenre,
     TL_DEMO_LIST(LiteTrackMetadataList, tracks, ranked(TL_C, TL_L.top_tracks, tracks_in_genre(TL_C, TL_ID("genreId"))))},
    {&unit, op::getTopTracksForArtist,
     TL_DEMO_LIST(LiteTrackMetadataList, tracks, ranked(TL_C, TL_L.top_tracks, tracks_of_artist(TL_C, TL_ID("artistId"))))},
    {&unit, op::getAllTracksForGenreSampler,
     TL_DEMO_LIST(LiteTrackMetadataList, tracks, sampler(TL_C, albums_in_genre(TL_C, TL_ID("genreId"))))},
    {&unit, op::getAllTracksForArtistSampler,
     TL_DEMO_LIST(LiteTrackMetadataList, tracks, sampler(TL_C, albums_of_artist(TL_C, TL_ID("artistId"))))},
    {&unit, op::getTopRadioStations,
     TL_DEMO_LIST(LiteStationMetadataList, stations, items_of<Station>(TL_C, TL_L.top_stations))},
    {&unit, op::getAllTopRadioStationsForGenre,
     TL_DEMO_LIST(LiteStationMetadataList, stations, where(all_stations(TL_C), [&](const Station *s) {
               // Looks at the stations of the artists only, one for each, and in artist order; the
               // top_stations list used in the row above plays no part.
               return plays_genre(TL_C, *s, TL_ID("genreId"));
             }))},
    {&unit, op::getAllProgrammedStations,
     [](const Call &call) { return list_reply(call, &StationList::stations, programmed_stations(TL_C), station_record); }},
    {&unit, op::getAllProgrammedStationsForGenre,
     [](const Call &call) {
       // These rows go out as full station records, so station_record is passed along to build
       // them in place of the lite form.
       return list_reply(call, &StationList::stations, where(programmed_stations(TL_C), [&](const Station *s) {
                           return plays_genre(TL_C, *s, TL_ID("genreId"));
                         }),
                         station_record);
     }},
    {&unit, op::getAllTopPlaylists, TL_DEMO_LIST(LitePlaylistMetadataList, playlists, playlists_in(TL_C, "top"))},
    {&unit, op::getFeaturedPlaylists, TL_DEMO_LIST(LitePlaylistMetadataList, playlists, playlists_in(TL_C, "featured"))},
    {&unit, op::getAllDynamicPlaylists, TL_DEMO_LIST(LitePlaylistMetadataList, playlists, playlists_in(TL_C, "dynamic"))},
    {&unit, op::getTopPlaylistsForPlaylistCategory,
     TL_DEMO_LIST(LitePlaylistMetadataList, playlists, playlists_in(TL_C, TL_ID("category")))},
    // A playlist's tracks come whole: the client asks for rows 1 to 100 and the playlists are short.
    {&unit, op::getTracksForPlaylist,
     [](const Call &call) -> std::string {
       // The lookup is checked here because the tracks are read from the playlist itself; an
       // unknown id gives the empty string and so the fault, as for a single item.
       const Playlist *playlist = TL_C.playlist(TL_ID("playlistId"));
       return playlist != nullptr ? list_reply(call, &LiteTrackMetadataList::tracks,
                                               items_of<Track>(TL_C, playlist->tracks))
                                  : std::string();
     }},
    // Searches: every word in the name (or, by keywords, in the track's, album's or artist's name).
    {&soap::search::unit, soap::search::kSearchTracksByName,
     TL_DEMO_LIST(LiteTrackMetadataList, tracks,
             where(TL_C.tracks(), [&](const Track *t) { return matches(search_words(call), t->name); }))},
    {&soap::search::unit, soap::search::kSearchTracksByKeywords,
     TL_DEMO_LIST(LiteTrackMetadataList, tracks, where(TL_C.tracks(), [&](const Track *t) {
               // The words may be spread over the three names: "rain miles" finds a track "Rain"
               // by an artist "Miles". The blanks between the names keep a word from matching
               // across a seam, since search_words leaves no blank inside a word.
               const Album &album = *album_of(TL_C, *t);
               return matches(search_words(call), t->name + " " + album.name + " " + artist_of(TL_C, album)->name);
             }))},
    {&soap::search::unit, soap::search::kSearchAlbumsByName,
     TL_DEMO_LIST(LiteAlbumMetadataList, albums,
             where(TL_C.albums(), [&](const Album *a) { return matches(search_words(call), a->name); }))},
    {&soap::search::unit, soap::search::kSearchArtistsByName,
     TL_DEMO_LIST(LiteArtistMetadataList, artists,
             where(TL_C.artists(), [&](const Artist *a) { return matches(search_words(call), a->name); }))},
};

#undef TL_C
#undef TL_L
#undef TL_ID

}  // namespace

// A view of the table, not a copy; the table is static, so the view stays valid as long as the
// program runs.
std::span<const Answer> catalogue_answers() {
  return kAnswers;
}

}  // namespace tunelark::demo
