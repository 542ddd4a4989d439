/*
 * Starts GTK for the tests and lets them drive widgets, read pixels and make skin images. The main
 * thread holds the GDK lock from the environment's SetUp to its TearDown, and iterate() drops it
 * for each turn of the main loop. Input takes one of two ways: the send_ functions hand a made-up
 * event straight to GTK, while the pointer_ functions and key_tap go through the X server with
 * XTest. Effects may come later than the call, so spin, spin_until and settle run the loop until
 * they can be seen.
 */
#include "tests/ui/harness/gtk_harness.h"

#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>
#include <glib/gstdio.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "tests/ui/harness/hang_guard.h"
#include "tests/ui/harness/own_display.h"

namespace gtk_test {
namespace {

// Sets the toolkit up only when tests run, so that listing them needs no display: on an X server
// of the program's own, which the GTK programs' tests share with nobody.
class GtkEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // The display has to be chosen before gtk_init_check opens it, and gdk_threads_init must come
    // before GTK is initialised. No test can run without a display, so a failure ends the program.
    if (!use_own_display())
      std::exit(1);
    gdk_threads_init();
    if (!gtk_init_check(nullptr, nullptr)) {
      std::fprintf(stderr, "cannot open display %s\n", g_getenv("DISPLAY"));
      std::exit(1);
    }
    gdk_threads_enter();
    pointer_park();
  }

  void TearDown() override { gdk_threads_leave(); }
};

// The call runs during static initialisation, which registers the environment before the tests
// start. GoogleTest owns the object and deletes it.
const auto *const environment = ::testing::AddGlobalTestEnvironment(new GtkEnvironment);

// Iterates the main loop once without blocking, as gtk_main does: without the GDK lock.
bool iterate() {
  // The GDK lock is not recursive: a callback that enters it would hang if this thread still held
  // it.
  gdk_threads_leave();
  bool dispatched = g_main_context_iteration(nullptr, FALSE);
  gdk_threads_enter();
  return dispatched;
}

GdkEvent *event_for(GtkWidget *widget, GdkEventType type) {
  GdkEvent *event = gdk_event_new(type);
  // gdk_event_free drops a reference to the window, so the event needs one of its own. The widget
  // must be realized to have a window.
  event->any.window = GDK_WINDOW(g_object_ref(widget->window));
  event->any.send_event = TRUE;
  return event;
}

void deliver(GdkEvent *event) {
  // Goes past the event queue, so the handlers have run when this returns; spin then does the work
  // they left queued.
  gtk_main_do_event(event);
  gdk_event_free(event);
  spin();
}

Display *x_display() {
  return GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
}

}  // namespace

// Returns once nothing is ready. A timeout that is not yet due is not waited for.
void spin() {
  while (iterate()) {
  }
}

bool spin_until(const std::function<bool()> &done, int timeout_ms) {
  tunelark::test::HangGuard guard{std::chrono::milliseconds(timeout_ms)};
  // The condition is tested before the time limit, so one that already holds succeeds even with no
  // time left. The pause comes only when the loop had nothing to do.
  while (!done()) {
    if (guard.expired())
      return false;
    if (!iterate())
      g_usleep(1000);
  }
  return true;
}

void settle() {
  // One round is not enough: drawing and moving windows sends requests whose answers come back as
  // new events. The short pause gives the X server time to send them.
  for (int round = 0; round < 3; ++round) {
    gdk_flush();
    spin();
    gdk_window_process_all_updates();
    gdk_flush();
    g_usleep(2000);
    spin();
  }
}

Rgb pixel_at(GdkWindow *window, int x, int y) {
  if (window == nullptr)
    window = gdk_get_default_root_window();
  // Reads a single pixel. If that fails, the result is -1 in each channel, which no real colour
  // from 0 to 255 equals.
  GdkPixbuf *pixel = gdk_pixbuf_get_from_drawable(nullptr, window, nullptr, x, y, 0, 0, 1, 1);
  if (pixel == nullptr)
    return {-1, -1, -1};
  const guchar *p = gdk_pixbuf_get_pixels(pixel);
  Rgb colour{p[0], p[1], p[2]};
  g_object_unref(pixel);
  return colour;
}

