#include "tests/app/program/sign_out_flaps.h"

#include <algorithm>
#include <thread>

namespace tunelark::test {
namespace {

using namespace std::chrono_literals;

// The play reports and the sessions' ends, in the order they came (see FlapCount::order).
std::string reports_and_ends(ProgramWorld &world) {
  std::string order;
  for (const HttpRequest &request : world.playback().service().requests()) {
    const std::string operation = request.soap_operation();
    if (operation == "logMeteringInfo" || operation == "endPlaybackSession")
      order += operation == "logMeteringInfo" ? 'r' : 'e';
  }
  return order;
}

size_t ends(ProgramWorld &world) {
  return world.playback().requests_of("endPlaybackSession").size();
}

}  // namespace

FlapCount flap_sign_outs(ProgramWorld &world, IcdProcess &icd, int times) {
  FlapCount count;
  const size_t ends_before = ends(world);
  for (int i = 0; i < times; i++) {
    const std::string step = std::to_string(i + 1);
    if (!world.queue_shown() || !world.play()) {
      count.failure = "play " + step + " did not start";
      break;
    }
    std::this_thread::sleep_for(4s);  // long enough for the play to count
    const size_t ended = ends(world);
    icd.down();
    icd.up();
    count.plays++;
    if (!eventually([&] { return ends(world) > ended; }, 30s) || !world.signed_in()) {
      count.failure = "sign-out " + step + " did not end its session, or no sign-in followed";
      break;
    }
  }
  // A report of the last session may still be on its way.
  std::this_thread::sleep_for(1s);

  // A report counts for the session whose end comes next; one after the last end, or a second
  // one before an end, came late.
  const std::string order = reports_and_ends(world);
  size_t skip = 0;
  for (size_t seen = 0; seen < ends_before; skip++)
    seen += order[skip] == 'e';
  count.order = order.substr(skip);
  int reports = 0, in_session = 0;
  for (char c : count.order) {
    if (c == 'r') {
      reports++;
      in_session++;
    } else {
      count.late += std::max(0, in_session - 1);
      in_session = 0;
    }
  }
  count.late += in_session;
  count.reports_lost = std::max(0, count.plays - reports);
  return count;
}

}  // namespace tunelark::test
