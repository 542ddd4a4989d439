// Sign-outs by a network that goes and comes back at once while a track plays, counted at the
// service: for the whole-program test and the edges benchmark.
#pragma once

#include <string>

#include "tests/app/program/program_world.h"
#include "tests/support/icd/icd_process.h"

namespace tunelark::test {

// What the service heard of the plays.
struct FlapCount {
  int plays = 0;         // plays that a sign-out stopped
  int reports_lost = 0;  // plays that no report came for
  int late = 0;          // reports that came after their session's end
  std::string order;     // the play reports (r) and the sessions' ends (e), in the order they came
  std::string failure;   // the step that did not come, if one did not
};

// With the program signed in (world.signed_in()), `times` times: plays the queue's track long
// enough for the play to count, has the stand-in take the network down and bring it up back to
// back, and waits for the session's end and the sign-in after it. Stops at the first step that
// does not come, and names it.
FlapCount flap_sign_outs(ProgramWorld &world, IcdProcess &icd, int times);

}  // namespace tunelark::test