// Copies the whole window once, so that later calls of at() all see the same moment.
Snapshot::Snapshot(GdkWindow *window) {
  int width = 0, height = 0;
  gdk_drawable_get_size(window, &width, &height);
  pixels_ = gdk_pixbuf_get_from_drawable(nullptr, window, nullptr, 0, 0, 0, 0, width, height);
}

Snapshot::~Snapshot() {
  if (pixels_ != nullptr)
    g_object_unref(pixels_);
}

Rgb Snapshot::at(int x, int y) const {
  if (pixels_ == nullptr || x < 0 || y < 0 || x >= gdk_pixbuf_get_width(pixels_) || y >= gdk_pixbuf_get_height(pixels_))
    return {-1, -1, -1};
  // Rows can be padded, so the stride is used and not width times channels. With 3 channels and a
  // stride of 16, pixel (2, 1) starts at byte 16 + 6 = 22.
  const guchar *p =
      gdk_pixbuf_get_pixels(pixels_) + y * gdk_pixbuf_get_rowstride(pixels_) + x * gdk_pixbuf_get_n_channels(pixels_);
  return {p[0], p[1], p[2]};
}

// Goes column by column, so the first match is the leftmost one. The row at bottom is not
// searched, and -1 means no match.
int Snapshot::leftmost(Rgb colour, int top, int bottom, int tolerance) const {
  if (pixels_ == nullptr)
    return -1;
  for (int x = 0; x < gdk_pixbuf_get_width(pixels_); ++x)
    for (int y = top; y < bottom; ++y)
      if (close_to(at(x, y), colour, tolerance))
        return x;
  return -1;
}

GtkWidget *show_in_window(GtkWidget *child, int width, int height, int x, int y) {
  pointer_park();
  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_move(GTK_WINDOW(window), 0, 0);
  // Leaves room for the offset: a child 100 wide at x = 20 needs a window 120 wide.
  gtk_window_set_default_size(GTK_WINDOW(window), x + width, y + height);
  GtkWidget *fixed = gtk_fixed_new();
  gtk_widget_set_size_request(child, width, height);
  gtk_fixed_put(GTK_FIXED(fixed), child, x, y);
  gtk_container_add(GTK_CONTAINER(window), fixed);
  gtk_widget_show_all(window);
  spin_until([&] { return GTK_WIDGET_MAPPED(window) && child->window != nullptr; });
  settle();
  return window;
}

void send_button(GtkWidget *widget, GdkEventType type, double x, double y, guint button) {
  GdkEvent *event = event_for(widget, type);
  event->button.x = x;
  event->button.y = y;
  event->button.button = button;
  event->button.time = GDK_CURRENT_TIME;
  event->button.device = gdk_device_get_core_pointer();
  deliver(event);
}

void send_crossing(GtkWidget *widget, GdkEventType type) {
  GdkEvent *event = event_for(widget, type);
  event->crossing.mode = GDK_CROSSING_NORMAL;
  // GTK's own buttons ignore crossings marked as inferior, so the detail must be another one.
  event->crossing.detail = GDK_NOTIFY_ANCESTOR;
  deliver(event);
}

void send_focus(GtkWidget *toplevel, bool in) {
  GdkEvent *event = event_for(toplevel, GDK_FOCUS_CHANGE);
  event->focus_change.in = in;
  deliver(event);
}

void pointer_move(GtkWidget *widget, int x, int y) {
  int origin_x = 0, origin_y = 0;
  gdk_window_get_origin(widget->window, &origin_x, &origin_y);
  // XTest wants root window coordinates, hence the added origin. XSync waits until the server has
  // handled the motion, so that settle finds the events it caused.
  XTestFakeMotionEvent(x_display(), -1, origin_x + x, origin_y + y, CurrentTime);
  XSync(x_display(), False);
  settle();
}

void pointer_button(guint button, bool down) {
  XTestFakeButtonEvent(x_display(), button, down ? True : False, CurrentTime);
  XSync(x_display(), False);
  settle();
}

