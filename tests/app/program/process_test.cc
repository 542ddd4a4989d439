// The whole program as a process (program_world.h): sign-in when the network comes, play on the
// applet's word, the device's save request, quitting with everything saved, quitting under
// late answers, behind the system's proxy, input given while start-up runs and while a later
// sign-in runs, the refused model's note, unusable service settings, start-up without the
// platform context, without GConf and without a system bus.
#include <dbus/dbus.h>
#include <gconf/gconf-client.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/core/private_dir.h"
#include "client/settings.h"
#include "platform/osso/osso_device.h"
#include "tests/app/program/program_world.h"
#include "tests/support/app/soap_text.h"
#include "tests/support/icd/icd_process.h"
#include "tests/support/link_proxy.h"
#include "tests/support/peers/peer_names.h"
#include "tests/ui/harness/gtk_harness.h"

// Last: X's own names (None, Bool, ...) would clash with the test framework's.
#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>

namespace tunelark::test {
namespace {

using namespace std::chrono_literals;

// The device's state daemon: owns its bus name and says that unsaved data must be saved.
void device_asks_to_save() {
  DBusConnection *daemon = dbus_bus_get_private(DBUS_BUS_SESSION, nullptr);
  ASSERT_NE(daemon, nullptr);
  EXPECT_EQ(dbus_bus_request_name(daemon, kOssoDeviceStateService, DBUS_NAME_FLAG_DO_NOT_QUEUE, nullptr),
            DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER);
  DBusMessage *signal =
      dbus_message_new_signal("/com/sivra/osso/device_state", kOssoDeviceStateInterface, kOssoDeviceStateMember);
  const char *name = "save_unsaved_data";
  dbus_bool_t on = TRUE;
  dbus_message_append_args(signal, DBUS_TYPE_STRING, &name, DBUS_TYPE_BOOLEAN, &on, DBUS_TYPE_INVALID);
  dbus_connection_send(daemon, signal, nullptr);
  dbus_connection_flush(daemon);
  dbus_message_unref(signal);
  dbus_connection_close(daemon);
  dbus_connection_unref(daemon);
}

// Saves the screen, where the program's window is, under the build tree's artifacts/.
void screenshot(const std::string &name) {
  gtk_test::settle();
  gdk_threads_leave();
  GdkWindow *root = gdk_get_default_root_window();
  int width = 0, height = 0;
  gdk_drawable_get_size(root, &width, &height);
  GdkPixbuf *shot = gdk_pixbuf_get_from_drawable(nullptr, root, nullptr, 0, 0, 0, 0, width, height);
  gdk_threads_enter();
  const char *binary = g_getenv("TUNELARK_BINARY_DIR");
  if (shot == nullptr || binary == nullptr)
    return;
  std::string dir = std::string(binary) + "/artifacts";
  g_mkdir_with_parents(dir.c_str(), 0755);
  gdk_pixbuf_save(shot, (dir + "/" + name).c_str(), "png", nullptr, nullptr);
  g_object_unref(shot);
}

// Starts the program with the saved volume `volume`; the X server is given `map_input` as its first
// window maps (the window probe's TUNELARK_PROBE_MAP_INPUT).
void start_at_volume(ProgramWorld &world, int volume, const std::string &map_input) {
  world.prepare_service();
  gconf_client_set_int(world.gconf(), world_kept_keys()[2].c_str(), volume, nullptr);
  gconf_client_suggest_sync(world.gconf(), nullptr);
  world.start_peers();
  world.start({{"TUNELARK_PROBE_MAP_INPUT", map_input}});
}

class ProgramProcess : public ::testing::Test {
 protected:
  ProgramWorld world_;
};

TEST_F(ProgramProcess, SignsInPlaysOnTheAppletsWordAndQuitsWithEverythingSaved) {
  IcdProcess icd({.connected = false});
  world_.prepare_service();
  world_.start_peers();
  world_.start();

  // The name is owned early in start-up; the service answers once the main loop runs, which the
  // probe's first report tells.
  ASSERT_TRUE(eventually([&] { return world_.name_owned(); }, 60s));
  ASSERT_TRUE(eventually([&] { return !world_.report_lines("mapped ").empty(); }, 60s));
  auto state = world_.call_program("get_transport_state");
  ASSERT_TRUE(eventually([&] { return state->done.load(); }, std::chrono::milliseconds(kCallDoneMs)));
  EXPECT_EQ(state->args, std::vector<std::string>{"s:stopped"});

  // The network comes: sign-in, the service's rows and the saved queue.
  icd.up();
  EXPECT_TRUE(eventually([&] { return world_.list_shows(6, "Music guide"); }, 60s));
  EXPECT_TRUE(eventually([&] { return world_.list_shows(1, "Night Song"); }, 10s));
  ASSERT_TRUE(eventually([&] { return !signal_texts(world_.listener(), "media_changed").empty(); }, 30s));
  EXPECT_EQ(signal_texts(world_.listener(), "media_changed").back(), "s:Night Song s:The Band i:185 i:72");
  std::this_thread::sleep_for(300ms);
  screenshot("program_signed_in.png");

  // The device asks for unsaved data: the queue, the modes and the settings are written.
  std::vector<std::string> saved = world_kept_keys();
  saved.push_back(world_queue_key());
  for (const std::string &key : saved)
    gconf_client_unset(world_.gconf(), key.c_str(), nullptr);
  gconf_client_suggest_sync(world_.gconf(), nullptr);
  device_asks_to_save();
  for (const std::string &key : saved)
    EXPECT_TRUE(eventually(
        [&] {
          gconf_client_clear_cache(world_.gconf());
          return gconf_has(world_.gconf(), key);
        },
        10s))
        << key;
  // Unset again, for the tear-down to write.
  for (const std::string &key : saved)
    gconf_client_unset(world_.gconf(), key.c_str(), nullptr);
  gconf_client_suggest_sync(world_.gconf(), nullptr);

  // "play" from the applet.
  const size_t mark = world_.position_notices();
  world_.call_program("play", true);
  ASSERT_TRUE(eventually(
      [&] {
        auto states = signal_texts(world_.listener(), "state_changed");
        return !states.empty() && states.back() == "s:playing";
      },
      60s));
  for (const char *notice : {"state_changed", "metadata", "buffer_update"})
    EXPECT_TRUE(eventually([&] { return !world_.applet().received(notice).empty(); }, 10s)) << notice;
  // The sound starts once the media arrives; long enough after that for a play to report.
  ASSERT_TRUE(eventually(
      [&] {
        for (const HttpRequest &request : world_.playback().service().requests())
          if (request.method == "GET")
            return true;
        return false;
      },
      60s));
  ASSERT_TRUE(world_.counted_a_second(mark));

  world_.call_program("uninstall", true);
  EXPECT_EQ(world_.wait_exit(60s), 0);

  char *temp = nullptr;
  ASSERT_TRUE(private_temp_dir_path(&temp));
  EXPECT_FALSE(g_file_test(temp, G_FILE_TEST_EXISTS)) << temp;
  g_free(temp);
  gconf_client_clear_cache(world_.gconf());
  gchar *queue = gconf_client_get_string(world_.gconf(), world_queue_key().c_str(), nullptr);
  EXPECT_STREQ(queue, "0\n72\nNight Song\nTra.1");
  g_free(queue);
  for (const std::string &key : world_kept_keys())
    EXPECT_TRUE(gconf_has(world_.gconf(), key)) << key;
  EXPECT_TRUE(eventually([&] { return !world_.applet().received("tunelark_close").empty(); }, 5s));
  EXPECT_TRUE(eventually([&] { return !world_.remote().received("tunelark_close").empty(); }, 5s));
  std::string operations;
  for (const HttpRequest &request : world_.playback().service().requests())
    operations += soap_body_element(request.body) + " ";
  EXPECT_EQ(world_.playback().requests_of("logMeteringInfo").size(), 1u) << operations;
}

// Behind the system's HTTP proxy every connection of the program goes through it: the service's
// calls to both hosts, the pictures and the track's base stream (the service is reached only
// through the proxy here, the secure host by tunnels and the catalogue by requests forwarded, and
// counts what it accepts).
TEST_F(ProgramProcess, BehindTheSystemProxyEveryConnectionGoesThroughIt) {
  IcdProcess icd;
  world_.prepare_service();
  LinkProxy proxy({}, LinkProxy::Mode::tunnel);
  world_.go_through(proxy);
  world_.start_peers();
  // The service's own test client has signed in already, directly.
  const unsigned before = world_.playback().service().connection_count();
  // The media source's proxy has a library's dynamic TLS in a state that LeakSanitizer's thread
  // scan cannot read (its tracer crashes at exit, docs/leak-checking.md); the leak check then
  // scans static TLS only.
  world_.start({asan_options_with("intercept_tls_get_addr=0")});
  ASSERT_TRUE(world_.signed_in());
  ASSERT_TRUE(world_.play());  // until the base stream is asked for
  // Equal once no tunnel is still on its way to the service.
  EXPECT_TRUE(eventually(
      [&] { return world_.playback().service().connection_count() - before == proxy.connection_count(); }, 10s))
      << world_.playback().service().connection_count() - before << " connections, " << proxy.connection_count()
      << " through the proxy";
  world_.call_program("uninstall", true);
  EXPECT_EQ(world_.wait_exit(60s), 0);
}

// Quitting while the worker waits on a browse page and the transport thread on a track's start,
// both answers late: the program ends with status 0 (without waiting for them: held_answers_test).
TEST_F(ProgramProcess, QuitsWhileABrowseAndATrackStartWaitOnTheService) {
  IcdProcess icd;
  world_.prepare_service();
  HttpResponse genres = soap_response(response_body(kMetadataUrn, "getRootGenre", "<r/>"));
  genres.delay = 8s;
  world_.playback().service().on_operation("getRootGenre", genres);
  world_.playback().set_session_answer("<r>sess-1</r>", 8s);
  world_.start_peers();
  world_.start({{"TUNELARK_PROBE_TAP", "Music guide"}});

  auto asked = [&](const char *operation) { return !world_.playback().requests_of(operation).empty(); };
  ASSERT_TRUE(eventually([&] { return asked("getRootGenre"); }, 60s));
  ASSERT_TRUE(eventually([&] { return world_.name_owned(); }, 10s));
  world_.call_program("play", true);
  ASSERT_TRUE(eventually([&] { return asked("startPlaybackSession"); }, 30s));
  world_.call_program("uninstall", true);
  EXPECT_EQ(world_.wait_exit(60s), 0);
}

// Input given as the window appears, while start-up still runs, waits for the main loop and then
// acts as it would a moment later: the volume keys step from the saved volume, one after the
// other, and a tap on the now-playing strip, made before the strip was even drawn, waits for the
// saved queue and then shows it.
TEST_F(ProgramProcess, InputAtTheMapActsAsItWouldAMomentLater) {
  IcdProcess icd;
  // The strip's middle: the window covers the screen from its origin.
  start_at_volume(world_, 30, "F7 F7 F8 tap:771,247");
  const std::string volume_key = world_kept_keys()[2];

  EXPECT_TRUE(eventually([&] { return world_.report_lines("volume ") == std::vector<std::string>{"volume 40"}; }, 60s));
  EXPECT_TRUE(eventually([&] { return world_.list_shows(1, "Night Song"); }, 60s));
  EXPECT_TRUE(eventually([&] { return world_.report_lines("view ") == std::vector<std::string>{"view 356"}; }, 10s));
  EXPECT_EQ(world_.report_lines("banner "), std::vector<std::string>{});
  EXPECT_EQ(world_.report_lines("volume "), std::vector<std::string>{"volume 40"});

  ASSERT_TRUE(eventually([&] { return world_.name_owned(); }, 10s));
  world_.call_program("uninstall", true);
  EXPECT_EQ(world_.wait_exit(60s), 0);
  gconf_client_clear_cache(world_.gconf());
  EXPECT_EQ(gconf_client_get_int(world_.gconf(), volume_key.c_str(), nullptr), 40);
}

// Up and Down given as the window appears find the browse list empty, and the first page that
// comes later selects its first row. They wait for the sign-in's first page and then move the
// selection as they would a moment later; a volume key given with them acts at once.
TEST_F(ProgramProcess, DownAtTheMapSelectsTheSecondRowOfTheFirstPage) {
  struct Case {
    const char *input;
    int volume;
    const char *screenshot;
  };
  for (const Case &c : {Case{"Down", 30, "program_early_down.png"}, Case{"Down F7", 40, "program_early_down_f7.png"}}) {
    SCOPED_TRACE(c.input);
    ProgramWorld world;
    IcdProcess icd;
    start_at_volume(world, 30, c.input);

    ASSERT_TRUE(world.signed_in());
    EXPECT_TRUE(eventually([&] { return world.selected_row("Music guide") == 1; }, 10s))
        << world.selected_row("Music guide");
    // The queue's restore, after the page, leaves it there.
    EXPECT_TRUE(eventually([&] { return world.list_shows(1, "Night Song"); }, 10s));
    EXPECT_EQ(world.selected_row("Music guide"), 1);
    EXPECT_EQ(world.report_lines("volume "), std::vector<std::string>{"volume " + std::to_string(c.volume)});
    std::this_thread::sleep_for(300ms);  // painted
    screenshot(c.screenshot);

    ASSERT_TRUE(eventually([&] { return world.name_owned(); }, 10s));
    world.call_program("uninstall", true);
    EXPECT_EQ(world.wait_exit(60s), 0);
  }
}

// Each sign-in restores its own queue: a tap on the now-playing strip while a later sign-in runs
// (the network back after it went) waits for that sign-in's queue and then shows it.
TEST_F(ProgramProcess, AStripTapWaitsForTheQueueOfEachSignIn) {
  IcdProcess icd;
  world_.prepare_service();
  world_.start_peers();
  world_.start();
  ASSERT_TRUE(world_.signed_in());
  ASSERT_TRUE(eventually([&] { return world_.list_shows(1, "Night Song"); }, 10s));

  // The network goes: signed out, the queue saved and emptied.
  icd.down();
  ASSERT_TRUE(eventually([&] { return !world_.list_shows(1, "Night Song"); }, 10s));
  // The next sign-in is held at the service until the tap was given.
  auto release = std::make_shared<std::atomic<bool>>(false);
  HttpResponse account = soap_response(
      response_body(kAccountUrn, "getAccountProperties", "<r><userName>member</userName></r>"));
  world_.playback().service().on_operation("getAccountProperties", [release, account](const HttpRequest &) {
    for (int waited = 0; !*release && waited < 60000; waited += 10)
      std::this_thread::sleep_for(10ms);
    return account;
  });
  size_t sign_ins = world_.playback().requests_of("getAccountProperties").size();
  icd.up();
  ASSERT_TRUE(eventually([&] { return world_.playback().requests_of("getAccountProperties").size() > sign_ins; }, 30s));

  // The strip's middle: the window covers the screen from its origin.
  Display *display = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
  XTestFakeMotionEvent(display, -1, 771, 247, CurrentTime);
  XTestFakeButtonEvent(display, 1, True, CurrentTime);
  XTestFakeButtonEvent(display, 1, False, CurrentTime);
  XSync(display, False);
  // Not answered at once: it waits.
  std::this_thread::sleep_for(1s);
  EXPECT_EQ(world_.report_lines("banner "), std::vector<std::string>{});

  *release = true;
  EXPECT_TRUE(eventually([&] { return world_.list_shows(1, "Night Song"); }, 30s));
  EXPECT_TRUE(eventually([&] { return world_.report_lines("view ") == std::vector<std::string>{"view 356"}; }, 10s));
  EXPECT_EQ(world_.report_lines("banner "), std::vector<std::string>{});

  ASSERT_TRUE(eventually([&] { return world_.name_owned(); }, 10s));
  world_.call_program("uninstall", true);
  EXPECT_EQ(world_.wait_exit(60s), 0);
}

// The refused model: the note says so; its button ends the program with status 0, closing it
// any other way with -1.
TEST_F(ProgramProcess, AnUnsupportedModelShowsTheNoteAndEnds) {
  std::string version = world_.directory() + "/component_version";
  ASSERT_TRUE(g_file_set_contents(version.c_str(), "product LM-09\nhw-build 2\n", -1, nullptr));
  struct Case {
    const char *answer;
    int status;
  } const cases[] = {{"button", 0}, {"close", 255}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.answer);
    world_.clear_report();
    world_.start({{"TUNELARK_COMPONENT_VERSION", version}, {"TUNELARK_PROBE_NOTE", c.answer}});
    EXPECT_EQ(world_.wait_exit(60s), c.status);
    EXPECT_EQ(world_.report_lines("note "),
              std::vector<std::string>{"note This application is not supported on this device."});
  }
}

// Service settings that give no client end start-up with -1, not a crash, once the user has
// been told by the unknown-error note (no terminal shows the log).
TEST_F(ProgramProcess, UnusableServiceSettingsShowTheErrorNoteAndEndStartUp) {
  const std::string ca_key = std::string(kTunelarkGConfDir) + "/service/ca_file";
  const std::string missing_ca = world_.directory() + "/no-such-ca.pem";
  struct Case {
    const char *what;
    bool service;         // the test service's settings are written
    const char *ca_file;  // then the CA setting is replaced; NULL: kept
  } const cases[] = {{"no settings at all", false, nullptr}, {"an unreadable CA file", true, missing_ca.c_str()}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    if (c.service)
      world_.prepare_service();
    if (c.ca_file != nullptr) {
      gconf_client_set_string(world_.gconf(), ca_key.c_str(), c.ca_file, nullptr);
      gconf_client_suggest_sync(world_.gconf(), nullptr);
    }
    world_.clear_report();
    world_.start({{"TUNELARK_PROBE_NOTE", "button"}});
    EXPECT_EQ(world_.wait_exit(60s), 255);
    EXPECT_EQ(world_.report_lines("note "),
              std::vector<std::string>{"note Tunelark reported an error. Please try again later."});
  }
}

// Another program holds the platform context's bus name: start-up ends as every failure from the
// window on does, saying so, with the private temporary folder gone.
TEST_F(ProgramProcess, APlatformContextThatCannotBeHadEndsStartUpAsAnyFailure) {
  world_.prepare_service();
  BusPeer holder(program_service.name);
  world_.start({}, true);
  EXPECT_EQ(world_.wait_exit(60s), 255);
  EXPECT_NE(world_.log().find("Unable to initialise the platform context"), std::string::npos) << world_.log();
  char *temp = nullptr;
  ASSERT_TRUE(private_temp_dir_path(&temp));
  EXPECT_FALSE(g_file_test(temp, G_FILE_TEST_EXISTS)) << temp;
  g_free(temp);
}

// Without a GConf client start-up ends with -1. Both workers run by then: they are stopped first,
// so that no thread left running aborts the program.
TEST_F(ProgramProcess, WithoutAGConfClientStartUpEndsWithAnError) {
  world_.prepare_service();
  // The preloaded library comes before the sanitizer's runtime.
  world_.start({{"LD_PRELOAD", TUNELARK_NO_GCONF}, asan_options_with("verify_asan_link_order=0")});
  EXPECT_EQ(world_.wait_exit(60s), 255);
}

// Without a system bus the program still serves its name on the session bus: the now-playing
// buttons and the applet drive it.
TEST_F(ProgramProcess, WithoutASystemBusItsServiceStillAnswers) {
  world_.prepare_service();
  world_.start_peers();
  world_.start({{"DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + world_.directory() + "/no-system-bus"}});
  ASSERT_TRUE(eventually([&] { return world_.name_owned(); }, 60s));
  ASSERT_TRUE(eventually([&] { return !world_.report_lines("mapped ").empty(); }, 60s));  // the main loop runs
  auto state = world_.call_program("get_transport_state");
  ASSERT_TRUE(eventually([&] { return state->done.load(); }, std::chrono::milliseconds(kCallDoneMs)));
  EXPECT_EQ(state->args, std::vector<std::string>{"s:stopped"});
  EXPECT_EQ(state->error, "");
  world_.call_program("uninstall", true);
  EXPECT_EQ(world_.wait_exit(60s), 0);
}

// Service settings that give no client while the applet calls the program: a call made as its
// bus name is taken (kept while start-up runs) and five made while the failure's note waits for
// the user are each answered, with an error, at once; "uninstall" still ends the program.
TEST_F(ProgramProcess, CallsDuringAStartUpThatFailsAreAnsweredAtOnce) {
  struct Case {
    const char *what, *setting, *value;
  } const cases[] = {{"a developer key that is not one", "service/developer_key", kNotADeveloperKey},
                     {"a CA file that is /dev/zero", "service/ca_file", "/dev/zero"}};
  constexpr auto kAnswerBound = 5s;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ProgramWorld world;
    world.prepare_service();
    world.set_setting(c.setting, c.value);
    world.start_peers();
    world.start();
    ASSERT_TRUE(eventually([&] { return world.name_owned(); }, 60s));
    auto kept = world.call_program("get_transport_state");

    std::vector<double> waited = world.calls_under_note(kStartUpErrorNote, 5, kAnswerBound);
    ASSERT_EQ(waited.size(), 5u) << "no note";
    for (double ms : waited) {
      EXPECT_GE(ms, 0) << "not answered";
      EXPECT_LE(ms, 5000);
    }
    EXPECT_LT(time_until([&] { return kept->done.load(); }, 2 * kAnswerBound), kAnswerBound);
    EXPECT_EQ(kept->error, DBUS_ERROR_FAILED);

    world.call_program("uninstall", true);
    EXPECT_EQ(world.wait_exit(60s), 255);
  }
}

}  // namespace
}  // namespace tunelark::test
