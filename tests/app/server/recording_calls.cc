/*
 * Stands in for the browse service: constructing a Recorder installs a table of static functions
 * that log each call with its arguments and return what the test's answer function gives. The
 * static functions find the live object through one file-level pointer, so only one Recorder can
 * be in use at a time. The mutex guards the log and both answer functions, as calls may come from
 * a worker while the test sets answers or reads the log. The two builders at the end make lists
 * for such answers to return.
 */
#include "tests/app/server/recording_calls.h"

namespace browse_test {
namespace {

// Read without the lock, so calls must have ended before the Recorder is destroyed.
Recorder *current = nullptr;

}  // namespace

Recorder::Recorder() {
  current = this;
  browse_set_calls(&table_);
}

Recorder::~Recorder() {
  // The table is taken out before `current` is cleared; the other way round, a call in between
  // would go through a null pointer.
  browse_set_calls(nullptr);
  current = nullptr;
}

void Recorder::answer(ListAnswer answer) {
  std::lock_guard lock(mutex_);
  answer_ = std::move(answer);
}

void Recorder::station(StationAnswer answer) {
  std::lock_guard lock(mutex_);
  station_ = std::move(answer);
}

std::vector<RecordedCall> Recorder::calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

TunelarkMetadataList *Recorder::record(RecordedCall call) {
  ListAnswer answer;
  {
    std::lock_guard lock(mutex_);
    calls_.push_back(call);
    // A copy, so the test may set another answer while this one still runs unlocked.
    answer = answer_;
  }
  // Outside the lock: an answer may block to hold the worker.
  return answer ? answer(call) : nullptr;
}

TunelarkMetadataList *Recorder::list(TunelarkClient *, const PageCall &call, const char *id, int start, int end) {
  return current->record({RecordedCall::What::list, call, id != nullptr ? id : "", start, end});
}

TunelarkStationMetadata *Recorder::station_for_artist(TunelarkClient *, const char *artist_id) {
  StationAnswer answer;
  {
    std::lock_guard lock(current->mutex_);
    current->calls_.push_back({RecordedCall::What::station, {}, artist_id});
    answer = current->station_;
  }
  return answer ? answer(artist_id) : nullptr;
}

TunelarkMetadataList *Recorder::search(TunelarkClient *, SearchType type, int start, int count, const char *text) {
  return current->record({RecordedCall::What::search, {}, text, start, count, type});
}

TunelarkMetadataList *make_list(TunelarkMetadataKind kind, int count, const std::string &prefix,
                                const std::string &id_prefix) {
  TunelarkMetadataList *list = tunelark_direct_metadata_list_new(kind);
  for (int n = 1; n <= count; ++n) {
    std::string name = prefix + std::to_string(n);
    std::string id = id_prefix + std::to_string(n);
    void *record = nullptr;
    switch (kind) {
      case TUNELARK_METADATA_GENRE:
        record = tunelark_direct_genre_metadata_new(id.c_str(), name.c_str());
        break;
      case TUNELARK_METADATA_ARTIST:
        record = tunelark_direct_artist_metadata_new(id.c_str(), name.c_str(), nullptr);
        break;
      case TUNELARK_METADATA_ALBUM:
        record = tunelark_direct_album_metadata_new(id.c_str(), 0, name.c_str(), "http://art/1.jpg", nullptr);
        break;
      case TUNELARK_METADATA_TRACK:
        record = tunelark_direct_track_metadata_short_new(id.c_str(), name.c_str());
        break;
      case TUNELARK_METADATA_PLAYLIST:
        record = tunelark_direct_playlist_metadata_new(id.c_str(), name.c_str());
        break;
      case TUNELARK_METADATA_STATION:
        record = tunelark_direct_station_metadata_new(id.c_str(), name.c_str());
        break;
      case TUNELARK_METADATA_CATEGORY:
        // A category is made from its name alone, so `id_prefix` has no effect for this kind.
        record = tunelark_direct_category_new(name.c_str());
        break;
      default:
        break;
    }
    list->items = g_list_append(list->items, record);
  }
  return list;
}

TunelarkMetadataList *make_index(const std::vector<std::pair<std::string, int>> &positions) {
  TunelarkMetadataList *list = tunelark_direct_metadata_list_new(TUNELARK_METADATA_ALPHA_INDEX);
  for (const auto &[letter, start] : positions)
    list->items = g_list_append(list->items, tunelark_direct_alpha_index_new(letter.c_str(), &start));
  return list;
}

}  // namespace browse_test
