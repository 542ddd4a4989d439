// Reading the DIDL-Lite description of an item, one field per call. The text holds one item
// (app/core/didl_writer.h writes it); each accessor parses it again and returns a copy of one
// field. Names are matched without namespace prefix, so "title" finds dc:title.
//
// Every accessor takes the NUL-terminated text first and returns TRUE when the text is
// accepted and the element is found; the out-parameter then holds a new string (g_free) or
// NULL when the element has no text or the attribute is absent. NULL text or out-parameter,
// a text that is not well-formed, a missing element, or libxml2 missing: FALSE. Any thread
// (libxml2 is opened and its parser initialised once, on the first call).
#pragma once

#include <glib.h>

// The text of the item's first child element named `name`.
gboolean didl_get_item_child_text(const char *didl, const char *name, char **out);
// Attribute `attribute` of the first element named `name`: the item itself for "item", else
// among the item's children (or the root's children when the root holds no item first).
gboolean didl_get_attribute(const char *didl, const char *name, const char *attribute, char **out);

gboolean didl_get_title(const char *didl, char **out);
gboolean didl_get_artist(const char *didl, char **out);
gboolean didl_get_album(const char *didl, char **out);
gboolean didl_get_album_art_uri(const char *didl, char **out);
gboolean didl_get_res(const char *didl, char **out);  // the stream address
gboolean didl_get_class(const char *didl, char **out);
gboolean didl_get_item_attribute(const char *didl, const char *attribute, char **out);
gboolean didl_get_id(const char *didl, char **out);         // the track id
gboolean didl_get_parent_id(const char *didl, char **out);  // the station of a station's track
gboolean didl_get_duration(const char *didl, char **out);
gboolean didl_get_artist_id(const char *didl, char **out);
gboolean didl_get_artist_url(const char *didl, char **out);
gboolean didl_get_album_id(const char *didl, char **out);
gboolean didl_get_album_url(const char *didl, char **out);

// The ItemKind of a class text: 2, 1, 3, 72 or 76 for the known classes, 6 for any other
// text, ITEM_KIND_NONE for NULL.
int didl_class_to_kind(const char *item_class);
// The ItemKind of the item's class; ITEM_KIND_NONE when the text is NULL, not accepted or has
// no class.
int didl_get_kind(const char *didl);
