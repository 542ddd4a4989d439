// A network of the test program's own, in which a path can die as a real one does: linked into a
// test program (tunelark_test_private_network), the library moves the process into a user and a
// network namespace of its own before main, while it has one thread (the kernel refuses a
// threaded process a user namespace), with only its loopback, up. The process keeps its user and
// group ids there, and every capability inside its namespaces, so that it sets a packet filter
// on its own network itself with nftables (libnftables: no command, whose exec would drop the
// capabilities of a user other than root). Every process the test starts shares that network;
// a bus or a display whose address is a path stays reachable.
#pragma once

#include <cstdint>
#include <string>

#include "tests/support/link_proxy.h"

namespace tunelark::test {

// Whether the program runs in a network of its own; when it does not, why (the kernel refused a
// user namespace), for the failure a test reports.
bool in_private_network();
std::string private_network_refusal();

// From now on every packet of the TCP connections between loopback ports `a` and `b` is dropped
// as it comes in, either way: nothing of it is acknowledged, nothing answers and nothing closes,
// as on a path that an address change, a lost NAT mapping or a new access point killed. False
// (with the filter's words in `error`) when the filter could not be set. Any thread.
bool drop_packets_between(std::uint16_t a, std::uint16_t b, std::string *error = nullptr);

// Every link `proxy` has open now dies so (its client's connections to the proxy); the proxy
// itself relays on. New connections are not touched. Returns how many; -1 when a filter could
// not be set.
int black_hole_links(const LinkProxy &proxy);

// From now on every TCP packet to or from `address` (numeric, IPv4 or IPv6) at `port` is dropped
// as it comes in, new connections' too: a connect there is never answered, as for an address
// whose route goes nowhere (a provider's broken IPv6, a node that is down). False (with the
// filter's words in `error`) when the filter could not be set. Any thread.
bool drop_packets_of(const std::string &address, std::uint16_t port, std::string *error = nullptr);

// Every packet dropped so far passes again from now on (the path came back): what a sender's
// kernel still retransmits then arrives. Any thread.
void pass_dropped_packets();

}  // namespace tunelark::test
