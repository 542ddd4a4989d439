#include "ui/widgets/skin_images.h"

#include <glib.h>

#include <condition_variable>
#include <map>
#include <mutex>

namespace {

enum class State { queued, decoding, done };

struct Entry {
  State state = State::queued;
  GdkPixbuf *image = nullptr;  // when done: the decoded image, never handed out itself
};

std::mutex mutex;
std::condition_variable decoded;             // an entry became done
std::map<std::string, Entry> entries;        // guarded by mutex
GThread *worker = nullptr;                   // main thread only

GdkPixbuf *decode(const char *file) {
  return gdk_pixbuf_new_from_file(file, nullptr);
}

// Decodes the queued `entry` of `file` with the lock let go meanwhile; the lock is held again
// when it returns.
void decode_entry(std::unique_lock<std::mutex> &lock, const std::string &file, Entry &entry) {
  entry.state = State::decoding;
  lock.unlock();
  GdkPixbuf *image = decode(file.c_str());
  lock.lock();
  entry.image = image;
  entry.state = State::done;
  decoded.notify_all();
}

gpointer run(gpointer data) {
  auto *files = static_cast<std::vector<std::string> *>(data);
  std::unique_lock lock(mutex);
  for (const std::string &file : *files) {
    auto found = entries.find(file);
    if (found != entries.end() && found->second.state == State::queued)
      decode_entry(lock, file, found->second);
  }
  lock.unlock();
  delete files;
  return nullptr;
}

}  // namespace

void skin_prefetch_start(std::vector<std::string> files) {
  if (worker != nullptr)
    return;
  // The image type is registered here, not first on the thread: GLib deadlocks when one thread
  // adds a type's interfaces while another initialises a class that needs that type (a window's).
  g_type_ensure(GDK_TYPE_PIXBUF);
  {
    std::lock_guard lock(mutex);
    for (const std::string &file : files)
      entries.try_emplace(file);
  }
  worker = g_thread_new("skin-prefetch", run, new std::vector<std::string>(std::move(files)));
}

void skin_prefetch_stop() {
  if (worker != nullptr)
    g_thread_join(worker);
  worker = nullptr;
  std::lock_guard lock(mutex);
  for (auto &[file, entry] : entries)
    if (entry.image != nullptr)
      g_object_unref(entry.image);
  entries.clear();
}

GdkPixbuf *skin_image_load(const char *file) {
  if (file == nullptr)
    return nullptr;
  std::unique_lock lock(mutex);
  auto found = entries.find(file);
  if (found == entries.end()) {
    lock.unlock();
    return decode(file);
  }
  // Entries stay in the table until the prefetch is stopped, on this thread.
  Entry &entry = found->second;
  if (entry.state == State::queued)
    decode_entry(lock, found->first, entry);
  decoded.wait(lock, [&entry] { return entry.state == State::done; });
  // A copy: a caller may draw on what it gets.
  return entry.image != nullptr ? gdk_pixbuf_copy(entry.image) : nullptr;
}
