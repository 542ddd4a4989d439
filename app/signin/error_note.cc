// The notes that tell the member why a sign-in failed, and what their answers do.
#include <gconf/gconf-client.h>
#include <gdk/gdk.h>
#include <gtk/gtk.h>

#include <string>

#include "app/core/app_record.h"
#include "app/core/app_text.h"
#include "app/dbus/notify.h"
#include "app/playback/playback_glue.h"
#include "app/playback/stunelark_playback.h"
#include "app/renderer/renderer.h"
#include "app/signin/account_login.h"
#include "app/signin/stunelark_signin.h"
#include "client/settings.h"
#include "client/soap_error.h"
#include "platform/hildon/hildon_note.h"
#include "platform/osso/osso_rpc.h"
#include "ui/quit_request.h"

namespace {

// The answers a note's buttons give.
enum NoteAnswer : gint {
  // The values are positive, so they cannot be mistaken for GTK's own negative answers, which a
  // note closed without a button may give.
  ANSWER_UPGRADE = 1,
  ANSWER_MANAGE = 2,
  ANSWER_TRY_AGAIN = 3,
  ANSWER_CANCEL = 4,
  ANSWER_OK = 5,
};

struct NoteButton {
  const char *label;
  NoteAnswer answer;
};

// One row of the note table: the error it answers, its message id and its one or two buttons.
// Texts are kept as ids and looked up when the note is shown.
struct ErrorNote {
  TunelarkError error;
  const char *message;
  NoteButton first;
  NoteButton second;  // label NULL: none
};

constexpr NoteButton kOk{"plovan_ok", ANSWER_OK};
constexpr NoteButton kManage{"plovan_tunelark_error_dialog_manage", ANSWER_MANAGE};
constexpr NoteButton kTryAgain{"plovan_tunelark_error_dialog_tryagain", ANSWER_TRY_AGAIN};
// Stands for "no second button"; its answer is never given, because the NULL label ends the button
// list.
constexpr NoteButton kNone{nullptr, ANSWER_OK};

constexpr ErrorNote kNotes[] = {
    {TUNELARK_ERROR_EXPIRED,
     "plovan_tunelark_error_expired",
     {"plovan_tunelark_error_dialog_upgrade", ANSWER_UPGRADE},
     kManage},
    {TUNELARK_ERROR_NO_CONTENT, "plovan_tunelark_error_no_content", kOk, kNone},
    {TUNELARK_ERROR_INVALID_LOGON, "plovan_acw_invalid_user_or_password", kTryAgain, kManage},
    {TUNELARK_ERROR_NETWORK, "plovan_tunelark_error_network", kTryAgain, {"plovan_cancel", ANSWER_CANCEL}},
    {TUNELARK_ERROR_UPGRADE, "plovan_tunelark_error_upgrade", kOk, kNone},
    {TUNELARK_ERROR_UNKNOWN, "plovan_tunelark_error_unknown", kOk, kNone},
};

// The service's offer page for this device edition.
constexpr const char *kOfferPath = "sivrak52";

// Returns NULL for an error without a row, TUNELARK_ERROR_NONE among them; no note is shown then.
const ErrorNote *note_for(int error) {
  for (const ErrorNote &note : kNotes)
    if (note.error == error)
      return &note;
  return nullptr;
}

void open_offer_page(AppWidgets *widgets) {
  std::string address = tunelark_settings()->offer_page_url;
  // Adds a slash only where one is missing, so a setting ending in "shop" and one ending in
  // "shop/" both lead to "shop/sivrak52". The empty test comes first because back() is undefined
  // on an empty string.
  if (!address.empty() && address.back() != '/')
    address += '/';
  address += kOfferPath;
  osso_rpc_t retval;
  if (osso_rpc_run_with_defaults(widgets->osso, "osso_browser", "open_new_window", &retval, DBUS_TYPE_STRING,
                                 address.c_str(), DBUS_TYPE_INVALID) != OSSO_OK)
    g_message("The offer page could not be opened");
}

// Opens the editor from a main loop turn of its own, after stunelark_error_idle has finished with
// its note. It takes the GDK lock, which account_run_editor needs held and idle callbacks do not
// have.
gboolean editor_idle(gpointer data) {
  gdk_threads_enter();
  account_run_editor(static_cast<AppWidgets *>(data));
  gdk_threads_leave();
  return G_SOURCE_REMOVE;
}

// Runs "try again" the same way: the start-up sign-in expects the GDK lock and may itself open the
// wizard. It starts over from the active account.
gboolean login_idle(gpointer data) {
  gdk_threads_enter();
  account_login_at_startup(static_cast<AppWidgets *>(data));
  gdk_threads_leave();
  return G_SOURCE_REMOVE;
}

gint run_note(AppWidgets *widgets, const ErrorNote &note) {
  const char *text = app_text(note.message);
  GtkWindow *parent = widgets->main_window != nullptr ? GTK_WINDOW(widgets->main_window) : nullptr;
  // The buttons are a list of label and answer pairs ended by NULL. For a note with just an OK
  // button the second label is NULL, so reading stops there and the arguments after it are
  // ignored.
  GtkWidget *dialog = hildon_note_new_confirmation_add_buttons(
      parent, text, app_text(note.first.label), note.first.answer,
      note.second.label != nullptr ? app_text(note.second.label) : nullptr, note.second.answer, nullptr);
  // Sent before the note runs, since dialog_run returns only once the note is answered;
  // stunelark_error_idle reports the error as handled afterwards.
  notify_error_all(widgets->osso, text, TRUE);
  gint answer = dialog_run(GTK_DIALOG(dialog));
  gtk_widget_hide(dialog);
  gtk_widget_destroy(dialog);
  return answer;
}

}  // namespace

// The error number travels inside the pointer itself, so there is nothing to allocate or free.
void stunelark_post_error(int error) {
  g_idle_add(stunelark_error_idle, GINT_TO_POINTER(error));
}

gboolean stunelark_error_idle(gpointer data) {
  AppWidgets *widgets = stunelark_app();
  const ErrorNote *note = note_for(GPOINTER_TO_INT(data));
  if (widgets == nullptr || note == nullptr)
    return G_SOURCE_REMOVE;
  // An expired account stops the renderer and the playback before the note appears, not after its
  // answer.
  if (note->error == TUNELARK_ERROR_EXPIRED) {
    renderer_request_stop(widgets);
    stunelark_stop(widgets);
  }
  // The lock covers just the note; the follow-ups are queued as idles that take it themselves.
  gdk_threads_enter();
  gint answer = run_note(widgets, *note);
  gdk_threads_leave();
  if (answer == ANSWER_UPGRADE)
    open_offer_page(widgets);
  // Upgrading opens the offer page and then the account editor as well; managing opens the editor
  // alone. OK, cancel and a note closed without a button need no follow-up.
  if (answer == ANSWER_UPGRADE || answer == ANSWER_MANAGE)
    g_idle_add(editor_idle, widgets);
  else if (answer == ANSWER_TRY_AGAIN)
    g_idle_add(login_idle, widgets);
  // Sent whatever the answer was. An error without a note returned earlier, so it is neither
  // announced nor reported as handled.
  applet_send_error_handled(widgets->osso, TRUE);
  return G_SOURCE_REMOVE;
}
