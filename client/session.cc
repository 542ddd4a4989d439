#include "client/session.h"

#include <glib.h>

#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>

#include "client/soap_context.h"
#include "client/soap_error.h"
#include "soap/common/envelope.h"
#include "soap/playback/playback.h"

namespace {

// Guards the installed metering context and every call made on it; the context's own lock is
// taken inside it, never the other way round.
std::mutex metering_lock;
TunelarkSoap *metering_soap = nullptr;

// The device edition's client type.
constexpr const char *client_type = "sivra520";

// Preference of a stream format, by the first characters of its name.
struct FormatRank {
  const char *prefix;
  int rank;
};
constexpr FormatRank format_ranks[] = {{"KBF WMA", 40}, {"KBF AAC", 30}, {"KBF MP3", 25}};
constexpr int other_format_rank = 10;

// Replaces an owned string with a copy of another.
void replace(char **field, const char *value) {
  g_free(*field);
  *field = g_strdup(value);
}

// True when `later` should replace `best` as the chosen stream: the higher rank wins, then the
// higher bit rate, then the earlier item; items without a format or a format name lose.
bool better(const TunelarkDirectPlayback2__TrackPlaybackInfo *later,
            const TunelarkDirectPlayback2__TrackPlaybackInfo *best) {
  const auto *later_format = later->trackPlaybackFormat, *best_format = best->trackPlaybackFormat;
  if (!later_format)
    return false;
  if (!best_format)
    return true;
  if (!later_format->format)
    return false;
  if (!best_format->format)
    return true;
  const int later_rank = tunelark_playback_session_format_rank(later_format->format);
  const int best_rank = tunelark_playback_session_format_rank(best_format->format);
  if (later_rank != best_rank)
    return later_rank > best_rank;
  if (!later_format->bitRate)
    return false;
  if (!best_format->bitRate)
    return true;
  return *later_format->bitRate > *best_format->bitRate;
}

// The chosen stream of a track-information answer, or NULL when there is none.
const TunelarkDirectPlayback2__TrackPlaybackInfo *choose_stream(
    const ArrayOf_TunelarkDirectPlayback2__TrackPlaybackInfo *items) {
  if (!items || items->__size <= 0 || !items->__ptr || !items->__ptr[0])
    return nullptr;
  const TunelarkDirectPlayback2__TrackPlaybackInfo *best = items->__ptr[0];
  for (int i = 1; i < items->__size; ++i) {
    if (items->__ptr[i] && better(items->__ptr[i], best))
      best = items->__ptr[i];
  }
  return best;
}

// The player needs every part of the chosen format; a half-described stream is refused.
bool complete(const TunelarkDirectPlayback2__TrackPlaybackInfo *stream) {
  const auto *format = stream->trackPlaybackFormat;
  return stream->mediaUrl && *stream->mediaUrl && format && format->format && *format->format && format->bitRate &&
         format->kbfVersion;
}

// The reduced fault printer prints nothing; it only completes the fault for the error mapping.
void note_failure(struct soap *soap) {
  tunelark_soap_print_fault(soap, stderr);
}

}  // namespace

TunelarkPlaybackSession *tunelark_playback_session_new(TunelarkSoap *soap, const char *developerKey,
                                                       const char *cobrandId, const char *logon, const char *password) {
  auto *session = g_new0(TunelarkPlaybackSession, 1);
  session->soap = soap;
  session->developerKey = g_strdup(developerKey);
  session->cobrandId = g_strdup(cobrandId);
  session->logon = g_strdup(logon);
  session->password = g_strdup(password);
  session->clientType = g_strdup(client_type);
  return session;
}

bool tunelark_playback_session_start(TunelarkPlaybackSession *session) {
  g_return_val_if_fail(session, false);
  if (session->playbackSessionId)
    return true;
  g_return_val_if_fail(session->soap, false);
  TunelarkSoapCall call(*session->soap);
  char *id = nullptr;
  if (soap_call_TunelarkDirectPlayback__startPlaybackSession(call.get(), nullptr, nullptr, session->logon,
                                                             session->cobrandId, session->password, session->clientType,
                                                             session->developerKey, &id) != SOAP_OK) {
    tunelark_soap_error_code(call.get());
    return false;
  }
  // An answer without an id opens nothing; the next play tries again.
  if (id && *id)
    session->playbackSessionId = g_strdup(id);
  return session->playbackSessionId != nullptr;
}

