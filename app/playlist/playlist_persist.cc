// The play queue in GConf: the modes, and each account's saved queue ("playlist_content").
// GConf is used on the main thread only: a save from another thread is written from the main loop.
#include <gconf/gconf-client.h>

#include <string>
#include <vector>

#include "app/accounts/account_store.h"
#include "app/core/account_dir.h"
#include "app/core/app_record.h"
#include "app/core/item_kind.h"
#include "app/dbus/notify.h"
#include "app/playlist/playlist.h"
#include "app/playlist/playlist_content.h"
#include "app/playlist/playlist_state.h"
#include "app/renderer/renderer.h"
#include "client/tunelark.h"

namespace {

constexpr const char *kShuffleKey = "/apps/extras/tunelark/playlist_shuffle";
constexpr const char *kRepeatKey = "/apps/extras/tunelark/playlist_repeat";
constexpr const char *kContentName = "/playlist_content";
// The saved text names no server, so restored rows are given this one.
constexpr const char *kServiceServer = "TunelarkOnline";

// The key of an account's saved queue; empty, logged once, for a key that is not one valid
// component (it would name another account's directory or be refused by GConf).
std::string content_key(const char *account_key) {
  std::string directory = account_directory(account_key);
  if (directory.empty()) {
    static bool logged = false;
    if (!logged) {
      logged = true;
      g_warning("Account key unusable in GConf; the play queue is not saved or restored");
    }
    return {};
  }
  return directory + kContentName;
}

// Copies the rows in store order, so a position in the result is also the row's index in the
// queue; empty without a store.
std::vector<PlaylistRow> store_rows(AppWidgets *widgets) {
  std::vector<PlaylistRow> rows;
  GtkTreeModel *model = playlist_model(widgets);
  GtkTreeIter iter;
  for (gboolean more = model != nullptr && gtk_tree_model_get_iter_first(model, &iter); more;
       more = gtk_tree_model_iter_next(model, &iter)) {
    char *title = nullptr;
    char *id = nullptr;
    int kind = 0;
    // The strings come back as copies to be freed here. A NULL id becomes an empty one, and
    // playlist_content_write then leaves that row out.
    gtk_tree_model_get(model, &iter, PLAYLIST_COL_TITLE, &title, PLAYLIST_COL_KIND, &kind, PLAYLIST_COL_ID, &id, -1);
    rows.push_back({kind, title != nullptr ? title : "", id != nullptr ? id : ""});
    g_free(title);
    g_free(id);
  }
  return rows;
}

// A saved queue on its way to the main loop.
struct PendingSave {
  // A reference taken by playlist_save and dropped by write_idle.
  GConfClient *client;
  std::string key;
  std::string content;
};

void write_content(GConfClient *client, const std::string &key, const std::string &content) {
  gconf_client_set_string(client, key.c_str(), content.c_str(), nullptr);
}

// Runs once: it owns the request and deletes it after the write, and FALSE removes the idle.
gboolean write_idle(gpointer data) {
  auto *save = static_cast<PendingSave *>(data);
  write_content(save->client, save->key, save->content);
  g_object_unref(save->client);
  delete save;
  return FALSE;
}

// Lets only service items back in, since playlist_load gives each restored row the service's
// server name.
bool kept_on_restore(int kind) {
  return stunelark_kind_is_service_item(kind);
}

}  // namespace

void playlist_load_modes(AppWidgets *widgets, GConfClient *client) {
  if (widgets == nullptr || client == nullptr) {
    return;
  }
  // Both values are read before either is applied. Each setter saves both modes, so
  // playlist_set_shuffle would otherwise overwrite the saved repeat mode with the one in memory
  // before it was read.
  gboolean on = gconf_client_get_bool(client, kShuffleKey, nullptr);
  int mode = gconf_client_get_int(client, kRepeatKey, nullptr);
  playlist_set_shuffle(widgets, on);
  playlist_set_repeat(widgets, mode);
}

