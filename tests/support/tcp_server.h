#pragma once
// The listening socket and threads under the fake servers.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace tunelark::test {

// Listens on 127.0.0.1 at an ephemeral port, and on [::1] at the same port when it can (clients
// may resolve "localhost" to either), and serves each accepted connection on a thread of its
// own, so connections may overlap. The threads are kept and reused: a client that opens a
// connection per request would otherwise wait for a new thread to be scheduled each time, a cost
// of the test server that would show in every timing. stop() (also run by the destructor) shuts
// every open socket down, which ends blocked reads, and joins all threads.
class TcpServer {
 public:
  // Serves one connection; `number` counts accepted connections from 1 (with `numbers`, those of
  // every server sharing it). The socket is closed when the handler returns.
  using Handler = std::function<void(int socket, unsigned number)>;

  // `numbers`, when given, numbers the connections of several servers as one (it outlives them).
  explicit TcpServer(Handler handler, std::atomic<unsigned> *numbers = nullptr);
  ~TcpServer();
  TcpServer(const TcpServer &) = delete;
  TcpServer &operator=(const TcpServer &) = delete;

  std::uint16_t port() const { return port_; }
  // Connections accepted so far, and those open now.
  unsigned connection_count() const;
  unsigned open_count() const;
  // Accepted connections still waiting for a thread (their turn, one at a time) that their
  // client holds open: one it closed meanwhile is ended at once when its turn comes.
  unsigned waiting_count() const;
  // Waits for `duration`; false when the server was stopped meanwhile.
  bool sleep_unless_stopped(std::chrono::milliseconds duration);
  // Serves one connection at a time, as an iterative server does: a connection accepted while
  // another is served waits until that one ends. Set before the first connection comes.
  void serve_one_at_a_time() { one_at_a_time_ = true; }
  void stop();

 private:
  // An accepted connection waiting for a thread.
  struct Pending {
    int socket;
    unsigned number;
  };

  void accept_loop(int listener);
  // A worker thread: serves pending connections one after another until the server stops.
  void work();

  Handler handler_;
  std::atomic<unsigned> own_numbers_{0};
  std::atomic<unsigned> *const numbers_;  // own_numbers_ or a shared counter
  std::vector<int> listeners_;
  std::uint16_t port_ = 0;
  mutable std::mutex mutex_;
  std::condition_variable stopped_;
  bool stopping_ = false;
  unsigned accepted_ = 0;
  std::set<int> open_sockets_;
  std::deque<Pending> pending_;
  unsigned idle_ = 0;  // workers waiting for a connection
  unsigned busy_ = 0;  // workers serving one
  std::atomic<bool> one_at_a_time_{false};
  std::condition_variable work_;
  std::vector<std::thread> workers_;
  std::vector<std::thread> acceptors_;  // one per listener
};

}  // namespace tunelark::test
