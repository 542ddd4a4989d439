/*
 * Sets up everything one run of the real program needs and watches that run from outside. The fake
 * service, its settings, the stored account and the saved queue are written to GConf first, then
 * the bus peers take their names, then the program is spawned with a window probe loaded through
 * GTK_MODULES. From there tests drive it by D-Bus calls sent from the applet's peer and by
 * synthetic X input, and learn its state from the probe's report file, the peers' received
 * messages and the service's request log. Because the program is a separate process, the checks
 * are polls with a time limit. The usual order is prepare_service, start_peers, start, then
 * wait_exit, which reaps the child.
 */
#include "tests/app/program/program_world.h"

#include <fcntl.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib/gstdio.h>
#include <gst/gst.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <thread>

#include "app/accounts/account_store.h"
#include "app/core/account_dir.h"
#include "client/settings.h"
#include "tests/support/app/soap_text.h"
#include "tests/support/ends_with_test.h"
#include "tests/support/icd/system_bus.h"
#include "tests/support/media/tone_media.h"
#include "tests/support/peers/peer_names.h"
#include "tests/support/unanswered_names.h"
#include "tests/ui/harness/hang_guard.h"

// Last: X11 defines None and Bool, which the headers above use as names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace tunelark::test {
namespace {

using namespace std::chrono_literals;

std::string tunelark_key(const std::string &name) {
  return std::string(kTunelarkGConfDir) + "/" + name;
}

using SettingField = std::string TunelarkSettings::*;

// The GConf key of a service setting: the reader's own name for it.
std::string setting_key(SettingField field) {
  // The lookup answers each key with the key itself, so every field read through it holds its own
  // key's name instead of a value. Indexing that struct with the member pointer then gives the
  // name, and the names need not be repeated here.
  static const TunelarkSettings keys =
      tunelark_settings_from([](const char *key) { return std::optional<std::string>(key); });
  return tunelark_key(keys.*field);
}

// Every service setting under its GConf key, for the program to read at start.
void write_settings(GConfClient *gconf, const TunelarkSettings &values) {
  // A setting left out of this table is not written, and the program would then read whatever
  // GConf already holds for it.
  static constexpr SettingField fields[] = {
      &TunelarkSettings::secure_service_url,  &TunelarkSettings::catalogue_service_url,
      &TunelarkSettings::developer_key,       &TunelarkSettings::cobrand_id,
      &TunelarkSettings::cipher_key,          &TunelarkSettings::common_types_ns,
      &TunelarkSettings::paged_list_ns,       &TunelarkSettings::cobrands_ns,
      &TunelarkSettings::playback_records_ns, &TunelarkSettings::ca_file,
      &TunelarkSettings::web_site_url,        &TunelarkSettings::offer_page_url,
      &TunelarkSettings::machine_id,          &TunelarkSettings::device_interface,
      &TunelarkSettings::version_file,
  };
  for (SettingField field : fields)
    gconf_client_set_string(gconf, setting_key(field).c_str(), (values.*field).c_str(), nullptr);
}

}  // namespace

// Keeps the options already in the environment and adds `more` after a colon; with none set the
// value is just ":" and `more`. start() lets a later entry replace an earlier one of the same
// name, so two ASAN_OPTIONS entries in one list do not add up.
std::pair<std::string, std::string> asan_options_with(const char *more) {
  const char *asan = g_getenv("ASAN_OPTIONS");
  return {"ASAN_OPTIONS", std::string(asan != nullptr ? asan : "") + ":" + more};
}

