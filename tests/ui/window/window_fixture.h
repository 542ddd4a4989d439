// The main window built over the real play queue and renderer state, the rest recorded by fakes.
#pragma once

#include <gtk/gtk.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/core/app_record.h"
#include "tests/ui/harness/gtk_harness.h"

namespace window_test {

// Flat colour-coded skin images for pixel probes: every name the window uses has its own colour.
class ProbeSkin {
 public:
  // Adds `name` with a colour no other image has; the same name keeps its colour.
  gtk_test::Rgb add(const std::string &name);
  gtk_test::Rgb colour(const std::string &name) const;
  // Removes one image, as if it were missing from the installation.
  void remove(const std::string &name);

 private:
  gtk_test::SkinDir dir_;
  std::map<std::string, gtk_test::Rgb> colours_;
};

class WindowTest : public gtk_test::GtkTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Builds the window with the skin in force, shows it and lets it settle at view 0.
  void build();
  // Slides the viewport straight to `view`'s stop, as if a slide had ended there.
  void look_at(InterfaceView view);
  double view_x() const;
  // Runs the main loop until every slide and page timeout started so far has ended.
  void finish_slides();
  // Play-queue rows.
  void add_rows(int count);
  // Real presses: the pointer over `widget` at (x, y) of its window, then button 1 down and up.
  void tap(GtkWidget *widget, int x = 5, int y = 5);

  std::unique_ptr<ProbeSkin> skin_;
  AppWidgets *app_ = nullptr;
};

// Whether `widget` is the one holding the keyboard focus in its window.
bool focused(GtkWidget *widget);
// The selected row of the list `view`, -1 when none.
int selected_row(GtkWidget *view);
// The information banners shown so far (the platform's banner log).
std::vector<std::string> banner_texts();

}  // namespace window_test
