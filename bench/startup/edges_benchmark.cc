// The edges of a poor network, against a service that holds its answer (the whole program's
// calls get a byte a second, the wizard's check nothing), and a quit in the program's first
// seconds, a quit while a host name is never resolved, a quit while a track start's connections
// wait in their TLS handshakes, calls to a start-up that fails, and a network that goes and comes
// back at once. Six lines, each figure the median of three runs but for startup-fail-calls (the
// worst of three) and flap (a count of play reports):
//   edges signout_stall_ms=... account_check_stall_ms=... quit_during_call_ms=... quit_under_note_ms=...
// signout_stall_ms        the whole program plays a track, the network goes and the service holds
//                         the sign-out's session end: the longest the program's main loop kept the
//                         window probe's 10 ms timer waiting (the 10 ms included), over the second
//                         of the disconnection and the two after it
// account_check_stall_ms  the account wizard in this process, the service holding its check: the
//                         longest gap between runs of a 1 ms timer over the second after Next
// quit_during_call_ms     from the applet's "uninstall" to the program's end (its main has
//                         returned: the window probe's "ended" line), with the sign-out's session
//                         end held, or with a browse page held: the slower of the two
// quit_under_note_ms      the same while the "Cannot reach Tunelark" note waits for an answer
//   quit-early after_s=1 ms=... after_s=2 ms=... after_s=3 ms=...
// ms                      from the applet's "uninstall", given 1, 2 and 3 s after the program's
//                         start (nothing held), to the program's end; its skin a copy with each
//                         image four times as wide and as high, slow to decode: a quit during
//                         start-up, or soon after it
//   quit-resolving ms=...
// ms                      from the applet's "uninstall" to the program's end while a search's
//                         host name is being resolved and the name service never answers
//   startup-fail-calls answered=... of=5 worst_ms=...
// answered                the service settings give no client (a developer key that is not one)
//                         and start-up's note waits for the user: of five calls from the applet
//                         made at once, the fewest that a run's program answered (an error) within
//                         10 s
// worst_ms                the longest a call of any run waited for its answer (10000 for one
//                         never answered)
//   flap reports_lost=... late=...
// reports_lost            the whole program signed out ten times by a network that goes and comes
//                         back at once while a track plays (the stand-in's down, and its up as
//                         the sign-out's first connection reaches the link of 100 ms round trip
//                         in front of the service): the plays that no report reached the service
//                         for
// late                    the reports that reached it after their session's end
//   quit-track-start-handshake held=... ms=...
// held                    the connections of a track start held in their TLS handshakes when
//                         the quit is asked: its base stream's, its range copies' not yet given
//                         up and the now-playing picture's
// ms                      from the applet's "uninstall" to the program's end meanwhile
// Aims: stalls of at most 100 ms, quits within 1000 ms, every call answered within 5000 ms, no
// report lost or late. It needs a HOME and session bus of its own and starts its own X server, as
// the tests do (docs/app.md).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "bench/stall_probe.h"
#include "tests/app/program/held_track_start.h"
#include "tests/app/program/program_world.h"
#include "tests/app/program/sign_out_flaps.h"
#include "tests/support/app/soap_text.h"
#include "tests/support/icd/icd_process.h"
#include "tests/support/silent_port.h"
#include "tests/support/unanswered_names.h"
#include "tests/ui/accounts/account_fixture.h"
#include "tests/ui/accounts/dialog_script.h"
#include "tests/ui/widgets/held_answer.h"
#include "ui/accounts.h"