// Copies the built skin into `dir` with each readable PNG enlarged `factor` times both ways: a
// 40x20 image with factor 3 becomes 120x60. Returns the new folder's path and throws if an
// enlarged image cannot be made or written.
std::string make_large_skin(const std::string &dir, int factor) {
  std::filesystem::path skin = std::filesystem::path(dir) / "large-skin";
  std::filesystem::create_directories(skin);
  for (const auto &file : std::filesystem::directory_iterator(TUNELARK_BUILD_SKIN_DIR)) {
    std::filesystem::path copy = skin / file.path().filename();
    GdkPixbuf *image =
        file.path().extension() == ".png" ? gdk_pixbuf_new_from_file(file.path().c_str(), nullptr) : nullptr;
    // Null for a file that is not a PNG and for a PNG that cannot be decoded; both are copied
    // unchanged. Overwriting lets the function run again on the same folder.
    if (image == nullptr) {
      std::filesystem::copy_file(file.path(), copy, std::filesystem::copy_options::overwrite_existing);
      continue;
    }
    GdkPixbuf *large = gdk_pixbuf_scale_simple(image, gdk_pixbuf_get_width(image) * factor,
                                               gdk_pixbuf_get_height(image) * factor, GDK_INTERP_NEAREST);
    // Little compression: made quickly, still decoded in full.
    bool saved = large != nullptr && gdk_pixbuf_save(large, copy.c_str(), "png", nullptr, "compression", "1", nullptr);
    // Both images are released before the check below, so the throw does not leak them.
    g_object_unref(image);
    if (large != nullptr)
      g_object_unref(large);
    if (!saved)
      throw std::runtime_error("the large skin cannot be made: " + copy.string());
  }
  return skin.string();
}

std::string world_queue_key() {
  return account_directory(kWorldAccountKey) + "/playlist_content";
}

// The order is part of the contract: tests take the volume's key as element 2.
std::vector<std::string> world_kept_keys() {
  std::vector<std::string> keys;
  for (const char *name : {"playlist_shuffle", "playlist_repeat", "volume", "remote"})
    keys.push_back(tunelark_key(name));
  return keys;
}

// Only the pointer's nullness is used after the value is freed. The client may answer from its
// cache, so callers waiting for the program's own write clear the cache first.
bool gconf_has(GConfClient *gconf, const std::string &key) {
  GConfValue *value = gconf_client_get(gconf, key.c_str(), nullptr);
  if (value != nullptr)
    gconf_value_free(value);
  return value != nullptr;
}

// Only the paths are settled here. The files appear later, and until then a missing report reads
// as no lines and a missing log as empty text.
ProgramWorld::ProgramWorld() {
  PrivateSystemBus::get();
  gconf_ = gconf_client_get_default();
  report_ = (directory_.path() / "probe-report").string();
  log_ = (directory_.path() / "program-log").string();
  unanswered_note_ = (directory_.path() / "unanswered-names").string();
}

// pid_ is non-zero only while a started program has not been reaped, as when a failed assertion
// left the test before wait_exit. Killing without the waitpid would leave a zombie.
ProgramWorld::~ProgramWorld() {
  if (pid_ != 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    g_spawn_close_pid(pid_);
  }
  g_object_unref(gconf_);
}

