// The order of the connections that a track start opens outside the client's pool: the base
// stream's (the network source's own HTTP stack) and the pictures' (libcurl). Through a proxy
// that allows few tunnels, or a server that takes few connections at once, whichever connects
// first takes the last one; the track cannot play without its base stream, while a picture can
// wait. That holds only for what shares the base stream's first hop (its way: the proxy, or the
// media host and port without one), so only a picture of that way waits:
// - from the program's decision to play until the player begins that start, every picture waits
//   (the way is not known yet; a track already seen has its picture asked for at once);
// - while a start's base stream of its way has no answer yet, the picture waits for it;
// - a base stream turned away before its first answer is asked again once the pictures of its
//   way under way have ended; a picture that reaches its turn meanwhile, pauses between the asks
//   included, waits for the answer of the ask that comes;
// - the base stream keeps its connection until it has been read to its end, so a picture of its
//   way turned away before any answer is asked again when the base stream has let go of it
//   (album_art_download.cc).
// A picture of any other way never waits. A picture turned away before any answer frees its way
// of the client's own idle kept connections, as a base stream does (free_way), and is asked
// again when the client's connections held the way; otherwise the refusal is its own. A new
// connection of the client's through a proxy, for a call beside the start (the details, a page;
// not the session's, nor its copies'), waits as a picture does, and one turned away while the
// base stream held the way is asked again once the base stream let go of it (way_open,
// base_stream_on).
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// One per process: one track starts at a time, and pictures belong to no client.
//
// Threads: every member from any thread. mutex_ guards decided_at_, decided_until_, waiting_, base_open_, way_
// and pictures_; freers_mutex_ guards freers_, and is held while a freer runs.
class TunelarkTrackStartOrder {
 public:
  static TunelarkTrackStartOrder &get();

  // The first hop of a connection to `address` (an http or https address): the proxy
  // ("host:port", as the client's pool names a way) when `proxy_host` is set and not empty,
  // else the address's own host and port. Empty for an address that names no host.
  static std::string way_of(const char *address, const char *proxy_host, int proxy_port);

  // The longest a picture waits for a base stream's answer: a base stream held longer (its
  // connect or handshake unanswered) keeps no picture back beyond it.
  static constexpr std::chrono::milliseconds kLongestWait{10000};
  // The longest a picture turned away waits for the base stream to let go of its connection:
  // a base stream is read well within it at the slowest rate a track plays at.
  static constexpr std::chrono::milliseconds kLongestBaseStream{60000};

  // The program has decided to start a track (the application, before the view can show the
  // item, whose picture's load may then begin before the player has the start): every picture
  // waits, as for a base stream of a way not known yet, until the player's start begins, the
  // start is called off, or kLongestWait has passed since the last decision.
  void start_decided();
  // Whatever start was decided is not coming (a stop, or a play that starts no track).
  void start_called_off();
  // The player's start begins, its base stream coming over `way`: the decided start, if one was,
  // is this one (base_stream_coming). When the program decided it, when it did.
  std::optional<std::chrono::steady_clock::time_point> start_begins(const std::string &way);
  // A start's base stream is about to be asked for over `way` (the player, before its session
  // calls, and again as each ask is turned away, for the next ask and the pause before it):
  // pictures of that way wait from now on. An empty way
  // is not known yet (no proxy, and the track's media address not chosen): every picture waits
  // until base_stream_way tells it.
  void base_stream_coming(const std::string &way);
  // The coming base stream's way, now known; a picture of another way goes.
  void base_stream_way(const std::string &way);
  // The base stream has its first answer, or the start has ended without one: pictures go.
  // Nothing when none is coming.
  void base_stream_answered();
  // The base stream has let go of its connection (read to its end, or its pipeline gone), or a
  // start has ended without one.
  void base_stream_closed();

  // A picture's download over `way`, counted from its turn until it goes.
  class Picture {
   public:
    Picture(TunelarkTrackStartOrder &order, std::string way, bool shares_way)
        : order_(order), way_(std::move(way)), shares_way_(shares_way) {}
    ~Picture();
    Picture(const Picture &) = delete;
    Picture &operator=(const Picture &) = delete;
    // Whether a base stream of the picture's way was coming or held its connection at its turn:
    // a refusal the picture meets may then be that way's, full with the base stream.
    bool shares_way() const { return shares_way_; }

   private:
    TunelarkTrackStartOrder &order_;
    const std::string way_;
    const bool shares_way_;
  };
  // Waits while a base stream of `way` (or of a way not known yet) is coming (at most
  // kLongestWait, or until `cancel`, which may be NULL, is set), and counts the picture as under
  // way from then on. Any thread but the player's.
  [[nodiscard]] Picture picture_turn(const std::string &way, const std::atomic<bool> *cancel);

