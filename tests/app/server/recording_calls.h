// Recording service calls for the page builder: every call is recorded, and the test decides
// what each returns. Installed for the lifetime of a Recorder.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "app/server/browse_calls.h"

namespace browse_test {

struct RecordedCall {
  enum class What { list, station, search };
  What what;
  PageCall call;      // list: the table's call
  std::string id;     // list: the node id; station: the artist id; search: the text
  int start = 0;      // list: range start; search: start
  int end = 0;        // list: range end; search: count
  SearchType type = SEARCH_NONE;
};

class Recorder {
 public:
  using ListAnswer = std::function<TunelarkMetadataList *(const RecordedCall &)>;
  using StationAnswer = std::function<TunelarkStationMetadata *(const std::string &)>;

  Recorder();
  ~Recorder();
  Recorder(const Recorder &) = delete;
  Recorder &operator=(const Recorder &) = delete;

  // Lists and searches answer through `answer` (default: NULL, a failed call); stations through
  // `station` (default: none).
  void answer(ListAnswer answer);
  void station(StationAnswer answer);
  std::vector<RecordedCall> calls() const;

 private:
  static TunelarkMetadataList *list(TunelarkClient *, const PageCall &call, const char *id, int start, int end);
  static TunelarkStationMetadata *station_for_artist(TunelarkClient *, const char *artist_id);
  static TunelarkMetadataList *search(TunelarkClient *, SearchType type, int start, int count, const char *text);
  TunelarkMetadataList *record(RecordedCall call);

  mutable std::mutex mutex_;
  std::vector<RecordedCall> calls_;
  ListAnswer answer_;
  StationAnswer station_;
  BrowseServiceCalls table_{list, station_for_artist, search};
};

// A list of `count` records of `kind` named "<prefix><n>" with ids "<id prefix><n>", n from 1.
TunelarkMetadataList *make_list(TunelarkMetadataKind kind, int count, const std::string &prefix = "Row ",
                                const std::string &id_prefix = "id");
// An alphabet index: (letter, start) in order.
TunelarkMetadataList *make_index(const std::vector<std::pair<std::string, int>> &positions);

}  // namespace browse_test