// Must come before start(), since the settings, account and queue are read from GConf by the
// program. A positive `rtt` puts a LinkProxy before each of the service's two hosts; with zero
// they are reached directly.
void ProgramWorld::prepare_service(double seconds, std::chrono::milliseconds rtt, Catalogue catalogue) {
  gst_init(nullptr, nullptr);
  // Stays empty without a delay. Otherwise it is given the service's port, points the link at it
  // and hands back the link's port to use in its place, so link_ has to exist before playback_ is
  // constructed.
  std::function<std::uint16_t(std::uint16_t)> front;
  if (rtt > 0ms) {
    link_ = std::make_unique<LinkProxy>(rtt);
    front = [this](std::uint16_t service_port) {
      link_->set_target(service_port);
      return link_->port();
    };
  }
  playback_ = std::make_unique<FakePlayback>(front);
  std::string error;
  playback_->set_media(make_tone(ToneFormat::Mp3, 440, seconds, &error));
  if (!error.empty())
    throw std::runtime_error("no track: " + error);
  playback_->service().on_operation("getTrack",
                                    soap_response(response_body(kMetadataUrn, "getTrack", kWorldTrackRecord)));
  FakeService &service = playback_->service();
  // A null certificate makes the second host speak plain HTTP, which matches the scheme put in the
  // catalogue's URL below.
  service.serve_second_host(catalogue == Catalogue::https ? &playback_->certificates().localhost : nullptr);
  if (rtt > 0ms) {
    catalogue_link_ = std::make_unique<LinkProxy>(rtt);
    catalogue_link_->set_target(service.second_port());
  }
  // Taken only after the fake service and its links exist, because catalogue_authority() reads
  // their ports. This process's settings are copied and just the catalogue's URL and the machine
  // id are changed.
  TunelarkSettings settings = *tunelark_settings();
  settings.catalogue_service_url = (catalogue == Catalogue::https ? "https://" : "http://") + catalogue_authority();
  settings.machine_id = "00:11:22:33:44:55";
  write_settings(gconf_, settings);
  gconf_client_set_bool(gconf_, tunelark_key("remote").c_str(), TRUE, nullptr);
  StoredAccount account{const_cast<char *>("member"), const_cast<char *>("secret"),
                        const_cast<char *>(kWorldAccountKey), nullptr};
  if (!account_store_save(gconf_, &account))
    throw std::runtime_error("the account cannot be stored");
  account_store_set_active(gconf_, kWorldAccountKey);
  // Four lines in the form the program itself saves: the sign-in test expects the same text back
  // in GConf after quitting.
  std::string queue = std::string("0\n72\n") + kWorldTrackTitle + "\nTra.1";
  gconf_client_set_string(gconf_, world_queue_key().c_str(), queue.c_str(), nullptr);
  gconf_client_suggest_sync(gconf_, nullptr);
}

void ProgramWorld::set_catalogue_url(const std::string &url) {
  gconf_client_set_string(gconf_, setting_key(&TunelarkSettings::catalogue_service_url).c_str(), url.c_str(), nullptr);
  gconf_client_suggest_sync(gconf_, nullptr);
}

std::string ProgramWorld::catalogue_authority() const {
  return "127.0.0.1:" +
         std::to_string(catalogue_link_ != nullptr ? catalogue_link_->port() : playback_->service().second_port());
}

// `name` is relative to the program's GConf folder, such as "service/ca_file". Call it after
// prepare_service, which writes the service settings itself and would replace the value.
void ProgramWorld::set_setting(const std::string &name, const std::string &value) {
  gconf_client_set_string(gconf_, tunelark_key(name).c_str(), value.c_str(), nullptr);
  gconf_client_suggest_sync(gconf_, nullptr);
}

void ProgramWorld::use_system_proxy(std::uint16_t port) {
  gconf_client_set_bool(gconf_, "/system/http_proxy/use_http_proxy", TRUE, nullptr);
  gconf_client_set_string(gconf_, "/system/http_proxy/host", "127.0.0.1", nullptr);
  gconf_client_set_int(gconf_, "/system/http_proxy/port", port, nullptr);
  gconf_client_suggest_sync(gconf_, nullptr);
}

// The proxy needs two destinations: its default target is the service's first port, and requests
// for the catalogue's authority are routed to the second. Both ports come from playback_, so
// prepare_service has to run first.
void ProgramWorld::go_through(LinkProxy &proxy) {
  proxy.set_target(playback_->service().port());
  proxy.route(catalogue_authority(), playback_->service().second_port());
  use_system_proxy(proxy.port());
}

// The active-account setting is cleared along with the account, so that it does not go on naming
// one that no longer exists.
void ProgramWorld::forget_account() {
  account_store_delete(gconf_, kWorldAccountKey);
  gconf_client_unset(gconf_, tunelark_key("accounts_active").c_str(), nullptr);
  gconf_client_suggest_sync(gconf_, nullptr);
}

