// A name service that never answers for the names under kUnansweredDomain, in place of the C
// library's getaddrinfo: linked into a test program (tunelark_unanswered_names), or preloaded into
// the whole program (tunelark_unanswered_names_preload, with ASAN_OPTIONS verify_asan_link_order=0).
// Every other name goes to the C library. Any thread.
#pragma once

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

}  // namespace tunelark::test
