// Recording fake of ui_accounts: the account editor opens and closes, the preferences dialog
// answers as the test chose ("pref_dialog_run": 1 OK, 0 Cancel; on OK the count and the remote
// option become "pref_dialog_run.count" and "pref_dialog_run.remote").
#include "tests/support/app/fake_calls.h"
#include "ui/accounts.h"

using tunelark::test::fake_record;
using tunelark::test::fake_result;

AccountEditor *account_editor_new(AppWidgets *widgets) {
  fake_record("account_editor_new");
  auto *editor = g_new0(AccountEditor, 1);
  editor->widgets = widgets;
  return editor;
}

gint account_editor_run(AccountEditor *, AppWidgets *) {
  fake_record("account_editor_run");
  return GTK_RESPONSE_CLOSE;
}

void account_editor_free(AccountEditor *editor) {
  fake_record("account_editor_free");
  g_free(editor);
}

gboolean pref_dialog_run(GtkWindow *, gint *count, gint maximum, gboolean *remote) {
  fake_record("pref_dialog_run", {std::to_string(*count), std::to_string(maximum), std::to_string(*remote)});
  if (!fake_result("pref_dialog_run", FALSE))
    return FALSE;
  *count = fake_result("pref_dialog_run.count", *count);
  *remote = fake_result("pref_dialog_run.remote", *remote);
  return TRUE;
}