// Run this before start(): the listener must be watching before the program sends its first
// signal. applet_ is also the connection that call_program and name_owned send from, so neither
// can be used without it.
void ProgramWorld::start_peers() {
  applet_ = std::make_unique<BusPeer>(applet_service.name);
  remote_ = std::make_unique<BusPeer>(remote_service.name);
  media_ = std::make_unique<FakeMediaServer>();
  listener_ = std::make_unique<BusPeer>();
  listener_->watch_signals(program_service.interface);
}

void ProgramWorld::start(const EnvVars &extra, bool keep_log) {
  gchar **env = g_get_environ();
  EnvVars vars = {
      {"TUNELARK_LOCALE_DIR", TUNELARK_LOCALE_DIR},
      {"TUNELARK_SKIN_DIR", TUNELARK_BUILD_SKIN_DIR},
      {"TUNELARK_PLATFORM_THEME", TUNELARK_PLATFORM_THEME_SOURCE},
      {"TUNELARK_AUDIO_OUTPUT", "silent"},
      {"GTK_MODULES", TUNELARK_WINDOW_PROBE},
      {"TUNELARK_PROBE_REPORT", report_},
      {"LC_ALL", "C.UTF-8"},
  };
  // The caller's variables go last and each one overwrites, so a test can replace any default
  // above.
  vars.insert(vars.end(), extra.begin(), extra.end());
  for (const auto &[name, value] : vars)
    env = g_environ_setenv(env, name.c_str(), value.c_str(), TRUE);
  const char *argv[] = {TUNELARK_PROGRAM, nullptr};
  GError *error = nullptr;
  // With -1 the child keeps this process's standard error; otherwise only its standard error goes
  // to the log, which is emptied at each start that keeps one.
  int log_fd = keep_log ? g_open(log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600) : -1;
  // Without G_SPAWN_DO_NOT_REAP_CHILD GLib would detach the child, and wait_exit could not read
  // its status with waitpid.
  bool started = g_spawn_async_with_fds(nullptr, const_cast<char **>(argv), env, G_SPAWN_DO_NOT_REAP_CHILD,
                                        end_with_test, test_process(), &pid_, -1, -1, log_fd, &error);
  // The child has its own copy of the descriptor, so this one would only leak.
  if (log_fd != -1)
    close(log_fd);
  g_strfreev(env);
  if (!started) {
    std::string text = error->message;
    g_error_free(error);
    throw std::runtime_error("tunelark does not start: " + text);
  }
}

// Removes the queue that prepare_service saved, so the program has none to restore, then has the
// probe tap, type and press its way to a search. Entries in `extra` override these steps.
void ProgramWorld::start_search(const EnvVars &extra) {
  gconf_client_unset(gconf_, world_queue_key().c_str(), nullptr);
  gconf_client_suggest_sync(gconf_, nullptr);
  EnvVars vars = {{"TUNELARK_PROBE_TAP", "Search|New search"},
                  {"TUNELARK_PROBE_TYPE", "night"},
                  {"TUNELARK_PROBE_PRESS", "Tracks"}};
  vars.insert(vars.end(), extra.begin(), extra.end());
  start(vars);
}

EnvVars ProgramWorld::unanswered_names() const {
  const char *asan = g_getenv("ASAN_OPTIONS");
  return {
      {"LD_PRELOAD", TUNELARK_UNANSWERED_NAMES},
      // The sanitizers' runtime wants to come first among the libraries; the module only takes
      // a name service function from the C library.
      {"ASAN_OPTIONS", std::string(asan != nullptr ? asan : "") + ":verify_asan_link_order=0"},
      {kUnansweredNoteVariable, unanswered_note_},
  };
}

// Turns true once the note file exists and stays true for this world: clear_report removes the
// probe's report but not this file.
bool ProgramWorld::resolving() const {
  return g_file_test(unanswered_note_.c_str(), G_FILE_TEST_EXISTS);
}

