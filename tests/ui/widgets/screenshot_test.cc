/*
 * Lays out the whole widget kit in one fixed-position window, with images generated on the spot,
 * and saves a picture of it. The widgets are built and placed first, then the window is shown, and
 * only after it is mapped are a row selected and a button pressed, so that these states appear in
 * the picture too. The checks cover just the saved file's size; how the widgets look is left to
 * the eye.
 */
#include "ui/widgets/plovan_animation.h"
#include "ui/widgets/plovan_button.h"
#include "ui/widgets/plovan_cell_renderer.h"
#include "ui/widgets/plovan_cell_renderer_pixbuf.h"
#include "ui/widgets/plovan_label.h"
#include "ui/widgets/plovan_scroll_bar.h"
#include "ui/widgets/plovan_separator.h"
#include "ui/widgets/plovan_volume_bar.h"

#include "tests/ui/harness/gtk_harness.h"
#include "tests/ui/widgets/gif_writer.h"
#include "tests/ui/widgets/palette.h"

namespace {

using namespace gtk_test;

// Every widget of the kit in one 800 x 480 window, saved for a human look (artifacts/widgets.png).
class ScreenshotTest : public GtkTest {
 protected:
  SkinDir skins;
};

// A rounded face: `colour` inside a circle, transparent outside.
std::function<Rgba(int, int)> disc(int size, Rgba colour) {
  // Distances are taken from pixel centres, hence the 0.5. For size 48 the limit is 576: pixel (0,
  // 24) gives 552.5 and is coloured, the corner (0, 0) gives 1104.5 and is transparent. The
  // captures are by value because the function is called after disc() has returned.
  return [size, colour](int x, int y) {
    double dx = x - size / 2.0 + 0.5, dy = y - size / 2.0 + 0.5;
    return dx * dx + dy * dy <= size * size / 4.0 ? colour : Rgba{0, 0, 0, 0};
  };
}

TEST_F(ScreenshotTest, EveryWidgetInOneWindow) {
  GdkColor dialog_blue{0, 0x5999, 0x91EB, 0xA666};
  GdkColor white{0, 0xFFFF, 0xFFFF, 0xFFFF};
  // No call below passes the paths of these two, unlike those of the other images; they are put in
  // the skin directory before any widget is made.
  skins.add("search_dlg_empty_btn.png", 10, 10, palette::blue);
  skins.add("search_dlg_empty_big_btn.png", 10, 10, palette::green);

  GtkWidget *window = keep(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_window_move(GTK_WINDOW(window), 0, 0);
  gtk_window_set_default_size(GTK_WINDOW(window), 800, 480);
  gtk_widget_modify_bg(window, GTK_STATE_NORMAL, &dialog_blue);
  GtkWidget *fixed = gtk_fixed_new();
  gtk_container_add(GTK_CONTAINER(window), fixed);
  // Hands the widget back, so that one expression can create it, place it and keep it. Positions
  // are window coordinates, as the fixed container fills the window.
  auto place = [&](GtkWidget *widget, int x, int y, int width, int height) {
    gtk_widget_set_size_request(widget, width, height);
    gtk_fixed_put(GTK_FIXED(fixed), widget, x, y);
    return widget;
  };

  GtkWidget *play = plovan_button_new();
  plovan_button_set_image_file(PLOVAN_BUTTON(play), skins.add("play.png", 48, 48, disc(48, palette::orange)).c_str());
  place(play, 20, 20, 64, 64);
  GtkWidget *held = plovan_button_new();
  plovan_button_set_image_file(PLOVAN_BUTTON(held), skins.add("stop.png", 48, 48, disc(48, palette::red)).c_str());
  place(held, 100, 20, 64, 64);
  place(plovan_button_new_with_label("Sign in", 200, -1, &dialog_blue), 20, 100, 200, 35);
  place(plovan_button_new_with_label("A very long labelled button", 320, 40, &dialog_blue), 20, 150, 320, 40);

  GtkWidget *title = place(plovan_label_new(nullptr), 240, 20, 300, 30);
  plovan_label_set_color(PLOVAN_LABEL(title), &white);
  plovan_label_set_size(PLOVAN_LABEL(title), 16 * PANGO_SCALE);
  plovan_label_set_weight(PLOVAN_LABEL(title), PANGO_WEIGHT_BOLD);
  plovan_label_set_left_margin(PLOVAN_LABEL(title), 10);
  // The icon is set before the text, the order in which the label tests get the leading space in
  // front of the title.
  GdkPixbuf *note = gdk_pixbuf_new_from_file(skins.add("note.png", 16, 16, disc(16, palette::yellow)).c_str(), nullptr);
  plovan_label_set_icon(PLOVAN_LABEL(title), note);
  g_object_unref(note);
  plovan_label_set_text(PLOVAN_LABEL(title), "Now playing");
  GtkWidget *ellipsized = place(plovan_label_new("An album title far too long for its label"), 240, 60, 200, 24);
  plovan_label_set_ellipsize(PLOVAN_LABEL(ellipsized), PANGO_ELLIPSIZE_END);
  plovan_label_set_color(PLOVAN_LABEL(ellipsized), &white);

  GtkWidget *busy = place(plovan_animation_new(), 460, 60, 40, 40);
  std::string gif = skins.path("busy.gif");
  // Yellow lasts 2 s of each 2.2 s loop, so a picture taken at any moment most likely shows
  // yellow.
  write_gif(gif, 24, 24, {{palette::yellow.rgb(), 200}, {palette::magenta.rgb(), 20}});

  // Value 30 in 0 to 100 with 20 rows visible. By the arithmetic of the geometry tests the thumb
  // is 440 * 20 / 100 = 88 pixels long and starts at row 20 + 30 / 80 * 352 = 152.
  GtkAdjustment *rows = GTK_ADJUSTMENT(gtk_adjustment_new(30, 0, 100, 1, 10, 20));
  GtkWidget *scroll = place(plovan_scroll_bar_new(rows), 760, 0, 30, 480);
  plovan_scroll_bar_set_pixbuf_file(scroll, skins.add("trough.png", 12, 480, palette::grey).c_str());
  plovan_scroll_bar_set_part_pixbuf_files(scroll, skins.add("top.png", 20, 6, palette::yellow).c_str(),
                                          skins.add("mid.png", 20, 4, palette::cyan).c_str(),
                                          skins.add("bot.png", 20, 6, palette::yellow).c_str());

  GtkWidget *volume = place(plovan_volume_bar_new(nullptr), 20, 210, 320, 40);
  plovan_volume_bar_set_bar_pixbuf_file(volume, skins.add("bar.png", 280, 8, palette::grey).c_str());
  plovan_volume_bar_set_knob_pixbuf_file(volume, skins.add("knob.png", 20, 20, disc(20, palette::cyan)).c_str());
  // Writing the field emits no "value-changed"; that is enough here because the window has not
  // been drawn yet.
  plovan_volume_bar_get_adjustment(volume)->value = 0.6;

  GtkWidget *separator = place(plovan_separator_new(), 20, 260, 720, 4);

  GtkListStore *store = gtk_list_store_new(2, GDK_TYPE_PIXBUF, G_TYPE_STRING);
  GdkPixbuf *icon = gdk_pixbuf_new_from_file(skins.add("row.png", 24, 24, disc(24, palette::orange)).c_str(), nullptr);
  // Titles that would trip a renderer taking them as markup or as sound UTF-8: a bare ampersand,
  // tags, and a lone 0xE9 byte.
  for (const char *title_text : {"1 . First track", "2 . Rock & Roll", "3 . <b>Bold</b> title", "4 . Caf\xe9"}) {
    GtkTreeIter iter;
    gtk_list_store_append(store, &iter);
    gtk_list_store_set(store, &iter, 0, icon, 1, title_text, -1);
  }
  // The store holds its own reference to the icon, and below the view holds one to the store, so
  // both local references can go.
  g_object_unref(icon);
  GtkWidget *list = place(gtk_tree_view_new_with_model(GTK_TREE_MODEL(store)), 20, 280, 720, 180);
  g_object_unref(store);
  gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(list), FALSE);
  // The cells sit side by side: the icon cell starts at 10 and is 40 wide, so the text cell starts
  // at 50. Its 660 x 44 matches the selection and focus images, and four rows of 44 fit the list's
  // height of 180.
  GtkCellRenderer *pixbuf = plovan_cell_renderer_pixbuf_new();
  PLOVAN_CELL_RENDERER_PIXBUF(pixbuf)->x_origin = 10;
  gtk_cell_renderer_set_fixed_size(pixbuf, 40, 44);
  GtkCellRenderer *text = plovan_cell_renderer_new();
  PLOVAN_CELL_RENDERER(text)->x_origin = 50;
  gtk_cell_renderer_set_fixed_size(text, 660, 44);
  plovan_cell_renderer_set_color(PLOVAN_CELL_RENDERER(text), &white);
  plovan_cell_renderer_set_nofocus_file(PLOVAN_CELL_RENDERER(text),
                                        skins.add("sel.png", 660, 44, Rgba{60, 110, 160, 255}).c_str());
  plovan_cell_renderer_set_focus_file(PLOVAN_CELL_RENDERER(text),
                                      skins.add("focus.png", 660, 44, Rgba{200, 120, 30, 255}).c_str());
  GdkColor dark{0, 0x2000, 0x2800, 0x3000};
  gtk_widget_modify_base(list, GTK_STATE_NORMAL, &dark);
  gtk_tree_view_insert_column_with_attributes(GTK_TREE_VIEW(list), -1, "", pixbuf, "pixbuf", 0, nullptr);
  gtk_tree_view_insert_column_with_attributes(GTK_TREE_VIEW(list), -1, "", text, "text", 1, nullptr);

  gtk_widget_show_all(window);
  // The events sent below need widgets with realized windows, so the test stops here if the window
  // never maps.
  ASSERT_TRUE(spin_until([&] { return GTK_WIDGET_MAPPED(window); }));
  settle();
  plovan_separator_set_background_file(separator, skins.add("line.png", 720, 4, palette::yellow).c_str(), FALSE);
  plovan_animation_set_file(busy, gif.c_str());
  // Index 1 is the second row; the others stay unselected for comparison.
  GtkTreePath *second = gtk_tree_path_new_from_indices(1, -1);
  gtk_tree_selection_select_path(gtk_tree_view_get_selection(GTK_TREE_VIEW(list)), second);
  gtk_tree_path_free(second);
  // Pressed at the centre of its 64 x 64 area and released only after the picture is saved, so the
  // picture catches the button while held.
  send_crossing(held, GDK_ENTER_NOTIFY);
  send_button(held, GDK_BUTTON_PRESS, 32, 32);
  gtk_widget_queue_draw(window);
  settle();

  std::string path = save_screenshot(window, "widgets.png");
  GdkPixbuf *saved = gdk_pixbuf_new_from_file(path.c_str(), nullptr);
  // Stops here when the file cannot be read back, before its size is asked of a null image.
  ASSERT_NE(saved, nullptr) << path;
  EXPECT_EQ(gdk_pixbuf_get_width(saved), 800);
  EXPECT_EQ(gdk_pixbuf_get_height(saved), 480);
  g_object_unref(saved);
  send_button(held, GDK_BUTTON_RELEASE, 32, 32);
}

}  // namespace
