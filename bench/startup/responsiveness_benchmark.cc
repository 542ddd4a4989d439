// Whether the main loop stays served, in three figures:
//   restore rows=N ms=… longest_stall_ms=…   the saved queue's restore in this process (the real
//       play queue over a shown tree view, GConf on the session bus), ms until the view has
//       scrolled to the current row, and the longest main-loop iteration from its start until a
//       second later; median of 5;
//   idle wakeups_per_s=…   the whole program signed in and stopped against the fake service, its
//       threads' voluntary context switches over 30 s (each is a wake-up after sleeping);
//   window-mapped program_ms=… bare_gtk_ms=… ratio=…   exec to the first window's map event,
//       against a bare GTK 2 window (bare_window.cc), 20 runs each, interleaved; medians;
//   first-view-painted program_ms=… ratio=…   exec until the first view's lists were drawn, in
//       the same runs, against the same bare window's map.
// Needs a display; run it with a HOME and session bus of its own (docs/app.md).
#include <gconf/gconf-client.h>
#include <glib/gstdio.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/accounts/account_store.h"
#include "app/core/app_record.h"
#include "app/playlist/playlist.h"
#include "app/renderer/renderer_transport.h"
#include "client/tunelark.h"
#include "tests/app/program/program_world.h"
#include "tests/support/app/app_service.h"
#include "tests/support/icd/icd_process.h"

namespace {

using namespace std::chrono_literals;
using tunelark::test::eventually;

// The list icons and the busy animation, as installed.
const std::pair<std::string, std::string> kIcons = {"TUNELARK_ICON_DIR", TUNELARK_BUILD_ICON_DIR};

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

// Main-loop iterations: the time from one poll's return to the next poll (main thread).
struct LoopWatch {
  GPollFunc poll = nullptr;
  gint64 woke = 0;
  gint64 longest = 0;
};
LoopWatch watch;

gint watched_poll(GPollFD *fds, guint count, gint timeout) {
  gint64 now = g_get_monotonic_time();
  if (watch.woke != 0)
    watch.longest = std::max(watch.longest, now - watch.woke);
  gint result = watch.poll(fds, count, timeout);
  watch.woke = g_get_monotonic_time();
  return result;
}

// Runs the main loop for `ms` milliseconds.
void run_loop(int ms) {
  bool done = false;
  g_timeout_add(
      ms,
      [](gpointer data) -> gboolean {
        *static_cast<bool *>(data) = true;
        return FALSE;
      },
      &done);
  while (!done)
    g_main_context_iteration(nullptr, TRUE);
}

std::string saved_queue(int rows, int current) {
  std::string text = std::to_string(current);
  for (int n = 0; n < rows; n++)
    text += "\n72\nA track of the restored queue " + std::to_string(n) + "\nTra." + std::to_string(n);
  return text;
}

// The play queue of the program over a tree view in a shown window, signed in as one account.
class QueueWorld {
 public:
  QueueWorld() {
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window_), 800, 480);
    widgets_.playlist_view = gtk_tree_view_new();
    gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(widgets_.playlist_view), FALSE);
    GtkWidget *scrolled = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_container_add(GTK_CONTAINER(scrolled), widgets_.playlist_view);
    gtk_container_add(GTK_CONTAINER(window_), scrolled);
    playlist_model_create(&widgets_);
    gtk_widget_show_all(window_);
    renderer_transport_start(&widgets_);
    renderer_transport_pause();
    widgets_.gconf = gconf_client_get_default();
    widgets_.tunelark = service_.client();
    {
      std::lock_guard lock(service_.client()->member_mutex);
      service_.client()->logon = "alice";
    }
    account_store_set_active(widgets_.gconf, "alice-100");
    run_loop(300);
  }
  ~QueueWorld() {
    renderer_transport_stop();
    playlist_model_free(&widgets_);
    gtk_widget_destroy(window_);
    g_object_unref(widgets_.gconf);
    g_free(widgets_.account_key);
  }

  // One restore of `rows` rows: {ms, longest stall ms}.
  std::pair<double, double> restore(int rows) {
    gconf_client_set_string(widgets_.gconf, "/apps/extras/tunelark/accounts/alice-100/playlist_content",
                            saved_queue(rows, rows / 2).c_str(), nullptr);
    playlist_clear_later(&widgets_);
    run_loop(300);
    gint64 start = 0;
    gint64 done = 0;
    struct Run {
      QueueWorld *world;
      gint64 *start, *done;
    } run{this, &start, &done};
    g_idle_add(
        [](gpointer data) -> gboolean {
          auto *r = static_cast<Run *>(data);
          *r->start = g_get_monotonic_time();
          playlist_load(&r->world->widgets_);
          // Done once the view has scrolled to the current row (an idle the restore added).
          g_idle_add(
              [](gpointer data) -> gboolean {
                *static_cast<gint64 *>(data) = g_get_monotonic_time();
                return FALSE;
              },
              r->done);
          return FALSE;
        },
        &run);
    watch.longest = 0;
    while (done == 0)
      g_main_context_iteration(nullptr, TRUE);
    run_loop(1000);  // the view takes in the rows
    return {double(done - start) / 1000.0, double(watch.longest) / 1000.0};
  }

 private:
  GtkWidget *window_;
  AppWidgets widgets_;
  tunelark::test::AppTestService service_;
};

