#include "ui/widgets/skin_images.h"

#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

namespace {

// How often a caller that waits for the thread's image asks the stop check whether to go on.
constexpr auto kCheckEvery = std::chrono::milliseconds(50);

std::atomic<void (*)(const char *)> decode_hook{nullptr};

// Main thread only: the stop check, its data, and whether it has said stop.
bool (*stop_check)(void *) = nullptr;
void *stop_check_data = nullptr;
bool stopped = false;

// Whether the stop check says stop, now or before. Main thread.
bool stop_asked() {
  if (!stopped && stop_check != nullptr)
    stopped = stop_check(stop_check_data);
  return stopped;
}

enum class State { queued, decoding, done };

struct Entry {
  State state = State::queued;
  GdkPixbuf *image = nullptr;  // when done: the decoded image, never handed out itself
};

// One prefetch: the table of its images, shared by the main thread and the decoding thread;
// whichever lets go of it last frees the images.
struct Prefetch {
  ~Prefetch() {
    for (auto &[file, entry] : entries)
      if (entry.image != nullptr)
        g_object_unref(entry.image);
  }
  std::mutex mutex;
  std::condition_variable changed;       // an entry became done, or the thread finished
  std::map<std::string, Entry> entries;  // guarded by mutex; entries are never removed
  bool stopping = false;                 // guarded by mutex: the thread ends before its next image
  bool finished = false;                 // guarded by mutex
};

// Main thread only.
std::shared_ptr<Prefetch> current;
GThread *worker = nullptr;

// The image in `file`, when it is a regular file; with `size` (width, height), scaled to it
// without keeping the aspect. The file is opened without blocking, so that a FIFO or a device
// among the images reads as a missing image instead of holding the caller for ever; the decoder
// then reads it through that descriptor's name, the very file that was checked.
GdkPixbuf *decode(const char *file, const std::pair<int, int> *size = nullptr) {
  if (auto hook = decode_hook.load())
    hook(file);
  int fd = open(file, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0)
    return nullptr;
  struct stat status;
  GdkPixbuf *image = nullptr;
  if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
    gchar *opened = g_strdup_printf("/proc/self/fd/%d", fd);
    image = size != nullptr ? gdk_pixbuf_new_from_file_at_scale(opened, size->first, size->second, FALSE, nullptr)
                            : gdk_pixbuf_new_from_file(opened, nullptr);
    g_free(opened);
  }
  close(fd);
  return image;
}

// Decodes the queued `entry` of `file` with the lock let go meanwhile; the lock is held again
// when it returns.
void decode_entry(Prefetch &prefetch, std::unique_lock<std::mutex> &lock, const std::string &file, Entry &entry) {
  entry.state = State::decoding;
  lock.unlock();
  GdkPixbuf *image = decode(file.c_str());
  lock.lock();
  entry.image = image;
  entry.state = State::done;
  prefetch.changed.notify_all();
}

struct Work {
  std::shared_ptr<Prefetch> prefetch;
  std::vector<std::string> files;
};

gpointer run(gpointer data) {
  std::unique_ptr<Work> work(static_cast<Work *>(data));
  Prefetch &prefetch = *work->prefetch;
  std::unique_lock lock(prefetch.mutex);
  for (const std::string &file : work->files) {
    if (prefetch.stopping)
      break;
    auto found = prefetch.entries.find(file);
    if (found != prefetch.entries.end() && found->second.state == State::queued)
      decode_entry(prefetch, lock, file, found->second);
  }
  prefetch.finished = true;
  prefetch.changed.notify_all();
  return nullptr;
}

}  // namespace

void skin_prefetch_start(std::vector<std::string> files) {
  if (worker != nullptr)
    return;
  // The image type is registered here, not first on the thread: GLib deadlocks when one thread
  // adds a type's interfaces while another initialises a class that needs that type (a window's).
  g_type_ensure(GDK_TYPE_PIXBUF);
  current = std::make_shared<Prefetch>();
  for (const std::string &file : files)
    current->entries.try_emplace(file);
  worker = g_thread_new("skin-prefetch", run, new Work{current, std::move(files)});
}

void skin_prefetch_stop(std::chrono::milliseconds bound) {
  if (worker != nullptr) {
    std::unique_lock lock(current->mutex);
    current->stopping = true;
    bool ended = current->changed.wait_for(lock, bound, [] { return current->finished; });
    lock.unlock();
    if (ended) {
      g_thread_join(worker);
    } else {
      g_warning("The skin images' thread is slow; it is left to end by itself");
      g_thread_unref(worker);
    }
  }
  worker = nullptr;
  current.reset();
}

GdkPixbuf *skin_image_load(const char *file) {
  if (file == nullptr || stop_asked())
    return nullptr;
  std::shared_ptr<Prefetch> prefetch = current;
  if (prefetch == nullptr)
    return decode(file);
  std::unique_lock lock(prefetch->mutex);
  auto found = prefetch->entries.find(file);
  if (found == prefetch->entries.end()) {
    lock.unlock();
    return decode(file);
  }
  Entry &entry = found->second;
  if (entry.state == State::queued)
    decode_entry(*prefetch, lock, found->first, entry);
  // Decoding it again here would take as long as the rest of the thread's work on it, and twice
  // the processor.
  auto done = [&entry] { return entry.state == State::done; };
  while (!prefetch->changed.wait_for(lock, kCheckEvery, done)) {
    lock.unlock();
    bool stop = stop_asked();
    lock.lock();
    if (stop && !done()) {
      prefetch->stopping = true;
      return nullptr;
    }
  }
  // A copy: a caller may draw on what it gets.
  return entry.image != nullptr ? gdk_pixbuf_copy(entry.image) : nullptr;
}

GdkPixbuf *skin_image_load_scaled(const char *file, int width, int height) {
  if (file == nullptr || width <= 0 || height <= 0 || stop_asked())
    return nullptr;
  const std::pair<int, int> size{width, height};
  return decode(file, &size);
}

void skin_images_set_stop_check(bool (*check)(void *data), void *data) {
  stop_check = check;
  stop_check_data = data;
  stopped = false;
}

void skin_images_set_decode_hook(void (*hook)(const char *file)) {
  decode_hook = hook;
}
