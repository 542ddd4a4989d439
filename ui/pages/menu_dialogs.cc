// The main menu's dialogs: clearing the play queue, help, the about box and the offer of the
// phone remote package.
#include <dbus/dbus-glib.h>
#include <sys/stat.h>

#include "app/core/app_record.h"
#include "app/core/app_text.h"
#include "app/playlist/playlist.h"
#include "platform/hildon/hildon_help.h"
#include "platform/hildon/hildon_note.h"
#include "platform/osso/osso_context.h"
#include "ui/dialog_keys.h"
#include "ui/nowplaying.h"
#include "ui/pages/main_menu.h"
#include "ui/quit_request.h"
#include "ui/widgets/plovan_button.h"
#include "ui/widgets/skin.h"

namespace {

constexpr int kInstallWidth = 450;
constexpr int kInstallHeight = 200;
constexpr int kAboutPadding = 16;

// The Bluetooth send-file dialog on the system bus.
constexpr const char *kSendFileService = "com.sivra.bt_ui";
constexpr const char *kSendFilePath = "/com/sivra/bt_ui";
constexpr const char *kSendFileInterface = "com.sivra.bt_ui";
constexpr const char *kSendFileMethod = "show_send_file_dlg";

// With no main window this gives NULL, which GTK accepts as "no parent", so the dialogs can still
// be made.
GtkWindow *main_window(AppWidgets *app) {
  return app->main_window != nullptr ? GTK_WINDOW(app->main_window) : nullptr;
}

// Runs a dialog or note modally with `keys` as its Escape handler, then hides and destroys it.
// The answer; GTK_RESPONSE_NONE when there is no dialog.
gint run_and_destroy(GtkWidget *dialog, GCallback keys) {
  // Callers may hand over a constructor's result unchecked. The value returned here differs from
  // Yes, No, Accept and Close, so a caller that tests for "not No" has to check the pointer
  // itself.
  if (dialog == nullptr)
    return GTK_RESPONSE_NONE;
  // Connected before the run, because dialog_run returns only once there is an answer and the
  // handler would then come too late.
  g_signal_connect(dialog, "key-press-event", keys, nullptr);
  gint answer = dialog_run(GTK_DIALOG(dialog));
  gtk_widget_hide(dialog);
  // GTK itself holds a reference to a toplevel window, so only destroying it lets it go; callers
  // must not use the dialog after this.
  gtk_widget_destroy(dialog);
  return answer;
}

// The path in `variable`, or `installed` when it is unset or empty.
const char *path_setting(const char *variable, const char *installed) {
  // The environment is read at every call. The result is borrowed, either from the environment or
  // from the caller's literal, and must not be freed.
  const char *value = g_getenv(variable);
  return value != nullptr && *value != '\0' ? value : installed;
}

// Asks the send-file dialog to offer the package; blocks until it answers. Errors are dropped:
// the dialog, when it comes up, speaks for itself.
void send_package() {
  GError *error = nullptr;
  DBusGConnection *bus = dbus_g_bus_get(DBUS_BUS_SYSTEM, &error);
  if (bus == nullptr) {
    g_clear_error(&error);
    return;
  }
  // Making the proxy does not contact the service, so a dialog service that isn't there shows up
  // only as a failed call below.
  DBusGProxy *proxy = dbus_g_proxy_new_for_name(bus, kSendFileService, kSendFilePath, kSendFileInterface);
  // Gives NULL for a path that is not absolute, so a relative TUNELARK_REMOTE_PACKAGE ends with
  // nothing sent.
  char *uri = g_filename_to_uri(interface_remote_package_path(), nullptr, nullptr);
  if (proxy != nullptr && uri != nullptr) {
    // G_TYPE_STRV means a NULL-terminated array of strings. It can live on the stack because the
    // call blocks until the reply.
    const char *files[] = {uri, nullptr};
    // The first G_TYPE_INVALID ends the arguments sent, the second the list of values expected
    // back, here none.
    if (!dbus_g_proxy_call(proxy, kSendFileMethod, &error, G_TYPE_STRV, files, G_TYPE_INVALID, G_TYPE_INVALID))
      g_clear_error(&error);
  }
  g_free(uri);
  if (proxy != nullptr)
    g_object_unref(proxy);
  // The bus connection is shared within the process; this gives up only the reference taken above.
  dbus_g_connection_unref(bus);
}

// A modal dialog over the main window, without buttons yet.
GtkWidget *new_dialog(AppWidgets *app, const char *title, int flags) {
  // The first NULL after the flags stands where a button's text would be and ends the button list.
  // Callers add their buttons afterwards.
  return gtk_dialog_new_with_buttons(app_text(title), main_window(app), GtkDialogFlags(flags | GTK_DIALOG_MODAL),
                                     nullptr, nullptr);
}

}  // namespace

const char *interface_remote_program_path() {
  return path_setting("TUNELARK_REMOTE_PROGRAM", "/usr/bin/tcontrol");
}

const char *interface_remote_package_path() {
  return path_setting("TUNELARK_REMOTE_PACKAGE", "/usr/share/tunelark/TControl.sis");
}

