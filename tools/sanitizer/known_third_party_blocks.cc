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
// - inside g_object_unref: the notify-queue block GLib 2.74 loses when two threads drop an object's
//   last references at once, as souphttpsrc's session does when it closes (`leak:g_object_unref`);
// - inside gtk_tree_store_append: the level record a tree-model filter with a virtual root never
//   frees (`leak:gtk_tree_store_append`);
// - the MIME type GTK's themed-icon loading asks of g_content_type_get_mime_type and never frees
//   (`leak:gtk_icon_info_load_icon`); nothing of ours asks for one.
// The functions stand in front of the libraries' own for the calls through a PLT: ours, and those
// from one library into another. Any thread may come here.
#include <dlfcn.h>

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

}  // namespace

extern "C" {

void __sanitizer_malloc_hook(const volatile void *ptr, size_t) {
  if (ptr != nullptr && (t_ignoring > 0 || g_before_main.load(std::memory_order_relaxed)))
    __lsan_ignore_object(const_cast<const void *>(ptr));
}

void g_object_unref(void *object) {
  static std::atomic<void (*)(void *)> own{nullptr};
  ignoring([&] { next(own, "g_object_unref")(object); });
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
