// Values made and compared from a unit's tables, for write-then-read round trips over every
// record, array and message of the library unit.
#pragma once

#include <span>
#include <string>

#include "soap/common/tables.h"

struct soap;

namespace tunelark::test {

// Fills values with distinct data, allocated in a context: every field set, every optional value
// present, arrays of three items (the middle record or text item null).
class TableFiller {
 public:
  TableFiller(struct soap *soap, const soap::Unit &unit) : soap_(soap), unit_(unit) {}

  // Fills the fields of a record (or the parameters of a request) at `record`.
  void fill_fields(std::span<const soap::Field> fields, void *record);
  // Fills one value of `kind` held at `value`, the field's storage.
  void fill(soap::Kind kind, int nested, void *value);

 private:
  char *text();
  void *allocate(std::size_t size);

  struct soap *soap_;
  const soap::Unit &unit_;
  int next_ = 1;
};

// The path of the first difference between two values of `kind`, or "" when they are equal.
std::string difference(const soap::Unit &unit, soap::Kind kind, int nested, const void *expected, const void *actual,
                       const std::string &path);
// The same over the fields of two records.
std::string difference(const soap::Unit &unit, std::span<const soap::Field> fields, const void *expected,
                       const void *actual, const std::string &path);

}  // namespace tunelark::test
