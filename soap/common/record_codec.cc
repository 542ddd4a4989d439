// Records and messages: the record writer and reader (children by name in any order, each field
// once), the request reader (parameters by position or by name), the response reader (the first child,
// whatever its name) and the put functions of requests and responses.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "soap/common/internal.h"

namespace tunelark::soap {
namespace {

// Per-field "still unread" marks of one record read; inline for the usual record sizes.
class PendingFields {
 public:
  // Every mark starts true. The heap array must be set before the fill, because data() picks the
  // storage by whether heap_ is null: 64 fields still use inline_, 65 go to the heap.
  explicit PendingFields(std::size_t n) {
    if (n > kInline) {
      heap_ = std::make_unique<bool[]>(n);
    }
    std::fill(data(), data() + n, true);
  }
  bool &operator[](std::size_t i) { return data()[i]; }

 private:
  static constexpr std::size_t kInline = 64;
  bool *data() { return heap_ ? heap_.get() : inline_; }
  bool inline_[kInline];
  std::unique_ptr<bool[]> heap_;
};

// Whether the peeked child is the field's element: by local name whatever its prefix, or for a
// qualified field name (the envelope's "SOAP-ENV:Code") by namespace and local name.
bool names_match(struct soap *soap, const char *field) {
  // A colon in the field name asks for the namespace comparison. soap_match_tag returns zero on a
  // match, hence the negation.
  if (std::strchr(field, ':')) {
    return !soap_match_tag(soap, soap->tag, field);
  }
  // Only the part after the colon counts, so "ns1:item" and "item" both match the field "item".
  const char *colon = std::strchr(soap->tag, ':');
  return !std::strcmp(colon ? colon + 1 : soap->tag, field);
}

// Writes an element holding the given fields of `value` in order, without xsi:type on them.
int write_fields(struct soap *soap, const Unit &unit, std::span<const Field> fields, const char *tag, int id,
                 const void *value, const char *type) {
  if (soap_element_begin_out(soap, tag, id, type)) {
    return soap->error;
  }
  for (const Field &f : fields) {
    // Each field is found at its byte offset from the start of the record, so `value` must point
    // to the very struct the field table was built from.
    if (write_value(soap, &unit, f.kind, f.nested, f.name, -1, static_cast<const char *>(value) + f.offset, "")) {
      return soap->error;
    }
  }
  return soap_element_end_out(soap, tag);
}

// The record reading rule shared by records and requests. By position, every field accepts the
// next child whatever its name.
void *read_fields(struct soap *soap, const Unit &unit, std::span<const Field> fields, int type_id, std::size_t size,
                  const char *tag, void *value, const char *type, bool by_position) {
  if (soap_element_begin_in(soap, tag, 0, nullptr)) {
    return nullptr;
  }
  // The check runs only when the caller names a type and the element carries an xsi:type; a null
  // or empty `type` accepts whatever the element declares.
  if (type && *type && *soap->type && soap_match_tag(soap, soap->type, type)) {
    soap->error = SOAP_TYPE;
    return nullptr;
  }
  // Records can hold records, so reading recurses; this bound on the element level keeps deeply
  // nested input from exhausting the stack.
  if (soap->level > kMaxTypedDepth) {
    soap->error = SOAP_LEVEL;
    return nullptr;
  }
  // A null `value` asks for memory owned by the soap context; otherwise the record is read into
  // the caller's storage, as read_item_run does with its block slots.
  if (!value && !(value = soap_malloc(soap, size))) {
    return nullptr;
  }
  // Registers the record under the element's id so that references to it can be resolved. The
  // returned address replaces `value`, so clearing and reading must come after this call.
  value = soap_id_enter(soap, element_id(soap), value, type_id, size, nullptr, nullptr, nullptr, nullptr);
  if (!value) {
    return nullptr;
  }
  // Fields whose element never arrives keep this zero: null for pointers, 0 for numbers held in
  // place.
  std::memset(value, 0, size);
  PendingFields pending(fields.size());
  if (soap->body && !*soap->href) {
    for (;;) {
      if (soap_peek_element(soap)) {
        // SOAP_NO_TAG only means that no child is left; any other error ends the read.
        if (soap->error != SOAP_NO_TAG) {
          return nullptr;
        }
        break;
      }
      std::size_t i = 0;
      // Picks the first unread field that fits. With fields a, b and children b, a, b, matching by
      // name gives 1, 0, then 2, which equals the size, so the repeated b is skipped. By position
      // the same children fill a, then b, and the third is skipped.
      while (i < fields.size() && !(pending[i] && (by_position || names_match(soap, fields[i].name)))) {
        ++i;
      }
      if (i == fields.size()) {
        if (skip_element(soap, &unit)) {
          return nullptr;
        }
        continue;
      }
      const Field &f = fields[i];
      // The tag is null because the loop above has already chosen the field, and by position the
      // child's name may differ from the field's.
      if (!read_value(soap, &unit, f.kind, f.nested, nullptr, static_cast<char *>(value) + f.offset,
                      expected_type(unit, f.kind, f.nested))) {
        return nullptr;
      }
      pending[i] = false;
    }
    // Clears the SOAP_NO_TAG that ended the loop, which would otherwise remain as the error of a
    // successful read.
    soap->error = SOAP_OK;
    if (soap_element_end_in(soap, tag)) {
      return nullptr;
    }
  } else {
    // For an href, the runtime ties this storage to the referenced value, which may come later in
    // the message. The type id must equal the one given to soap_id_enter for the target.
    value = soap_id_forward(soap, soap->href, value, 0, type_id, 0, size, 0, nullptr, nullptr);
    if (!value || (soap->body && soap_element_end_in(soap, tag))) {
      return nullptr;
    }
  }
  if (soap->mode & SOAP_XML_STRICT) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (pending[i] && is_number(fields[i].kind)) {  // numbers held in place are required
        soap->error = SOAP_OCCURS;
        return nullptr;
      }
    }
  }
  return value;
}

}  // namespace

