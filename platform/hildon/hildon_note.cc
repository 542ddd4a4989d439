/*
 * Runs confirmation dialogs whose description and buttons come from the caller, and records each
 * one as it is mapped. Mapping is the point where everything meets: the class's map handler copies
 * the note's text, buttons and parent into the file-wide log, then takes the oldest queued answer,
 * if there is one, and leaves it to an idle callback. That callback needs a running main loop,
 * normally the one inside gtk_dialog_run. Log and queue outlive the notes and stay filled until
 * their clear functions are called.
 */
#include "platform/hildon/hildon_note.h"

#include <cstdarg>
#include <deque>

G_DEFINE_TYPE(HildonNote, hildon_note, GTK_TYPE_DIALOG)

namespace {

constexpr int note_width = 420;
constexpr int note_border = 16;

// Notes are widgets: the log and the answers are used on the main thread only.
std::vector<HildonNoteLogEntry> note_log;
std::deque<gint> answers;

HildonNoteLogEntry describe(HildonNote *note) {
  HildonNoteLogEntry entry{gtk_label_get_text(GTK_LABEL(note->label)), {},
                           gtk_window_get_transient_for(GTK_WINDOW(note))};
  // Dialog buttons are packed at the end, and the box lists those last one first.
  GList *children = g_list_reverse(gtk_container_get_children(GTK_CONTAINER(GTK_DIALOG(note)->action_area)));
  for (GList *child = children; child != nullptr; child = child->next) {
    auto *widget = static_cast<GtkWidget *>(child->data);
    const gchar *label = GTK_IS_BUTTON(widget) ? gtk_button_get_label(GTK_BUTTON(widget)) : nullptr;
    entry.buttons.push_back(
        {label != nullptr ? label : "", gtk_dialog_get_response_for_widget(GTK_DIALOG(note), widget)});
  }
  // Frees the list cells only; the widgets still belong to the action area.
  g_list_free(children);
  return entry;
}

gboolean give_answer(gpointer data) {
  HildonNote *note = HILDON_NOTE(data);
  // Returning FALSE removes this source, so its id is forgotten before the response runs. Handlers
  // of the response may destroy the note, and the destroy handler must not find a finished source
  // there.
  note->answer = 0;
  gtk_dialog_response(GTK_DIALOG(note), note->response);
  return FALSE;
}

// On screen: the note is logged and, when an answer is queued, answers it from the main loop
// (inside the caller's gtk_dialog_run).
void hildon_note_map(GtkWidget *widget) {
  GTK_WIDGET_CLASS(hildon_note_parent_class)->map(widget);
  HildonNote *note = HILDON_NOTE(widget);
  note_log.push_back(describe(note));
  // A note that already has an answer pending takes no second one. Queued answers go out oldest
  // first: after pushing 1 and then 2, the first note shown gets 1 and the next gets 2.
  if (answers.empty() || note->answer != 0)
    return;
  note->response = answers.front();
  answers.pop_front();
  note->answer = g_idle_add(give_answer, note);
}

// GTK may run destroy more than once on an object, so the id is zeroed after removal. Without the
// removal the idle would run with a dead note.
void hildon_note_destroy(GtkObject *object) {
  HildonNote *note = HILDON_NOTE(object);
  if (note->answer != 0) {
    g_source_remove(note->answer);
    note->answer = 0;
  }
  GTK_OBJECT_CLASS(hildon_note_parent_class)->destroy(object);
}

}  // namespace

static void hildon_note_class_init(HildonNoteClass *klass) {
  GTK_WIDGET_CLASS(klass)->map = hildon_note_map;
  GTK_OBJECT_CLASS(klass)->destroy = hildon_note_destroy;
}

static void hildon_note_init(HildonNote *note) {
  note->label = gtk_label_new(nullptr);
  gtk_label_set_line_wrap(GTK_LABEL(note->label), TRUE);
  // The width is fixed and -1 leaves the height to the label, so a long description wraps and
  // grows downwards.
  gtk_widget_set_size_request(note->label, note_width, -1);
  gtk_box_pack_start(GTK_BOX(GTK_DIALOG(note)->vbox), note->label, TRUE, TRUE, note_border);
  gtk_widget_show(note->label);
  gtk_dialog_set_has_separator(GTK_DIALOG(note), FALSE);
  gtk_window_set_modal(GTK_WINDOW(note), TRUE);
  gtk_window_set_decorated(GTK_WINDOW(note), FALSE);
  gtk_window_set_position(GTK_WINDOW(note), GTK_WIN_POS_CENTER_ON_PARENT);
  gtk_container_set_border_width(GTK_CONTAINER(note), note_border);
}

GtkWidget *hildon_note_new_confirmation_add_buttons(GtkWindow *parent, const gchar *description, ...) {
  auto *note = HILDON_NOTE(g_object_new(HILDON_TYPE_NOTE, nullptr));
  gtk_label_set_text(GTK_LABEL(note->label), description);
  if (parent != nullptr)
    gtk_window_set_transient_for(GTK_WINDOW(note), parent);
  va_list args;
  va_start(args, description);
  while (const gchar *label = va_arg(args, const gchar *)) {
    gint response = va_arg(args, gint);
    gtk_dialog_add_button(GTK_DIALOG(note), label, response);
  }
  va_end(args);
  return GTK_WIDGET(note);
}

std::vector<HildonNoteLogEntry> hildon_note_log() {
  return note_log;
}

void hildon_note_log_clear() {
  note_log.clear();
}

void hildon_note_push_answer(gint response) {
  answers.push_back(response);
}

void hildon_note_clear_answers() {
  answers.clear();
}
