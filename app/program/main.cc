// Start-up in a fixed order, the main loop, and tear-down in an order that keeps the workers away
// from freed state.
#include <dbus/dbus.h>
#include <gconf/gconf-client.h>
#include <gst/gst.h>
#include <gtk/gtk.h>
#include <malloc.h>

#include <chrono>
#include <new>

#include "app/core/app_record.h"
#include "app/core/app_text.h"
#include "app/core/icons.h"
#include "app/core/private_dir.h"
#include "app/dbus/dbus_service.h"
#include "app/dbus/notify.h"
#include "app/device/device_state.h"
#include "app/network/network.h"
#include "app/playback/playback_settings.h"
#include "app/playback/playctl.h"
#include "app/playback/stunelark_playback.h"
#include "app/playlist/playlist.h"
#include "app/program/program.h"
#include "app/renderer/renderer.h"
#include "app/renderer/renderer_transport.h"
#include "app/server/browse_worker.h"
#include "app/server/server.h"
#include "app/signin/session_end.h"
#include "app/signin/stunelark_signin.h"
#include "client/soap_error.h"
#include "client/tunelark.h"
#include "platform/hildon/hildon_note.h"
#include "platform/osso/osso_device.h"
#include "platform/theme/platform_theme.h"
#include "ui/accounts.h"
#include "ui/banner.h"
#include "ui/interface.h"
#include "ui/nowplaying.h"
#include "ui/pages.h"
#include "ui/quit_request.h"
#include "ui/widgets/image_fetch.h"
#include "ui/widgets/skin.h"
#include "ui/widgets/skin_images.h"

namespace {

constexpr char kApplication[] = "tunelark";
constexpr char kVersion[] = "3.3.14";
constexpr int kNoteOk = -8;

// Where the installed data is; each has an environment override for runs from the build tree.
std::string data_dir(const char *variable, const char *installed) {
  const char *value = g_getenv(variable);
  return value != nullptr && *value != '\0' ? value : installed;
}

// The unsupported device: a note whose button ends the process; any other answer gives -1.
int refuse_device(AppWidgets *app, int *argc, char ***argv) {
  g_critical("Device does not support application");
  osso_context_t *osso = osso_initialize(kApplication, kVersion, FALSE, nullptr);
  if (osso == nullptr) {
    delete app;
    return -1;
  }
  gtk_init(argc, argv);
  GtkWidget *note = hildon_note_new_confirmation_add_buttons(nullptr, app_text("plovan_unsupport_program"),
                                                             app_text("plovan_ok"), kNoteOk, nullptr);
  gint answer = gtk_dialog_run(GTK_DIALOG(note));
  gtk_widget_destroy(note);
  osso_deinitialize(osso);
  delete app;
  if (answer == kNoteOk)
    exit(0);
  return -1;
}

// Each module builds its part, in this order; the first to fail ends start-up with its text.
struct BuildStep {
  gboolean (*build)(AppWidgets *);
  const char *failure;
};
const BuildStep kBuildSteps[] = {
    {interface_create_widgets, "Unable to create UI widgets"},
    {server_model_create, "Unable to create server model"},
    {playlist_model_create, "Unable to create playlist model"},
    {[](AppWidgets *a) -> gboolean { return album_view_create_model(a); }, "Unable to create album view model"},
    {[](AppWidgets *a) -> gboolean { return artist_view2_create_model(a); }, "Unable to create artist view model"},
    {renderer_model_create, "Unable to create renderer model"},
    {renderer_transport_start, "Unable to create renderer transport thread"},
    {nowplaying_init_volume, "Unable to create renderer model"},
};

// The prefix's icons join the default theme's search path.
void add_icon_dir() {
  std::string icons = data_dir("TUNELARK_ICON_DIR", TUNELARK_INSTALLED_ICON_DIR);
  gtk_icon_theme_append_search_path(gtk_icon_theme_get_default(), icons.c_str());
}

// When what quitting waits for (the sign-out's last words: its session's end, the play reports;
// the skin image being decoded) must be done: what is left of the second since the quit was asked
// for (since now without a request), less what the rest of tear-down needs.
std::chrono::steady_clock::time_point quit_deadline() {
  constexpr gint64 kQuitBudgetUs = 1000 * 1000;
  constexpr gint64 kTearDownReserveUs = 400 * 1000;
  gint64 now = g_get_monotonic_time();
  gint64 requested = quit_requested_at() != 0 ? quit_requested_at() : now;
  return std::chrono::steady_clock::now() +
         std::chrono::microseconds(requested + kQuitBudgetUs - kTearDownReserveUs - now);
}

// What is left until `deadline`; none once it has passed.
std::chrono::milliseconds time_left(std::chrono::steady_clock::time_point deadline) {
  return std::max(std::chrono::milliseconds(0),
                  std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()));
}

