// The demo's audio: a few tones per format, made at the first start and kept in the state
// directory, shared by the tracks; and the playback sessions and station turns of the service.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "tests/support/media/tone_media.h"
#include "tools/demo/catalogue.h"

namespace tunelark::demo {

// One stream the demo offers for a track.
struct Stream {
  ToneFormat format;
  int bit_rate;
};

// The streams of a track: the first, second and third track of an album offer WMA, AAC and MP3
// (each with MP3 beside it), so that the client's choice picks every format somewhere.
std::vector<Stream> streams_of(const Track &track);
// Which of a format's tones a track plays.
int tone_of(const Track &track);

// The tones, read-only once loaded: any thread may read them.
class Media {
 public:
  static constexpr int kTonesPerFormat = 3;

  // Makes the tones missing in `directory` (GStreamer must be initialised) and reads them all.
  // Throws std::runtime_error when one cannot be made or read.
  static Media load(const std::filesystem::path &directory, int seconds);

  // The path of a tone below the media address ("aac-1"); the tone's part served by GET and
  // the rest, served by range.
  static std::string name(ToneFormat format, int tone);
  const std::vector<std::uint8_t> *head(const std::string &name) const;
  const std::vector<std::uint8_t> *rest(ToneFormat format, int tone) const;

 private:
  struct Parts {
    std::vector<std::uint8_t> head, rest;
  };
  std::map<std::string, Parts> tones_;
};

// Playback sessions and the turn of each station; any thread, mutex_ guards the fields.
class Sessions {
 public:
  std::string start();
  bool open(const std::string &id) const;
  bool end(const std::string &id);
  // The next track of a station: its artists' tracks in turn, one after another.
  const Track *next_track(const Catalogue &catalogue, const Station &station);

 private:
  mutable std::mutex mutex_;
  unsigned next_session_ = 1;                 // guarded by mutex_
  std::vector<std::string> open_;             // guarded by mutex_
  std::map<std::string, std::size_t> turns_;  // guarded by mutex_: station id to next position
};

}  // namespace tunelark::demo
