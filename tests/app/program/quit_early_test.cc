// The whole program (program_world.h) quit by the applet 1, 2 and 3 s after its start, its skin a
// large copy of the build's, slow to decode: a quit asked while start-up runs is read there, and
// ends what start-up has built without a round of the main loop; a later one is the main loop's.
// The bound only says "gone, well before a hang"; bench/startup's edges figures give the
// milliseconds.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "tests/app/program/program_world.h"
#include "tests/support/icd/icd_process.h"
#include "tests/ui/harness/own_display.h"

namespace tunelark::test {
namespace {

using namespace std::chrono_literals;

// A loaded machine; the program is done by then.
constexpr auto kQuitBound = 10s;
// The process's end after that, with the test build's leak scan at exit: a bound against hangs.
constexpr auto kExitBound = 30s;
// The longest the bus may take to bring the request, and the program to begin its main loop after
// its last look at the bus.
constexpr gint64 kDeliveryUs = 500 * 1000;

class QuitEarly : public ::testing::TestWithParam<int> {
 protected:
  // The program's windows go to an X server of this test's own; each image of the skin four times
  // as wide and as high.
  static void SetUpTestSuite() {
    ASSERT_TRUE(gtk_test::use_own_display());
    skins_ = std::make_unique<TempDir>();
    skin_ = make_large_skin(skins_->path().string(), 4);
  }
  static void TearDownTestSuite() { skins_.reset(); }

  static std::unique_ptr<TempDir> skins_;
  static std::string skin_;
};
std::unique_ptr<TempDir> QuitEarly::skins_;
std::string QuitEarly::skin_;

TEST_P(QuitEarly, EndsWhatStartUpRuns) {
  ProgramWorld world;
  IcdProcess icd;
  world.prepare_service();
  world.start_peers();
  const gint64 asked = world.start_and_quit({{"TUNELARK_SKIN_DIR", skin_}}, std::chrono::seconds(GetParam()));
  ASSERT_NE(asked, 0) << "the program's bus name was not owned";
  EXPECT_EQ(world.wait_exit(kExitBound), 0);
  const gint64 took = world.quit_took(asked);
  EXPECT_TRUE(took >= 0 && took < std::chrono::microseconds(kQuitBound).count()) << "done " << took / 1000 << " ms";
  // Start-up read the request: its main loop, whose beginning the probe writes at once, did not
  // begin after it.
  const gint64 loop = world.loop_began_at();
  EXPECT_TRUE(loop == 0 || loop < asked + kDeliveryUs)
      << "the main loop began " << (loop - asked) / 1000 << " ms after the quit was asked; the program was done "
      << took / 1000 << " ms after it";
}

INSTANTIATE_TEST_SUITE_P(Seconds, QuitEarly, ::testing::Values(1, 2, 3), [](const ::testing::TestParamInfo<int> &info) {
  return "After" + std::to_string(info.param) + "s";
});

}  // namespace
}  // namespace tunelark::test
