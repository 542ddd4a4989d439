// The supported model, the device-state indications and the blanking pause.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <glib/gstdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "app/device/device_state.h"
#include "client/settings.h"
#include "platform/osso/osso_device.h"
#include "tests/app/server/view_fixture.h"
#include "tests/ui/harness/gtk_harness.h"

namespace {

// The harness holds the GDK lock and lets go of it while the main loop runs, as gtk_main does.
using gtk_test::spin_until;

// A component-version file under a temporary directory, named by the setting.
class VersionFile {
 public:
  VersionFile() : dir_(g_dir_make_tmp("version-XXXXXX", nullptr)), path_(std::string(dir_) + "/component_version") {
    TunelarkSettings settings;
    settings.version_file = path_;
    tunelark_settings_install(settings);
  }
  ~VersionFile() {
    g_remove(path_.c_str());
    g_rmdir(dir_);
    g_free(dir_);
    tunelark_settings_reset();
  }
  void write(const std::string &text) { ASSERT_TRUE(g_file_set_contents(path_.c_str(), text.data(), text.size(), nullptr)); }
  const std::string &path() const { return path_; }

 private:
  gchar *dir_;
  std::string path_;
};

TEST(DeviceCheckModel, TheRefusedModelInTheFirst256BytesEmptyAndUnreadableFilesAreRefused) {
  struct Case {
    const char *what;
    std::string text;
    gboolean supported;
  };
  const Case cases[] = {
      {"at the start", "LM-09\nSW-version 1.0\n", FALSE},
      {"in the middle", "SW-version 1.0\nproduct LM-09\nhw-build 7\n", FALSE},
      {"ending at byte 256", std::string(251, 'x') + "LM-09", FALSE},
      {"beyond byte 256", std::string(252, 'x') + "LM-09", TRUE},
      {"after a zero byte", std::string("product\0", 8) + "LM-09", FALSE},
      {"another model", "product LM-12\n", TRUE},
      {"a near miss", "product LM-0\n9", TRUE},
      {"empty", "", FALSE},
  };
  for (const Case &c : cases) {
    VersionFile file;
    file.write(c.text);
    EXPECT_EQ(device_check_model(), c.supported) << c.what;
  }
  {
    VersionFile missing;
    EXPECT_FALSE(device_check_model()) << "missing";
  }
  if (geteuid() != 0) {
    VersionFile unreadable;
    unreadable.write("product LM-12\n");
    chmod(unreadable.path().c_str(), 0);
    EXPECT_FALSE(device_check_model()) << "unreadable";
  }
  {
    // A directory opens but cannot be read.
    VersionFile directory;
    g_mkdir(directory.path().c_str(), 0700);
    EXPECT_FALSE(device_check_model()) << "a directory";
    g_rmdir(directory.path().c_str());
  }
  {
    // Only a regular file counts. A FIFO without writer would hold start-up for ever.
    VersionFile fifo;
    ASSERT_EQ(mkfifo(fifo.path().c_str(), 0600), 0);
    EXPECT_FALSE(device_check_model()) << "a FIFO without writer";
    // With a supported model's text waiting in it, a read would succeed.
    int writer = open(fifo.path().c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(write(writer, "product LM-12\n", 14), 14);
    EXPECT_FALSE(device_check_model()) << "a FIFO with a writer";
    close(writer);
  }
}

TEST(DeviceCheckModel, WithoutTheSettingThePlatformsFileNamesASupportedModel) {
  tunelark_settings_install(TunelarkSettings{});
  EXPECT_TRUE(device_check_model());
  tunelark_settings_reset();
}

// The record with a platform context, without the screens.
class DeviceState : public testing::Test {
 protected:
  void SetUp() override {
    app_.osso = osso_initialize("tunelark", "3.3.14", FALSE, nullptr);
    ASSERT_NE(app_.osso, nullptr);
  }
  void TearDown() override {
    display_blanking_pause_stop();
    display_blanking_pause_set_interval(0);
    osso_deinitialize(app_.osso);
  }

  static void settle() { gtk_test::settle(); }

  AppWidgets app_;
};

TEST_F(DeviceState, InactivityComesAndGoesWithItsIndicationOnlyWhileRegistered) {
  ASSERT_TRUE(hw_state_register(&app_));
  // The settings' own registration, as the program makes it beside this one, counts the saves.
  int saves = 0;
  const osso_hw_state_t save_only = {FALSE, TRUE, FALSE, FALSE};
  auto count = [](osso_hw_state_t *, gpointer counter) { ++*static_cast<int *>(counter); };
  ASSERT_EQ(osso_hw_set_event_cb(app_.osso, &save_only, count, &saves), OSSO_OK);
  EXPECT_EQ(inactivity_get(), 0);
  osso_hw_test_indicate(app_.osso, OSSO_HW_SYSTEM_INACTIVITY, TRUE);
  settle();
  EXPECT_EQ(inactivity_get(), 1);
  // Save-unsaved-data is not this registration's. The window takes the flag down (its topmost
  // state came back): a delivery here would raise it again from the platform's state, which still
  // says inactive.
  inactivity_leave(&app_);
  osso_hw_test_indicate(app_.osso, OSSO_HW_SAVE_UNSAVED_DATA, TRUE);
  settle();
  EXPECT_EQ(saves, 1);
  EXPECT_EQ(inactivity_get(), 0);
  EXPECT_EQ(osso_hw_unset_event_cb(app_.osso, &save_only), OSSO_OK);
  inactivity_enter(&app_);
  osso_hw_test_indicate(app_.osso, OSSO_HW_SYSTEM_INACTIVITY, FALSE);
  settle();
  EXPECT_EQ(inactivity_get(), 0);
  ASSERT_TRUE(hw_state_unregister(&app_));
  EXPECT_FALSE(hw_state_unregister(&app_));
  osso_hw_test_indicate(app_.osso, OSSO_HW_SYSTEM_INACTIVITY, TRUE);
  settle();
  EXPECT_EQ(inactivity_get(), 0);

  AppWidgets without_context;
  EXPECT_FALSE(hw_state_register(&without_context));
  EXPECT_FALSE(hw_state_register(nullptr));
}

TEST_F(DeviceState, TheBlankingPauseComesAtOnceThenEachPeriodUntilStopped) {
  display_blanking_pause_set_interval(40);
  guint start = osso_display_blanking_pause_count();
  display_blanking_pause_start(&app_);
  EXPECT_EQ(osso_display_blanking_pause_count(), start + 1);
  // A second start asks again but adds no second timer.
  display_blanking_pause_start(&app_);
  EXPECT_EQ(osso_display_blanking_pause_count(), start + 2);
  gint64 began = g_get_monotonic_time();
  ASSERT_TRUE(spin_until([&] { return osso_display_blanking_pause_count() >= start + 5; }));
  // Three periods of one timer, not of two.
  EXPECT_GE(g_get_monotonic_time() - began, 3 * 40000 - 5000);
  display_blanking_pause_stop();
  guint stopped = osso_display_blanking_pause_count();
  g_usleep(100000);
  settle();
  EXPECT_EQ(osso_display_blanking_pause_count(), stopped);

  AppWidgets without_context;
  display_blanking_pause_start(&without_context);
  display_blanking_pause_start(nullptr);
  EXPECT_EQ(osso_display_blanking_pause_count(), stopped);
}

// Memory low with the browse panel of the main window over the real browse model.
class MemoryLow : public browse_test::BrowseViewTest {
 protected:
  void SetUp() override {
    BrowseViewTest::SetUp();
    app_.osso = osso_initialize("tunelark", "3.3.14", FALSE, nullptr);
    ASSERT_NE(app_.osso, nullptr);
  }
  void TearDown() override {
    osso_deinitialize(app_.osso);
    app_.osso = nullptr;
    BrowseViewTest::TearDown();
  }
};

TEST_F(MemoryLow, CancelsTheBrowseAndEmptiesTheList) {
  sign_in();
  ASSERT_EQ(shown().size(), 6u);
  ASSERT_TRUE(hw_state_register(&app_));
  osso_hw_test_indicate(app_.osso, OSSO_HW_MEMORY_LOW, TRUE);
  EXPECT_TRUE(spin_until([&] { return shown().empty(); }));
  EXPECT_TRUE(hw_state_unregister(&app_));
}

}  // namespace
