#include "app/server/refresh_flags.h"

#include <array>
#include <atomic>

#include "app/core/item_kind.h"

namespace {

// Set by the worker (playlist categories missing) and the main thread, taken by the main thread.
std::array<std::atomic<bool>, kItemKindLast + 1> flags{};

}  // namespace

void server_set_refresh(int kind) {
  if (kind >= 0 && kind <= kItemKindLast)
    flags[kind] = true;
}

bool server_take_refresh(int kind) {
  return kind >= 0 && kind <= kItemKindLast && flags[kind].exchange(false);
}
