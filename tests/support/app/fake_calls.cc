/*
 * Keeps one process-wide log of calls, plus a hook and a result per name, which fakes write to and
 * tests inspect. A fake reports through fake_record, which appends the call, wakes waiting tests
 * and runs the hook; the value to return is looked up separately. One mutex guards all of it, but
 * hooks run outside that lock. The state outlives a single test, so it carries over until
 * fake_reset is called.
 */
#include "tests/support/app/fake_calls.h"

#include <condition_variable>
#include <map>
#include <mutex>

namespace tunelark::test {
namespace {

// Everything below is guarded by `mutex`.
std::mutex mutex;
std::condition_variable recorded;
std::vector<std::pair<std::string, std::string>> calls;  // name, whole text
// The transparent comparator lets find take a string_view without building a std::string first.
std::map<std::string, std::function<void()>, std::less<>> hooks;
std::map<std::string, int, std::less<>> results;

}  // namespace

void fake_record(std::string_view name, const std::vector<std::string> &args) {
  std::string text(name);
  text += "(";
  for (size_t i = 0; i < args.size(); i++) {
    // Arguments "a" and "b" to a call named f give "f(a, b)", and no arguments give "f()". Texts
    // are not quoted or escaped.
    text += (i > 0 ? ", " : "") + args[i];
  }
  text += ")";
  // The hook is copied under the lock and called after it is released, so it may block or call
  // these functions itself without deadlock, and replacing it meanwhile does not destroy the
  // running copy.
  std::function<void()> hook;
  {
    std::lock_guard lock(mutex);
    calls.emplace_back(std::string(name), text);
    if (auto found = hooks.find(name); found != hooks.end()) {
      hook = found->second;
    }
  }
  // Waiters are woken before the hook runs, so a test can see the call while its hook still holds
  // the caller.
  recorded.notify_all();
  if (hook) {
    hook();
  }
}

std::vector<std::string> fake_calls() {
  std::lock_guard lock(mutex);
  std::vector<std::string> texts;
  for (const auto &[name, text] : calls) {
    texts.push_back(text);
  }
  return texts;
}

std::vector<std::string> fake_calls_named(std::string_view name) {
  std::lock_guard lock(mutex);
  std::vector<std::string> texts;
  for (const auto &[call_name, text] : calls) {
    if (call_name == name) {
      texts.push_back(text);
    }
  }
  return texts;
}

void fake_reset() {
  std::lock_guard lock(mutex);
  calls.clear();
  hooks.clear();
  results.clear();
}

bool fake_wait_for(std::string_view call, std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex);
  // The predicate is checked before sleeping, so a matching call recorded earlier returns true at
  // once. Matches are not consumed: waiting for a second identical call needs a count or a reset.
  return recorded.wait_for(lock, timeout, [&] {
    for (const auto &[name, text] : calls) {
      if (text == call) {
        return true;
      }
    }
    return false;
  });
}

void fake_set_hook(std::string_view name, std::function<void()> hook) {
  std::lock_guard lock(mutex);
  if (hook) {
    hooks.insert_or_assign(std::string(name), std::move(hook));
  } else if (auto found = hooks.find(name); found != hooks.end()) {
    hooks.erase(found);
  }
}

void fake_set_result(std::string_view name, int value) {
  std::lock_guard lock(mutex);
  results.insert_or_assign(std::string(name), value);
}

// The fallback comes from the calling fake, so an unset name keeps that fake's own default.
int fake_result(std::string_view name, int fallback) {
  std::lock_guard lock(mutex);
  auto found = results.find(name);
  return found == results.end() ? fallback : found->second;
}

std::string fake_text(const char *text) {
  return text == nullptr ? "NULL" : text;
}

}  // namespace tunelark::test
