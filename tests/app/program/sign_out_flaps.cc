#include "tests/app/program/sign_out_flaps.h"

#include <algorithm>
#include <vector>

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

size_t asked(ProgramWorld &world, const char *operation) {
  return world.playback().requests_of(operation).size();
}

}  // namespace

FlapCount flap_sign_outs(ProgramWorld &world, IcdProcess &icd, int times) {
  FlapCount count;
  if (world.link() == nullptr) {
    count.failure = "the service is not behind a link";
    return count;
  }
  const size_t ends_before = asked(world, "endPlaybackSession");
  for (int i = 0; i < times; i++) {
    const std::string step = std::to_string(i + 1);
    const size_t mark = world.position_notices();
    if (!world.queue_shown() || !world.play() || !world.counted_a_second(mark)) {
      count.failure = "play " + step + " did not start";
      break;
    }
    const size_t ended = asked(world, "endPlaybackSession");
    const size_t sign_ins = asked(world, "getAccountProperties");
    const size_t reports = asked(world, "logMeteringInfo");
    const unsigned links = world.link()->connection_count();
    const unsigned taken = world.playback().service().connection_count();
    icd.down();
    // Back as the sign-out's first connection (its play's report) reaches the link: still to be
    // made and its TLS handshake done when the program hears of the network's return.
    if (!eventually([&] { return world.link()->connection_count() > links; }, 30s)) {
      count.failure = "sign-out " + step + " opened no connection";
      break;
    }
    icd.up();
    count.plays++;
    // The sign-in is seen at the service: the window may still show the last one's rows, and a
    // play asked for before the queue is back has nothing to play.
    if (!eventually([&] { return asked(world, "endPlaybackSession") > ended; }, 30s) ||
        !eventually([&] { return asked(world, "getAccountProperties") > sign_ins; }, 30s)) {
      count.failure = "sign-out " + step + " did not end its session, or no sign-in followed";
      break;
    }
    // The sign-out's first connection, the one the service took first after the loss.
    const std::vector<HttpRequest> sent = world.playback().requests_of("logMeteringInfo");
    if (sent.size() > reports && sent[reports].connection != taken + 1)
      count.reports_moved++;
  }
  // Whatever the program still had to send has gone once it has ended.
  world.call_program("uninstall", true);
  count.exit_status = world.wait_exit(60s);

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
