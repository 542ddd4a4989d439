// The player's standing session with the playback service: opening it, choosing a track's stream
// format, fetching the track's audio range by range, ending it; and the metering of plays.
#pragma once

class TunelarkSoap;
struct xsd__base64Binary;

// The playback session. Strings are owned copies.
struct TunelarkPlaybackSession {
  char *logon;
  char *password;
  char *clientType;
  char *developerKey;
  char *cobrandId;
  TunelarkSoap *soap;       // the client's playback context, not owned
  char *playbackSessionId;  // NULL while no session is open
  char *trackId;
  char *mediaUrl;
  char *format;
  int bitrate;
  int kbfversion;
  int position;     // byte offset of the next range to fetch
  char *stationId;  // NULL for a plain track
};

// The record of one play, reported to the service. Strings are owned copies.
struct TunelarkMeteringInfo {
  char *logon;
  char *cobrandId;
  char *stationId;
  char *trackId;
  int playtime;
  char *format;
  int bitrate;
  char *clientType;
  char *developerKey;
};

// A fetched audio range: an owned copy of the service's bytes.
using TunelarkAudioChunk = xsd__base64Binary;

TunelarkPlaybackSession *tunelark_playback_session_new(TunelarkSoap *soap, const char *developerKey,
                                                       const char *cobrandId, const char *logon, const char *password);
// True when a session is open, already or now; an answer without a session id is a failure.
bool tunelark_playback_session_start(TunelarkPlaybackSession *session);
void tunelark_playback_session_clear_track(TunelarkPlaybackSession *session);
// True when a stream format with address, name, bit rate and container version was chosen.
bool tunelark_playback_session_set_track(TunelarkPlaybackSession *session, const char *trackId, const char *stationId);
// The next range of at most `count` bytes, or NULL when the fetch failed. An empty range does not
// move the position. Free it with tunelark_playback_session_free_audio.
TunelarkAudioChunk *tunelark_playback_session_get_audio(TunelarkPlaybackSession *session, int count);
// The range of at most `count` bytes at `position`, fetched on `soap` (the session's context or
// another playback context), or NULL when the fetch failed. The session's position stays. Reads
// the session's track fields only, so several threads may fetch at once while the track stays set.
TunelarkAudioChunk *tunelark_playback_session_get_audio_at(const TunelarkPlaybackSession *session, TunelarkSoap *soap,
                                                           int position, int count);
void tunelark_playback_session_free_audio(TunelarkPlaybackSession *session, TunelarkAudioChunk *chunk);
// Ends the session on the service when one is open and frees it (also after a failed call);
// True only when the service confirmed the end.
bool tunelark_playback_session_end(TunelarkPlaybackSession *session);
// 40 "KBF WMA", 30 "KBF AAC", 25 "KBF MP3", 10 anything else (first seven characters, case kept).
int tunelark_playback_session_format_rank(const char *name);
// The record of a play of `seconds`; NULL for no session or 0 seconds.
TunelarkMeteringInfo *tunelark_playback_session_metering_info(TunelarkPlaybackSession *session, int seconds);

TunelarkMeteringInfo *tunelark_metering_info_new(const char *logon, const char *cobrandId, const char *stationId,
                                                 const char *trackId, int playtime, const char *format, int bitrate,
                                                 const char *clientType, const char *developerKey);
void tunelark_metering_info_free(TunelarkMeteringInfo *info);

// Reports a play on the metering context; true when the service logged it.
bool tunelark_log_metering_info(const TunelarkMeteringInfo *info);
// Installs the metering context (NULL uninstalls it).
void tunelark_set_metering_soap(TunelarkSoap *soap);
