// Reads every byte a decoded value owns, the way a caller would, so that AddressSanitizer sees a
// count that overstates its items, a dangling pointer or an unterminated text.
#pragma once

#include "soap/common/tables.h"

namespace tunelark::fuzz {

// Walks the value of `kind` held at `storage` (a field's storage) of `unit`. With
// `clear_literals`, every literal XML text met is nulled after it was read: literals are kept as
// the runtime's lenient parser returned them and written back verbatim, so they need not be
// well-formed.
void walk_value(const soap::Unit &unit, soap::Kind kind, int nested, const void *storage, bool clear_literals = false);

// Walks a record of `fields` at `record` (a request record), nulling literals as walk_value does.
void walk_fields(const soap::Unit &unit, std::span<const soap::Field> fields, const void *record,
                 bool clear_literals = false);

}  // namespace tunelark::fuzz
