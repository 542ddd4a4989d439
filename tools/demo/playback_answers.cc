// The playback operations: sessions, each track's streams, the audio by range and the reports
// of plays, which go to the demo's log without any credential.
#include <cstdio>
#include <cstring>

#include "soap/playback/playback.h"
#include "tools/demo/answer.h"

namespace tunelark::demo {

namespace {

namespace pb = soap::playback;
using pb::unit;
using Info = TunelarkDirectPlayback2__TrackPlaybackInfo;
using Format = TunelarkDirectPlayback2__TrackPlaybackFormat;

constexpr int kKbfVersion = 1;

// The stream format of a format name the client sent back; false for one the demo never offers.
bool format_named(const std::string &name, ToneFormat *format) {
  for (ToneFormat candidate : {ToneFormat::Aac, ToneFormat::Mp3, ToneFormat::Wma}) {
    if (name == tone_format_name(candidate)) {
      *format = candidate;
      return true;
    }
  }
  return false;
}

std::string start_session(const Call &call) {
  Storage storage;
  char *id = storage.text(call.demo.sessions.start());
  return reply_value(call, id);
}

std::string end_session(const Call &call) {
  const xsd__boolean ended = call.demo.sessions.end(call.text("playbackSessionId")) ? 1 : 0;
  return reply_value(call, ended);
}

std::string stream_infos(const Call &call) {
  const Track *track = call.demo.catalogue.track(call.text("trackId"));
  if (track == nullptr || !call.demo.sessions.open(call.text("playbackSessionId"))) {
    return {};
  }
  Storage storage;
  std::vector<Info *> infos;
  for (const Stream &stream : streams_of(*track)) {
    auto *format = storage.record<Format>();
    format->format = storage.text(tone_format_name(stream.format));
    format->bitRate = storage.value(stream.bit_rate);
    format->kbfVersion = storage.value(kKbfVersion);
    auto *info = storage.record<Info>();
    info->mediaUrl = storage.text(call.demo.base_url + "/media/" + Media::name(stream.format, tone_of(*track)));
    info->trackMetadata = lite_track(storage, call.demo.catalogue, *track);
    info->trackPlaybackFormat = format;
    infos.push_back(info);
  }
  return reply(call, storage.array<ArrayOf_TunelarkDirectPlayback2__TrackPlaybackInfo>(std::move(infos)));
}

// The bytes from `position`, at most `count`, of the rest of the track's tone in the asked format.
std::string audio_range(const Call &call) {
  const Track *track = call.demo.catalogue.track(call.text("trackId"));
  ToneFormat format{};
  if (track == nullptr || !call.demo.sessions.open(call.text("playbackSessionId")) ||
      !format_named(call.text("format"), &format)) {
    return {};
  }
  const std::vector<std::uint8_t> *rest = call.demo.media.rest(format, tone_of(*track));
  const long position = call.number("position"), count = call.number("count");
  if (rest == nullptr || position < 0 || count < 0) {
    return {};
  }
  xsd__base64Binary range{};
  std::vector<std::uint8_t> bytes;
  if (static_cast<std::size_t>(position) < rest->size()) {
    const std::size_t size = std::min(static_cast<std::size_t>(count), rest->size() - position);
    bytes.assign(rest->begin() + position, rest->begin() + position + static_cast<long>(size));
  }
  range.__ptr = bytes.data();
  range.__size = static_cast<int>(bytes.size());
  return reply_value(call, range);
}

// One play in the log: the track, the station, the time played and the stream; never a credential.
std::string metering(const Call &call) {
  const std::string track = call.text("trackId"), station = call.text("stationId");
  const Track *played = call.demo.catalogue.track(track);
  // Only the catalogue's own ids reach the log.
  if (played == nullptr || (!station.empty() && call.demo.catalogue.station(station) == nullptr)) {
    return {};
  }
  ToneFormat format{};
  if (!format_named(call.text("format"), &format)) {
    return {};
  }
  call.demo.library.played(track);
  std::fprintf(stderr, "tunelark-demo: played %s \"%s\"%s%s for %d s as %s at %d kbit/s\n", track.c_str(),
               played->name.c_str(), station.empty() ? "" : " on station ", station.c_str(), call.number("playtime"),
               call.text("format").c_str(), call.number("bitrate"));
  Storage storage;
  auto *result = storage.record<TunelarkDirectPlayback2__LogMeteringResult>();
  result->logged = 1;
  return reply(call, result);
}

const Answer kAnswers[] = {
    {&unit, pb::kStartPlaybackSession, start_session}, {&unit, pb::kEndPlaybackSession, end_session},
    {&unit, pb::kGetTrackPlaybackInfos, stream_infos}, {&unit, pb::kGetEA, audio_range},
    {&unit, pb::kLogMeteringInfo, metering},           {&unit, pb::kLogMeteringInfoForStationTrackPlay, metering},
};

}  // namespace

std::span<const Answer> playback_answers() {
  return kAnswers;
}

}  // namespace tunelark::demo
