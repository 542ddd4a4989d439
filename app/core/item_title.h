// The title of a browse row as it joins the play queue or a library request.
#pragma once

// A ranked row's "12 . Name" becomes " Name" (the text after the first point, blank kept); a
// search track's two-line title becomes its first line; every other title is copied whole.
// New string (g_free), NULL for NULL. Any thread.
char *server_item_title(int kind, const char *title);