namespace {

// The key that carries `keyval`, mapping it onto a keycode without symbols when none does.
KeyCode keycode_for(guint keyval) {
  Display *display = x_display();
  KeyCode code = XKeysymToKeycode(display, keyval);
  if (code != 0)
    return code;
  int low = 0, high = 0, per_key = 0;
  XDisplayKeycodes(display, &low, &high);
  KeySym *map = XGetKeyboardMapping(display, low, high - low + 1, &per_key);
  // Searches from the highest keycode down for one with no symbols at all. The result stays 0 if
  // none is free, which key_tap reports as a failure.
  for (int key = high; key >= low && code == 0; --key) {
    bool empty = true;
    // The table has per_key symbols for each keycode, starting at low. With low 8 and per_key 4,
    // those of keycode 10 start at index 8.
    for (int i = 0; i < per_key; ++i)
      empty = empty && map[(key - low) * per_key + i] == NoSymbol;
    if (empty)
      code = static_cast<KeyCode>(key);
  }
  XFree(map);
  if (code != 0) {
    KeySym sym = keyval;
    XChangeKeyboardMapping(display, code, 1, &sym, 1);
    XSync(display, False);
    settle();  // the toolkit reads the new mapping before the key arrives
  }
  return code;
}

}  // namespace

// Sends the window a delete event from inside gtk_main and returns whether the loop ended by
// itself. The window's own handling has to quit the loop; otherwise the guard does so after ten
// seconds and the result is false.
bool close_in_main_loop(GtkWidget *window) {
  g_timeout_add(
      50,
      [](gpointer data) -> gboolean {
        // Plain GLib timeouts run without the GDK lock, which gtk_main has released, so it is
        // taken here by hand.
        gdk_threads_enter();
        GdkEvent *event = gdk_event_new(GDK_DELETE);
        event->any.window = GDK_WINDOW(g_object_ref(GTK_WIDGET(data)->window));
        gtk_main_do_event(event);
        gdk_event_free(event);
        gdk_threads_leave();
        return FALSE;
      },
      window);
  bool ended = true;
  guint guard = g_timeout_add(
      10000,
      [](gpointer data) -> gboolean {
        *static_cast<bool *>(data) = false;
        gtk_main_quit();
        return FALSE;
      },
      &ended);
  gtk_main();
  // The guard points at a local variable, so it must not outlive this call. If it has fired,
  // returning FALSE has already removed it.
  if (ended)
    g_source_remove(guard);
  return ended;
}

void key_tap(guint keyval) {
  KeyCode code = keycode_for(keyval);
  ASSERT_NE(code, 0) << "no key for keysym " << keyval;
  XTestFakeKeyEvent(x_display(), code, True, CurrentTime);
  XTestFakeKeyEvent(x_display(), code, False, CurrentTime);
  XSync(x_display(), False);
  settle();
}

void key_tap(GtkWidget *window, guint keyval) {
  // Near the top edge's middle: inside a shaped window, clear of what its body holds.
  pointer_move(window, window->allocation.width / 2, 4);
  key_tap(keyval);
}

void pointer_park() {
  // The last pixel of the screen, such as 799 of 800. Only the server is synced; events caused by
  // the move wait for the next turn of the loop.
  XTestFakeMotionEvent(x_display(), -1, gdk_screen_width() - 1, gdk_screen_height() - 1, CurrentTime);
  XSync(x_display(), False);
}

// A null window means the whole screen. The path is returned even if no picture could be taken.
std::string save_screenshot(GtkWidget *window, const std::string &name) {
  std::filesystem::path dir = TUNELARK_ARTIFACTS_DIR;
  std::filesystem::create_directories(dir);
  std::string path = (dir / name).string();
  GdkWindow *drawable = window != nullptr ? window->window : gdk_get_default_root_window();
  int width = 0, height = 0;
  gdk_drawable_get_size(drawable, &width, &height);
  GdkPixbuf *shot = gdk_pixbuf_get_from_drawable(nullptr, drawable, nullptr, 0, 0, 0, 0, width, height);
  if (shot != nullptr) {
    gdk_pixbuf_save(shot, path.c_str(), "png", nullptr, nullptr);
    g_object_unref(shot);
  }
  return path;
}

