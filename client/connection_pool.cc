// The client's connections and TLS sessions.
#include "client/connection_pool.h"

#include <glib.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "client/connection.h"

namespace {

// Keeps a client's sockets from creation to close: open_ records each adopted socket, kept_ holds
// the idle ones for reuse, and sessions_ stores TLS sessions by endpoint. A socket enters through
// adopt, gets its key in made, is stamped by may_write and answered, and ends in give_back or a
// close. The same records show when a way refuses extra connections, which limits how many are
// opened ahead. One mutex guards this state; connections to be closed are gathered under it and
// discarded after it is released, since discard locks it again. A sweeper thread closes
// connections idle too long.
timespec boot_time_now() {
  timespec now{};
  clock_gettime(CLOCK_BOOTTIME, &now);
  return now;
}

// Signed: from 5.9 s to 7.1 s gives 2 s - 0.8 s = 1.2 s, and a `now` before `since` gives a
// negative value, which callers use to tell which of two moments came first.
std::chrono::nanoseconds elapsed(const timespec &since, const timespec &now) {
  return std::chrono::seconds(now.tv_sec - since.tv_sec) + std::chrono::nanoseconds(now.tv_nsec - since.tv_nsec);
}

bool idle_too_long(const timespec &since, const timespec &now, std::chrono::seconds limit) {
  return elapsed(since, now) >= limit;
}

// An all-zero time stands for "has not happened", as in the `answered` that adopt leaves empty.
bool never(const timespec &time) {
  return time.tv_sec == 0 && time.tv_nsec == 0;
}

}  // namespace

// The timer runs on CLOCK_BOOTTIME, the clock that stamps kept entries, so time the device spends
// suspended counts as idle time too.
TunelarkConnectionPool::TunelarkConnectionPool(std::chrono::seconds idle_limit)
    : idle_limit_(idle_limit),
      sweep_timer_(timerfd_create(CLOCK_BOOTTIME, TFD_CLOEXEC | TFD_NONBLOCK)),
      sweep_stop_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
  // Without them idle connections are still never reused (take), only left open.
  if (sweep_timer_ < 0 || sweep_stop_ < 0)
    g_warning("Idle connections will not be closed: no timer");
  else
    sweeper_ = std::thread([this] { sweep(); });
}

// The sweeper is joined first: it uses the kept connections and both descriptors, which are
// released below.
TunelarkConnectionPool::~TunelarkConnectionPool() {
  if (sweeper_.joinable()) {
    const uint64_t one = 1;
    while (::write(sweep_stop_, &one, sizeof one) < 0 && errno == EINTR) {
    }
    sweeper_.join();
  }
  close_kept();
  forget_sessions();
  for (int descriptor : {sweep_timer_, sweep_stop_}) {
    if (descriptor >= 0)
      ::close(descriptor);
  }
}

// Call it after each change to kept_, with the mutex held: the timer follows the oldest entry, and
// a stale setting would wake the sweeper at the wrong time or not at all.
void TunelarkConnectionPool::arm_sweep_locked() {
  if (sweep_timer_ < 0)
    return;
  itimerspec when{};  // all zero: stopped
  if (!kept_.empty()) {
    // kept_ is oldest first, and each entry's `since` is when it was given back.
    when.it_value = kept_.front().since;
    // An absolute time: an entry given back at 100 s with a limit of 30 s fires at 130 s. A moment
    // already past fires at once. With no interval set, each arming fires once.
    when.it_value.tv_sec += idle_limit_.count();
  }
  timerfd_settime(sweep_timer_, TFD_TIMER_ABSTIME, &when, nullptr);
}

void TunelarkConnectionPool::sweep() {
  pollfd waits[2] = {{sweep_timer_, POLLIN, 0}, {sweep_stop_, POLLIN, 0}};
  for (;;) {
    if (::poll(waits, 2, -1) < 0 && errno != EINTR)
      return;
    // Looked at before the timer, so that a stop is not held up by another round of closing.
    if (waits[1].revents != 0)
      return;
    if (waits[0].revents == 0)
      continue;
    // The read also clears the timer's readiness; without it poll would return at once, over and
    // over.
    uint64_t expirations;
    if (::read(sweep_timer_, &expirations, sizeof expirations) < 0)
      continue;  // re-armed meanwhile, and not yet due
    const timespec now = boot_time_now();
    drop_kept_if([&](const Kept &entry) { return idle_too_long(entry.since, now, idle_limit_); });
  }
}