// `after` counts from just before the spawn, not from when the name is owned. With 2 s asked and
// the name taken after 3 s, the quit is sent at once, at about 3 s. Returns the wall-clock time of
// the request in microseconds, for quit_took, or 0 if the name never came; the program is then
// still running.
gint64 ProgramWorld::start_and_quit(const EnvVars &extra, std::chrono::milliseconds after) {
  const auto started = std::chrono::steady_clock::now();
  start(extra);
  if (!eventually([&] { return name_owned(); }, 60s))
    return 0;
  std::this_thread::sleep_until(started + after);
  gint64 asked = g_get_real_time();
  call_program("uninstall", true);
  return asked;
}

// Returns the exit status, minus the signal's number if a signal ended the program, or -1000 if it
// had to be killed at the timeout. An exit with -1 reads as 255, and an abort by SIGABRT as -6 on
// Linux. Call it once per start().
int ProgramWorld::wait_exit(std::chrono::milliseconds timeout) {
  int status = 0;
  HangGuard guard(timeout);
  bool ended = false;
  while (!(ended = waitpid(pid_, &status, WNOHANG) == pid_) && !guard.expired())
    std::this_thread::sleep_for(2ms);
  if (!ended) {
    kill(pid_, SIGKILL);
    waitpid(pid_, &status, 0);
  }
  g_spawn_close_pid(pid_);
  // The number may be reused by the system once the child is reaped; zero keeps the destructor
  // from killing a stranger.
  pid_ = 0;
  if (!ended)
    return -1000;
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
  // A kept log holds the sanitizers' report of a program that failed at exit: pass it on, so that
  // the test's output shows it (scripts/ctest-retry reads leak reports there).
  if (code != 0) {
    const std::string text = log();
    const std::size_t report = text.find("==ERROR: ");
    // Prints from the start of the line that holds the marker, since a process number comes before
    // it. If that is the log's first line, rfind gives npos, and adding 1 wraps to 0, the start of
    // the text.
    if (report != std::string::npos)
      std::fprintf(stderr, "The program's log:\n%s\n", text.substr(text.rfind('\n', report) + 1).c_str());
  }
  return code;
}

void ProgramWorld::trickle(const std::string &operation) {
  // Remembers how many requests came earlier, so that asked() reports only new ones: with two
  // already made, it turns true at the third.
  trickled_from_[operation] = playback_->requests_of(operation).size();
  // White space before the envelope: the reader waits on for the first element.
  playback_->service().on_operation(
      operation, HttpResponse{.endless = Endless::body, .endless_piece = " ", .endless_interval = 1s});
}

// False also for an operation that was never given to trickle().
bool ProgramWorld::asked(const std::string &operation) const {
  auto from = trickled_from_.find(operation);
  return from != trickled_from_.end() && playback_->requests_of(operation).size() > from->second;
}

bool ProgramWorld::signed_in() const {
  return eventually([&] { return list_shows(6, "Music guide"); }, 60s);
}

bool ProgramWorld::queue_shown() const {
  return eventually([&] { return list_shows(1, kWorldTrackTitle); }, 60s);
}

// Returns once the service gets one more GET than before the call. The count is taken first, so
// fetches from an earlier track do not pass for this one.
bool ProgramWorld::play() {
  auto fetches = [&] {
    std::vector<HttpRequest> requests = playback_->service().requests();
    return std::count_if(requests.begin(), requests.end(), [](const HttpRequest &r) { return r.method == "GET"; });
  };
  const auto before = fetches();
  call_program("play", true);
  return eventually([&] { return fetches() > before; }, 60s);
}

// Taken before "play", this count serves as the mark for counted_a_second, which then skips
// notices of earlier playing.
size_t ProgramWorld::position_notices() const {
  return applet_->received("pos_update").size();
}

bool ProgramWorld::counted_a_second(size_t mark) const {
  return eventually(
      [&] {
        std::vector<DbusMessage> notices = applet_->received("pos_update");
        // A mark of 4 skips notices 0 to 3. Notices still at 00:00 do not count, since they can be
        // sent before any sound has played.
        for (size_t i = mark; i < notices.size(); i++)
          if (notices[i].args != std::vector<std::string>{"s:00:00"})
            return true;
        return false;
      },
      60s);
}

