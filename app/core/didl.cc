// The DIDL-Lite accessors: two generic readers (an item child's text, an element's attribute)
// and a table of the fields that the program reads through them.
#include "app/core/didl.h"

#include <cstring>
#include <memory>

#include "app/core/didl_writer.h"
#include "app/core/item_kind.h"
#include "app/core/xml_functions.h"

namespace {

using Document = std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)>;

// Compares the local name only: libxml2 keeps a namespace prefix apart from node->name, so "title"
// matches dc:title. The type test comes first because text and comment nodes also sit in the child
// lists walked here and must not count as elements.
bool named(const xmlNode *node, const char *name) {
  return node->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char *>(node->name), name) == 0;
}

// Parses `didl` and returns its root when that is a DIDL-Lite element. The parser fetches
// nothing from the network and reports nothing on the console: a bad text only fails.
xmlNode *parse_root(const XmlFunctions &xml, const char *didl, Document &doc) {
  // The tree goes into the caller's `doc`, not a local, because the returned root points into it.
  // The caller must keep `doc` alive for as long as it reads nodes; the deleter then frees the
  // whole tree on every return path.
  doc = Document(xml.read_memory(didl, static_cast<int>(std::strlen(didl)), "didl.xml", nullptr,
                                 XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
                 xml.free_doc);
  // Malformed input ends here with a null document. The empty text does too, since it has no root
  // element to parse.
  if (!doc)
    return nullptr;
  xmlNode *root = xml.doc_get_root_element(doc.get());
  // A well-formed text with another root element is refused here as well, so both readers report
  // it just like a parse failure.
  return root != nullptr && !xml.is_blank_node(root) && named(root, "DIDL-Lite") ? root : nullptr;
}

// Hands a libxml2 string over as a GLib one.
char *glib_copy(const XmlFunctions &xml, xmlChar *text) {
  // Callers release results with g_free, while libxml2 strings belong to libxml2's own allocator,
  // so the text is duplicated and the original released at once. This function consumes `text`; it
  // must not be used afterwards.
  char *copy = g_strdup(reinterpret_cast<const char *>(text));
  (*xml.free_memory)(text);
  return copy;
}

// One field of the item: the text of a child element, or an attribute of an element.
struct Field {
  const char *element;
  const char *attribute;  // nullptr: the element's text
};

// The enumerators are indexes into kFields, so both lists must keep the same order. For example,
// kDuration is 8, and row 8 is {"res", "duration"}. A field inserted in only one of them shifts
// the accessors behind it to the wrong data without a compile error.
enum FieldName { kTitle, kArtist, kAlbum, kAlbumArt, kRes, kClass, kId, kParentId, kDuration, kArtistId,
                 kArtistUrl, kAlbumId, kAlbumUrl };

constexpr Field kFields[] = {
    {"title", nullptr},     {"artist", nullptr},  {"album", nullptr},         {"albumArtURI", nullptr},
    {"res", nullptr},       {"class", nullptr},   {"item", "id"},             {"item", "parentID"},
    {"res", "duration"},    {"artist", "id"},     {"artist", "url"},          {"album", "id"},
    {"album", "url"},
};

// The null or set `attribute` of the row picks the reader; checks of `didl` and `out` are left to
// that reader.
gboolean read_field(FieldName name, const char *didl, char **out) {
  const Field &field = kFields[name];
  return field.attribute != nullptr ? didl_get_attribute(didl, field.element, field.attribute, out)
                                    : didl_get_item_child_text(didl, field.element, out);
}

// The class texts and their kinds.
struct ClassKind {
  const char *item_class;
  int kind;
};

constexpr ClassKind kClassKinds[] = {
    {"object.item.audioItem", ITEM_KIND_AUDIO},
    {"object.item.imageItem", ITEM_KIND_IMAGE},
    {"object.item.videoItem", ITEM_KIND_VIDEO},
    {kDidlTrackClass, ITEM_KIND_TRACK},
    {kDidlStationClass, ITEM_KIND_ARTIST_STATION},
};

}  // namespace

