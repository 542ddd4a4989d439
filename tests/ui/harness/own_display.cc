#include "tests/ui/harness/own_display.h"

#include <fcntl.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/support/ends_with_test.h"

namespace gtk_test {
namespace {

// How long the server may take to come up on a loaded machine.
constexpr gint64 kStartTimeoutMs = 30000;

// The display number that Xvfb writes to `fd` (a line) once it accepts connections; -1 when the
// server ends or stays silent first.
int read_display_number(int fd) {
  std::string text;
  const gint64 deadline = g_get_monotonic_time() + kStartTimeoutMs * 1000;
  while (text.find('\n') == std::string::npos) {
    const gint64 left_ms = (deadline - g_get_monotonic_time()) / 1000;
    if (left_ms <= 0)
      return -1;
    pollfd readable{fd, POLLIN, 0};
    const int ready = poll(&readable, 1, static_cast<int>(left_ms));
    if (ready < 0 && errno == EINTR)
      continue;
    if (ready <= 0)
      return -1;
    char buffer[32];
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR)
      continue;
    if (got <= 0)
      return -1;
    text.append(buffer, static_cast<size_t>(got));
  }
  char *end = nullptr;
  const long number = std::strtol(text.c_str(), &end, 10);
  return end != text.c_str() && number >= 0 ? static_cast<int>(number) : -1;
}

// Prints what the server wrote to `log_fd` before it failed.
void print_server_log(int log_fd) {
  lseek(log_fd, 0, SEEK_SET);
  char buffer[4096];
  ssize_t got = 0;
  while ((got = read(log_fd, buffer, sizeof buffer)) > 0)
    std::fwrite(buffer, 1, static_cast<size_t>(got), stderr);
}

}  // namespace

std::string start_own_display() {
  gchar *xvfb = g_find_program_in_path("Xvfb");
  if (xvfb == nullptr) {
    std::fprintf(stderr, "Xvfb is not installed (scripts/setup installs it)\n");
    return {};
  }
  // The server's messages go to an unlinked file, read back only when it fails to start.
  GError *error = nullptr;
  gchar *log_path = nullptr;
  const int log_fd = g_file_open_tmp("tunelark-xvfb-XXXXXX.log", &log_path, &error);
  if (log_fd >= 0) {
    g_unlink(log_path);
    fcntl(log_fd, F_SETFD, FD_CLOEXEC);
  }
  g_free(log_path);
  int ready[2] = {-1, -1};
  if (log_fd < 0 || pipe2(ready, O_CLOEXEC) != 0) {
    std::fprintf(stderr, "cannot start Xvfb: %s\n", error != nullptr ? error->message : std::strerror(errno));
    g_clear_error(&error);
    g_free(xvfb);
    if (log_fd >= 0)
      close(log_fd);
    return {};
  }

  const std::string ready_fd = std::to_string(ready[1]);
  // GTK 2 draws without GL: leaving GLX out spares the server loading Mesa, half its start-up.
  const char *argv[] = {xvfb,        "-displayfd", ready_fd.c_str(), "-screen", "0", "800x480x24",
                        "-nolisten", "tcp",        "-noreset",       "-extension", "GLX", nullptr};
  const gpointer parent = tunelark::test::test_process();
  const pid_t server = fork();
  if (server == 0) {
    // Only async-signal-safe calls from here to exec.
    tunelark::test::end_with_test(parent);
    dup2(log_fd, STDOUT_FILENO);
    dup2(log_fd, STDERR_FILENO);
    fcntl(ready[1], F_SETFD, 0);
    execv(xvfb, const_cast<char *const *>(argv));
    _exit(127);
  }
  const int fork_error = errno;
  g_free(xvfb);
  close(ready[1]);
  const int number = server > 0 ? read_display_number(ready[0]) : -1;
  close(ready[0]);
  if (number < 0) {
    if (server > 0) {
      std::fprintf(stderr, "Xvfb did not start; it said:\n");
      kill(server, SIGKILL);
      waitpid(server, nullptr, 0);
      print_server_log(log_fd);
    } else {
      std::fprintf(stderr, "cannot start Xvfb: %s\n", std::strerror(fork_error));
    }
  }
  close(log_fd);
  return number < 0 ? std::string() : ":" + std::to_string(number);
}

bool use_own_display() {
  const std::string display = start_own_display();
  if (display.empty())
    return false;
  g_setenv("DISPLAY", display.c_str(), TRUE);
  return true;
}

}  // namespace gtk_test
