/*
 * Makes a modal, undecorated GTK dialog that takes its outline and background from a skin image.
 * skinned_dialog_new() builds the title row and connects the handlers; on_realize() shapes and
 * paints the window once it exists, at the size it then has. The title label is kept in the
 * dialog's object data, where skinned_dialog_set_title() looks it up and forget_title() clears it,
 * so all three must use title_key.
 */
#include "ui/skinned_dialog.h"

#include <algorithm>

#include "ui/widgets/plovan_button.h"
#include "ui/widgets/skin.h"
#include "ui/widgets/skin_images.h"

namespace {

constexpr const char *title_key = "titleLabel";
constexpr int close_size = 25;
constexpr int border = 10;
// Alpha from which a skin pixel belongs to the window's shape.
constexpr int shape_threshold = 128;

void on_close_clicked(GtkDialog *dialog) {
  gtk_dialog_response(dialog, GTK_RESPONSE_CANCEL);
}

// Drops the title label from the dialog's data as it goes, so that a title set on a dialog that a
// caller still holds after destroying it finds no label instead of a freed one.
void forget_title(GtkWidget *, GObject *dialog) {
  g_object_set_data(dialog, title_key, nullptr);
}

// Shapes and paints the window from the skin, stretched to the dialog's size.
void on_realize(GtkWidget *dialog) {
  int width = std::max(dialog->allocation.width, 1);
  int height = std::max(dialog->allocation.height, 1);
  GdkPixbuf *skin = skin_image_load_scaled(skin_path("search_dlg_small_bg.png").c_str(), width, height);
  if (skin == nullptr)
    return;
  GdkPixmap *pixmap = nullptr;
  GdkBitmap *mask = nullptr;
  // With a threshold of 128, alpha 127 falls outside the window and 128 inside. A pixbuf without
  // alpha gives no mask, and the window then stays rectangular.
  gdk_pixbuf_render_pixmap_and_mask(skin, &pixmap, &mask, shape_threshold);
  gdk_window_shape_combine_mask(dialog->window, mask, 0, 0);
  gdk_window_set_back_pixmap(dialog->window, pixmap, FALSE);
  // The GDK window holds its own reference to the background, so this one can go.
  if (pixmap != nullptr)
    g_object_unref(pixmap);
  if (mask != nullptr)
    g_object_unref(mask);
  g_object_unref(skin);
}

}  // namespace

GtkWidget *skinned_dialog_new(GtkWindow *parent, const gchar *title) {
  GtkWidget *dialog = gtk_dialog_new();
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  gtk_dialog_set_has_separator(GTK_DIALOG(dialog), FALSE);
  gtk_window_set_type_hint(GTK_WINDOW(dialog), GDK_WINDOW_TYPE_HINT_DIALOG);
  gtk_window_set_decorated(GTK_WINDOW(dialog), FALSE);
  gtk_window_set_transient_for(GTK_WINDOW(dialog), parent);
  gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER_ON_PARENT);
  // Keeps GTK from painting its usual background over the skin pixmap.
  gtk_widget_set_app_paintable(dialog, TRUE);
  // The handler needs dialog->window, which GTK creates in its own realize step, hence the
  // connection after it.
  g_signal_connect_after(dialog, "realize", G_CALLBACK(on_realize), nullptr);
  gtk_container_set_border_width(GTK_CONTAINER(dialog), border);

  GtkWidget *close = plovan_button_new();
  gtk_widget_set_size_request(close, close_size, close_size);
  plovan_button_set_image_file(PLOVAN_BUTTON(close), skin_path("search_dlg_close_btn.png").c_str());
  // Swapped, so the dialog arrives as the handler's first argument in place of the button.
  g_signal_connect_swapped(close, "clicked", G_CALLBACK(on_close_clicked), dialog);

  GtkWidget *title_box = gtk_hbox_new(FALSE, 5);
  GtkWidget *label = gtk_label_new(title);
  gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_END);
  gtk_misc_set_alignment(GTK_MISC(label), 0.5, 0.5);
  gtk_box_pack_start(GTK_BOX(title_box), label, TRUE, TRUE, 0);
  gtk_box_pack_end(GTK_BOX(title_box), close, FALSE, FALSE, 0);
  g_object_set_data(G_OBJECT(dialog), title_key, label);
  g_signal_connect(label, "destroy", G_CALLBACK(forget_title), dialog);

  GtkWidget *alignment = gtk_alignment_new(0.5, 0.5, 1.0, 1.0);
  gtk_alignment_set_padding(GTK_ALIGNMENT(alignment), 0, border, 0, 0);
  gtk_container_add(GTK_CONTAINER(alignment), title_box);
  gtk_box_pack_start(GTK_BOX(GTK_DIALOG(dialog)->vbox), alignment, FALSE, FALSE, 0);
  // Shows the title row only; the dialog itself stays hidden until the caller shows it.
  gtk_widget_show_all(alignment);

  gtk_widget_modify_bg(dialog, GTK_STATE_NORMAL, &skinned_dialog_background);
  gtk_widget_modify_bg(close, GTK_STATE_NORMAL, &skinned_dialog_background);
  gtk_widget_modify_fg(label, GTK_STATE_NORMAL, &skinned_dialog_title_color);
  return dialog;
}

void skinned_dialog_set_title(GtkWidget *dialog, const gchar *title) {
  if (dialog == nullptr)
    return;
  // Null once the label has been destroyed; the new title is then ignored.
  auto *label = static_cast<GtkWidget *>(g_object_get_data(G_OBJECT(dialog), title_key));
  if (label != nullptr)
    gtk_label_set_text(GTK_LABEL(label), title);
}
