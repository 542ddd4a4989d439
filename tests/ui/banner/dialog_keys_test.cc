#include "ui/dialog_keys.h"

#include <gdk/gdkkeysyms.h>

#include <span>

#include "platform/hildon/hildon_note.h"
#include "tests/ui/harness/gtk_harness.h"
// After GoogleTest: X11 defines macros that clash with its names.
#include <gdk/gdkx.h>

namespace {

using namespace gtk_test;

struct KeyCase {
  guint keyval;
  guint state;
  gboolean handled;
};

// "map-event" handler: puts an Escape press into the event queue of the dialog's window.
gboolean press_escape_when_mapped(GtkWidget *widget, GdkEvent *, gpointer) {
  GdkEvent *event = gdk_event_new(GDK_KEY_PRESS);
  event->key.window = GDK_WINDOW(g_object_ref(widget->window));
  event->key.send_event = TRUE;
  event->key.keyval = GDK_Escape;
  event->key.hardware_keycode = XKeysymToKeycode(GDK_WINDOW_XDISPLAY(widget->window), GDK_Escape);
  gdk_event_put(event);
  gdk_event_free(event);
  return FALSE;
}

// Each case's key on a fresh dialog: `handler` returns whether it handled it, and a handled key
// answers the dialog with `answer`.
void expect_answers(gboolean (*handler)(GtkWidget *, GdkEventKey *, gpointer), std::span<const KeyCase> cases,
                    gint answer) {
  for (const KeyCase &c : cases) {
    GtkWidget *dialog = gtk_dialog_new();
    gint response = 0;
    g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog *, gint id, gint *out) { *out = id; }), &response);
    GdkEventKey event{};
    event.type = GDK_KEY_PRESS;
    event.keyval = c.keyval;
    event.state = c.state;
    EXPECT_EQ(handler(dialog, &event, nullptr), c.handled) << c.keyval << " " << c.state;
    EXPECT_EQ(response, c.handled ? answer : 0) << c.keyval << " " << c.state;
    gtk_widget_destroy(dialog);
  }
}

class DialogKeyPressNoTest : public GtkTest {};

TEST_F(DialogKeyPressNoTest, OnlyEscapeWithoutModifiersAnswersNo) {
  const KeyCase cases[] = {
      {GDK_Escape, 0, TRUE},
      {GDK_Escape, GDK_LOCK_MASK, TRUE},                  // Caps Lock
      {GDK_Escape, GDK_MOD2_MASK, TRUE},                  // Num Lock
      {GDK_Escape, GDK_LOCK_MASK | GDK_MOD2_MASK, TRUE},  //
      {GDK_Escape, GDK_SHIFT_MASK, FALSE},
      {GDK_Escape, GDK_CONTROL_MASK, FALSE},
      {GDK_Escape, GDK_MOD1_MASK, FALSE},
      {GDK_Escape, GDK_MOD4_MASK, FALSE},
      {GDK_Return, 0, FALSE},
      {GDK_n, 0, FALSE},
  };
  expect_answers(dialog_key_press_no, cases, GTK_RESPONSE_NO);
}

// Escape on a running note reaches the handler before the dialog's own Escape binding.
TEST_F(DialogKeyPressNoTest, EscapeOnARunningNoteAnswersNo) {
  GtkWidget *note = hildon_note_new_confirmation_add_buttons(nullptr, "Delete?", "Yes", GTK_RESPONSE_YES, "No",
                                                             GTK_RESPONSE_NO, nullptr);
  g_signal_connect(note, "key-press-event", G_CALLBACK(dialog_key_press_no), nullptr);
  g_signal_connect(note, "map-event", G_CALLBACK(press_escape_when_mapped), nullptr);
  EXPECT_EQ(gtk_dialog_run(GTK_DIALOG(note)), GTK_RESPONSE_NO);
  gtk_widget_destroy(note);
}

class DialogKeyPressCloseTest : public GtkTest {};

TEST_F(DialogKeyPressCloseTest, EscapeWithAnyModifiersAnswersClose) {
  const KeyCase cases[] = {
      {GDK_Escape, 0, TRUE},
      {GDK_Escape, GDK_SHIFT_MASK, TRUE},
      {GDK_Escape, GDK_CONTROL_MASK | GDK_MOD1_MASK, TRUE},
      {GDK_Escape, GDK_LOCK_MASK, TRUE},
      {GDK_Return, 0, FALSE},
      {GDK_c, GDK_CONTROL_MASK, FALSE},
  };
  expect_answers(dialog_key_press_close, cases, GTK_RESPONSE_CLOSE);
  GdkEventKey escape{};
  escape.keyval = GDK_Escape;
  EXPECT_FALSE(dialog_key_press_close(nullptr, &escape, nullptr));
  EXPECT_FALSE(dialog_key_press_close(keep(gtk_window_new(GTK_WINDOW_TOPLEVEL)), &escape, nullptr));
}

// The dialog's own Escape binding (which answers -4) does not answer a second time.
TEST_F(DialogKeyPressCloseTest, ARunningDialogAnswersCloseOnEscape) {
  GtkWidget *dialog = gtk_dialog_new_with_buttons("About", nullptr, GTK_DIALOG_MODAL, "Close", GTK_RESPONSE_CLOSE, nullptr);
  g_signal_connect(dialog, "key-press-event", G_CALLBACK(dialog_key_press_close), nullptr);
  g_signal_connect(dialog, "map-event", G_CALLBACK(press_escape_when_mapped), nullptr);
  gtk_widget_show_all(dialog);
  EXPECT_EQ(gtk_dialog_run(GTK_DIALOG(dialog)), GTK_RESPONSE_CLOSE);
  gtk_widget_destroy(dialog);
}

}  // namespace
