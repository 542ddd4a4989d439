// tunelark-screenshot: waits on the session bus for the program's first "media_changed" (the
// restored play queue's first track is described), then saves the screen as an 800x480 PNG and
// prints its path. A small GDK program, so that no image tool needs installing. Usage:
//   tunelark-screenshot FILE [--timeout SECONDS]
// Exits 0 once saved; 1 when no signal came in time or the file cannot be written.
#include <dbus/dbus-glib-lowlevel.h>
#include <dbus/dbus.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {

constexpr const char *kRule = "type='signal',interface='com.sivra.tunelark',member='media_changed'";
constexpr int kWidth = 800, kHeight = 480;
// After the signal the views still slide and draw: the picture waits for them.
constexpr guint kSettleMs = 2500;

struct Wait {
  GMainLoop *loop;
  bool signalled = false;
  guint settle = 0;  // each source id is zeroed when it fires
  guint timer = 0;
};

gboolean settled(gpointer data) {
  auto *wait = static_cast<Wait *>(data);
  wait->settle = 0;
  g_main_loop_quit(wait->loop);
  return G_SOURCE_REMOVE;
}

gboolean timed_out(gpointer data) {
  auto *wait = static_cast<Wait *>(data);
  wait->timer = 0;
  g_main_loop_quit(wait->loop);
  return G_SOURCE_REMOVE;
}

DBusHandlerResult filter(DBusConnection *, DBusMessage *message, void *data) {
  auto *wait = static_cast<Wait *>(data);
  if (dbus_message_is_signal(message, "com.sivra.tunelark", "media_changed") && !wait->signalled) {
    wait->signalled = true;
    wait->settle = g_timeout_add(kSettleMs, settled, wait);
  }
  return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
}

bool save_screen(const char *file) {
  GdkWindow *root = gdk_get_default_root_window();
  GdkPixbuf *shot = gdk_pixbuf_get_from_drawable(nullptr, root, nullptr, 0, 0, 0, 0, kWidth, kHeight);
  if (shot == nullptr) {
    return false;
  }
  GError *error = nullptr;
  const bool saved = gdk_pixbuf_save(shot, file, "png", &error, nullptr);
  if (!saved) {
    std::fprintf(stderr, "tunelark-screenshot: %s\n", error->message);
    g_error_free(error);
  }
  g_object_unref(shot);
  return saved;
}

}  // namespace

int main(int argc, char **argv) {
  gtk_init(&argc, &argv);
  const char *file = nullptr;
  int timeout_s = 120;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--timeout") == 0 && i + 1 < argc) {
      timeout_s = std::atoi(argv[++i]);
    } else if (file == nullptr && argv[i][0] != '-') {
      file = argv[i];
    } else {
      file = nullptr;
      break;
    }
  }
  if (file == nullptr || timeout_s <= 0) {
    std::fprintf(stderr, "usage: %s FILE [--timeout SECONDS]\n", argv[0]);
    return 2;
  }
  DBusError error;
  dbus_error_init(&error);
  DBusConnection *bus = dbus_bus_get(DBUS_BUS_SESSION, &error);
  if (bus == nullptr) {
    std::fprintf(stderr, "tunelark-screenshot: no session bus: %s\n", error.message);
    dbus_error_free(&error);
    return 1;
  }
  Wait wait{g_main_loop_new(nullptr, FALSE)};
  dbus_connection_setup_with_g_main(bus, nullptr);
  dbus_bus_add_match(bus, kRule, nullptr);
  dbus_connection_add_filter(bus, filter, &wait, nullptr);
  wait.timer = g_timeout_add_seconds(static_cast<guint>(timeout_s), timed_out, &wait);
  g_main_loop_run(wait.loop);
  for (guint source : {wait.settle, wait.timer}) {
    if (source != 0) {
      g_source_remove(source);
    }
  }
  dbus_connection_remove_filter(bus, filter, &wait);
  dbus_connection_unref(bus);
  g_main_loop_unref(wait.loop);
  if (!wait.signalled) {
    std::fprintf(stderr, "tunelark-screenshot: no media_changed within %d s\n", timeout_s);
    return 1;
  }
  if (!save_screen(file)) {
    return 1;
  }
  std::printf("%s\n", file);
  return 0;
}