// Finds the item, then walks its direct children and stops at the first match, so later duplicates
// are ignored and deeper descendants are not searched.
gboolean didl_get_item_child_text(const char *didl, const char *name, char **out) {
  // Cleared before any check, so a caller may free or test the result after FALSE without looking
  // at the return value.
  if (out != nullptr)
    *out = nullptr;
  if (didl == nullptr || name == nullptr || out == nullptr)
    return FALSE;
  const XmlFunctions *xml = xml_functions();
  if (xml == nullptr)
    return FALSE;
  Document doc(nullptr, xml->free_doc);
  xmlNode *root = parse_root(*xml, didl, doc);
  // The item must be the root's very first node.
  xmlNode *item = root != nullptr ? root->children : nullptr;
  // Blank nodes are not stripped by the parse options, so even a line break between the root's tag
  // and the item makes this fail.
  if (item == nullptr || !named(item, "item"))
    return FALSE;
  for (xmlNode *child = item->children; child != nullptr; child = child->next) {
    if (named(child, name)) {
      // The final argument 1 asks libxml2 to put entity references into the string as their
      // content.
      xmlChar *text = xml->node_list_get_string(doc.get(), child->children, 1);
      *out = text != nullptr ? glib_copy(*xml, text) : nullptr;
      // Finding the element decides the result: a null text still returns TRUE, which tells an
      // empty element from a missing one.
      return TRUE;
    }
  }
  return FALSE;
}

gboolean didl_get_attribute(const char *didl, const char *name, const char *attribute, char **out) {
  if (out != nullptr)
    *out = nullptr;
  if (didl == nullptr || name == nullptr || attribute == nullptr || out == nullptr)
    return FALSE;
  const XmlFunctions *xml = xml_functions();
  if (xml == nullptr)
    return FALSE;
  Document doc(nullptr, xml->free_doc);
  xmlNode *root = parse_root(*xml, didl, doc);
  if (root == nullptr)
    return FALSE;
  xmlNode *first = root->children;
  // Steps down into the item for fields such as "res", but stays at the root's children when the
  // item itself is wanted. Without the name test, a search for "item" would look among the item's
  // own children and miss it.
  if (first != nullptr && named(first, "item") && std::strcmp(name, "item") != 0)
    first = first->children;
  for (xmlNode *node = first; node != nullptr; node = node->next) {
    if (named(node, name)) {
      // Only the first element of that name is asked. If it lacks the attribute, the result is
      // TRUE with a null string, and no later element is tried.
      xmlChar *value = xml->get_prop(node, reinterpret_cast<const xmlChar *>(attribute));
      *out = value != nullptr ? glib_copy(*xml, value) : nullptr;
      return TRUE;
    }
  }
  return FALSE;
}

gboolean didl_get_title(const char *didl, char **out) { return read_field(kTitle, didl, out); }
gboolean didl_get_artist(const char *didl, char **out) { return read_field(kArtist, didl, out); }
gboolean didl_get_album(const char *didl, char **out) { return read_field(kAlbum, didl, out); }
gboolean didl_get_album_art_uri(const char *didl, char **out) { return read_field(kAlbumArt, didl, out); }
gboolean didl_get_res(const char *didl, char **out) { return read_field(kRes, didl, out); }
gboolean didl_get_class(const char *didl, char **out) { return read_field(kClass, didl, out); }
gboolean didl_get_id(const char *didl, char **out) { return read_field(kId, didl, out); }
gboolean didl_get_parent_id(const char *didl, char **out) { return read_field(kParentId, didl, out); }
gboolean didl_get_duration(const char *didl, char **out) { return read_field(kDuration, didl, out); }
gboolean didl_get_artist_id(const char *didl, char **out) { return read_field(kArtistId, didl, out); }
gboolean didl_get_artist_url(const char *didl, char **out) { return read_field(kArtistUrl, didl, out); }
gboolean didl_get_album_id(const char *didl, char **out) { return read_field(kAlbumId, didl, out); }
gboolean didl_get_album_url(const char *didl, char **out) { return read_field(kAlbumUrl, didl, out); }

gboolean didl_get_item_attribute(const char *didl, const char *attribute, char **out) {
  return didl_get_attribute(didl, "item", attribute, out);
}

// The comparison is exact, with no prefix matching: "object.item.audioItem.musicTrack" gives
// ITEM_KIND_UNSUPPORTED, as does an empty string.
int didl_class_to_kind(const char *item_class) {
  if (item_class == nullptr)
    return ITEM_KIND_NONE;
  for (const ClassKind &row : kClassKinds) {
    if (std::strcmp(item_class, row.item_class) == 0)
      return row.kind;
  }
  return ITEM_KIND_UNSUPPORTED;
}

int didl_get_kind(const char *didl) {
  char *item_class = nullptr;
  // The return value can be ignored because the reader leaves item_class null on failure. Null
  // then maps to ITEM_KIND_NONE, and g_free accepts it.
  didl_get_class(didl, &item_class);
  int kind = didl_class_to_kind(item_class);
  g_free(item_class);
  return kind;
}