void tunelark_playback_session_clear_track(TunelarkPlaybackSession *session) {
  g_return_if_fail(session);
  for (char **field : {&session->trackId, &session->mediaUrl, &session->format, &session->stationId}) {
    g_free(*field);
    *field = nullptr;
  }
  session->position = 0;
  session->bitrate = 0;
  session->kbfversion = 0;
}

bool tunelark_playback_session_set_track(TunelarkPlaybackSession *session, const char *trackId, const char *stationId) {
  g_return_val_if_fail(session && session->soap, false);
  tunelark_playback_session_clear_track(session);
  TunelarkSoapCall call(*session->soap);
  TunelarkDirectPlayback__getTrackPlaybackInfosResponse response{};
  if (soap_call_TunelarkDirectPlayback__getTrackPlaybackInfos(call.get(), nullptr, nullptr, trackId, session->logon,
                                                              session->cobrandId, session->playbackSessionId,
                                                              session->developerKey, &response) != SOAP_OK) {
    note_failure(call.get());
    return false;
  }
  const TunelarkDirectPlayback2__TrackPlaybackInfo *stream = choose_stream(response.getTrackPlaybackInfosReturn);
  const bool chosen = stream && complete(stream);
  if (chosen) {
    replace(&session->trackId, trackId);
    replace(&session->mediaUrl, stream->mediaUrl);
    replace(&session->format, stream->trackPlaybackFormat->format);
    session->bitrate = *stream->trackPlaybackFormat->bitRate;
    session->kbfversion = *stream->trackPlaybackFormat->kbfVersion;
    replace(&session->stationId, stationId);
  }
  return chosen;
}

TunelarkAudioChunk *tunelark_playback_session_get_audio(TunelarkPlaybackSession *session, int count) {
  g_return_val_if_fail(session, nullptr);
  TunelarkAudioChunk *chunk = tunelark_playback_session_get_audio_at(session, session->soap, session->position, count);
  if (chunk)
    session->position += chunk->__size;
  return chunk;
}

TunelarkAudioChunk *tunelark_playback_session_get_audio_at(const TunelarkPlaybackSession *session, TunelarkSoap *soap,
                                                           int position, int count) {
  g_return_val_if_fail(session && soap, nullptr);
  // The bytes are copied out so that the context is released as soon as the call is over.
  TunelarkSoapCall call(*soap);
  xsd__base64Binary range{};
  if (soap_call_TunelarkDirectPlayback__getEA(call.get(), nullptr, nullptr, session->trackId, session->logon,
                                              session->playbackSessionId, session->cobrandId, position, count,
                                              session->kbfversion, session->format, session->bitrate,
                                              session->developerKey, &range) != SOAP_OK) {
    note_failure(call.get());
    return nullptr;
  }
  const int size = range.__ptr && range.__size > 0 ? range.__size : 0;
  // A range longer than asked for is not the stream's next range, and the position must not
  // overflow: either ends the stream.
  if (size > count || size > std::numeric_limits<int>::max() - position) {
    g_warning("Audio range of %d bytes refused (%d asked for at %d)", size, count, position);
    return nullptr;
  }
  auto *chunk = g_new0(TunelarkAudioChunk, 1);
  chunk->__ptr = static_cast<unsigned char *>(g_memdup2(range.__ptr, size));
  chunk->__size = size;
  return chunk;
}

void tunelark_playback_session_free_audio(TunelarkPlaybackSession *, TunelarkAudioChunk *chunk) {
  if (!chunk)
    return;
  g_free(chunk->__ptr);
  g_free(chunk);
}

