// A name service that never answers for the names under kUnansweredDomain, in place of the C
// library's getaddrinfo, which may also answer one name late and one name with an address of the
// test's choice: linked into a test program (tunelark_unanswered_names),
// or preloaded into the whole program (tunelark_unanswered_names_preload, with ASAN_OPTIONS verify_asan_link_order=0).
// Every other name goes to the C library. Any thread.
#pragma once

#include <chrono>
#include <string>

namespace tunelark::test {

inline constexpr char kUnansweredDomain[] = "unanswered.invalid";

// When set in the environment, the file that each question held appends a line to (the name), so
// that a test can see a question held in another process.
inline constexpr char kUnansweredNoteVariable[] = "TUNELARK_TEST_UNANSWERED_NOTE";

// How many questions are held now.
int unanswered_questions_held();
// Answers every question held now with 127.0.0.1; later ones are held again, so that a test
// that runs again in the same process finds the name service as it first did.
void answer_unanswered_names();

// Answers the questions about `name` as the C library does, but each only `delay` after it was
// asked, as a name service does whose first server drops queries (the C library waits 5 s, then
// asks the next); questions about it are counted from now on. An empty name: none.
void delay_name(const std::string &name, std::chrono::milliseconds delay);
// How many questions about that name were asked since delay_name.
int delayed_questions();

// Answers the questions about `name` with `address` (numeric), as a name service does that
// knows it, from now on: a test may make a name up, or move it to another address. An empty
// address: the C library answers again.
void answer_name(const std::string &name, const std::string &address);

}  // namespace tunelark::test
