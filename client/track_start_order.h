// The order of the connections that a track start opens outside the client's pool: the base
// stream's (the network source's own HTTP stack) and the now-playing picture's (libcurl). Through
// a proxy that allows few tunnels, or a server that takes few connections at once, whichever
// connects first takes the last one; the track cannot play without its base stream, while the
// picture can wait. So while a start's base stream has no answer yet, pictures wait; and a base
// stream turned away before its first answer is asked again once, after the pictures under way
// have ended. The base stream then keeps its connection until it has been read to its end, so a
// picture turned away before any answer (no connection, or a proxy's refusal of its tunnel) is
// asked again when the base stream has let go of it (album_art_download.cc).
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

// One per process: one track starts at a time, and pictures belong to no client.
//
// Threads: every member from any thread. mutex_ guards waiting_, base_open_ and pictures_.
class TunelarkTrackStartOrder {
 public:
  static TunelarkTrackStartOrder &get();

  // The longest a picture waits for a base stream's answer: a base stream held longer (its
  // connect or handshake unanswered) keeps no picture back beyond it.
  static constexpr std::chrono::milliseconds kLongestWait{10000};
  // The longest a picture turned away waits for the base stream to let go of its connection:
  // a base stream is read well within it at the slowest rate a track plays at.
  static constexpr std::chrono::milliseconds kLongestBaseStream{60000};

  // A start's base stream is about to be asked for (the player, before its session calls):
  // pictures wait from now on.
  void base_stream_coming();
  // The base stream has its first answer, or the start has ended without one: pictures go.
  // Nothing when none is coming.
  void base_stream_answered();
  // The base stream has let go of its connection (read to its end, or its pipeline gone), or a
  // start has ended without one.
  void base_stream_closed();

  // A picture's download, counted from its turn until it goes.
  class Picture {
   public:
    explicit Picture(TunelarkTrackStartOrder &order) : order_(order) {}
    ~Picture();
    Picture(const Picture &) = delete;
    Picture &operator=(const Picture &) = delete;

   private:
    TunelarkTrackStartOrder &order_;
  };
  // Waits while a base stream is coming (at most kLongestWait, or until `cancel`, which may be
  // NULL, is set), and counts the picture as under way from then on. Any thread but the player's.
  [[nodiscard]] Picture picture_turn(const std::atomic<bool> *cancel);

  // For a picture turned away before any answer: waits while a base stream holds its connection
  // (at most kLongestBaseStream, or until `cancel`, which may be NULL, is set); whether the
  // picture may be asked again. Any thread but the player's.
  bool after_base_stream(const std::atomic<bool> *cancel);

  // Waits until no picture is under way, at most `bound`, or until `cancel` (NULL: never) is set;
  // whether none is.
  bool wait_for_pictures(std::chrono::milliseconds bound, const std::atomic<bool> *cancel);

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

  std::mutex mutex_;
  std::condition_variable changed_;
  bool waiting_ = false;  // a start's base stream is coming and has no answer yet
  // A start's base stream is coming or holds its connection; learned from the player's start,
  // forgotten when the network source says it closed the connection or the pipeline goes.
  bool base_open_ = false;
  int pictures_ = 0;      // pictures under way
};