// Returns without waiting for an answer. Callers poll the reply's `done` before reading its `args`
// or `error`.
std::shared_ptr<const DbusReply> ProgramWorld::call_program(const std::string &member, bool no_reply) {
  return applet_->call(program_service.name, program_service.path, program_service.interface, member, {}, no_reply);
}

// Gives the milliseconds each call waited for its answer, -1 for one not answered in time, and an
// empty list if the note never showed. All are measured from one moment before the first call is
// sent.
std::vector<double> ProgramWorld::calls_under_note(const std::string &note, int count,
                                                   std::chrono::milliseconds timeout) {
  if (!eventually([&] { return shows_note(note); }, 60s))
    return {};
  const auto asked = std::chrono::steady_clock::now();
  std::vector<std::shared_ptr<const DbusReply>> replies;
  for (int call = 0; call < count; ++call)
    replies.push_back(call_program("get_transport_state"));
  std::vector<double> waited(count, -1);
  // Polled often: the moments are what the benchmark times.
  HangGuard guard(timeout);
  while (std::ranges::count(waited, -1) > 0 && !guard.expired()) {
    // Only entries still negative are looked at, so the first time an answer is seen stands. The 2
    // ms sleep limits how fine the times are.
    for (int call = 0; call < count; ++call)
      if (waited[call] < 0 && replies[call]->done)
        waited[call] = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - asked).count();
    std::this_thread::sleep_for(2ms);
  }
  return waited;
}

// Asks the bus daemon and not the program, so it works while start-up keeps the program's main
// loop from answering. No answer in time counts as not owned.
bool ProgramWorld::name_owned() {
  auto reply = applet_->call(DBUS_SERVICE_DBUS, DBUS_PATH_DBUS, DBUS_INTERFACE_DBUS, "NameHasOwner",
                             {std::string(program_service.name)});
  eventually([&] { return reply->done.load(); }, std::chrono::milliseconds(kCallDoneMs));
  return reply->done && reply->args == std::vector<std::string>{"b:true"};
}

bool ProgramWorld::show_now_playing() const {
  // The strip on screen, at the right of view 0, and the probe's line once the view shows.
  constexpr int kStrip[] = {771, 247};
  constexpr char kNowPlayingView[] = "view 356";
  Display *display = XOpenDisplay(nullptr);
  if (display == nullptr)
    return false;
  XTestFakeMotionEvent(display, -1, kStrip[0], kStrip[1], CurrentTime);
  XTestFakeButtonEvent(display, 1, True, CurrentTime);
  XTestFakeButtonEvent(display, 1, False, CurrentTime);
  // Waits until the X server has handled the three requests, so the click has been made before the
  // connection closes.
  XSync(display, False);
  XCloseDisplay(display);
  // The whole list is compared, so this succeeds only if the report's sole view line is this one.
  return eventually([&] { return report_lines("view ") == std::vector<std::string>{kNowPlayingView}; }, 30s);
}

// Reads the file afresh on each call, which is what lets callers poll it. The lines keep their
// prefix, so code that parses them skips its length.
std::vector<std::string> ProgramWorld::report_lines(const std::string &prefix) const {
  std::vector<std::string> lines;
  gchar *text = nullptr;
  if (!g_file_get_contents(report_.c_str(), &text, nullptr, nullptr))
    return lines;
  gchar **split = g_strsplit(text, "\n", -1);
  for (gchar **line = split; *line != nullptr; ++line)
    if (g_str_has_prefix(*line, prefix.c_str()))
      lines.emplace_back(*line);
  g_strfreev(split);
  g_free(text);
  return lines;
}

// The leading space keeps 6 rows from matching 16. `first` needs to be only the beginning of the
// first title, while selected_row wants the whole title.
bool ProgramWorld::list_shows(size_t rows, const std::string &first) const {
  std::string wanted = " " + std::to_string(rows) + ": " + first;
  for (const std::string &line : report_lines("list "))
    if (line.find(wanted) != std::string::npos)
      return true;
  return false;
}

