// The player: track start, stop, pause and resume, the one-second tick and the pipeline's
// callbacks.
#include "client/player.h"

#include <glib.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "client/connection_pool.h"
#include "client/name_cache.h"
#include "client/optional_text.h"
#include "client/range_fetcher.h"
#include "client/session.h"
#include "client/settings.h"
#include "client/soap_context.h"
#include "client/track_start_order.h"
#include "client/tunelark.h"
#include "soap/common/settings.h"
#include "soap/playback/playback.h"

namespace {

// A tick that moved further than this was a jump, not play.
constexpr int kMaxCountedStep = 4;

// Takes the pipeline out of the record, for the caller to destroy once play_mutex is released:
// a destruction waits until a fetch under way has ended, and the tick and the other calls must
// not wait that long. Called with play_mutex held.
TunelarkPipeline *take_pipeline_locked(TunelarkPlayer *player) {
  return std::exchange(player->pipeline, nullptr);
}

// Removes the one-second timer, if any; called with play_mutex held.
void remove_timer_locked(TunelarkPlayer *player) {
  if (player->timer_id != -1) {
    g_source_remove(static_cast<guint>(player->timer_id));
    player->timer_id = -1;
  }
}

// Adds the seconds from the last counted position to the pipeline's position now, as a tick
// does. Called with play_mutex held, by the tick and at the end of a play (end of stream, stop):
// the stretch after the last tick was played too, and a busy main loop may have skipped ticks.
// Nothing counts once the end of the stream was counted, or while the pipeline is not playing.
void count_played_locked(TunelarkPlayer *player, int *position) {
  if (player->pipeline == nullptr || player->counted_to_end || tunelark_pipeline_get_state() != GST_STATE_PLAYING)
    return;
  tunelark_pipeline_get_position(player->pipeline, position);
  player->played_seconds += tunelark_player_counted_seconds(player->last_position, *position);
  player->last_position = *position;
}

// Asks a start under way to give up: counted first, so that a start which clears the flag after
// this still sees the count change.
void request_stop(TunelarkPlayer *player) {
  ++player->stop_count;
  player->stop_flag = true;
}

// True when the start that began at stop count `begun` must give up.
bool start_abandoned(const TunelarkPlayer *player, unsigned begun) {
  return player->stop_flag || player->stop_count != begun;
}

// Takes the pipeline and removes the timer under the player's locks, then destroys the pipeline
// outside them. Called with start_mutex held, so no start can install a pipeline meanwhile.
void drop_pipeline_started(TunelarkPlayer *player) {
  TunelarkPipeline *pipeline;
  {
    std::lock_guard lock(player->play_mutex);
    remove_timer_locked(player);
    pipeline = take_pipeline_locked(player);
  }
  tunelark_pipeline_destroy(pipeline);
}

// Stops the player and takes its session (the caller ends or frees it): the play is stopped and
// reported (`report`, tunelark_player_stop) or only asked to stop, which makes a start under way
// give up; the session is taken once that start has stopped using it, and after whatever
// pipeline is there, whose chunk source uses it. Any thread.
TunelarkPlaybackSession *stop_and_take_session(TunelarkPlayer *player, bool report) {
  if (report)
    tunelark_player_stop(player);
  else
    request_stop(player);
  std::lock_guard start(player->start_mutex);
  drop_pipeline_started(player);
  std::lock_guard lock(player->play_mutex);
  return std::exchange(player->session, nullptr);
}

// Adds the one-second timer unless one runs; called with play_mutex held.
void add_timer_locked(TunelarkPlayer *player) {
  if (player->timer_id == -1)
    player->timer_id = static_cast<int>(g_timeout_add(1000, tunelark_player_update_time_cb, player));
}

// Waits until no callback of the player is still running on the default main loop: the tick and
// the bus watch may be in the middle of a dispatch on the loop's thread after their sources were
// removed. An idle queued behind them marks the point; when no thread runs the loop (or this one
// does) nothing can be under way and the wait ends at once.
void wait_for_main_loop_dispatch() {
  struct Barrier {
    std::mutex mutex;
    std::condition_variable reached;
    bool passed = false;
  };
  auto barrier = std::make_shared<Barrier>();
  GMainContext *context = g_main_context_default();
  // The idle keeps its own reference: a loop that stops now may run it much later, or never.
  g_main_context_invoke_full(
      context, G_PRIORITY_HIGH,
      [](gpointer data) {
        Barrier &reached = **static_cast<std::shared_ptr<Barrier> *>(data);
        std::lock_guard lock(reached.mutex);
        reached.passed = true;
        reached.reached.notify_all();
        return G_SOURCE_REMOVE;
      },
      new std::shared_ptr<Barrier>(barrier),
      [](gpointer data) { delete static_cast<std::shared_ptr<Barrier> *>(data); });
  std::unique_lock lock(barrier->mutex);
  while (!barrier->reached.wait_for(lock, std::chrono::milliseconds(20), [&] { return barrier->passed; })) {
    // The loop may have stopped without running the idle; then nothing is dispatching either.
    if (g_main_context_acquire(context)) {
      g_main_context_release(context);
      return;
    }
  }
}

// The session of the player, made at its first play from the member's credentials; NULL while
// nobody is signed in.
TunelarkPlaybackSession *session_of(TunelarkPlayer *player) {
  std::lock_guard lock(player->play_mutex);
  if (player->session == nullptr) {
    const TunelarkPlayerCredentials member = tunelark_player_credentials(player);
    if (!member.logon)
      return nullptr;
    player->session =
        tunelark_playback_session_new(player->soap, player->developerKey.c_str(), player->cobrandId.c_str(),
                                      text_or_null(member.logon), text_or_null(member.password));
  }
  return player->session;
}

// What one pipeline's start heard of its base stream. Written on the thread that hears the
// answer, read by the start once the pipeline is made or has failed. Shared by the start and the
// pipeline's base_answered, so that no writer outlives it.
struct BaseStreamAnswer {
  static constexpr int kNone = -1;
  std::atomic<int> status{kNone};  // the first answer's HTTP status; 0: failed without one
};

// True when the base stream was turned away before any byte of it came: no connection, or a
// status that refuses it (a proxy's 503 to its tunnel among them).
bool turned_away(const BaseStreamAnswer &answer) {
  const int status = answer.status;
  return status == 0 || status >= 400;
}

// A direct base stream that failed before any answer (`media_end`: its "host:port", empty
// through a proxy) may have failed on every address of a kept name whose host moved: the network
// source says no more than that it failed, so the host's kept answer is forgotten, and the next
// ask resolves it again (at worst a lookup more).
void forget_base_stream_name(const std::string &media_end, const BaseStreamAnswer &answer) {
  if (answer.status == 0 && !media_end.empty())
    TunelarkNameCache::get().forget_answer(media_end.substr(0, media_end.rfind(':')));
}

// The client's proxy, when it has one.
std::optional<std::pair<std::string, int>> proxy_of(const TunelarkPlayer *player) {
  const std::shared_ptr<const TunelarkProxy> proxy = player->soap->proxy();
  if (!proxy->host || proxy->host->empty())
    return std::nullopt;
  return std::make_pair(*proxy->host, proxy->port);
}

// The first hop of the base stream of `media` (NULL: not chosen yet, which is known only through
// a proxy): TunelarkTrackStartOrder::way_of; empty when not known.
std::string base_stream_way(const TunelarkPlayer *player, const char *media) {
  const auto proxy = proxy_of(player);
  if (!proxy && media == nullptr)
    return {};
  return TunelarkTrackStartOrder::way_of(media, proxy ? proxy->first.c_str() : nullptr, proxy ? proxy->second : 0);
}

// Frees `way` of the client's idle kept connections for a connection outside the pool that was
// turned away there, a base stream or a picture (TunelarkConnectionPool::free_way): but the one
// the session's next call takes, of the session's own key, unless the session carries a call now
// and so holds its place on the way already. How many of the client's connections held the way
// but that one (closed, or carrying a call). Any thread.
size_t free_way_of(const TunelarkPlayer *player, const std::string &way) {
  TunelarkConnectionPool *const pool = player->soap->pool();
  if (pool == nullptr || way.empty())
    return 0;
  std::optional<TunelarkConnectionKey> spare;
  if (player->soap->calls_under_way() == 0)
    spare = player->soap->key_of(tunelark::soap::default_endpoint(tunelark::soap::playback::unit));
  return pool->free_way(way, spare);
}

// A base stream with no answer this long after its pipeline began to start, plus three times
// the start's lookup (a round trip and the service's work: the base stream's connect, TLS
// handshake and request take about as many), is taken to wait behind a connection of ours. Far
// above what a healthy way takes, on a busy machine too: a wrong guess closes kept connections.
constexpr std::chrono::milliseconds kBaseStreamWaitFloor{1000};

// How a pipeline of the start is made.
struct PipelineAsk {
  // The contexts of its ranges: every one, or the session's own alone (asked again: the way
  // turned the base stream away, and the copies' connections would take what it needs).
  bool copies = true;
  // The start's deadline: a pipeline still without its first audio then gives up
  // (TunelarkPipelineSetup::audio_by).
  std::chrono::steady_clock::time_point audio_by;
  // The base stream's service end ("host:port"; none through a proxy), and how long its answer
  // may take before the connections kept there give way to it.
  std::string media_end;
  std::chrono::steady_clock::duration base_wait{};
  std::chrono::steady_clock::time_point began;  // the start's
};

// The track pipeline of the session's chosen stream, wired to the player's callbacks, with a
// fetcher of its ranges; waits for the first audio, and gives up when the player is stopped
// meanwhile or at the start's deadline. `answer` hears of the base stream's first answer.
TunelarkPipeline *make_pipeline(TunelarkPlayer *player, TunelarkPlaybackSession *session,
                                const std::shared_ptr<BaseStreamAnswer> &answer, const PipelineAsk &ask) {
  TunelarkPipelineSetup setup;
  setup.base_location = session->mediaUrl;
  setup.file_type = tunelark_player_get_filetype(session->format);
  {
    std::lock_guard lock(player->play_mutex);
    setup.volume = player->volume;
  }
  // The base stream trusts the same authorities as the service calls.
  const std::shared_ptr<const TunelarkSettings> settings = tunelark_settings();
  setup.ca_file = settings->ca_file.empty() ? nullptr : settings->ca_file.c_str();
  // And goes the way they go: through the client's proxy, when it has one.
  const std::shared_ptr<const TunelarkProxy> proxy = player->soap->proxy();
  std::string proxy_uri;
  if (proxy->host && !proxy->host->empty()) {
    const bool literal_v6 = proxy->host->find(':') != std::string::npos && proxy->host->front() != '[';
    proxy_uri = "http://" + (literal_v6 ? "[" + *proxy->host + "]" : *proxy->host) + ":" + std::to_string(proxy->port);
    setup.proxy = proxy_uri.c_str();
    setup.proxy_user = text_or_null(proxy->user);
    setup.proxy_password = text_or_null(proxy->password);
  }
  setup.cancel = &player->stop_flag;
  setup.audio_by = ask.audio_by;
  setup.bus_callback = tunelark_player_message_handler_cb;
  setup.bus_data = player;
  // The session outlives every pipeline: it is ended only after the pipeline was destroyed,
  // which frees the fetcher first. The first ranges' calls overlap the making of the pipeline.
  std::vector<TunelarkSoap *> range_soaps = player->range_soaps;
  if (!ask.copies)
    range_soaps.resize(1);
  auto fetcher = std::make_unique<TunelarkRangeFetcher>(session, range_soaps);
  fetcher->start(kTunelarkPipelineRangeSize);
  setup.fetch = tunelark_player_emb_buffer_cb;
  setup.fetch_data = fetcher.release();
  setup.fetch_free = [](gpointer fetcher) { delete static_cast<TunelarkRangeFetcher *>(fetcher); };
  // Connected before the first buffer, so that buffering is reported from the start.
  setup.underrun = tunelark_player_buffer_underrun_cb;
  setup.running = tunelark_player_buffer_running_cb;
  setup.probe = tunelark_player_buffer_probe_cb;
  setup.queue_data = player;
  // The answer is noted, and the pictures that waited for it go; not on a refusal, after which
  // the base stream is still coming (asked again) until the start says otherwise (BaseStreamFirst,
  // start_pipeline's asks): a picture let go then would take the way from the next ask. The same
  // holds for the close of a base stream turned away, as its pipeline goes.
  setup.base_answered = [answer](guint status) {
    answer->status = static_cast<int>(status);
    if (!turned_away(*answer))
      TunelarkTrackStartOrder::get().base_stream_answered();
  };
  // A base stream left waiting takes its service end (TunelarkConnectionPool::yield_to_base_stream).
  if (TunelarkConnectionPool *pool = player->soap->pool(); pool != nullptr && !ask.media_end.empty()) {
    setup.base_slow = [pool, end = ask.media_end, began = ask.began] {
      pool->yield_to_base_stream(end, std::chrono::steady_clock::now() - began);
    };
    setup.base_wait = ask.base_wait;
  }
  setup.base_closed = [answer] {
    if (!turned_away(*answer))
      TunelarkTrackStartOrder::get().base_stream_closed();
  };
  return tunelark_pipeline_new(setup);
}


// The pipeline of a start that began at stop count `begun`, at `began`, its base stream going
// `way`. The base stream goes before the pictures of its way (TunelarkTrackStartOrder); one
// turned away before its first answer, by a proxy whose tunnels a picture or our own kept
// connections took, or a server that took no more connections, is asked again (a GET reads;
// asking it again changes nothing): the connections kept idle on its way but the session's own
// are closed (free_way_of, TunelarkConnectionPool::free_way), at once and again before each
// ask, since a call beside the start (the details' lookup) that held one gives it back meanwhile;
// it goes when the pictures of its way under way have ended, with the session's own ranges only.
// The start's one `deadline` holds for every ask, the first included: a pipeline without its
// first audio then gives up, whatever its base stream and ranges are doing, and nothing is asked
// again. A base stream still without an answer a few of the start's
// `lookup` times after its pipeline began may wait behind a connection of ours that a server
// serving one connection at a time is holding idle: our connections to its end give way to it
// (TunelarkConnectionPool::yield_to_base_stream), when it goes direct. NULL when it does not
// play.
//
// The ranges of each ask begin where the start's first did: the pipeline turned away took
// ranges meanwhile (kept behind its base stream, never played), and its fetcher moved the
// session's position past them. That pipeline is gone, fetcher and all, before the next is made.
TunelarkPipeline *start_pipeline(TunelarkPlayer *player, TunelarkPlaybackSession *session, unsigned begun,
                                 std::chrono::steady_clock::time_point began,
                                 std::chrono::steady_clock::time_point deadline, const std::string &way,
                                 std::chrono::steady_clock::duration lookup) {
  const int first_range = session->position;
  const auto base_wait = kBaseStreamWaitFloor + 3 * lookup;
  // Through a proxy the base stream's tunnel is the proxy's to grant, and it answers a refusal
  // (see below): only a direct base stream takes its service end.
  const std::string media_end =
      proxy_of(player) ? std::string() : TunelarkTrackStartOrder::way_of(session->mediaUrl, nullptr, 0);
  auto first = std::make_shared<BaseStreamAnswer>();
  TunelarkPipeline *pipeline = make_pipeline(
      player, session, first, {.audio_by = deadline, .media_end = media_end, .base_wait = base_wait, .began = began});
  if (pipeline != nullptr || !turned_away(*first) || start_abandoned(player, begun))
    return pipeline;
  TunelarkTrackStartOrder &order = TunelarkTrackStartOrder::get();
  // Turned away, it comes again: pictures of its way not yet under way wait for the next ask's
  // answer, through the pause before it too (one that went then would find the way full and take
  // the refusal for its own).
  const auto coming_again = [&](const BaseStreamAnswer &answer) {
    forget_base_stream_name(media_end, answer);
    order.base_stream_coming(way);
  };
  coming_again(*first);
  const auto free_way = [&] { free_way_of(player, way); };
  free_way();
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  order.wait_for_pictures(way, std::max(left, std::chrono::milliseconds(0)), &player->stop_flag);
  TunelarkTrackStartOrder::ask_after_release(
      [&] {
        if (start_abandoned(player, begun) || std::chrono::steady_clock::now() >= deadline)
          return false;
        free_way();
        session->position = first_range;
        auto again = std::make_shared<BaseStreamAnswer>();
        pipeline = make_pipeline(
            player, session, again,
            {.copies = false, .audio_by = deadline, .media_end = media_end, .base_wait = base_wait, .began = began});
        if (pipeline != nullptr || !turned_away(*again))
          return false;
        coming_again(*again);
        return true;
      },
      &player->stop_flag);
  return pipeline;
}

// A track start's base stream goes before the pictures of its way: announced for the start's
// whole run (taking over the start the program decided), and over whichever way the start ends
// (the base stream's answer may never come). A start that made no pipeline holds no connection;
// a started one holds its base stream's until the pipeline says it closed it, or goes.
class BaseStreamFirst {
 public:
  explicit BaseStreamFirst(const std::string &way) : decided_(TunelarkTrackStartOrder::get().start_begins(way)) {}
  ~BaseStreamFirst() {
    if (started_)
      TunelarkTrackStartOrder::get().base_stream_answered();
    else
      TunelarkTrackStartOrder::get().base_stream_closed();
  }
  void started() { started_ = true; }
  // When the program decided this start, if it did.
  std::optional<std::chrono::steady_clock::time_point> decided() const { return decided_; }
  BaseStreamFirst(const BaseStreamFirst &) = delete;
  BaseStreamFirst &operator=(const BaseStreamFirst &) = delete;

