// The X server of a test program's own: it takes connections, and it ends with the program that
// started it, whether that program ends by itself or is killed (a ctest time-out) with no chance
// to clean up.
#include <glib.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "tests/ui/harness/own_display.h"

// After GoogleTest: Xlib defines macros (None, Bool) that its headers use as names.
#include <X11/Xlib.h>

namespace {

// The first child process of `pid`; 0 when it has none.
pid_t first_child_of(pid_t pid) {
  std::ifstream children("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
  pid_t child = 0;
  children >> child;
  return child;
}

// Whether `pid` has ended (gone, or a zombie that its new parent has yet to reap).
bool ended(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string number, name, state;
  return !(stat >> number >> name >> state) || state == "Z";
}

bool ends_within_10s(pid_t pid) {
  for (int i = 0; i < 500 && !ended(pid); ++i)
    g_usleep(20000);
  return ended(pid);
}

enum class End { exits, is_killed };

class OwnDisplay : public ::testing::TestWithParam<End> {};

TEST_P(OwnDisplay, TakesConnectionsAndEndsWithItsProgram) {
  int told[2], go[2];
  ASSERT_EQ(pipe(told), 0);
  ASSERT_EQ(pipe(go), 0);
  const pid_t program = fork();
  ASSERT_GE(program, 0);
  if (program == 0) {
    // The test program: starts its server, tells its display, and exits when `go` closes.
    prctl(PR_SET_PDEATHSIG, SIGKILL);  // gone with this test if it fails half-way
    close(told[0]);
    close(go[1]);
    const std::string display = gtk_test::start_own_display() + "\n";
    if (write(told[1], display.data(), display.size()) < 0)
      _exit(3);
    char c = 0;
    while (read(go[0], &c, 1) > 0) {
    }
    _exit(0);
  }
  close(told[1]);
  close(go[0]);
  std::string display;
  char c = 0;
  while (read(told[0], &c, 1) == 1 && c != '\n')
    display += c;
  close(told[0]);
  ASSERT_EQ(display.rfind(':', 0), 0u) << "no display: '" << display << "'";
  const pid_t server = first_child_of(program);
  ASSERT_GT(server, 0);

  Display *connection = XOpenDisplay(display.c_str());
  ASSERT_NE(connection, nullptr) << display;
  EXPECT_EQ(DisplayWidth(connection, 0), 800);
  EXPECT_EQ(DisplayHeight(connection, 0), 480);
  EXPECT_EQ(DefaultDepth(connection, 0), 24);
  XCloseDisplay(connection);

  if (GetParam() == End::is_killed)
    kill(program, SIGKILL);
  close(go[1]);
  int status = 0;
  ASSERT_EQ(waitpid(program, &status, 0), program);
  EXPECT_TRUE(ends_within_10s(server)) << "the X server of " << display << " outlived its program";
}

INSTANTIATE_TEST_SUITE_P(Ends, OwnDisplay, ::testing::Values(End::exits, End::is_killed),
                         [](const ::testing::TestParamInfo<End> &info) {
                           return info.param == End::exits ? std::string("Exits") : std::string("IsKilled");
                         });

}  // namespace
