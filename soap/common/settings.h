// Service settings that the SOAP units need: the two hosts and the namespace URIs that the
// service defines on its own domain. The client core reads them from its settings module and
// hands them over once at start-up; tests use the defaults or their own.
#pragma once

#include <string>

#include "soap/common/tables.h"

// Hosts (with their scheme) and namespace URIs of the service.
struct TunelarkSoapUris {
  std::string secure_host = "https://secure.tunelark.invalid";       // account, playback
  std::string catalogue_host = "http://catalogue.tunelark.invalid";  // metadata, library, search
  std::string common_types = "http://types.tunelark.invalid/common";
  std::string paged_list = "http://types.tunelark.invalid/sublist";
  std::string cobrands = "http://types.tunelark.invalid/cobrands";
  std::string playback_records = "http://types.tunelark.invalid/playback";
};

// Stores the settings and (re)builds every unit's namespace table from them. Call before any
// context is given a table (soap_set_namespaces copies the table it is given).
void tunelark_soap_namespaces_init(const TunelarkSoapUris &uris);

// The settings in force (the defaults until tunelark_soap_namespaces_init is called).
const TunelarkSoapUris &tunelark_soap_uris();

namespace tunelark::soap {

// Registers a unit's namespace table so that it is filled now and at every later init.
// Units do this from a static object in the file that defines the table.
struct NamespaceTableRegistration {
  NamespaceTableRegistration(::Namespace *table, std::span<const NamespaceRow> rows);
};

// Number of Namespace entries a table with n service rows needs: 4 standard, n, the end row.
constexpr int namespace_table_size(int service_rows) {
  return 4 + service_rows + 1;
}

// The unit's default endpoint: the host of its settings followed by its path.
std::string default_endpoint(const Unit &unit);

}  // namespace tunelark::soap