// Hands over the newest kept connection of this key and kind, or nullopt when there is none, after
// an abort, or when the caller's member is no longer the current one. A candidate that is stale or
// fails the test is closed and the next older one tried, so the loop ends with a usable connection
// or an empty choice.
std::optional<TunelarkConnection> TunelarkConnectionPool::take(const TunelarkConnectionKey &key, uint64_t member,
                                                               bool extra, const void *carrier) {
  for (;;) {
    TunelarkConnection connection;
    bool stale = false;
    {
      std::lock_guard lock(mutex_);
      auto found = std::find_if(kept_.rbegin(), kept_.rend(),
                                [&](const Kept &entry) { return entry.key == key && entry.extra == extra; });
      if (found == kept_.rend() || aborted_ || member != member_)
        return std::nullopt;
      connection = found->connection;
      stale = idle_too_long(found->since, boot_time_now(), idle_limit_);
      // Turns the reverse iterator into the forward one for the same element: for the last of
      // three entries, found.base() is end(), and one step further gives index 2. It leaves kept_
      // under the lock, so no other thread can take it as well.
      kept_.erase(std::next(found).base());
      // Set before the test below, so that end_carried for this carrier already reaches the
      // socket.
      if (auto open = open_.find(connection.socket); open != open_.end())
        open->second.carrier = carrier;
      arm_sweep_locked();
    }
    // Tested without the lock: a TLS peek may write.
    if (!stale && tunelark_connection_usable(connection))
      return connection;
    discard({connection});
  }
}

// Keeps the connection only if the pool still knows it, it is current and it was opened for the
// present member; otherwise it is closed. Either way the caller has given it up.
void TunelarkConnectionPool::give_back(const TunelarkConnectionKey &key, TunelarkConnection connection, bool extra) {
  std::vector<TunelarkConnection> closing;
  {
    std::lock_guard lock(mutex_);
    auto open = open_.find(connection.socket);
    if (open == open_.end() || !current_locked(open->second) || open->second.member != member_) {
      closing.push_back(connection);
    } else {
      // Clears the marks of the finished call: the next call's first write then stamps `asked`
      // anew, and a null carrier marks the connection as idle. `answered` stays, as give_way
      // relies on it.
      open->second.written = false;
      open->second.carrier = nullptr;
      drop_witness_locked(connection.socket);
      kept_.push_back({key, connection, boot_time_now(), extra});
      if (kept_.size() > kTunelarkKeptConnectionLimit) {
        // Entries are appended as they come back, so the front one has been idle longest.
        closing.push_back(kept_.front().connection);
        kept_.erase(kept_.begin());
      }
      arm_sweep_locked();
    }
  }
  discard(std::move(closing));
}

void TunelarkConnectionPool::drop_extra(const TunelarkConnectionKey &key) {
  drop_kept_if([&](const Kept &entry) { return entry.extra && entry.key == key; });
}

// Closes the idle connections through this first hop, except one that may be spared, and returns
// how many connections held the way: those closed here plus those carrying a call. With three
// kept, one of them spared, and two carrying, it returns 4.
size_t TunelarkConnectionPool::free_way(const std::string &hop, const std::optional<TunelarkConnectionKey> &spare) {
  std::vector<TunelarkConnection> closing;
  size_t carrying = 0;
  {
    std::lock_guard lock(mutex_);
    for (const auto &[socket, open] : open_)
      carrying += open.carrier != nullptr && open.made && open.made->first_hop() == hop && current_locked(open);
    // The newest of the session's kind: the one take gives its next call.
    auto spared = std::find_if(kept_.rbegin(), kept_.rend(),
                               [&](const Kept &entry) { return spare && !entry.extra && entry.key == *spare; });
    // -1 equals no kept socket, so without a match nothing is spared.
    const int spared_socket = spared != kept_.rend() ? spared->connection.socket : -1;
    take_kept_if_locked(
        [&](const Kept &entry) { return entry.key.first_hop() == hop && entry.connection.socket != spared_socket; },
        closing);
  }
  // Counted before the move below empties the list.
  const size_t held = closing.size() + carrying;
  discard(std::move(closing));
  return held;
}

