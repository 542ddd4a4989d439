// The library unit's namespace table: the four standard rows, then its service rows.
#include "soap/library/namespaces.h"

#include <stdsoap2.h>

#include <iterator>

#include "soap/common/settings.h"

namespace {

using tunelark::soap::NamespaceRow;
using tunelark::soap::Uri;

constexpr NamespaceRow namespace_rows[] = {
    {"TunelarkDirectLibrary3", Uri::PagedList},
    {"TunelarkDirectLibrary2", Uri::CommonTypes},
    {"TunelarkDirectLibrary", Uri::Fixed, "urn:tunelarkdirectlibrary"},
};

}  // namespace

struct Namespace TunelarkDirectLibrary_namespaces[tunelark::soap::namespace_table_size(std::size(namespace_rows))];

static const tunelark::soap::NamespaceTableRegistration registration{TunelarkDirectLibrary_namespaces, namespace_rows};
