// How the client's contexts open, test, write to and close their connections: the runtime
// callbacks that every context of a client shares. Internal to the client library.
#pragma once

struct soap;

// Installs the callbacks on the client's first context; copies made from it afterwards take them
// along. Main thread, while the client is made.
//
// - open: the runtime's connect, then the server's certificate checked against the host; fails
//   at once on an aborted context; the new socket is handed to the context's TunelarkSoap, so
//   that abort() can shut it down from another thread.
// - poll: whether a kept connection may carry the next call.
// - close: frees the TLS state and closes the socket without waiting for the peer: a close_notify
//   is sent only if the socket takes it at once, and the peer's is never awaited (the runtime
//   waits up to 5 s for it, which a dead connection never sends).
// - send and receive: with SIGPIPE held back on the calling thread, so that a connection the peer
//   reset fails its call instead of ending the process (a TLS read may write too); the open, the
//   poll and the close do the same.
void tunelark_connection_install(struct soap *soap);
