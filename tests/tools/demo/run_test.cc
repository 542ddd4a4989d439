// The run command end to end: scripts/run --once --headless on the test build, in a HOME and on a
// session bus of its own. It takes a minute or two under ASan.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The processes whose environment holds `mark`: whatever the script started, however deep.
std::vector<std::string> processes_marked(const std::string &mark) {
  std::vector<std::string> found;
  for (const auto &entry : std::filesystem::directory_iterator("/proc")) {
    const std::string pid = entry.path().filename();
    if (pid.find_first_not_of("0123456789") != std::string::npos) {
      continue;
    }
    std::ifstream environ(entry.path() / "environ", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(environ)), std::istreambuf_iterator<char>());
    if (text.find(mark) != std::string::npos) {
      std::ifstream command(entry.path() / "cmdline");
      std::string name;
      std::getline(command, name, '\0');
      found.push_back(pid + " " + name);
    }
  }
  return found;
}

// Whether the picture holds more than one colour.
bool has_several_colours(GdkPixbuf *picture) {
  const guchar *pixels = gdk_pixbuf_get_pixels(picture);
  const int stride = gdk_pixbuf_get_rowstride(picture), channels = gdk_pixbuf_get_n_channels(picture);
  for (int y = 0; y < gdk_pixbuf_get_height(picture); ++y) {
    for (int x = 0; x < gdk_pixbuf_get_width(picture); ++x) {
      for (int c = 0; c < 3; ++c) {
        if (pixels[y * stride + x * channels + c] != pixels[c]) {
          return true;
        }
      }
    }
  }
  return false;
}

TEST(RunCommand, ShowsTheProgramSignedInAndLeavesNothingRunning) {
  const std::string build = TUNELARK_BUILD_DIR;
  const std::string screenshot = build + "/screenshot.png";
  std::filesystem::remove(screenshot);
  const std::string mark = "TUNELARK_RUN_TEST_MARK=" + std::to_string(g_random_int());
  const std::string script = std::string(TUNELARK_SOURCE_DIR) + "/scripts/run";
  const char *argv[] = {script.c_str(), "--once", "--headless", "--build-dir", build.c_str(), nullptr};
  gchar **environment = g_get_environ();
  environment = g_environ_setenv(environment, "TUNELARK_RUN_TEST_MARK", mark.c_str() + mark.find('=') + 1, TRUE);
  // The test's own display must not be used: the script makes its own.
  environment = g_environ_unsetenv(environment, "DISPLAY");
  gchar *out = nullptr;
  int status = 0;
  GError *error = nullptr;
  const bool ran = g_spawn_sync(nullptr, const_cast<char **>(argv), environment, G_SPAWN_STDERR_TO_DEV_NULL, nullptr,
                                nullptr, &out, nullptr, &status, &error);
  g_strfreev(environment);
  ASSERT_TRUE(ran) << error->message;
  const std::string output = out != nullptr ? out : "";
  g_free(out);
  EXPECT_TRUE(g_spawn_check_wait_status(status, nullptr)) << output;
  EXPECT_NE(std::string::npos, output.find("run: signed in as the demo member")) << output;
  EXPECT_NE(std::string::npos, output.find(screenshot)) << output;

  GdkPixbuf *picture = gdk_pixbuf_new_from_file(screenshot.c_str(), nullptr);
  ASSERT_NE(picture, nullptr) << output;
  EXPECT_EQ(800, gdk_pixbuf_get_width(picture));
  EXPECT_EQ(480, gdk_pixbuf_get_height(picture));
  EXPECT_TRUE(has_several_colours(picture));
  g_object_unref(picture);

  EXPECT_EQ(std::vector<std::string>{}, processes_marked(mark));
}

}  // namespace
