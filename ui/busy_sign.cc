/*
 * Looks up the busy icon at the theme's menu size and hands its file to the animation widget.
 */
#include "ui/busy_sign.h"

#include "ui/widgets/plovan_animation.h"

namespace {

constexpr const char *kBusyIcon = "qgn_indi_pball_a";

}  // namespace

void busy_sign_set_icon(GtkWidget *animation) {
  gint size = 16;
  gtk_icon_size_lookup(GTK_ICON_SIZE_MENU, &size, nullptr);
  GtkIconInfo *info =
      gtk_icon_theme_lookup_icon(gtk_icon_theme_get_default(), kBusyIcon, size, static_cast<GtkIconLookupFlags>(0));
  if (info == nullptr)
    return;
  plovan_animation_set_file(animation, gtk_icon_info_get_filename(info));
  // The filename belongs to `info`, so this comes last.
  gtk_icon_info_free(info);
}
