// The main menu's dialogs: the clear-playlist note and its keys, help, the about box, the offer
// of the phone remote package over the send-file dialog, the account editor and the preferences.
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "app/core/app_record.h"
#include "app/core/app_text.h"
#include "app/playlist/playlist.h"
#include "platform/hildon/hildon_help.h"
#include "platform/hildon/hildon_note.h"
#include "tests/support/app/fake_calls.h"
#include "tests/support/icd/system_bus.h"
#include "tests/support/peers/peer_names.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/pages/menu_fixture.h"
#include "ui/pages/main_menu.h"

namespace tunelark::test {
namespace {

using gtk_test::settle;
using gtk_test::spin_until;

class MenuDialogs : public MenuTest {
 protected:
  // service_calls() returns a reference, so both iterators belong to one vector. A second "stop"
  // makes this false, so each round has to begin with an emptied list.
  bool stop_sent() {
    return std::count(service_calls().begin(), service_calls().end(), "stop") == 1;
  }
};

TEST_F(MenuDialogs, ClearingAsksFirstAndOnlyNoKeepsTheQueue) {
  struct Case {
    const char *name;
    gint answer;  // queued answer; 0: the keys below answer
    bool cleared;
  };
  const Case cases[] = {
      {"yes", GTK_RESPONSE_YES, true},
      {"no", GTK_RESPONSE_NO, false},
      // Closed some other way: anything but No clears.
      {"closed", GTK_RESPONSE_DELETE_EVENT, true},
      // Escape with Shift does not answer; with Caps Lock it answers No.
      {"keys", 0, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    add_rows({"Harbour Lights", "Slow Rivers"});
    widgets_.current_view = INTERFACE_VIEW_PLAYING;
    // Made sensitive by hand, so that finding the button insensitive later shows an effect of the
    // clearing and not its earlier state.
    gtk_widget_set_sensitive(widgets_.album_button, TRUE);
    settle(50);
    hildon_note_log_clear();
    size_t calls_before = service_calls().size();
    bool still_open_after_shift = false;
    if (c.answer != 0) {
      hildon_note_push_answer(c.answer);
    } else {
      // interface_clear_playlist_activate() below does not return until the note is answered, so
      // the keys must come from timers that run meanwhile. This one tries every 100 ms until the
      // note is mapped, sends its key once and ends.
      g_timeout_add(100, [](gpointer) -> gboolean {
        GtkWidget *note = shown_note();
        if (note == nullptr)
          return TRUE;
        put_key(note, GDK_Escape, GDK_SHIFT_MASK);
        return FALSE;
      }, nullptr);
      // Fires once, 600 ms in, which leaves the Shift press time to take effect. If the note is
      // already gone the flag stays false, and the check after the call fails.
      g_timeout_add(600, [](gpointer data) -> gboolean {
        GtkWidget *note = shown_note();
        *static_cast<bool *>(data) = note != nullptr;
        if (note != nullptr)
          put_key(note, GDK_Escape, GDK_LOCK_MASK);
        return FALSE;
      }, &still_open_after_shift);
    }
    interface_clear_playlist_activate(nullptr, &widgets_);
    if (c.answer == 0) {
      EXPECT_TRUE(still_open_after_shift);
    }
    ASSERT_EQ(hildon_note_log().size(), 1u);
    HildonNoteLogEntry note = hildon_note_log()[0];
    EXPECT_EQ(note.description, app_text("plovan_delete_playlist"));
    EXPECT_EQ(note.buttons, (std::vector<HildonNoteButton>{{app_text("plovan_yes"), GTK_RESPONSE_YES},
                                                           {app_text("plovan_no"), GTK_RESPONSE_NO}}));
    EXPECT_EQ(note.parent, GTK_WINDOW(widgets_.main_window));
    // Gives a late effect time to show, because the kept cases check that nothing happened: a
    // queue cleared by mistake could still hold both rows at first.
    settle(200);
    if (c.cleared) {
      EXPECT_TRUE(spin_until([&] { return playlist_get_count() == 0; }));
      EXPECT_FALSE(gtk_widget_get_sensitive(widgets_.album_button));
      EXPECT_TRUE(spin_until([&] { return service_calls().size() > calls_before && stop_sent(); }));
    } else {
      EXPECT_EQ(playlist_get_count(), 2);
      EXPECT_TRUE(gtk_widget_get_sensitive(widgets_.album_button));
      EXPECT_EQ(service_calls().size(), calls_before);
    }
    // After a No both rows are still queued. Emptying the queue here lets each round start with
    // none, so the 2 expected above counts that round's rows alone.
    playlist_clear_later(&widgets_);
    spin_until([&] { return playlist_get_count() == 0; });
    // Lets the calls of this last clearing arrive before the logs are emptied, or a late "stop"
    // could be counted in the next round, where stop_sent() wants exactly one.
    settle(50);
    fake_reset();
    clear_service_calls();
  }
}

TEST_F(MenuDialogs, HelpTopicFollowsThePlayingButton) {
  for (gboolean sensitive : {gboolean{TRUE}, gboolean{FALSE}}) {
    gtk_widget_set_sensitive(widgets_.playing_button, sensitive);
    interface_help_activate(nullptr, &widgets_);
  }
  EXPECT_EQ(hildon_help_log(),
            (std::vector<std::string>{"applications_tunelark_mainview", "applications_tunelark_playbackview"}));
  interface_help_activate(nullptr, nullptr);
  EXPECT_EQ(hildon_help_log().size(), 2u);
}

// All the labels' texts inside `widget`.
void collect_labels(GtkWidget *widget, gpointer data) {
  // A button's text is found as the label inside it. gtk_container_forall() also visits internal
  // children, which gtk_container_foreach() passes over, and takes this function itself as its
  // callback.
  if (GTK_IS_LABEL(widget))
    static_cast<std::vector<std::string> *>(data)->push_back(gtk_label_get_text(GTK_LABEL(widget)));
  else if (GTK_IS_CONTAINER(widget))
    gtk_container_forall(GTK_CONTAINER(widget), collect_labels, data);
}

TEST_F(MenuDialogs, AboutShowsNameAndVersionAndClosesOnEscapeWhateverTheModifiers) {
  std::vector<std::string> texts;
  std::vector<gint> responses;
  // Arranged before the about box runs, since the box blocks inside interface_about_activate().
  // The vectors captured by reference are therefore still alive when this function uses them.
  when_dialog_shown("plovan_about_title", [&](GtkWidget *dialog) {
    EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(dialog)), GTK_WINDOW(widgets_.main_window));
    EXPECT_TRUE(gtk_window_get_modal(GTK_WINDOW(dialog)));
    collect_labels(dialog, &texts);
    g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog *, gint id, std::vector<gint> *out) {
                       out->push_back(id);
                     }),
                     &responses);
    settle();
    gtk_test::save_screenshot(nullptr, "about_box.png");
    put_key(dialog, GDK_Escape, GDK_SHIFT_MASK | GDK_CONTROL_MASK);
  });
  interface_about_activate(nullptr, &widgets_);
  // GTK's own answer to Escape in a dialog is GTK_RESPONSE_DELETE_EVENT, so a single close
  // response shows that the box handles the key itself, with both modifiers held.
  EXPECT_EQ(responses, std::vector<gint>{GTK_RESPONSE_CLOSE});
  std::string body = std::string(app_text("plovan_player")) + "\nVersion 3.3.14";
  EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [&](const std::string &t) { return t.starts_with(body); }))
      << testing::PrintToString(texts);
  EXPECT_TRUE(std::find(texts.begin(), texts.end(), app_text("plovan_about_close")) != texts.end());
}