void restore_figures() {
  watch.poll = g_main_context_get_poll_func(nullptr);
  g_main_context_set_poll_func(nullptr, watched_poll);
  QueueWorld world;
  for (int rows : {1000, 5000, 20000}) {
    std::vector<double> ms, stalls;
    for (int run = 0; run < 5; run++) {
      auto [took, stall] = world.restore(rows);
      ms.push_back(took);
      stalls.push_back(stall);
    }
    std::printf("restore rows=%d ms=%.1f longest_stall_ms=%.1f\n", rows, median(ms), median(stalls));
    std::fflush(stdout);
  }
  g_main_context_set_poll_func(nullptr, watch.poll);
}

// Voluntary context switches of all threads of `pid`.
long long wakeups(GPid pid) {
  long long total = 0;
  std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  GDir *dir = g_dir_open(tasks.c_str(), 0, nullptr);
  if (dir == nullptr)
    return -1;
  while (const char *task = g_dir_read_name(dir)) {
    std::ifstream status(tasks + "/" + task + "/status");
    std::string line;
    while (std::getline(status, line))
      if (line.starts_with("voluntary_ctxt_switches:"))
        total += std::stoll(line.substr(24));
  }
  g_dir_close(dir);
  return total;
}

bool idle_figure() {
  tunelark::test::ProgramWorld world;
  tunelark::test::IcdProcess icd({.connected = true});
  world.prepare_service(600.0);
  world.start_peers();
  // Without the window probe, whose own timer would wake the program.
  world.start({{"GTK_MODULES", ""}, kIcons});
  // Signed in: the saved queue was restored and the applet told of its item.
  if (!eventually([&] { return !world.applet().received("metadata").empty(); }, 60s)) {
    std::fprintf(stderr, "the program did not sign in\n");
    return false;
  }
  std::this_thread::sleep_for(5s);
  long long before = wakeups(world.pid());
  std::this_thread::sleep_for(30s);
  long long after = wakeups(world.pid());
  if (before < 0 || !world.name_owned()) {
    std::fprintf(stderr, "the program ended\n");
    return false;
  }
  std::printf("idle wakeups_per_s=%.2f\n", double(after - before) / 30.0);
  std::fflush(stdout);
  world.wait_exit(0ms);
  return true;
}

// Exec to the bare window's map event (the probe's report), in ms; -1 when it did not come.
double bare_window_ms(const std::string &report) {
  g_remove(report.c_str());
  gchar **env = g_get_environ();
  env = g_environ_setenv(env, "GTK_MODULES", TUNELARK_WINDOW_PROBE, TRUE);
  env = g_environ_setenv(env, "TUNELARK_PROBE_REPORT", report.c_str(), TRUE);
  const char *argv[] = {TUNELARK_BARE_WINDOW, nullptr};
  GPid pid = 0;
  gint64 exec = g_get_real_time();
  bool started = g_spawn_async(nullptr, const_cast<char **>(argv), env, G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr,
                               &pid, nullptr);
  g_strfreev(env);
  if (!started)
    return -1;
  gint64 mapped = 0;
  eventually(
      [&] {
        gchar *text = nullptr;
        if (g_file_get_contents(report.c_str(), &text, nullptr, nullptr) && g_str_has_prefix(text, "mapped "))
          mapped = g_ascii_strtoll(text + 7, nullptr, 10);
        g_free(text);
        return mapped != 0;
      },
      30s);
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  g_spawn_close_pid(pid);
  return mapped != 0 ? double(mapped - exec) / 1000.0 : -1;
}

// Start-up times vary with what else the machine does: enough runs for a steady median.
constexpr int kWindowRuns = 20;

bool window_figure() {
  tunelark::test::ProgramWorld world;
  // No network: each start does the same work up to its window.
  tunelark::test::IcdProcess icd({.connected = false});
  world.prepare_service();
  world.start_peers();
  std::string report = world.directory() + "/bare-report";
  std::vector<double> program, painted, bare;
  for (int run = 0; run < kWindowRuns; run++) {
    world.clear_report();
    gint64 exec = g_get_real_time();
    world.start({kIcons});
    if (!eventually([&] { return world.mapped_at() != 0; }, 30s)) {
      std::fprintf(stderr, "the window did not appear\n");
      return false;
    }
    program.push_back(double(world.mapped_at() - exec) / 1000.0);
    if (!eventually([&] { return world.painted_at() != 0; }, 30s)) {
      std::fprintf(stderr, "the first view was not drawn\n");
      return false;
    }
    painted.push_back(double(world.painted_at() - exec) / 1000.0);
    world.wait_exit(0ms);
    double ms = bare_window_ms(report);
    if (ms < 0) {
      std::fprintf(stderr, "the bare window did not appear\n");
      return false;
    }
    bare.push_back(ms);
  }
  double program_ms = median(program), bare_ms = median(bare);
  std::printf("window-mapped program_ms=%.1f bare_gtk_ms=%.1f ratio=%.2f\n", program_ms, bare_ms,
              program_ms / bare_ms);
  std::printf("first-view-painted program_ms=%.1f ratio=%.2f\n", median(painted), median(painted) / bare_ms);
  std::fflush(stdout);
  return true;
}

}  // namespace

int main(int argc, char **argv) {
  try {
    gtk_init(&argc, &argv);
    // Arguments name the figures to measure (restore, window, idle); none: all.
    auto wanted = [&](const char *figure) {
      if (argc < 2)
        return true;
      for (int i = 1; i < argc; i++)
        if (g_str_equal(argv[i], figure))
          return true;
      return false;
    };
    bool ok = true;
    if (wanted("restore"))
      restore_figures();
    if (wanted("window"))
      ok = window_figure() && ok;
    if (wanted("idle"))
      ok = idle_figure() && ok;
    return ok ? 0 : 1;
  } catch (const std::exception &error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
}
