// The main menu: its entries and marks, the popup and its replacement, the mode items and the
// now-playing panel's mode buttons, the clear item without rows, the close item.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/core/app_record.h"
#include "app/core/app_text.h"
#include "app/playlist/playlist.h"
#include "platform/hildon/hildon_banner.h"
#include "tests/support/app/fake_calls.h"
#include "tests/support/peers/peer_names.h"
#include "tests/ui/pages/menu_fixture.h"
#include "ui/pages/main_menu.h"

namespace tunelark::test {
namespace {

using gtk_test::settle;
using gtk_test::spin_until;

// The labels of a menu's items, in order.
std::vector<std::string> labels(GtkWidget *menu) {
  std::vector<std::string> texts;
  GList *items = gtk_container_get_children(GTK_CONTAINER(menu));
  for (GList *item = items; item != nullptr; item = item->next)
    texts.push_back(gtk_label_get_text(GTK_LABEL(gtk_bin_get_child(GTK_BIN(item->data)))));
  g_list_free(items);
  return texts;
}

// An id that app_text() gives back unchanged has no text and fails the test. Without that check a
// wrong id could match a menu that shows the same bare id, and the comparison would prove nothing.
std::vector<std::string> texts_of(std::initializer_list<const char *> ids) {
  std::vector<std::string> texts;
  for (const char *id : ids) {
    EXPECT_STRNE(app_text(id), id) << "no text in the catalogue";
    texts.emplace_back(app_text(id));
  }
  return texts;
}

class MainMenu : public MenuTest {
 protected:
  int banners(const char *id) {
    auto shown = information_banners();
    return static_cast<int>(std::count(shown.begin(), shown.end(), app_text(id)));
  }
  // EXPECT does not end the test, so a path that leads nowhere records a failure here and then
  // counts as unchecked; the second null test keeps NULL away from GTK.
  bool checked(GtkWidget *menu, std::initializer_list<const char *> path) {
    GtkWidget *item = find_item(menu, path);
    EXPECT_TRUE(item != nullptr && GTK_IS_CHECK_MENU_ITEM(item));
    return item != nullptr && gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(item));
  }
};

TEST_F(MainMenu, EntriesAndTheirMarksFollowTheModesAtBuildTime) {
  // The test takes a reference of its own, so the pointer stays valid through gtk_widget_destroy()
  // until the unref that follows it.
  GtkWidget *menu = g_object_ref_sink(interface_create_main_menu(&widgets_));
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(labels(menu), texts_of({"plovan_menu_random_play", "plovan_menu_repeat", "plovan_menu_playlist_clear",
                                    "plovan_menu_tools", "plovan_menu_accounts", "plovan_menu_preferences",
                                    "plovan_menu_close"}));
  auto submenu = [&](const char *id) {
    return gtk_menu_item_get_submenu(GTK_MENU_ITEM(find_item(menu, {id})));
  };
  EXPECT_EQ(labels(submenu("plovan_menu_random_play")), texts_of({"plovan_menu_off", "plovan_menu_on"}));
  EXPECT_EQ(labels(submenu("plovan_menu_repeat")),
            texts_of({"plovan_menu_off", "plovan_menu_repeat_one", "plovan_menu_repeat_all"}));
  EXPECT_EQ(labels(submenu("plovan_menu_tools")),
            texts_of({"plovan_menu_tools_install", "plovan_menu_tools_about", "plovan_menu_tools_help"}));
  // Without rows the clear item is insensitive, and it is the record's.
  GtkWidget *clear = find_item(menu, {"plovan_menu_playlist_clear"});
  EXPECT_EQ(widgets_.menu_clear_item, clear);
  EXPECT_FALSE(gtk_widget_get_sensitive(clear));
  gtk_widget_destroy(menu);
  g_object_unref(menu);

  struct Case {
    gboolean shuffle;
    int repeat;
    bool shuffle_marks[2];  // off, on
    bool repeat_marks[3];   // off, one, all
  };
  // Each row sets both modes and names the one mark expected in each submenu. TRUE with
  // PLAYLIST_REPEAT_ONE, for example, expects the second mark of the shuffle pair and the second
  // of the repeat three.
  const Case cases[] = {
      {FALSE, PLAYLIST_REPEAT_OFF, {true, false}, {true, false, false}},
      {TRUE, PLAYLIST_REPEAT_ONE, {false, true}, {false, true, false}},
      {FALSE, PLAYLIST_REPEAT_ALL, {true, false}, {false, false, true}},
  };
  add_rows({"Harbour Lights"});
  for (const Case &c : cases) {
    SCOPED_TRACE(c.repeat);
    playlist_set_shuffle(&widgets_, c.shuffle);
    playlist_set_repeat(&widgets_, c.repeat);
    fake_reset();
    menu = g_object_ref_sink(interface_create_main_menu(&widgets_));
    EXPECT_EQ(checked(menu, {"plovan_menu_random_play", "plovan_menu_off"}), c.shuffle_marks[0]);
    EXPECT_EQ(checked(menu, {"plovan_menu_random_play", "plovan_menu_on"}), c.shuffle_marks[1]);
    EXPECT_EQ(checked(menu, {"plovan_menu_repeat", "plovan_menu_off"}), c.repeat_marks[0]);
    EXPECT_EQ(checked(menu, {"plovan_menu_repeat", "plovan_menu_repeat_one"}), c.repeat_marks[1]);
    EXPECT_EQ(checked(menu, {"plovan_menu_repeat", "plovan_menu_repeat_all"}), c.repeat_marks[2]);
    EXPECT_TRUE(gtk_widget_get_sensitive(widgets_.menu_clear_item));
    // Setting the marks activated nothing.
    EXPECT_EQ(playlist_get_shuffle(), c.shuffle);
    // GTK activates a check item when its state is changed from code, so a handler connected
    // before the marks are set would run during the build and could alter the modes.
    EXPECT_EQ(playlist_get_repeat(), c.repeat);
    gtk_widget_destroy(menu);
    g_object_unref(menu);
  }
  EXPECT_EQ(interface_create_main_menu(nullptr), nullptr);
}

TEST_F(MainMenu, EachPopupReplacesAndReleasesThePreviousMenu) {
  add_rows({"Harbour Lights", "Slow Rivers"});
  interface_menu_button_clicked(nullptr, &widgets_);
  GtkWidget *first = widgets_.main_menu;
  ASSERT_NE(first, nullptr);
  // GLib sets `first` to NULL once the menu is disposed of, so the test can see its end without
  // touching freed memory.
  g_object_add_weak_pointer(G_OBJECT(first), reinterpret_cast<gpointer *>(&first));
  ASSERT_TRUE(spin_until([&] { return GTK_WIDGET_MAPPED(widgets_.main_menu); }));
  settle();
  gint x = 0, y = 0;
  // The menu sits in a popup window of its own, whose origin is read in screen coordinates. x and
  // y start at 0, so a position that was never filled in fails the checks for 10.
  gdk_window_get_origin(GTK_MENU(widgets_.main_menu)->toplevel->window, &x, &y);
  EXPECT_EQ(x, 10);
  EXPECT_EQ(y, 10);
  // Open the repeat submenu for the picture.
  gtk_menu_shell_select_item(GTK_MENU_SHELL(widgets_.main_menu), find_item(widgets_.main_menu, {"plovan_menu_repeat"}));
  // The condition never holds, so this runs the main loop until its limit of 400 is spent, which
  // leaves time for the submenu to open.
  spin_until([&] { return false; }, 400);
  settle();
  gtk_test::save_screenshot(nullptr, "main_menu.png");

  EXPECT_TRUE(interface_popup_main_menu(&widgets_));
  settle();
  EXPECT_EQ(first, nullptr) << "the previous menu is still alive";
  GtkWidget *second = widgets_.main_menu;
  ASSERT_NE(second, nullptr);
  g_object_add_weak_pointer(G_OBJECT(second), reinterpret_cast<gpointer *>(&second));
  // The record's item must be the new menu's; a pointer kept from the first menu would now lead to
  // a destroyed widget.
  EXPECT_EQ(widgets_.menu_clear_item, find_item(second, {"plovan_menu_playlist_clear"}));

  // At exit the last one goes too.
  interface_destroy_main_menu(&widgets_);
  settle();
  EXPECT_EQ(second, nullptr);
  EXPECT_EQ(widgets_.main_menu, nullptr);
  EXPECT_EQ(widgets_.menu_clear_item, nullptr);
  interface_menu_button_clicked(nullptr, nullptr);
  EXPECT_TRUE(interface_popup_main_menu(nullptr));
}

TEST_F(MainMenu, TappingTheInsensitiveClearItemSaysThePlaylistIsEmpty) {
  interface_popup_main_menu(&widgets_);
  GtkWidget *clear = widgets_.menu_clear_item;
  ASSERT_NE(clear, nullptr);
  ASSERT_TRUE(spin_until([&] { return GTK_WIDGET_MAPPED(clear); }));
  settle();
  // The allocation is relative to the window the item is drawn in, so its own x and y are added to
  // half its size: with y 80 and height 40 the tap lands at y 100. Pointer events take the way of
  // a user's tap, which gtk_menu_item_activate() would skip.
  gtk_test::pointer_move(clear, clear->allocation.x + clear->allocation.width / 2,
                         clear->allocation.y + clear->allocation.height / 2);
  gtk_test::pointer_button(1, true);
  gtk_test::pointer_button(1, false);
  gtk_test::pointer_park();
  EXPECT_TRUE(spin_until([&] { return banners("plovan_playlist_empty") == 1; }));
  EXPECT_TRUE(shown_note() == nullptr) << "an insensitive item asks nothing";
}

TEST_F(MainMenu, ModeItemsSetTheirModeAndSayItEveryTime) {
  struct Case {
    // The arrays behind these lists live as long as `cases`, since its initialization extends
    // them; a Case copied out of the test would point at dead ones.
    std::initializer_list<const char *> path;
    gboolean shuffle;
    int repeat;
    const char *banner;
  };
  // The cases run in this order and build on one another. The first expects repeat off, as SetUp()
  // leaves it, and the second expects shuffle still on from the first.
  const Case cases[] = {
      {{"plovan_menu_random_play", "plovan_menu_on"}, TRUE, PLAYLIST_REPEAT_OFF, "plovan_shuffle_on"},
      {{"plovan_menu_repeat", "plovan_menu_repeat_all"}, TRUE, PLAYLIST_REPEAT_ALL, "plovan_repeat_all"},
      {{"plovan_menu_repeat", "plovan_menu_repeat_one"}, TRUE, PLAYLIST_REPEAT_ONE, "plovan_repeat_one"},
      // Again while it is the mode: set again, said again.
      {{"plovan_menu_repeat", "plovan_menu_repeat_one"}, TRUE, PLAYLIST_REPEAT_ONE, "plovan_repeat_one"},
      {{"plovan_menu_random_play", "plovan_menu_off"}, FALSE, PLAYLIST_REPEAT_ONE, "plovan_shuffle_off"},
      {{"plovan_menu_repeat", "plovan_menu_off"}, FALSE, PLAYLIST_REPEAT_OFF, "plovan_repeat_off"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.banner);
    // Cleared in each round, so that the one banner counted below is this round's. The fourth case
    // says the same text as the third and could otherwise pass on the old banner.
    hildon_banner_log_clear();
    interface_popup_main_menu(&widgets_);
    GtkWidget *item = find_item(widgets_.main_menu, c.path);
    ASSERT_NE(item, nullptr);
    gtk_menu_item_activate(GTK_MENU_ITEM(item));
    EXPECT_EQ(playlist_get_shuffle(), c.shuffle);
    EXPECT_EQ(playlist_get_repeat(), c.repeat);
    EXPECT_TRUE(spin_until([&] { return banners(c.banner) == 1; }));
    EXPECT_EQ(information_banners().size(), 1u);
  }
  // A record-less call changes nothing.
  interface_repeat_all_activate(nullptr, nullptr);
  EXPECT_EQ(playlist_get_repeat(), PLAYLIST_REPEAT_OFF);
}

TEST_F(MainMenu, ModeButtonsToggleShuffleAndCycleRepeatAlsoFromTheBus) {
  g_signal_emit_by_name(widgets_.shuffle_button, "clicked");
  EXPECT_TRUE(playlist_get_shuffle());
  g_signal_emit_by_name(widgets_.shuffle_button, "clicked");
  EXPECT_FALSE(playlist_get_shuffle());
  // The modes change at once but the banners may follow later from the main loop, so the full
  // number is awaited before the texts and their order are compared.
  ASSERT_TRUE(spin_until([&] { return information_banners().size() == 2; }));
  EXPECT_EQ(information_banners(), texts_of({"plovan_shuffle_on", "plovan_shuffle_off"}));

  hildon_banner_log_clear();
  for (int expected : {PLAYLIST_REPEAT_ONE, PLAYLIST_REPEAT_ALL, PLAYLIST_REPEAT_OFF}) {
    g_signal_emit_by_name(widgets_.repeat_button, "clicked");
    EXPECT_EQ(playlist_get_repeat(), expected);
  }
  ASSERT_TRUE(spin_until([&] { return information_banners().size() == 3; }));
  EXPECT_EQ(information_banners(), texts_of({"plovan_repeat_one", "plovan_repeat_all", "plovan_repeat_off"}));

  // The applet's "repeat" clicks the same button.
  hildon_banner_log_clear();
  applet_->call(program_service.name, program_service.path, program_service.interface, "repeat", {}, true);
  // The call crosses the bus and is handled in the main loop, so the mode has to be waited for.
  // The cycle above ended at off, so one more step gives one.
  ASSERT_TRUE(spin_until([&] { return playlist_get_repeat() == PLAYLIST_REPEAT_ONE; }));
  EXPECT_TRUE(spin_until([&] { return banners("plovan_repeat_one") == 1; }));
}

TEST_F(MainMenu, CloseItemAsksTheWindowToExit) {
  interface_popup_main_menu(&widgets_);
  gtk_menu_item_activate(GTK_MENU_ITEM(find_item(widgets_.main_menu, {"plovan_menu_close"})));
  // The exit shows up as an entry in the fakes' log, so the item can be activated without ending
  // the test program.
  EXPECT_EQ(fake_calls_named("interface_exit_clicked").size(), 1u);
}

}  // namespace
}  // namespace tunelark::test