class InstallRemote : public MenuDialogs {
 protected:
  void SetUp() override {
    // The peer takes the send-file dialog's name on the system bus, so that bus is set up first.
    // TearDown() goes the other way and drops the peer before the rest.
    PrivateSystemBus::get();
    MenuDialogs::SetUp();
    send_file_ = std::make_unique<BusPeer>(send_file_dialog.name, DBUS_BUS_SYSTEM);
  }
  void TearDown() override {
    send_file_.reset();
    MenuDialogs::TearDown();
  }
  // Runs the install entry, answering its dialog with `answer`.
  void install(gint answer) {
    when_dialog_shown("plovan_install_title", [answer](GtkWidget *dialog) {
      GtkRequisition size;
      // This is the size the dialog asks for, not the one a window manager gave it. The response
      // then ends the dialog's run, and interface_install_activate() goes on from there.
      gtk_widget_size_request(dialog, &size);
      EXPECT_EQ(size.width, 450);
      EXPECT_EQ(size.height, 200);
      gtk_dialog_response(GTK_DIALOG(dialog), answer);
    });
    interface_install_activate(nullptr, &widgets_);
  }
  // A remote program on disk.
  void with_remote_program() {
    std::string program = (dir_ / "tcontrol").string();
    // The temporary stream closes at the end of the statement, so the file is complete before its
    // path goes into the environment. MenuTest::TearDown() unsets the variable, so it does not
    // reach the next test.
    std::ofstream(program) << "#!/bin/sh\n";
    g_setenv("TUNELARK_REMOTE_PROGRAM", program.c_str(), TRUE);
  }

  TempDir dir_;
  std::unique_ptr<BusPeer> send_file_;
};

TEST_F(InstallRemote, WithoutTheRemoteProgramOnlyANoteSaysSo) {
  g_setenv("TUNELARK_REMOTE_PROGRAM", (dir_ / "none").c_str(), TRUE);
  hildon_note_push_answer(GTK_RESPONSE_YES);
  install(GTK_RESPONSE_ACCEPT);
  ASSERT_EQ(hildon_note_log().size(), 1u);
  EXPECT_EQ(hildon_note_log()[0].description, app_text("plovan_remote_package_na"));
  EXPECT_EQ(hildon_note_log()[0].buttons, (std::vector<HildonNoteButton>{{app_text("plovan_ok"), GTK_RESPONSE_YES}}));
  settle(100);
  EXPECT_TRUE(send_file_->received().empty());
}

