// The program's user-visible texts: message ids of the text domain "tunelark", looked up at the
// moment of use. Without a catalogue a lookup gives the id itself.
#pragma once

#include <glib.h>

// The program's text domain.
inline constexpr const char *kTextDomain = "tunelark";

// The translation of message id `id` (not to be freed); "" for NULL and "". Any thread.
const char *app_text(const char *id);
