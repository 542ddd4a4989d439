// Table-driven values for round trips.
#include "tests/soap/library/table_values.h"

#include <stdsoap2.h>

#include <cstdint>
#include <cstring>
#include <ctime>

#include "soap/common/codec.h"
#include "soap/common/internal.h"
#include "soap/common/records.h"

namespace tunelark::test {
namespace {

using soap::ArrayLayout;
using soap::ItemKind;
using soap::Kind;
using soap::pointee;

// How an array's item is held: a record pointer, a text or a literal text.
Kind item_value_kind(ItemKind kind) {
  // Text and literal items stay distinct kinds here because the filler treats them differently: a
  // literal item is filled in every slot, while a text item in the middle slot is left null.
  switch (kind) {
    case ItemKind::Record:
      return Kind::Record;
    case ItemKind::String:
      return Kind::String;
    case ItemKind::Literal:
      break;
  }
  return Kind::Literal;
}

// Views untyped storage as a T. Nothing checks the type, so the T picked in each switch case must
// be the one the field really has at that address.
template <class T>
T &at(void *value) {
  return *static_cast<T *>(value);
}
template <class T>
const T &at(const void *value) {
  return *static_cast<const T *>(value);
}

// Two nulls count as equal, but a null and an empty text differ, so a round trip that turns one
// into the other is reported.
std::string text_difference(const char *expected, const char *actual, const std::string &path) {
  if (!expected || !actual) {
    return expected == actual ? "" : path + ": one text is null";
  }
  return std::strcmp(expected, actual) == 0 ? "" : path + ": \"" + expected + "\" != \"" + actual + "\"";
}

// std::to_string promotes the one-byte types to int, so a differing byte is printed as a number,
// for example "5 != 6", and not as a character.
template <class T>
std::string number_difference(const void *expected, const void *actual, const std::string &path) {
  return at<T>(expected) == at<T>(actual)
             ? ""
             : path + ": " + std::to_string(at<T>(expected)) + " != " + std::to_string(at<T>(actual));
}

}  // namespace

// The ampersand and angle brackets are reserved in XML, so the text survives a round trip only if
// the writer escapes it and the reader restores it. The soap_strdup copy belongs to the context
// and outlives the local string.
char *TableFiller::text() {
  const std::string value = "v" + std::to_string(next_++) + " & <x>";
  return soap_strdup(soap_, value.c_str());
}

// Zeroing matters: an array slot or a record field that is skipped later must read as null or
// zero, and soap_malloc leaves its memory uninitialised. The memory belongs to the context and is
// not freed here.
void *TableFiller::allocate(std::size_t size) {
  void *value = soap_malloc(soap_, size);
  std::memset(value, 0, size);
  return value;
}

// Values depend on table order, since each field takes the next number from the shared counter.
// Reordering fields changes the data but keeps it reproducible.
void TableFiller::fill_fields(std::span<const soap::Field> fields, void *record) {
  for (const auto &field : fields) {
    fill(field.kind, field.nested, static_cast<char *>(record) + field.offset);
  }
}

// The storage at value must already be large enough for the kind. Records, arrays and pointers are
// followed without a depth limit, so the tables must not let a record reach itself through its
// fields.
void TableFiller::fill(Kind kind, int nested, void *value) {
  // Each call takes a number, and text() takes another. With a fresh filler, a String draws 1 here
  // and becomes "v2 & <x>", while a Literal becomes "lit1".
  const int n = next_++;
  switch (kind) {
    case Kind::String:
    case Kind::QName:
      at<char *>(value) = text();
      break;
    case Kind::Literal:
      at<char *>(value) = soap_strdup(soap_, ("lit" + std::to_string(n)).c_str());
      break;
    case Kind::Int:
      // Small numbers give negative values: n = 1 yields -33 and n = 6 yields 2, so both signs are
      // covered.
      at<int>(value) = n * 7 - 40;
      break;
    case Kind::Long:
      // Starting at 2 to the power 40 puts the value beyond 32 bits, so a reader or writer that
      // narrows it is caught.
      at<std::int64_t>(value) = (std::int64_t{1} << 40) + n;
      break;
    case Kind::Byte:
      // The remainder stays within 0 to 99, which fits a signed char, so the cast loses nothing.
      at<signed char>(value) = static_cast<signed char>(n % 100);
      break;
    case Kind::Boolean:
      at<xsd__boolean>(value) = n % 2;
      break;
    case Kind::DateTime:
      at<time_t>(value) = 1000000000 + n * 86401;
      break;
    case Kind::UnsignedByte:
      at<unsigned char>(value) = static_cast<unsigned char>(n % 200);
      break;
    case Kind::UnsignedInt:
      // Values above 4,000,000,000 exceed the largest 32-bit signed int, so treating the field as
      // signed would show up.
      at<unsigned int>(value) = 4000000000u + static_cast<unsigned>(n);
      break;
    case Kind::Base64: {
      auto &data = at<xsd__base64Binary>(value);
      data.__size = 3;
      data.__ptr = static_cast<unsigned char *>(allocate(3));
      // The other two bytes stay zero from allocate, so the data holds zero bytes and its length
      // must come from __size.
      data.__ptr[0] = static_cast<unsigned char>(n);
      break;
    }
    case Kind::Record: {
      // The field itself holds only a pointer; the record is allocated apart and its fields are
      // filled through the same counter.
      void *record = allocate(unit_.records[nested].size);
      fill_fields(unit_.records[nested].fields, record);
      at<void *>(value) = record;
      break;
    }
    case Kind::Array: {
      const soap::ArrayType &type = unit_.arrays[nested];
      auto *array = static_cast<ArrayLayout *>(allocate(sizeof(ArrayLayout)));
      auto **items = static_cast<void **>(allocate(3 * sizeof(void *)));
      const Kind item_kind = item_value_kind(type.item_kind);
      for (int i = 0; i < 3; ++i) {
        // Slot 1 keeps the null that allocate put there unless the items are literals. A skipped
        // slot draws no number.
        if (i != 1 || item_kind == Kind::Literal) {
          fill(item_kind, type.item_record, &items[i]);
        }
      }
      array->items = items;
      array->count = 3;
      at<void *>(value) = array;
      break;
    }
    case Kind::ItemRun:
      break;  // no library record holds one
    default: {
      // What remains is a pointer to another kind. The pointer takes one number and its target the
      // next, so a pointer to Int reached at n = 1 holds 2 * 7 - 40 = -26.
      const Kind base = pointee(kind);
      void *target = allocate(soap::value_size(&unit_, base, nested));
      fill(base, nested, target);
      at<void *>(value) = target;
    }
  }
}

// Mirrors the cases of TableFiller::fill: a kind added there needs the same storage type here.
// Both addresses are those of the field's storage, not of what it points to.
std::string difference(const soap::Unit &unit, Kind kind, int nested, const void *expected, const void *actual,
                       const std::string &path) {
  switch (kind) {
    case Kind::String:
    case Kind::QName:
    case Kind::Literal:
      return text_difference(at<char *>(expected), at<char *>(actual), path);
    case Kind::Int:
      return number_difference<int>(expected, actual, path);
    case Kind::Long:
      return number_difference<std::int64_t>(expected, actual, path);
    case Kind::Byte:
      return number_difference<signed char>(expected, actual, path);
    case Kind::Boolean:
      return number_difference<xsd__boolean>(expected, actual, path);
    case Kind::DateTime:
      return number_difference<time_t>(expected, actual, path);
    case Kind::UnsignedByte:
      return number_difference<unsigned char>(expected, actual, path);
    case Kind::UnsignedInt:
      return number_difference<unsigned int>(expected, actual, path);
    case Kind::Base64: {
      const auto &a = at<xsd__base64Binary>(expected);
      const auto &b = at<xsd__base64Binary>(actual);
      // The sizes are compared first, so memcmp runs only when both sides hold the same number of
      // bytes.
      return a.__size == b.__size && std::memcmp(a.__ptr, b.__ptr, static_cast<std::size_t>(a.__size)) == 0
                 ? ""
                 : path + ": bytes differ";
    }
    // The filler leaves these fields untouched, so there is nothing to compare.
    case Kind::ItemRun:
      return "";
    default:
      break;
  }
  const void *a = at<void *>(expected);
  const void *b = at<void *>(actual);
  // Past this check both pointers can be followed. Two nulls match, which is how the empty middle
  // items of arrays compare equal.
  if (!a || !b) {
    return a == b ? "" : path + ": one value is null";
  }
  if (kind == Kind::Record) {
    return difference(unit, unit.records[nested].fields, a, b, path);
  }
  if (kind == Kind::Array) {
    const auto &x = at<ArrayLayout>(a);
    const auto &y = at<ArrayLayout>(b);
    // Unequal counts return before the loop, which indexes both arrays by the expected count.
    if (x.count != y.count) {
      return path + ": " + std::to_string(x.count) + " items != " + std::to_string(y.count);
    }
    const soap::ArrayType &type = unit.arrays[nested];
    const Kind item_kind = item_value_kind(type.item_kind);
    for (int i = 0; i < x.count; ++i) {
      // Passes the address of each slot, because an item is itself stored as a pointer. The index
      // joins the path, as in ".items[2].name".
      const std::string d = difference(unit, item_kind, type.item_record, static_cast<void **>(x.items) + i,
                                       static_cast<void **>(y.items) + i, path + "[" + std::to_string(i) + "]");
      if (!d.empty()) {
        return d;
      }
    }
    return "";
  }
  // Strips one level of pointer and compares the targets under the same path.
  return difference(unit, pointee(kind), nested, a, b, path);
}

// Stops at the first differing field, so the path leads to a single value. Both records must have
// the layout that the field offsets describe.
std::string difference(const soap::Unit &unit, std::span<const soap::Field> fields, const void *expected,
                       const void *actual, const std::string &path) {
  for (const auto &field : fields) {
    const std::string d = difference(unit, field.kind, field.nested, static_cast<const char *>(expected) + field.offset,
                                     static_cast<const char *>(actual) + field.offset, path + "." + field.name);
    if (!d.empty()) {
      return d;
    }
  }
  return "";
}

}  // namespace tunelark::test