  // For a connection of the client's own beside a start, through a proxy whose first hop is
  // `way` (connection.cc): whether its tunnel may be asked for now, as picture_turn would let a
  // picture go (no start decided and not yet begun, no base stream of that way without its
  // answer); on the thread that starts tracks, whatever was decided. The caller waits, polling,
  // so that the client's end of the call reaches it.
  bool way_open(const std::string &way);
  // The calling thread is the one that starts tracks (the application's transport thread): a
  // call it makes never waits for a start only decided, which that thread itself brings about
  // (the item's lookup, a station's next track). For the thread's life.
  static void this_thread_starts_tracks();
  // Whether a base stream of `way` is coming or holds its connection. Any thread.
  bool base_stream_on(const std::string &way);

  // For a picture of `way` turned away before any answer: waits while a base stream of that way
  // holds its connection (at most kLongestBaseStream, or until `cancel`, which may be NULL, is
  // set); whether the picture may be asked again. Any thread but the player's.
  bool after_base_stream(const std::string &way, const std::atomic<bool> *cancel);

  // Waits until no picture of `way` is under way, at most `bound`, or until `cancel` (NULL:
  // never) is set; whether none is.
  bool wait_for_pictures(const std::string &way, std::chrono::milliseconds bound, const std::atomic<bool> *cancel);

  // What frees a way of a client's own idle kept connections (the client's player: its pool's
  // free_way, the session's next connection spared); whether any of the client's connections
  // held the way (closed now, or carrying a call: kept when it ends, and freed by the next ask).
  using WayFreer = std::function<bool(const std::string &way)>;
  // `owner`'s freer counts from now until remove_way_freer(owner), which returns once no call of
  // it runs.
  void add_way_freer(const void *owner, WayFreer freer);
  void remove_way_freer(const void *owner);
  // Frees `way` through every client's freer, for a picture turned away there: whether any
  // client's connections held the way, so that the picture may be asked again.
  bool free_way(const std::string &way);

  // Asks again, through `ask`, for a connection turned away while another of the start held the
  // last one, now that the other has let go of it (a base stream after the pictures, a picture
  // after the base stream). The proxy hears of that close on the other connection and may count
  // it only after this ask's CONNECT, so an ask turned away again is repeated after a pause:
  // kAsksAfterRelease asks in all, the n-th pause n * kPauseAfterRelease. `ask` returns whether it
  // was turned away; the asks end early when `cancel` (NULL: never) is set. Any thread.
  static constexpr int kAsksAfterRelease = 3;
  static constexpr std::chrono::milliseconds kPauseAfterRelease{300};
  static void ask_after_release(const std::function<bool()> &ask, const std::atomic<bool> *cancel);

 private:
  TunelarkTrackStartOrder() = default;
  // Waits under `lock` until `done` holds, `until` passes or `cancel` is set; whether `done` holds.
  // The cancel flag has no signal of its own, so the wait looks at it every 50 ms.
  template <class Done>
  bool wait(std::unique_lock<std::mutex> &lock, std::chrono::steady_clock::time_point until,
            const std::atomic<bool> *cancel, Done done);
  // Whether a base stream of `way` is coming or holds its connection; under the lock.
  bool base_on_locked(const std::string &way) const { return base_open_ && way_ == way; }
  // Whether a connection of `way` may go ahead of the start: none is decided and not yet begun,
  // and no base stream of that way (or of one not known yet) waits for its answer; under the lock.
  bool open_locked(const std::string &way) const {
    return !decided_locked() && (!waiting_ || (!way_.empty() && way_ != way));
  }

  // base_stream_coming's work; under the lock.
  void coming_locked(const std::string &way);
  // Whether a start decided by the program has not reached the player yet; under the lock.
  bool decided_locked() const { return std::chrono::steady_clock::now() < decided_until_; }

  std::mutex mutex_;
  std::condition_variable changed_;
  // When the program last decided a start, and until when that start may still reach the
  // player; past while none is decided.
  std::chrono::steady_clock::time_point decided_at_{};
  std::chrono::steady_clock::time_point decided_until_{};
  bool waiting_ = false;  // a start's base stream is coming and has no answer yet
  // A start's base stream is coming or holds its connection, over way_ (empty while not known);
  // learned from the player's start, forgotten when the network source says it closed the
  // connection or the pipeline goes.
  bool base_open_ = false;
  std::string way_;
  std::vector<std::string> pictures_;  // the way of each picture under way
  // Whether this thread starts tracks (this_thread_starts_tracks).
  static thread_local bool starts_tracks_;
  std::mutex freers_mutex_;
  std::vector<std::pair<const void *, WayFreer>> freers_;
};