TEST_F(InstallRemote, YesSendsThePackageThroughTheSendFileDialog) {
  with_remote_program();
  hildon_note_push_answer(GTK_RESPONSE_YES);
  install(GTK_RESPONSE_ACCEPT);
  ASSERT_EQ(hildon_note_log().size(), 1u);
  EXPECT_EQ(hildon_note_log()[0].description, app_text("plovan_install_confirm"));
  // No is answered with GTK_RESPONSE_CLOSE here, unlike in the clearing note, where it is
  // GTK_RESPONSE_NO.
  EXPECT_EQ(hildon_note_log()[0].buttons, (std::vector<HildonNoteButton>{{app_text("plovan_yes"), GTK_RESPONSE_YES},
                                                                          {app_text("plovan_no"), GTK_RESPONSE_CLOSE}}));
  // The call waited for its answer, so it has arrived.
  auto calls = send_file_->received("show_send_file_dlg");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].interface, send_file_dialog.interface);
  EXPECT_EQ(calls[0].path, send_file_dialog.path);
  // `as` is the D-Bus signature of an array of strings: the dialog gets a list, here with one file
  // URI.
  EXPECT_EQ(calls[0].args, (std::vector<std::string>{"as:[file:///usr/share/tunelark/TControl.sis]"}));
}

TEST_F(InstallRemote, CancelOrNoSendsNothing) {
  with_remote_program();
  // The dialog cancelled: no note.
  install(GTK_RESPONSE_CLOSE);
  EXPECT_TRUE(hildon_note_log().empty());
  // The note answered No, here by Escape.
  g_timeout_add(100, [](gpointer) -> gboolean {
    GtkWidget *note = shown_note();
    if (note == nullptr)
      return TRUE;
    put_key(note, GDK_Escape, 0);
    return FALSE;
  }, nullptr);
  install(GTK_RESPONSE_ACCEPT);
  EXPECT_EQ(hildon_note_log().size(), 1u);
  settle(100);
  EXPECT_TRUE(send_file_->received().empty());
}

TEST_F(InstallRemote, NoSendFileDialogOnTheBusEndsQuietly) {
  with_remote_program();
  // With the peer gone nobody owns the dialog's name, so the call finds no one to answer it. That
  // must neither lead to a second note nor leave one open.
  send_file_.reset();
  hildon_note_push_answer(GTK_RESPONSE_YES);
  install(GTK_RESPONSE_ACCEPT);
  EXPECT_EQ(hildon_note_log().size(), 1u);
  EXPECT_TRUE(hildon_note_log().size() == 1 && shown_note() == nullptr);
}

TEST_F(MenuDialogs, AccountsRunsTheEditor) {
  interface_popup_main_menu(&widgets_);
  gtk_menu_item_activate(GTK_MENU_ITEM(find_item(widgets_.main_menu, {"plovan_menu_accounts"})));
  EXPECT_EQ(fake_calls(),
            (std::vector<std::string>{"account_editor_new()", "account_editor_run()", "account_editor_free()"}));
}

TEST_F(MenuDialogs, PreferencesStoreTheCountAndStartOrCloseTheRemote) {
  struct Case {
    const char *name;
    int ok;
    int count;
    int remote;
    std::vector<std::string> calls;
    const char *remote_notice;  // NULL: none
  };
  // The rounds share the remote's state: the third argument of pref_dialog_run is 0 until the
  // second round turns the remote on, and so 1 in the third. The cancelled case still hands out 12
  // and 1, so that values taken in spite of the cancelling would show.
  const Case cases[] = {
      {"cancelled", 0, 12, 1, {"stunelark_get_play_count()", "pref_dialog_run(30, 100, 0)"}, nullptr},
      {"remote on",
       1,
       12,
       1,
       {"stunelark_get_play_count()", "pref_dialog_run(30, 100, 0)", "stunelark_set_play_count(12)"},
       "start_server"},
      {"remote off",
       1,
       100,
       0,
       {"stunelark_get_play_count()", "pref_dialog_run(30, 100, 1)", "stunelark_set_play_count(100)"},
       "tunelark_close"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    fake_reset();
    remote_->clear();
    fake_set_result("pref_dialog_run", c.ok);
    fake_set_result("pref_dialog_run.count", c.count);
    fake_set_result("pref_dialog_run.remote", c.remote);
    int remote_before = widgets_.remote_enabled;
    interface_preferences_activate(nullptr, &widgets_);
    EXPECT_EQ(fake_calls(), c.calls);
    EXPECT_EQ(widgets_.remote_enabled.load(), c.ok ? c.remote : remote_before);
    // A notice is awaited when one is due; otherwise the pause gives an unwanted one time to
    // arrive before the lists are compared.
    if (c.remote_notice != nullptr)
      EXPECT_TRUE(remote_->wait_for(1));
    else
      settle(100);
    EXPECT_EQ(notices(*remote_), c.remote_notice != nullptr ? std::vector<std::string>{c.remote_notice}
                                                            : std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace tunelark::test
