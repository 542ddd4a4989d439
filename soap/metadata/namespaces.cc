// The metadata unit's namespace table: the four standard rows, then its service rows.
#include "soap/metadata/namespaces.h"

#include <stdsoap2.h>

#include <iterator>

#include "soap/common/settings.h"

namespace {

using tunelark::soap::NamespaceRow;
using tunelark::soap::Uri;

constexpr NamespaceRow namespace_rows[] = {
    {"TunelarkDirectMetadata4", Uri::Fixed, "http://xml.apache.org/xml-soap"},  // the Apache SOAP Map type
    {"TunelarkDirectMetadata3", Uri::PagedList},
    {"TunelarkDirectMetadata2", Uri::CommonTypes},
    {"TunelarkDirectMetadata", Uri::Fixed, "urn:tunelarkdirectmetadata"},
};

}  // namespace

struct Namespace TunelarkDirectMetadata_namespaces[tunelark::soap::namespace_table_size(std::size(namespace_rows))];

static const tunelark::soap::NamespaceTableRegistration registration{TunelarkDirectMetadata_namespaces, namespace_rows};