// Tells whether the server left an unanswered extra connection waiting while it served a later
// request on one of the way's own. Returns the key if so. If the extra was asked at 10.0 s, an own
// connection asked at 10.2 s and answered at 10.3 s proves it; one asked at 9.9 s does not.
std::optional<TunelarkConnectionKey> TunelarkConnectionPool::passed_over_locked(const Open &extra) const {
  if (!extra.extra || extra.carrier == nullptr || !never(extra.answered) || !current_locked(extra))
    return std::nullopt;
  // `made` is unset until the connection is reported as made; before that the key comes from the
  // ahead_ entry with the same carrier.
  std::optional<TunelarkConnectionKey> key = extra.made;
  for (const Ahead &ahead : ahead_)
    if (!key && ahead.carrier == extra.carrier)
      key = ahead.key;
  // Waiting since its request went, or since it began to open (a TLS handshake the server
  // has not reached).
  const timespec waiting_since = extra.written ? extra.asked : extra.opened;
  const bool later_answered = key && std::any_of(open_.begin(), open_.end(), [&](const auto &entry) {
                                const Open &own = entry.second;
                                // The last condition makes sure the answer belongs to the latest
                                // request: asked at 10.2 s with `answered` still at 9.5 s from an
                                // earlier call proves nothing.
                                return !own.extra && own.made == key && current_locked(own) && !never(own.answered) &&
                                       elapsed(waiting_since, own.asked).count() > 0 &&
                                       elapsed(own.asked, own.answered).count() >= 0;
                              });
  return later_answered ? key : std::nullopt;
}

// Clears the endpoint for its base stream: extra connections passed over now are ended, their keys
// and those recorded within start_age become refusals, and the idle connections to the endpoint
// are closed. With a start_age of 5 s, a record 3 s old counts and one 8 s old does not, though
// both are erased.
void TunelarkConnectionPool::yield_to_base_stream(const std::string &end, std::chrono::nanoseconds start_age) {
  std::vector<TunelarkConnection> closing;
  {
    std::lock_guard lock(mutex_);
    const timespec now = boot_time_now();
    std::vector<TunelarkConnectionKey> refusing;
    for (const auto &[key, when] : passed_over_)
      if (key.endpoint() == end && elapsed(when, now) <= start_age)
        refusing.push_back(key);
    // Those passed over now wait in the server's queue ahead of the base stream: they end (as
    // ended by the pool, teaching nothing more), and so do the connects ahead still to come.
    for (auto &[socket, open] : open_) {
      std::optional<TunelarkConnectionKey> key = passed_over_locked(open);
      if (!key || key->endpoint() != end)
        continue;
      refusing.push_back(*key);
      // Only shut down, not closed: the entry and its descriptor stay until the connection is
      // closed through close_locked.
      open.ended = true;
      ::shutdown(socket, SHUT_RDWR);
    }
    for (Ahead &ahead : ahead_)
      ahead.yielded = ahead.yielded || ahead.key.endpoint() == end;
    // A key may be listed twice; confirm_refusal_locked replaces its entry, so no duplicate
    // arises.
    for (const TunelarkConnectionKey &key : refusing)
      confirm_refusal_locked(key, closing);
    std::erase_if(passed_over_, [&](const auto &entry) { return entry.first.endpoint() == end; });
  }
  discard(std::move(closing));
  drop_kept_if([&](const Kept &entry) { return entry.key.endpoint() == end; });
}

void TunelarkConnectionPool::drop_first_hop(const TunelarkConnectionKey &key) {
  const std::string hop = key.first_hop();
  drop_kept_if([&](const Kept &entry) { return entry.key.first_hop() == hop; });
}

bool TunelarkConnectionPool::carries_answered(const void *carrier) const {
  std::lock_guard lock(mutex_);
  // Idle connections have a null carrier, so without the null test a null argument would match
  // them.
  return carrier != nullptr && std::any_of(open_.begin(), open_.end(), [&](const auto &entry) {
           return entry.second.carrier == carrier && entry.second.made && !never(entry.second.answered);
         });
}

