// Memory as users meet it: the whole program (program_world.h) playing a saved queue of 20-s
// tracks, each format twice (AAC, MP3, WMA, AAC, MP3, WMA: five track changes), from the fake
// service over HTTPS, beside the least a GTK 2 player needs to play the same tracks in the same
// order from the same service (playbin_window.cc), run one after the other in this one run.
// Each is sampled every second over the first 110 s of playing; the line gives the largest
// resident size, thread count and anonymous memory (heap, malloc arenas, stacks) of each:
//   rss playing_mb=… reference_mb=… ratio=… threads=… reference_threads=… anon_mb=… reference_anon_mb=…
// (aim: a ratio of at most 1.2). Needs a display and a HOME and session bus of its own
// (docs/playback.md).
#include <glib.h>
#include <gst/gst.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/core/item_kind.h"
#include "app/playlist/playlist_content.h"
#include "bench/run_or_report.h"
#include "tests/app/program/program_world.h"
#include "tests/support/app/soap_text.h"
#include "tests/support/icd/icd_process.h"
#include "tests/support/media/tone_media.h"

namespace {

using namespace std::chrono_literals;
using tunelark::test::eventually;
using tunelark::test::HttpRequest;
using tunelark::test::HttpResponse;
using tunelark::test::soap_response;

constexpr double kTrackSeconds = 20.0;
constexpr ToneFormat kFormats[] = {ToneFormat::Aac, ToneFormat::Mp3, ToneFormat::Wma};
constexpr int kRounds = 2;
// Every track but the last one's tail, so that both players are surely still playing.
constexpr auto kPlaying = 110s;

// One track of the queue: its id, format and the media the service gives for it.
struct Track {
  std::string id;
  ToneFormat format;
  std::string media;
  size_t base_size;  // the base stream: the media's first quarter; the rest goes by range
};

// What /proc says of a process at one moment, or the largest of each over several.
struct Memory {
  double resident_mb = 0;
  double anonymous_mb = 0;
  int threads = 0;

  void keep_largest(const Memory &other) {
    resident_mb = std::max(resident_mb, other.resident_mb);
    anonymous_mb = std::max(anonymous_mb, other.anonymous_mb);
    threads = std::max(threads, other.threads);
  }
};

Memory memory_of(GPid pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  Memory memory;
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("VmRSS:"))
      memory.resident_mb = std::stod(line.substr(6)) / 1024.0;
    else if (line.starts_with("RssAnon:"))
      memory.anonymous_mb = std::stod(line.substr(8)) / 1024.0;
    else if (line.starts_with("Threads:"))
      memory.threads = std::stoi(line.substr(8));
  }
  return memory;
}

// Samples `pid` once a second for kPlaying and keeps the largest of each figure.
Memory largest_while_playing(GPid pid) {
  Memory largest;
  for (auto end = std::chrono::steady_clock::now() + kPlaying; std::chrono::steady_clock::now() < end;) {
    std::this_thread::sleep_for(1s);
    largest.keep_largest(memory_of(pid));
  }
  if (largest.resident_mb <= 0)
    throw std::runtime_error("no memory figures for process " + std::to_string(pid));
  return largest;
}

std::string media_path(const Track &track) {
  return "/media/" + track.id;
}

std::string whole_path(const Track &track) {
  return "/whole/" + track.id;
}

// A playback operation's answer holding `result`.
HttpResponse playback_answer(const std::string &operation, const std::string &result) {
  return soap_response(tunelark::test::response_body(tunelark::test::kPlaybackUrn, operation, result));
}

// The service's answers for every track of the queue: its details, its one stream, its base
// stream, its ranges and, for the reference, the whole file.
void serve_tracks(FakePlayback &playback, const std::vector<Track> &tracks) {
  auto find = [&tracks](const HttpRequest &request) -> const Track * {
    const std::string id = FakePlayback::text_field(request, "trackId");
    for (const Track &track : tracks)
      if (track.id == id)
        return &track;
    return nullptr;
  };
  playback.service().on_operation("getTrack", [find](const HttpRequest &request) {
    const Track *track = find(request);
    const std::string id = track != nullptr ? track->id : "none";
    return soap_response(tunelark::test::response_body(
        tunelark::test::kMetadataUrn, "getTrack",
        "<r><trackId>" + id + "</trackId><name>Tone " + id + "</name><displayArtistName>The Band" +
            "</displayArtistName><artistId>ar1</artistId><playbackSeconds>20</playbackSeconds></r>"));
  });
  playback.service().on_operation("getTrackPlaybackInfos", [&playback, find](const HttpRequest &request) {
    std::string items;
    if (const Track *track = find(request))
      items = "<item><mediaUrl>" + playback.url(media_path(*track)) + "</mediaUrl><trackPlaybackFormat><format>" +
              tone_format_name(track->format) + "</format><bitRate>128</bitRate><kbfVersion>1</kbfVersion>" +
              "</trackPlaybackFormat></item>";
    return playback_answer("getTrackPlaybackInfos",
                           "<r SOAP-ENC:arrayType=\"ct:TrackPlaybackInfo[]\">" + items + "</r>");
  });
  playback.service().on_operation("getEA", [find](const HttpRequest &request) {
    const Track *track = find(request);
    const long position = FakePlayback::field(request, "position"), count = FakePlayback::field(request, "count");
    std::string text;
    if (track != nullptr && position >= 0 && count > 0) {
      const size_t from = track->base_size + size_t(position);
      if (from < track->media.size()) {
        gchar *encoded = g_base64_encode(reinterpret_cast<const guchar *>(track->media.data()) + from,
                                         std::min(size_t(count), track->media.size() - from));
        text = encoded;
        g_free(encoded);
      }
    }
    return playback_answer("getEA", "<r xsi:type=\"xsd:base64Binary\">" + text + "</r>");
  });
  for (const Track &track : tracks) {
    playback.service().on_get(media_path(track), {.content_type = "application/octet-stream",
                                                  .body = track.media.substr(0, track.base_size)});
    playback.service().on_get(whole_path(track), {.content_type = "application/octet-stream", .body = track.media});
  }
}

