// The whole program (program_world.h) against a service that holds an answer, sending it a byte
// a second so that only the call's own 20-s bound would end it: a sign-out whose session end is
// held, and the first start's wizard whose check is held, leave the window served (a key, the
// probe's timer, the applet's calls); quitting ends the process long before that bound, whichever
// call is held, also while a search's connection cannot open or its host name is never resolved,
// while a track start's connections wait in their TLS handshakes,
// and under a note that nobody answers; the network's return signs in again without waiting for a
// held page; a FIFO among the skin images is a missing image, not a hang; a Review tapped behind
// an earlier album's held review shows its own album's review, its call going out at once. The
// fixed bounds, measured, only tell a held call's bound apart (the window served, the sign-in,
// the quit); bench/startup's edges figures give the milliseconds.
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/app/program/held_track_start.h"
#include "tests/app/program/program_world.h"
#include "tests/support/app/soap_text.h"
#include "tests/support/http_response.h"
#include "tests/support/icd/icd_process.h"
#include "tests/support/silent_port.h"
#include "tests/support/unanswered_names.h"
#include "tests/ui/harness/gtk_harness.h"

// Last: X11 defines None and Bool, which the headers above use as names.
#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>

namespace tunelark::test {
namespace {

using namespace std::chrono_literals;

// Quitting ends within a second; here, whatever the machine's load, the program is done well
// before the held call's own 20-s bound.
constexpr auto kQuitBound = 10s;
// The process's end after that, with the test build's leak scan at exit: a bound against hangs.
constexpr auto kExitBound = 30s;
// A sound program signs in well within a second of the network's return; a loaded machine
// stretches that, never to the held call's 20-s bound.
constexpr auto kSignInBound = 10s;

// A sound program serves its window at once while a call is held; one that waited for the call
// would serve it only at the call's own 20-s bound. Measured, whatever the machine's load; the
// waits themselves give up after twice that.
constexpr auto kServedBound = 10s;

class HeldAnswers : public ::testing::Test {
 protected:
  // Whether `done` comes to hold within kServedBound of now.
  static testing::AssertionResult served(const std::function<bool()> &done) {
    const std::chrono::milliseconds took = time_until(done, 2 * kServedBound);
    if (took < kServedBound)
      return testing::AssertionSuccess();
    if (took == std::chrono::milliseconds::max())
      return testing::AssertionFailure() << "not within " << (2 * kServedBound).count() << " s";
    return testing::AssertionFailure() << "after " << took.count() << " ms";
  }
  // The applet's get_transport_state is answered.
  testing::AssertionResult answers_calls() {
    auto state = world_.call_program("get_transport_state");
    testing::AssertionResult answered = served([&] { return state->done.load(); });
    if (answered && !state->error.empty())
      return testing::AssertionFailure() << "answered with " << state->error;
    return answered;
  }
  // A key pressed over the program's window (full screen at the origin) reaches it.
  testing::AssertionResult takes_a_key() {
    gint64 before = g_get_real_time();
    Display *display = gdk_x11_get_default_xdisplay();
    XTestFakeMotionEvent(display, -1, 400, 240, CurrentTime);
    XSync(display, False);
    gtk_test::key_tap(GDK_Down);
    return served([&] {
      for (gint64 time : world_.key_times())
        if (time >= before)
          return true;
      return false;
    });
  }
  // The probe's timer runs in a second after the one of `since` (real µs).
  testing::AssertionResult ticks_after(gint64 since) {
    return served(
        [&] { return world_.longest_stall(since + G_USEC_PER_SEC, g_get_real_time() + G_USEC_PER_SEC) >= 0; });
  }

  // Quits from the applet: the exit status, -1000 when the process still ran after its bound;
  // the program itself was done within the quit's.
  int uninstall() {
    gint64 asked = g_get_real_time();
    world_.call_program("uninstall", true);
    int status = world_.wait_exit(kExitBound);
    gint64 took = world_.quit_took(asked);
    EXPECT_TRUE(took >= 0 && took < std::chrono::microseconds(kQuitBound).count())
        << "done " << took / 1000 << " ms after the quit was asked";
    return status;
  }

