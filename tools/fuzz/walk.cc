// The walker of decoded values: follows pointers like a caller, bounded so that shared and
// cyclic references (legal through hrefs) end.
#include "tools/fuzz/walk.h"

#include <cstring>

#include <stdsoap2.h>

#include "soap/common/records.h"

namespace tunelark::fuzz {
namespace {

using soap::Kind;

// Bounds on one walk: records deeper than this or beyond this many visits are not followed.
constexpr int kMaxDepth = 64;
constexpr long kMaxVisits = 100000;

// Where each walk leaves its sum of what it read.
volatile unsigned walked;

// One walk's state; `sink` keeps the reads from being optimised away. With `clear_literals`,
// literal XML texts are read and then nulled.
struct Walk {
  const soap::Unit &unit;
  bool clear_literals = false;
  long visits = 0;
  unsigned sink = 0;

  void text(const char *s) {
    if (s) {
      sink += static_cast<unsigned>(std::strlen(s));
    }
  }
  // A literal text held at `slot` (the decoded value is the context's, never const).
  void literal(const void *slot) {
    char *&s = *const_cast<char **>(static_cast<char *const *>(slot));
    text(s);
    if (clear_literals) {
      s = nullptr;
    }
  }
  void bytes(const xsd__base64Binary *b) {
    if (b && b->__ptr) {
      for (int i = 0; i < b->__size; ++i) {
        sink += b->__ptr[i];
      }
    }
  }

  template <class T>
  static const T &at(const void *p) {
    return *static_cast<const T *>(p);
  }

  void record(int index, const void *p, int depth) {
    if (!p || depth > kMaxDepth || ++visits > kMaxVisits) {
      return;
    }
    const soap::RecordType &r = unit.records[index];
    if (r.custom) {
      return;
    }
    for (const soap::Field &f : r.fields) {
      value(f.kind, f.nested, static_cast<const char *>(p) + f.offset, depth + 1);
    }
  }

  void array(int index, const soap::ArrayLayout *a, int depth) {
    if (!a || !a->items) {
      return;
    }
    const soap::ArrayType &t = unit.arrays[index];
    const auto *items = static_cast<void *const *>(a->items);
    for (int i = 0; i < a->count; ++i) {
      if (t.item_kind == soap::ItemKind::Record) {
        record(t.item_record, items[i], depth);
      } else if (t.item_kind == soap::ItemKind::Literal) {
        literal(&items[i]);
      } else {
        text(static_cast<const char *>(items[i]));
      }
    }
  }

  void value(Kind kind, int nested, const void *p, int depth) {
    switch (kind) {
      case Kind::String:
      case Kind::QName:
        text(at<const char *>(p));
        break;
      case Kind::Literal:
        literal(p);
        break;
      case Kind::Base64:
        bytes(static_cast<const xsd__base64Binary *>(p));
        break;
      case Kind::OptInt:
        if (at<const int *>(p))
          sink += static_cast<unsigned>(*at<const int *>(p));
        break;
      case Kind::OptLong:
        if (at<const LONG64 *>(p))
          sink += static_cast<unsigned>(*at<const LONG64 *>(p));
        break;
      case Kind::OptBoolean:
        if (at<const xsd__boolean *>(p))
          sink += static_cast<unsigned>(*at<const xsd__boolean *>(p));
        break;
      case Kind::OptDateTime:
        if (at<const time_t *>(p))
          sink += static_cast<unsigned>(*at<const time_t *>(p));
        break;
      case Kind::OptString:
        if (at<char *const *>(p))
          text(*at<char *const *>(p));
        break;
      case Kind::OptBase64:
        bytes(at<const xsd__base64Binary *>(p));
        break;
      case Kind::Record:
        record(nested, at<const void *>(p), depth);
        break;
      case Kind::Array:
        array(nested, at<const soap::ArrayLayout *>(p), depth);
        break;
      case Kind::ItemRun: {
        const auto &run = at<soap::ItemRunLayout>(p);
        if (run.items) {
          for (int i = 0; i < run.count; ++i) {
            record(nested, static_cast<const char *>(run.items) + i * unit.records[nested].size, depth);
          }
        }
        break;
      }
      default:  // numbers in place: nothing to follow
        break;
    }
  }
};

}  // namespace

void walk_value(const soap::Unit &unit, Kind kind, int nested, const void *storage, bool clear_literals) {
  Walk walk{unit, clear_literals};
  walk.value(kind, nested, storage, 0);
  walked = walk.sink;
}

void walk_fields(const soap::Unit &unit, std::span<const soap::Field> fields, const void *record, bool clear_literals) {
  Walk walk{unit, clear_literals};
  for (const soap::Field &f : fields) {
    walk.value(f.kind, f.nested, static_cast<const char *>(record) + f.offset, 0);
  }
  walked = walk.sink;
}

}  // namespace tunelark::fuzz