// Registers a connection to be opened ahead, unless kept extras and those under way already reach
// the allowance. With `enough` at 3, one kept and one under way let one more begin, and the next
// is turned down. A true result is undone by end_ahead with the same carrier.
bool TunelarkConnectionPool::begin_ahead(const TunelarkConnectionKey &key, size_t enough, const void *carrier) {
  std::lock_guard lock(mutex_);
  lapse_locked();
  const auto kept =
      std::count_if(kept_.begin(), kept_.end(), [&](const Kept &entry) { return entry.extra && entry.key == key; });
  const auto under_way =
      std::count_if(ahead_.begin(), ahead_.end(), [&](const Ahead &ahead) { return ahead.key == key; });
  if (aborted_ || size_t(kept + under_way) >= allowed_locked(key, enough))
    return false;
  ahead_.push_back({key, carrier});
  return true;
}

void TunelarkConnectionPool::end_ahead(const void *carrier) {
  std::lock_guard lock(mutex_);
  std::erase_if(ahead_, [&](const Ahead &ahead) { return ahead.carrier == carrier; });
}

// Ends the extra connects under way for this key and closes the kept extras that have never
// answered. Kept extras that have answered stay, and so do the way's own connections.
void TunelarkConnectionPool::give_way(const TunelarkConnectionKey &key) {
  std::vector<TunelarkConnection> closing;
  {
    std::lock_guard lock(mutex_);
    for (Ahead &ahead : ahead_) {
      if (ahead.key != key)
        continue;
      // A socket it adopts later is ended as it comes (adopt).
      ahead.yielded = true;
      for (auto &[socket, open] : open_) {
        if (open.carrier == ahead.carrier && !open.ended) {
          open.ended = true;
          ::shutdown(socket, SHUT_RDWR);
        }
      }
    }
    std::erase_if(kept_, [&](const Kept &entry) {
      const auto open = open_.find(entry.connection.socket);
      if (!entry.extra || entry.key != key || open == open_.end() || !never(open->second.answered))
        return false;
      closing.push_back(entry.connection);
      return true;
    });
    arm_sweep_locked();
  }
  discard(std::move(closing));
}

// Records a new socket with the present generation and its opening time; from then on the pool can
// shut it down. After an abort it returns false and records nothing. A yielded one still returns
// true, but is recorded as already ended.
bool TunelarkConnectionPool::adopt(int socket, uint64_t member, const void *carrier, bool extra) {
  std::lock_guard lock(mutex_);
  if (aborted_)
    return false;
  // Opened ahead for a call whose connect gave way already: ended at once.
  const bool yielded = carrier != nullptr && std::any_of(ahead_.begin(), ahead_.end(), [&](const Ahead &ahead) {
                         return ahead.carrier == carrier && ahead.yielded;
                       });
  open_[socket] = Open{generation_, member, yielded, false, std::nullopt, carrier, extra, {}, boot_time_now()};
  return true;
}

void TunelarkConnectionPool::end_carried(const void *carrier) {
  // Idle connections have a null carrier; without this return they would all be shut down.
  if (carrier == nullptr)
    return;
  std::lock_guard lock(mutex_);
  // Under the lock, as in end_all_locked: a socket is forgotten before it is closed.
  for (const auto &[socket, open] : open_) {
    if (open.carrier == carrier)
      ::shutdown(socket, SHUT_RDWR);
  }
}

// Stamps the answer and confirms each pending refusal that names this socket as a witness: the way
// was alive and serving when it turned the other connect away.
void TunelarkConnectionPool::answered(int socket) {
  std::vector<TunelarkConnection> closing;
  {
    std::lock_guard lock(mutex_);
    auto open = open_.find(socket);
    if (open == open_.end())
      return;
    open->second.answered = boot_time_now();
    // Done before the confirmations: a refusal confirmed below starts fresh and not lapsed, so the
    // erase at the end removes only those that had run out.
    lapse_locked();
    std::erase_if(pending_, [&](const PendingRefusal &pending) {
      if (std::find(pending.witnesses.begin(), pending.witnesses.end(), socket) == pending.witnesses.end())
        return false;
      // Runs inside the erase over pending_, so confirm_refusal_locked must not change pending_.
      // Nor may it touch open_, whose iterator is used again below.
      confirm_refusal_locked(pending.key, closing);
      return true;
    });
    // An extra connection of a way whose refusal lapsed answers: it takes them again.
    if (open->second.extra && open->second.made) {
      std::erase_if(refused_,
                    [&](const Refusal &refusal) { return refusal.lapsed && refusal.key == *open->second.made; });
    }
  }
  discard(std::move(closing));
}

