// Driving the account and preferences dialogs while they run modally: steps that run one after
// another from the main loop once a dialog is on screen, and lookups of their widgets.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string>
#include <vector>

namespace tunelark::test {

// The mapped modal dialog on screen, NULL when none.
GtkWidget *shown_dialog();

// The labelled button showing the translation of `text_id` inside `root`, NULL when none.
GtkWidget *find_button(GtkWidget *root, const char *text_id);
// Every widget of `type` inside `root`, in packing order.
std::vector<GtkWidget *> find_all(GtkWidget *root, GType type);

// A real tap (XTest) in the middle of `widget`, after its pause from an earlier tap.
void tap(GtkWidget *widget);

// The account wizard's busy sign, shown while the service checks the account.
GtkWidget *busy_sign(GtkWidget *wizard);
// Runs the main loop until the wizard's check has its answer (the busy sign gone) and what the
// answer posted has run; false when the check still runs after 10 s.
bool wait_for_check(GtkWidget *wizard);

// The texts of the information banners shown since the log was last cleared.
std::vector<std::string> information_banners();

// Runs each step with the shown dialog, one step per main-loop turn once a dialog is mapped.
// Steps left when the script is dropped count as a failure. Should the dialog still run 5 s
// after the last step, it is closed (DELETE_EVENT) so that a faulty test ends.
class DialogScript {
 public:
  using Step = std::function<void(GtkWidget *dialog)>;
  explicit DialogScript(std::vector<Step> steps);
  ~DialogScript();
  DialogScript(const DialogScript &) = delete;
  DialogScript &operator=(const DialogScript &) = delete;

 private:
  static gboolean tick(gpointer data);
  std::vector<Step> steps_;
  size_t next_ = 0;
  int idle_ticks_ = 0;
  guint source_ = 0;
};

}  // namespace tunelark::test