 private:
  const std::optional<std::chrono::steady_clock::time_point> decided_;
  bool started_ = false;
};

// The copies connect while a start's session calls go out (TunelarkRangeConnector): armed for
// those calls, disarmed when they are over, whichever way. Under start_mutex.
class RangesConnectBeside {
 public:
  explicit RangesConnectBeside(TunelarkPlayer *player) : player_(player) { player_->range_connector->arm(); }
  ~RangesConnectBeside() { player_->range_connector->disarm(); }
  RangesConnectBeside(const RangesConnectBeside &) = delete;
  RangesConnectBeside &operator=(const RangesConnectBeside &) = delete;

 private:
  TunelarkPlayer *const player_;
};

// A start failed: what its copies hold on the way goes (TunelarkRangeConnector::release), since
// it could fail the next start; then `code` is told. Under start_mutex.
void fail_start(TunelarkPlayer *player, std::optional<RangesConnectBeside> &ranges_connect, int code) {
  ranges_connect.reset();
  player->range_connector->release();
  tunelark_player_send_message(player, code, nullptr);
}

}  // namespace

TunelarkPlayer *tunelark_player_new(TunelarkSoap *soap, const char *developerKey, const char *cobrandId,
                                    const std::vector<TunelarkSoap *> &more_range_soaps) {
  g_assert(soap);
  auto *player = new TunelarkPlayer;
  player->soap = soap;
  player->range_soaps.push_back(soap);
  player->range_soaps.insert(player->range_soaps.end(), more_range_soaps.begin(), more_range_soaps.end());
  player->range_connector = std::make_unique<TunelarkRangeConnector>(soap, more_range_soaps);
  player->developerKey = developerKey != nullptr ? developerKey : "";
  player->cobrandId = cobrandId != nullptr ? cobrandId : "";
  // A picture turned away on a way of ours frees it as a base stream does.
  TunelarkTrackStartOrder::get().add_way_freer(player,
                                              [player](const std::string &way) { return free_way_of(player, way) > 0; });
  return player;
}