void message_names(const Unit &unit, int op, MessageNames &names) {
  const char *name = unit.operations[op].name;
  std::snprintf(names.request, sizeof names.request, "%s:%s", unit.service, name);
  std::snprintf(names.response, sizeof names.response, "%s:%sResponse", unit.service, name);
  std::snprintf(names.result, sizeof names.result, "%sReturn", name);
}

// The returned field points into names.result, so `names` must outlive it. Its offset is 0 because
// the response holds just this one value.
Field result_field(const Unit &unit, int op, const MessageNames &names) {
  const Result &r = unit.operations[op].result;
  return {names.result, r.kind, 0, r.nested};
}

int write_record(struct soap *soap, const Unit &unit, int record, const char *tag, int id, const void *value,
                 const char *type) {
  const RecordType &rec = unit.records[record];
  if (rec.custom) {
    return rec.custom->write(soap, tag, id, value, type);
  }
  return write_fields(soap, unit, rec.fields, tag, id, value, type);
}

void *read_record(struct soap *soap, const Unit &unit, int record, const char *tag, void *value, const char *type) {
  const RecordType &rec = unit.records[record];
  if (rec.custom) {
    return rec.custom->read(soap, tag, value, type);
  }
  // The false selects matching by name: records never take children by position.
  return read_fields(soap, unit, rec.fields, record_type_id(unit, record), rec.size, tag, value, type, false);
}

// The number of items is unknown until the run ends, so records are collected in a growing block
// and then copied into one contiguous array. The first element with another name stays peeked for
// the caller.
void *read_item_run(struct soap *soap, const Unit &unit, int record, void *value) {
  const RecordType &item = unit.records[record];
  struct soap_blist *block = soap_alloc_block(soap);
  int count = 0;
  while (!soap_peek_element(soap) && names_match(soap, "item")) {
    void *slot = soap_push_block_max(soap, block, item.size);
    if (!slot) {
      return nullptr;
    }
    std::memset(slot, 0, item.size);
    if (!read_record(soap, unit, record, nullptr, slot, item.qname)) {
      return nullptr;
    }
    ++count;
  }
  // An empty run counts as a failure. An error from the peek is kept; if the peek succeeded, the
  // child had another name and a tag mismatch is reported.
  if (count == 0) {
    soap_end_block(soap, block);
    if (!soap->error) {
      soap->error = SOAP_TAG_MISMATCH;
    }
    return nullptr;
  }
  auto *run = static_cast<ItemRunLayout *>(value);
  run->items = soap_malloc(soap, static_cast<std::size_t>(count) * item.size);
  if (!run->items) {
    return nullptr;
  }
  // The records move here from the block; the final 1 makes the runtime also adjust the pointers
  // it has recorded into the old location.
  soap_save_block(soap, block, static_cast<char *>(run->items), 1);
  run->count = count;
  soap->error = SOAP_OK;
  return value;
}

