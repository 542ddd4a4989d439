// How the client's contexts open, test, write to and close their connections: the runtime
// callbacks that every context of a client shares. Internal to the client library.
#pragma once

#include "client/connection_pool.h"

struct soap;

// Installs the callbacks on the client's first context; copies made from it afterwards take them
// along. Main thread, while the client is made.
//
// - open: a connection of our own making rather than the runtime's, so that every stage of it can
//   be ended: the socket is handed to the client's connection pool as it is made, before the
//   connect, the proxy's tunnel and the TLS handshake, each of which waits in poll() on it within
//   the connect time-out; abort and a connectivity change shut it down, which ends the wait at
//   once. A host name is resolved first, each address family on a thread of its own (resolver.h),
//   once per host and family for every call of the client (the pool's name_cache.h), waited for
//   in the same way but within the call's whole bound (transfer_timeout), and left behind when
//   the wait ends; the connect goes on with the first family answered (host_lookup.h), the
//   host's addresses taking turns (RFC 8305 section 5: the next begins 250 ms after the last,
//   or when it failed, the earlier still running; the first connected wins, on a socket of its
//   own that the pool knows from its creation), and the connect time-out counts from the
//   connect. The server's certificate is verified against
//   the CA and checked against the host; a TLS session the pool keeps for the service end is
//   offered, once. A connect the way turned away is told to the pool with the moment it began
//   (TunelarkConnectionPool::note_refused); a use whose connections are extra ones
//   (TunelarkSoap::extra) opens none while the pool says the way refuses them, and a call its
//   owner gave up (TunelarkSoap::give_up) opens none and teaches nothing.
// - poll: whether a kept connection may carry the next call.
// - close: frees the TLS state and closes the socket without waiting for the peer: a close_notify
//   is sent only if the socket takes it at once, and the peer's is never awaited (the runtime
//   waits up to 5 s for it, which a dead connection never sends). A connection whose peer has
//   not acknowledged all that was written on it is reset instead, with no close_notify, so that
//   the kernel never delivers a failed call's request later.
// - send and receive: with SIGPIPE held back on the calling thread, so that a connection the peer
//   reset fails its call instead of ending the process (a TLS read may write too); the open, the
//   poll and the close do the same. The first bytes a call receives are told to its owner
//   (TunelarkSoap::note_answer): its answer has begun, and its connection answers.
void tunelark_connection_install(struct soap *soap);

// The key of the connection that the context's endpoint and proxy call for.
TunelarkConnectionKey tunelark_connection_key(const struct soap *soap);

// Whether a kept connection may carry the next call: nothing to read on it but TLS records that
// hold no data (with TLS 1.3 the server's session tickets come after the handshake). Any thread
// that holds the connection.
bool tunelark_connection_usable(const TunelarkConnection &connection);

// Frees the connection's TLS state without waiting for the peer (see close above); the socket
// stays open. Any thread that holds the connection.
void tunelark_tls_close_without_waiting(TunelarkConnection &connection);
