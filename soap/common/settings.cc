// Service settings and the namespace tables built from them.
#include "soap/common/settings.h"

#include <mutex>
#include <vector>

#include <stdsoap2.h>

namespace tunelark::soap {
namespace {

// The four rows every table begins with; the input patterns accept the other published versions.
constexpr struct Namespace kStandardRows[4] = {
    {"SOAP-ENV", "http://schemas.xmlsoap.org/soap/envelope/", "http://www.w3.org/*/soap-envelope", nullptr},
    {"SOAP-ENC", "http://schemas.xmlsoap.org/soap/encoding/", "http://www.w3.org/*/soap-encoding", nullptr},
    {"xsi", "http://www.w3.org/2001/XMLSchema-instance", "http://www.w3.org/*/XMLSchema-instance", nullptr},
    {"xsd", "http://www.w3.org/2001/XMLSchema", "http://www.w3.org/*/XMLSchema", nullptr},
};

// A registered table with the rows it is built from.
struct Registered {
  ::Namespace *table;
  std::span<const NamespaceRow> rows;
};

// The settings and the tables, behind one lock: start-up and tests may configure from any thread.
struct State {
  std::mutex lock;
  TunelarkSoapUris uris;
  std::vector<Registered> tables;
};

State &state() {
  static State s;
  return s;
}

const char *uri_of(const TunelarkSoapUris &uris, const NamespaceRow &row) {
  switch (row.uri) {
    case Uri::CommonTypes:
      return uris.common_types.c_str();
    case Uri::PagedList:
      return uris.paged_list.c_str();
    case Uri::Cobrands:
      return uris.cobrands.c_str();
    case Uri::PlaybackRecords:
      return uris.playback_records.c_str();
    case Uri::Fixed:
      break;
  }
  return row.fixed;
}

// Writes the standard rows, the service rows and the end row into the table.
void fill(const TunelarkSoapUris &uris, const Registered &r) {
  int i = 0;
  for (const auto &standard : kStandardRows) {
    r.table[i++] = standard;
  }
  for (const auto &row : r.rows) {
    r.table[i++] = {row.prefix, uri_of(uris, row), nullptr, nullptr};
  }
  r.table[i] = {nullptr, nullptr, nullptr, nullptr};
}

}  // namespace

NamespaceTableRegistration::NamespaceTableRegistration(::Namespace *table, std::span<const NamespaceRow> rows) {
  State &s = state();
  std::lock_guard guard(s.lock);
  s.tables.push_back({table, rows});
  fill(s.uris, s.tables.back());
}

std::string default_endpoint(const Unit &unit) {
  const TunelarkSoapUris &uris = tunelark_soap_uris();
  return (unit.host == Host::Secure ? uris.secure_host : uris.catalogue_host) + unit.path;
}

}  // namespace tunelark::soap

void tunelark_soap_namespaces_init(const TunelarkSoapUris &uris) {
  using namespace tunelark::soap;
  State &s = state();
  std::lock_guard guard(s.lock);
  s.uris = uris;
  for (const auto &r : s.tables) {
    fill(s.uris, r);
  }
}

const TunelarkSoapUris &tunelark_soap_uris() {
  return tunelark::soap::state().uris;
}
