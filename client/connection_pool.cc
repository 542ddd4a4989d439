// The client's connections and TLS sessions.
#include "client/connection_pool.h"

#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

#include "client/connection.h"

namespace {

timespec boot_time_now() {
  timespec now{};
  clock_gettime(CLOCK_BOOTTIME, &now);
  return now;
}

bool idle_too_long(const timespec &since, const timespec &now) {
  const auto idle = std::chrono::seconds(now.tv_sec - since.tv_sec) + std::chrono::nanoseconds(now.tv_nsec - since.tv_nsec);
  return idle > kTunelarkKeptConnectionIdleLimit;
}

}  // namespace

TunelarkConnectionPool::TunelarkConnectionPool() = default;

TunelarkConnectionPool::~TunelarkConnectionPool() {
  close_kept();
  forget_sessions();
}

std::optional<TunelarkConnection> TunelarkConnectionPool::take(const TunelarkConnectionKey &key) {
  for (;;) {
    TunelarkConnection connection;
    bool stale = false;
    {
      std::lock_guard lock(mutex_);
      auto found = std::find_if(kept_.rbegin(), kept_.rend(), [&](const Kept &entry) { return entry.key == key; });
      if (found == kept_.rend() || aborted_)
        return std::nullopt;
      connection = found->connection;
      stale = idle_too_long(found->since, boot_time_now());
      kept_.erase(std::next(found).base());
    }
    // Tested without the lock: a TLS peek may write.
    if (!stale && tunelark_connection_usable(connection))
      return connection;
    discard({connection});
  }
}

void TunelarkConnectionPool::give_back(const TunelarkConnectionKey &key, TunelarkConnection connection, bool ahead) {
  std::vector<TunelarkConnection> closing;
  {
    std::lock_guard lock(mutex_);
    auto open = open_.find(connection.socket);
    if (open == open_.end() || !current_locked(open->second)) {
      closing.push_back(connection);
    } else {
      open->second.written = false;
      kept_.push_back({key, connection, boot_time_now(), ahead});
      if (kept_.size() > kTunelarkKeptConnectionLimit) {
        closing.push_back(kept_.front().connection);
        kept_.erase(kept_.begin());
      }
    }
  }
  discard(std::move(closing));
}

void TunelarkConnectionPool::drop_ahead(const TunelarkConnectionKey &key) {
  drop_kept_if([&](const Kept &entry) { return entry.ahead && entry.key == key; });
}

void TunelarkConnectionPool::drop_first_hop(const TunelarkConnectionKey &key) {
  const std::string hop = key.first_hop();
  drop_kept_if([&](const Kept &entry) { return entry.key.first_hop() == hop; });
}

bool TunelarkConnectionPool::begin_ahead(const TunelarkConnectionKey &key, size_t enough) {
  std::lock_guard lock(mutex_);
  const auto kept = std::count_if(kept_.begin(), kept_.end(), [&](const Kept &entry) { return entry.key == key; });
  const auto under_way = std::count(ahead_.begin(), ahead_.end(), key);
  if (aborted_ || size_t(kept + under_way) >= enough)
    return false;
  ahead_.push_back(key);
  return true;
}

void TunelarkConnectionPool::end_ahead(const TunelarkConnectionKey &key) {
  std::lock_guard lock(mutex_);
  if (auto found = std::find(ahead_.begin(), ahead_.end(), key); found != ahead_.end())
    ahead_.erase(found);
}

bool TunelarkConnectionPool::adopt(int socket) {
  std::lock_guard lock(mutex_);
  if (aborted_)
    return false;
  open_[socket] = Open{generation_, false, false};
  return true;
}

bool TunelarkConnectionPool::current(int socket) const {
  std::lock_guard lock(mutex_);
  auto open = open_.find(socket);
  return open != open_.end() && current_locked(open->second);
}

bool TunelarkConnectionPool::may_write(int socket, bool &unsent) {
  std::lock_guard lock(mutex_);
  auto open = open_.find(socket);
  if (open == open_.end())
    return true;  // not the pool's: nothing to tell
  if (current_locked(open->second)) {
    open->second.written = true;
    return true;
  }
  unsent = !aborted_ && !open->second.written;
  return false;
}

void TunelarkConnectionPool::close(int socket) {
  std::lock_guard lock(mutex_);
  open_.erase(socket);
  if (socket >= 0)
    ::close(socket);
}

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
  change(false);
}

void TunelarkConnectionPool::lose_network() {
  change(true);
}

void TunelarkConnectionPool::change(bool loss) {
  std::vector<TunelarkConnection> kept;
  {
    std::lock_guard lock(mutex_);
    ++generation_;
    // Back after a loss, which ended everything opened before it.
    if (std::exchange(lost_, loss) && !loss)
      return;
    current_from_ = generation_;
    kept = end_all_locked();
  }
  discard(std::move(kept));
}

void TunelarkConnectionPool::abort() {
  std::vector<TunelarkConnection> kept;
  {
    std::lock_guard lock(mutex_);
    aborted_ = true;
    kept = end_all_locked();
  }
  discard(std::move(kept));
}

bool TunelarkConnectionPool::aborted() const {
  std::lock_guard lock(mutex_);
  return aborted_;
}

void TunelarkConnectionPool::discard(std::vector<TunelarkConnection> connections) {
  for (TunelarkConnection &connection : connections) {
    tunelark_tls_close_without_waiting(connection);
    close(connection.socket);
  }
}

void TunelarkConnectionPool::keep_session(const std::string &endpoint, SSL_SESSION *session) {
  SSL_SESSION *dropped = nullptr;
  {
    std::lock_guard lock(mutex_);
    std::deque<SSL_SESSION *> &kept = sessions_[endpoint];
    kept.push_back(session);
    if (kept.size() > kTunelarkSessionLimit) {
      dropped = kept.front();
      kept.pop_front();
    }
  }
  if (dropped != nullptr)
    SSL_SESSION_free(dropped);
}

SSL_SESSION *TunelarkConnectionPool::take_session(const std::string &endpoint) {
  std::lock_guard lock(mutex_);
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

uint64_t TunelarkConnectionPool::connectivity_changes() const {
  std::lock_guard lock(mutex_);
  return generation_;
}
