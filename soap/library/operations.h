// The library unit's operation table, shared by its tables file and defined on its own.
#pragma once

#include "soap/library/unit.h"

namespace tunelark::soap::library {

inline constexpr int kOperationCount = kPublishToPlaylistCentral + 1;

extern const Operation operations[kOperationCount];

}  // namespace tunelark::soap::library