bool tunelark_playback_session_end(TunelarkPlaybackSession *session) {
  g_return_val_if_fail(session, false);
  tunelark_playback_session_clear_track(session);
  xsd__boolean ended = 0;
  if (session->playbackSessionId && session->soap) {
    // Nobody hears of its failure: a late end is better than none.
    TunelarkSoapCall call(*session->soap, TunelarkCallFailure::untold);
    if (soap_call_TunelarkDirectPlayback__endPlaybackSession(call.get(), nullptr, nullptr, session->logon,
                                                             session->clientType, session->playbackSessionId,
                                                             session->developerKey, &ended) != SOAP_OK) {
      note_failure(call.get());
      ended = 0;
    }
  }
  for (char *field : {session->logon, session->password, session->clientType, session->developerKey, session->cobrandId,
                      session->playbackSessionId})
    g_free(field);
  g_free(session);
  return ended != 0;
}

int tunelark_playback_session_format_rank(const char *name) {
  if (!name)
    return other_format_rank;
  for (const FormatRank &entry : format_ranks) {
    if (std::strncmp(name, entry.prefix, std::strlen(entry.prefix)) == 0)
      return entry.rank;
  }
  return other_format_rank;
}

TunelarkMeteringInfo *tunelark_playback_session_metering_info(TunelarkPlaybackSession *session, int seconds) {
  if (!session || seconds == 0)
    return nullptr;
  return tunelark_metering_info_new(session->logon, session->cobrandId, session->stationId, session->trackId, seconds,
                                    session->format, session->bitrate, session->clientType, session->developerKey);
}

TunelarkMeteringInfo *tunelark_metering_info_new(const char *logon, const char *cobrandId, const char *stationId,
                                                 const char *trackId, int playtime, const char *format, int bitrate,
                                                 const char *clientType, const char *developerKey) {
  auto *info = g_new0(TunelarkMeteringInfo, 1);
  info->logon = g_strdup(logon);
  info->cobrandId = g_strdup(cobrandId);
  info->stationId = g_strdup(stationId);
  info->trackId = g_strdup(trackId);
  info->playtime = playtime;
  info->format = g_strdup(format);
  info->bitrate = bitrate;
  info->clientType = g_strdup(clientType);
  info->developerKey = g_strdup(developerKey);
  return info;
}

void tunelark_metering_info_free(TunelarkMeteringInfo *info) {
  if (!info)
    return;
  for (char *field : {info->logon, info->cobrandId, info->stationId, info->trackId, info->format, info->clientType,
                      info->developerKey})
    g_free(field);
  g_free(info);
}

bool tunelark_log_metering_info(const TunelarkMeteringInfo *info) {
  g_return_val_if_fail(info, false);
  std::lock_guard lock(metering_lock);
  if (!metering_soap)
    return false;
  // Nobody hears of a report's failure, nor asks it again: one the kernel delivers late still
  // counts the play.
  TunelarkSoapCall call(*metering_soap, TunelarkCallFailure::untold);
  TunelarkDirectPlayback2__LogMeteringResult *result = nullptr;
  int status;
  // The service's action ids: 1002 a station's track, 1001 a plain track.
  if (info->stationId) {
    TunelarkDirectPlayback__logMeteringInfoForStationTrackPlayResponse response{};
    status = soap_call_TunelarkDirectPlayback__logMeteringInfoForStationTrackPlay(
        call.get(), nullptr, nullptr, info->logon, info->cobrandId, info->stationId, info->trackId, "1002",
        info->playtime, info->format, info->bitrate, info->clientType, info->developerKey, &response);
    result = response.logMeteringInfoForStationTrackPlayReturn;
  } else {
    TunelarkDirectPlayback__logMeteringInfoResponse response{};
    status = soap_call_TunelarkDirectPlayback__logMeteringInfo(
        call.get(), nullptr, nullptr, info->logon, info->cobrandId, info->trackId, "1001", info->playtime, info->format,
        info->bitrate, info->clientType, info->developerKey, &response);
    result = response.logMeteringInfoReturn;
  }
  if (status != SOAP_OK) {
    note_failure(call.get());
    return false;
  }
  return result && result->logged;
}

void tunelark_set_metering_soap(TunelarkSoap *soap) {
  std::lock_guard lock(metering_lock);
  metering_soap = soap;
}
