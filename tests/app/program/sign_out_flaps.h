// Sign-outs by a network that goes and comes back at once while a track plays, counted at the
// service: for the whole-program test and the edges benchmark.
#pragma once

#include <chrono>
#include <string>

#include "tests/app/program/program_world.h"
#include "tests/support/icd/icd_process.h"

namespace tunelark::test {

// What the service heard of the plays.
struct FlapCount {
  int plays = 0;         // plays that a sign-out stopped
  int reports_lost = 0;  // plays that no report came for
  int late = 0;          // reports that came after their session's end
  // Reports that did not come on the sign-out's first connection: the network's return ended the
  // connection the report had opened after the loss, and it went again on another.
  int reports_moved = 0;
  std::string order;     // the play reports (r) and the sessions' ends (e), in the order they came
  std::string failure;   // the step that did not come, if one did not
  int exit_status = 0;   // the program's at its quit, as ProgramWorld::wait_exit gives it
};

// The round trip of the link in front of the service (ProgramWorld::prepare_service): a new
// connection carries nothing for one round trip and its TLS handshake takes another, as on the
// users' networks.
inline constexpr std::chrono::milliseconds kFlapRoundTrip{100};

// With the program signed in (world.signed_in()) and the service behind a link of
// kFlapRoundTrip, `times` times: plays the queue's track until the play counts a second, has
// the stand-in take the network down and bring it up as soon as the sign-out's first connection
// (the play's report) reaches the link, and waits for the session's end and the sign-in after
// it. Stops at the first step that does not come, and names it; then has the applet quit the
// program, waits for its end and counts.
FlapCount flap_sign_outs(ProgramWorld &world, IcdProcess &icd, int times);

}  // namespace tunelark::test
