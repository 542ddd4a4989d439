// Tells LeakSanitizer which blocks are third-party memory that is never freed, without a stack.
//
// The tests record allocation stacks with the fast unwinder: the slow one, which reads each frame's
// unwind tables, made the sanitized suite spend most of its time inside malloc. GLib, GTK and
// GStreamer have no frame pointers, so a fast stack that starts in them ends at g_malloc, and the
// suppressions of scripts/lsan.supp cannot tell their blocks from ours. The blocks they name that
// most programs meet are marked ignored here (not leaked, and a source of live pointers) as they are
// made, the same blocks the suppressions name:
// - before this program's own constructors run: what the shared libraries' constructors keep, such
//   as GLib's first quark table, which every GStreamer process drops when the table grows
//   (`leak:_dl_init`);
// - a 32-byte block made inside g_object_unref: the notify queue GLib 2.74 loses when two threads
//   drop an object's last references at once, as souphttpsrc's session does when it closes
//   (`leak:g_object_unref`);
// - a 120-byte block made inside g_cancellable_source_new: the cancellable source GLib 2.74 may
//   lose when a network source's connect is cancelled from another thread
//   (`leak:g_cancellable_source_new`); it comes in some runs only, so a run again that looks for it
//   with the slow unwinder may not see it.
//   These two are found by unwinding the few frames above a block of their size as it is made:
//   standing in front of g_object_unref itself changed souphttpsrc's timing enough to crash it,
//   and GIO calls g_cancellable_source_new directly, not through a PLT.
// - inside gtk_tree_store_append: the level record a tree-model filter with a virtual root never
//   frees (`leak:gtk_tree_store_append`);
// - the MIME type GTK's themed-icon loading asks of g_content_type_get_mime_type and never frees
//   (`leak:gtk_icon_info_load_icon`); nothing of ours asks for one.
// The functions stand in front of the libraries' own for the calls through a PLT: ours, and those
// from one library into another. Any thread may come here.
#include <dlfcn.h>
#include <link.h>
#include <unwind.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <iterator>

extern "C" void __lsan_ignore_object(const void *p);

namespace {

std::atomic<bool> g_before_main{true};
// How deep the calling thread is in the functions whose blocks are ignored.
thread_local int t_ignoring = 0;

// Runs after every shared library's constructors and before this program's own.
__attribute__((constructor(101))) void main_begins() {
  g_before_main.store(false, std::memory_order_release);
}

// The library's own function of that name.
template <typename Function>
Function next(std::atomic<Function> &slot, const char *name) {
  Function function = slot.load(std::memory_order_acquire);
  if (function == nullptr) {
    function = reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
    slot.store(function, std::memory_order_release);
  }
  return function;
}

// Calls `call` with every block it makes ignored.
template <typename Call>
auto ignoring(Call call) {
  struct Depth {
    Depth() { ++t_ignoring; }
    ~Depth() { --t_ignoring; }
  } depth;
  return call();
}

// GLib's blocks that a few frames above their allocation tell apart: their size as the allocator
// counts it, and the GLib function among those frames.
struct Fault {
  size_t size;
  const char *function;
};
constexpr Fault kFaults[] = {
    {32, "g_object_unref"},             // the notify queue
    {120, "g_cancellable_source_new"},  // the cancellable source
};
// Frames from the hook up to the function: the allocator's own, g_malloc, GLib's data list or
// g_source_new, with room to spare.
constexpr int kFaultDepth = 12;

// Where a GLib function lies; empty while the process has no GLib.
struct Range {
  uintptr_t begin = 0;
  uintptr_t end = 0;
};

Range range_of(const char *name) {
  void *function = dlsym(RTLD_DEFAULT, name);
  Dl_info info;
  void *entry = nullptr;
  if (function == nullptr || dladdr1(function, &info, &entry, RTLD_DL_SYMENT) == 0 || entry == nullptr)
    return {};
  const auto *symbol = static_cast<const ElfW(Sym) *>(entry);
  return {reinterpret_cast<uintptr_t>(function), reinterpret_cast<uintptr_t>(function) + symbol->st_size};
}

// The range of kFaults[i]'s function, found once it is there.
Range fault_range(size_t i) {
  static std::atomic<bool> known[std::size(kFaults)];
  static Range ranges[std::size(kFaults)];
  if (known[i].load(std::memory_order_acquire))
    return ranges[i];
  const Range range = range_of(kFaults[i].function);
  if (range.begin == 0)
    return {};
  ranges[i] = range;
  known[i].store(true, std::memory_order_release);
  return range;
}

struct Walk {
  Range function;
  int frames = 0;
  bool found = false;
};

_Unwind_Reason_Code look_at(struct _Unwind_Context *context, void *data) {
  auto *walk = static_cast<Walk *>(data);
  const uintptr_t pc = _Unwind_GetIP(context);
  if (pc > walk->function.begin && pc <= walk->function.end) {
    walk->found = true;
    return _URC_END_OF_STACK;
  }
  return ++walk->frames < kFaultDepth ? _URC_NO_REASON : _URC_END_OF_STACK;
}

// Whether a block of `size` is one of kFaults: its function among the few frames above the calling
// thread's allocation.
bool fault_block(size_t size) {
  for (size_t i = 0; i < std::size(kFaults); ++i) {
    if (kFaults[i].size != size)
      continue;
    Walk walk{.function = fault_range(i)};
    if (walk.function.begin == 0)
      return false;
    _Unwind_Backtrace(look_at, &walk);
    return walk.found;
  }
  return false;
}

}  // namespace

extern "C" {

void __sanitizer_malloc_hook(const volatile void *ptr, size_t size) {
  if (ptr != nullptr && (t_ignoring > 0 || g_before_main.load(std::memory_order_relaxed) || fault_block(size)))
    __lsan_ignore_object(const_cast<const void *>(ptr));
}

void gtk_tree_store_append(void *store, void *iter, void *parent) {
  static std::atomic<void (*)(void *, void *, void *)> own{nullptr};
  ignoring([&] { next(own, "gtk_tree_store_append")(store, iter, parent); });
}

char *g_content_type_get_mime_type(const char *type) {
  static std::atomic<char *(*)(const char *)> own{nullptr};
  return ignoring([&] { return next(own, "g_content_type_get_mime_type")(type); });
}

}  // extern "C"