// The program, signed in, playing the saved queue from its first track.
Memory program_memory(tunelark::test::ProgramWorld &world, const std::vector<Track> &tracks) {
  world.start();
  if (!eventually([&] { return world.name_owned(); }, 30s) || !world.signed_in())
    throw std::runtime_error("the program did not sign in");
  world.call_program("play", true);
  const bool playing = eventually(
      [&] {
        auto states = tunelark::test::signal_texts(world.listener(), "state_changed");
        return !states.empty() && states.back() == "s:playing";
      },
      60s);
  if (!playing)
    throw std::runtime_error("the queue did not play");
  const Memory largest = largest_while_playing(world.pid());
  std::set<std::string> played;
  for (const HttpRequest &request : world.playback().requests_of("getTrackPlaybackInfos"))
    played.insert(FakePlayback::text_field(request, "trackId"));
  world.call_program("uninstall", true);
  if (world.wait_exit(60s) != 0)
    throw std::runtime_error("the program did not end well");
  if (played.size() != tracks.size())
    throw std::runtime_error("the program played " + std::to_string(played.size()) + " of the tracks");
  return largest;
}

// The reference, playing the same tracks, each as one file.
Memory reference_memory(tunelark::test::ProgramWorld &world, const std::vector<Track> &tracks) {
  std::vector<std::string> args = {TUNELARK_PLAYBIN_WINDOW, world.playback().ca_file()};
  for (const Track &track : tracks)
    args.push_back(world.playback().url(whole_path(track)));
  std::vector<char *> argv;
  for (std::string &arg : args)
    argv.push_back(arg.data());
  argv.push_back(nullptr);
  GPid pid = 0;
  int out = -1;
  GError *error = nullptr;
  if (!g_spawn_async_with_pipes(nullptr, argv.data(), nullptr, G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr, &pid,
                                nullptr, &out, nullptr, &error)) {
    std::string message = error->message;
    g_error_free(error);
    throw std::runtime_error("the reference cannot start: " + message);
  }
  FILE *lines = fdopen(out, "r");
  char line[64] = {};
  Memory largest;
  const bool started = std::fgets(line, sizeof line, lines) != nullptr && std::string(line) == "playing\n";
  if (started)
    largest = largest_while_playing(pid);
  kill(pid, SIGTERM);
  int last_track = 0;
  while (std::fgets(line, sizeof line, lines) != nullptr)
    std::sscanf(line, "track %d", &last_track);
  std::fclose(lines);
  waitpid(pid, nullptr, 0);
  g_spawn_close_pid(pid);
  if (!started)
    throw std::runtime_error("the reference did not play");
  if (last_track != int(tracks.size()))
    throw std::runtime_error("the reference played " + std::to_string(last_track) + " of the tracks");
  return largest;
}

// The queue: each format's tone, kRounds times over.
std::vector<Track> make_tracks() {
  gst_init(nullptr, nullptr);
  std::vector<std::string> tones;
  for (ToneFormat format : kFormats) {
    std::string error;
    const std::vector<uint8_t> tone = make_tone(format, 440, kTrackSeconds, &error);
    if (!error.empty())
      throw std::runtime_error("no track: " + error);
    tones.emplace_back(tone.begin(), tone.end());
  }
  std::vector<Track> tracks;
  for (int round = 0; round < kRounds; ++round)
    for (size_t format = 0; format < std::size(kFormats); ++format)
      tracks.push_back({"Tra." + std::to_string(tracks.size() + 1), kFormats[format], tones[format],
                        tones[format].size() / 4});
  return tracks;
}

int run() {
  // Before the world: the service's answers read the tracks until it is gone.
  const std::vector<Track> tracks = make_tracks();
  tunelark::test::ProgramWorld world;
  tunelark::test::IcdProcess icd;
  world.prepare_service();
  std::vector<PlaylistRow> rows;
  for (const Track &track : tracks)
    rows.push_back({ITEM_KIND_TRACK, "Tone " + track.id, track.id});
  serve_tracks(world.playback(), tracks);
  gconf_client_set_string(world.gconf(), tunelark::test::world_queue_key().c_str(),
                          playlist_content_write(rows, 0).c_str(), nullptr);
  gconf_client_suggest_sync(world.gconf(), nullptr);
  world.start_peers();
  const Memory program = program_memory(world, tracks);
  const Memory reference = reference_memory(world, tracks);
  std::printf(
      "rss playing_mb=%.1f reference_mb=%.1f ratio=%.2f threads=%d reference_threads=%d anon_mb=%.1f "
      "reference_anon_mb=%.1f\n",
      program.resident_mb, reference.resident_mb, program.resident_mb / reference.resident_mb, program.threads,
      reference.threads, program.anonymous_mb, reference.anonymous_mb);
  return 0;
}

}  // namespace

int main() {
  return tunelark::bench::run_or_report(run);
}
