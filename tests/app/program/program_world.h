// The world that `tunelark` runs in for the whole-program tests and the start-up benchmark: the
// private system bus (the connectivity stand-in is the caller's, IcdProcess), the fake service
// playing all five services with the test CA, its settings in GConf, a stored account with a
// saved queue of one track, the applet, the remote and the media server as recording peers,
// and the program itself, started with the build tree's data and the platform theme, silent
// sound and the window probe (window_probe.cc) writing its report. Run it with its own HOME and
// session bus (ISOLATED, tests/support/run_isolated). Make and drop it on one thread.
#pragma once

#include <gconf/gconf-client.h>
#include <glib.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/client_playback/fake_playback.h"
#include "tests/support/eventually.h"
#include "tests/support/link_proxy.h"
#include "tests/support/peers/bus_peer.h"
#include "tests/support/peers/fake_media_server.h"
#include "tests/support/temp_dir.h"

namespace tunelark::test {

using EnvVars = std::vector<std::pair<std::string, std::string>>;

// The saved queue's track and the account it belongs to.
inline constexpr char kWorldAccountKey[] = "member-1200000000";
inline constexpr char kWorldTrackTitle[] = "Night Song";
// The service's details of that track (getTrack).
inline constexpr char kWorldTrackRecord[] =
    "<r><trackId>Tra.1</trackId><name>Night Song</name><displayArtistName>The Band</displayArtistName>"
    "<artistId>ar1</artistId><playbackSeconds>185</playbackSeconds><trackIndex>2</trackIndex></r>";

// A developer-key setting that is none: base64 of "not a key", no 3DES ciphertext. The program
// makes no service client with it.
inline constexpr char kNotADeveloperKey[] = "bm90IGEga2V5";
// The note of a start-up that made no service client.
inline constexpr char kStartUpErrorNote[] = "Tunelark reported an error";

// The program's sanitizer options: the test's with `more` after them.
std::pair<std::string, std::string> asan_options_with(const char *more);

// A copy of the build's skin in a folder `dir` makes, each image `factor` times as wide and as
// high, so that the program takes that much longer to decode it; the folder's path.
std::string make_large_skin(const std::string &dir, int factor);

// The GConf key of the stored account's saved queue, and the program's other kept keys (the
// modes, the volume, the remote setting).
std::string world_queue_key();
std::vector<std::string> world_kept_keys();
bool gconf_has(GConfClient *gconf, const std::string &key);

class ProgramWorld {
 public:
  ProgramWorld();
  // Kills a program still running.
  ~ProgramWorld();
  ProgramWorld(const ProgramWorld &) = delete;
  ProgramWorld &operator=(const ProgramWorld &) = delete;

  // How the catalogue host (the metadata, library and search services) is reached.
  enum class Catalogue { http, https };

  // The service with an MP3 track of `seconds`, its settings in GConf, the stored account with
  // its saved queue; with a round trip `rtt`, the program reaches it through links of that
  // round trip (link()). The service is two hosts, as the installed settings have it: the
  // account and playback services on the secure host, https://localhost at the fake's port,
  // and the catalogue at a host and port of its own, 127.0.0.1 at the fake's second port
  // (FakeService::serve_second_host), over plain HTTP or over HTTPS (`catalogue`). Throws
  // std::runtime_error when something cannot be made.
  void prepare_service(double seconds = 20.0, std::chrono::milliseconds rtt = {},
                       Catalogue catalogue = Catalogue::http);
  // The metadata, library and search services at `url` ("scheme://host:port") instead.
  void set_catalogue_url(const std::string &url);
  // The catalogue host as the program names it ("127.0.0.1:port").
  std::string catalogue_authority() const;
  // The service setting `name` (the settings' own name, "service/ca_file") is `value` instead.
  void set_setting(const std::string &name, const std::string &value);
  // The system's HTTP proxy setting names 127.0.0.1:`port`, as the device's settings would.
  void use_system_proxy(std::uint16_t port);
  // The program goes through `proxy` (tunnel mode), which takes each host to its own port: the
  // system's proxy setting names it.
  void go_through(LinkProxy &proxy);
  // No stored account after all: the program starts as on its first run, with the wizard.
  void forget_account();
  // The applet, the remote and the media server; a listener for the program's signals.
  void start_peers();
  // Starts the program with `extra` in its environment; with `keep_log` its standard error goes
  // to a file that log() reads. Throws when it cannot be started.
  void start(const EnvVars &extra = {}, bool keep_log = false);
  // Starts the program searching for tracks at once, with `extra` in its environment; the saved
  // queue goes first, so that the search is the only call to the catalogue.
  void start_search(const EnvVars &extra = {});
  // The environment in which the program's name service never answers for the names under
  // kUnansweredDomain (tests/support/unanswered_names.h).
  EnvVars unanswered_names() const;
  // Whether the program, started in that environment, waits for such a name.
  bool resolving() const;
  // Starts the program with `extra` in its environment, and has the applet ask it to quit `after`
  // its start (or once its bus name is owned, when that comes later). The real time in µs of the
  // request; 0 when the name was not owned within 60 s.
  gint64 start_and_quit(const EnvVars &extra, std::chrono::milliseconds after);
  // What the program wrote to its standard error, when started with keep_log.
  std::string log() const;
  GPid pid() const { return pid_; }
  // The exit status (-signal when killed by one), or -1000 when the program still runs after
  // `timeout`, a bound against hangs that a loaded machine stretches (eventually); it is killed
  // then. The process's end comes after the sanitizers' exit work in the test build: how long
  // the program itself took is ended_at()'s.
  int wait_exit(std::chrono::milliseconds timeout);

