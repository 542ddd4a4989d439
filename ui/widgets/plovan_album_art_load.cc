#include "ui/widgets/plovan_album_art_load.h"

#include <memory>

#include "app/core/app_text.h"
#include "app/dbus/notify.h"
#include "ui/banner.h"
#include "ui/widgets/image_fetch.h"

namespace {

// A reference to the widget that does not keep it: the worker never touches the widget, and the
// completion finds out whether it is still there.
class WidgetRef {
 public:
  explicit WidgetRef(GtkWidget *widget) { g_weak_ref_init(&ref_, widget); }
  ~WidgetRef() { g_weak_ref_clear(&ref_); }
  WidgetRef(const WidgetRef &) = delete;
  WidgetRef &operator=(const WidgetRef &) = delete;
  // The widget with a reference for the caller, or NULL once it was finalized.
  GtkWidget *get() { return static_cast<GtkWidget *>(g_weak_ref_get(&ref_)); }

 private:
  GWeakRef ref_;
};

// Main thread: tells of a refused image and applies the result to the widget, unless it has gone
// meanwhile.
void complete(WidgetRef &ref, gboolean sensitive, osso_context_t *osso, GdkPixbuf *pixbuf, ImageRefusal refusal) {
  if (const char *message = image_refusal_message(refusal))
    banner_show_information(app_text(message));
  GtkWidget *widget = ref.get();
  if (widget == nullptr)
    return;
  gdk_threads_enter();
  const bool alive = plovan_album_art_is_alive(widget);
  if (alive) {
    plovan_album_art_set_pixbuf(widget, pixbuf);
    plovan_album_art_show_caption(widget, -1);
    gtk_widget_set_sensitive(widget, sensitive);
  }
  gdk_threads_leave();
  // Told here rather than by the worker: a widget destroyed at tear-down drops its loads, and by
  // then the platform context may be gone; completions no longer run then.
  if (alive && pixbuf != nullptr)
    applet_send_album_art(osso);
  g_object_unref(widget);
}

// "destroy" of the widget, before its own destroy runs.
void stop_loader(GtkWidget *widget, gpointer) {
  PlovanAlbumArt *self = PLOVAN_ALBUM_ART(widget);
  delete self->loader;
  self->loader = nullptr;
}

}  // namespace

void plovan_album_art_load_uri(GtkWidget *widget, const gchar *address, gint width, gint height, gboolean keep_aspect,
                               gint mode, gboolean sensitive, osso_context_t *osso) {
  if (!plovan_album_art_is_alive(widget))
    return;
  auto ref = std::make_shared<WidgetRef>(widget);
  ImageFetched fetched = [ref, sensitive, osso](GdkPixbuf *pixbuf, ImageRefusal refusal) {
    complete(*ref, sensitive, osso, pixbuf, refusal);
  };
  // A load without address fetches nothing: its completion clears the picture in its turn.
  if (mode == PLOVAN_ALBUM_ART_LOAD_HERE) {
    image_fetch_here(address, width, height, keep_aspect, std::move(fetched));
    return;
  }
  PlovanAlbumArt *self = PLOVAN_ALBUM_ART(widget);
  if (self->loader == nullptr) {
    self->loader = new ImageFetcher();
    g_signal_connect(widget, "destroy", G_CALLBACK(stop_loader), nullptr);
  }
  self->loader->fetch(address, width, height, keep_aspect, std::move(fetched));
}
