/*
 * Makes the tones that stand in for music, decides which of them a track uses, and keeps the open
 * sessions and each station's place in its tracks. Media::load makes the missing tone files, then
 * holds every tone in memory as a head and a rest, stored under the text that Media::name builds;
 * head and rest look them up by that same text. streams_of and tone_of depend only on the track,
 * so a track gets the same formats and tone at each call. Sessions guards its changing state with
 * its own mutex.
 */
#include "tools/demo/media.h"

#include <glib.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace tunelark::demo {

namespace {

struct FormatName {
  ToneFormat format;
  const char *name;
};
// The order matters: streams_of picks an entry by its position.
constexpr FormatName kFormats[] = {{ToneFormat::Wma, "wma"}, {ToneFormat::Aac, "aac"}, {ToneFormat::Mp3, "mp3"}};

// The first quarter of a tone goes by GET (the container's header with it), the rest by range.
constexpr double kHeadPart = 0.25;
constexpr double kBaseFrequency = 330.0;

}  // namespace

std::vector<Stream> streams_of(const Track &track) {
  // Track indexes count from 1, so 1, 2, 3 and 4 give wma, aac, mp3 and wma again.
  const ToneFormat own = kFormats[(track.index - 1) % 3].format;
  // Every track has the mp3 stream, and it comes first; a track whose own format is mp3 has no
  // other.
  std::vector<Stream> streams{{ToneFormat::Mp3, 128}};
  if (own == ToneFormat::Wma) {
    streams.push_back({ToneFormat::Wma, 64});
  } else if (own == ToneFormat::Aac) {
    streams.push_back({ToneFormat::Aac, 96});
  }
  return streams;
}

int tone_of(const Track &track) {
  // Hashing the album gives all its tracks one tone. The 1 is added because tones are numbered
  // from 1.
  return static_cast<int>(g_str_hash(track.album.c_str()) % Media::kTonesPerFormat) + 1;
}

std::string Media::name(ToneFormat format, int tone) {
  for (const FormatName &entry : kFormats) {
    if (entry.format == format) {
      return std::string(entry.name) + "-" + std::to_string(tone);
    }
  }
  return {};
}

Media Media::load(const std::filesystem::path &directory, int seconds) {
  std::filesystem::create_directories(directory);
  Media media;
  for (const FormatName &entry : kFormats) {
    for (int tone = 1; tone <= kTonesPerFormat; ++tone) {
      const std::string name = Media::name(entry.format, tone);
      const std::filesystem::path file = directory / (name + "." + entry.name);
      // A tone already there is used as it is, even if seconds now differs.
      if (!std::filesystem::exists(file)) {
        std::string error;
        // Each tone lies a quarter of the base above the one before: tone 1 is 330 Hz, tone 2 is
        // 412.5 Hz.
        const std::vector<std::uint8_t> bytes =
            make_tone(entry.format, kBaseFrequency * (1.0 + 0.25 * (tone - 1)), seconds, &error);
        if (bytes.empty()) {
          throw std::runtime_error("cannot make " + file.string() + ": " + error);
        }
        // Written whole under a temporary name, so that an interrupted first start leaves no
        // half tone behind.
        GError *failure = nullptr;
        if (!g_file_set_contents(file.c_str(), reinterpret_cast<const char *>(bytes.data()),
                                 static_cast<gssize>(bytes.size()), &failure)) {
          const std::string message = failure->message;
          g_error_free(failure);
          throw std::runtime_error("cannot write " + file.string() + ": " + message);
        }
      }
      std::ifstream in(file, std::ios::binary);
      std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      // Catches a file that could not be opened, which sets the fail bit without reaching the end.
      if (!in.good() && !in.eof()) {
        throw std::runtime_error("cannot read " + file.string());
      }
      // Four bytes are the least that give a head of one byte; fewer would leave it empty.
      if (bytes.size() < 4) {
        throw std::runtime_error(file.string() + " holds no tone; remove it to make it again");
      }
      // The fraction is cut off: 10 bytes split into a head of 2 and a rest of 8. Head and rest
      // together are the whole file, without overlap.
      const auto split = bytes.begin() + static_cast<std::ptrdiff_t>(double(bytes.size()) * kHeadPart);
      media.tones_[name] = {std::vector<std::uint8_t>(bytes.begin(), split),
                            std::vector<std::uint8_t>(split, bytes.end())};
    }
  }
  return media;
}

// The pointer leads into tones_, so it must not outlive this Media. An unknown name gives null.
const std::vector<std::uint8_t> *Media::head(const std::string &name) const {
  const auto found = tones_.find(name);
  return found != tones_.end() ? &found->second.head : nullptr;
}

const std::vector<std::uint8_t> *Media::rest(ToneFormat format, int tone) const {
  const auto found = tones_.find(name(format, tone));
  return found != tones_.end() ? &found->second.rest : nullptr;
}

std::string Sessions::start() {
  std::lock_guard lock(mutex_);
  std::string id = "demo-session-" + std::to_string(next_session_++);
  open_.push_back(id);
  return id;
}

bool Sessions::open(const std::string &id) const {
  std::lock_guard lock(mutex_);
  return std::find(open_.begin(), open_.end(), id) != open_.end();
}

// Ending a session twice gives false the second time, as the first call removed the id.
bool Sessions::end(const std::string &id) {
  std::lock_guard lock(mutex_);
  const auto found = std::find(open_.begin(), open_.end(), id);
  if (found == open_.end()) {
    return false;
  }
  open_.erase(found);
  return true;
}

// Collects the tracks of the station's artists in catalogue order before locking, since only the
// catalogue is read until then.
const Track *Sessions::next_track(const Catalogue &catalogue, const Station &station) {
  std::vector<const Track *> tracks;
  for (const Track *track : catalogue.tracks()) {
    const Album *album = catalogue.album(track->album);
    if (std::find(station.artists.begin(), station.artists.end(), album->artist) != station.artists.end()) {
      tracks.push_back(track);
    }
  }
  // Also keeps the remainders below from dividing by zero.
  if (tracks.empty()) {
    return nullptr;
  }
  std::lock_guard lock(mutex_);
  // The turn belongs to the station, not to a session, so all callers share it. With three tracks,
  // successive calls give the first, second, third and then the first again.
  std::size_t &turn = turns_[station.id];
  const Track *next = tracks[turn % tracks.size()];
  turn = (turn + 1) % tracks.size();
  return next;
}

}  // namespace tunelark::demo
