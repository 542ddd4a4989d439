#include <gtk/gtk.h>

#include <string>

#include "tests/ui/harness/gtk_harness.h"
#include "tests/ui/skin/skin_files.h"
#include "ui/skinned_dialog.h"
#include "ui/widgets/plovan_button.h"

namespace {

using namespace gtk_test;

// With the platform theme added before gtk_init (as the program's main does), a tree view without
// a base colour of its own shows its rows on the skin's teal.
TEST_F(GtkTest, PlatformThemeGivesTreeRowsTheTealBase) {
  GtkListStore *store = gtk_list_store_new(1, G_TYPE_STRING);
  for (const char *title : {"One", "Two", "Three"}) {
    GtkTreeIter iter;
    gtk_list_store_append(store, &iter);
    gtk_list_store_set(store, &iter, 0, title, -1);
  }
  GtkWidget *list = gtk_tree_view_new_with_model(GTK_TREE_MODEL(store));
  g_object_unref(store);
  gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(list), FALSE);
  gtk_tree_view_insert_column_with_attributes(GTK_TREE_VIEW(list), -1, "", gtk_cell_renderer_text_new(), "text", 0,
                                              nullptr);
  keep(show_in_window(list, 300, 200));
  GdkWindow *bin = gtk_tree_view_get_bin_window(GTK_TREE_VIEW(list));
  GdkRectangle row;
  GtkTreePath *third = gtk_tree_path_new_from_indices(2, -1);
  gtk_tree_view_get_background_area(GTK_TREE_VIEW(list), third, nullptr, &row);
  gtk_tree_path_free(third);
  EXPECT_EQ(pixel_at(bin, 280, row.y + row.height / 2), (Rgb{0x5a, 0x92, 0xa5}));
}

// Widgets made after the resource file is parsed take its font; the labelled buttons take the
// font of its button style.
TEST_F(GtkTest, ResourceFileGivesDialogsItsFont) {
  gtk_rc_parse(skin_test::skin_file("tunelark.rc").c_str());
  GtkWidget *dialog = keep(skinned_dialog_new(nullptr, "Accounts"));
  gtk_widget_ensure_style(dialog);
  EXPECT_STREQ(pango_font_description_get_family(dialog->style->font_desc), "DejaVu Sans");
  GtkWidget *title = static_cast<GtkWidget *>(g_object_get_data(G_OBJECT(dialog), "titleLabel"));
  gtk_widget_ensure_style(title);
  EXPECT_STREQ(pango_font_description_get_family(title->style->font_desc), "DejaVu Sans");

  GdkColor teal{0, 0x5999, 0x91EB, 0xA666};
  GtkWidget *button = GTK_WIDGET(g_object_ref_sink(plovan_button_new_with_label("Sign in", 120, 35, &teal)));
  const PangoFontDescription *font = pango_layout_get_font_description(PLOVAN_BUTTON(button)->label);
  EXPECT_NE(font, nullptr);
  if (font != nullptr) {
    EXPECT_STREQ(pango_font_description_get_family(font), "DejaVu Sans");
    EXPECT_EQ(pango_font_description_get_weight(font), PANGO_WEIGHT_BOLD);
  }
  gtk_widget_destroy(button);
  g_object_unref(button);
}

}  // namespace
