// A small unit with one record of every field kind, for the engine's own tests.
#pragma once

#include <cstdint>
#include <ctime>

#include "soap/common/call.h"
#include "soap/common/records.h"

namespace tunelark::soap::test_unit {

// A nested record.
struct Inner {
  char *text;
  int *value;
};

struct InnerArray {
  Inner **__ptr;
  int __size;
};

// Literal XML key and value (an Apache map entry).
struct Entry {
  char *key;
  char *value;
};

// A map: the count first, then the entries in place.
struct Map {
  int __size;
  Entry *__ptr;
};

struct AnyArray {
  char **__ptr;
  int __size;
};

// One field of every kind a record can hold.
struct Sample {
  char *text;
  int number;
  std::int64_t big;
  xsd__boolean flag;
  time_t when;
  int *opt_number;
  std::int64_t *opt_big;
  xsd__boolean *opt_flag;
  time_t *opt_when;
  Inner *inner;
  InnerArray *inners;
  ArrayOf_xsd__string *strings;
  AnyArray *data;
  Map *map;
};

// A record derived from Inner: Inner's fields first.
struct DerivedInner {
  char *text;
  int *value;
  char *extra;
};

// Request and response of the unit's one operation.
struct probe {
  char *text;
  int number;
  ArrayOf_xsd__string *strings;
};
struct probeResponse {
  Sample *probeReturn;
};

enum RecordId { kInner, kEntry, kMap, kSample, kDerivedInner };
enum ArrayId { kInnerArray, kStringArray, kAnyArray };
enum OperationId { kProbe };

extern const Unit unit;
extern struct Namespace test_namespaces[];

inline constexpr CallFunction<unit, kProbe, probe, probeResponse> call_probe{};

}  // namespace tunelark::soap::test_unit
