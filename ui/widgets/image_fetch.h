// Service pictures and calls made off the main loop: a worker of the widget that shows them
// downloads each picture, checks and scales it (image_load_checked.h), or runs a job (a service
// call), and hands the result to the main loop, one at a time in the order asked. Dropping the
// work never waits for a download; destroying the widget waits for a decode no longer than the
// work checks allow, and for a running job until its call under way ends (at quit the service
// client's calls are ended first: tunelark_abort_calls).
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtk/gtk.h>

#include <atomic>
#include <functional>
#include <memory>

#include "app/core/job_worker.h"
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

// What the main loop does with a job's result, given there without the GDK lock.
using JobDone = std::function<void()>;
// Work run on the worker, which holds no GDK lock and touches no widget: it gives what the main
// loop does with its result (empty: nothing). `cancel` is set when the job is dropped or the
// worker stopped; a job that makes several calls reads it between them.
using Job = std::function<JobDone(const std::atomic<bool> &cancel)>;

// What a job that loaded `image` itself (image_fetch) gives: `fetched` gets the picture, whose
// reference goes with the result.
JobDone image_fetched_done(GdkPixbuf *image, ImageRefusal refusal, ImageFetched fetched);

// A worker that fetches pictures and runs jobs one at a time, in the order asked. Main thread
// only.
class ImageFetcher {
 public:
  ImageFetcher();
  // Drops everything asked (see drop) and waits for the worker, which is busy at most with a
  // bounded decode or a job's service call.
  ~ImageFetcher();
  ImageFetcher(const ImageFetcher &) = delete;
  ImageFetcher &operator=(const ImageFetcher &) = delete;

  // Asks for image_fetch(address, ...); `fetched` gets the result after those of the fetches
  // asked before. A NULL address fetches nothing: its `fetched` tells that the earlier ones ended.
  void fetch(const char *address, int width, int height, gboolean keep_aspect, ImageFetched fetched);
  // Asks for `job`, in turn with the fetches: what it gives runs after the results asked before.
  void run(Job job);
  // Forgets every fetch and job asked so far: the queued ones never run, a running download ends within
  // 100 ms, and none of their results reach the main loop.
  void drop();
  // drop(), and nothing asked later runs: the program is quitting. Returns at once.
  void stop();

 private:
  std::shared_ptr<struct ImageFetchQueue> queue_;
  JobWorker worker_;  // last: it stops and joins before queue_ goes
};

// Every fetcher of the program stops (see ImageFetcher::stop) without waiting for any: at quit,
// before the workers are waited for. Main thread.
void image_fetchers_stop();

// The fetcher of `owner`, a widget not yet destroyed, made at its first use and deleted when
// `owner` is destroyed. Main thread.
ImageFetcher *image_fetcher_of(GtkWidget *owner);
// Stops the fetcher of `owner` (NULL accepted), when it has one, without waiting for it.
// Main thread.
void image_fetcher_stop(GtkWidget *owner);
// Deletes the fetcher of `owner` (NULL accepted) now, when it has one: before what its jobs use
// goes. Main thread, without the GDK lock.
void image_fetcher_end(GtkWidget *owner);
