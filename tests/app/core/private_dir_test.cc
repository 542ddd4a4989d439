// Removing the private storage: whole trees, plain files and missing paths, never through a
// symbolic link, and without moving the working directory.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/core/private_dir.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using tunelark::test::TempDir;

void write_file(const fs::path &path) {
  std::ofstream(path) << "data";
}

class PrivateDir : public ::testing::Test {
 protected:
  void SetUp() override { start_ = fs::current_path(); }
  void TearDown() override { EXPECT_EQ(fs::current_path(), start_) << "the working directory moved"; }

  TempDir temp_;
  fs::path start_;
};

TEST_F(PrivateDir, RemovesANestedTreeAPlainFileAndToleratesAMissingPath) {
  fs::path top = temp_ / "top";
  fs::create_directories(top / "a" / "b" / "c");
  write_file(top / "one");
  write_file(top / "a" / "two");
  write_file(top / "a" / "b" / "c" / "three");
  fs::create_directories(top / "empty");
  EXPECT_EQ(dir_remove_recursive(top.c_str()), 0);
  EXPECT_FALSE(fs::exists(fs::symlink_status(top)));

  fs::path file = temp_ / "file";
  write_file(file);
  EXPECT_EQ(dir_remove_recursive(file.c_str()), 0);
  EXPECT_FALSE(fs::exists(file));

  EXPECT_EQ(dir_remove_recursive((temp_ / "missing").c_str()), 0);
  EXPECT_EQ(dir_remove_recursive(nullptr), -1);
}

TEST_F(PrivateDir, ALinkedTopIsUnlinkedAndItsTargetKept) {
  fs::path elsewhere = temp_ / "elsewhere";
  fs::create_directories(elsewhere);
  write_file(elsewhere / "precious");
  fs::path link = temp_ / "private";
  fs::create_directory_symlink(elsewhere, link);
  EXPECT_EQ(dir_remove_recursive(link.c_str()), 0);
  EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
  EXPECT_TRUE(fs::exists(elsewhere / "precious"));
}

TEST_F(PrivateDir, LinksInsideTheTreeGoWithoutTheirTargets) {
  fs::path outside = temp_ / "outside";
  fs::create_directories(outside / "sub");
  write_file(outside / "kept");
  write_file(outside / "sub" / "kept too");
  fs::path top = temp_ / "top";
  fs::create_directories(top / "inner");
  fs::create_directory_symlink(outside, top / "dir link");
  fs::create_directory_symlink(outside, top / "inner" / "deep link");
  fs::create_symlink(outside / "kept", top / "file link");
  fs::create_symlink(temp_ / "nowhere", top / "dangling");
  EXPECT_EQ(dir_remove_recursive(top.c_str()), 0);
  EXPECT_FALSE(fs::exists(fs::symlink_status(top)));
  EXPECT_TRUE(fs::exists(outside / "kept"));
  EXPECT_TRUE(fs::exists(outside / "sub" / "kept too"));
}

// The user nobody: no capabilities, and the owner of nothing on the machine.
constexpr uid_t kNobody = 65534;

// dir_remove_recursive(top) as an unprivileged user: permissions do not bind the superuser, so
// as root (CI) `top` is handed to nobody and removed by a child that has become nobody.
int remove_unprivileged(const fs::path &temp, const fs::path &top) {
  if (geteuid() != 0)
    return dir_remove_recursive(top.c_str());
  EXPECT_EQ(chmod(temp.c_str(), 0711), 0);  // nobody may pass through the test's folder
  EXPECT_EQ(lchown(top.c_str(), kNobody, kNobody), 0);
  for (const auto &entry : fs::recursive_directory_iterator(top))
    EXPECT_EQ(lchown(entry.path().c_str(), kNobody, kNobody), 0) << entry.path();
  const pid_t child = fork();
  if (child == 0) {
    if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0 || geteuid() == 0)
      _exit(2);
    _exit(dir_remove_recursive(top.c_str()) == 0 ? 0 : 1);
  }
  int status = 0;
  EXPECT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 2) << "the child could not become nobody";
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : -1;
}

TEST_F(PrivateDir, WhatCannotBeRemovedIsReported) {
  fs::path top = temp_ / "top";
  fs::create_directories(top / "locked");
  write_file(top / "locked" / "file");
  fs::permissions(top / "locked", fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_EQ(remove_unprivileged(temp_.path(), top), -1);
  fs::permissions(top / "locked", fs::perms::owner_all);
}

TEST_F(PrivateDir, PathsAreInTheHomeDirectory) {
  char *path = nullptr;
  ASSERT_TRUE(private_dir_path(&path));
  EXPECT_EQ(std::string(path), std::string(g_get_home_dir()) + "/.tunelark/");
  g_free(path);
  ASSERT_TRUE(private_temp_dir_path(&path));
  EXPECT_EQ(std::string(path), std::string(g_get_home_dir()) + "/.tunelark/temp/");
  g_free(path);
  EXPECT_FALSE(private_dir_path(nullptr));
  EXPECT_FALSE(private_temp_dir_path(nullptr));
}

// Without HOME the path is still the user's home, never "(null)/.tunelark/" relative to the
// working directory. A fresh process, since GLib keeps the home directory it first found.
TEST_F(PrivateDir, WithoutHomeThePathStaysInTheUsersHome) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        g_unsetenv("HOME");
        char *path = nullptr;
        bool home_path = private_dir_path(&path) && g_path_is_absolute(path) &&
                         std::string(path).find("(null)") == std::string::npos && g_str_has_suffix(path, "/.tunelark/");
        std::exit(home_path ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
