// Service pictures and calls made off the main loop: a worker of the widget that shows them
// downloads each picture, checks and scales it (image_load_checked.h), or runs a job (a service
// call), and hands the result to the main loop, one at a time in the order asked (a job that
// supersedes the rest starts at once instead: run_instead). Dropping the
// work never waits for a download; destroying the widget waits for a decode no longer than the
// work checks allow, and for a running job until its call under way ends (at quit the service
// client's calls are ended first: tunelark_abort_calls).
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtk/gtk.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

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

// A worker that fetches pictures and runs jobs one at a time, in the order asked (but for
// run_instead). Main thread only.
class ImageFetcher {
 public:
  ImageFetcher();
  // Stops (see stop) and waits for its workers, each busy at most with a bounded decode or a
  // job's service call.
  ~ImageFetcher();
  ImageFetcher(const ImageFetcher &) = delete;
  ImageFetcher &operator=(const ImageFetcher &) = delete;

  // Asks for image_fetch(address, ...); `fetched` gets the result after those of the fetches
  // asked before. A NULL address fetches nothing: its `fetched` tells that the earlier ones ended.
  void fetch(const char *address, int width, int height, gboolean keep_aspect, ImageFetched fetched);
  // Asks for `job`, in turn with the fetches: what it gives runs after the results asked before.
  void run(Job job);
  // drop(), then runs `job` at once: a dropped job still under way, whose call cannot be cut
  // short, ends beside it on a worker of its own, and its result never lands.
  void run_instead(Job job);
  // Whether a job dropped by run_instead is still ending beside the later ones.
  bool ending_dropped();
  // Forgets every fetch and job asked so far: the queued ones never run, a running download ends within
  // 100 ms, and none of their results reach the main loop.
  void drop();
  // drop(), and nothing asked later runs: the program is quitting. Returns at once.
  void stop();

 private:
  // Forgets the workers left with a dropped job that has ended since.
  void reap_retired();

  std::shared_ptr<struct ImageFetchQueue> queue_;
  // Workers left to end a dropped job (run_instead), each joined once it has: a running call is
  // bounded by its own time-outs, and at quit ended first (tunelark_abort_calls).
  std::vector<std::unique_ptr<JobWorker>> retired_;
  // Last: it stops and joins before the rest goes.
  std::unique_ptr<JobWorker> worker_ = std::make_unique<JobWorker>();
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
