/*
 * Keeps the input mode as data on the entry itself, while hide requests for all entries share one
 * counter.
 */
#include "platform/hildon/hildon_input.h"

namespace {

constexpr const char *mode_key = "hildon-input-mode";
// Main thread.
guint hide_count = 0;

}  // namespace

void hildon_gtk_entry_set_input_mode(GtkEntry *entry, gint mode) {
  // Stored plus one, because missing data reads as 0: mode 0 is kept as 1.
  if (entry != nullptr)
    g_object_set_data(G_OBJECT(entry), mode_key, GINT_TO_POINTER(mode + 1));
}

gint hildon_gtk_entry_get_input_mode(GtkEntry *entry) {
  gint stored = entry != nullptr ? GPOINTER_TO_INT(g_object_get_data(G_OBJECT(entry), mode_key)) : 0;
  return stored != 0 ? stored - 1 : hildon_input_mode_full;
}

void hildon_gtk_im_context_hide(GtkEntry *entry) {
  if (entry != nullptr)
    ++hide_count;
}

guint hildon_im_hide_count() {
  return hide_count;
}

void hildon_im_hide_count_reset() {
  hide_count = 0;
}
