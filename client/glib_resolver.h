// GLib's default resolver answered from the process's kept names (name_cache.h), so that the
// base stream's network source (souphttpsrc: libsoup resolves through GLib's default resolver)
// asks the name service no more than the client's own connections do.
#pragma once

// Makes a resolver that answers name lookups from the kept names GLib's default, once per process:
// a lookup of IPv4 or IPv6 addresses alone from that family's resolution, as GLib's own connect
// asks them (apart, going on with the first answered), and one of both families as the client's
// connections take them (host_lookup.h); every other lookup (of an address, a service, a record)
// goes to the default it replaces. A lookup waits for the resolutions under way, joined, and
// leaves them behind when its cancellable is cancelled. A failure is the name service's: a
// temporary one stays temporary. Any thread; before the first pipeline (tunelark_init does it).
void tunelark_glib_resolver_install();