// Works in two steps: find the list whose first title is exactly `first`, then read that list's
// selection. From "list 3 6: Music guide|Search" it takes the list "3", and "selected 3 1" then
// gives 1. Returns -1 if either line is missing.
int ProgramWorld::selected_row(const std::string &first) const {
  std::string list;
  for (const std::string &line : report_lines("list ")) {
    size_t titles = line.find(": ");
    // The title must end at the line's end or at a '|', otherwise a longer title with the same
    // beginning would match. If several lists match, the last one wins.
    if (titles != std::string::npos && line.compare(titles + 2, first.size(), first) == 0 &&
        (line.size() == titles + 2 + first.size() || line[titles + 2 + first.size()] == '|'))
      list = line.substr(5, line.find(' ', 5) - 5);
  }
  if (list.empty())
    return -1;
  // The space after the list keeps "3" from matching "30". The 10 is the length of "selected "
  // plus that space.
  for (const std::string &line : report_lines("selected " + list + " "))
    return static_cast<int>(g_ascii_strtoll(line.c_str() + 10 + list.size(), nullptr, 10));
  return -1;
}

bool ProgramWorld::shows_note(const std::string &text) const {
  for (const std::string &line : report_lines("note "))
    if (line.find(text) != std::string::npos)
      return true;
  return false;
}

gint64 ProgramWorld::mapped_at() const {
  return report_time("mapped ");
}

gint64 ProgramWorld::painted_at() const {
  return report_time("painted ");
}

gint64 ProgramWorld::loop_began_at() const {
  return report_time("loop ");
}

gint64 ProgramWorld::ended_at() const {
  return report_time("ended ");
}

// `asked` is the value from start_and_quit, so the difference is in microseconds. -1 means the
// report has no end yet.
gint64 ProgramWorld::quit_took(gint64 asked) const {
  gint64 ended = ended_at();
  return ended != 0 ? ended - asked : -1;
}

std::vector<gint64> ProgramWorld::key_times() const {
  std::vector<gint64> times;
  for (const std::string &line : report_lines("key "))
    times.push_back(g_ascii_strtoll(line.c_str() + 4, nullptr, 10));
  return times;
}

// Each line holds a second and then a length. The bounds are cut to whole seconds and both ends
// count: from 10500000 to 12200000 takes in seconds 10, 11 and 12, so a stall slightly before
// `from` can be included. -1 means no line fell in the range.
gint64 ProgramWorld::longest_stall(gint64 from, gint64 to) const {
  gint64 longest = -1;
  for (const std::string &line : report_lines("stall ")) {
    gchar *rest = nullptr;
    gint64 second = g_ascii_strtoll(line.c_str() + 6, &rest, 10);
    if (second >= from / G_USEC_PER_SEC && second <= to / G_USEC_PER_SEC)
      longest = std::max(longest, g_ascii_strtoll(rest, nullptr, 10));
  }
  return longest;
}

// Uses the first line with the prefix, so a repeated event keeps its earliest time. 0 means it has
// not been reported.
gint64 ProgramWorld::report_time(const std::string &prefix) const {
  std::vector<std::string> lines = report_lines(prefix);
  return lines.empty() ? 0 : g_ascii_strtoll(lines[0].c_str() + prefix.size(), nullptr, 10);
}

std::string ProgramWorld::log() const {
  gchar *text = nullptr;
  if (!g_file_get_contents(log_.c_str(), &text, nullptr, nullptr))
    return {};
  std::string log = text;
  g_free(text);
  return log;
}

// For starting the program again in the same world: lines from the earlier run would otherwise
// satisfy the next run's checks. A missing file is ignored.
void ProgramWorld::clear_report() {
  g_remove(report_.c_str());
}

}  // namespace tunelark::test
