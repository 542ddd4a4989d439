/*
 * Queues notices and progress updates as heap-allocated requests that idle callbacks show on the
 * main loop, so posting threads touch no widget. Each idle callback frees its request and takes
 * the GDK lock, which GLib does not hold for it. A progress update creates, moves or removes the
 * single banner and restarts or cancels its hide timer. When that timer fires, it posts a removal
 * through the same queue.
 */
#include "ui/banner.h"

#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "platform/hildon/hildon_banner.h"

namespace {

// A progress update on its way from the posting thread to the main loop.
struct ProgressRequest {
  double fraction;
  std::optional<std::string> text;
};

// Adapts g_source_remove, which returns a gboolean, to the void function BannerClock holds.
void remove_main_loop_source(guint id) {
  g_source_remove(id);
}

const BannerClock main_loop_clock = {g_timeout_add, remove_main_loop_source};

// Module state; the widget and the timer are touched on the main thread only.
GtkWidget *parent_window = nullptr;
std::atomic<bool> suppressed{false};
HildonBanner *progress_banner = nullptr;
std::atomic<gint> progress_shown{0};
guint auto_hide_timer = 0;
const BannerClock *timer_clock = &main_loop_clock;

void cancel_auto_hide() {
  if (auto_hide_timer != 0) {
    timer_clock->remove(auto_hide_timer);
    auto_hide_timer = 0;
  }
}

gboolean auto_hide(gpointer) {
  // Returning FALSE ends this timer, so its id is forgotten first; cancel_auto_hide must not
  // remove a finished source.
  auto_hide_timer = 0;
  banner_show_progress(-1.0, nullptr);
  return FALSE;
}

// The banner went away, whoever destroyed it.
void on_progress_destroyed() {
  progress_banner = nullptr;
  progress_shown = 0;
}

gboolean show_information_idle(gpointer data) {
  std::unique_ptr<std::string> text(static_cast<std::string *>(data));
  gdk_threads_enter();
  hildon_banner_show_information(parent_window, nullptr, text->c_str());
  gdk_threads_leave();
  return FALSE;
}

gboolean show_progress_idle(gpointer data) {
  std::unique_ptr<ProgressRequest> request(static_cast<ProgressRequest *>(data));
  gdk_threads_enter();
  // Written so that a fraction that is not a number (0 / 0) removes the banner too.
  bool in_range = request->fraction >= 0.0 && request->fraction <= 1.0;
  // Suppression is read when the request runs, so an update queued before it was set removes the
  // banner too.
  if (suppressed || !in_range) {
    cancel_auto_hide();
    // The "destroy" handler resets progress_banner and progress_shown.
    if (progress_banner != nullptr)
      gtk_widget_destroy(GTK_WIDGET(progress_banner));
  } else {
    if (progress_banner == nullptr) {
      const char *text = request->text ? request->text->c_str() : nullptr;
      progress_banner = HILDON_BANNER(hildon_banner_show_progress(parent_window, nullptr, text));
      g_signal_connect(progress_banner, "destroy", G_CALLBACK(on_progress_destroyed), nullptr);
      progress_shown = 1;
    }
    hildon_banner_set_fraction(progress_banner, request->fraction);
    cancel_auto_hide();
    // Each update starts the wait afresh: 0.4 gets 10000 ms, 1.0 gets 500 ms.
    guint delay = request->fraction < 1.0 ? banner_progress_hide_ms : banner_progress_done_ms;
    auto_hide_timer = timer_clock->add(delay, auto_hide, nullptr);
  }
  gdk_threads_leave();
  return FALSE;
}

}  // namespace

void banner_set_parent_window(GtkWidget *window) {
  // Forgotten when destroyed: a notice still queued then must not reach the dead window.
  if (parent_window != nullptr)
    g_signal_handlers_disconnect_by_func(parent_window, reinterpret_cast<gpointer>(gtk_widget_destroyed),
                                         &parent_window);
  parent_window = window;
  if (parent_window != nullptr)
    g_signal_connect(parent_window, "destroy", G_CALLBACK(gtk_widget_destroyed), &parent_window);
}

void banner_show_information(const gchar *text) {
  // Checked only when posting; a notice already queued still shows.
  if (suppressed || text == nullptr)
    return;
  g_idle_add(show_information_idle, new std::string(text));
}

void banner_show_progress(gdouble fraction, const gchar *text) {
  auto *request = new ProgressRequest{fraction, std::nullopt};
  if (text != nullptr)
    request->text = text;
  g_idle_add(show_progress_idle, request);
}

void banner_set_suppressed(gboolean value) {
  suppressed = value != FALSE;
}

gint banner_progress_is_shown() {
  return progress_shown;
}

// Switch clocks with no hide timer pending, since cancel_auto_hide removes the id through
// whichever clock is installed then.
void banner_set_clock(const BannerClock *new_clock) {
  timer_clock = new_clock != nullptr ? new_clock : &main_loop_clock;
}