// Quitting ends within a second whatever the network does: every worker is told to stop before
// any is waited for, the sign-out's last words get what is left of that second, then the calls
// still under way are ended, not waited for, and the threads joined; the client goes last.
// Main thread, without the GDK lock (the workers take it around their widget work).
void end_workers(AppWidgets *app) {
  browse_worker_quit();
  renderer_transport_quit();
  image_fetchers_stop();
  if (app->tunelark != nullptr) {
    session_end_post_work(renderer_transport_send_reports);
    session_end_wait_until(quit_deadline());
    tunelark_abort_calls(app->tunelark);
  }
  browse_worker_stop();
  renderer_transport_stop();
  session_end_stop();
  account_check_end();
  stunelark_exit(app);
}

// Ends whatever start-up has built, in an order that keeps the workers away from freed state;
// every step is harmless for a part that was never built. Main thread, holding the GDK lock.
void tear_down(AppWidgets *app) {
  skin_images_set_stop_check(nullptr, nullptr);
  banner_set_parent_window(nullptr);
  dbus_service_remove_filter(app);
  // The workers take the GDK lock around their widget work: let go of it while they finish, and
  // touch the browse list only once none runs.
  gdk_threads_leave();
  end_workers(app);
  gdk_threads_enter();
  server_model_free(app);
  icons_unload();
  skin_prefetch_stop(time_left(quit_deadline()));
  playlist_save_modes(app, app->gconf);
  playlist_model_free(app);
  album_view_destroy_model(app);
  artist_view2_destroy_model(app);
  settings_save(app, app->gconf);
  if (app->gconf != nullptr)
    g_object_unref(app->gconf);
  app->gconf = nullptr;
  network_stop(app->app_mutex);
  app->app_mutex = nullptr;
  notify_close_all(app->osso);
  hw_state_unregister(app);
  osso_hw_unset_event_cb(app->osso, nullptr);
  osso_deinitialize(app->osso);
  app->osso = nullptr;
  dbus_connections_close(app);
  renderer_model_free(app);
  interface_free(app);
  char *temp = nullptr;
  if (private_temp_dir_path(&temp))
    dir_remove_recursive(temp);
  g_free(temp);
}

// Ends what start-up has built and gives `status`. Main thread, holding the GDK lock, which it
// lets go.
int finish(AppWidgets *app, int status) {
  tear_down(app);
  gdk_threads_leave();
  return status;
}

// Logs `text` (NULL: nothing), ends what start-up has built and gives -1. Main thread, holding
// the GDK lock, which it lets go.
int fail(AppWidgets *app, const char *text) {
  if (text != nullptr)
    g_critical("%s", text);
  return finish(app, -1);
}

// What the session bus brought while start-up runs, read now: the own service keeps its calls
// for when start-up is done, but takes "uninstall" at once (dbus_service_hold); the bus's other
// listeners get theirs, the device's save request among them, so never between GConf's client and
// the settings read from it. Whether quitting was asked for. Main thread, holding the GDK lock,
// which the service's handlers take: it is let go meanwhile.
bool quit_asked(AppWidgets *app) {
  // A bound on rounds: a peer that keeps sending must not hold start-up.
  constexpr int kRounds = 16;
  if (app->session_bus != nullptr) {
    gdk_threads_leave();
    for (int round = 0; round < kRounds; ++round) {
      dbus_connection_read_write(app->session_bus, 0);
      if (dbus_connection_get_dispatch_status(app->session_bus) != DBUS_DISPATCH_DATA_REMAINS)
        break;
      while (dbus_connection_dispatch(app->session_bus) == DBUS_DISPATCH_DATA_REMAINS) {
      }
    }
    gdk_threads_enter();
  }
  return quit_requested_at() != 0;
}

}  // namespace

