// Service pictures fetched off the main loop: a worker of the widget that shows them downloads
// each one, checks and scales it (image_load_checked.h) and hands the result to the main loop,
// one at a time in the order asked. Dropping the fetches, or destroying the widget, never waits
// for a download, and for a decode no longer than the work checks allow.
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtk/gtk.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "ui/widgets/image_load_checked.h"

// Downloads `address` and loads it scaled to fit `width` x `height` (see image_load_checked).
// NULL when the address is NULL or empty, the download fails or `cancel` (which may be NULL) is
// set during it, with kUnreadable in *refusal then; or when the image is refused, with why. Any
// thread that holds no GDK lock.
GdkPixbuf *image_fetch(const char *address, int width, int height, gboolean keep_aspect, ImageRefusal *refusal,
                       const std::atomic<bool> *cancel = nullptr);

// A fetch's result, given on the main loop without the GDK lock: the picture (NULL when there is
// none; a reference is the callee's to take) and why an image was refused.
using ImageFetched = std::function<void(GdkPixbuf *image, ImageRefusal refusal)>;

// image_fetch in the calling thread, its result given to `fetched` from the main loop. Any thread
// that holds no GDK lock.
void image_fetch_here(const char *address, int width, int height, gboolean keep_aspect, ImageFetched fetched);

// A worker that fetches pictures one at a time, in the order asked. Main thread only.
class ImageFetcher {
 public:
  ImageFetcher();
  // Drops every fetch (see drop) and waits for the worker, which is busy at most with a bounded
  // decode.
  ~ImageFetcher();
  ImageFetcher(const ImageFetcher &) = delete;
  ImageFetcher &operator=(const ImageFetcher &) = delete;

  // Asks for image_fetch(address, ...); `fetched` gets the result after those of the fetches
  // asked before. A NULL address fetches nothing: its `fetched` tells that the earlier ones ended.
  void fetch(const char *address, int width, int height, gboolean keep_aspect, ImageFetched fetched);
  // Forgets every fetch asked so far: the queued ones never run, a running download ends within
  // 100 ms, and none of their results reach the main loop.
  void drop();

 private:
  std::shared_ptr<struct ImageFetchQueue> queue_;
  std::thread thread_;  // last: it starts with queue_ in place
};

// The fetcher of `owner`, a widget not yet destroyed, made at its first use and deleted when
// `owner` is destroyed. Main thread.
ImageFetcher *image_fetcher_of(GtkWidget *owner);
