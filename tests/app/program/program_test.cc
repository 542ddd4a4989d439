#include <dbus/dbus.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <libintl.h>

#include <sys/stat.h>

#include <clocale>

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

// Only the user may enter the folder.
void expect_private(const std::string &path) {
  GStatBuf status;
  ASSERT_EQ(g_stat(path.c_str(), &status), 0) << path;
  EXPECT_EQ(status.st_mode & 07777, 0700u) << path;
}

TEST(PrivateStorage, ALeftDirectoryIsReplacedByAnEmptyPrivateOneWithAnEmptyTempAndOutsideFilesStay) {
  std::string dir = private_dir();
  gchar *outside = g_dir_make_tmp("outside-XXXXXX", nullptr);
  std::string keep = std::string(outside) + "/keep";
  ASSERT_TRUE(g_file_set_contents(keep.c_str(), "x", 1, nullptr));
  ASSERT_EQ(g_mkdir_with_parents((dir + "temp/a/b").c_str(), 0700), 0);
  ASSERT_TRUE(g_file_set_contents((dir + "temp/a/b/file").c_str(), "x", 1, nullptr));
  ASSERT_TRUE(g_file_set_contents((dir + "queue").c_str(), "x", 1, nullptr));
  ASSERT_EQ(symlink(outside, (dir + "link").c_str()), 0);

  gchar *cwd = g_get_current_dir();
  // A umask that would let others in.
  mode_t umask_before = umask(022);
  EXPECT_TRUE(program_prepare_private_dir());
  umask(umask_before);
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
  expect_private(dir);
  expect_private(dir + "temp");
  EXPECT_TRUE(exists(keep));
  g_remove(keep.c_str());
  g_rmdir(outside);
  g_free(outside);
}

// The messages' language as the environment names it, and the texts shown; the built catalogue
// has en_GB only, and scripts/setup installs the en_GB.UTF-8 and C.UTF-8 locales.
TEST(Catalogue, ALanguageWithoutACatalogueFallsBackToEnGb) {
  struct Case {
    const char *all, *messages, *language;
    const char *expected_locale;
  } const cases[] = {
      {nullptr, "fr_FR.UTF-8", nullptr, "en_GB.UTF-8"},  // no catalogue, and not installed either
      {nullptr, nullptr, nullptr, "en_GB.UTF-8"},        // nothing set: the C locale
      {"C.UTF-8", nullptr, nullptr, "en_GB.UTF-8"},      // LC_ALL wins over LC_MESSAGES
      {"C", "en_GB.UTF-8", nullptr, "en_GB.UTF-8"},
      {nullptr, "../en_GB", nullptr, "en_GB.UTF-8"},
      {nullptr, "en_GB.UTF-8", "fr:de", "en_GB.UTF-8"},  // gettext would follow LANGUAGE
      {nullptr, "en_GB.UTF-8", nullptr, "en_GB.UTF-8"},
  };
  auto set = [](const char *name, const char *value) {
    if (value != nullptr)
      g_setenv(name, value, TRUE);
    else
      g_unsetenv(name);
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.all ? c.all : "-") + " " + (c.messages ? c.messages : "-") + " " +
                 (c.language ? c.language : "-"));
    set("LC_ALL", c.all);
    set("LC_MESSAGES", c.messages);
    set("LANGUAGE", c.language);
    g_setenv("LANG", "C.UTF-8", TRUE);
    setlocale(LC_ALL, "C");
    program_prepare_catalogue(TUNELARK_LOCALE_DIR);
    EXPECT_STREQ(setlocale(LC_MESSAGES, nullptr), c.expected_locale);
    EXPECT_STREQ(app_text("plovan_server_servers"), "Servers");
    EXPECT_STREQ(textdomain(nullptr), kTextDomain);
  }
  setlocale(LC_ALL, "C");
}

TEST(BusConnections, WithoutASystemBusTheSessionBusStillOpensAndClosingIsHarmless) {
  // The isolated test has a session bus only; a system bus address that cannot be reached.
  g_setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/bus", TRUE);
  AppWidgets app;
  EXPECT_FALSE(dbus_connections_open(&app));
  EXPECT_EQ(app.system_bus, nullptr);
  EXPECT_NE(app.session_bus, nullptr);
  dbus_connections_close(&app);
  EXPECT_EQ(app.session_bus, nullptr);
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
