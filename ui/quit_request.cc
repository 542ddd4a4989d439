#include "ui/quit_request.h"

#include <algorithm>
#include <vector>

namespace {

// Main thread only.
gint64 requested_at = 0;
std::vector<GtkDialog *> running;  // innermost last

}  // namespace

gint dialog_run(GtkDialog *dialog) {
  if (requested_at != 0)
    return GTK_RESPONSE_NONE;
  running.push_back(dialog);
  gint answer = gtk_dialog_run(dialog);
  std::erase(running, dialog);
  return requested_at != 0 ? GTK_RESPONSE_NONE : answer;
}

void quit_request() {
  if (requested_at != 0)
    return;
  requested_at = g_get_monotonic_time();
  // Innermost first; each answer ends its run's loop once control returns to it.
  for (auto dialog = running.rbegin(); dialog != running.rend(); ++dialog)
    gtk_dialog_response(*dialog, GTK_RESPONSE_NONE);
}

gint64 quit_requested_at() {
  return requested_at;
}

void quit_request_forget() {
  requested_at = 0;
}
