// Runs a function when its scope ends, however it ends: a failed ASSERT returns from the test at
// once, and a thread of the test that waits for something the test would have done next must
// still get it before it is joined (a joinable std::thread destroyed ends the whole process).
#pragma once

#include <utility>

namespace tunelark::test {

template <class Done>
class ScopeEnd {
 public:
  explicit ScopeEnd(Done done) : done_(std::move(done)) {}
  ~ScopeEnd() { done_(); }
  ScopeEnd(const ScopeEnd &) = delete;
  ScopeEnd &operator=(const ScopeEnd &) = delete;

 private:
  Done done_;
};

}  // namespace tunelark::test
