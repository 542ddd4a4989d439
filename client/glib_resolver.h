// GLib's default resolver answered from the process's kept names (name_cache.h), so that the
// base stream's network source (souphttpsrc: libsoup resolves through GLib's default resolver)
// asks the name service no more than the client's own connections do.
#pragma once

// Makes a resolver that answers name lookups (with or without address family flags) from the
// kept names GLib's default, once per process; every other lookup (of an address, a service, a
// record) goes to the default it replaces. A lookup waits for the resolution under way, joined,
// and leaves it behind when its cancellable is cancelled. Any thread; before the first pipeline
// (tunelark_init does it).
void tunelark_glib_resolver_install();
