// Writers and readers of single values by kind: texts, numbers, booleans, dates, base64 data,
// literal XML and the optional (pointer) forms.
#include <cstring>

#include "soap/common/internal.h"
#include "soap/common/records.h"

namespace tunelark::soap {
namespace {

// The XML Schema name of a value kind.
const char *xsd_name(Kind kind) {
  // Optional kinds aren't listed here, so they would fall to the empty string. expected_type
  // therefore passes the kind through pointee first, which makes OptInt come out as "xsd:int".
  switch (kind) {
    case Kind::String:
      return "xsd:string";
    case Kind::Int:
      return "xsd:int";
    case Kind::Long:
      return "xsd:long";
    case Kind::Byte:
      return "xsd:byte";
    case Kind::Boolean:
      return "xsd:boolean";
    case Kind::DateTime:
      return "xsd:dateTime";
    case Kind::UnsignedByte:
      return "xsd:unsignedByte";
    case Kind::UnsignedInt:
      return "xsd:unsignedInt";
    case Kind::Base64:
      return "xsd:base64Binary";
    case Kind::QName:
      return "xsd:QName";
    // A literal holds arbitrary XML, so no narrower schema type can be promised for it.
    case Kind::Literal:
      return "xsd:anyType";
    default:
      return "";
  }
}

// Local names an xsi:type may carry for a number of `kind`: its own and the narrower integers.
bool number_type_matches(struct soap *soap, Kind kind, const char *expected) {
  // Each list ends in nullptr, which is what stops the loop below. The empty prefix before the
  // colon leaves only the local name to compare, whatever prefix the sender bound to the schema
  // namespace.
  static const char *const kInt[] = {":int", ":short", ":byte", nullptr};
  // The unbounded integer types are accepted by name although the storage is a LONG64, so whether
  // the value fits is left to the conversion.
  static const char *const kLong[] = {":long",
                                      ":int",
                                      ":short",
                                      ":byte",
                                      ":integer",
                                      ":positiveInteger",
                                      ":negativeInteger",
                                      ":nonPositiveInteger",
                                      ":nonNegativeInteger",
                                      nullptr};
  static const char *const kByte[] = {":byte", nullptr};
  static const char *const kBoolean[] = {":boolean", nullptr};
  static const char *const kDateTime[] = {":dateTime", nullptr};
  static const char *const kUnsignedByte[] = {":unsignedByte", nullptr};
  // Only narrower unsigned types are listed, so a plain ":int" doesn't match an unsigned field.
  static const char *const kUnsignedInt[] = {":unsignedInt", ":unsignedShort", ":unsignedByte", nullptr};
  // soap_match_tag returns zero on a match, hence the negation. The caller's own type name is
  // tried first, and a null or empty one skips straight to the lists.
  if (expected && *expected && !soap_match_tag(soap, soap->type, expected)) {
    return true;
  }
  // Int has no case of its own in the switch and relies on this starting value. A new number kind
  // without a case would be checked against the int names.
  const char *const *names = kInt;
  switch (kind) {
    case Kind::Long:
      names = kLong;
      break;
    case Kind::Byte:
      names = kByte;
      break;
    case Kind::Boolean:
      names = kBoolean;
      break;
    case Kind::DateTime:
      names = kDateTime;
      break;
    case Kind::UnsignedByte:
      names = kUnsignedByte;
      break;
    case Kind::UnsignedInt:
      names = kUnsignedInt;
      break;
    default:
      break;
  }
  // For Kind::Int, an xsi:type of "xsd:short" matches on the second name and is accepted, while
  // "xsd:long" runs to the nullptr and is refused.
  for (; *names; ++names) {
    if (!soap_match_tag(soap, soap->type, *names)) {
      return true;
    }
  }
  return false;
}

// Converts the text of a number or boolean into `value`; the runtime's converters leave their
// error in the context.
int convert(struct soap *soap, Kind kind, const char *text, void *value) {
  // The casts are unchecked: `value` must point to storage of the type that belongs to `kind`,
  // with the size value_size gives. A nonzero return means failure.
  switch (kind) {
    case Kind::Int:
      return soap_s2int(soap, text, static_cast<int *>(value));
    case Kind::Long:
      return soap_s2LONG64(soap, text, static_cast<LONG64 *>(value));
    case Kind::Byte:
      return soap_s2byte(soap, text, static_cast<char *>(value));
    case Kind::UnsignedByte:
      return soap_s2unsignedByte(soap, text, static_cast<unsigned char *>(value));
    case Kind::UnsignedInt:
      return soap_s2unsignedInt(soap, text, static_cast<unsigned int *>(value));
    case Kind::DateTime:
      return soap_s2dateTime(soap, text, static_cast<time_t *>(value));
    case Kind::Boolean: {
      int *b = static_cast<int *>(value);
      // The words are compared exactly, so "True" isn't taken here and goes on to the integer
      // conversion, which fails on it.
      if (!std::strcmp(text, "true")) {
        *b = 1;
      } else if (!std::strcmp(text, "false")) {
        *b = 0;
      } else {
        long n = 0;
        // Numeric forms are limited to 0 and 1: "1" stores 1, while "2" converts well but is still
        // refused with SOAP_TYPE.
        if (soap_s2long(soap, text, &n) || (n != 0 && n != 1)) {
          return soap->error = SOAP_TYPE;
        }
        *b = static_cast<int>(n);
      }
      return SOAP_OK;
    }
    default:
      return soap->error = SOAP_TYPE;
  }
}

// The text form of a number or boolean.
const char *to_text(struct soap *soap, Kind kind, const void *value) {
  switch (kind) {
    case Kind::Int:
      return soap_int2s(soap, *static_cast<const int *>(value));
    case Kind::Long:
      return soap_LONG642s(soap, *static_cast<const LONG64 *>(value));
    case Kind::Byte:
      return soap_byte2s(soap, *static_cast<const char *>(value));
    case Kind::UnsignedByte:
      return soap_unsignedByte2s(soap, *static_cast<const unsigned char *>(value));
    case Kind::UnsignedInt:
      return soap_unsignedInt2s(soap, *static_cast<const unsigned int *>(value));
    case Kind::DateTime:
      return soap_dateTime2s(soap, *static_cast<const time_t *>(value));
    case Kind::Boolean:
      // Any nonzero int is written as "true", so a value other than 0 or 1 is normalized on the
      // way out.
      return *static_cast<const int *>(value) ? "true" : "false";
    default:
      return "";
  }
}

// An element holding `text` as is (already in its XML form).
int write_raw(struct soap *soap, const char *tag, int id, const char *type, const char *text) {
  // The chain stops at the first call that fails, leaving its error in the context. soap_send does
  // no escaping, unlike soap_string_out in write_string, so text with "<" or "&" must not come
  // this way.
  if (soap_element_begin_out(soap, tag, id, type) || soap_send(soap, text) || soap_element_end_out(soap, tag)) {
    return soap->error;
  }
  return SOAP_OK;
}

// An element in place of a multi-referenced value: <tag href="#_n"/>.
int write_href(struct soap *soap, const char *tag, int ref) {
  // The 0 is the element's own id: a reference carries an href but no id of its own.
  return soap_element_ref(soap, tag, 0, ref);
}

int write_string(struct soap *soap, const char *tag, int id, const char *text, const char *type, bool qname) {
  // A stored QName has to be turned back into a prefixed name that the outgoing message declares.
  // Plain strings go out unchanged except for escaping.
  if (qname) {
    text = soap_QName2s(soap, text);
  }
  if (soap_element_begin_out(soap, tag, id, type) || soap_string_out(soap, text, 0) ||
      soap_element_end_out(soap, tag)) {
    return soap->error;
  }
  return SOAP_OK;
}

int write_base64(struct soap *soap, const char *tag, int id, const xsd__base64Binary &b, const char *type) {
  // A null __ptr skips the data but still writes both tags, so an unset base64 value appears as an
  // empty element. A null string, by contrast, is left out by write_value.
  if (soap_element_begin_out(soap, tag, id, type) || (b.__ptr && soap_putbase64(soap, b.__ptr, b.__size)) ||
      soap_element_end_out(soap, tag)) {
    return soap->error;
  }
  return SOAP_OK;
}

// Reads a text or a QName (its prefix rewritten to the unit's table). Nil gives null, an empty
// element "", an href binds to the text with that id. The text itself is registered under the
// element's id, as the runtime's string reader does, but with a copy of the id.
void *read_text(struct soap *soap, Kind kind, const char *tag, char **value) {
  if (soap_element_begin_in(soap, tag, 1, nullptr)) {
    return nullptr;
  }
  // References are matched by id and type together, so registration and lookup below must use this
  // same number.
  const int t = value_type_id(kind);
  *value = nullptr;
  if (soap->body && !soap->null) {
    char *text = read_text_content(soap);
    if (!text) {
      return nullptr;
    }
    // The rewritten name replaces `text` before it is registered, so elements that refer to this
    // id get the rewritten form too. The two -1 arguments set no length limits.
    if (kind == Kind::QName && soap_s2QName(soap, text, &text, -1, -1, nullptr)) {
      return nullptr;
    }
    if (!soap_id_enter(soap, element_id(soap), text, t, sizeof(char *), nullptr, nullptr, nullptr, nullptr)) {
      return nullptr;
    }
    *value = text;
  } else if (*soap->href == '#') {
    // The target may come later in the message. The runtime then remembers this slot and fills it
    // once the id is read, so the storage must not move or be freed before reading has finished.
    if (!soap_id_lookup(soap, soap->href, reinterpret_cast<void **>(value), t, sizeof(char **), 0, nullptr)) {
      return nullptr;
    }
  } else if (!soap->null && !(*value = soap_strdup(soap, ""))) {
    return nullptr;
  }
  // A self-closed element has no body and no end tag, so asking for one would consume the parent's
  // markup.
  if (soap->body && soap_element_end_in(soap, tag)) {
    return nullptr;
  }
  return value;
}

// Reads a number, boolean or date. Nil, an empty element and a self-closed element are handled
// here: the runtime's converters would fail on the empty text.
void *read_number(struct soap *soap, const Unit &unit, Kind kind, const char *tag, void *value, const char *type) {
  if (soap_element_begin_in(soap, tag, 0, nullptr)) {
    return nullptr;
  }
  // An element without xsi:type passes unchecked. The check comes before the value is registered,
  // so a refused element leaves no entry under its id.
  if (*soap->type && !number_type_matches(soap, kind, type)) {
    soap->error = SOAP_TYPE;
    return nullptr;
  }
  const int t = value_type_id(kind);
  // The -1 stands in for a record index, which value_size doesn't use for number kinds.
  const std::size_t n = value_size(&unit, kind, -1);
  // The returned pointer replaces the argument because the runtime allocates storage when `value`
  // is null. Everything after this must use the new pointer.
  value = soap_id_enter(soap, element_id(soap), value, t, n, nullptr, nullptr, nullptr, nullptr);
  if (!value) {
    return nullptr;
  }
  if (*soap->href == '#') {
    // Numbers are stored in place, so a reference is resolved by copying the target's value into
    // this storage, now or when the target is read.
    value = soap_id_forward(soap, soap->href, value, 0, t, t, n, 0, nullptr, nullptr);
  } else if (soap->body && !soap->null) {
    const char *text = soap_value(soap);
    if (text && *text) {
      // A nil or self-closed element takes neither this branch nor the one above, and nothing is
      // stored for it here. read_target relies on that and clears its allocation beforehand.
      if (convert(soap, kind, text, value)) {
        return nullptr;
      }
    } else if ((soap->mode & SOAP_XML_STRICT) || (kind == Kind::Boolean && !unit.empty_boolean_is_false)) {
      // Empty text fails for every number kind in strict mode. Otherwise it fails only for a
      // boolean whose unit doesn't set empty_boolean_is_false.
      soap->error = SOAP_TYPE;
      return nullptr;
    } else {
      // In a mode that isn't strict, an empty xsd:int therefore reads as 0, and an accepted empty
      // boolean as false.
      std::memset(value, 0, n);
    }
  }
  if (soap->body && soap_element_end_in(soap, tag)) {
    return nullptr;
  }
  return value;
}

void *read_base64(struct soap *soap, const char *tag, void *value, const char *type) {
  if (soap_element_begin_in(soap, tag, 1, nullptr)) {
    return nullptr;
  }
  // Nonzero means no match, so the type is refused only when all three comparisons fail: the
  // caller's type, ":base64Binary" and ":base64".
  if (*soap->type && (!type || soap_match_tag(soap, soap->type, type)) &&
      soap_match_tag(soap, soap->type, ":base64Binary") && soap_match_tag(soap, soap->type, ":base64")) {
    soap->error = SOAP_TYPE;
    return nullptr;
  }
  const int t = value_type_id(Kind::Base64);
  auto *b = static_cast<xsd__base64Binary *>(
      soap_id_enter(soap, element_id(soap), value, t, sizeof(xsd__base64Binary), nullptr, nullptr, nullptr, nullptr));
  if (!b) {
    return nullptr;
  }
  *b = {};
  // The struct has just been cleared, so a reference, a nil or an empty element can't leave an old
  // pointer or size behind.
  if (*soap->href == '#') {
    b = static_cast<xsd__base64Binary *>(
        soap_id_forward(soap, soap->href, b, 0, t, t, sizeof(xsd__base64Binary), 0, nullptr, nullptr));
  } else if (*soap->href) {
    // An href that doesn't start with "#" names an attachment. Its data arrives after the XML, so
    // the runtime is given the addresses of the fields to fill later.
    if (soap_attachment_forward(soap, &b->__ptr, &b->__size, &b->id, &b->type, &b->options)) {
      return nullptr;
    }
  } else if (soap->body && !soap->null) {
    b->__ptr = soap_getbase64(soap, &b->__size, 0);
    // Null means a decoding or allocation failure here. Empty content is recognized by its size
    // instead, just below.
    if (!b->__ptr) {
      return nullptr;
    }
    // Empty data is reduced to a null pointer, the same state as an unset value, so code that uses
    // the struct has one empty form to test for.
    if (b->__size == 0) {
      b->__ptr = nullptr;
    }
  }
  if (soap->body && soap_element_end_in(soap, tag)) {
    return nullptr;
  }
  return b;
}

// Reads the value an optional field points to into a new allocation.
void *read_target(struct soap *soap, const Unit &unit, Kind kind, int nested, const char *tag, const char *type) {
  // Records and arrays get a null destination because their readers supply the storage. The other
  // kinds are allocated here.
  switch (kind) {
    case Kind::Record:
      return read_record(soap, unit, nested, tag, nullptr, type);
    case Kind::Array:
      return read_array(soap, unit, nested, tag, nullptr, type);
    default: {
      const Kind k = pointee(kind);
      const std::size_t n = value_size(&unit, k, nested);
      void *value = soap_malloc(soap, n);
      if (!value) {
        return nullptr;
      }
      // Zeroing matters because read_number stores nothing for a self-closed element: an optional
      // int sent that way becomes a pointer to 0 rather than to leftover memory.
      std::memset(value, 0, n);
      // `k` is no longer one of the optional kinds, so this call goes to a plain reader and
      // doesn't come back to read_optional.
      return read_value(soap, &unit, k, nested, tag, value, type);
    }
  }
}

// The optional-value reader: absent or nil leaves the pointer null, an href binds it to the value
// with that id, anything else is read into a new value.
void *read_optional(struct soap *soap, const Unit &unit, Kind kind, int nested, const char *tag, void *storage,
                    const char *type) {
  if (soap_element_begin_in(soap, tag, 1, nullptr)) {
    return nullptr;
  }
  auto **slot = static_cast<void **>(storage);
  *slot = nullptr;
  // Attachment references also take this branch, since only a "#" href can be bound by pointer.
  if (!soap->null && *soap->href != '#') {
    // The start tag was read only to look at its nil and href attributes. It has to be put back
    // because read_target begins the same element again.
    soap_revert(soap);
    void *value = read_target(soap, unit, kind, nested, tag, type);
    if (!value) {
      return nullptr;
    }
    *slot = value;
    return storage;
  }
  // Records and arrays are their own target kind. For the rest, the size that matters is that of
  // the value pointed to, not of the pointer.
  const Kind target = kind == Kind::Record || kind == Kind::Array ? kind : pointee(kind);
  // The type id must equal the one under which the target's reader registers it. type_id reduces
  // an optional kind to its pointee, so an OptLong field can refer to an element read as a Long.
  if (!soap_id_lookup(soap, soap->href, slot, type_id(unit, kind, nested), value_size(&unit, target, nested), 0,
                      nullptr)) {
    return nullptr;
  }
  if (soap->body && soap_element_end_in(soap, tag)) {
    return nullptr;
  }
  return storage;
}

}  // namespace

Kind pointee(Kind kind) {
  // Kinds that aren't optional come back unchanged. held_by_pointer uses that as its test, so a
  // new optional kind must be added here to be treated as a pointer.
  switch (kind) {
    case Kind::OptInt:
      return Kind::Int;
    case Kind::OptLong:
      return Kind::Long;
    case Kind::OptBoolean:
      return Kind::Boolean;
    case Kind::OptDateTime:
      return Kind::DateTime;
    case Kind::OptString:
      return Kind::String;
    case Kind::OptBase64:
      return Kind::Base64;
    default:
      return kind;
  }
}

const char *element_id(struct soap *soap) {
  // The context's id buffer is reused for the next start tag, so an id kept in the registry needs
  // its own copy. An element without an id costs no allocation.
  return *soap->id ? soap_strdup(soap, soap->id) : "";
}

bool is_number(Kind kind) {
  // This list must agree with convert and to_text: a kind added only here would fail to read with
  // SOAP_TYPE and be written as empty text.
  return kind == Kind::Int || kind == Kind::Long || kind == Kind::Byte || kind == Kind::Boolean ||
         kind == Kind::DateTime || kind == Kind::UnsignedByte || kind == Kind::UnsignedInt;
}

bool held_by_pointer(Kind kind) {
  return pointee(kind) != kind || kind == Kind::Record || kind == Kind::Array;
}

int record_type_id(const Unit &unit, int record) {
  // The envelope unit is recognized by address, not content. Its records are numbered from their
  // own base, so record 3 of the envelope and record 3 of another unit get different ids.
  return &unit == &envelope_unit ? kEnvelopeRecordTypeBase + record : record_type_id(record);
}

int type_id(const Unit &unit, Kind kind, int nested) {
  // `nested` is a record or array index for the first two cases and is ignored for the others.
  switch (kind) {
    case Kind::Record:
      return record_type_id(unit, nested);
    case Kind::Array:
      return array_type_id(nested);
    default:
      return value_type_id(pointee(kind));
  }
}

std::size_t value_size(const Unit *unit, Kind kind, int nested) {
  // For Record and Array this is the size of the object itself, though a field of that kind holds
  // only a pointer. Optional kinds take the default and give the pointer size.
  switch (kind) {
    case Kind::String:
    case Kind::QName:
    case Kind::Literal:
      return sizeof(char *);
    case Kind::Int:
      return sizeof(int);
    case Kind::Long:
      return sizeof(LONG64);
    case Kind::Byte:
      return sizeof(char);
    case Kind::Boolean:
      return sizeof(xsd__boolean);
    case Kind::DateTime:
      return sizeof(time_t);
    case Kind::UnsignedByte:
      return sizeof(unsigned char);
    case Kind::UnsignedInt:
      return sizeof(unsigned int);
    case Kind::Base64:
      return sizeof(xsd__base64Binary);
    case Kind::ItemRun:
      return sizeof(ItemRunLayout);
    case Kind::Record:
      // Both the table lookup and the index are unchecked, so `nested` must be a valid record of
      // the unit, or of the envelope when `unit` is null.
      return unit_or_envelope(unit).records[nested].size;
    case Kind::Array:
      return sizeof(ArrayLayout);
    default:
      return sizeof(void *);
  }
}

const char *expected_type(const Unit &unit, Kind kind, int nested) {
  switch (kind) {
    case Kind::Record:
    case Kind::ItemRun:
      return unit.records[nested].qname;
    case Kind::Array:
      // An array is described by the type of its items, not by a type name of its own.
      return unit.arrays[nested].item_qname;
    default:
      return xsd_name(pointee(kind));
  }
}

int write_value(struct soap *soap, const Unit *unit_ptr, Kind kind, int nested, const char *tag, int id,
                const void *value, const char *type) {
  // A null unit means the envelope's tables, and the nested calls below get the resolved unit.
  const Unit &unit = unit_or_envelope(unit_ptr);
  // Numbers have no unset state at this level, so a zero is written like any other value. Leaving
  // one out takes an optional kind with a null pointer.
  if (is_number(kind)) {
    return write_raw(soap, tag, id, type, to_text(soap, kind, value));
  }
  switch (kind) {
    case Kind::String:
    case Kind::QName: {
      // `value` is the address of the field, so the text pointer has to be loaded from it first.
      const char *text = *static_cast<char *const *>(value);
      if (!text) {
        return SOAP_OK;
      }
      // A positive id means the caller is writing the shared value itself, under that id. Looking
      // for a reference then would replace the definition with a link to itself.
      if (id <= 0) {
        if (const int ref = shared_id(soap, text, value_type_id(kind))) {
          return write_href(soap, tag, ref);
        }
      }
      return write_string(soap, tag, id, text, type, kind == Kind::QName);
    }
    case Kind::Literal:
      return soap_outliteral(soap, tag, static_cast<char *const *>(value), nullptr);
    case Kind::Base64:
      return write_base64(soap, tag, id, *static_cast<const xsd__base64Binary *>(value), type);
    case Kind::Record:
    case Kind::Array: {
      const void *target = *static_cast<void *const *>(value);
      // An array object whose `items` is null is left out entirely, just like a null pointer.
      if (!target || (kind == Kind::Array && !static_cast<const ArrayLayout *>(target)->items)) {
        return SOAP_OK;
      }
      // The same rule as for texts: a target that is shared goes out as an href, and its content
      // is written where a positive id is passed.
      if (id <= 0) {
        if (const int ref = shared_id(soap, target, type_id(unit, kind, nested))) {
          return write_href(soap, tag, ref);
        }
      }
      return kind == Kind::Record ? write_record(soap, unit, nested, tag, id, target, type)
                                  : write_array(soap, unit, nested, tag, id, target, type);
    }
    case Kind::ItemRun: {
      const auto *run = static_cast<const ItemRunLayout *>(value);
      const RecordType &item = unit.records[nested];
      // Items lie one after another, so the address advances by the record size: with a size of
      // 24, item 2 starts at byte 48. A null `items` or a count of 0 writes nothing.
      for (int i = 0; run->items && i < run->count; ++i) {
        if (write_record(soap, unit, nested, "item", -1, static_cast<const char *>(run->items) + i * item.size, "")) {
          return soap->error;
        }
      }
      return SOAP_OK;
    }
    default: {
      // Optional values: a null pointer writes nothing.
      const void *target = *static_cast<void *const *>(value);
      if (!target) {
        return SOAP_OK;
      }
      // One step of recursion is enough: the pointer has been followed, and pointee turns
      // OptString into String. The target's address is passed on as the new `value`.
      return write_value(soap, &unit, pointee(kind), nested, tag, id, target, type);
    }
  }
}

void *read_value(struct soap *soap, const Unit *unit_ptr, Kind kind, int nested, const char *tag, void *value,
                 const char *type) {
  const Unit &unit = unit_or_envelope(unit_ptr);
  if (is_number(kind)) {
    return read_number(soap, unit, kind, tag, value, type);
  }
  switch (kind) {
    case Kind::String:
    case Kind::QName:
      return read_text(soap, kind, tag, static_cast<char **>(value));
    case Kind::Literal:
      return soap_inliteral(soap, tag, static_cast<char **>(value));
    case Kind::Base64:
      return read_base64(soap, tag, value, type);
    case Kind::ItemRun:
      return read_item_run(soap, unit, nested, value);
    default:
      // Records, arrays and the optional kinds meet here because their fields all hold a pointer
      // that nil must be able to leave null.
      return read_optional(soap, unit, kind, nested, tag, value, type);
  }
}

}  // namespace tunelark::soap
