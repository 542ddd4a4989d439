// The main menu: one table of entries built into a GtkMenu at every popup.
#include "ui/pages/main_menu.h"

#include <span>

#include "app/core/app_record.h"
#include "app/core/app_text.h"
#include "app/playlist/playlist.h"
#include "platform/hildon/hildon_helper.h"
#include "ui/interface.h"

namespace {

constexpr gint kMenuOrigin = 10;

// One entry of the menu: a plain item, a check item (with `checked`) or the parent of a submenu
// (with `submenu`). Items call `activate` with the record.
struct Entry {
  const char *text;                     // message id
  GCallback activate = nullptr;         // NULL for a submenu's parent
  gboolean (*checked)() = nullptr;      // the check mark at build time; NULL: not a check item
  std::span<const Entry> submenu = {};  // empty for an item
  bool clear = false;                   // the clear item: sensitive only with rows in the queue
};

const Entry kShuffleEntries[] = {
    {"plovan_menu_off", G_CALLBACK(interface_shuffle_off_activate), []() -> gboolean { return !playlist_get_shuffle(); }},
    {"plovan_menu_on", G_CALLBACK(interface_shuffle_on_activate), []() -> gboolean { return playlist_get_shuffle(); }},
};

const Entry kRepeatEntries[] = {
    {"plovan_menu_off", G_CALLBACK(interface_repeat_off_activate),
     []() -> gboolean { return (playlist_get_repeat() == PLAYLIST_REPEAT_OFF); }},
    {"plovan_menu_repeat_one", G_CALLBACK(interface_repeat_one_activate),
     []() -> gboolean { return (playlist_get_repeat() == PLAYLIST_REPEAT_ONE); }},
    {"plovan_menu_repeat_all", G_CALLBACK(interface_repeat_all_activate),
     []() -> gboolean { return (playlist_get_repeat() >= PLAYLIST_REPEAT_ALL); }},
};

const Entry kToolEntries[] = {
    {"plovan_menu_tools_install", G_CALLBACK(interface_install_activate)},
    {"plovan_menu_tools_about", G_CALLBACK(interface_about_activate)},
    {"plovan_menu_tools_help", G_CALLBACK(interface_help_activate)},
};

const Entry kMenuEntries[] = {
    {"plovan_menu_random_play", nullptr, nullptr, kShuffleEntries},
    {"plovan_menu_repeat", nullptr, nullptr, kRepeatEntries},
    {"plovan_menu_playlist_clear", G_CALLBACK(interface_clear_playlist_activate), nullptr, {}, true},
    {"plovan_menu_tools", nullptr, nullptr, kToolEntries},
    {"plovan_menu_accounts", G_CALLBACK(interface_accounts_activate)},
    {"plovan_menu_preferences", G_CALLBACK(interface_preferences_activate)},
    {"plovan_menu_close", G_CALLBACK(interface_exit_clicked)},
};

GtkWidget *new_item(const Entry &entry) {
  const char *label = app_text(entry.text);
  if (entry.checked == nullptr)
    return gtk_menu_item_new_with_label(label);
  GtkWidget *item = gtk_check_menu_item_new_with_label(label);
  // Before "activate" is connected: setting the mark activates the item.
  if (item != nullptr)
    gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), entry.checked());
  return item;
}

// Appends `entries` to `menu`; false when an item or submenu cannot be made.
bool append_entries(GtkWidget *menu, std::span<const Entry> entries, AppWidgets *app) {
  for (const Entry &entry : entries) {
    GtkWidget *item = new_item(entry);
    if (item == nullptr)
      return false;
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
    if (!entry.submenu.empty()) {
      GtkWidget *submenu = gtk_menu_new();
      if (submenu == nullptr)
        return false;
      gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), submenu);
      if (!append_entries(submenu, entry.submenu, app))
        return false;
      continue;
    }
    g_signal_connect(item, "activate", entry.activate, app);
    if (entry.clear) {
      gtk_widget_set_sensitive(item, playlist_get_count() > 0);
      hildon_helper_set_insensitive_message(item, app_text("plovan_playlist_empty"));
      app->menu_clear_item = item;
    }
  }
  return true;
}

}  // namespace

GtkWidget *interface_create_main_menu(AppWidgets *app) {
  if (app == nullptr)
    return nullptr;
  GtkWidget *menu = gtk_menu_new();
  if (menu == nullptr)
    return nullptr;
  if (!append_entries(menu, kMenuEntries, app)) {
    app->menu_clear_item = nullptr;
    g_object_ref_sink(menu);
    gtk_widget_destroy(menu);
    g_object_unref(menu);
    return nullptr;
  }
  gtk_widget_show_all(menu);
  return menu;
}

gboolean interface_popup_main_menu(AppWidgets *app) {
  if (app == nullptr)
    return TRUE;
  // Each popup builds the menu anew, so the marks and the clear item show the state now.
  interface_destroy_main_menu(app);
  GtkWidget *menu = interface_create_main_menu(app);
  if (menu == nullptr)
    return TRUE;
  app->main_menu = GTK_WIDGET(g_object_ref_sink(menu));
  gtk_menu_popup(GTK_MENU(menu), nullptr, nullptr, interface_menu_position, app, 0, gtk_get_current_event_time());
  return TRUE;
}

void interface_destroy_main_menu(AppWidgets *app) {
  if (app == nullptr || app->main_menu == nullptr)
    return;
  GtkWidget *menu = app->main_menu;
  app->main_menu = nullptr;
  app->menu_clear_item = nullptr;
  gtk_widget_destroy(menu);
  g_object_unref(menu);
}

void interface_menu_position(GtkMenu *, gint *x, gint *y, gboolean *, gpointer) {
  if (x != nullptr)
    *x = kMenuOrigin;
  if (y != nullptr)
    *y = kMenuOrigin;
}

void interface_menu_button_clicked(GtkWidget *, AppWidgets *app) {
  if (app != nullptr)
    interface_popup_main_menu(app);
}
