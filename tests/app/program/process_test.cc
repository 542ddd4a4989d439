// The whole program as a process: `tunelark` on the test's own session bus, with a private system
// bus running the connectivity stand-in, the fake service (all five services, test CA) named in
// GConf, a stored account with a saved queue, and the applet, the remote and the media server
// as recording peers. A GTK module of the test's (window_probe.cc) reports what the windows show.
#include <dbus/dbus.h>
#include <gconf/gconf-client.h>
#include <glib/gstdio.h>
#include <gst/gst.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/accounts/account_store.h"
#include "app/core/account_dir.h"
#include "app/core/private_dir.h"
#include "client/settings.h"
#include "platform/osso/osso_device.h"
#include "tests/client_playback/fake_playback.h"
#include "tests/support/app/soap_text.h"
#include "tests/support/icd/icd_process.h"
#include "tests/support/icd/system_bus.h"
#include "tests/support/media/tone_media.h"
#include "tests/support/peers/bus_peer.h"
#include "tests/support/peers/fake_media_server.h"
#include "tests/support/peers/peer_names.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/harness/gtk_harness.h"

namespace tunelark::test {
namespace {

using namespace std::chrono_literals;

constexpr char kAccountKey[] = "member-1200000000";
constexpr char kTrackRecord[] =
    "<r><trackId>Tra.1</trackId><name>Night Song</name><displayArtistName>The Band</displayArtistName>"
    "<artistId>ar1</artistId><playbackSeconds>185</playbackSeconds><trackIndex>2</trackIndex></r>";

// Every service setting with its GConf key, written for the program to read at start.
void write_settings(GConfClient *gconf, const TunelarkSettings &values) {
  using Field = std::string TunelarkSettings::*;
  static constexpr Field fields[] = {
      &TunelarkSettings::secure_service_url, &TunelarkSettings::catalogue_service_url,
      &TunelarkSettings::developer_key,      &TunelarkSettings::cobrand_id,
      &TunelarkSettings::cipher_key,         &TunelarkSettings::common_types_ns,
      &TunelarkSettings::paged_list_ns,      &TunelarkSettings::cobrands_ns,
      &TunelarkSettings::playback_records_ns, &TunelarkSettings::ca_file,
      &TunelarkSettings::web_site_url,       &TunelarkSettings::offer_page_url,
      &TunelarkSettings::machine_id,         &TunelarkSettings::device_interface,
      &TunelarkSettings::version_file,
  };
  // The reader's own names for the fields.
  TunelarkSettings keys = tunelark_settings_from([](const char *key) { return std::optional<std::string>(key); });
  for (Field field : fields) {
    std::string key = std::string(kTunelarkGConfDir) + "/" + keys.*field;
    gconf_client_set_string(gconf, key.c_str(), (values.*field).c_str(), nullptr);
  }
}

std::string queue_key() {
  return account_directory(kAccountKey) + "/playlist_content";
}

// What the program keeps in GConf besides the queue: the modes, the volume, the remote setting.
std::vector<std::string> kept_keys() {
  std::vector<std::string> keys;
  for (const char *name : {"playlist_shuffle", "playlist_repeat", "volume", "remote"})
    keys.push_back(std::string(kTunelarkGConfDir) + "/" + name);
  return keys;
}

bool gconf_has(GConfClient *gconf, const std::string &key) {
  GConfValue *value = gconf_client_get(gconf, key.c_str(), nullptr);
  if (value != nullptr)
    gconf_value_free(value);
  return value != nullptr;
}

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

// The lines of the probe's report that start with `prefix`.
std::vector<std::string> report_lines(const std::string &path, const std::string &prefix) {
  std::vector<std::string> lines;
  gchar *text = nullptr;
  if (!g_file_get_contents(path.c_str(), &text, nullptr, nullptr))
    return lines;
  gchar **split = g_strsplit(text, "\n", -1);
  for (gchar **line = split; *line != nullptr; ++line)
    if (g_str_has_prefix(*line, prefix.c_str()))
      lines.emplace_back(*line);
  g_strfreev(split);
  g_free(text);
  return lines;
}

bool eventually(const std::function<bool()> &done, std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline)
      return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

// The args of each signal of `member` that `peer` saw, joined by blanks.
std::vector<std::string> signals_of(const BusPeer &peer, const std::string &member) {
  std::vector<std::string> texts;
  for (const DbusMessage &message : peer.received())
    if (message.type == DBUS_MESSAGE_TYPE_SIGNAL && message.member == member) {
      std::string text;
      for (const std::string &arg : message.args)
        text += (text.empty() ? "" : " ") + arg;
      texts.push_back(text);
    }
  return texts;
}

// The program's world; `start` runs it.
class ProgramProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    PrivateSystemBus::get();
    gconf_ = gconf_client_get_default();
    report_ = (directory_.path() / "probe-report").string();
  }
  void TearDown() override {
    if (pid_ != 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    g_object_unref(gconf_);
  }

  // The service with a track, its settings in GConf, the stored account with its saved queue.
  void prepare_service() {
    gst_init(nullptr, nullptr);
    playback_ = std::make_unique<FakePlayback>();
    std::string error;
    playback_->set_media(make_tone(ToneFormat::Mp3, 440, 20.0, &error));
    ASSERT_EQ(error, "");
    playback_->service().on_operation("getTrack",
                                      soap_response(response_body(kMetadataUrn, "getTrack", kTrackRecord)));
    TunelarkSettings settings = *tunelark_settings();
    settings.catalogue_service_url = settings.secure_service_url;
    settings.machine_id = "00:11:22:33:44:55";
    write_settings(gconf_, settings);
    gconf_client_set_bool(gconf_, (std::string(kTunelarkGConfDir) + "/remote").c_str(), TRUE, nullptr);
    StoredAccount account{const_cast<char *>("member"), const_cast<char *>("secret"), const_cast<char *>(kAccountKey),
                          nullptr};
    ASSERT_TRUE(account_store_save(gconf_, &account));
    account_store_set_active(gconf_, kAccountKey);
    gconf_client_set_string(gconf_, queue_key().c_str(), "0\n72\nNight Song\nTra.1", nullptr);
    gconf_client_suggest_sync(gconf_, nullptr);
  }

  // The peers the program talks to; a listener for its signals.
  void start_peers() {
    applet_ = std::make_unique<BusPeer>(applet_service.name);
    remote_ = std::make_unique<BusPeer>(remote_service.name);
    media_ = std::make_unique<FakeMediaServer>();
    listener_ = std::make_unique<BusPeer>();
    listener_->watch_signals(program_service.interface);
  }

  // Starts `tunelark` with the build tree's data, silent sound and the probe.
  void start(const std::vector<std::pair<std::string, std::string>> &extra = {}) {
    gchar **env = g_get_environ();
    std::vector<std::pair<std::string, std::string>> vars = {
        {"TUNELARK_LOCALE_DIR", TUNELARK_LOCALE_DIR}, {"TUNELARK_SKIN_DIR", TUNELARK_BUILD_SKIN_DIR},
        {"TUNELARK_AUDIO_OUTPUT", "silent"},          {"GTK_MODULES", TUNELARK_WINDOW_PROBE},
        {"TUNELARK_PROBE_REPORT", report_},           {"LC_ALL", "C.UTF-8"},
    };
    vars.insert(vars.end(), extra.begin(), extra.end());
    for (const auto &[name, value] : vars)
      env = g_environ_setenv(env, name.c_str(), value.c_str(), TRUE);
    const char *argv[] = {TUNELARK_PROGRAM, nullptr};
    GError *error = nullptr;
    bool started = g_spawn_async(nullptr, const_cast<char **>(argv), env, G_SPAWN_DO_NOT_REAP_CHILD, nullptr,
                                 nullptr, &pid_, &error);
    g_strfreev(env);
    ASSERT_TRUE(started) << error->message;
  }

  // The exit status, or -1000 when the program is still running after `timeout` (it is killed).
  int wait_exit(std::chrono::milliseconds timeout) {
    int status = 0;
    bool ended = eventually([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, timeout);
    if (!ended) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
    }
    g_spawn_close_pid(pid_);
    pid_ = 0;
    if (!ended)
      return -1000;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
  }

  std::shared_ptr<const DbusReply> call_program(const std::string &member, bool no_reply = false) {
    return applet_->call(program_service.name, program_service.path, program_service.interface, member, {}, no_reply);
  }

  bool name_owned() {
    auto reply = applet_->call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
                               {std::string(program_service.name)});
    eventually([&] { return reply->done.load(); }, 5s);
    return reply->done && reply->args == std::vector<std::string>{"b:true"};
  }

