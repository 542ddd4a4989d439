/*
 * Checks the kit's list cell renderers and the text layout they draw with. The fixture builds a
 * real tree view whose renderers place their cells at x origins of their own, so the tests find
 * out where things landed by searching the list's bin window for known colours. Selection images
 * depend on both the selected row and the list's focus, which the tests change in turn, settling
 * the main loop before they look. The remaining tests need no window: they examine layouts and
 * properties directly.
 */
#include "ui/widgets/cell_text.h"
#include "ui/widgets/plovan_cell_renderer.h"
#include "ui/widgets/plovan_cell_renderer_pixbuf.h"

#include "tests/ui/harness/gtk_harness.h"
#include "tests/ui/widgets/palette.h"

namespace {

using namespace gtk_test;

// In the high bytes this is 220, 30, 30. The tests look for the text as palette::red, so the two
// colours must stay close to each other.
constexpr GdkColor text_red{0, 0xDC00, 0x1E00, 0x1E00};
constexpr int row_height = 40;
constexpr int text_origin = 279;

// A 480 x 160 list of three rows drawn by the kit's renderers: a 20 x 20 magenta icon at x 0 and
// red text at x 279 (behind columns that GTK would place elsewhere), with green (focused) and
// blue (unfocused) selection skins.
class CellRendererTest : public GtkTest {
 protected:
  void SetUp() override {
    store = gtk_list_store_new(2, GDK_TYPE_PIXBUF, G_TYPE_STRING);
    GdkPixbuf *icon = gdk_pixbuf_new_from_file(skins.add("icon.png", 20, 20, palette::magenta).c_str(), nullptr);
    // The second and third titles contain characters that mean something in markup.
    for (const char *title : {"MMMM", "Rock & Roll", "<b>Bold</b>"}) {
      GtkTreeIter iter;
      gtk_list_store_append(store, &iter);
      gtk_list_store_set(store, &iter, 0, icon, 1, title, -1);
    }
    // Each row of the store holds its own reference to the icon, so the one from loading is
    // dropped.
    g_object_unref(icon);
    list = gtk_tree_view_new_with_model(GTK_TREE_MODEL(store));
    // The view now keeps the model alive; `store` is a borrowed pointer, good for as long as the
    // list has its model.
    g_object_unref(store);
    gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(list), FALSE);

    GtkCellRenderer *text = plovan_cell_renderer_new();
    text_renderer = PLOVAN_CELL_RENDERER(text);
    text_renderer->x_origin = text_origin;
    // The tests compute a row's top as `row * row_height`, so rows must be exactly this high. The
    // text cell's 200 pixels span x 279 to 478, just within the 480 wide list.
    gtk_cell_renderer_set_fixed_size(text, 200, row_height);
    plovan_cell_renderer_set_color(text_renderer, &text_red);
    plovan_cell_renderer_set_focus_file(text_renderer, skins.add("focus.png", 200, row_height, palette::green).c_str());
    plovan_cell_renderer_set_nofocus_file(text_renderer,
                                          skins.add("nofocus.png", 200, row_height, palette::blue).c_str());

    GtkCellRenderer *pixbuf = plovan_cell_renderer_pixbuf_new();
    PLOVAN_CELL_RENDERER_PIXBUF(pixbuf)->x_origin = 0;
    gtk_cell_renderer_set_fixed_size(pixbuf, 40, row_height);

    // The text column comes first, so GTK alone would draw it at x 0.
    gtk_tree_view_insert_column_with_attributes(GTK_TREE_VIEW(list), -1, "", text, "text", 1, nullptr);
    gtk_tree_view_insert_column_with_attributes(GTK_TREE_VIEW(list), -1, "", pixbuf, "pixbuf", 0, nullptr);
    window = keep(show_in_window(list, 480, 160));
    // The bin window exists only once the view is realized, so this must come after showing it.
    bin = gtk_tree_view_get_bin_window(GTK_TREE_VIEW(list));
  }

  // Leftmost column of row `row` holding `colour` (give or take antialiasing), -1 when none.
  int leftmost(int row, Rgb colour) {
    // The search is limited to one row's band: row 1 gives 40 and 80.
    return Snapshot(bin).leftmost(colour, row * row_height, (row + 1) * row_height, 40);
  }

  void select_first_row() {
    GtkTreePath *path = gtk_tree_path_new_first();
    gtk_tree_selection_select_path(gtk_tree_view_get_selection(GTK_TREE_VIEW(list)), path);
    gtk_tree_path_free(path);
    settle();
  }

  SkinDir skins;
  GtkListStore *store = nullptr;
  GtkWidget *list = nullptr;
  GtkWidget *window = nullptr;
  GdkWindow *bin = nullptr;
  PlovanCellRenderer *text_renderer = nullptr;
};

TEST_F(CellRendererTest, CellsAreDrawnAtTheirXOrigins) {
  EXPECT_EQ(leftmost(0, palette::magenta.rgb()), 0);
  int text_left = leftmost(0, palette::red.rgb());
  // The renderer pads its text by 20, so it starts at 279 + 20 = 299; the six pixels up to 304
  // leave room for the blank before the first letter.
  EXPECT_GE(text_left, text_origin + 20);
  EXPECT_LT(text_left, text_origin + 26);
  EXPECT_EQ(leftmost(0, palette::blue.rgb()), -1) << "no selection image on unselected rows";
}