  ProgramWorld world_;
};

// The network goes while a track plays: the member is signed out at once, the session's end
// waits on the service off the main loop, and quitting meanwhile does not wait for it either.
TEST_F(HeldAnswers, ASignOutWhoseSessionEndIsHeldLeavesTheWindowServed) {
  IcdProcess icd;
  world_.prepare_service();
  world_.trickle("endPlaybackSession");
  world_.start_peers();
  world_.start();
  ASSERT_TRUE(world_.signed_in());
  ASSERT_TRUE(eventually([&] { return world_.name_owned(); }, 10s));
  ASSERT_TRUE(world_.play());

  icd.down();
  ASSERT_TRUE(eventually([&] { return world_.asked("endPlaybackSession"); }, 30s));
  gint64 held_since = g_get_real_time();
  EXPECT_TRUE(answers_calls());
  EXPECT_TRUE(takes_a_key());
  EXPECT_TRUE(ticks_after(held_since));
  // The service's entry left the list meanwhile.
  EXPECT_TRUE(eventually([&] { return !world_.list_shows(6, "Music guide"); }, 10s));

  EXPECT_EQ(uninstall(), 0);
}

// The first start: the wizard's check of the typed account is held, and the window stays served;
// quitting meanwhile ends the process without the answer.
TEST_F(HeldAnswers, TheWizardsHeldCheckLeavesTheWindowServedAndQuitEndsIt) {
  IcdProcess icd;
  world_.prepare_service();
  world_.forget_account();
  world_.trickle("getAccountProperties");
  world_.start_peers();
  world_.start({{"TUNELARK_PROBE_TYPE", "member|secret"}, {"TUNELARK_PROBE_PRESS", "I have a Tunelark account|Next"}});
  ASSERT_TRUE(eventually([&] { return world_.asked("getAccountProperties"); }, 60s));
  gint64 held_since = g_get_real_time();
  EXPECT_TRUE(answers_calls());
  EXPECT_TRUE(takes_a_key());
  EXPECT_TRUE(ticks_after(held_since));

  EXPECT_EQ(uninstall(), 0);
}

// Quitting while `operation` is held ends the process.
struct HeldCall {
  const char *name;
  const char *operation;
  // When the call comes: during start-up, once a track is played, or at quit (a track played
  // first: the sign-out then ends its session).
  enum When { start, play, quit } when;
  const char *tap;  // a list row tapped, NULL for none
};

class QuitWhileHeld : public HeldAnswers, public ::testing::WithParamInterface<HeldCall> {};

TEST_P(QuitWhileHeld, EndsTheProgramWithoutTheAnswer) {
  const HeldCall &call = GetParam();
  IcdProcess icd;
  world_.prepare_service();
  if (call.when != HeldCall::quit)
    world_.trickle(call.operation);
  world_.start_peers();
  world_.start(call.tap != nullptr ? EnvVars{{"TUNELARK_PROBE_TAP", call.tap}} : EnvVars{});
  ASSERT_TRUE(eventually([&] { return world_.name_owned(); }, 60s));
  if (call.when == HeldCall::play) {
    ASSERT_TRUE(world_.signed_in());
    world_.call_program("play", true);
  } else if (call.when == HeldCall::quit) {
    ASSERT_TRUE(world_.signed_in());
    size_t mark = world_.position_notices();
    ASSERT_TRUE(world_.play());
    ASSERT_TRUE(world_.counted_a_second(mark));  // long enough for a play to report
    world_.trickle(call.operation);
  }
  if (call.when != HeldCall::quit) {
    ASSERT_TRUE(eventually([&] { return world_.asked(call.operation); }, 60s));
  }

  EXPECT_EQ(uninstall(), 0);
  EXPECT_TRUE(world_.asked(call.operation));
  // A session's end held at quit loses no play report: the report goes first.
  if (call.when == HeldCall::quit) {
    EXPECT_EQ(world_.playback().requests_of("logMeteringInfo").size(), 1u);
  }
}

const HeldCall kHeldCalls[] = {
    {"SignIn", "getAccountProperties", HeldCall::start, nullptr},
    {"BrowsePage", "getRootGenre", HeldCall::start, "Music guide"},
    {"TrackDetails", "getTrack", HeldCall::start, nullptr},
    {"TrackStart", "startPlaybackSession", HeldCall::play, nullptr},
    {"SessionEnd", "endPlaybackSession", HeldCall::quit, nullptr},
};

INSTANTIATE_TEST_SUITE_P(Calls, QuitWhileHeld, ::testing::ValuesIn(kHeldCalls),
                         [](const ::testing::TestParamInfo<HeldCall> &info) { return info.param.name; });

// Quitting while a search's connection is being opened to a host that never lets it open: the
// host drops its SYNs (a full listening queue), or takes the connection and never answers the TLS
// hello. The search's own bound for that is 34 s; quitting waits for none of it.
struct HeldOpening {
  const char *name;
  SilentPort::Stage stage;
};

class QuitWhileASearchConnects : public HeldAnswers, public ::testing::WithParamInterface<HeldOpening> {};

TEST_P(QuitWhileASearchConnects, EndsTheProgramWithoutTheConnection) {
  IcdProcess icd;
  SilentPort silent(GetParam().stage);
  world_.prepare_service();
  world_.set_catalogue_url("https://127.0.0.1:" + std::to_string(silent.port()));
  world_.start_peers();
  world_.start_search();
  ASSERT_TRUE(eventually([&] { return silent.callers() > 0; }, 60s));
  ASSERT_TRUE(eventually([&] { return world_.name_owned(); }, 10s));

  EXPECT_EQ(uninstall(), 0);
}

const HeldOpening kHeldOpenings[] = {
    {"SynsDropped", SilentPort::Stage::connect},
    {"HandshakeUnanswered", SilentPort::Stage::handshake},
};

INSTANTIATE_TEST_SUITE_P(Stages, QuitWhileASearchConnects, ::testing::ValuesIn(kHeldOpenings),
                         [](const ::testing::TestParamInfo<HeldOpening> &info) { return info.param.name; });

// Quitting while a track starts and the service never answers the TLS handshakes of the
// connections the start opens: its range copies' (the client's pool) and its base stream's (the
// network source's own stack); the now-playing picture waits for the base stream meanwhile.
TEST_F(HeldAnswers, QuitWhileATrackStartsConnectionsAreHeldEndsTheProgram) {
  IcdProcess icd;
  SilentPort media(SilentPort::Stage::handshake);
  ASSERT_EQ(start_held_track(world_, media), "");

  EXPECT_EQ(uninstall(), 0);
}

// Quitting while the search's host name is being resolved, and the name service never answers:
// the resolution cannot be ended, and quitting leaves it behind.
TEST_F(HeldAnswers, QuitWhileASearchsNameIsResolvedEndsTheProgram) {
  IcdProcess icd;
  world_.prepare_service();
  world_.set_catalogue_url(std::string("https://search.") + kUnansweredDomain);
  world_.start_peers();
  world_.start_search(world_.unanswered_names());
  ASSERT_TRUE(eventually([&] { return world_.resolving(); }, 60s));
  ASSERT_TRUE(eventually([&] { return world_.name_owned(); }, 10s));

  EXPECT_EQ(uninstall(), 0);
}

// The network goes and comes back while a page's call is held, which only its own 20-s bound
// would end: the change ends the call, which could not be answered on the old network, so the
// sign-in after the return waits for nothing.
TEST_F(HeldAnswers, TheNetworksReturnSignsInAgainWithoutWaitingForAHeldPage) {
  IcdProcess icd;
  world_.prepare_service();
  world_.trickle("getRootGenre");
  world_.start_peers();
  world_.start({{"TUNELARK_PROBE_TAP", "Music guide"}});
  ASSERT_TRUE(eventually([&] { return world_.asked("getRootGenre"); }, 60s));

  icd.down();
  // Signed out: the service's rows left the list.
  ASSERT_TRUE(eventually([&] { return !world_.list_shows(6, "Music guide"); }, 30s));
  const auto returned = std::chrono::steady_clock::now();
  icd.up();
  // The sign-in's first call.
  std::optional<std::chrono::steady_clock::time_point> asked_at;
  ASSERT_TRUE(eventually(
      [&] {
        for (const HttpRequest &request : world_.playback().requests_of("getAccountProperties"))
          if (request.received >= returned)
            asked_at = request.received;
        return asked_at.has_value();
      },
      60s));
  EXPECT_LT(*asked_at - returned, kSignInBound);
  EXPECT_TRUE(world_.signed_in());

  EXPECT_EQ(uninstall(), 0);
}

// A note that nobody answers ("Cannot reach Tunelark") does not hold the bus's "uninstall".
TEST_F(HeldAnswers, UninstallUnderANoteEndsTheProgram) {
  IcdProcess icd;
  world_.prepare_service();
  // A bare server fault: the sign-in could not reach the service.
  world_.playback().service().on_operation("getAccountProperties", soap_fault("SOAP-ENV:Server", "down"));
  world_.start_peers();
  world_.start();
  ASSERT_TRUE(eventually([&] { return world_.shows_note("Cannot reach Tunelark"); }, 60s));
  EXPECT_EQ(uninstall(), 0);
}

// A finger's tap at (x, y) on the screen, which the program's window covers from its origin.
void tap(int x, int y) {
  Display *display = gdk_x11_get_default_xdisplay();
  XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
  XTestFakeButtonEvent(display, 1, True, CurrentTime);
  XTestFakeButtonEvent(display, 1, False, CurrentTime);
  XSync(display, False);
}

// On screen: the album strip button of the now-playing view and of the album view, the
// next-track button and the album page's Review button.
constexpr int kAlbumStripFromPlaying[] = {776, 247}, kAlbumStripFromAlbum[] = {23, 247};
constexpr int kNextTrack[] = {721, 419}, kReview[] = {167, 441};

// A review's answer by one author.
HttpResponse review_answer(const std::string &text) {
  return soap_response(
      response_body(kMetadataUrn, "getAlbumReview",
                    "<r SOAP-ENC:arrayType=\"ct:AlbumReviewMetadata[1]\"><item><author>Morwenna Hale</author>"
                    "<detail>" +
                        text + "</detail></item></r>"));
}

// Two albums in the saved queue: album A's track plays first, then album B's. The service gives
// each track's album and the album's details; the reviews are each test's.
class TwoAlbums {
 public:
  explicit TwoAlbums(ProgramWorld &world) : world_(world) {
    // Long enough that the first track still plays when the test moves on.
    world_.prepare_service(120.0);
    std::string queue = "0";
    for (const Track &track : tracks)
      queue += std::string("\n72\n") + track.title + "\n" + track.id;
    gconf_client_set_string(world_.gconf(), world_queue_key().c_str(), queue.c_str(), nullptr);
    gconf_client_suggest_sync(world_.gconf(), nullptr);
    service().on_operation("getTrack", [](const HttpRequest &request) {
      const Track &track = request.body.find(">Tra.2<") != std::string::npos ? tracks[1] : tracks[0];
      return soap_response(
          response_body(kMetadataUrn, "getTrack",
                        std::string("<r><trackId>") + track.id + "</trackId><name>" + track.title +
                            "</name><displayAlbumName>" + track.album +
                            "</displayAlbumName><displayArtistName>The Band</displayArtistName><artistId>ar1</artistId>"
                            "<playbackSeconds>185</playbackSeconds><albumMetadata><albumId>" +
                            track.album_id + "</albumId></albumMetadata></r>"));
    });
    service().on_operation(
        "getAlbum", soap_response(response_body(kMetadataUrn, "getAlbum",
                                                "<r><label>Harbour Records</label><releaseYear>1999</releaseYear>"
                                                "<trackMetadatas SOAP-ENC:arrayType=\"ct:LiteTrackMetadata[1]\">"
                                                "<item><trackId>Tra.1</trackId><name>Night Song</name></item>"
                                                "</trackMetadatas></r>")));
  }

