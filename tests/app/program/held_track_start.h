// A track start whose new connections are never answered, for the whole-program test and the
// edges benchmark. The program signs in; then the service closes its idle connections and, of
// the new ones, serves the next and holds the rest (FakeService::hold_new_connections), and the
// saved queue's track, with a picture at the service and its media address at a port that never
// answers a TLS handshake (a SilentPort), is played. The session's calls go on the one served;
// the play's base stream (the network source's own HTTP stack) stays in its TLS handshake, its
// range copies stay in theirs until the session's context has asked their ranges itself, and the
// now-playing picture (libcurl), whose way is not the base stream's (the service's host, not the
// media's), goes at once and is held as well.
#pragma once

#include <string>

#include "tests/app/program/program_world.h"
#include "tests/support/silent_port.h"

namespace tunelark::test {

// Prepares the service, the media address at `media`, starts the program, waits for the sign-in,
// holds new connections and plays; returns once the base stream is held (before the start's
// deadline). The step that did not come, or empty.
std::string start_held_track(ProgramWorld &world, const SilentPort &media);

}  // namespace tunelark::test
