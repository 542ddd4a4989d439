#pragma once

#include <gtk/gtk.h>

// The platform's additions to GTK text entry: the input mode that tells the on-screen keyboard
// what to offer, and hiding that keyboard. Plain GTK has neither, so the stand-in keeps the mode
// on the entry and counts the hide requests for tests. Main thread.

// Letters, digits and special characters: the mode of the account entries.
inline constexpr gint hildon_input_mode_full = 7;

// Stores `mode` on the entry (the platform's "hildon-input-mode").
void hildon_gtk_entry_set_input_mode(GtkEntry *entry, gint mode);
// The entry's input mode; hildon_input_mode_full when none was set.
gint hildon_gtk_entry_get_input_mode(GtkEntry *entry);

// Hides the on-screen input method of `entry`.
void hildon_gtk_im_context_hide(GtkEntry *entry);

// Test hooks: how many hide requests were made since the last reset.
guint hildon_im_hide_count();
void hildon_im_hide_count_reset();
