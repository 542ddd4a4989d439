#include "tests/support/private_network.h"

#include <fcntl.h>
#include <net/if.h>
#include <nftables/libnftables.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <utility>

namespace tunelark::test {
namespace {

// Why the program has no network of its own; empty when it has one. Written once, before main,
// so constant-initialised: a string's constructor would run after this library's constructor.
char refusal[256] = "the private network library was not initialised";

void refuse(const char *what) {
  std::snprintf(refusal, sizeof refusal, "%s: %s", what, std::strerror(errno));
}

bool write_file(const char *path, const std::string &text) {
  const int file = ::open(path, O_WRONLY | O_CLOEXEC);
  if (file < 0)
    return false;
  const bool written = ::write(file, text.data(), text.size()) == ssize_t(text.size());
  ::close(file);
  return written;
}

// Brings the namespace's loopback up (a new network namespace has it down).
bool loopback_up() {
  const int socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (socket < 0)
    return false;
  ifreq request{};
  std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
  bool up = ::ioctl(socket, SIOCGIFFLAGS, &request) == 0;
  request.ifr_flags |= IFF_UP;
  up = up && ::ioctl(socket, SIOCSIFFLAGS, &request) == 0;
  ::close(socket);
  return up;
}

// Before main and every constructor of a test's globals that could start a thread: static
// initialisation of this library comes first (priority), while the process has one thread.
__attribute__((constructor(101))) void enter_private_network() {
  const uid_t uid = ::getuid();
  const gid_t gid = ::getgid();
  if (::unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) {
    refuse("unshare(CLONE_NEWUSER | CLONE_NEWNET)");
    return;
  }
  // The same ids inside: a bus checks a peer's id against the one it claims.
  if (!write_file("/proc/self/setgroups", "deny") ||
      !write_file("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1") ||
      !write_file("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1")) {
    refuse("the user namespace's id maps");
    return;
  }
  if (!loopback_up()) {
    refuse("bringing the loopback up");
    return;
  }
  refusal[0] = '\0';
}

// The filter's context, whether its table is set up, and the pairs of ports whose packets it
// drops (the lower port first); guarded by the mutex.
std::mutex filter_mutex;
nft_ctx *filter = nullptr;
bool table_made = false;
std::set<std::pair<std::uint16_t, std::uint16_t>> dropped;

bool run_filter(const std::string &commands, std::string *error) {
  if (filter == nullptr) {
    filter = nft_ctx_new(NFT_CTX_DEFAULT);
    nft_ctx_buffer_output(filter);
    nft_ctx_buffer_error(filter);
  }
  if (nft_run_cmd_from_buffer(filter, commands.c_str()) == 0)
    return true;
  if (error != nullptr)
    *error = nft_ctx_get_error_buffer(filter);
  return false;
}

// Makes the filter's table and chain, once. Under filter_mutex.
bool table_locked(std::string *error) {
  // Dropped as they come in: the sender's kernel counts them sent, and waits for an
  // acknowledgement that never comes.
  if (!table_made && !run_filter("add table inet dead_paths\n"
                                 "add chain inet dead_paths in { type filter hook input priority 0; }\n",
                                 error))
    return false;
  table_made = true;
  return true;
}

// Drops the packets between `a` and `b` (drop_packets_between): 1 when they were not dropped
// before, 0 when they were, -1 when the filter refused (with its words in `error`). Under
// filter_mutex.
int drop_locked(std::uint16_t a, std::uint16_t b, std::string *error) {
  if (dropped.count(std::minmax(a, b)) != 0)
    return 0;
  if (!table_locked(error))
    return -1;
  const std::string from = std::to_string(a), to = std::to_string(b);
  if (!run_filter("add rule inet dead_paths in tcp sport " + from + " tcp dport " + to + " drop\n" +
                      "add rule inet dead_paths in tcp sport " + to + " tcp dport " + from + " drop\n",
                  error))
    return -1;
  dropped.insert(std::minmax(a, b));
  return 1;
}

}  // namespace

bool in_private_network() {
  return refusal[0] == '\0';
}

std::string private_network_refusal() {
  return refusal;
}

bool drop_packets_between(std::uint16_t a, std::uint16_t b, std::string *error) {
  if (!in_private_network()) {
    if (error != nullptr)
      *error = refusal;
    return false;
  }
  std::lock_guard lock(filter_mutex);
  return drop_locked(a, b, error) >= 0;
}

int black_hole_links(const LinkProxy &proxy) {
  if (!in_private_network())
    return -1;
  std::lock_guard lock(filter_mutex);
  int count = 0;
  // A link already dead stays open at the proxy (its client's close never came): counted once.
  for (const std::uint16_t port : proxy.open_link_ports()) {
    const int dropped_now = drop_locked(port, proxy.port(), nullptr);
    if (dropped_now < 0)
      return -1;
    count += dropped_now;
  }
  return count;
}

bool drop_packets_of(const std::string &address, std::uint16_t port, std::string *error) {
  if (!in_private_network()) {
    if (error != nullptr)
      *error = refusal;
    return false;
  }
  std::lock_guard lock(filter_mutex);
  const std::string family = address.find(':') != std::string::npos ? "ip6" : "ip";
  const std::string at = std::to_string(port);
  return table_locked(error) &&
         run_filter("add rule inet dead_paths in " + family + " daddr " + address + " tcp dport " + at + " drop\n" +
                        "add rule inet dead_paths in " + family + " saddr " + address + " tcp sport " + at + " drop\n",
                    error);
}

void pass_dropped_packets() {
  std::lock_guard lock(filter_mutex);
  if (table_made)
    run_filter("flush chain inet dead_paths in\n", nullptr);
  dropped.clear();
}

}  // namespace tunelark::test
