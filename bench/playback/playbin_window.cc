// The yardstick of the memory figure: what a desktop player needs at the least to play the same
// track, a bare GTK 2 window (as bench/startup/bare_window.cc) and GStreamer's stock playbin
// playing one https address into a clocked fakesink, trusting the given authority file. Prints
// "playing" once the pipeline plays; runs until killed.
//
//   tunelark_playbin_window URL CA_FILE
#include <gio/gio.h>
#include <gst/gst.h>
#include <gtk/gtk.h>

#include <cstdio>

namespace {

void on_source_setup(GstElement *, GstElement *source, gpointer database) {
  if (g_object_class_find_property(G_OBJECT_GET_CLASS(source), "tls-database"))
    g_object_set(source, "tls-database", database, nullptr);
}

gboolean on_message(GstBus *, GstMessage *message, gpointer playbin) {
  if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_STATE_CHANGED && GST_MESSAGE_SRC(message) == GST_OBJECT(playbin)) {
    GstState state;
    gst_message_parse_state_changed(message, nullptr, &state, nullptr);
    if (state == GST_STATE_PLAYING) {
      std::printf("playing\n");
      std::fflush(stdout);
    }
  } else if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
    std::fprintf(stderr, "playbin failed\n");
    gtk_main_quit();
  }
  return TRUE;
}

}  // namespace

int main(int argc, char **argv) {
  gtk_init(&argc, &argv);
  gst_init(&argc, &argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s URL CA_FILE\n", argv[0]);
    return 2;
  }
  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 800, 480);
  gtk_window_fullscreen(GTK_WINDOW(window));
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_widget_show(window);

  GTlsDatabase *database = g_tls_file_database_new(argv[2], nullptr);
  GstElement *playbin = gst_element_factory_make("playbin", nullptr);
  GstElement *sink = gst_element_factory_make("fakesink", nullptr);
  if (database == nullptr || playbin == nullptr || sink == nullptr) {
    std::fprintf(stderr, "playbin cannot be made\n");
    return 1;
  }
  g_object_set(sink, "sync", TRUE, nullptr);
  g_object_set(playbin, "uri", argv[1], "audio-sink", sink, nullptr);
  g_signal_connect(playbin, "source-setup", G_CALLBACK(on_source_setup), database);
  GstBus *bus = gst_element_get_bus(playbin);
  gst_bus_add_watch(bus, on_message, playbin);
  gst_object_unref(bus);
  gst_element_set_state(playbin, GST_STATE_PLAYING);
  gtk_main();
  gst_element_set_state(playbin, GST_STATE_NULL);
  gst_object_unref(playbin);
  g_object_unref(database);
  return 0;
}
