// A host's two address families, asked apart.
#include "client/host_lookup.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "client/name_cache.h"

namespace {

// The entries of two lists taken in turn, `first`'s first; the addresses they point to stay in
// the lists, which the result holds.
TunelarkAddresses interleaved(TunelarkAddresses first, TunelarkAddresses second) {
  // With one list empty the other is returned as it is, uncopied; two empty ones give null.
  if (first == nullptr || second == nullptr)
    return first != nullptr ? first : second;
  struct Joined {
    TunelarkAddresses parts[2];
    std::vector<addrinfo> entries;
  };
  auto joined = std::make_shared<Joined>(Joined{{first, second}, {}});
  const addrinfo *next[2] = {first.get(), second.get()};
  // The turn flips even when its list has run out, so A, B, C and X come out as A, X, B, C.
  for (size_t turn = 0; next[0] != nullptr || next[1] != nullptr; turn ^= 1) {
    if (next[turn] == nullptr)
      continue;
    joined->entries.push_back(*next[turn]);
    next[turn] = next[turn]->ai_next;
  }
  // Linked only once the vector is full, since growth moves the entries; this also replaces the
  // copied links, which still point into the old lists.
  for (size_t i = 0; i < joined->entries.size(); ++i)
    joined->entries[i].ai_next = i + 1 < joined->entries.size() ? &joined->entries[i + 1] : nullptr;
  // Shares ownership of the whole `Joined` while pointing at its first entry, so the source lists
  // live as long as the result.
  return TunelarkAddresses(joined, joined->entries.data());
}

bool has_addresses(const TunelarkResolution &family) {
  return family.answered() && family.addresses() != nullptr;
}

}  // namespace

TunelarkHostLookup::TunelarkHostLookup(const char *host, Families families)
    : host_(host),
      families_(TunelarkNameCache::get().resolve(host, families != Families::ipv4, families != Families::ipv6)) {}

bool TunelarkHostLookup::ready() const {
  if (!pending())
    return true;
  // The delay holds back only the first list. With IPv6 answered and IPv4 pending, the lookup
  // becomes ready when the IPv6 answer is 50 ms old; a family answered without addresses doesn't
  // start that wait.
  const bool first = !given_[0] && !given_[1];
  for (size_t i = 0; i < families_.size(); ++i) {
    if (families_[i] != nullptr && !given_[i] && has_addresses(*families_[i]) &&
        (!first || families_[i]->age() >= kTunelarkResolutionDelay))
      return true;
  }
  return false;
}

std::chrono::milliseconds TunelarkHostLookup::ready_within() const {
  std::chrono::milliseconds within = std::chrono::hours(24);
  for (size_t i = 0; i < families_.size(); ++i) {
    // An age of 30 ms leaves 20 ms. Rounding up turns a remaining 0.4 ms into 1 ms rather than 0,
    // and an age past the delay counts as 0.
    if (families_[i] != nullptr && !given_[i] && has_addresses(*families_[i]))
      within = std::min(within, std::chrono::ceil<std::chrono::milliseconds>(
                                    std::max<std::chrono::nanoseconds>(kTunelarkResolutionDelay - families_[i]->age(),
                                                                       std::chrono::nanoseconds::zero())));
  }
  return within;
}

int TunelarkHostLookup::wait_socket() {
  if (ready())
    return -1;
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, ends) != 0)
    return -1;
  // Each family still to answer holds a duplicate of the thread's end and shuts it down when it
  // does; one that answered meanwhile shuts it down at once.
  for (const std::shared_ptr<TunelarkResolution> &family : families_) {
    if (family == nullptr || family->answered())
      continue;
    // A shutdown acts on the socket behind all duplicates, so the first family to answer wakes the
    // waiter; a mere close would show only after the last one.
    const int duplicate = ::fcntl(ends[1], F_DUPFD_CLOEXEC, 0);
    if (duplicate >= 0)
      family->watch(ends[0], duplicate);
  }
  ::close(ends[1]);
  return ends[0];
}

// Must come before the socket is closed, as its number, which the watches are known by, could then
// be reused for another descriptor.
void TunelarkHostLookup::leave(int socket) {
  for (const std::shared_ptr<TunelarkResolution> &family : families_) {
    if (family != nullptr)
      family->leave(socket);
  }
}

bool TunelarkHostLookup::wait(std::chrono::milliseconds bound, int cancel) {
  const auto end = std::chrono::steady_clock::now() + bound;
  // Each turn watches through a fresh socket, because one answer need not make the lookup ready: a
  // family may answer without addresses while the other is pending.
  for (int socket; (socket = wait_socket()) >= 0;) {
    const auto now = std::chrono::steady_clock::now();
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(std::min(end, now + ready_within()) - now);
    pollfd watch[2] = {{socket, POLLIN, 0}, {cancel, POLLIN, 0}};
    // Waits over a minute are split over several turns. poll() skips a negative descriptor, so a
    // `cancel` of -1 never ends the wait.
    const int woken = left.count() > 0 ? ::poll(watch, 2, int(std::min<long long>(left.count(), 60000))) : 0;
    leave(socket);
    ::close(socket);
    if ((woken < 0 && errno != EINTR) || watch[1].revents != 0 || std::chrono::steady_clock::now() >= end)
      break;
  }
  // Asked anew, so an answer that arrived together with the cancel or the end of the bound still
  // counts.
  return ready();
}

TunelarkAddresses TunelarkHostLookup::addresses() {
  std::array<TunelarkAddresses, 2> answers;
  for (size_t i = 0; i < families_.size(); ++i) {
    if (families_[i] == nullptr || given_[i] || !families_[i]->answered())
      continue;
    answers[i] = families_[i]->addresses();
    // Marked even when the answer holds no addresses, so each family is taken once; a pending one
    // stays unmarked for a later call.
    given_[i] = true;
  }
  return interleaved(answers[0], answers[1]);
}

bool TunelarkHostLookup::pending() const {
  return std::any_of(families_.begin(), families_.end(),
                     [](const auto &family) { return family != nullptr && !family->answered(); });
}

int TunelarkHostLookup::error() const {
  // Stands unless a family failed for good: with IPv6 at EAI_NONAME and IPv4 pending, the result
  // is EAI_NONAME. When both have such an error, IPv4's wins, being the later slot.
  int error = EAI_AGAIN;
  for (const std::shared_ptr<TunelarkResolution> &family : families_) {
    if (family == nullptr || !family->answered() || family->error() == EAI_AGAIN)
      continue;
    // A family answered without addresses and without an error has none.
    error = family->error() != 0 ? family->error() : EAI_NODATA;
  }
  return error;
}

void TunelarkHostLookup::forget_failed() const {
  for (size_t i = 0; i < families_.size(); ++i) {
    // Only answers that were handed out and held addresses are dropped; a family still pending or
    // not yet taken has not been tried.
    if (given_[i] && families_[i]->addresses() != nullptr)
      TunelarkNameCache::get().forget_failed(host_, families_[i]);
  }
}
