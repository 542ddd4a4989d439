#pragma once

#include <gtk/gtk.h>

#include <string>
#include <vector>

// Confirmation notes of the platform's application framework: a modal dialog with a description
// and the caller's buttons, run with gtk_dialog_run. Every note shown is written to a log that
// tests read, and a test can queue the answers that the next notes give by themselves.

#define HILDON_TYPE_NOTE (hildon_note_get_type())
#define HILDON_NOTE(obj) (G_TYPE_CHECK_INSTANCE_CAST((obj), HILDON_TYPE_NOTE, HildonNote))
#define HILDON_IS_NOTE(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), HILDON_TYPE_NOTE))

struct HildonNote {
  GtkDialog parent;
  GtkWidget *label;  // the description
  guint answer;      // pending idle that gives a queued answer, 0 when none
  gint response;     // the queued answer that idle gives
};

struct HildonNoteClass {
  GtkDialogClass parent_class;
};

GType hildon_note_get_type();

// A modal note over `parent` (may be NULL) with `description` and the buttons that follow as
// pairs of label (const gchar *) and response id (gint), ended by NULL.
GtkWidget *hildon_note_new_confirmation_add_buttons(GtkWindow *parent, const gchar *description, ...)
    G_GNUC_NULL_TERMINATED;

// Test hooks.

// One button of a note as it was shown.
struct HildonNoteButton {
  std::string label;
  gint response;
  friend bool operator==(const HildonNoteButton &, const HildonNoteButton &) = default;
};

// One note that was shown.
struct HildonNoteLogEntry {
  std::string description;
  std::vector<HildonNoteButton> buttons;  // in the order they were added
  GtkWindow *parent;                      // compare only
};

// Every note shown since the last clear, in order.
std::vector<HildonNoteLogEntry> hildon_note_log();
void hildon_note_log_clear();

// Queues `response` as the answer of the next note shown that finds no earlier answer queued; the
// note answers it by itself from the main loop once it is on screen.
void hildon_note_push_answer(gint response);
// Drops the answers still queued.
void hildon_note_clear_answers();
