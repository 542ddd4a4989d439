// The end of one piece of work's calls (a lookup for an item that is no longer current): the
// calls the work makes end at once when it is no longer wanted, whatever their stage and however
// far the server got with them, and none it begins after goes out.
#pragma once

#include <mutex>
#include <utility>
#include <vector>

class TunelarkSoap;
struct soap;

// Binds the client's calls made on a thread to one end while a Scope lives there (as GLib's
// g_cancellable_push_current does), so that the client's call functions need no argument for it.
// end() ends the bound calls under way (TunelarkSoap::end_call: their connections shut down
// through the pool, asked no more, teaching the pool nothing) and every one bound later before it
// goes. Calls of other threads, or of this thread outside a Scope, are not touched.
//
// Threads: end() and ended() from any thread; a Scope on the thread whose calls it binds;
// attach and detach on the calling thread of a call (TunelarkSoapCall). mutex_ guards ended_ and
// calls_; it is taken before a use's lock, never inside it.
class TunelarkCallEnd {
 public:
  // Binds the calling thread's calls to `end` until it goes; the end bound before comes back then.
  class Scope {
   public:
    explicit Scope(TunelarkCallEnd &end);
    ~Scope();
    Scope(const Scope &) = delete;
    Scope &operator=(const Scope &) = delete;

   private:
    TunelarkCallEnd *previous_;
  };

  TunelarkCallEnd() = default;
  TunelarkCallEnd(const TunelarkCallEnd &) = delete;
  TunelarkCallEnd &operator=(const TunelarkCallEnd &) = delete;

  // Ends the bound calls under way and every later one. Never waits for a call.
  void end();
  bool ended() const;

  // The end the calling thread's calls are bound to, or NULL.
  static TunelarkCallEnd *current();

  // The call on `soap`, lent by `use`, begins or ends (TunelarkSoapCall); one that begins after
  // the end is ended before it goes.
  void attach(TunelarkSoap &use, struct soap *soap);
  void detach(const struct soap *soap);

 private:
  mutable std::mutex mutex_;
  bool ended_ = false;
  std::vector<std::pair<TunelarkSoap *, struct soap *>> calls_;  // the bound calls under way
};
