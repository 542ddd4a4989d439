// The private storage paths and their removal. The removal works on directory descriptors
// (openat, unlinkat) so that it never follows a symbolic link and never changes the working
// directory of the threaded process.
#include "app/core/private_dir.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr const char *kPrivateDirName = ".tunelark";
constexpr const char *kTempDirName = "temp";

bool is_directory(int parent, const char *name, unsigned char type) {
  if (type != DT_UNKNOWN)
    return type == DT_DIR;
  // Some filesystems do not report the entry type.
  struct stat info;
  return fstatat(parent, name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode);
}

// Removes everything inside the open directory `fd`, which it closes. True when all went.
bool empty_directory(int fd) {
  DIR *dir = fdopendir(fd);
  if (dir == nullptr) {
    close(fd);
    return false;
  }
  // Names first, removals after, so that the listing is not read while it changes.
  std::vector<std::pair<std::string, bool>> entries;
  while (const dirent *entry = readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
      continue;
    entries.emplace_back(entry->d_name, is_directory(fd, entry->d_name, entry->d_type));
  }
  bool all_removed = true;
  for (const auto &[name, directory] : entries) {
    if (directory) {
      int child = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (child < 0 || !empty_directory(child))
        all_removed = false;
    }
    if (unlinkat(fd, name.c_str(), directory ? AT_REMOVEDIR : 0) != 0 && errno != ENOENT)
      all_removed = false;
  }
  closedir(dir);
  return all_removed;
}

// "<base>/<name>/".
char *child_dir_path(const char *base, const char *name) {
  return g_strdup_printf("%s%s%s/", base, g_str_has_suffix(base, "/") ? "" : "/", name);
}

}  // namespace

int dir_remove_recursive(const char *path) {
  if (path == nullptr)
    return -1;
  struct stat info;
  if (lstat(path, &info) != 0)
    return errno == ENOENT ? 0 : -1;
  if (!S_ISDIR(info.st_mode))
    return unlink(path) == 0 || errno == ENOENT ? 0 : -1;
  int fd = open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0)
    return -1;
  bool emptied = empty_directory(fd);
  return rmdir(path) == 0 && emptied ? 0 : -1;
}

gboolean private_dir_path(char **path) {
  if (path == nullptr)
    return FALSE;
  // GLib's home directory is $HOME when set, else the password database's: never a null.
  *path = child_dir_path(g_get_home_dir(), kPrivateDirName);
  return TRUE;
}

gboolean private_temp_dir_path(char **path) {
  if (path == nullptr)
    return FALSE;
  char *private_path = nullptr;
  private_dir_path(&private_path);
  *path = child_dir_path(private_path, kTempDirName);
  g_free(private_path);
  return TRUE;
}
