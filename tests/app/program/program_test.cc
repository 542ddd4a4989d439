#include <dbus/dbus.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <libintl.h>

#include <string>

#include "app/core/app_record.h"
#include "app/core/app_text.h"
#include "app/core/private_dir.h"
#include "app/program/program.h"

namespace {

std::string private_dir() {
  char *path = nullptr;
  EXPECT_TRUE(private_dir_path(&path));
  std::string text = path;
  g_free(path);
  return text;
}

bool exists(const std::string &path) {
  return g_file_test(path.c_str(), G_FILE_TEST_EXISTS);
}

TEST(PrivateStorage, ALeftDirectoryIsReplacedByAnEmptyOneWithAnEmptyTempAndOutsideFilesStay) {
  std::string dir = private_dir();
  gchar *outside = g_dir_make_tmp("outside-XXXXXX", nullptr);
  std::string keep = std::string(outside) + "/keep";
  ASSERT_TRUE(g_file_set_contents(keep.c_str(), "x", 1, nullptr));
  ASSERT_EQ(g_mkdir_with_parents((dir + "temp/a/b").c_str(), 0700), 0);
  ASSERT_TRUE(g_file_set_contents((dir + "temp/a/b/file").c_str(), "x", 1, nullptr));
  ASSERT_TRUE(g_file_set_contents((dir + "queue").c_str(), "x", 1, nullptr));
  ASSERT_EQ(symlink(outside, (dir + "link").c_str()), 0);

  gchar *cwd = g_get_current_dir();
  EXPECT_TRUE(program_prepare_private_dir());
  EXPECT_EQ(chdir(cwd), 0);
  g_free(cwd);

  GDir *listing = g_dir_open(dir.c_str(), 0, nullptr);
  ASSERT_NE(listing, nullptr);
  std::vector<std::string> names;
  while (const char *name = g_dir_read_name(listing))
    names.push_back(name);
  g_dir_close(listing);
  EXPECT_EQ(names, std::vector<std::string>{"temp"});
  EXPECT_TRUE(g_file_test((dir + "temp").c_str(), G_FILE_TEST_IS_DIR));
  EXPECT_FALSE(exists(dir + "temp/a"));
  EXPECT_TRUE(exists(keep));
  g_remove(keep.c_str());
  g_rmdir(outside);
  g_free(outside);
}

TEST(Catalogue, ALanguageWithoutACatalogueFallsBackToEnGb) {
  gchar *locales = g_dir_make_tmp("locale-XXXXXX", nullptr);
  std::string messages = std::string(locales) + "/en_GB/LC_MESSAGES";
  ASSERT_EQ(g_mkdir_with_parents(messages.c_str(), 0700), 0);
  std::string catalogue = messages + "/tunelark.mo";
  ASSERT_TRUE(g_file_set_contents(catalogue.c_str(), "", 0, nullptr));
  struct Case {
    const char *set;
    const char *expected;
  } const cases[] = {{"fr_FR", "en_GB"}, {nullptr, "en_GB"}, {"en_GB", "en_GB"}, {"../en_GB", "en_GB"}};
  for (const Case &c : cases) {
    if (c.set != nullptr)
      g_setenv("LC_MESSAGES", c.set, TRUE);
    else
      g_unsetenv("LC_MESSAGES");
    program_prepare_catalogue(locales);
    EXPECT_STREQ(g_getenv("LC_MESSAGES"), c.expected) << (c.set != nullptr ? c.set : "unset");
  }
  // A language that has its catalogue is kept.
  std::string other = std::string(locales) + "/de_DE/LC_MESSAGES";
  ASSERT_EQ(g_mkdir_with_parents(other.c_str(), 0700), 0);
  ASSERT_TRUE(g_file_set_contents((other + "/tunelark.mo").c_str(), "", 0, nullptr));
  g_setenv("LC_MESSAGES", "de_DE", TRUE);
  program_prepare_catalogue(locales);
  EXPECT_STREQ(g_getenv("LC_MESSAGES"), "de_DE");
  EXPECT_STREQ(textdomain(nullptr), kTextDomain);
  g_remove((other + "/tunelark.mo").c_str());
  g_remove(catalogue.c_str());
  for (const std::string &dir : {other, std::string(locales) + "/de_DE", messages, std::string(locales) + "/en_GB"})
    g_rmdir(dir.c_str());
  g_rmdir(locales);
  g_free(locales);
}

TEST(BusConnections, WithoutASystemBusNeitherIsOpenAndClosingIsHarmless) {
  // The isolated test has a session bus only; a system bus address that cannot be reached.
  g_setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/bus", TRUE);
  AppWidgets app;
  EXPECT_FALSE(dbus_connections_open(&app));
  EXPECT_EQ(app.system_bus, nullptr);
  EXPECT_EQ(app.session_bus, nullptr);
  dbus_connections_close(&app);
  EXPECT_FALSE(dbus_connections_open(nullptr));
  dbus_connections_close(nullptr);
}

TEST(BusConnections, BothOpenOnABusThatAnswersAndCloseAgain) {
  // The session bus serves as the system bus here.
  g_setenv("DBUS_SYSTEM_BUS_ADDRESS", g_getenv("DBUS_SESSION_BUS_ADDRESS"), TRUE);
  AppWidgets app;
  ASSERT_TRUE(dbus_connections_open(&app));
  EXPECT_NE(app.system_bus, nullptr);
  EXPECT_NE(app.session_bus, nullptr);
  dbus_connections_close(&app);
  EXPECT_EQ(app.system_bus, nullptr);
  EXPECT_EQ(app.session_bus, nullptr);
}

}  // namespace