void tunelark_player_free(TunelarkPlayer *player) {
  if (player == nullptr)
    return;
  TunelarkTrackStartOrder::get().remove_way_freer(player);
  TunelarkPlaybackSession *session = stop_and_take_session(player, false);
  if (session != nullptr)
    tunelark_playback_session_end(session);
  wait_for_main_loop_dispatch();
  delete player;
}

void tunelark_player_set_credentials(TunelarkPlayer *player, const char *logon, const char *password) {
  g_assert(player);
  std::lock_guard lock(player->mutex);
  player->logon = optional_text(logon);
  player->password = optional_text(password);
}

TunelarkPlayerCredentials tunelark_player_credentials(TunelarkPlayer *player) {
  g_assert(player);
  std::lock_guard lock(player->mutex);
  return {player->logon, player->password};
}

void tunelark_player_set_message_callback(TunelarkPlayer *player, TunelarkPlayerMessageCallback callback, void *data) {
  g_assert(player);
  std::lock_guard lock(player->mutex);
  if (player->message_callback != nullptr)
    return;
  player->message_callback = callback;
  player->message_data = data;
}

void tunelark_player_send_message(TunelarkPlayer *player, int code, void *payload) {
  g_assert(player);
  TunelarkPlayerMessageCallback callback;
  void *data;
  {
    std::lock_guard lock(player->mutex);
    callback = player->message_callback;
    data = player->message_data;
  }
  if (callback != nullptr) {
    callback(code, payload, data, player);
  } else if (code == TUNELARK_PLAYER_MESSAGE_STOPPED) {
    // The receiver owns a play's record; with no receiver it is freed here.
    tunelark_metering_info_free(static_cast<TunelarkMeteringInfo *>(payload));
  }
}

