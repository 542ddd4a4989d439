// The search unit's namespace table: the four standard rows, then its service rows.
#include "soap/search/namespaces.h"

#include <stdsoap2.h>

#include <iterator>

#include "soap/common/settings.h"

namespace {

using tunelark::soap::NamespaceRow;
using tunelark::soap::Uri;

constexpr NamespaceRow namespace_rows[] = {
    {"TunelarkDirectSearch3", Uri::CommonTypes},
    {"TunelarkDirectSearch2", Uri::PagedList},
    {"TunelarkDirectSearch", Uri::Fixed, "urn:tunelarkdirectsearch"},
};

}  // namespace

struct Namespace TunelarkDirectSearch_namespaces[tunelark::soap::namespace_table_size(std::size(namespace_rows))];

static const tunelark::soap::NamespaceTableRegistration registration{TunelarkDirectSearch_namespaces, namespace_rows};
