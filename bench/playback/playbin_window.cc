// The yardstick of the memory figure: what a desktop player needs at the least to play the same
// tracks, a bare GTK 2 window (as bench/startup/bare_window.cc) and GStreamer's stock playbin
// playing https addresses one after the other into a clocked fakesink, trusting the given
// authority file. The next address is set as the current one is about to finish, as a gapless
// player does. Prints "playing" once the pipeline plays and "track N" as each track starts
// (from 1); runs until killed.
//
//   tunelark_playbin_window CA_FILE URL...
#include <gio/gio.h>
#include <gst/gst.h>
#include <gtk/gtk.h>

#include <atomic>
#include <cstdio>

namespace {

// The addresses to play in turn. `next` is read and moved on by playbin's streaming thread
// (about-to-finish); the rest is set before the pipeline starts.
struct Tracks {
  GstElement *playbin = nullptr;
  char **urls = nullptr;
  int count = 0;
  std::atomic<int> next{1};
  int started = 0;  // main thread only
};

void on_source_setup(GstElement *, GstElement *source, gpointer database) {
  if (g_object_class_find_property(G_OBJECT_GET_CLASS(source), "tls-database"))
    g_object_set(source, "tls-database", database, nullptr);
}

// Streaming thread.
void on_about_to_finish(GstElement *playbin, gpointer data) {
  auto *tracks = static_cast<Tracks *>(data);
  const int next = tracks->next.fetch_add(1);
  if (next < tracks->count)
    g_object_set(playbin, "uri", tracks->urls[next], nullptr);
}

// Main thread.
gboolean on_message(GstBus *, GstMessage *message, gpointer data) {
  auto *tracks = static_cast<Tracks *>(data);
  switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_STATE_CHANGED: {
      GstState state;
      gst_message_parse_state_changed(message, nullptr, &state, nullptr);
      if (state == GST_STATE_PLAYING && GST_MESSAGE_SRC(message) == GST_OBJECT(tracks->playbin) &&
          tracks->started == 0) {
        tracks->started = 1;
        std::printf("playing\ntrack 1\n");
        std::fflush(stdout);
      }
      break;
    }
    case GST_MESSAGE_STREAM_START:
      // The first track's start comes before the pipeline plays; each later one is a track change.
      if (tracks->started > 0) {
        std::printf("track %d\n", ++tracks->started);
        std::fflush(stdout);
      }
      break;
    case GST_MESSAGE_ERROR:
      std::fprintf(stderr, "playbin failed\n");
      gtk_main_quit();
      break;
    default:
      break;
  }
  return TRUE;
}

}  // namespace

int main(int argc, char **argv) {
  gtk_init(&argc, &argv);
  gst_init(&argc, &argv);
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s CA_FILE URL...\n", argv[0]);
    return 2;
  }
  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 800, 480);
  gtk_window_fullscreen(GTK_WINDOW(window));
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_widget_show(window);

  GTlsDatabase *database = g_tls_file_database_new(argv[1], nullptr);
  GstElement *playbin = gst_element_factory_make("playbin", nullptr);
  GstElement *sink = gst_element_factory_make("fakesink", nullptr);
  if (database == nullptr || playbin == nullptr || sink == nullptr) {
    std::fprintf(stderr, "playbin cannot be made\n");
    return 1;
  }
  Tracks tracks;
  tracks.playbin = playbin;
  tracks.urls = argv + 2;
  tracks.count = argc - 2;
  g_object_set(sink, "sync", TRUE, nullptr);
  g_object_set(playbin, "uri", tracks.urls[0], "audio-sink", sink, nullptr);
  g_signal_connect(playbin, "source-setup", G_CALLBACK(on_source_setup), database);
  g_signal_connect(playbin, "about-to-finish", G_CALLBACK(on_about_to_finish), &tracks);
  GstBus *bus = gst_element_get_bus(playbin);
  gst_bus_add_watch(bus, on_message, &tracks);
  gst_object_unref(bus);
  gst_element_set_state(playbin, GST_STATE_PLAYING);
  gtk_main();
  gst_element_set_state(playbin, GST_STATE_NULL);
  gst_object_unref(playbin);
  g_object_unref(database);
  return 0;
}
