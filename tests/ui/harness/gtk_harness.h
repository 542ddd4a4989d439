#pragma once

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

// Test harness of the GTK test programs. Linking it registers a test environment that starts an
// X server of the process's own (own_display.h), initialises GDK's thread lock and GTK on it, and
// holds the GDK lock for the test body as GTK's main thread does; the helpers release it while the
// main loop runs.
namespace gtk_test {

// A colour as the screen shows it.
struct Rgb {
  int r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb &, const Rgb &) = default;
  friend std::ostream &operator<<(std::ostream &out, const Rgb &c) {
    return out << "rgb(" << c.r << ", " << c.g << ", " << c.b << ")";
  }
};

// Whether two colours differ by at most `tolerance` in each channel (antialiased text).
inline bool close_to(const Rgb &a, const Rgb &b, int tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// A colour of a generated image.
struct Rgba {
  int r = 0, g = 0, b = 0, a = 255;
  Rgb rgb() const { return {r, g, b}; }
};

// Runs the main loop until nothing is pending, without the GDK lock.
void spin();

// Runs the main loop until `done` holds or `timeout_ms` pass (a guard against hangs, which a
// loaded machine stretches: hang_guard.h); returns whether it held.
bool spin_until(const std::function<bool()> &done, int timeout_ms = 10000);

// Lets the X server and the toolkit catch up: pending requests, events and redraws.
void settle();

// The colour of window pixel (x, y); the root window when `window` is NULL.
Rgb pixel_at(GdkWindow *window, int x, int y);

// The contents of a window at one moment, read in one request, for probes over many pixels.
class Snapshot {
 public:
  explicit Snapshot(GdkWindow *window);
  ~Snapshot();
  Snapshot(const Snapshot &) = delete;
  Snapshot &operator=(const Snapshot &) = delete;

  Rgb at(int x, int y) const;
  // Leftmost column in rows top..bottom - 1 holding `colour` give or take `tolerance`; -1 if none.
  int leftmost(Rgb colour, int top, int bottom, int tolerance = 0) const;

 private:
  GdkPixbuf *pixels_ = nullptr;
};

// A toplevel window at (0, 0) holding `child` at (x, y) in a GtkFixed, shown and settled, with
// the pointer parked outside it.
GtkWidget *show_in_window(GtkWidget *child, int width, int height, int x = 0, int y = 0);

// Synthetic events, delivered through the toolkit's event dispatch.
void send_button(GtkWidget *widget, GdkEventType type, double x, double y, guint button = 1);
void send_crossing(GtkWidget *widget, GdkEventType type);
void send_focus(GtkWidget *toplevel, bool in);

// Real pointer input through the XTest extension; positions are in the widget's window.
void pointer_move(GtkWidget *widget, int x, int y);
void pointer_button(guint button, bool down);
// Closes `window` as the window manager does (a delete event, under the GDK lock as GDK's own
// dispatch gives it) from inside gtk_main, and runs gtk_main until a handler ends it; false when
// it was still running after 10 s.
bool close_in_main_loop(GtkWidget *window);

// Presses and releases the key of `keyval` through XTest, to the window that has the keyboard
// focus; a keysym that no key carries (XF86Phone) is first given a spare keycode.
void key_tap(guint keyval);
// The same with the pointer moved into `window` first (the window under the pointer has the
// keyboard focus).
void key_tap(GtkWidget *window, guint keyval);
// Moves the pointer to the screen's bottom-right corner, away from the test windows (which would
// otherwise take the keyboard focus from it).
void pointer_park();

// Saves a window's contents as a PNG under the build folder's artifacts/, returning the path;
// NULL saves the whole screen (popups and dialogs over the window included).
std::string save_screenshot(GtkWidget *window, const std::string &name);

// Milliseconds from now until a pending main-loop source is due (rounded up).
gint64 source_due_in_ms(guint id);

// Writes a PNG of width x height whose pixels come from `paint`; with `alpha` false the image has
// no alpha channel.
void write_png(const std::string &path, int width, int height, const std::function<Rgba(int, int)> &paint,
               bool alpha = true);

// `image` encoded by GdkPixbuf's saver for `type` ("png", "jpeg", "bmp"); takes the image's
// reference. Empty when the saver fails.
std::string encode_image(GdkPixbuf *image, const char *type = "png");

// A temporary skin directory, made the program's skin directory while it lives.
class SkinDir {
 public:
  SkinDir();
  ~SkinDir();
  SkinDir(const SkinDir &) = delete;
  SkinDir &operator=(const SkinDir &) = delete;

  // Full path of the skin `name` in this directory.
  std::string path(const std::string &name) const;
  // Adds a flat-colour RGBA image.
  std::string add(const std::string &name, int width, int height, Rgba colour);
  // Adds a flat-colour image without alpha channel.
  std::string add_opaque(const std::string &name, int width, int height, Rgb colour);
  // Adds an image painted pixel by pixel.
  std::string add(const std::string &name, int width, int height, const std::function<Rgba(int, int)> &paint);

 private:
  std::string dir_;
};

// Base of GTK tests: destroys and frees the widgets that a test made through `keep`.
class GtkTest : public ::testing::Test {
 protected:
  void TearDown() override;
  // Destroys `widget` when the test ends and frees it, whether or not it was put in a container.
  // What refers to it must be gone by then.
  GtkWidget *keep(GtkWidget *widget);

 private:
  std::vector<GtkWidget *> kept_;
};

}  // namespace gtk_test