bool TunelarkConnectionPool::current(int socket) const {
  std::lock_guard lock(mutex_);
  auto open = open_.find(socket);
  return open != open_.end() && current_locked(open->second);
}

// Decides whether bytes may go out on the socket. If not, `unsent` says whether the call has
// written nothing on it and no abort is the cause. On a true result `unsent` is left as the caller
// set it.
bool TunelarkConnectionPool::may_write(int socket, bool &unsent) {
  std::lock_guard lock(mutex_);
  auto open = open_.find(socket);
  if (open == open_.end())
    return true;  // not the pool's: nothing to tell
  if (current_locked(open->second)) {
    // Only a call's first write sets `asked`; later writes leave it, so waiting is measured from
    // the start of the request.
    if (!std::exchange(open->second.written, true))
      open->second.asked = boot_time_now();
    return true;
  }
  unsent = !aborted_ && !open->second.written;
  return false;
}

void TunelarkConnectionPool::made(int socket, const TunelarkConnectionKey &key) {
  std::lock_guard lock(mutex_);
  if (auto open = open_.find(socket); open != open_.end())
    open->second.made = key;
}

void TunelarkConnectionPool::note_refused(const TunelarkConnectionKey &key, const timespec &began) {
  std::vector<TunelarkConnection> closing;
  {
    std::lock_guard lock(mutex_);
    if (aborted_)
      return;
    std::vector<int> witnesses;
    bool answered_since = false;
    for (const auto &[socket, open] : open_) {
      // An unset `made` equals no key, so connections not yet reported as made are passed over.
      if (open.made != key || !current_locked(open))
        continue;
      // It answered while the refused attempt was under way: the way took it and refused more.
      answered_since = answered_since || (!never(open.answered) && elapsed(began, open.answered).count() >= 0);
      // It carries a call that waits for its answer; kept ones are idle and may be dead.
      if (open.carrier != nullptr)
        witnesses.push_back(socket);
    }
    if (answered_since)
      confirm_refusal_locked(key, closing);
    else if (!witnesses.empty())
      pending_.push_back({key, std::move(witnesses)});
  }
  discard(std::move(closing));
}

// Puts a refusal in force, replacing any earlier one for the key, so its lifetime starts again and
// a lapsed one counts in full. The caller discards `closing` after unlocking.
void TunelarkConnectionPool::confirm_refusal_locked(const TunelarkConnectionKey &key,
                                                    std::vector<TunelarkConnection> &closing) {
  std::erase_if(refused_, [&](const Refusal &refusal) { return refusal.key == key; });
  refused_.push_back({key, boot_time_now()});
  // The extra connections kept there would hold the tunnels or slots that the way's own need.
  std::erase_if(kept_, [&](const Kept &entry) {
    if (!entry.extra || entry.key != key)
      return false;
    closing.push_back(entry.connection);
    return true;
  });
  arm_sweep_locked();
}

// For a socket that went idle or is being closed: it can no longer testify. A pending refusal left
// with no witness is dropped unconfirmed.
void TunelarkConnectionPool::drop_witness_locked(int socket) {
  std::erase_if(pending_, [&](PendingRefusal &pending) {
    std::erase(pending.witnesses, socket);
    return pending.witnesses.empty();
  });
}

// Marks refusals that have reached their lifetime but keeps them: a lapsed entry still limits the
// way to one extra connection. With a lifetime of 60 s, one from 100 s lapses at 160 s. The mark
// stays even if the lifetime is lengthened later.
void TunelarkConnectionPool::lapse_locked() {
  const timespec now = boot_time_now();
  for (Refusal &refusal : refused_)
    refusal.lapsed = refusal.lapsed || elapsed(refusal.since, now) >= refusal_lifetime_;
}

bool TunelarkConnectionPool::refuses_extra_locked(const TunelarkConnectionKey &key) const {
  return std::any_of(refused_.begin(), refused_.end(),
                     [&](const Refusal &refusal) { return refusal.key == key && !refusal.lapsed; });
}

// The lapse comes first because the locked check reads only the flag, not the time.
bool TunelarkConnectionPool::refuses_extra(const TunelarkConnectionKey &key) {
  std::lock_guard lock(mutex_);
  lapse_locked();
  return refuses_extra_locked(key);
}

