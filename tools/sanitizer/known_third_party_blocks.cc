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
//   (`leak:g_object_unref`). Found by unwinding the few frames above such a block's allocation:
//   standing in front of g_object_unref itself changed souphttpsrc's timing enough to crash it.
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

// GLib's notify queue, as the allocator counts it.
constexpr size_t kNotifyQueueSize = 32;
// Frames from the hook up to g_object_unref: the allocator's own, g_malloc, GLib's data list and
// the queue's freeze, with room to spare.
constexpr int kUnrefDepth = 12;

// Where GLib's g_object_unref lies; empty while the process has no GObject.
struct Range {
  uintptr_t begin = 0;
  uintptr_t end = 0;
};

Range unref_range() {
  static std::atomic<bool> known{false};
  static Range range;
  if (known.load(std::memory_order_acquire))
    return range;
  void *function = dlsym(RTLD_DEFAULT, "g_object_unref");
  Dl_info info;
  void *entry = nullptr;
  if (function == nullptr || dladdr1(function, &info, &entry, RTLD_DL_SYMENT) == 0 || entry == nullptr)
    return {};
  const auto *symbol = static_cast<const ElfW(Sym) *>(entry);
  range = {reinterpret_cast<uintptr_t>(function), reinterpret_cast<uintptr_t>(function) + symbol->st_size};
  known.store(true, std::memory_order_release);
  return range;
}

struct Walk {
  Range unref;
  int frames = 0;
  bool found = false;
};

_Unwind_Reason_Code look_at(struct _Unwind_Context *context, void *data) {
  auto *walk = static_cast<Walk *>(data);
  const uintptr_t pc = _Unwind_GetIP(context);
  if (pc > walk->unref.begin && pc <= walk->unref.end) {
    walk->found = true;
    return _URC_END_OF_STACK;
  }
  return ++walk->frames < kUnrefDepth ? _URC_NO_REASON : _URC_END_OF_STACK;
}

// Whether g_object_unref is among the few frames above the calling thread's allocation.
bool in_unref() {
  Walk walk{.unref = unref_range()};
  if (walk.unref.begin == 0)
    return false;
  _Unwind_Backtrace(look_at, &walk);
  return walk.found;
}

}  // namespace

extern "C" {

void __sanitizer_malloc_hook(const volatile void *ptr, size_t size) {
  if (ptr != nullptr &&
      (t_ignoring > 0 || g_before_main.load(std::memory_order_relaxed) || (size == kNotifyQueueSize && in_unref())))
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
