// Keeps what the shared libraries' constructors allocate reachable for LeakSanitizer.
//
// The tests record allocation stacks with the fast unwinder: the slow one, which reads each frame's
// unwind tables, made the sanitized suite spend most of its time inside malloc. GLib, GTK and
// GStreamer have no frame pointers, so a fast stack that starts in them ends at g_malloc and no
// suppression can tell their blocks from ours. The one such block every GStreamer process leaves is
// GLib's first quark table, made by its constructor and dropped (on purpose, for lock-free readers)
// when the table grows. Blocks made before this program's own constructors run are therefore listed
// here, in a table LeakSanitizer scans like any other global, and taken off it when freed.
//
// Only the allocator's hooks call in here. Before main one thread runs; afterwards the table is only
// read and its entries cleared, each by the thread that frees that block.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace {

constexpr size_t kMostBlocks = 1 << 16;

// The blocks still alive, as pointers: the roots LeakSanitizer finds.
const volatile void *g_blocks[kMostBlocks];
// Their addresses inverted, so that the scan does not count them as pointers; sorted once the
// constructors are done, for the lookup at each free.
uintptr_t g_keys[kMostBlocks];
std::atomic<size_t> g_count{0};
std::atomic<bool> g_listing{true};

size_t find(uintptr_t key) {
  const size_t count = g_count.load(std::memory_order_acquire);
  const uintptr_t *begin = g_keys;
  const uintptr_t *end = begin + count;
  const uintptr_t *at = std::lower_bound(begin, end, key);
  return at != end && *at == key ? static_cast<size_t>(at - begin) : count;
}

// Runs after every shared library's constructors and before this program's own.
__attribute__((constructor(101))) void stop_listing() {
  const size_t count = g_count.load();
  // Sort the keys and carry the blocks along.
  for (size_t i = 0; i < count; i++)
    g_keys[i] = ~reinterpret_cast<uintptr_t>(g_blocks[i]);
  std::sort(g_keys, g_keys + count);
  for (size_t i = 0; i < count; i++)
    g_blocks[i] = reinterpret_cast<const volatile void *>(~g_keys[i]);
  g_listing.store(false, std::memory_order_release);
}

}  // namespace

extern "C" {

void __sanitizer_malloc_hook(const volatile void *ptr, size_t) {
  if (!g_listing.load(std::memory_order_relaxed) || ptr == nullptr)
    return;
  const size_t at = g_count.load(std::memory_order_relaxed);
  if (at < kMostBlocks) {
    g_blocks[at] = ptr;
    g_count.store(at + 1, std::memory_order_release);
  }
}

void __sanitizer_free_hook(const volatile void *ptr) {
  if (ptr == nullptr)
    return;
  if (g_listing.load(std::memory_order_acquire)) {
    // Before main: few blocks are freed, and the newest first.
    for (size_t i = g_count.load(std::memory_order_relaxed); i-- > 0;)
      if (g_blocks[i] == ptr) {
        g_blocks[i] = g_blocks[g_count.load(std::memory_order_relaxed) - 1];
        g_count.store(g_count.load(std::memory_order_relaxed) - 1, std::memory_order_release);
        return;
      }
    return;
  }
  const size_t at = find(~reinterpret_cast<uintptr_t>(ptr));
  if (at < g_count.load(std::memory_order_relaxed))
    g_blocks[at] = nullptr;
}

}  // extern "C"