int tunelark_main(int argc, char **argv) {
  // glibc gives each thread that allocates an arena of its own, up to eight per core, and keeps
  // every arena, with what was freed in it, for good: each track's range workers and streaming
  // threads left some 18 arenas holding over 20 MB, mostly free. One heap serves our threads
  // without contention (they mostly wait on the network or the sound clock, and small blocks come
  // from each thread's own cache), and gives freed memory at its top back. Before any thread starts.
  mallopt(M_ARENA_MAX, 1);
  auto *app = new (std::nothrow) AppWidgets();
  if (app == nullptr) {
    g_critical("Out of memory");
    return -1;
  }
  app->device_supported = device_check_model();
  program_prepare_catalogue(data_dir("TUNELARK_LOCALE_DIR", TUNELARK_INSTALLED_LOCALE_DIR).c_str());
  if (!app->device_supported)
    return refuse_device(app, &argc, &argv);

  gdk_threads_init();
  platform_theme_add_default();
  gtk_init(&argc, &argv);
  // The window is on screen first; its widgets are made into it and painted before the main loop.
  gdk_threads_enter();
  if (!interface_create_frame(app))
    return fail(app, "Unable to create UI widgets");
  interface_show_frame(app);
  // Before the first icon lookup; the theme's search path costs a millisecond or two.
  add_icon_dir();
  // The previous run's private files go once the window is up: there may be many.
  if (!program_prepare_private_dir())
    return fail(app, nullptr);
  gdk_threads_leave();
  // Decoded meanwhile: the images the first view is made of.
  interface_prefetch_first_view();
  dbus_connections_open(app);
  app->osso = osso_initialize(kApplication, kVersion, FALSE, nullptr);

  // From here on this thread holds the GDK lock except inside the main loop.
  gdk_threads_enter();
  if (app->osso == nullptr)
    return fail(app, "Unable to initialise the platform context");
  // The bus name is ours from here: calls to the own service wait for the end of start-up, but a
  // quit is read between its steps and ends it.
  dbus_service_hold(app);
  // Start-up waits here for the skin's images the longest.
  skin_images_set_stop_check([](void *data) { return quit_asked(static_cast<AppWidgets *>(data)); }, app);
  osso_hw_set_event_cb(app->osso, nullptr, hw_state_save_cb, app);
  for (const BuildStep &step : kBuildSteps) {
    if (!step.build(app))
      return fail(app, step.failure);
    if (quit_asked(app))
      return finish(app, 0);
  }
  // The first view needs no more than the widgets: it is painted now, and the rest follows
  // before the main loop, so the bus, the network and the idles still meet a finished start-up.
  interface_show_first_view(app);
  skin_prefetch_stop();
  skin_images_set_stop_check(nullptr, nullptr);
  if (quit_asked(app))
    return finish(app, 0);
  // Nothing touches GStreamer before the player makes its first pipeline.
  gst_init(&argc, &argv);
  if (quit_asked(app))
    return finish(app, 0);
  app->gconf = gconf_client_get_default();
  if (app->gconf == nullptr)
    return fail(app, nullptr);
  playlist_load_modes(app, app->gconf);
  interface_init_view(app);
  settings_load(app, app->gconf);
  // Keys pressed during start-up wait for the main loop, which meets them before the posts that
  // show the loaded volume: a volume key steps from the bar, so the bar has it now.
  nowplaying_show_volume(app, playctl_get_volume());
  icons_load();
  // The sign-in that the network starts may need the account wizard.
  account_screens_install();
  if (quit_asked(app))
    return finish(app, 0);
  if (!network_start(app))
    return fail(app, "Unable to start network");
  if (!hw_state_register(app))
    return fail(app, "Unable to connect to DBus MCE service");
  stunelark_init(app);
  if (app->tunelark == nullptr) {
    // The service settings are unusable (logged by the client): nothing could be played. A user
    // without a terminal learns it from the sign-in's note, which takes the lock itself.
    g_critical("Unable to create the service client");
    // Nothing will serve the calls kept so far: their callers (the applet blocks on each) hear so
    // now rather than after the user's answer, as do those made while the note is up.
    dbus_service_refuse(app);
    gdk_threads_leave();
    stunelark_error_idle(GINT_TO_POINTER(TUNELARK_ERROR_UNKNOWN));
    gdk_threads_enter();
    return fail(app, nullptr);
  }
  // A missing resource file is no error: the widgets keep their defaults.
  gtk_rc_parse(skin_path("tunelark.rc").c_str());
  dbus_service_add_filter(app);
  banner_set_parent_window(app->main_window);
  // Start-up is done; a quit that came meanwhile ends the program here, without a round of the
  // main loop.
  if (quit_asked(app))
    return finish(app, 0);

  gtk_main();
  return finish(app, 0);
}

int main(int argc, char **argv) {
  return tunelark_main(argc, argv);
}