TunelarkFileType tunelark_player_get_filetype(const char *format) {
  if (format == nullptr)
    return TUNELARK_FILE_TYPE_INVALID;
  if (g_ascii_strcasecmp(format, "kbf aac") == 0)
    return TUNELARK_FILE_TYPE_AAC;
  if (g_ascii_strcasecmp(format, "kbf mp3") == 0)
    return TUNELARK_FILE_TYPE_MP3;
  if (g_ascii_strcasecmp(format, "kbf wma") == 0)
    return TUNELARK_FILE_TYPE_WMA;
  return TUNELARK_FILE_TYPE_INVALID;
}

int tunelark_player_counted_seconds(int last, int position) {
  const int step = std::abs(last - position);
  return step <= kMaxCountedStep ? step : 0;
}

int tunelark_player_play_track(TunelarkPlayer *player, const char *trackId, const char *stationId) {
  g_assert(player);
  g_assert(player->soap);
  // Stops from here on abandon this start, also those that come while it waits for another.
  const unsigned begun = player->stop_count;
  const auto began = std::chrono::steady_clock::now();
  std::lock_guard start(player->start_mutex);
  TunelarkPipeline *previous;
  {
    std::lock_guard lock(player->play_mutex);
    previous = take_pipeline_locked(player);
    player->played_seconds = 0;
    player->last_position = 0;
    player->counted_to_end = false;
  }
  tunelark_pipeline_destroy(previous);
  player->stop_flag = false;
  if (start_abandoned(player, begun))
    return -1;
  BaseStreamFirst base_first(base_stream_way(player, nullptr));
  // The start's one deadline counts from the program's decision to play (the tap) when the
  // program decided this start: the policy's grant and the transport's queue come out of it.
  const auto deadline = std::min(began, base_first.decided().value_or(began)) + kTunelarkStartBound;
  TunelarkPlaybackSession *session = session_of(player);
  std::optional<RangesConnectBeside> ranges_connect(std::in_place, player);
  if (session == nullptr || !tunelark_playback_session_start(session)) {
    fail_start(player, ranges_connect, TUNELARK_PLAYER_MESSAGE_SESSION_START_FAILED);
    return -1;
  }
  if (start_abandoned(player, begun))
    return -1;
  tunelark_player_send_message(player, TUNELARK_PLAYER_MESSAGE_SESSION_STARTED, nullptr);
  if (start_abandoned(player, begun))
    return -1;
  tunelark_playback_session_clear_track(session);
  const auto asked = std::chrono::steady_clock::now();
  if (!tunelark_playback_session_set_track(session, trackId, stationId)) {
    fail_start(player, ranges_connect, TUNELARK_PLAYER_MESSAGE_SET_TRACK_FAILED);
    return -1;
  }
  const auto lookup = std::chrono::steady_clock::now() - asked;
  if (start_abandoned(player, begun))
    return -1;
  ranges_connect.reset();
  const std::string way = base_stream_way(player, session->mediaUrl);
  TunelarkTrackStartOrder::get().base_stream_way(way);
  tunelark_player_send_message(player, TUNELARK_PLAYER_MESSAGE_TRACK_SET, nullptr);
  if (start_abandoned(player, begun))
    return -1;

  TunelarkPipeline *pipeline = start_pipeline(player, session, begun, began, deadline, way, lookup);
  if (pipeline == nullptr) {
    tunelark_playback_session_clear_track(session);
    // The pipeline's own error went with its bus: the track's failure is told as a failed
    // start's, unless a stop called the start off.
    if (!start_abandoned(player, begun))
      fail_start(player, ranges_connect, TUNELARK_PLAYER_MESSAGE_SET_TRACK_FAILED);
    return -1;
  }
  tunelark_pipeline_play(pipeline);
  // A stop that came meanwhile either finds the pipeline in the record or is seen here.
  std::lock_guard lock(player->play_mutex);
  if (start_abandoned(player, begun)) {
    tunelark_pipeline_destroy(pipeline);
    return -1;
  }
  player->pipeline = pipeline;
  base_first.started();
  // A volume set while the pipeline prerolled was only stored.
  tunelark_pipeline_set_volume(pipeline, player->volume);
  add_timer_locked(player);
  return 0;
}