void *read_request(struct soap *soap, const Unit &unit, int op, const char *tag, void *value, const char *type,
                   ParameterMatch match) {
  const Operation &o = unit.operations[op];
  return read_fields(soap, unit, o.params, request_type_id(op), o.request_size, tag, value, type,
                     match == ParameterMatch::by_position);
}

void *read_response(struct soap *soap, const Unit &unit, int op, const char *tag, void *value, const char *type) {
  (void)type;  // the response element's own xsi:type is not checked
  MessageNames names;
  message_names(unit, op, names);
  const Field result = result_field(unit, op, names);
  // A kind held by pointer needs only a pointer slot, with the record itself allocated separately;
  // other kinds need room for the value, such as an int for Boolean.
  const std::size_t size =
      held_by_pointer(result.kind) ? sizeof(void *) : value_size(&unit, result.kind, result.nested);
  if (soap_element_begin_in(soap, tag, 1, nullptr)) {
    return nullptr;
  }
  if (!value && !(value = soap_malloc(soap, size))) {
    return nullptr;
  }
  value = soap_id_enter(soap, element_id(soap), value, response_type_id(op), size, nullptr, nullptr, nullptr, nullptr);
  if (!value) {
    return nullptr;
  }
  std::memset(value, 0, size);
  if (soap->body && !*soap->href) {
    // The first child is the result whatever its name; later children are skipped.
    bool have_result = false;
    for (;;) {
      // Both calls report the end of the children as SOAP_NO_TAG, so one test ends the loop. For
      // children r, x, y, r is read, x and y are skipped, and the next skip stops it. With no
      // child at all, the first read stops it and the result stays zero.
      const bool ok = have_result ? skip_element(soap, &unit) == SOAP_OK
                                  : read_value(soap, &unit, result.kind, result.nested, nullptr, value,
                                               expected_type(unit, result.kind, result.nested)) != nullptr;
      if (ok) {
        have_result = true;
        continue;
      }
      if (soap->error != SOAP_NO_TAG) {
        return nullptr;
      }
      break;
    }
    soap->error = SOAP_OK;
    if (soap_element_end_in(soap, tag)) {
      return nullptr;
    }
  } else {
    value = soap_id_forward(soap, soap->href, value, 0, response_type_id(op), 0, size, 0, nullptr, nullptr);
    if (!value || (soap->body && soap_element_end_in(soap, tag))) {
      return nullptr;
    }
  }
  return value;
}

int put_request(struct soap *soap, const Unit &unit, int op, const void *request) {
  MessageNames names;
  message_names(unit, op, names);
  const std::span<const Field> params = unit.operations[op].params;
  if (write_fields(soap, unit, params, names.request, 0, request, nullptr)) {
    return soap->error;
  }
  // Values that are referenced rather than written inline follow the request element, so this must
  // run after write_fields has closed it.
  return put_independent(soap, unit, params, request);
}

int put_response(struct soap *soap, const Unit &unit, int op, const void *response) {
  MessageNames names;
  message_names(unit, op, names);
  const Field result = result_field(unit, op, names);
  // The single result is passed as a one-field span, so a response goes through the same writer as
  // a record.
  if (write_fields(soap, unit, {&result, 1}, names.response, 0, response, nullptr)) {
    return soap->error;
  }
  return put_independent(soap, unit, {&result, 1}, response);
}

}  // namespace tunelark::soap