  FakeService &service() { return world_.playback().service(); }

  // The program started, signed in and playing A's track.
  bool start() {
    world_.start_peers();
    world_.start();
    return world_.signed_in() && eventually([&] { return world_.name_owned(); }, 10s) && world_.play();
  }
  // The strip to the now-playing view: until it has slid in.
  bool now_playing() {
    tap(771, 247);
    return eventually([&] { return in_view(356); }, 30s);
  }
  // The now-playing view, album A's page once filled, its Review: until it was asked.
  bool review_a() {
    if (!now_playing())
      return false;
    tap(kAlbumStripFromPlaying[0], kAlbumStripFromPlaying[1]);
    if (!eventually([&] { return in_view(1109) && shown("Originally released: 1999"); }, 30s) || !shown("Album Aye"))
      return false;
    tap(kReview[0], kReview[1]);
    return eventually([&] { return !requests_of("alA").empty(); }, 30s);
  }
  // Back, the next track and album B's page, until it has slid in.
  bool open_b() {
    tap(kAlbumStripFromAlbum[0], kAlbumStripFromAlbum[1]);
    if (!eventually([&] { return in_view(356); }, 30s))
      return false;
    tap(kNextTrack[0], kNextTrack[1]);
    if (!eventually([&] { return shown("Day Song"); }, 30s))
      return false;
    tap(kAlbumStripFromPlaying[0], kAlbumStripFromPlaying[1]);
    return eventually([&] { return in_view(1109); }, 30s);
  }
  // The review requests of `album_id`.
  std::vector<HttpRequest> requests_of(const char *album_id) {
    std::vector<HttpRequest> asked = world_.playback().requests_of("getAlbumReview");
    std::erase_if(asked, [&](const HttpRequest &request) {
      return request.body.find(std::string(">") + album_id + "<") == std::string::npos;
    });
    return asked;
  }
  // Whether a label of the program's kit shows `text`.
  bool shown(const std::string &text) const {
    std::vector<std::string> lines = world_.report_lines("shown ");
    return std::find(lines.begin(), lines.end(), "shown " + text) != lines.end();
  }
  // The probe's report and the calls the service had, for a failure's message.
  std::string report() {
    std::string text;
    for (const std::string &line : world_.report_lines(""))
      text += line + "\n";
    for (const HttpRequest &request : service().requests())
      if (request.soap_operation() != "getEA" && request.method == "POST")
        text += request.soap_operation() + " " + sent_parameters(request.body) + "\n";
    return text;
  }