int tunelark_player_stop(TunelarkPlayer *player) {
  if (player == nullptr)
    return 0;
  request_stop(player);
  TunelarkPipeline *pipeline;
  TunelarkMeteringInfo *info;
  {
    std::lock_guard lock(player->play_mutex);
    remove_timer_locked(player);
    int position = 0;
    count_played_locked(player, &position);
    pipeline = take_pipeline_locked(player);
    // A play is reported once: a later stop without a new play has nothing to report.
    info = tunelark_playback_session_metering_info(player->session, std::exchange(player->played_seconds, 0));
  }
  tunelark_pipeline_destroy(pipeline);
  if (info != nullptr)
    tunelark_player_send_message(player, TUNELARK_PLAYER_MESSAGE_STOPPED, info);
  return 0;
}

void tunelark_player_pause(TunelarkPlayer *player) {
  g_assert(player);
  std::lock_guard lock(player->play_mutex);
  if (player->pipeline != nullptr)
    tunelark_pipeline_pause(player->pipeline);
}

void tunelark_player_resume(TunelarkPlayer *player) {
  g_assert(player);
  std::lock_guard lock(player->play_mutex);
  if (player->pipeline == nullptr)
    return;
  add_timer_locked(player);
  tunelark_pipeline_resume(player->pipeline);
}