  // Answers `operation` with a response that never ends, a byte a second, so that no receive of
  // the program's call times out and the call is held until its own bound (20 s in all) ends it.
  void trickle(const std::string &operation);
  // Whether `operation` was asked for since trickle(operation).
  bool asked(const std::string &operation) const;
  // Waits until the service's rows are shown (signed in); false after 60 s.
  bool signed_in() const;
  // Waits until the saved queue's track is shown (the queue restored at sign-in); false after 60 s.
  bool queue_shown() const;
  // Plays the saved queue's track on the applet's word until its sound is fetched anew; false
  // after 60 s.
  bool play();
  // The position notices the applet has had so far: a mark for counted_a_second.
  size_t position_notices() const;
  // Waits until the applet is told of a position past a track's start, after the notices that
  // `mark` counted: the play has counted a second, enough to be reported; false after 60 s.
  bool counted_a_second(size_t mark) const;

  // A method call of the program's service from the applet.
  std::shared_ptr<const DbusReply> call_program(const std::string &member, bool no_reply = false);
  // Once a note shows saying something holding `note` (within 60 s), the applet calls
  // get_transport_state `count` times at once: how long each waited for the program's answer (a
  // return or an error), in ms; -1 for one not answered within `timeout`. Empty when no note
  // showed.
  std::vector<double> calls_under_note(const std::string &note, int count, std::chrono::milliseconds timeout);
  bool name_owned();

  // Taps the now-playing view's strip on the screen (the program's window covers it from its
  // origin) and waits until the viewport shows that view (the canvas from x = 356); false after
  // 30 s.
  bool show_now_playing() const;

  // The lines of the probe's report that start with `prefix`.
  std::vector<std::string> report_lines(const std::string &prefix) const;
  // Whether a list of the window shows exactly `rows` rows, the first of them `first`.
  bool list_shows(size_t rows, const std::string &first) const;
  // The selected row of the list whose first row is `first`; -1 when none is, or no list shows it.
  int selected_row(const std::string &first) const;
  // Whether a note on screen says something holding `text`.
  bool shows_note(const std::string &text) const;
  // The real time in µs at which the first window was mapped; 0 before.
  gint64 mapped_at() const;
  // The real time in µs at which a list of the window was first drawn; 0 before.
  gint64 painted_at() const;
  // The real time in µs at which the program's main loop began; 0 before.
  gint64 loop_began_at() const;
  // The real time in µs at which the program was done (its main returned); 0 before.
  gint64 ended_at() const;
  // The µs from a quit asked at `asked` (real µs) to the moment the program was done; -1 when it
  // was not (killed, or crashed).
  gint64 quit_took(gint64 asked) const;
  // The real times in µs of the key presses that reached the program's windows.
  std::vector<gint64> key_times() const;
  // The longest the program's main loop kept the probe's 10 ms timer waiting (µs), by the second
  // of real time in which the wait ended, over the seconds from `from` to `to` (real µs); -1 when
  // the timer did not run in any of them.
  gint64 longest_stall(gint64 from, gint64 to) const;
  // Forgets the report (before a new start).
  void clear_report();

  const std::string &directory() const { return directory_.path().native(); }
  GConfClient *gconf() const { return gconf_; }
  FakePlayback &playback() { return *playback_; }
  // The link in front of the secure host; NULL when prepared without a round trip.
  LinkProxy *link() { return link_.get(); }
  BusPeer &applet() { return *applet_; }
  BusPeer &remote() { return *remote_; }
  BusPeer &listener() { return *listener_; }

 private:
  // The time on the report's first line that starts with `prefix`; 0 when there is none.
  gint64 report_time(const std::string &prefix) const;

  TempDir directory_;
  GConfClient *gconf_ = nullptr;
  std::string report_;
  std::string log_;  // the file of the program's standard error
  std::string unanswered_note_;  // the names the program waits for, a line each
  GPid pid_ = 0;
  std::unique_ptr<LinkProxy> link_;            // before playback_, whose client uses it
  std::unique_ptr<LinkProxy> catalogue_link_;  // the catalogue host's, with a round trip
  std::unique_ptr<FakePlayback> playback_;
  std::unique_ptr<BusPeer> applet_, remote_, listener_;
  std::unique_ptr<FakeMediaServer> media_;
  std::map<std::string, size_t> trickled_from_;  // requests of each trickled operation before
};

}  // namespace tunelark::test
