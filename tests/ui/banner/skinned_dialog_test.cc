/*
 * Checks skinned dialogs both through their widgets and by reading pixels off the screen. The
 * fixture puts a plain green window behind each dialog and a temporary skin directory in place,
 * and each test adds the images it needs before it makes its dialog. A pixel's colour then tells
 * whether the skin, the plain background or the parent shows at that point.
 */
#include "ui/skinned_dialog.h"

#include "tests/ui/harness/gtk_harness.h"
#include "ui/widgets/plovan_button.h"

namespace {

using namespace gtk_test;

constexpr Rgba skin_colour{30, 60, 150};
constexpr Rgb parent_colour{0, 160, 0};

// A full-screen green parent window for the dialogs.
class SkinnedDialogTest : public GtkTest {
 protected:
  void SetUp() override {
    parent = keep(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    gtk_window_move(GTK_WINDOW(parent), 0, 0);
    gtk_window_set_default_size(GTK_WINDOW(parent), 800, 480);
    // GdkColor holds 16 bits a channel after the pixel value, so 0xA000 becomes 0xA0, the 160 of
    // parent_colour.
    GdkColor green{0, 0, 0xA000, 0};
    gtk_widget_modify_bg(parent, GTK_STATE_NORMAL, &green);
    skins.add("search_dlg_close_btn.png", 25, 25, Rgba{200, 30, 30});
    // Keeps the pointer off the dialogs, where hovering could change what is drawn.
    pointer_park();
    gtk_widget_show(parent);
    spin_until([&] { return GTK_WIDGET_MAPPED(parent); });
    settle();
  }

  // The close button: the last child of the title line.
  static GtkWidget *close_button(GtkWidget *dialog) {
    // The title line is found as the parent of the label stored under "titleLabel". The list of
    // children is freed here, but the widgets in it still belong to their container.
    auto *title = static_cast<GtkWidget *>(g_object_get_data(G_OBJECT(dialog), "titleLabel"));
    GList *children = gtk_container_get_children(GTK_CONTAINER(gtk_widget_get_parent(title)));
    GtkWidget *close = GTK_WIDGET(g_list_last(children)->data);
    g_list_free(children);
    return close;
  }

  // Shows the dialog and returns its screen position.
  GdkPoint show(GtkWidget *dialog) {
    gtk_widget_show(dialog);
    spin_until([&] { return GTK_WIDGET_MAPPED(dialog); });
    settle();
    GdkPoint origin{0, 0};
    gdk_window_get_origin(dialog->window, &origin.x, &origin.y);
    return origin;
  }

  SkinDir skins;
  GtkWidget *parent = nullptr;
};

TEST_F(SkinnedDialogTest, CloseButtonAnswersCancel) {
  GtkWidget *dialog = keep(skinned_dialog_new(GTK_WINDOW(parent), "Search"));
  EXPECT_TRUE(gtk_window_get_modal(GTK_WINDOW(dialog)));
  EXPECT_FALSE(gtk_window_get_decorated(GTK_WINDOW(dialog)));
  EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(dialog)), GTK_WINDOW(parent));
  GtkWidget *close = close_button(dialog);
  ASSERT_TRUE(PLOVAN_IS_BUTTON(close));
  // Tapped from inside the dialog's own main loop once it is on screen.
  gdk_threads_add_timeout(
      20,
      [](gpointer data) -> gboolean {
        auto *button = static_cast<GtkWidget *>(data);
        // Returning TRUE keeps the timeout going every 20 ms until gtk_dialog_run has put the
        // button on screen; FALSE after the tap ends it.
        if (!GTK_WIDGET_MAPPED(button))
          return TRUE;
        send_crossing(button, GDK_ENTER_NOTIFY);
        send_button(button, GDK_BUTTON_PRESS, 12, 12);
        send_button(button, GDK_BUTTON_RELEASE, 12, 12);
        return FALSE;
      },
      close);
  EXPECT_EQ(gtk_dialog_run(GTK_DIALOG(dialog)), GTK_RESPONSE_CANCEL);
}

TEST_F(SkinnedDialogTest, WindowShapeFollowsTheSkinAlpha) {
  // Opaque but for a transparent band along the left fifth.
  skins.add("search_dlg_small_bg.png", 100, 100, [](int x, int) { return x < 20 ? Rgba{0, 0, 0, 0} : skin_colour; });
  GtkWidget *dialog = keep(skinned_dialog_new(GTK_WINDOW(parent), "Preferences"));
  gtk_widget_set_size_request(dialog, 300, 200);
  GdkPoint at = show(dialog);
  // The dialog is centred over its parent, so its left edge is at 250.
  EXPECT_EQ(at.x, (800 - 300) / 2);
  EXPECT_EQ(pixel_at(nullptr, at.x + 5, at.y + 150), parent_colour) << "cut away where the skin is clear";
  EXPECT_EQ(pixel_at(nullptr, at.x + 290, at.y + 190), skin_colour.rgb());
  // This pixel tells stretching from tiling: stretched over 300 pixels, the skin has its opaque
  // column 33 here, but tiled it would have its clear column 0.
  EXPECT_EQ(pixel_at(nullptr, at.x + 100, at.y + 190), skin_colour.rgb());
}

TEST_F(SkinnedDialogTest, MissingSkinLeavesAPlainRectangle) {
  GtkWidget *dialog = keep(skinned_dialog_new(GTK_WINDOW(parent), "Account"));
  gtk_widget_set_size_request(dialog, 300, 200);
  GdkPoint at = show(dialog);
  Rgb plain{0x59, 0x91, 0xA6};
  // No background image was added. Points near the left and right edges have the same colour, so
  // nothing is cut away.
  EXPECT_EQ(pixel_at(nullptr, at.x + 3, at.y + 150), plain);
  EXPECT_EQ(pixel_at(nullptr, at.x + 296, at.y + 196), plain);
}

TEST_F(SkinnedDialogTest, TitleCanBeReplaced) {
  GtkWidget *dialog = keep(skinned_dialog_new(GTK_WINDOW(parent), "Old"));
  skinned_dialog_set_title(dialog, "New");
  auto *title = static_cast<GtkWidget *>(g_object_get_data(G_OBJECT(dialog), "titleLabel"));
  EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(title)), "New");
  // A dialog without the "titleLabel" data, and no dialog at all, must both be accepted and left
  // alone.
  GtkWidget *plain = keep(gtk_dialog_new());
  skinned_dialog_set_title(plain, "Ignored");
  skinned_dialog_set_title(nullptr, "Ignored");

  // The extra reference keeps the object's memory valid after it is destroyed. Its label data must
  // be gone by then, or a later title change would reach a dead label.
  GtkWidget *held = GTK_WIDGET(g_object_ref(skinned_dialog_new(GTK_WINDOW(parent), "Held")));
  gtk_widget_destroy(held);
  skinned_dialog_set_title(held, "After destroy");
  EXPECT_EQ(g_object_get_data(G_OBJECT(held), "titleLabel"), nullptr);
  g_object_unref(held);
}

}  // namespace