void tunelark_player_set_volume(TunelarkPlayer *player, float volume) {
  g_assert(player);
  std::lock_guard lock(player->play_mutex);
  player->volume = volume;
  if (player->pipeline != nullptr)
    tunelark_pipeline_set_volume(player->pipeline, volume);
}

bool tunelark_player_set_mute(TunelarkPlayer *player, bool mute) {
  g_assert(player);
  std::lock_guard lock(player->play_mutex);
  return player->pipeline == nullptr || tunelark_pipeline_set_mute(player->pipeline, mute);
}

bool tunelark_player_get_position(TunelarkPlayer *player, int *seconds) {
  g_assert(player);
  std::lock_guard lock(player->play_mutex);
  return player->pipeline != nullptr && tunelark_pipeline_get_position(player->pipeline, seconds);
}

bool tunelark_player_is_playing() {
  return tunelark_pipeline_get_state() == GST_STATE_PLAYING;
}

bool tunelark_player_is_paused() {
  return tunelark_pipeline_get_state() == GST_STATE_PAUSED;
}

bool tunelark_player_is_stopped() {
  return tunelark_pipeline_get_state() == GST_STATE_NULL;
}

bool tunelark_end_playback_session(TunelarkClient *client) {
  if (client == nullptr || client->player == nullptr)
    return false;
  // Always stopped, session or not: a start under way gives up at its next step.
  TunelarkPlaybackSession *session = stop_and_take_session(client->player, true);
  return session != nullptr && tunelark_playback_session_end(session);
}