namespace tunelark::test {
namespace {

using namespace std::chrono_literals;
using bench::median;
using bench::StallProbe;

constexpr int kRuns = 3;
constexpr auto kHold = 120s;

// From a quit asked at `asked` (real µs) to the moment the program was done, once its process
// has ended.
double ended_ms(ProgramWorld &world, gint64 asked) {
  EXPECT_EQ(world.wait_exit(60s), 0);
  return double(world.quit_took(asked)) / 1000.0;
}

// From the applet's "uninstall" to the program's end.
double quit_ms(ProgramWorld &world) {
  gint64 asked = g_get_real_time();
  world.call_program("uninstall", true);
  return ended_ms(world, asked);
}

struct SignOut {
  double stall_ms = -1, quit_ms = -1;
};

// Playing when the network goes, the session's end held: the stall, then the quit meanwhile.
SignOut sign_out_run() {
  ProgramWorld world;
  IcdProcess icd;
  world.prepare_service();
  world.start_peers();
  world.start();
  if (!world.signed_in() || !world.play()) {
    ADD_FAILURE() << "the track did not play";
    return {};
  }
  world.trickle("endPlaybackSession");
  gint64 went = g_get_real_time();
  icd.down();
  if (!eventually([&] { return world.asked("endPlaybackSession"); }, 30s)) {
    ADD_FAILURE() << "the session's end was not asked for";
    return {};
  }
  std::this_thread::sleep_for(2s);
  gint64 until = g_get_real_time();
  std::this_thread::sleep_for(200ms);  // the probe reports every 50 ms
  SignOut run;
  run.stall_ms = double(world.longest_stall(went, until)) / 1000.0;
  run.quit_ms = quit_ms(world);
  return run;
}

// A browse page held when the applet says "uninstall".
double browse_quit_run() {
  ProgramWorld world;
  IcdProcess icd;
  world.prepare_service();
  world.trickle("getRootGenre");
  world.start_peers();
  world.start({{"TUNELARK_PROBE_TAP", "Music guide"}});
  if (!eventually([&] { return world.asked("getRootGenre"); }, 60s) ||
      !eventually([&] { return world.name_owned(); }, 10s)) {
    ADD_FAILURE() << "the browse page was not asked for";
    return -1;
  }
  return quit_ms(world);
}

// "uninstall" while the sign-in's note waits for an answer.
double note_quit_run() {
  ProgramWorld world;
  IcdProcess icd;
  world.prepare_service();
  world.playback().service().on_operation("getAccountProperties", soap_fault("SOAP-ENV:Server", "down"));
  world.start_peers();
  world.start();
  if (!eventually([&] { return world.shows_note("Cannot reach Tunelark"); }, 60s)) {
    ADD_FAILURE() << "no note";
    return -1;
  }
  return quit_ms(world);
}

// "uninstall" while a search's host name is being resolved, never to be answered.
double resolving_quit_run() {
  ProgramWorld world;
  IcdProcess icd;
  world.prepare_service();
  world.set_catalogue_url(std::string("https://search.") + kUnansweredDomain);
  world.start_peers();
  world.start_search(world.unanswered_names());
  if (!eventually([&] { return world.resolving(); }, 60s) || !eventually([&] { return world.name_owned(); }, 10s)) {
    ADD_FAILURE() << "the search's name was not asked for";
    return -1;
  }
  return quit_ms(world);
}

// "uninstall" `after` the start, the skin `skin`.
double quit_early_run(const std::string &skin, std::chrono::seconds after) {
  ProgramWorld world;
  IcdProcess icd;
  world.prepare_service();
  world.start_peers();
  gint64 asked = world.start_and_quit({{"TUNELARK_SKIN_DIR", skin}}, after);
  if (asked == 0) {
    ADD_FAILURE() << "the program's bus name was not owned";
    return -1;
  }
  return ended_ms(world, asked);
}

struct HeldStartQuit {
  double held = -1, ms = -1;
};

// "uninstall" while a track's start waits for its base stream, whose TLS handshake is never
// answered, as are its range copies' and the now-playing picture's (held_track_start.h).
HeldStartQuit track_start_quit_run() {
  ProgramWorld world;
  IcdProcess icd;
  SilentPort media(SilentPort::Stage::handshake);
  if (const std::string failure = start_held_track(world, media); !failure.empty()) {
    ADD_FAILURE() << failure;
    return {};
  }
  HeldStartQuit run;
  run.held = double(world.playback().service().held_connections() + media.callers());
  run.ms = quit_ms(world);
  return run;
}

class EdgesBenchmark : public AccountDialogTest {
 protected:
  // The wizard's Next while the service holds the check.
  double account_check_stall() {
    HeldAnswer held(kHold);
    service_.service().on_operation("getAccountProperties", [&held](const HttpRequest &) {
      return held.answer(soap_response(response_body(kAccountUrn, "getAccountProperties", "<r/>")));
    });
    double stall = -1;
    {
      DialogScript script({
          [](GtkWidget *dialog) { tap(find_button(dialog, "plovan_acw_normal_account")); },
          [&](GtkWidget *dialog) {
            std::vector<GtkWidget *> entries = find_all(dialog, GTK_TYPE_ENTRY);
            gtk_entry_set_text(GTK_ENTRY(entries.at(1)), "secret");
            gtk_entry_set_text(GTK_ENTRY(entries.at(0)), "bob");
            StallProbe probe;
            g_signal_emit_by_name(find_button(dialog, "plovan_acw_next"), "clicked");
            gtk_test::spin_until([] { return false; }, 1000);
            stall = probe.longest_ms();
            EXPECT_TRUE(held.holding());
            g_signal_emit_by_name(find_button(dialog, "plovan_acw_cancel"), "clicked");
          },
      });
      account_wizard_create_account(&widgets_, nullptr, FALSE);
    }
    held.release();
    return stall;
  }
};

TEST_F(EdgesBenchmark, HeldAnswers) {
  std::vector<double> check_stalls, signout_stalls, call_quits, note_quits;
  for (int run = 0; run < kRuns; ++run)
    check_stalls.push_back(account_check_stall());
  for (int run = 0; run < kRuns; ++run) {
    SignOut sign_out = sign_out_run();
    signout_stalls.push_back(sign_out.stall_ms);
    call_quits.push_back(std::max(sign_out.quit_ms, browse_quit_run()));
    note_quits.push_back(note_quit_run());
  }
  std::printf(
      "edges signout_stall_ms=%.1f account_check_stall_ms=%.1f quit_during_call_ms=%.1f quit_under_note_ms=%.1f\n",
      median(signout_stalls), median(check_stalls), median(call_quits), median(note_quits));
}

TEST_F(EdgesBenchmark, QuitResolving) {
  std::vector<double> quits;
  for (int run = 0; run < kRuns; ++run)
    quits.push_back(resolving_quit_run());
  std::printf("quit-resolving ms=%.1f\n", median(quits));
}

TEST_F(EdgesBenchmark, QuitEarly) {
  TempDir skins;
  const std::string skin = make_large_skin(skins.path().string(), 4);
  constexpr int kSeconds[] = {1, 2, 3};
  std::vector<double> quits[std::size(kSeconds)];
  for (int run = 0; run < kRuns; ++run)
    for (size_t i = 0; i < std::size(kSeconds); ++i)
      quits[i].push_back(quit_early_run(skin, std::chrono::seconds(kSeconds[i])));
  std::printf("quit-early");
  for (size_t i = 0; i < std::size(kSeconds); ++i)
    std::printf(" after_s=%d ms=%.1f", kSeconds[i], median(quits[i]));
  std::printf("\n");
}

TEST_F(EdgesBenchmark, StartUpFailCalls) {
  constexpr int kCalls = 5;
  int fewest = kCalls;
  double worst = 0;
  for (int run = 0; run < kRuns; ++run) {
    ProgramWorld world;
    world.prepare_service();
    world.set_setting("service/developer_key", kNotADeveloperKey);
    world.start_peers();
    world.start();
    constexpr auto kBound = 10s;
    std::vector<double> waited = world.calls_under_note(kStartUpErrorNote, kCalls, kBound);
    fewest = std::min(fewest, static_cast<int>(std::ranges::count_if(waited, [](double ms) { return ms >= 0; })));
    if (waited.size() < static_cast<size_t>(kCalls))
      ADD_FAILURE() << "no note";
    for (double ms : waited)
      worst = std::max(worst, ms >= 0 ? ms : std::chrono::duration<double, std::milli>(kBound).count());
    world.call_program("uninstall", true);
    EXPECT_EQ(world.wait_exit(60s), 255);
  }
  std::printf("startup-fail-calls answered=%d of=%d worst_ms=%.1f\n", fewest, kCalls, worst);
}

TEST_F(EdgesBenchmark, Flaps) {
  ProgramWorld world;
  IcdProcess icd;
  world.prepare_service(20.0, kFlapRoundTrip);
  world.start_peers();
  world.start();
  ASSERT_TRUE(world.signed_in());
  const FlapCount count = flap_sign_outs(world, icd, 10);
  EXPECT_EQ(count.failure, "");
  EXPECT_EQ(count.exit_status, 0);
  std::printf("flap reports_lost=%d late=%d\n", count.reports_lost, count.late);
}

TEST_F(EdgesBenchmark, QuitDuringTrackStart) {
  std::vector<double> held, quits;
  for (int run = 0; run < kRuns; ++run) {
    const HeldStartQuit quit = track_start_quit_run();
    held.push_back(quit.held);
    quits.push_back(quit.ms);
  }
  std::printf("quit-track-start-handshake held=%.0f ms=%.1f\n", median(held), median(quits));
}

}  // namespace
}  // namespace tunelark::test