gint64 source_due_in_ms(guint id) {
  GSource *source = g_main_context_find_source_by_id(nullptr, id);
  if (source == nullptr)
    return -1;
  gint64 due = g_source_get_ready_time(source) - g_get_monotonic_time();
  // Rounds up, so the time already spent does not show: 499990 microseconds left give 500 ms, not
  // 499.
  return (due + 999) / 1000;
}

// Takes over the caller's reference to the image and drops it, whether or not encoding works. A
// failure gives an empty string.
std::string encode_image(GdkPixbuf *image, const char *type) {
  gchar *buffer = nullptr;
  gsize size = 0;
  bool saved = gdk_pixbuf_save_to_buffer(image, &buffer, &size, type, nullptr, nullptr);
  g_object_unref(image);
  std::string bytes = saved ? std::string(buffer, size) : std::string();
  g_free(buffer);
  return bytes;
}

void write_png(const std::string &path, int width, int height, const std::function<Rgba(int, int)> &paint, bool alpha) {
  GdkPixbuf *image = gdk_pixbuf_new(GDK_COLORSPACE_RGB, alpha, 8, width, height);
  int channels = alpha ? 4 : 3;
  guchar *pixels = gdk_pixbuf_get_pixels(image);
  int stride = gdk_pixbuf_get_rowstride(image);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      Rgba c = paint(x, y);
      // Without alpha a pixel is 3 bytes, so a fourth write would land in the next pixel; the
      // painted alpha is then dropped.
      guchar *p = pixels + y * stride + x * channels;
      p[0] = c.r;
      p[1] = c.g;
      p[2] = c.b;
      if (alpha)
        p[3] = c.a;
    }
  }
  gdk_pixbuf_save(image, path.c_str(), "png", nullptr, nullptr);
  g_object_unref(image);
}

SkinDir::SkinDir() {
  gchar *dir = g_dir_make_tmp("tunelark-skin-XXXXXX", nullptr);
  dir_ = dir;
  g_free(dir);
  // The variable holds for the whole process, so a second SkinDir alive at the same time would
  // replace this one, and whichever goes first unsets it for both.
  g_setenv("TUNELARK_SKIN_DIR", dir_.c_str(), TRUE);
}

SkinDir::~SkinDir() {
  g_unsetenv("TUNELARK_SKIN_DIR");
  std::error_code ignored;
  // The overload with an error code reports a failure without throwing, which a destructor must
  // not do.
  std::filesystem::remove_all(dir_, ignored);
}

std::string SkinDir::path(const std::string &name) const {
  return dir_ + "/" + name;
}

std::string SkinDir::add(const std::string &name, int width, int height, Rgba colour) {
  return add(name, width, height, [colour](int, int) { return colour; });
}

std::string SkinDir::add_opaque(const std::string &name, int width, int height, Rgb colour) {
  std::string file = path(name);
  write_png(
      file, width, height,
      [colour](int, int) {
        return Rgba{colour.r, colour.g, colour.b};
      },
      false);
  return file;
}

std::string SkinDir::add(const std::string &name, int width, int height, const std::function<Rgba(int, int)> &paint) {
  std::string file = path(name);
  write_png(file, width, height, paint);
  return file;
}

void GtkTest::TearDown() {
  for (GtkWidget *widget : kept_) {
    // The reference taken by keep makes the pointer valid here even if the test has already
    // destroyed the widget.
    gtk_widget_destroy(widget);
    g_object_unref(widget);
  }
  kept_.clear();
  settle();
}

// Sinking takes over a floating reference and adds one to a widget that is not floating, such as a
// toplevel window. Either way one unref in TearDown balances it.
GtkWidget *GtkTest::keep(GtkWidget *widget) {
  // A reference of the test's own: a widget in no container stays floating, and destroying it
  // drops no reference.
  kept_.push_back(GTK_WIDGET(g_object_ref_sink(widget)));
  return widget;
}

}  // namespace gtk_test
