#pragma once

#include <gtk/gtk.h>

#include <string>
#include <vector>

// Banners of the platform's application framework: short information notices that close by
// themselves, and a progress banner with a bar. Each is a real popup window near the top of the
// screen; everything shown is also written to a log that tests read.

#define HILDON_TYPE_BANNER (hildon_banner_get_type())
#define HILDON_BANNER(obj) (G_TYPE_CHECK_INSTANCE_CAST((obj), HILDON_TYPE_BANNER, HildonBanner))
#define HILDON_IS_BANNER(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), HILDON_TYPE_BANNER))

struct HildonBanner {
  GtkWindow parent;
  GtkWidget *label;     // the banner's text
  GtkWidget *progress;  // the bar of a progress banner, NULL for an information banner
  guint timeout;        // closes an information banner, 0 when none
  gint serial;          // number of the banner in the log
};

struct HildonBannerClass {
  GtkWindowClass parent_class;
};

GType hildon_banner_get_type();

// Shows `text` for a few seconds over the window holding `widget` (NULL: no owner). The icon
// name is ignored. Returns the banner, which destroys itself.
GtkWidget *hildon_banner_show_information(GtkWidget *widget, const gchar *icon_name, const gchar *text);

// Shows a banner with `text` and a progress bar over the window holding `widget` (NULL: no
// owner). `bar` must be NULL: the banner makes its own. The caller destroys the banner.
GtkWidget *hildon_banner_show_progress(GtkWidget *widget, GtkProgressBar *bar, const gchar *text);

// Moves a progress banner's bar to `fraction` (0.0 to 1.0).
void hildon_banner_set_fraction(HildonBanner *banner, gdouble fraction);

// Test hooks.

// What happened to a banner.
enum class HildonBannerEvent { information, progress, fraction, closed };

// One line of the banner log.
struct HildonBannerLogEntry {
  HildonBannerEvent event;
  int banner;        // serial number of the banner
  std::string text;  // the banner's text
  GtkWidget *owner;  // the widget passed when it was shown (compare only)
  double fraction;   // for fraction events
};

// Everything shown since the last clear, in order.
std::vector<HildonBannerLogEntry> hildon_banner_log();
void hildon_banner_log_clear();

// The banners on screen now, oldest first.
std::vector<GtkWidget *> hildon_banner_open();

// How long information banners stay (3000 ms unless a test shortens it).
void hildon_banner_set_information_timeout(guint ms);