gboolean tunelark_player_message_handler_cb(GstBus *, GstMessage *message, gpointer data) {
  auto *player = static_cast<TunelarkPlayer *>(data);
  g_assert(player && message);
  GError *error = nullptr;
  gchar *debug = nullptr;
  switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_ERROR:
      gst_message_parse_error(message, &error, &debug);
      tunelark_player_send_message(player, TUNELARK_PLAYER_MESSAGE_ERROR, error->message);
      break;
    case GST_MESSAGE_WARNING:
      gst_message_parse_warning(message, &error, &debug);
      tunelark_player_send_message(player, TUNELARK_PLAYER_MESSAGE_WARNING, error->message);
      break;
    case GST_MESSAGE_EOS: {
      // Waits for the player, unlike the tick: the last stretch must be counted now, before the
      // clock runs on past the end. After the end no fetch is pending, so no one holds it long.
      std::unique_lock lock(player->play_mutex);
      int position = 0;
      count_played_locked(player, &position);
      player->counted_to_end = true;
      lock.unlock();
      tunelark_player_send_message(player, TUNELARK_PLAYER_MESSAGE_EOS, nullptr);
      break;
    }
    default:
      break;
  }
  if (error != nullptr)
    g_error_free(error);
  g_free(debug);
  return TRUE;
}

