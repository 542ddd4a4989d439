// Multi-reference detection: marking the values a message reaches by pointer, and writing each
// value reached more than once after the message, once, in the order marking first met them.
#include "soap/common/internal.h"

namespace tunelark::soap {
namespace {

// Bits of soap_plist::mark2: the value was written as an independent element in this pass.
constexpr char kWrittenCounting = 1;
constexpr char kWrittenSending = 2;

// Enters a pointer into the runtime's pointer table; true the first time it is met.
bool note(struct soap *soap, const void *ptr, int type) {
  struct soap_plist *pp = nullptr;
  if (soap_pointer_lookup(soap, ptr, type, &pp)) {
    pp->mark1 = 2;
    return false;
  }
  if (!soap_pointer_enter(soap, ptr, nullptr, 0, type, &pp)) {
    return false;  // out of memory: the value is written in place
  }
  pp->mark1 = 0;
  pp->mark2 = 0;
  return true;
}

void mark_fields(struct soap *soap, const Unit &unit, std::span<const Field> fields, const void *record) {
  for (const Field &f : fields) {
    mark_value(soap, &unit, f.kind, f.nested, static_cast<const char *>(record) + f.offset);
  }
}

// Writes the value once as <id id="_n" xsi:type="...">, unless this pass has written it already.
// Returns true when it had not been written (its content is then walked for further values).
int write_independent(struct soap *soap, const Unit &unit, Kind kind, int nested, const void *ptr, bool &first) {
  first = false;
  struct soap_plist *pp = nullptr;
  const int t = type_id(unit, kind, nested);
  if (!soap_pointer_lookup(soap, ptr, t, &pp) || pp->mark1 != 2) {
    first = true;  // referenced once: written in place; walk on
    return SOAP_OK;
  }
  const char bit = (soap->mode & SOAP_IO_LENGTH) ? kWrittenCounting : kWrittenSending;
  if (pp->mark2 & bit) {
    return SOAP_OK;
  }
  pp->mark2 |= bit;
  first = true;
  const char *type = expected_type(unit, kind, nested);
  switch (kind) {
    case Kind::Record:
      return write_record(soap, unit, nested, "id", pp->id, ptr, type);
    case Kind::Array:
      return write_array(soap, unit, nested, "id", pp->id, ptr, type);
    default:
      return write_value(soap, &unit, kind, nested, "id", pp->id, &ptr, type);
  }
}

int walk(struct soap *soap, const Unit &unit, Kind kind, int nested, const void *value);

int walk_fields(struct soap *soap, const Unit &unit, std::span<const Field> fields, const void *record) {
  for (const Field &f : fields) {
    if (walk(soap, unit, f.kind, f.nested, static_cast<const char *>(record) + f.offset)) {
      return soap->error;
    }
  }
  return SOAP_OK;
}

// Visits the values reachable from one field in marking order, writing the shared ones.
int walk(struct soap *soap, const Unit &unit, Kind kind, int nested, const void *value) {
  bool first = false;
  switch (kind) {
    case Kind::String:
    case Kind::QName: {
      const char *text = *static_cast<char *const *>(value);
      return text ? write_independent(soap, unit, kind, nested, text, first) : SOAP_OK;
    }
    case Kind::Record: {
      const void *record = *static_cast<void *const *>(value);
      if (!record || write_independent(soap, unit, kind, nested, record, first) || !first) {
        return soap->error;
      }
      return walk_fields(soap, unit, unit.records[nested].fields, record);
    }
    case Kind::Array: {
      const auto *array = *static_cast<ArrayLayout *const *>(value);
      if (!array || !array->items || write_independent(soap, unit, kind, nested, array, first) || !first) {
        return soap->error;
      }
      const ArrayType &at = unit.arrays[nested];
      if (at.item_kind == ItemKind::Literal) {
        return SOAP_OK;
      }
      const Kind item = at.item_kind == ItemKind::Record ? Kind::Record : Kind::String;
      for (int i = 0; i < array->count; ++i) {
        if (walk(soap, unit, item, at.item_record, static_cast<void *const *>(array->items) + i)) {
          return soap->error;
        }
      }
      return SOAP_OK;
    }
    case Kind::ItemRun: {
      const auto *run = static_cast<const ItemRunLayout *>(value);
      const RecordType &rec = unit.records[nested];
      for (int i = 0; run->items && i < run->count; ++i) {
        if (walk_fields(soap, unit, rec.fields, static_cast<const char *>(run->items) + i * rec.size)) {
          return soap->error;
        }
      }
      return SOAP_OK;
    }
    default:
      return SOAP_OK;  // numbers and optional values are never shared
  }
}

}  // namespace

bool multiref_active(const struct soap *soap) {
  return soap->version == 1 && soap->encodingStyle && !(soap->omode & (SOAP_XML_TREE | SOAP_XML_GRAPH));
}

int shared_id(struct soap *soap, const void *ptr, int type) {
  if (!multiref_active(soap)) {
    return 0;
  }
  struct soap_plist *pp = nullptr;
  const int id = soap_pointer_lookup(soap, ptr, type, &pp);
  return id && pp->mark1 == 2 ? id : 0;
}

void mark_value(struct soap *soap, const Unit *unit_ptr, Kind kind, int nested, const void *value) {
  if (!multiref_active(soap)) {
    return;
  }
  const Unit &unit = unit_or_envelope(unit_ptr);
  switch (kind) {
    case Kind::String:
    case Kind::QName:
      if (const char *text = *static_cast<char *const *>(value)) {
        note(soap, text, value_type_id(kind));
      }
      return;
    case Kind::Record:
      if (const void *record = *static_cast<void *const *>(value);
          record && note(soap, record, type_id(unit, kind, nested))) {
        mark_fields(soap, unit, unit.records[nested].fields, record);
      }
      return;
    case Kind::Array: {
      const auto *array = *static_cast<ArrayLayout *const *>(value);
      if (!array || !array->items || !note(soap, array, type_id(unit, kind, nested))) {
        return;
      }
      const ArrayType &at = unit.arrays[nested];
      if (at.item_kind == ItemKind::Literal) {
        return;
      }
      const Kind item = at.item_kind == ItemKind::Record ? Kind::Record : Kind::String;
      for (int i = 0; i < array->count; ++i) {
        mark_value(soap, &unit, item, at.item_record, static_cast<void *const *>(array->items) + i);
      }
      return;
    }
    case Kind::ItemRun: {
      const auto *run = static_cast<const ItemRunLayout *>(value);
      const RecordType &rec = unit.records[nested];
      for (int i = 0; run->items && i < run->count; ++i) {
        mark_fields(soap, unit, rec.fields, static_cast<const char *>(run->items) + i * rec.size);
      }
      return;
    }
    default:
      return;  // numbers are embedded values, never shared
  }
}

void mark_request(struct soap *soap, const Unit &unit, int op, const void *request) {
  mark_fields(soap, unit, unit.operations[op].params, request);
}

void mark_response(struct soap *soap, const Unit &unit, int op, const void *response) {
  MessageNames names;
  message_names(unit, op, names);
  const Field result = result_field(unit, op, names);
  mark_fields(soap, unit, {&result, 1}, response);
}

int put_independent(struct soap *soap, const Unit &unit, std::span<const Field> fields, const void *message) {
  if (!multiref_active(soap)) {
    return SOAP_OK;
  }
  return walk_fields(soap, unit, fields, message);
}

}  // namespace tunelark::soap
