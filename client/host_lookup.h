// A host's addresses as a connect goes on with them (RFC 8305): the host's IPv6 and IPv4
// addresses asked apart through the process's kept names (name_cache.h), and given as they come,
// so that a family whose questions go unanswered holds nothing up. Internal to the client library.
#pragma once

#include <array>
#include <chrono>
#include <memory>
#include <string>

#include "client/name_cache.h"
#include "client/resolver.h"

// How long the first family answered waits for the other's answer (RFC 8305's resolution delay),
// so that both come in one list when both are on time.
inline constexpr std::chrono::milliseconds kTunelarkResolutionDelay{50};

// One lookup of a host's names: a connection's, or one of GLib's lookups (glib_resolver.h). The
// families' resolutions are the kept names', joined or started by the lookup and shared with
// every other lookup of the host. Owner: one thread at a time (a connection's opening, a GLib
// lookup's task), which calls every function.
class TunelarkHostLookup {
 public:
  // The address families a lookup asks for.
  enum class Families { both, ipv4, ipv6 };

  // Asks the kept names for `host`'s addresses of `families`.
  explicit TunelarkHostLookup(const char *host, Families families = Families::both);

  // Whether addresses() has its next list: first the first family answered with addresses, with
  // the other if that one answered within kTunelarkResolutionDelay of it; after that, any family
  // answered with addresses since; and whenever every family asked has answered.
  bool ready() const;
  // At most how long a lookup that is not ready() stays so without another answer: the rest of
  // the resolution delay, or a day when it waits for an answer alone.
  std::chrono::milliseconds ready_within() const;
  // A socket of one wait's own that reads end of file once a family still to answer answers (see
  // TunelarkResolution::watch); -1 when ready() (or no socket can be made, when the waiter takes
  // what there is). leave() before it is closed.
  int wait_socket();
  void leave(int socket);
  // Waits until ready() for at most `bound`, and less when `cancel` (a descriptor, or -1) becomes
  // readable; whether ready.
  bool wait(std::chrono::milliseconds bound, int cancel = -1);

  // The addresses of the families answered that it gave none of yet, IPv6 and IPv4 in turn (RFC
  // 8305's interleaving), none when they have none.
  TunelarkAddresses addresses();
  // Whether a family has still to answer, so that addresses() may give more later.
  bool pending() const;
  // Why addresses() gave none: getaddrinfo's error, EAI_AGAIN (a temporary failure) only when
  // every family asked failed so or has not answered, as a lookup of both families at once says.
  int error() const;
  // Not one of the addresses it gave took a connection: the answers they came from are
  // forgotten, if they are still the ones kept, and the next lookup asks again.
  void forget_failed() const;

 private:
  const std::string host_;
  // The families' resolutions, IPv6's first; none for a family not asked for.
  const TunelarkHostResolutions families_;
  // Which of them addresses() took the answer of.
  std::array<bool, 2> given_{};
};