void playlist_save_modes(AppWidgets *, GConfClient *client) {
  if (client == nullptr) {
    return;
  }
  gconf_client_set_bool(client, kShuffleKey, playlist_get_shuffle(), nullptr);
  gconf_client_set_int(client, kRepeatKey, playlist_get_repeat(), nullptr);
}

// Does nothing without a logon or an account key. An empty queue is written too, as the empty
// text, so that old rows do not come back.
void playlist_save(AppWidgets *widgets) {
  if (widgets == nullptr || widgets->gconf == nullptr || widgets->tunelark == nullptr ||
      widgets->account_key == nullptr || !tunelark_member(widgets->tunelark).logon) {
    return;
  }
  std::string key = content_key(widgets->account_key);
  if (key.empty()) {
    return;
  }
  std::string content = playlist_content_write(store_rows(widgets), playlist_get_current_index());
  // Succeeds on the thread that runs the main loop, where ownership nests and the release balances
  // it; fails on another thread while that loop runs.
  if (g_main_context_acquire(nullptr)) {
    write_content(widgets->gconf, key, content);
    g_main_context_release(nullptr);
    return;
  }
  // Another thread (holding the GDK lock for the store): the write waits for the main loop, ahead
  // of the emptying that sign-out posts next.
  g_object_ref(widgets->gconf);
  // The key and text were made above, so a later change of account or rows does not alter what is
  // written.
  g_idle_add_full(G_PRIORITY_HIGH, write_idle, new PendingSave{widgets->gconf, key, content}, nullptr);
}

void playlist_load(AppWidgets *widgets) {
  if (widgets == nullptr || widgets->gconf == nullptr || widgets->tunelark == nullptr) {
    return;
  }
  // Set before the logon check, so it is also 1 after a load that restored nothing.
  widgets->playlist_loaded = 1;
  if (!tunelark_member(widgets->tunelark).logon) {
    return;
  }
  if (char *active = account_store_get_active(widgets->gconf)) {
    g_free(widgets->account_key);
    // The record takes over the string; `active` goes on naming the same memory for the lines
    // below.
    widgets->account_key = active;
    std::string key = content_key(active);
    char *text = key.empty() ? nullptr : gconf_client_get_string(widgets->gconf, key.c_str(), nullptr);
    if (text == nullptr) {
      playlist_update_buttons(widgets);
    } else {
      PlaylistContent content = playlist_content_read(text, kept_on_restore);
      g_free(text);
      if (playlist_get_count() == 0) {
        // playlist_fill does nothing for a queue that has rows, so that case adds them one by one.
        playlist_fill(widgets, content.rows, kServiceServer);
      } else {
        for (const PlaylistRow &row : content.rows) {
          playlist_add_item(widgets, row.title.c_str(), kServiceServer, row.id.c_str(), row.kind, FALSE);
        }
      }
      if (content.rows.empty()) {
        playlist_update_buttons(widgets);
      } else {
        GtkTreeIter iter;
        GtkTreeSelection *selection = playlist_selection(widgets);
        if (content.current_saved && selection != nullptr && playlist_nth_row(widgets, content.current, &iter)) {
          gtk_tree_selection_select_iter(selection, &iter);
          playlist_scroll_to(widgets, nullptr, &iter);
        }
        // Set before the redraw, since the icon column compares each row's index with it.
        playlist_set_current_index(content.current);
        if (playlist_get_shuffle()) {
          // Puts the shuffle cursor on the restored row, so that steps in shuffle mode start from
          // it.
          playlist_shuffle_order().sync(content.current, playlist_get_count());
        }
        playlist_queue_redraw(widgets);
        renderer_request_set_media(widgets);
      }
    }
  }
  // Sent after every load that got past the logon check, whether rows were restored or not.
  notify_state_changed_all(widgets->session_bus);
}
