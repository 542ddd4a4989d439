/*
 * Checks notes that answer themselves from a queue of pushed responses, and the log entry kept for
 * each one. A test pushes its answers before showing or running a note; with none queued the note
 * stays open.
 */
#include "platform/hildon/hildon_note.h"


#include "tests/ui/harness/gtk_harness.h"

// Lets googletest print a button in failure messages, for example "Yes" -8. It is found through
// the argument's type, so it stays outside the unnamed namespace.
void PrintTo(const HildonNoteButton &button, std::ostream *out) {
  *out << '"' << button.label << "\" " << button.response;
}

namespace {

using namespace gtk_test;

class HildonNoteTest : public GtkTest {
 protected:
  void SetUp() override {
    hildon_note_log_clear();
    // An answer left in the queue would be given to the next note shown, whichever test made it.
    hildon_note_clear_answers();
  }
  void TearDown() override {
    hildon_note_clear_answers();
    GtkTest::TearDown();
  }
};

TEST_F(HildonNoteTest, RunGivesTheQueuedAnswersInOrderAndLogsEachNote) {
  GtkWidget *parent = keep(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  hildon_note_push_answer(GTK_RESPONSE_NO);
  hildon_note_push_answer(GTK_RESPONSE_YES);
  for (gint expected : {GTK_RESPONSE_NO, GTK_RESPONSE_YES}) {
    GtkWidget *note = hildon_note_new_confirmation_add_buttons(GTK_WINDOW(parent), "Remove Blue Train?", "Yes",
                                                               GTK_RESPONSE_YES, "No", GTK_RESPONSE_NO, nullptr);
    EXPECT_TRUE(gtk_window_get_modal(GTK_WINDOW(note)));
    // This blocks until a response arrives, so both answers have to be queued before the loop.
    EXPECT_EQ(gtk_dialog_run(GTK_DIALOG(note)), expected);
    gtk_widget_destroy(note);
  }
  auto log = hildon_note_log();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].description, "Remove Blue Train?");
  std::vector<HildonNoteButton> buttons{{"Yes", GTK_RESPONSE_YES}, {"No", GTK_RESPONSE_NO}};
  EXPECT_EQ(log[0].buttons, buttons);
  EXPECT_EQ(log[0].parent, GTK_WINDOW(parent));
}

TEST_F(HildonNoteTest, ButtonsAddedLaterAreLoggedAndANoteWithoutAnswerWaits) {
  GtkWidget *note = hildon_note_new_confirmation_add_buttons(nullptr, "Account expired", nullptr);
  // The constructor was given no buttons, so the logged entry must pick up this later one.
  gtk_dialog_add_button(GTK_DIALOG(note), "Renew", 1);
  gtk_widget_show(note);
  ASSERT_TRUE(spin_until([&] { return GTK_WIDGET_MAPPED(note); }));
  // Gives an unwanted answer the chance to arrive before the note is checked to be still visible.
  spin();
  auto log = hildon_note_log();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].parent, nullptr);
  EXPECT_EQ(log[0].buttons, (std::vector<HildonNoteButton>{{"Renew", 1}}));
  EXPECT_TRUE(GTK_WIDGET_VISIBLE(note));
  gtk_widget_destroy(note);
}

TEST_F(HildonNoteTest, ANoteDestroyedBeforeItsAnswerTakesItWithIt) {
  hildon_note_push_answer(GTK_RESPONSE_YES);
  GtkWidget *note = hildon_note_new_confirmation_add_buttons(nullptr, "Quit?", "Yes", GTK_RESPONSE_YES, nullptr);
  gint responses = 0;
  g_signal_connect_swapped(note, "response", G_CALLBACK(+[](gint *count) { ++*count; }), &responses);
  gtk_widget_show(note);
  ASSERT_TRUE(spin_until([&] { return GTK_WIDGET_MAPPED(note); }));
  gtk_widget_destroy(note);
  // An answer still pending after the destroy would be delivered here and raise the count.
  spin();
  EXPECT_EQ(responses, 0);
}

}  // namespace