GstBuffer *tunelark_player_emb_buffer_cb(guint size, gpointer data) {
  TunelarkAudioChunk *chunk = static_cast<TunelarkRangeFetcher *>(data)->next(static_cast<int>(size));
  if (chunk == nullptr)
    return nullptr;
  // An empty range ends the stream: the position did not move, so asking again would get it again.
  GstBuffer *buffer =
      chunk->__size > 0 ? gst_buffer_new_memdup(chunk->__ptr, static_cast<gsize>(chunk->__size)) : nullptr;
  tunelark_playback_session_free_audio(nullptr, chunk);
  return buffer;
}

void tunelark_player_buffer_underrun_cb(TunelarkPipeline *pipeline, gpointer player) {
  if (!tunelark_pipeline_buffer_probe_active(pipeline))
    tunelark_pipeline_set_buffer_probe_callback(pipeline, tunelark_player_buffer_probe_cb, player);
}

void tunelark_player_buffer_running_cb(TunelarkPipeline *pipeline, gpointer player) {
  if (!tunelark_pipeline_buffer_probe_active(pipeline))
    return;
  tunelark_pipeline_clear_buffer_probe_callback(pipeline);
  tunelark_player_send_message(static_cast<TunelarkPlayer *>(player), TUNELARK_PLAYER_MESSAGE_BUFFERING_DONE, nullptr);
}

void tunelark_player_buffer_probe_cb(TunelarkPipeline *pipeline, gpointer player) {
  gchar *level = g_strdup_printf("%f", tunelark_pipeline_get_buffer_level(pipeline));
  tunelark_player_send_message(static_cast<TunelarkPlayer *>(player), TUNELARK_PLAYER_MESSAGE_BUFFERING, level);
  g_free(level);
}

gboolean tunelark_player_update_time_cb(gpointer data) {
  auto *player = static_cast<TunelarkPlayer *>(data);
  int position = 0;
  {
    // The main loop never waits for the player: a pause can hold it until the queue has refilled,
    // which may take many seconds. A busy player skips this tick.
    std::unique_lock lock(player->play_mutex, std::try_to_lock);
    if (!lock.owns_lock())
      return G_SOURCE_CONTINUE;
    // A stop removed this timer meanwhile; timer_id may already name the timer of the next play.
    if (g_source_is_destroyed(g_main_current_source()))
      return G_SOURCE_REMOVE;
    // After the end of the stream there is no position to show: the clock runs on past the
    // end until the stop, but the track does not.
    if (player->pipeline == nullptr || tunelark_pipeline_get_state() != GST_STATE_PLAYING || player->counted_to_end) {
      player->timer_id = -1;
      return G_SOURCE_REMOVE;
    }
    count_played_locked(player, &position);
  }
  char text[20];
  g_snprintf(text, sizeof text, "%d", position);
  tunelark_player_send_message(player, TUNELARK_PLAYER_MESSAGE_POSITION, text);
  return G_SOURCE_CONTINUE;
}