 private:
  struct Track {
    const char *id, *title, *album_id, *album;
  };
  static constexpr Track tracks[] = {{"Tra.1", kWorldTrackTitle, "alA", "Album Aye"},
                                     {"Tra.2", "Day Song", "alB", "Album Bee"}};

  bool in_view(int x) const {
    return world_.report_lines("view ") == std::vector<std::string>{"view " + std::to_string(x)};
  }

  ProgramWorld &world_;
};

// Album A's review is held at the service (within the call's receive time-out); meanwhile the
// user leaves it, plays the next track, opens album B's page and taps its Review as the page
// slides in: B's review shows, and each tap asked for its review once.
TEST_F(HeldAnswers, AReviewTappedBehindAHeldReviewShowsItsOwnAlbums) {
  IcdProcess icd;
  TwoAlbums albums(world_);
  // A's review comes late, B's at once.
  albums.service().on_operation("getAlbumReview", [](const HttpRequest &request) {
    bool first = request.body.find(">alA<") != std::string::npos;
    HttpResponse answer = review_answer(first ? "Aye, reviewed." : "Bee, reviewed.");
    if (first)
      answer.delay = 3s;
    return answer;
  });
  ASSERT_TRUE(albums.start());
  ASSERT_TRUE(albums.review_a()) << albums.report();
  ASSERT_TRUE(albums.open_b()) << albums.report();
  tap(kReview[0], kReview[1]);

  EXPECT_TRUE(eventually([&] { return albums.shown("Bee, reviewed."); }, 60s)) << albums.report();
  EXPECT_FALSE(albums.shown("Aye, reviewed."));
  EXPECT_EQ(albums.requests_of("alA").size(), 1u);
  EXPECT_EQ(albums.requests_of("alB").size(), 1u);
  EXPECT_EQ(uninstall(), 0);
}

// Album A's details are held at the service past the call's receive bound (4 s): the page says
// "Not available" at that bound, within 7 s of the tap, and the call reached the service once (a
// service that is slow gets no second ask of every slow read, nor the user a second wait).
TEST_F(HeldAnswers, AnAlbumHeldPastItsBoundIsAskedOnceAndNotAvailableWithinSevenSeconds) {
  constexpr auto kNotAvailableBound = 7s;
  IcdProcess icd;
  TwoAlbums albums(world_);
  HttpResponse held = soap_response(response_body(kMetadataUrn, "getAlbum", "<r/>"));
  held.delay = 30s;
  albums.service().on_operation("getAlbum", held);
  ASSERT_TRUE(albums.start());
  ASSERT_TRUE(albums.now_playing()) << albums.report();
  const gint64 tapped = g_get_monotonic_time();
  tap(kAlbumStripFromPlaying[0], kAlbumStripFromPlaying[1]);
  ASSERT_TRUE(eventually([&] { return albums.shown("Release year: Not available"); }, 60s)) << albums.report();
  EXPECT_LT(g_get_monotonic_time() - tapped, std::chrono::microseconds(kNotAvailableBound).count());
  EXPECT_EQ(world_.playback().requests_of("getAlbum").size(), 1u) << albums.report();
  EXPECT_EQ(uninstall(), 0);
}

// A FIFO among the skin images reads as a missing image: start-up completes and the window answers.
TEST_F(HeldAnswers, AFifoAmongTheSkinImagesIsAMissingImage) {
  const std::filesystem::path skins = std::filesystem::path(world_.directory()) / "skin";
  std::filesystem::create_directory(skins);
  for (const auto &file : std::filesystem::directory_iterator(TUNELARK_BUILD_SKIN_DIR))
    std::filesystem::create_symlink(file.path(), skins / file.path().filename());
  // A background of the first view, read while start-up waits for it.
  const std::filesystem::path fifo = skins / "plv_srv_busy_bg.png";
  std::filesystem::remove(fifo);
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

  world_.prepare_service();
  world_.start_peers();
  world_.start({{"TUNELARK_SKIN_DIR", skins.string()}});
  EXPECT_TRUE(eventually([&] { return world_.painted_at() != 0; }, 60s));
  ASSERT_TRUE(eventually([&] { return world_.name_owned(); }, 30s));
  EXPECT_TRUE(answers_calls());
  EXPECT_EQ(uninstall(), 0);
}

// Album A's review is held at the service, a byte a second, so that only the call's own bound
// would end it; album B's Review meanwhile: B's call goes out at once, beside A's, and B's review
// shows within a second of its answer.
TEST_F(HeldAnswers, AReviewGoesOutAtOnceBesideAnotherAlbumsHeldReview) {
  // What ends a call that is answered a byte a second.
  constexpr auto kHeldCallBound = 20s;
  IcdProcess icd;
  TwoAlbums albums(world_);
  auto answered_b = std::make_shared<std::atomic<gint64>>(0);  // monotonic µs
  albums.service().on_operation("getAlbumReview", [answered_b](const HttpRequest &request) {
    if (request.body.find(">alA<") != std::string::npos)
      return HttpResponse{.endless = Endless::body, .endless_piece = " ", .endless_interval = 1s};
    *answered_b = g_get_monotonic_time();
    return review_answer("Bee, reviewed.");
  });
  ASSERT_TRUE(albums.start());
  ASSERT_TRUE(albums.review_a()) << albums.report();
  ASSERT_TRUE(albums.open_b()) << albums.report();
  tap(kReview[0], kReview[1]);

  ASSERT_TRUE(eventually([&] { return albums.shown("Bee, reviewed."); }, 60s)) << albums.report();
  const gint64 shown_after_us = g_get_monotonic_time() - *answered_b;
  EXPECT_LT(shown_after_us, G_USEC_PER_SEC) << "shown " << shown_after_us / 1000 << " ms after its answer";
  // Asked while A's call was held: before A's own bound could have ended it.
  std::vector<HttpRequest> a = albums.requests_of("alA"), b = albums.requests_of("alB");
  ASSERT_EQ(a.size(), 1u);
  ASSERT_EQ(b.size(), 1u);
  EXPECT_LT(b[0].received - a[0].received, kHeldCallBound);
  EXPECT_FALSE(albums.shown("Aye, reviewed."));
  EXPECT_EQ(uninstall(), 0);
}

}  // namespace
}  // namespace tunelark::test
