// Opening a library on first use with dlopen.
#include "app/core/lazy_library.h"

#include <dlfcn.h>
#include <glib.h>

namespace tunelark::app {

void *LazyLibrary::symbol(const char *name) {
  std::call_once(opened_, [this] {
    // Local: the library's names never replace the program's own; now: a missing function
    // shows here, not at some later call.
    handle_ = dlopen(soname_, RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
      const char *error = dlerror();
      g_warning("Could not open %s: %s", soname_, error != nullptr ? error : "not found");
    }
  });
  if (handle_ == nullptr)
    return nullptr;
  void *address = dlsym(handle_, name);
  if (address == nullptr)
    g_warning("%s has no symbol %s", soname_, name);
  return address;
}

}  // namespace tunelark::app
