// SOAP-encoded arrays: the writer (xsi:type "SOAP-ENC:Array", arrayType with the count, positions
// after left-out items) and the reader (declared size with offset and positions, or growing).
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "soap/common/internal.h"

namespace tunelark::soap {
namespace {

// Dimensions of an arrayType size "[3]" or "[2,3]", or an offset "[1]": the product, or -1 when
// the text gives no size or a dimension that is not a number. Sizes above `limit` give -2.
long parse_dimensions(const char *text, long limit, long *first = nullptr) {
  const char *p = std::strrchr(text, '[');
  if (!p) {
    return -1;
  }
  long product = 1;
  for (++p;;) {
    char *end = nullptr;
    errno = 0;
    const long d = std::strtol(p, &end, 10);
    if (end == p || d < 0 || errno) {
      return -1;
    }
    if (first && product == 1 && p[-1] == '[') {
      *first = d;
    }
    if (d != 0 && product > limit / d) {
      return -2;
    }
    product *= d;
    if (product > limit) {
      return -2;
    }
    while (*end == ' ') {
      ++end;
    }
    if (*end == ']') {
      return product;
    }
    if (*end != ',') {
      return -1;
    }
    p = end + 1;
  }
}

// The kind under which an array's items are read and written.
Kind item_kind(const ArrayType &array) {
  switch (array.item_kind) {
    case ItemKind::Record:
      return Kind::Record;
    case ItemKind::String:
      return Kind::String;
    case ItemKind::Literal:
      return Kind::Literal;
  }
  return Kind::String;
}

// Where the reader stands in the message: the bytes taken from the received ones (count counts
// them as they come), the character it put back and whether it has read an element's tag ahead.
// Unchanged over a read, nothing was consumed.
struct ReadPosition {
  ULONG64 taken;
  soap_wchar ahead;
  short peeked;
  bool operator==(const ReadPosition &) const = default;
};

ReadPosition read_position(const struct soap *soap) {
  return {soap->count - soap->buflen + soap->bufidx, soap->ahead, soap->peeked};
}

// Reads one item into a slot; null with SOAP_NO_TAG at the end of the items. An item that
// consumed nothing of the message (a malformed tag the literal reader leaves where it is) fails
// with SOAP_SYNTAX_ERROR: a loop over items would otherwise meet it again and again.
void *read_item(struct soap *soap, const Unit &unit, const ArrayType &array, void **slot) {
  const ReadPosition before = read_position(soap);
  void *item = read_value(soap, &unit, item_kind(array), array.item_record, nullptr, slot, array.item_qname);
  if (item != nullptr && read_position(soap) == before) {
    soap->error = SOAP_SYNTAX_ERROR;
    return nullptr;
  }
  return item;
}

// Sized array: `count` item pointers, items placed in order or by SOAP-ENC:position.
bool read_sized(struct soap *soap, const Unit &unit, const ArrayType &array, ArrayLayout &a, long count, long offset) {
  auto **items = static_cast<void **>(soap_malloc(soap, (count ? count : 1) * sizeof(void *)));
  if (!items) {
    return false;
  }
  std::memset(items, 0, (count ? count : 1) * sizeof(void *));
  a.items = items;
  a.count = static_cast<int>(count);
  // A cell is read at most once: a cell waiting for a reference holds the runtime's chain of
  // pending references, which a second item placed there would break.
  std::vector<bool> filled(static_cast<std::size_t>(count));
  for (long i = 0; i < count; ++i) {
    if (soap_peek_element(soap)) {
      break;
    }
    if (soap->position > 0) {
      i = soap->positions[0] - offset;
    }
    if (i < 0 || i >= count || filled[i]) {
      soap->error = SOAP_IOB;
      return false;
    }
    filled[i] = true;
    if (!read_item(soap, unit, array, &items[i])) {
      break;
    }
  }
  if (soap->error == SOAP_NO_TAG) {
    soap->error = SOAP_OK;
  }
  return soap->error == SOAP_OK;
}

// Growing array: items until the element ends, bounded by the runtime's maxoccurs.
bool read_growing(struct soap *soap, const Unit &unit, const ArrayType &array, ArrayLayout &a) {
  struct soap_blist *block = soap_alloc_block(soap);
  int count = 0;
  for (;;) {
    auto **slot = static_cast<void **>(soap_push_block_max(soap, block, sizeof(void *)));
    if (!slot) {
      return false;
    }
    *slot = nullptr;
    if (!read_item(soap, unit, array, slot)) {
      break;
    }
    ++count;
  }
  if (soap->error != SOAP_NO_TAG) {
    return false;
  }
  soap->error = SOAP_OK;
  soap_pop_block(soap, block);
  auto **items = static_cast<void **>(soap_malloc(soap, (count ? count : 1) * sizeof(void *)));
  if (!items) {
    return false;
  }
  soap_save_block(soap, block, reinterpret_cast<char *>(items), 1);
  a.items = items;
  a.count = count;
  return true;
}

}  // namespace

int write_array(struct soap *soap, const Unit &unit, int array, const char *tag, int id, const void *value,
                const char *type) {
  const ArrayType &at = unit.arrays[array];
  const auto *a = static_cast<const ArrayLayout *>(value);
  auto *const *items = static_cast<void *const *>(a->items);
  const int n = items ? a->count : 0;
  if (at.item_kind == ItemKind::Literal) {
    // The anyType array: a plain element with one "item" per text.
    if (soap_element_begin_out(soap, tag, id, type)) {
      return soap->error;
    }
    for (int i = 0; i < n; ++i) {
      if (soap_outliteral(soap, "item", reinterpret_cast<char *const *>(&items[i]), nullptr)) {
        return soap->error;
      }
    }
    return soap_element_end_out(soap, tag);
  }
  // The runtime no longer writes xsi:type "SOAP-ENC:Array" on arrays: write it with arrayType.
  char array_type[512];
  std::snprintf(array_type, sizeof array_type, "%s[%d]", at.item_qname, n);
  if (soap_set_attr(soap, "SOAP-ENC:arrayType", array_type, 1) ||
      soap_element_begin_out(soap, tag, id, "SOAP-ENC:Array")) {
    return soap->error;
  }
  bool after_gap = false;
  for (int i = 0; i < n; ++i) {
    if (!items[i]) {
      after_gap = true;
      continue;
    }
    if (after_gap) {
      char position[32];
      std::snprintf(position, sizeof position, "[%d]", i);
      if (soap_set_attr(soap, "SOAP-ENC:position", position, 1)) {
        return soap->error;
      }
      after_gap = false;
    }
    if (write_value(soap, &unit, item_kind(at), at.item_record, "item", -1, &items[i], "")) {
      return soap->error;
    }
  }
  return soap_element_end_out(soap, tag);
}

void *read_array(struct soap *soap, const Unit &unit, int array, const char *tag, void *value, const char *type) {
  const ArrayType &at = unit.arrays[array];
  if (soap_element_begin_in(soap, tag, 1, nullptr)) {
    return nullptr;
  }
  if (at.item_kind != ItemKind::Literal && soap_match_array(soap, type ? type : at.item_qname)) {
    soap->error = SOAP_TYPE;
    return nullptr;
  }
  if (!value && !(value = soap_malloc(soap, sizeof(ArrayLayout)))) {
    return nullptr;
  }
  value = soap_id_enter(soap, element_id(soap), value, array_type_id(array), sizeof(ArrayLayout), nullptr, nullptr,
                        nullptr, nullptr);
  if (!value) {
    return nullptr;
  }
  auto &a = *static_cast<ArrayLayout *>(value);
  a = {};
  if (soap->body && !*soap->href) {
    const long limit = static_cast<long>(soap->maxoccurs);
    long count = *soap->arraySize ? parse_dimensions(soap->arraySize, limit) : -1;
    if (count == -2) {
      // A declared size beyond the runtime's bound would allocate before any item is read.
      soap->error = SOAP_OCCURS;
      return nullptr;
    }
    long offset = 0;
    if (count >= 0 && *soap->arrayOffset) {
      parse_dimensions(soap->arrayOffset, limit, &offset);
      count = offset < count ? count - offset : 0;
    }
    if (!(count >= 0 ? read_sized(soap, unit, at, a, count, offset) : read_growing(soap, unit, at, a))) {
      return nullptr;
    }
    if (soap_element_end_in(soap, tag)) {
      return nullptr;
    }
  } else {
    value =
        soap_id_forward(soap, soap->href, value, 0, array_type_id(array), 0, sizeof(ArrayLayout), 0, nullptr, nullptr);
    if (!value || (soap->body && soap_element_end_in(soap, tag))) {
      return nullptr;
    }
  }
  return value;
}

}  // namespace tunelark::soap