TEST_F(CellRendererTest, SelectionImageFollowsTheListFocus) {
  select_first_row();
  int y = row_height / 2;
  // x 284 is inside the text cell but left of the text at 299, so the probe meets the selection
  // image and no glyph. The second row, at y 60, is not selected and must not show it.
  EXPECT_EQ(pixel_at(bin, text_origin + 5, y), palette::blue.rgb());
  EXPECT_NE(pixel_at(bin, text_origin + 5, row_height + y), palette::blue.rgb());

  // The list can have the focus only when its toplevel has it, so the window comes first.
  send_focus(window, true);
  gtk_widget_grab_focus(list);
  ASSERT_TRUE(GTK_WIDGET_HAS_FOCUS(list));
  gtk_widget_queue_draw(list);
  settle();
  EXPECT_EQ(pixel_at(bin, text_origin + 5, y), palette::green.rgb());

  // A new image file takes effect at the next drawing of the selected row.
  plovan_cell_renderer_set_focus_file(text_renderer, skins.add("focus2.png", 200, row_height, palette::yellow).c_str());
  gtk_widget_queue_draw(list);
  settle();
  EXPECT_EQ(pixel_at(bin, text_origin + 5, y), palette::yellow.rgb());
}

TEST_F(CellRendererTest, SelectedTextStaysVisibleOverTheSelection) {
  select_first_row();
  // Were the image drawn over the text, no red would be found and `leftmost` would give -1.
  EXPECT_GE(leftmost(0, palette::red.rgb()), text_origin + 20);
}

TEST(CellText, MarkupAndEncodings) {
  // A new widget's reference is floating; sinking it makes the test an owner, so the list must be
  // both destroyed and unreferenced at the end.
  GtkWidget *list = GTK_WIDGET(g_object_ref_sink(gtk_tree_view_new()));
  PangoFontDescription *font = pango_font_description_from_string("Sans 12");
  struct Case {
    const char *what;
    const char *text;
    const char *shown;
    bool formatted;
  };
  // Only text that parses as markup is formatted and loses its tags; the rest is shown as written.
  // Bytes that are not UTF-8 are converted: the single 0xe9 becomes 0xc3 0xa9.
  for (const Case &c :
       {Case{"plain", "Abbey Road", "Abbey Road", false},
        Case{"unescaped ampersand", "Rock & Roll", "Rock & Roll", false},
        Case{"broken markup", "<b>Bold", "<b>Bold", false}, Case{"valid markup", "<b>Bold</b> move", "Bold move", true},
        Case{"ISO-8859-1", "Caf\xe9 del Mar", "Caf\xc3\xa9 del Mar", false},
        Case{"UTF-8", "Caf\xc3\xa9", "Caf\xc3\xa9", false}}) {
    SCOPED_TRACE(c.what);
    PangoLayout *layout = cell_text_layout(list, c.text, font);
    EXPECT_STREQ(pango_layout_get_text(layout), c.shown);
    PangoAttrList *attributes = pango_layout_get_attributes(layout);
    bool formatted = false;
    if (attributes != nullptr) {
      PangoAttrIterator *it = pango_attr_list_get_iterator(attributes);
      // A new iterator stands on the first range of the text, which is enough because "Bold" opens
      // the only formatted case.
      formatted = pango_attr_iterator_get(it, PANGO_ATTR_WEIGHT) != nullptr;
      pango_attr_iterator_destroy(it);
    }
    EXPECT_EQ(formatted, c.formatted);
    g_object_unref(layout);
  }
  pango_font_description_free(font);
  gtk_widget_destroy(list);
  g_object_unref(list);
}

TEST(CellRendererProperties, TextAndPixbufAreKept) {
  GtkCellRenderer *text = plovan_cell_renderer_new();
  g_object_ref_sink(text);
  g_object_set(text, "text", "One", nullptr);
  gchar *value = nullptr;
  g_object_get(text, "text", &value, nullptr);
  EXPECT_STREQ(value, "One");
  g_free(value);
  // This default padding is what moves the text 20 pixels right of its cell's origin in the list
  // tests.
  EXPECT_EQ(text->xpad, 20u);
  EXPECT_EQ(PLOVAN_CELL_RENDERER(text)->x_origin, -1);
  g_object_unref(text);

  GtkCellRenderer *icon = plovan_cell_renderer_pixbuf_new();
  g_object_ref_sink(icon);
  GdkPixbuf *pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 4, 4);
  g_object_set(icon, "pixbuf", pixbuf, nullptr);
  GdkPixbuf *got = nullptr;
  // g_object_get hands out a reference of its own, so the test has two to drop, one for `got` and
  // one for `pixbuf`.
  g_object_get(icon, "pixbuf", &got, nullptr);
  EXPECT_EQ(got, pixbuf);
  g_object_unref(got);
  g_object_unref(pixbuf);
  // Clearing the property must empty the field and not leave the old pixbuf behind.
  g_object_set(icon, "pixbuf", nullptr, nullptr);
  EXPECT_EQ(PLOVAN_CELL_RENDERER_PIXBUF(icon)->pixbuf, nullptr);
  g_object_unref(icon);
}

}  // namespace