// With 3 wanted: no refusal allows 3, a lapsed one allows 1 as a trial, one in force allows 0. The
// trial connection's answer removes the lapsed entry (answered). Call lapse_locked first.
size_t TunelarkConnectionPool::allowed_locked(const TunelarkConnectionKey &key, size_t wanted) const {
  auto found =
      std::find_if(refused_.begin(), refused_.end(), [&](const Refusal &refusal) { return refusal.key == key; });
  if (found == refused_.end())
    return wanted;
  return found->lapsed ? std::min<size_t>(wanted, 1) : 0;
}

size_t TunelarkConnectionPool::extra_allowed(const TunelarkConnectionKey &key, size_t wanted) {
  std::vector<TunelarkConnection> closing;
  size_t allowed;
  {
    std::lock_guard lock(mutex_);
    lapse_locked();
    allowed = allowed_locked(key, wanted);
    // Acted on: the copies are left out because of it, so nothing would renew it otherwise.
    if (allowed == 0 && wanted > 0)
      confirm_refusal_locked(key, closing);
  }
  discard(std::move(closing));
  return allowed;
}

void TunelarkConnectionPool::forget_refusals() {
  std::lock_guard lock(mutex_);
  refused_.clear();
  pending_.clear();
}

void TunelarkConnectionPool::set_refusal_lifetime(std::chrono::milliseconds lifetime) {
  std::lock_guard lock(mutex_);
  refusal_lifetime_ = lifetime;
}

void TunelarkConnectionPool::close(int socket) {
  std::lock_guard lock(mutex_);
  close_locked(socket, true);
}

// Unlike close, records nothing about being passed over.
void TunelarkConnectionPool::close_attempt(int socket) {
  std::lock_guard lock(mutex_);
  close_locked(socket, false);
}

// The order matters: passed_over_locked needs the entry, so it runs before the erase, and the
// entry goes before the descriptor is closed. The kernel may reuse the number at once, and a
// leftover entry would let a later shutdown hit another socket.
void TunelarkConnectionPool::close_locked(int socket, bool passed_over) {
  if (auto open = open_.find(socket); open != open_.end()) {
    std::optional<TunelarkConnectionKey> key;
    if (passed_over && (key = passed_over_locked(open->second))) {
      // One record for each key, holding the latest moment.
      std::erase_if(passed_over_, [&](const auto &entry) { return entry.first == *key; });
      passed_over_.emplace_back(*key, boot_time_now());
    }
    open_.erase(open);
  }
  drop_witness_locked(socket);
  if (socket >= 0)
    ::close(socket);
}

// Shuts down the connections in use, which wakes whoever waits on them, and returns the idle ones
// for the caller to discard after unlocking. The idle ones are not shut down here, so that discard
// can still end their TLS on an open socket.
std::vector<TunelarkConnection> TunelarkConnectionPool::end_all_locked() {
  std::vector<TunelarkConnection> kept = take_kept_locked();
  for (auto &[socket, open] : open_) {
    const bool is_kept = std::any_of(kept.begin(), kept.end(), [&](const TunelarkConnection &c) { return c.socket == socket; });
    if (!is_kept && !open.ended) {
      open.ended = true;
      ::shutdown(socket, SHUT_RDWR);
    }
  }
  return kept;
}

std::vector<TunelarkConnection> TunelarkConnectionPool::take_kept_locked() {
  std::vector<TunelarkConnection> kept;
  for (Kept &entry : kept_)
    kept.push_back(entry.connection);
  kept_.clear();
  arm_sweep_locked();
  return kept;
}

void TunelarkConnectionPool::close_kept() {
  std::vector<TunelarkConnection> kept;
  {
    std::lock_guard lock(mutex_);
    kept = take_kept_locked();
  }
  discard(std::move(kept));
}

void TunelarkConnectionPool::end_calls() {
  names().forget();
  change(false);
}

void TunelarkConnectionPool::lose_network() {
  names().forget();
  change(true);
}

// A loss and an ordinary change end everything opened so far; the return after a loss does not.
// From generation 4, a loss makes both generation_ and current_from_ 5; the return raises
// generation_ to 6 but leaves current_from_ at 5, so a socket adopted during the outage survives.
void TunelarkConnectionPool::change(bool loss) {
  std::vector<TunelarkConnection> kept;
  {
    std::lock_guard lock(mutex_);
    ++generation_;
    // Learned on the old network, or between the loss and this return: every change forgets it.
    refused_.clear();
    pending_.clear();
    passed_over_.clear();
    // Back after a loss, which ended everything opened before it.
    if (std::exchange(lost_, loss) && !loss)
      return;
    current_from_ = generation_;
    kept = end_all_locked();
  }
  discard(std::move(kept));
}