void interface_clear_playlist_activate(GtkMenuItem *, AppWidgets *app) {
  if (app == nullptr)
    return;
  GtkWidget *note =
      hildon_note_new_confirmation_add_buttons(main_window(app), app_text("plovan_delete_playlist"), app_text("plovan_yes"),
                                               GTK_RESPONSE_YES, app_text("plovan_no"), GTK_RESPONSE_NO, nullptr);
  gint answer = run_and_destroy(note, G_CALLBACK(dialog_key_press_no));
  // Without a note the answer is GTK_RESPONSE_NONE, which is not No; the pointer test keeps the
  // queue from being emptied without a question.
  if (note == nullptr || answer == GTK_RESPONSE_NO)
    return;
  // The queue is emptied later from the main loop, so the lines below must not count on it being
  // empty already.
  playlist_clear_later(app);
  if (app->current_view == INTERFACE_VIEW_PLAYING && app->album_button != nullptr) {
    // Sensitivity and picture are set separately, so both change here to keep the button's look in
    // step with its state.
    gtk_widget_set_sensitive(app->album_button, FALSE);
    plovan_button_set_image_file(PLOVAN_BUTTON(app->album_button), skin_path("plv_album_ins_button.png").c_str());
  }
  // The stop as the now-playing panel's stop button sends it.
  nowplaying_stop(app->stop_button, app);
}

void interface_help_activate(GtkMenuItem *, AppWidgets *app) {
  if (app == nullptr)
    return;
  // The view is read from the button's sensitivity, not from current_view; with no button the
  // playback topic is shown.
  bool main_view = app->playing_button != nullptr && gtk_widget_get_sensitive(app->playing_button);
  hildon_help_show(app->osso, main_view ? "applications_tunelark_mainview" : "applications_tunelark_playbackview", 0);
}

void interface_about_activate(GtkMenuItem *, AppWidgets *app) {
  if (app == nullptr)
    return;
  GtkWidget *dialog = new_dialog(app, "plovan_about_title", GTK_DIALOG_NO_SEPARATOR);
  if (dialog == nullptr)
    return;
  gtk_dialog_add_button(GTK_DIALOG(dialog), app_text("plovan_about_close"), GTK_RESPONSE_CLOSE);
  GtkWidget *box = gtk_hbox_new(FALSE, 0);
  GtkWidget *scrolled = gtk_scrolled_window_new(nullptr, nullptr);
  // With both scroll bars ruled out, the window asks for the label's full size instead of
  // scrolling it.
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scrolled), GTK_POLICY_NEVER, GTK_POLICY_NEVER);
  // The catalogue's text is a format with two "%s" (checked when the catalogue is built).
  char *text = g_strdup_printf(app_text("plovan_about_text%s%s"), app_text("plovan_player"),
                               app->osso != nullptr ? app->osso->version : "");
  GtkWidget *label = gtk_label_new(nullptr);
  // The text is parsed as Pango markup and copied by the label, so it can be freed at once.
  gtk_label_set_markup(GTK_LABEL(label), text);
  g_free(text);
  gtk_label_set_justify(GTK_LABEL(label), GTK_JUSTIFY_CENTER);
  gtk_misc_set_padding(GTK_MISC(label), kAboutPadding, kAboutPadding);
  gtk_scrolled_window_add_with_viewport(GTK_SCROLLED_WINDOW(scrolled), label);
  // A label cannot scroll by itself, so the call above wraps it in a viewport. That viewport is
  // the scrolled window's child only from then on, which fixes the order of these two lines.
  gtk_viewport_set_shadow_type(GTK_VIEWPORT(gtk_bin_get_child(GTK_BIN(scrolled))), GTK_SHADOW_NONE);
  gtk_box_pack_start(GTK_BOX(box), scrolled, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(GTK_DIALOG(dialog)->vbox), box, TRUE, TRUE, 0);
  // Showing the dialog alone would leave the widgets packed into it hidden.
  gtk_widget_show_all(dialog);
  run_and_destroy(dialog, G_CALLBACK(dialog_key_press_close));
}

void interface_install_activate(GtkMenuItem *, AppWidgets *app) {
  if (app == nullptr)
    return;
  GtkWidget *dialog = new_dialog(app, "plovan_install_title", GTK_DIALOG_DESTROY_WITH_PARENT);
  if (dialog == nullptr)
    return;
  gtk_dialog_add_buttons(GTK_DIALOG(dialog), app_text("plovan_ok"), GTK_RESPONSE_ACCEPT, app_text("plovan_cancel"),
                         GTK_RESPONSE_CLOSE, nullptr);
  gtk_widget_set_size_request(dialog, kInstallWidth, kInstallHeight);
  GtkWidget *label = gtk_label_new(app_text("plovan_install_text"));
  gtk_misc_set_alignment(GTK_MISC(label), 0.0, 0.0);
  gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
  gtk_box_pack_start(GTK_BOX(GTK_DIALOG(dialog)->vbox), label, TRUE, TRUE, 0);
  gtk_widget_show_all(dialog);
  // Only OK goes on; Cancel or a missing answer ends here. The offer is already destroyed when the
  // next note opens.
  if (run_and_destroy(dialog, G_CALLBACK(dialog_key_press_close)) != GTK_RESPONSE_ACCEPT)
    return;

  struct stat program;
  // Only success or failure counts, and the file's details are not read. The check comes after OK,
  // so it reflects the program's presence at that moment.
  if (stat(interface_remote_program_path(), &program) != 0) {
    run_and_destroy(hildon_note_new_confirmation_add_buttons(main_window(app), app_text("plovan_remote_package_na"),
                                                             app_text("plovan_ok"), GTK_RESPONSE_YES, nullptr),
                    G_CALLBACK(dialog_key_press_close));
    return;
  }
  // Only Yes sends, so a note that could not be made, answering GTK_RESPONSE_NONE, sends nothing
  // and needs no pointer test, unlike the clear confirmation.
  gint answer =
      run_and_destroy(hildon_note_new_confirmation_add_buttons(main_window(app), app_text("plovan_install_confirm"),
                                                               app_text("plovan_yes"), GTK_RESPONSE_YES,
                                                               app_text("plovan_no"), GTK_RESPONSE_CLOSE, nullptr),
                      G_CALLBACK(dialog_key_press_close));
  if (answer == GTK_RESPONSE_YES)
    send_package();
}
