// A play queue over a real store and tree view, its buttons made of plain PlovanButtons, and a
// paused transport thread whose queued requests the tests read.
#pragma once

#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "app/core/app_record.h"
#include "tests/ui/harness/gtk_harness.h"

namespace tunelark::test {

class QueueTest : public gtk_test::GtkTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Adds a service track titled `title` (id "Tra." + title).
  void add(const std::string &title, int kind = 72, gboolean start = FALSE);
  void select(int row);
  std::vector<std::string> titles() const;
  int selected() const;
  // The queued requests' names, oldest first.
  std::string queued() const;
  // Forgets what was queued so far.
  void drop_queued();
  // The colour of the image a PlovanButton shows (its centre pixel).
  gtk_test::Rgb face(GtkWidget *button) const;

  gtk_test::SkinDir skins_;
  AppWidgets widgets_;
  std::vector<GtkWidget *> buttons_;
};

}  // namespace tunelark::test
