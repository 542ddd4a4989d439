// A shared library opened by its soname on first use instead of being linked: libraries that
// only late, rare work needs (and that pull many others in) then cost nothing at start-up.
#pragma once

#include <mutex>

namespace tunelark::app {

class LazyLibrary {
 public:
  // `soname` is the name dlopen looks for (for example "libcurl.so.4"); it must outlive the object.
  explicit constexpr LazyLibrary(const char *soname) : soname_(soname) {}
  LazyLibrary(const LazyLibrary &) = delete;
  LazyLibrary &operator=(const LazyLibrary &) = delete;

  // Points `address` at the library's function or variable `name` (opening the library on the
  // first call) and returns true; false and nullptr when the library cannot be opened (logged
  // once) or has no such symbol (logged at each call: look each name up once). Any thread.
  template <typename Symbol>
  bool bind(Symbol *&address, const char *name) {
    address = reinterpret_cast<Symbol *>(symbol(name));
    return address != nullptr;
  }

 private:
  void *symbol(const char *name);

  const char *soname_;
  std::once_flag opened_;
  // Written once under `opened_`, read only after it; never closed, so bound functions stay valid.
  void *handle_ = nullptr;
};

// The table of functions `Table` bound from `soname` by `bind` (which also runs the library's own
// initialisation) on the first call; nullptr when `bind` failed. Any thread: the first caller
// binds, the others wait. One `Table` type per library.
template <typename Table>
const Table *bound_once(const char *soname, bool (*bind)(LazyLibrary &, Table &)) {
  static LazyLibrary library(soname);
  static Table table;  // written by `bind` alone, under the initialisation of `found`; read-only after
  static const bool found = bind(library, table);
  return found ? &table : nullptr;
}

}  // namespace tunelark::app