// Closes idle connections and drops TLS sessions, but does not shut down calls in flight. Their
// connections carry the old member number, so give_back closes them instead of keeping them.
void TunelarkConnectionPool::change_member() {
  std::vector<TunelarkConnection> kept;
  {
    std::lock_guard lock(mutex_);
    // Raised before the sessions are forgotten: one that arrives in between on an old connection
    // no longer matches, and keep_session frees it.
    ++member_;
    kept = take_kept_locked();
  }
  discard(std::move(kept));
  forget_sessions();
}

uint64_t TunelarkConnectionPool::member() const {
  std::lock_guard lock(mutex_);
  return member_;
}

void TunelarkConnectionPool::abort() {
  std::vector<TunelarkConnection> kept;
  {
    std::lock_guard lock(mutex_);
    // Set in the same locked step that ends the sockets: a socket is either adopted before it and
    // shut down here, or turned away by adopt.
    aborted_ = true;
    kept = end_all_locked();
  }
  discard(std::move(kept));
}

bool TunelarkConnectionPool::aborted() const {
  std::lock_guard lock(mutex_);
  return aborted_;
}

// Call without the mutex, which close takes. TLS ends first because it needs the socket still
// open.
void TunelarkConnectionPool::discard(std::vector<TunelarkConnection> connections) {
  for (TunelarkConnection &connection : connections) {
    tunelark_tls_close_without_waiting(connection);
    close(connection.socket);
  }
}

// Takes over the caller's reference in every case: the session is stored, or freed if the socket
// is unknown or belongs to an earlier member. Beyond the limit the endpoint's oldest is freed.
void TunelarkConnectionPool::keep_session(const std::string &endpoint, int socket, SSL_SESSION *session) {
  SSL_SESSION *dropped = session;
  {
    std::lock_guard lock(mutex_);
    // A session follows its connection: one given on the last member's would resume as that
    // member. The connectivity generation does not matter: the server's session outlives the
    // network.
    auto open = open_.find(socket);
    if (open != open_.end() && open->second.member == member_) {
      std::deque<SSL_SESSION *> &kept = sessions_[endpoint];
      kept.push_back(session);
      dropped = nullptr;
      if (kept.size() > kTunelarkSessionLimit) {
        dropped = kept.front();
        kept.pop_front();
      }
    }
  }
  if (dropped != nullptr)
    SSL_SESSION_free(dropped);
}

// Passes the session's reference to the caller and removes it from the store, so it is offered
// once. Sessions that can no longer be resumed are freed on the way; null means a full handshake.
SSL_SESSION *TunelarkConnectionPool::take_session(const std::string &endpoint, int socket) {
  std::lock_guard lock(mutex_);
  auto open = open_.find(socket);
  if (open == open_.end() || open->second.member != member_)
    return nullptr;
  auto found = sessions_.find(endpoint);
  if (found == sessions_.end())
    return nullptr;
  // The newest first: a server may keep only its latest tickets.
  while (!found->second.empty()) {
    SSL_SESSION *session = found->second.back();
    found->second.pop_back();
    if (SSL_SESSION_is_resumable(session))
      return session;
    SSL_SESSION_free(session);
  }
  return nullptr;
}

void TunelarkConnectionPool::forget_sessions() {
  std::map<std::string, std::deque<SSL_SESSION *>> sessions;
  {
    std::lock_guard lock(mutex_);
    // Swapped out under the lock, so the sessions can be freed without holding up other threads.
    sessions.swap(sessions_);
  }
  for (auto &[endpoint, kept] : sessions)
    for (SSL_SESSION *session : kept)
      SSL_SESSION_free(session);
}

size_t TunelarkConnectionPool::kept_count() const {
  std::lock_guard lock(mutex_);
  return kept_.size();
}

// Counts each change, so a loss and the return after it add 2.
uint64_t TunelarkConnectionPool::connectivity_changes() const {
  std::lock_guard lock(mutex_);
  return generation_;
}
