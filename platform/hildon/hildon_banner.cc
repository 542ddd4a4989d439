/*
 * Shows small popup windows near the top of the screen and records what happens to them in a log.
 * Both show functions build the window through make_banner, which numbers it and adds it to
 * open_banners, then log the showing. An information banner also starts a timer that destroys it;
 * a progress banner stays until something else does. Either way the destroy signal reaches
 * on_destroy, which logs the closing and drops the banner from open_banners.
 */
#include "platform/hildon/hildon_banner.h"

#include <mutex>

G_DEFINE_TYPE(HildonBanner, hildon_banner, GTK_TYPE_WINDOW)

namespace {

// Distance of a banner from the top of the screen.
constexpr int banner_top = 56;
constexpr int banner_border = 12;

// Guards banner_log and next_serial. It is not recursive, so make_banner lets go of it before its
// callers reach log_event.
std::mutex log_mutex;
std::vector<HildonBannerLogEntry> banner_log;
std::vector<GtkWidget *> open_banners;
int next_serial = 1;
guint information_timeout_ms = 3000;

void log_event(HildonBanner *banner, HildonBannerEvent event, GtkWidget *owner, double fraction = 0.0) {
  std::lock_guard lock(log_mutex);
  banner_log.push_back({event, banner->serial, gtk_label_get_text(GTK_LABEL(banner->label)), owner, fraction});
}

// Runs before GTK's own destroy handling removes the children, so log_event can still read the
// label. Zeroing the serial keeps a repeated destroy signal from logging a second closing.
void on_destroy(HildonBanner *banner) {
  if (banner->timeout != 0) {
    g_source_remove(banner->timeout);
    banner->timeout = 0;
  }
  if (banner->serial != 0) {
    log_event(banner, HildonBannerEvent::closed, nullptr);
    banner->serial = 0;
    std::erase(open_banners, GTK_WIDGET(banner));
  }
}

gboolean close_information(gpointer data) {
  HildonBanner *banner = HILDON_BANNER(data);
  // Cleared first, so that on_destroy does not remove the source now running; returning FALSE
  // removes it.
  banner->timeout = 0;
  gdk_threads_enter();
  gtk_widget_destroy(GTK_WIDGET(banner));
  gdk_threads_leave();
  return FALSE;
}

// A popup with the text (and a bar), transient for the owner's window, near the top of the screen.
HildonBanner *make_banner(GtkWidget *owner, const gchar *text, bool with_bar) {
  auto *banner = HILDON_BANNER(g_object_new(HILDON_TYPE_BANNER, "type", GTK_WINDOW_POPUP, nullptr));
  GtkWidget *box = gtk_hbox_new(FALSE, banner_border);
  gtk_container_set_border_width(GTK_CONTAINER(banner), banner_border);
  banner->label = gtk_label_new(text);
  gtk_box_pack_start(GTK_BOX(box), banner->label, TRUE, TRUE, 0);
  if (with_bar) {
    banner->progress = gtk_progress_bar_new();
    gtk_box_pack_start(GTK_BOX(box), banner->progress, FALSE, FALSE, 0);
  }
  gtk_container_add(GTK_CONTAINER(banner), box);
  GtkWidget *toplevel = owner != nullptr ? gtk_widget_get_toplevel(owner) : nullptr;
  if (toplevel != nullptr && GTK_IS_WINDOW(toplevel))
    gtk_window_set_transient_for(GTK_WINDOW(banner), GTK_WINDOW(toplevel));
  g_signal_connect(banner, "destroy", G_CALLBACK(on_destroy), nullptr);
  {
    std::lock_guard lock(log_mutex);
    banner->serial = next_serial++;
  }
  open_banners.push_back(GTK_WIDGET(banner));
  GtkRequisition size;
  gtk_widget_show_all(box);
  // Measured after show_all, since hidden children request no space. On an 800 pixel screen a 300
  // pixel banner starts at x = 250.
  gtk_widget_size_request(GTK_WIDGET(banner), &size);
  gtk_window_move(GTK_WINDOW(banner), (gdk_screen_width() - size.width) / 2, banner_top);
  gtk_widget_show(GTK_WIDGET(banner));
  return banner;
}

}  // namespace

static void hildon_banner_class_init(HildonBannerClass *) {}

static void hildon_banner_init(HildonBanner *) {}

GtkWidget *hildon_banner_show_information(GtkWidget *widget, const gchar *, const gchar *text) {
  HildonBanner *banner = make_banner(widget, text, false);
  log_event(banner, HildonBannerEvent::information, widget);
  banner->timeout = g_timeout_add(information_timeout_ms, close_information, banner);
  return GTK_WIDGET(banner);
}

GtkWidget *hildon_banner_show_progress(GtkWidget *widget, GtkProgressBar *, const gchar *text) {
  HildonBanner *banner = make_banner(widget, text, true);
  log_event(banner, HildonBannerEvent::progress, widget);
  return GTK_WIDGET(banner);
}

void hildon_banner_set_fraction(HildonBanner *banner, gdouble fraction) {
  if (banner == nullptr || banner->progress == nullptr)
    return;
  // The bar is clamped but the log keeps the value passed: 1.2 fills the bar and is logged as 1.2.
  gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(banner->progress), CLAMP(fraction, 0.0, 1.0));
  log_event(banner, HildonBannerEvent::fraction, nullptr, fraction);
}

std::vector<HildonBannerLogEntry> hildon_banner_log() {
  std::lock_guard lock(log_mutex);
  return banner_log;
}

void hildon_banner_log_clear() {
  std::lock_guard lock(log_mutex);
  banner_log.clear();
}

std::vector<GtkWidget *> hildon_banner_open() {
  return open_banners;
}

void hildon_banner_set_information_timeout(guint ms) {
  information_timeout_ms = ms;
}
