// A test window holding the browse panel as the main window lays it out: header, back button,
// busy animation, the list, the library button and the add button, wired as the main window
// wires them, over the real browse model with recording service calls.
#pragma once

#include <string>
#include <vector>

#include "app/server/browse_worker.h"
#include "platform/hildon/hildon_note.h"
#include "tests/app/server/browse_fixture.h"
#include "tests/app/server/recording_calls.h"
#include "ui/widgets/plovan_animation.h"
#include "ui/widgets/plovan_button.h"
#include "ui/widgets/plovan_label.h"

namespace browse_test {

class BrowseViewTest : public gtk_test::GtkTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The service's top node arrives, as after a sign-in; waits for its six rows.
  void sign_in();
  // The rows the view shows now.
  std::vector<Row> shown();
  // The selected row's index in the view, -1 without selection.
  int selected();
  // Selects row `index` of the view.
  void select(int index);
  // Taps row `index` of the view (press and release on it).
  void tap(int index);
  // Opens row `index` of the view as a folder and waits for `rows` rows.
  void open(int index, size_t rows);
  // Waits until the view shows `rows` rows.
  bool wait_rows(size_t rows);
  // The play queue's titles.
  std::vector<std::string> queue();
  // Lets posted work and the worker finish.
  void settle_worker();

  // Activates the new-search row (row 0 of the search folder) and returns the dialog it opened,
  // once filled (NULL: none).
  GtkWidget *open_dialog();
  static GtkWidget *entry_of(GtkWidget *dialog);
  // The search buttons: tracks, albums, artists.
  static std::vector<GtkWidget *> buttons_of(GtkWidget *dialog);
  // Searches for `text` with the search button at `button` of the dialog, as the user does.
  void search(size_t button, const char *text);

  gtk_test::SkinDir skins_;
  AppWidgets app_;
  GtkWidget *window_ = nullptr;
  Recorder recorder_;
};

}  // namespace browse_test
