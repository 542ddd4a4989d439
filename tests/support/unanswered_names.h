// A name service that never answers for the names under kUnansweredDomain, in place of the C
// library's getaddrinfo, which may also answer one name late, one name with addresses of the
// test's choice, one name with an error and leave one name's IPv6 questions unanswered
// (UnansweredIpv6): linked into a test program (tunelark_unanswered_names), or preloaded into the
// whole program (tunelark_unanswered_names_preload, with ASAN_OPTIONS verify_asan_link_order=0).
// Every other name goes to the C library. Any thread.
#pragma once

#include <sys/socket.h>

#include <chrono>
#include <string>
#include <vector>

namespace tunelark::test {

inline constexpr char kUnansweredDomain[] = "unanswered.invalid";

// When set in the environment, the file that each question held appends a line to (the name), so
// that a test can see a question held in another process.
inline constexpr char kUnansweredNoteVariable[] = "TUNELARK_TEST_UNANSWERED_NOTE";

// How many questions are held now.
int unanswered_questions_held();
// Answers every question held now with 127.0.0.1 (one UnansweredIpv6 holds as it says); later
// ones are held again, so that a test that runs
// again in the same process finds the name service as it first did.
void answer_unanswered_names();

// Leaves the questions for the IPv6 addresses of `name` unanswered while it lives, as on a
// network whose name service or router drops AAAA questions: a question for IPv6 alone, or for
// both families (the C library waits for both answers), is held like those of kUnansweredDomain
// (counted by unanswered_questions_held); a question for IPv4 alone is answered at once. At its
// end the questions held are answered as the C library does once it gives up on the AAAA answer,
// a temporary failure (EAI_AGAIN) for IPv6 alone and the IPv4 addresses alone for both, and it
// waits until none is held. One at a time.
class UnansweredIpv6 {
 public:
  explicit UnansweredIpv6(const std::string &name);
  ~UnansweredIpv6();
  UnansweredIpv6(const UnansweredIpv6 &) = delete;
  UnansweredIpv6 &operator=(const UnansweredIpv6 &) = delete;
};

// Answers the questions about `name` as the C library does, but each only `delay` after it was
// asked, as a name service does whose first server drops queries (the C library waits 5 s, then
// asks the next); questions about it are counted from now on. `family` AF_INET or AF_INET6:
// only the questions for that family alone are late, as when one answer comes from farther
// away. An empty name: none.
void delay_name(const std::string &name, std::chrono::milliseconds delay, int family = AF_UNSPEC);
// How many questions about that name were asked since delay_name.
int delayed_questions();

// Answers the questions about `name` with `error`, a getaddrinfo error, from now on, as a name
// service does that fails them (EAI_AGAIN: a server failure) or knows no such name (EAI_NONAME).
// `family` AF_INET or AF_INET6: only the questions for that family alone fail. An empty name:
// none.
void fail_name(const std::string &name, int error, int family = AF_UNSPEC);

// Answers the questions about `name` with `address` (numeric), as a name service does that
// knows it, from now on: a test may make a name up, or move it to another address. An empty
// address: the C library answers again.
void answer_name(const std::string &name, const std::string &address);
// The same with several addresses, in their order: a question for one family gets those of it
// (none: the C library's answer for a numeric address of the other family).
void answer_name(const std::string &name, const std::vector<std::string> &addresses);

}  // namespace tunelark::test
