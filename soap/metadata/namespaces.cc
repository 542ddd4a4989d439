// The metadata unit's namespace table: the Apache map, paged-list, common-types and service rows.
#include <stdsoap2.h>

#include "soap/common/settings.h"
#include "soap/metadata/metadata.h"

namespace {

// Defines the prefixes and URIs of the metadata service and registers them with the shared
// settings code at start-up.
constexpr tunelark::soap::NamespaceRow namespace_rows[] = {
    {"TunelarkDirectMetadata4", tunelark::soap::Uri::Fixed, "http://xml.apache.org/xml-soap"},
    {"TunelarkDirectMetadata3", tunelark::soap::Uri::PagedList},
    {"TunelarkDirectMetadata2", tunelark::soap::Uri::CommonTypes},
    {"TunelarkDirectMetadata", tunelark::soap::Uri::Fixed, "urn:tunelarkdirectmetadata"},
};

}  // namespace

// Sized from the rows themselves, four at present, so a new row needs no second edit.
struct Namespace TunelarkDirectMetadata_namespaces[tunelark::soap::namespace_table_size(std::size(namespace_rows))];

// Passes the table and rows on during static construction.
static const tunelark::soap::NamespaceTableRegistration registration{TunelarkDirectMetadata_namespaces, namespace_rows};