  // Whether a list of the window shows exactly `rows` rows, the first of them `first`.
  bool list_shows(size_t rows, const std::string &first) {
    std::string wanted = " " + std::to_string(rows) + ": " + first;
    for (const std::string &line : report_lines(report_, "list "))
      if (line.find(wanted) != std::string::npos)
        return true;
    return false;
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

  TempDir directory_;
  GConfClient *gconf_ = nullptr;
  std::string report_;
  GPid pid_ = 0;
  std::unique_ptr<FakePlayback> playback_;
  std::unique_ptr<BusPeer> applet_, remote_, listener_;
  std::unique_ptr<FakeMediaServer> media_;
};

TEST_F(ProgramProcess, SignsInPlaysOnTheAppletsWordAndQuitsWithEverythingSaved) {
  IcdProcess icd({.connected = false});
  prepare_service();
  start_peers();
  start();

  ASSERT_TRUE(eventually([&] { return name_owned(); }, 60s));
  auto state = call_program("get_transport_state");
  ASSERT_TRUE(eventually([&] { return state->done.load(); }, 10s));
  EXPECT_EQ(state->args, std::vector<std::string>{"s:stopped"});
  EXPECT_TRUE(eventually([&] { return !report_lines(report_, "mapped ").empty(); }, 10s));

  // The network comes: sign-in, the service's rows and the saved queue.
  icd.up();
  EXPECT_TRUE(eventually([&] { return list_shows(6, "Music guide"); }, 60s));
  EXPECT_TRUE(eventually([&] { return list_shows(1, "Night Song"); }, 10s));
  ASSERT_TRUE(eventually([&] { return !signals_of(*listener_, "media_changed").empty(); }, 30s));
  EXPECT_EQ(signals_of(*listener_, "media_changed").back(), "s:Night Song s:The Band i:185 i:72");
  std::this_thread::sleep_for(300ms);
  screenshot("program_signed_in.png");

  // The device asks for unsaved data: the queue, the modes and the settings are written.
  std::vector<std::string> saved = kept_keys();
  saved.push_back(queue_key());
  for (const std::string &key : saved)
    gconf_client_unset(gconf_, key.c_str(), nullptr);
  gconf_client_suggest_sync(gconf_, nullptr);
  device_asks_to_save();
  for (const std::string &key : saved)
    EXPECT_TRUE(eventually(
        [&] {
          gconf_client_clear_cache(gconf_);
          return gconf_has(gconf_, key);
        },
        10s))
        << key;
  // Unset again, for the tear-down to write.
  for (const std::string &key : saved)
    gconf_client_unset(gconf_, key.c_str(), nullptr);
  gconf_client_suggest_sync(gconf_, nullptr);

  // "play" from the applet.
  call_program("play", true);
  ASSERT_TRUE(eventually(
      [&] {
        auto states = signals_of(*listener_, "state_changed");
        return !states.empty() && states.back() == "s:playing";
      },
      60s));
  for (const char *notice : {"state_changed", "metadata", "buffer_update"})
    EXPECT_TRUE(eventually([&] { return !applet_->received(notice).empty(); }, 10s)) << notice;
  // The sound starts once the media arrives; long enough after that for a play to report.
  ASSERT_TRUE(eventually(
      [&] {
        for (const HttpRequest &request : playback_->service().requests())
          if (request.method == "GET")
            return true;
        return false;
      },
      60s));
  std::this_thread::sleep_for(4s);

  call_program("uninstall", true);
  EXPECT_EQ(wait_exit(60s), 0);

  char *temp = nullptr;
  ASSERT_TRUE(private_temp_dir_path(&temp));
  EXPECT_FALSE(g_file_test(temp, G_FILE_TEST_EXISTS)) << temp;
  g_free(temp);
  gconf_client_clear_cache(gconf_);
  gchar *queue = gconf_client_get_string(gconf_, queue_key().c_str(), nullptr);
  EXPECT_STREQ(queue, "0\n72\nNight Song\nTra.1");
  g_free(queue);
  for (const std::string &key : kept_keys())
    EXPECT_TRUE(gconf_has(gconf_, key)) << key;
  EXPECT_TRUE(eventually([&] { return !applet_->received("tunelark_close").empty(); }, 5s));
  EXPECT_TRUE(eventually([&] { return !remote_->received("tunelark_close").empty(); }, 5s));
  std::string operations;
  for (const HttpRequest &request : playback_->service().requests())
    operations += soap_body_element(request.body) + " ";
  EXPECT_EQ(playback_->requests_of("logMeteringInfo").size(), 1u) << operations;
}

// Quitting while the worker waits on a browse page and the transport thread on a track's start:
// both answers come late, and the program still ends, with status 0, once they are in.
TEST_F(ProgramProcess, QuitsWhileABrowseAndATrackStartWaitOnTheService) {
  IcdProcess icd;
  prepare_service();
  HttpResponse genres = soap_response(response_body(kMetadataUrn, "getRootGenre", "<r/>"));
  genres.delay = 3s;
  playback_->service().on_operation("getRootGenre", genres);
  playback_->set_session_answer("<r>sess-1</r>", 3s);
  start_peers();
  start({{"TUNELARK_PROBE_TAP", "Music guide"}});

  auto asked = [&](const char *operation) { return !playback_->requests_of(operation).empty(); };
  ASSERT_TRUE(eventually([&] { return asked("getRootGenre"); }, 60s));
  ASSERT_TRUE(eventually([&] { return name_owned(); }, 10s));
  call_program("play", true);
  ASSERT_TRUE(eventually([&] { return asked("startPlaybackSession"); }, 30s));
  call_program("uninstall", true);
  EXPECT_EQ(wait_exit(40s), 0);
}

// The refused model: the note says so; its button ends the program with status 0, closing it
// any other way with -1.
TEST_F(ProgramProcess, AnUnsupportedModelShowsTheNoteAndEnds) {
  std::string version = (directory_.path() / "component_version").string();
  ASSERT_TRUE(g_file_set_contents(version.c_str(), "product LM-09\nhw-build 2\n", -1, nullptr));
  struct Case {
    const char *answer;
    int status;
  } const cases[] = {{"button", 0}, {"close", 255}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.answer);
    g_remove(report_.c_str());
    start({{"TUNELARK_COMPONENT_VERSION", version}, {"TUNELARK_PROBE_NOTE", c.answer}});
    EXPECT_EQ(wait_exit(60s), c.status);
    EXPECT_EQ(report_lines(report_, "note "),
              std::vector<std::string>{"note This application is not supported on this device."});
  }
}

// Service settings that give no client (here: none at all) end start-up with -1, not a crash.
TEST_F(ProgramProcess, UnusableServiceSettingsEndStartUpWithAnError) {
  start();
  EXPECT_EQ(wait_exit(60s), 255);
}

}  // namespace
}  // namespace tunelark::test
