#include "ui/widgets/plovan_album_art_load.h"

#include <glib/gstdio.h>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "app/core/app_text.h"
#include "app/dbus/notify.h"
#include "app/network/album_art_download.h"
#include "ui/banner.h"
#include "ui/widgets/image_load_checked.h"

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

// One load asked for; owned by whoever runs it.
struct LoadRequest {
  std::string address;
  int width, height;
  gboolean keep_aspect;
  gboolean sensitive;  // given to the widget afterwards
  osso_context_t *osso;
  std::unique_ptr<WidgetRef> widget;
};

// What a load gives the main loop; freed by the completion's destroy-notify.
struct LoadResult {
  std::unique_ptr<WidgetRef> widget;
  GdkPixbuf *pixbuf = nullptr;  // owned; NULL when the load failed
  gboolean sensitive = FALSE;
  osso_context_t *osso = nullptr;
};

void free_result(gpointer data) {
  auto *result = static_cast<LoadResult *>(data);
  if (result->pixbuf != nullptr)
    g_object_unref(result->pixbuf);
  delete result;
}

// Main thread: applies the result to the widget, unless it has gone meanwhile.
gboolean complete(gpointer data) {
  auto *result = static_cast<LoadResult *>(data);
  GtkWidget *widget = result->widget->get();
  if (widget == nullptr)
    return FALSE;
  gdk_threads_enter();
  const bool alive = plovan_album_art_is_alive(widget);
  if (alive) {
    plovan_album_art_set_pixbuf(widget, result->pixbuf);
    plovan_album_art_show_caption(widget, -1);
    gtk_widget_set_sensitive(widget, result->sensitive);
  }
  gdk_threads_leave();
  // Told here rather than by the worker: a widget destroyed at tear-down waits for its running
  // load, and by then the platform context may be gone; completions no longer run then.
  if (alive && result->pixbuf != nullptr)
    applet_send_album_art(result->osso);
  g_object_unref(widget);
  return FALSE;
}

// Any thread but the GDK lock's holder: downloads, checks and scales, then posts the completion.
void run_load(LoadRequest &request) {
  auto *result = new LoadResult{std::move(request.widget), nullptr, request.sensitive, request.osso};
  char *path = nullptr;
  // A failed download says nothing here: the picture is simply cleared.
  if (album_art_download(request.address.c_str(), &path)) {
    ImageRefusal refusal = ImageRefusal::kNone;
    result->pixbuf = image_load_checked(path, request.width, request.height, request.keep_aspect, &refusal);
    if (const char *message = image_refusal_message(refusal))
      banner_show_information(app_text(message));
    g_unlink(path);
    g_free(path);
  }
  g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, complete, result, free_result);
}

}  // namespace

// The widget's worker: a plain thread taking the loads one at a time, in the order asked.
// `queue_` and `stopping_` are guarded by `mutex_`.
struct AlbumArtLoader {
  AlbumArtLoader() : thread_([this] { run(); }) {}

  // Main thread.
  void push(std::unique_ptr<LoadRequest> request) {
    {
      std::lock_guard lock(mutex_);
      queue_.push_back(std::move(request));
    }
    wake_.notify_one();
  }

  // Main thread: drops the queued loads, waits for the running one and ends the thread.
  void stop() {
    std::deque<std::unique_ptr<LoadRequest>> dropped;
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
      dropped.swap(queue_);
    }
    wake_.notify_one();
    thread_.join();
  }

 private:
  void run() {
    for (;;) {
      std::unique_ptr<LoadRequest> request;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (stopping_)
          return;
        request = std::move(queue_.front());
        queue_.pop_front();
      }
      run_load(*request);
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::unique_ptr<LoadRequest>> queue_;
  bool stopping_ = false;
  std::thread thread_;  // last: it starts with the fields above in place
};

namespace {

// "destroy" of the widget, before its own destroy runs.
void stop_loader(GtkWidget *widget, gpointer) {
  PlovanAlbumArt *self = PLOVAN_ALBUM_ART(widget);
  if (self->loader == nullptr)
    return;
  self->loader->stop();
  delete self->loader;
  self->loader = nullptr;
}

}  // namespace

void plovan_album_art_load_uri(GtkWidget *widget, const gchar *address, gint width, gint height,
                               gboolean keep_aspect, gint mode, gboolean sensitive, osso_context_t *osso) {
  if (!plovan_album_art_is_alive(widget))
    return;
  auto request = std::make_unique<LoadRequest>(LoadRequest{address != nullptr ? address : "", width, height,
                                                           keep_aspect, sensitive, osso,
                                                           std::make_unique<WidgetRef>(widget)});
  if (mode == PLOVAN_ALBUM_ART_LOAD_HERE) {
    run_load(*request);
    return;
  }
  PlovanAlbumArt *self = PLOVAN_ALBUM_ART(widget);
  if (self->loader == nullptr) {
    self->loader = new AlbumArtLoader();
    g_signal_connect(widget, "destroy", G_CALLBACK(stop_loader), nullptr);
  }
  self->loader->push(std::move(request));
}
