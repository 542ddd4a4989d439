// The envelope unit: Header and Fault records, their tables, and the callbacks that the gSOAP
// runtime calls by name.
#include "soap/common/envelope.h"

#include <cstddef>
#include <cstring>
#include <iterator>

#include "soap/common/internal.h"
#include "soap/common/settings.h"

namespace tunelark::soap {
namespace {

// The fault detail: the first child the dispatcher recognises goes to `fault` (its type id to
// `__type`), the first other child is kept as literal XML in `__any`, later children are skipped.
void *read_detail(struct soap *soap, const char *tag, void *value, const char *) {
  if (soap_element_begin_in(soap, tag, 0, nullptr)) {
    return nullptr;
  }
  // The caller may supply the storage; otherwise the record comes from the context's memory and is
  // released with it.
  if (!value && !(value = soap_malloc(soap, sizeof(SOAP_ENV__Detail)))) {
    return nullptr;
  }
  // Registers the record under the element's id before its children are read, so that an href to
  // this detail can resolve to it.
  auto *detail = static_cast<SOAP_ENV__Detail *>(
      soap_id_enter(soap, element_id(soap), value, record_type_id(envelope_unit, kEnvDetail), sizeof(SOAP_ENV__Detail),
                    nullptr, nullptr, nullptr, nullptr));
  if (!detail) {
    return nullptr;
  }
  *detail = {};
  // An empty element such as <detail/> has no body and no end tag to consume, so the zeroed record
  // is already the result.
  if (!soap->body) {
    return detail;
  }
  // Each pass consumes one child, and the loop ends only on an error code. SOAP_TAG_MISMATCH
  // passes the child on to the next stage; any other error, including SOAP_NO_TAG at the end tag,
  // breaks out. With children <a>, <x xsi:type="xsd:int">5</x> and <b/>, the dispatcher rejects a,
  // which becomes `__any`; x becomes `fault` with the int type id; b finds both places taken and
  // is skipped.
  for (;;) {
    if (!detail->__type) {
      int t = 0;
      void *v = nullptr;
      if (dispatch_element(soap, &envelope_unit, &t, &v)) {
        detail->fault = v;
        detail->__type = t;
        continue;
      }
      if (soap->error != SOAP_TAG_MISMATCH) {
        break;
      }
    }
    if (!detail->__any) {
      if (soap_inliteral(soap, "-any", &detail->__any)) {
        continue;
      }
      if (soap->error != SOAP_TAG_MISMATCH) {
        break;
      }
    }
    if (skip_element(soap, &envelope_unit)) {
      break;
    }
  }
  // SOAP_NO_TAG is the normal way out, meaning that no child is left. It has to be cleared before
  // the end tag is read, or it would linger as the result of a good read.
  if (soap->error != SOAP_NO_TAG) {
    return nullptr;
  }
  soap->error = SOAP_OK;
  return soap_element_end_in(soap, tag) ? nullptr : detail;
}

// `fault` goes through soap_putelement, which picks the writer by `__type`. `__any` is sent
// verbatim without escaping, so it must already be well-formed XML.
int write_detail(struct soap *soap, const char *tag, int id, const void *value, const char *type) {
  const auto *detail = static_cast<const SOAP_ENV__Detail *>(value);
  if (soap_element_begin_out(soap, tag, id, type) ||
      (detail->fault && soap_putelement(soap, detail->fault, "fault", -1, detail->__type)) ||
      (detail->__any && soap_send(soap, detail->__any)) || soap_element_end_out(soap, tag)) {
    return soap->error;
  }
  return SOAP_OK;
}

constexpr CustomCodec detail_codec = {read_detail, write_detail};

// The optional last argument is the record index of a nested record; ## drops the preceding comma
// when it is absent.
#define TL_FIELD(record, tag, member, kind, ...) \
  { tag, Kind::kind, offsetof(record, member), ##__VA_ARGS__ }
// One record serves both protocol versions: the first four rows are the SOAP 1.1 children, the
// SOAP-ENV: rows those of SOAP 1.2. The accessors below choose between them by soap->version.
constexpr Field fault_fields[] = {
    TL_FIELD(SOAP_ENV__Fault, "faultcode", faultcode, QName),
    TL_FIELD(SOAP_ENV__Fault, "faultstring", faultstring, String),
    TL_FIELD(SOAP_ENV__Fault, "faultactor", faultactor, String),
    TL_FIELD(SOAP_ENV__Fault, "detail", detail, Record, kEnvDetail),
    TL_FIELD(SOAP_ENV__Fault, "SOAP-ENV:Code", SOAP_ENV__Code, Record, kEnvCode),
    TL_FIELD(SOAP_ENV__Fault, "SOAP-ENV:Reason", SOAP_ENV__Reason, Record, kEnvReason),
    TL_FIELD(SOAP_ENV__Fault, "SOAP-ENV:Node", SOAP_ENV__Node, String),
    TL_FIELD(SOAP_ENV__Fault, "SOAP-ENV:Role", SOAP_ENV__Role, String),
    TL_FIELD(SOAP_ENV__Fault, "SOAP-ENV:Detail", SOAP_ENV__Detail, Record, kEnvDetail),
};
// A Subcode has the shape of a Code, so the row points back to its own record and subcodes can
// nest.
constexpr Field code_fields[] = {
    TL_FIELD(SOAP_ENV__Code, "SOAP-ENV:Value", SOAP_ENV__Value, QName),
    TL_FIELD(SOAP_ENV__Code, "SOAP-ENV:Subcode", SOAP_ENV__Subcode, Record, kEnvCode),
};
constexpr Field reason_fields[] = {
    TL_FIELD(SOAP_ENV__Reason, "SOAP-ENV:Text", SOAP_ENV__Text, String),
};
#undef TL_FIELD

// The rows are indexed by EnvelopeRecord and must keep its order. Detail lists no fields because
// the type of its content is known only at run time; its codec does the work instead.
constexpr RecordType records[] = {
    {"SOAP-ENV:Header", sizeof(SOAP_ENV__Header), {}},
    {"SOAP-ENV:Fault", sizeof(SOAP_ENV__Fault), fault_fields},
    {"SOAP-ENV:Code", sizeof(SOAP_ENV__Code), code_fields},
    {"SOAP-ENV:Reason", sizeof(SOAP_ENV__Reason), reason_fields},
    {"SOAP-ENV:Detail", sizeof(SOAP_ENV__Detail), {}, &detail_codec},
};
// This checks the number of rows, not their order.
static_assert(std::size(records) == kEnvDetail + 1);

// QName is absent because dispatch_element tests for it separately, by element name, after this
// chain has failed.
constexpr Probe dispatch[] = {probe_value(Kind::Byte), probe_value(Kind::Int), probe_value(Kind::String)};

// Allocates a zeroed record in the context's memory.
template <class T>
T *new_record(struct soap *soap) {
  T *record = static_cast<T *>(soap_malloc(soap, sizeof(T)));
  // The accessors create sub-records where a pointer is null, so fresh memory must not hold stray
  // pointers.
  if (record) {
    std::memset(record, 0, sizeof(T));
  }
  return record;
}

// `record`, created when missing; null only when memory is exhausted.
template <class T>
T *ensure(struct soap *soap, T *&record) {
  if (!record) {
    record = new_record<T>(soap);
  }
  return record;
}

// A writable slot for the accessors when memory is exhausted: they never return null.
const char *spare_slot;

// The slot an accessor hands out, chosen by `pick` in the fault record (created when missing).
template <class Pick>
const char **fault_slot(struct soap *soap, Pick pick) {
  // Creates the fault and, for SOAP 1.2, its Code and Reason before `pick` looks at them. The slot
  // stays null if the fault, or a sub-record that `pick` needs, could not be allocated.
  soap_fault(soap);
  char **slot = soap->fault ? pick(*soap->fault) : nullptr;
  return slot ? const_cast<const char **>(slot) : &spare_slot;
}

}  // namespace

// With no arrays or operations, the dispatcher can deliver only base values for this unit. The
// extern declaration in internal.h gives this const object external linkage.
const Unit envelope_unit = {
    .service = "SOAP-ENV",
    .host = Host::Secure,
    .path = "",
    .records = records,
    .arrays = {},
    .operations = {},
    .dispatch = dispatch,
    .empty_boolean_is_false = false,
    .namespaces = namespaces,
};

int receive_fault(struct soap *soap) {
  // The error that led here is kept aside, because reading the Fault needs a clean state and sets
  // an error of its own on failure.
  const int mismatch = soap->error;
  soap->error = SOAP_OK;
  if (soap_getfault(soap)) {
    *soap_faultcode(soap) = soap->version == 2 ? "SOAP-ENV:Sender" : "SOAP-ENV:Client";
    // The saved error goes back before soap_set_fault, which words the fault text from
    // soap->error. The failed read left soap->fault null, so the code above went into a new
    // record.
    soap->error = mismatch;
    soap_set_fault(soap);
    return soap_closesock(soap);
  }
  const char *code = *soap_faultcode(soap);
  // A missing or unlisted code stays SOAP_FAULT. The whole text is compared, so
  // "SOAP-ENV:Server.Busy" is not taken for "SOAP-ENV:Server". The 1.1 and 1.2 names of one
  // meaning share a status.
  int status = SOAP_FAULT;
  if (code) {
    if (!std::strcmp(code, "SOAP-ENV:Server") || !std::strcmp(code, "SOAP-ENV:Receiver")) {
      status = SOAP_SVR_FAULT;
    } else if (!std::strcmp(code, "SOAP-ENV:Client") || !std::strcmp(code, "SOAP-ENV:Sender")) {
      status = SOAP_CLI_FAULT;
    } else if (!std::strcmp(code, "SOAP-ENV:MustUnderstand")) {
      status = SOAP_MUSTUNDERSTAND;
    } else if (!std::strcmp(code, "SOAP-ENV:VersionMismatch")) {
      status = SOAP_VERSIONMISMATCH;
    }
  }
  // The rest of the message is read before the status is stored, since these calls report through
  // soap->error too. If one fails, the later ones are not run and its error is returned instead of
  // the fault's status.
  if (!soap_body_end_in(soap) && !soap_envelope_end_in(soap) && !soap_end_recv(soap)) {
    soap->error = status;
  }
  return soap_closesock(soap);
}

}  // namespace tunelark::soap

using tunelark::soap::envelope_unit;
using tunelark::soap::Kind;

// The runtime's default table: the four standard rows.
SOAP_NMAC struct Namespace namespaces[] = {
    {"SOAP-ENV", "http://schemas.xmlsoap.org/soap/envelope/", "http://www.w3.org/*/soap-envelope", nullptr},
    {"SOAP-ENC", "http://schemas.xmlsoap.org/soap/encoding/", "http://www.w3.org/*/soap-encoding", nullptr},
    {"xsi", "http://www.w3.org/2001/XMLSchema-instance", "http://www.w3.org/*/XMLSchema-instance", nullptr},
    {"xsd", "http://www.w3.org/2001/XMLSchema", "http://www.w3.org/*/XMLSchema", nullptr},
    {nullptr, nullptr, nullptr, nullptr},
};

void soap_header(struct soap *soap) {
  if (!soap->header) {
    soap->header = tunelark::soap::new_record<SOAP_ENV__Header>(soap);
  }
}

// Can be called repeatedly: it adds only what is missing and keeps the values of a received fault.
// Detail and Subcode are left to their accessors. When memory runs out, pointers stay null and the
// accessors fall back.
void soap_fault(struct soap *soap) {
  using tunelark::soap::new_record;
  if (!soap->fault && !(soap->fault = new_record<SOAP_ENV__Fault>(soap))) {
    return;
  }
  if (soap->version == 2) {
    if (!soap->fault->SOAP_ENV__Code) {
      soap->fault->SOAP_ENV__Code = new_record<SOAP_ENV__Code>(soap);
    }
    if (!soap->fault->SOAP_ENV__Reason) {
      soap->fault->SOAP_ENV__Reason = new_record<SOAP_ENV__Reason>(soap);
    }
  }
}

// If the 1.2 Code could not be allocated, the 1.1 field of the same record serves as the slot.
const char **soap_faultcode(struct soap *soap) {
  return tunelark::soap::fault_slot(soap, [soap](SOAP_ENV__Fault &f) {
    return soap->version == 2 && f.SOAP_ENV__Code ? &f.SOAP_ENV__Code->SOAP_ENV__Value : &f.faultcode;
  });
}

const char **soap_faultsubcode(struct soap *soap) {
  return tunelark::soap::fault_slot(soap, [soap](SOAP_ENV__Fault &f) -> char ** {
    // SOAP 1.1 has no subcode, so the caller gets the same slot as from soap_faultcode, and a
    // write here replaces the code.
    if (soap->version != 2 || !f.SOAP_ENV__Code) {
      return &f.faultcode;
    }
    SOAP_ENV__Code *sub = tunelark::soap::ensure(soap, f.SOAP_ENV__Code->SOAP_ENV__Subcode);
    return sub ? &sub->SOAP_ENV__Value : nullptr;
  });
}

const char **soap_faultstring(struct soap *soap) {
  return tunelark::soap::fault_slot(soap, [soap](SOAP_ENV__Fault &f) {
    return soap->version == 2 && f.SOAP_ENV__Reason ? &f.SOAP_ENV__Reason->SOAP_ENV__Text : &f.faultstring;
  });
}

const char **soap_faultdetail(struct soap *soap) {
  return tunelark::soap::fault_slot(soap, [soap](SOAP_ENV__Fault &f) -> char ** {
    // Version 1 uses the 1.1 `detail` child; every other version value uses the SOAP 1.2 one.
    SOAP_ENV__Detail *detail = tunelark::soap::ensure(soap, soap->version == 1 ? f.detail : f.SOAP_ENV__Detail);
    // The slot is the literal XML. A detail that held just a typed value, say an xsd:int, shows
    // null here.
    return detail ? &detail->__any : nullptr;
  });
}

// Reading is not free of effects: the accessor creates the fault, and in SOAP 1.2 an empty
// Subcode, when they are missing. The detail getter below likewise creates a Detail.
const char *soap_fault_subcode(struct soap *soap) {
  return *soap_faultsubcode(soap);
}

const char *soap_fault_string(struct soap *soap) {
  return *soap_faultstring(soap);
}

const char *soap_fault_detail(struct soap *soap) {
  return *soap_faultdetail(soap);
}

void soap_serializeheader(struct soap *soap) {
  (void)soap;  // the header has no fields to mark
}

int soap_putheader(struct soap *soap) {
  if (!soap->header) {
    return SOAP_OK;
  }
  soap->part = SOAP_IN_HEADER;
  if (tunelark::soap::write_record(soap, envelope_unit, tunelark::soap::kEnvHeader, "SOAP-ENV:Header", -1, soap->header,
                                   nullptr)) {
    return soap->error;
  }
  soap->part = SOAP_END_HEADER;
  return SOAP_OK;
}

int soap_getheader(struct soap *soap) {
  // Has to be set before the read: in strict mode skip_element refuses unknown elements unless the
  // part is SOAP_IN_HEADER.
  soap->part = SOAP_IN_HEADER;
  soap->header = static_cast<SOAP_ENV__Header *>(tunelark::soap::read_record(
      soap, envelope_unit, tunelark::soap::kEnvHeader, "SOAP-ENV:Header", nullptr, nullptr));
  soap->part = SOAP_END_HEADER;
  // The result is only a yes or no; the reason for a failure is in soap->error.
  return soap->header == nullptr;
}

void soap_serializefault(struct soap *soap) {
  if (soap->fault) {
    // Marking must precede soap_putfault, which relies on the marks to find values reached more
    // than once. The address of the pointer is passed because mark_value expects the field that
    // holds a record, not the record.
    tunelark::soap::mark_value(soap, &envelope_unit, Kind::Record, tunelark::soap::kEnvFault, &soap->fault);
  }
}

int soap_putfault(struct soap *soap) {
  if (!soap->fault) {
    return SOAP_OK;
  }
  // A stand-alone field at offset 0 lets put_independent treat &soap->fault as a message whose one
  // member is the fault. If faultstring and faultactor hold the same pointer, marking has met it
  // twice, and the text is written once after the Fault.
  const tunelark::soap::Field fault = {"SOAP-ENV:Fault", Kind::Record, 0, tunelark::soap::kEnvFault};
  if (tunelark::soap::write_record(soap, envelope_unit, tunelark::soap::kEnvFault, "SOAP-ENV:Fault", -1, soap->fault,
                                   nullptr)) {
    return soap->error;
  }
  return tunelark::soap::put_independent(soap, envelope_unit, {&fault, 1}, &soap->fault);
}

int soap_getfault(struct soap *soap) {
  soap->fault = static_cast<SOAP_ENV__Fault *>(
      tunelark::soap::read_record(soap, envelope_unit, tunelark::soap::kEnvFault, "SOAP-ENV:Fault", nullptr, nullptr));
  // Hrefs inside the Fault may point to elements that follow it, so those are read as well. If
  // that fails, the fault is dropped rather than handed out with open references.
  if (soap->fault && tunelark::soap::get_independent(soap, &envelope_unit)) {
    soap->fault = nullptr;
  }
  return soap->fault == nullptr;
}

int soap_ignore_element(struct soap *soap) {
  return tunelark::soap::skip_element(soap, nullptr);
}

void tunelark_soap_print_fault(struct soap *soap, FILE *stream) {
  if (!soap || (soap->state != SOAP_INIT && soap->state != SOAP_COPY)) {
    std::fputs("Error: soap struct not initialized\n", stream);
    return;
  }
  if (soap->error) {
    const char **code = soap_faultcode(soap);
    // An empty code counts as missing. A code already present, as in a received fault, is left
    // alone together with its text.
    if (!*code || !**code) {
      soap_set_fault(soap);
    }
  }
}

extern "C" {

// The tag is ignored; the element's id, xsi:type or name decides the type. Null alone does not
// mean failure, since a nil string gives null with its type id set.
void *soap_getelement(struct soap *soap, const char *tag, int *type) {
  (void)tag;
  return tunelark::soap::get_element(soap, nullptr, type);
}

int soap_putelement(struct soap *soap, const void *value, const char *tag, int id, int type) {
  using tunelark::soap::value_type_id;
  using tunelark::soap::write_value;
  if (type == value_type_id(Kind::Int)) {
    return write_value(soap, nullptr, Kind::Int, -1, tag, id, value, "xsd:int");
  }
  if (type == value_type_id(Kind::Byte)) {
    return write_value(soap, nullptr, Kind::Byte, -1, tag, id, value, "xsd:byte");
  }
  if (type == value_type_id(Kind::String)) {
    // For texts `value` is the text itself, while write_value expects the address of a pointer to
    // it; numbers above are already passed by address.
    return write_value(soap, nullptr, Kind::String, -1, tag, id, &value, "xsd:string");
  }
  if (type == value_type_id(Kind::QName)) {
    // The element is named xsd:QName whatever the tag, because dispatch_element recognises a QName
    // by that name.
    return write_value(soap, nullptr, Kind::QName, -1, "xsd:QName", id, &value, nullptr);
  }
  // Any other type id writes nothing and still counts as success.
  return SOAP_OK;
}

void *soap_dupelement(struct soap *soap, const void *value, int type) {
  (void)soap, (void)value, (void)type;
  return nullptr;  // values live in the context's memory; nothing is deep-copied
}

void soap_delelement(const void *value, int type) {
  (void)value, (void)type;  // released with the context's memory
}

void soap_markelement(struct soap *soap, const void *value, int type) {
  using tunelark::soap::value_type_id;
  if (type == value_type_id(Kind::String) || type == value_type_id(Kind::QName)) {
    // The type id of a base value is its Kind plus one, so subtracting one gives the Kind back.
    // Numbers are not marked because they are never shared.
    tunelark::soap::mark_value(soap, nullptr, static_cast<Kind>(type - 1), -1, &value);
  }
}

}  // extern "C"
