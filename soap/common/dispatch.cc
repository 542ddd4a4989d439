// The element dispatcher (by registered type, then by the unit's name chain), the skipper of
// unknown elements and the reader of a Body's trailing multi-referenced elements.
#include <cstring>

#include "soap/common/internal.h"

namespace tunelark::soap {
namespace {

// Reads the next element as the type with runtime id `t`. By type, readers get the type's QName.
bool read_by_type(struct soap *soap, const Unit &unit, int t, void **value) {
  if (t >= kResponseTypeBase && t < kTypeIdEnd) {
    const int op = t - kResponseTypeBase;
    MessageNames names;
    message_names(unit, op, names);
    return (*value = read_response(soap, unit, op, nullptr, nullptr, names.response)) != nullptr;
  }
  if (t >= kRequestTypeBase) {
    const int op = t - kRequestTypeBase;
    MessageNames names;
    message_names(unit, op, names);
    return (*value = read_request(soap, unit, op, nullptr, nullptr, names.request)) != nullptr;
  }
  if (t >= kArrayTypeBase) {
    const int a = t - kArrayTypeBase;
    return (*value = read_array(soap, unit, a, nullptr, nullptr, unit.arrays[a].item_qname)) != nullptr;
  }
  if (t >= kRecordTypeBase) {
    const int r = t - kRecordTypeBase;
    return (*value = read_record(soap, unit, r, nullptr, nullptr, unit.records[r].qname)) != nullptr;
  }
  const auto kind = static_cast<Kind>(t - 1);
  const std::size_t size = value_size(&unit, kind, -1);
  void *cell = soap_malloc(soap, size);
  if (!cell) {
    return false;
  }
  std::memset(cell, 0, size);
  if (!read_value(soap, &unit, kind, -1, nullptr, cell, expected_type(unit, kind, -1))) {
    return false;
  }
  // Texts are handed out as the text itself, other values by their address.
  *value = (kind == Kind::String || kind == Kind::QName) ? *static_cast<char **>(cell) : cell;
  return true;
}

// Whether a type id names something the unit can read by type. The envelope unit reads only base
// values by type: ids of records are the service unit's, whose records it does not know; the
// envelope's own records (ids from kTypeIdEnd) are read only by the Header and Fault readers.
bool readable(const Unit &unit, int t) {
  if ((&unit == &envelope_unit && t >= kRecordTypeBase) || t >= kTypeIdEnd) {
    return false;
  }
  if (t >= kResponseTypeBase && t < kTypeIdEnd)
    return t - kResponseTypeBase < static_cast<int>(unit.operations.size());
  if (t >= kRequestTypeBase)
    return t - kRequestTypeBase < static_cast<int>(unit.operations.size());
  if (t >= kArrayTypeBase)
    return t - kArrayTypeBase < static_cast<int>(unit.arrays.size());
  if (t >= kRecordTypeBase)
    return t - kRecordTypeBase < static_cast<int>(unit.records.size());
  return t > 0 && t <= kKindCount && static_cast<Kind>(t - 1) <= Kind::Literal;
}

// One test of the name chain; on a match reads the element and stores its type id.
bool try_probe(struct soap *soap, const Unit &unit, const Probe &p, const char *probe, int *type, void **value,
               bool &matched) {
  MessageNames names;
  switch (p.what) {
    case Probe::What::Value: {
      const auto kind = static_cast<Kind>(p.index);
      if (soap_match_tag(soap, probe, expected_type(unit, kind, -1)))
        return false;
      *type = value_type_id(kind);
      break;
    }
    case Probe::What::Request:
      message_names(unit, p.index, names);
      if (soap_match_tag(soap, probe, names.request))
        return false;
      *type = request_type_id(p.index);
      break;
    case Probe::What::Response:
      message_names(unit, p.index, names);
      if (soap_match_tag(soap, probe, names.response))
        return false;
      *type = response_type_id(p.index);
      break;
    case Probe::What::Record:
      if (soap_match_tag(soap, probe, unit.records[p.index].qname))
        return false;
      *type = record_type_id(p.index);
      break;
    case Probe::What::Array: {
      const ArrayType &at = unit.arrays[p.index];
      if (at.item_kind == ItemKind::Literal ? soap_match_tag(soap, probe, at.item_qname) != 0
                                            : (!*soap->arrayType || soap_match_array(soap, at.item_qname) != 0)) {
        return false;
      }
      *type = array_type_id(p.index);
      break;
    }
  }
  matched = true;
  return read_by_type(soap, unit, *type, value);
}

}  // namespace

bool dispatch_element(struct soap *soap, const Unit *unit_ptr, int *type, void **value) {
  const Unit &unit = unit_or_envelope(unit_ptr);
  *type = 0;
  *value = nullptr;
  if (soap_peek_element(soap)) {
    return false;
  }
  int t = *soap->id ? soap_lookup_type(soap, soap->id) : 0;
  if (!t && *soap->href) {
    t = soap_lookup_type(soap, soap->href);
  }
  if (t && readable(unit, t)) {
    *type = t;
    return read_by_type(soap, unit, t, value);
  }
  const char *probe = *soap->type ? soap->type : soap->tag;
  for (const Probe &p : unit.dispatch) {
    bool matched = false;
    const bool ok = try_probe(soap, unit, p, probe, type, value, matched);
    if (matched) {
      return ok;
    }
  }
  if (!soap_match_tag(soap, soap->tag, "xsd:QName")) {
    *type = value_type_id(Kind::QName);
    return read_by_type(soap, unit, *type, value);
  }
  *type = 0;
  soap->error = SOAP_TAG_MISMATCH;
  return false;
}

void *get_element(struct soap *soap, const Unit *unit, int *type) {
  void *value = nullptr;
  int t = 0;
  dispatch_element(soap, unit, &t, &value);
  if (type) {
    *type = t;
  }
  return value;
}

int skip_element(struct soap *soap, const Unit *unit) {
  // Iterative, so that deep input cannot exhaust the stack; the runtime's maxlevel bounds it.
  unsigned depth = 0;
  for (;;) {
    if (soap_peek_element(soap)) {
      if (soap->error != SOAP_NO_TAG || depth == 0) {
        return soap->error;
      }
      if (soap_element_end_in(soap, nullptr)) {
        return soap->error;
      }
      if (--depth == 0) {
        return soap->error = SOAP_OK;
      }
      continue;
    }
    if (soap->mustUnderstand && !soap->other) {
      return soap->error = SOAP_MUSTUNDERSTAND;
    }
    if (((soap->mode & SOAP_XML_STRICT) && soap->part != SOAP_IN_HEADER) ||
        !soap_match_tag(soap, soap->tag, "SOAP-ENV:")) {
      return soap->error = SOAP_TAG_MISMATCH;
    }
    if (*soap->id) {
      // A value that others may refer to is read, so that their references resolve.
      int t = 0;
      void *value = nullptr;
      if (dispatch_element(soap, unit, &t, &value)) {
        if (depth == 0) {
          return soap->error = SOAP_OK;
        }
        continue;
      }
      if (soap->error != SOAP_TAG_MISMATCH) {
        return soap->error;
      }
    }
    // An element addressed to another actor is skipped like any other; the runtime's begin_in
    // would refuse it.
    soap->other = 0;
    if (soap_element_begin_in(soap, nullptr, 1, nullptr)) {
      return soap->error;
    }
    if (soap->body && soap->level > soap->maxlevel) {
      return soap->error = SOAP_LEVEL;
    }
    if (soap->fignore && (soap->error = soap->fignore(soap, soap->tag))) {
      return soap->error;
    }
    if (soap->body) {
      ++depth;
    } else if (depth == 0) {
      return soap->error = SOAP_OK;
    }
  }
}

int get_independent(struct soap *soap, const Unit *unit) {
  for (;;) {
    int t = 0;
    void *value = nullptr;
    if (dispatch_element(soap, unit, &t, &value)) {
      continue;
    }
    if (soap->error == SOAP_NO_TAG || soap->error == SOAP_EOF) {
      return soap->error = SOAP_OK;
    }
    return soap->error;
  }
}

}  // namespace tunelark::soap
