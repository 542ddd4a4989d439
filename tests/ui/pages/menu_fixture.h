// The world of the main menu's tests: the application record on the test's bus (AppBusTest)
// with a window holding the buttons the menu reads and drives, the real play queue, renderer and
// own D-Bus service, and the built catalogue, so that every text reads as the user sees it.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "tests/support/peers/app_bus_test.h"

namespace tunelark::test {

class MenuTest : public AppBusTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Adds a row per title to the play queue.
  void add_rows(std::initializer_list<const char *> titles);
  // The item reached through `path` (message ids of the labels, a submenu's parent first) in
  // `menu`; NULL when there is none.
  static GtkWidget *find_item(GtkWidget *menu, std::initializer_list<const char *> path);
  // The members of the program's own service called so far ("stop", "repeat", ...).
  const std::vector<std::string> &service_calls() const { return service_calls_; }
  void clear_service_calls() { service_calls_.clear(); }

  // Runs `act` from the main loop (inside the dialog's own run) on the first mapped dialog whose
  // title is the text of `title_id` and that is not a note; gives up after 10 s.
  static void when_dialog_shown(const char *title_id, std::function<void(GtkWidget *)> act);
  // The first mapped note, or NULL.
  static GtkWidget *shown_note();
  // A key press put into the event queue of `window`'s display, as the X server would send it.
  static void put_key(GtkWidget *window, guint keyval, guint state);

 private:
  std::vector<std::string> service_calls_;
};

}  // namespace tunelark::test
