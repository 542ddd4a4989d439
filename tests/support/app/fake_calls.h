// What the recording fakes of the application's modules (tests/support/app/fakes, one library
// `<module library>_fake` each) were asked, for tests that link a fake instead of a module.
// Every call is recorded as "name(arg, arg)" in arrival order, from any thread.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tunelark::test {

// Records a call, then runs the hook set for `name`, if any (on the caller's thread).
void fake_record(std::string_view name, const std::vector<std::string> &args = {});

// Every call recorded so far, and those whose name is `name`.
std::vector<std::string> fake_calls();
std::vector<std::string> fake_calls_named(std::string_view name);
// Forgets the calls, hooks and results.
void fake_reset();
// Waits until a call whose text is `call` ("playctl_stop()") has been recorded.
bool fake_wait_for(std::string_view call, std::chrono::milliseconds timeout = std::chrono::seconds(5));

// Runs `hook` inside each later call of `name` (for instance to hold the caller); empty removes it.
void fake_set_hook(std::string_view name, std::function<void()> hook);
// The value the fake `name` returns (each fake has its own default).
void fake_set_result(std::string_view name, int value);
int fake_result(std::string_view name, int fallback);

// Argument texts: NULL reads "NULL".
std::string fake_text(const char *text);

}  // namespace tunelark::test
