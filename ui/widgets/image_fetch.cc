#include "ui/widgets/image_fetch.h"

#include <glib/gstdio.h>

#include <set>
#include <string>

#include "app/network/album_art_download.h"

GdkPixbuf *image_fetch(const char *address, int width, int height, gboolean keep_aspect, ImageRefusal *refusal,
                       const std::atomic<bool> *cancel) {
  ImageRefusal ignored;
  ImageRefusal &why = refusal != nullptr ? *refusal : ignored;
  why = ImageRefusal::kUnreadable;
  char *path = nullptr;
  if (address == nullptr || *address == '\0' || !album_art_download(address, &path, cancel))
    return nullptr;
  GdkPixbuf *image = image_load_checked(path, width, height, keep_aspect, &why);
  g_unlink(path);
  g_free(path);
  return image;
}

// What a fetcher's results on their way check against: the fetches asked are dropped by moving
// the generation on.
struct ImageFetchQueue {
  unsigned generation = 0;  // main thread only
};

namespace {

// One fetch's or job's result on its way to the main loop.
struct Result {
  std::shared_ptr<ImageFetchQueue> queue;  // NULL for image_fetch_here, whose result always lands
  unsigned generation = 0;
  JobDone done;
};

// Main thread: gives the result, unless its fetch was dropped meanwhile.
gboolean deliver(gpointer data) {
  auto *result = static_cast<Result *>(data);
  if (result->done && (result->queue == nullptr || result->queue->generation == result->generation))
    result->done();
  return FALSE;
}

void free_result(gpointer data) {
  delete static_cast<Result *>(data);
}

// Any thread: hands `result` to the main loop, after the results posted before it.
void post(Result *result) {
  g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, deliver, result, free_result);
}

// Every fetcher alive, for image_fetchers_stop. Main thread only. Never freed: a widget may go
// after the program's static objects.
std::set<ImageFetcher *> &fetchers() {
  static auto *alive = new std::set<ImageFetcher *>;
  return *alive;
}

}  // namespace

JobDone image_fetched_done(GdkPixbuf *image, ImageRefusal refusal, ImageFetched fetched) {
  std::shared_ptr<GdkPixbuf> held(image, [](GdkPixbuf *held_image) {
    if (held_image != nullptr)
      g_object_unref(held_image);
  });
  return [held, refusal, fetched = std::move(fetched)] { fetched(held.get(), refusal); };
}

void image_fetch_here(const char *address, int width, int height, gboolean keep_aspect, ImageFetched fetched) {
  ImageRefusal refusal;
  GdkPixbuf *image = image_fetch(address, width, height, keep_aspect, &refusal);
  post(new Result{nullptr, 0, image_fetched_done(image, refusal, std::move(fetched))});
}

ImageFetcher::ImageFetcher() : queue_(std::make_shared<ImageFetchQueue>()) {
  fetchers().insert(this);
}

ImageFetcher::~ImageFetcher() {
  fetchers().erase(this);
  // Every worker is told first; each then goes, waiting for its job under way.
  stop();
}

void ImageFetcher::fetch(const char *address, int width, int height, gboolean keep_aspect, ImageFetched fetched) {
  run([address = std::string(address != nullptr ? address : ""), width, height, keep_aspect,
       fetched = std::move(fetched)](const std::atomic<bool> &cancel) {
    ImageRefusal refusal;
    GdkPixbuf *image = image_fetch(address.c_str(), width, height, keep_aspect, &refusal, &cancel);
    return image_fetched_done(image, refusal, fetched);
  });
}

void ImageFetcher::run(Job job) {
  worker_->push(
      [queue = queue_, generation = queue_->generation, job = std::move(job)](const std::atomic<bool> &cancel) {
        post(new Result{queue, generation, job(cancel)});
      });
}

void ImageFetcher::run_instead(Job job) {
  drop();
  reap_retired();
  if (!worker_->wait_idle_until(JobWorker::Clock::now())) {
    retired_.push_back(std::move(worker_));
    worker_ = std::make_unique<JobWorker>();
  }
  run(std::move(job));
}

bool ImageFetcher::ending_dropped() {
  reap_retired();
  return !retired_.empty();
}

void ImageFetcher::reap_retired() {
  // An idle worker's thread only waits for work: joining it is quick.
  std::erase_if(retired_, [](const std::unique_ptr<JobWorker> &worker) {
    return worker->wait_idle_until(JobWorker::Clock::now());
  });
}

void ImageFetcher::drop() {
  ++queue_->generation;
  worker_->drop();
}

void ImageFetcher::stop() {
  ++queue_->generation;
  worker_->stop();
  for (const std::unique_ptr<JobWorker> &worker : retired_)
    worker->stop();
}

void image_fetchers_stop() {
  for (ImageFetcher *fetcher : fetchers())
    fetcher->stop();
}

namespace {

constexpr const char *kFetcherKey = "tunelark-image-fetcher";

// "destroy" of the owner, which GTK may emit more than once.
void delete_fetcher(GtkWidget *owner, gpointer) {
  delete static_cast<ImageFetcher *>(g_object_steal_data(G_OBJECT(owner), kFetcherKey));
}

}  // namespace

ImageFetcher *image_fetcher_of(GtkWidget *owner) {
  auto *fetcher = static_cast<ImageFetcher *>(g_object_get_data(G_OBJECT(owner), kFetcherKey));
  if (fetcher == nullptr) {
    fetcher = new ImageFetcher();
    g_object_set_data(G_OBJECT(owner), kFetcherKey, fetcher);
    g_signal_connect(owner, "destroy", G_CALLBACK(delete_fetcher), nullptr);
  }
  return fetcher;
}

void image_fetcher_stop(GtkWidget *owner) {
  if (owner == nullptr)
    return;
  if (auto *fetcher = static_cast<ImageFetcher *>(g_object_get_data(G_OBJECT(owner), kFetcherKey)))
    fetcher->stop();
}

void image_fetcher_end(GtkWidget *owner) {
  if (owner != nullptr)
    delete_fetcher(owner, nullptr);
}
