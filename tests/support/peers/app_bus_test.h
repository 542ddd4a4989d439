// The world of the playback and D-Bus tests: an application record on the test's own session bus
// with the platform context (which owns the program's name), GConf in the test's own HOME, the
// applet, the remote and the media server as recording fakes, and the renderer's transport
// thread on demand. The screens are recording fakes (tests/support/app); banners go to the
// platform banner log. Run the main loop with gtk_test::spin_until (it lets go of the GDK lock).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/core/app_record.h"
#include "platform/playback/playback.h"
#include "tests/support/peers/bus_peer.h"
#include "tests/support/peers/fake_media_server.h"
#include "tests/ui/harness/gtk_harness.h"

namespace tunelark::test {

// Lets go of the GDK lock, which a test body holds as GTK's handlers do, for its lifetime: for
// calls that the program makes on the transport thread or from main-loop callbacks, which take
// the lock themselves.
class WithoutGdkLock {
 public:
  WithoutGdkLock() { gdk_threads_leave(); }
  ~WithoutGdkLock() { gdk_threads_enter(); }
  WithoutGdkLock(const WithoutGdkLock &) = delete;
  WithoutGdkLock &operator=(const WithoutGdkLock &) = delete;
};

class AppBusTest : public gtk_test::GtkTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Makes the current item the one `item_class` describes (with the address `res` and the
  // station `parent`); "" for no media at all.
  void set_current(const std::string &item_class, const std::string &res = "http://media.test/a.mp3",
                   const std::string &parent = "");
  // Starts the transport thread; stops it (waiting for the running request, which may want the
  // GDK lock, and freeing what is still queued) before the service client goes. TearDown stops
  // it too.
  void start_transport();
  void stop_transport();

  // Runs the main loop for a moment, so that what was posted or sent arrives.
  void settle(int ms = 100);
  // The messages a peer received, as "member arg arg" (only those of `member` when given).
  std::vector<std::string> notices(BusPeer &peer, const std::string &member = {});
  // What the policy saw, as "requested 2", "completed 1", "discarded 2 <reason>", ...
  std::vector<std::string> policy_log();
  // The texts of the information banners shown so far.
  std::vector<std::string> information_banners();

  AppWidgets widgets_;
  std::unique_ptr<BusPeer> applet_;
  std::unique_ptr<BusPeer> remote_;
  std::unique_ptr<FakeMediaServer> media_;
  bool transport_stopped_ = false;
};

// A DIDL-Lite text of one item.
std::string didl_text(const std::string &item_class, const std::string &res = {}, const std::string &parent = {},
                      const std::string &title = "Song", const std::string &id = "Tra.1");

}  // namespace tunelark::test
