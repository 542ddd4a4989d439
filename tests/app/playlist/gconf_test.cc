// The modes and each account's saved queue in GConf (a fresh HOME and bus: the program is
// isolated).
#include <gconf/gconf-client.h>
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/core/account_dir.h"
#include "app/playlist/playlist.h"
#include "app/playlist/playlist_state.h"
#include "tests/app/playlist/queue_fixture.h"
#include "tests/support/app/app_service.h"
#include "tests/support/app/fake_calls.h"
#include "tests/support/app/fakes/accounts_fake.h"

namespace tunelark::test {
namespace {

constexpr const char *kRepeatKey = "/apps/extras/tunelark/playlist_repeat";
constexpr const char *kShuffleKey = "/apps/extras/tunelark/playlist_shuffle";

std::string stored(GConfClient *client, const std::string &key) {
  char *text = gconf_client_get_string(client, key.c_str(), nullptr);
  std::string value = text != nullptr ? text : "<none>";
  g_free(text);
  return value;
}

class GConfTest : public QueueTest {
 protected:
  // Unlike the playback tests, there is no stunelark_init here: the GConf client and the service
  // client are put into widgets_ by hand, and TearDown has to take them out again.
  void SetUp() override {
    QueueTest::SetUp();
    widgets_.gconf = gconf_client_get_default();
    // The program is isolated, its tests are not from each other when run in one process.
    gconf_client_recursive_unset(widgets_.gconf, "/apps/extras/tunelark", GCONF_UNSET_INCLUDING_SCHEMA_NAMES, nullptr);
    widgets_.tunelark = service_.client();
    // logon is written with the client's member_mutex held; the lock lasts to the end of SetUp.
    std::lock_guard lock(service_.client()->member_mutex);
    service_.client()->logon = "alice";
  }
  void TearDown() override {
    // The base goes first, while gconf, tunelark and the account key are still set. After that the
    // key is freed and the GConf reference from SetUp is given back; the service client is just
    // forgotten, as service_ provides it.
    QueueTest::TearDown();
    g_free(widgets_.account_key);
    widgets_.account_key = nullptr;
    g_object_unref(widgets_.gconf);
    widgets_.gconf = nullptr;
    widgets_.tunelark = nullptr;
    // The fake account outlives the fixture, so it is reset for the next test in the same process.
    fake_set_active_account(nullptr);
  }
  // Sets the key that playlist_save writes under. playlist_load goes by fake_set_active_account
  // instead and replaces this key, so widgets_ must own a copy that can be freed.
  void use_account(const char *key) {
    g_free(widgets_.account_key);
    widgets_.account_key = g_strdup(key);
  }
  // Empties the queue at once.
  void empty_queue() {
    // Clearing is put off to the main loop, so the loop has to run before the queue is empty.
    // Dropping the queued requests last keeps them out of a later queued() check.
    playlist_clear_later(&widgets_);
    gtk_test::spin();
    drop_queued();
  }

  AppTestService service_;
};

TEST_F(GConfTest, ModesAreReadAndWrittenBack) {
  // The stored numbers are the modes: 1 is repeat one and 2 repeat all. The 7 further down belongs
  // to no mode.
  gconf_client_set_int(widgets_.gconf, kRepeatKey, 1, nullptr);
  gconf_client_set_bool(widgets_.gconf, kShuffleKey, TRUE, nullptr);
  playlist_load_modes(&widgets_, widgets_.gconf);
  EXPECT_EQ(playlist_get_repeat(), PLAYLIST_REPEAT_ONE);
  EXPECT_TRUE(playlist_get_shuffle());
  EXPECT_EQ(face(widgets_.repeat_button), (gtk_test::Rgb{60, 60, 60})) << "the repeat-one face";
  EXPECT_EQ(face(widgets_.shuffle_button), (gtk_test::Rgb{120, 120, 120}));
  EXPECT_EQ(gconf_client_get_int(widgets_.gconf, kRepeatKey, nullptr), 1) << "written back unchanged";
  playlist_set_repeat(&widgets_, PLAYLIST_REPEAT_ALL);
  EXPECT_EQ(gconf_client_get_int(widgets_.gconf, kRepeatKey, nullptr), 2);
  // A value no mode has reads as off.
  gconf_client_set_int(widgets_.gconf, kRepeatKey, 7, nullptr);
  playlist_load_modes(&widgets_, widgets_.gconf);
  EXPECT_EQ(playlist_get_repeat(), PLAYLIST_REPEAT_OFF);
  EXPECT_EQ(face(widgets_.repeat_button), (gtk_test::Rgb{30, 30, 30}));
}

TEST_F(GConfTest, AQueueRestoresUnderItsOwnAccountOnly) {
  add("Café");
  add("B");
  add("C");
  playlist_set_current_index(1);
  use_account("alice-100");
  playlist_save(&widgets_);
  // The first line is the current row, then come three lines for each row: kind, title and id. The
  // 1 therefore means B, the second row.
  EXPECT_EQ(stored(widgets_.gconf, "/apps/extras/tunelark/accounts/alice-100/playlist_content"),
            "1\n72\nCafé\nTra.Café\n72\nB\nTra.B\n72\nC\nTra.C");
  empty_queue();

  // Bob has nothing saved. The load must leave the queue empty and still take over his key and
  // mark the queue as loaded.
  fake_set_active_account("bob-200");
  playlist_load(&widgets_);
  EXPECT_EQ(titles(), std::vector<std::string>{});
  EXPECT_STREQ(widgets_.account_key, "bob-200");
  EXPECT_EQ(widgets_.playlist_loaded.load(), 1);

  fake_set_active_account("alice-100");
  // Clears the recorded calls, so that the single state notice counted below comes from this load.
  fake_reset();
  playlist_load(&widgets_);
  EXPECT_EQ(titles(), (std::vector<std::string>{"Café", "B", "C"}));
  EXPECT_EQ(playlist_get_current_index(), 1);
  EXPECT_EQ(selected(), 1);
  EXPECT_EQ(queued(), "STOP SET_MEDIA") << "the restored item is set, not played";
  EXPECT_EQ(fake_calls_named("notify_state_changed_all").size(), 1u);
}

TEST_F(GConfTest, AnEmptyQueueSavesTheEmptyText) {
  use_account("alice-100");
  playlist_save(&widgets_);
  EXPECT_EQ(stored(widgets_.gconf, "/apps/extras/tunelark/accounts/alice-100/playlist_content"), "");
  fake_set_active_account("alice-100");
  playlist_load(&widgets_);
  EXPECT_EQ(playlist_get_count(), 0);
  EXPECT_FALSE(gtk_widget_get_sensitive(widgets_.playlist_remove_button));
}

// A key becomes one directory name in a GConf path. A slash would add a level, so "a/b-1" is
// refused, as are a space, "..", a null key and a letter outside ASCII; account_directory answers
// these with an empty result.
TEST_F(GConfTest, KeysThatAreNotOneComponentAreRefused) {
  const struct {
    const char *key;
    bool usable;
  } cases[] = {{"alice-100", true}, {"a_b-1", true},  {"a/b-1", false}, {"al ice-1", false},
               {"", false},         {nullptr, false}, {"..", false},    {"b\xC3\xBC-1", false}};
  for (const auto &c : cases) {
    EXPECT_EQ(!account_directory(c.key).empty(), c.usable) << (c.key != nullptr ? c.key : "NULL");
  }
  add("A");
  use_account("a/b-1");
  playlist_save(&widgets_);
  EXPECT_EQ(stored(widgets_.gconf, "/apps/extras/tunelark/accounts/a/b-1/playlist_content"), "<none>");
  // A well-formed queue is planted at the path the refused key would give, so a load that accepted
  // the key would show one row.
  gconf_client_set_string(widgets_.gconf, "/apps/extras/tunelark/accounts/a/b-1/playlist_content", "0\n72\nX\nTra.X",
                          nullptr);
  empty_queue();
  fake_set_active_account("a/b-1");
  playlist_load(&widgets_);
  EXPECT_EQ(playlist_get_count(), 0) << "nothing is read under a refused key";
}

constexpr const char *kAliceQueue = "/apps/extras/tunelark/accounts/alice-100/playlist_content";

// A saved queue of `rows` service tracks "T<n>" with row `current` current.
std::string saved_queue(int rows, int current) {
  std::string text = std::to_string(current);
  for (int n = 0; n < rows; n++) {
    text += "\n72\nT" + std::to_string(n) + "\nTra." + std::to_string(n);
  }
  return text;
}

// What a restored queue shows and will play.
struct QueueState {
  std::vector<std::string> titles;
  int current;
  int selected;
  std::vector<int> shuffle;
  int cursor;
  // Compares each member, so a difference in the shuffle order alone is enough to fail.
  bool operator==(const QueueState &) const = default;
};

// A local song (kind 2) before the service rows used to end the restore, and the next sign-out
// saved the empty queue over them.
TEST_F(GConfTest, RowsThatCannotBeRestoredAreSkipped) {
  // The saved index 3 counts the song as row 0 and so means C. With the song left out C is row 2,
  // and the next save writes 2 with the five remaining rows.
  gconf_client_set_string(widgets_.gconf, kAliceQueue,
                          "3\n2\nsong\nfile:///home/user/a.mp3\n72\nA\nTra.A\n72\nB\nTra.B\n76\nC\nSta.C\n"
                          "72\nD\nTra.D\n72\nE\nTra.E",
                          nullptr);
  fake_set_active_account("alice-100");
  playlist_load(&widgets_);
  EXPECT_EQ(titles(), (std::vector<std::string>{"A", "B", "C", "D", "E"}));
  EXPECT_EQ(playlist_get_current_index(), 2) << "the saved index counts the local song";
  playlist_save(&widgets_);
  EXPECT_EQ(stored(widgets_.gconf, kAliceQueue), "2\n72\nA\nTra.A\n72\nB\nTra.B\n76\nC\nSta.C\n72\nD\nTra.D\n72\nE\nTra.E");
}

// The restore fills the queue at once; the rows, current row, selection and shuffle order are
// those that adding the rows one by one (as it once did) leaves.
TEST_F(GConfTest, ARestoreEqualsAddingTheRowsOneByOne) {
  auto state = [this] {
    return QueueState{titles(), playlist_get_current_index(), selected(), playlist_shuffle_order().elements(),
                      playlist_shuffle_order().current()};
  };
  // First, middle and last row, then 400, which is past the end of 300 rows: there the restore
  // must leave what adding alone leaves, so no row is made current by hand.
  for (int current : {0, 137, 299, 400}) {
    // Both halves start from the same seed with shuffle on before the first row comes in;
    // otherwise the two orders could not be compared.
    playlist_shuffle_seed(21);
    playlist_set_shuffle(&widgets_, TRUE);
    for (int n = 0; n < 300; n++) {
      add("T" + std::to_string(n));
    }
    if (current < 300) {
      select(current);
      playlist_make_selected_current(&widgets_);
    }
    // A copy taken before the queue is emptied, as the restore reuses the same queue.
    QueueState one_by_one = state();
    empty_queue();

    playlist_shuffle_seed(21);
    playlist_set_shuffle(&widgets_, TRUE);
    gconf_client_set_string(widgets_.gconf, kAliceQueue, saved_queue(300, current).c_str(), nullptr);
    fake_set_active_account("alice-100");
    playlist_load(&widgets_);
    EXPECT_EQ(state(), one_by_one) << "current " << current;
    empty_queue();
  }
}

TEST_F(GConfTest, TwentyThousandRowsKeepTheirOrderAndCurrentRow) {
  // Large enough to show a mistake in filling the queue in bulk. The first, current and last rows
  // are sampled here, and the comparison of the saved text at the end covers every row.
  std::string text = saved_queue(20000, 12345);
  playlist_shuffle_seed(4);
  playlist_set_shuffle(&widgets_, TRUE);
  gconf_client_set_string(widgets_.gconf, kAliceQueue, text.c_str(), nullptr);
  fake_set_active_account("alice-100");
  playlist_load(&widgets_);
  std::vector<std::string> rows = titles();
  ASSERT_EQ(rows.size(), 20000u);
  EXPECT_EQ(rows[0], "T0");
  EXPECT_EQ(rows[12345], "T12345");
  EXPECT_EQ(rows[19999], "T19999");
  EXPECT_EQ(playlist_get_count(), 20000);
  EXPECT_EQ(playlist_get_current_index(), 12345);
  EXPECT_EQ(selected(), 12345);
  // With shuffle on, the order must point at the restored row as well, and hold each of the 20000
  // entries.
  EXPECT_EQ(playlist_shuffle_order().current(), 12345);
  EXPECT_EQ(playlist_shuffle_order().elements().size(), 20000u);
  use_account("alice-100");
  playlist_save(&widgets_);
  EXPECT_EQ(stored(widgets_.gconf, kAliceQueue), text) << "saved back unchanged";
}

// Another thread saves while the main loop runs: GConf is written from the main loop.
TEST_F(GConfTest, ASaveFromAnotherThreadIsWrittenByTheMainLoop) {
  add("A");
  use_account("alice-100");
  // While this thread owns the default context no other thread can acquire it, so the saving
  // thread cannot run main-loop work itself.
  ASSERT_TRUE(g_main_context_acquire(nullptr));  // the main loop's ownership
  // Joined at once and before the loop runs, so the key must still be unset; the spin below then
  // does the write.
  std::thread([this] { playlist_save(&widgets_); }).join();
  g_main_context_release(nullptr);
  EXPECT_EQ(stored(widgets_.gconf, "/apps/extras/tunelark/accounts/alice-100/playlist_content"), "<none>");
  gtk_test::spin();
  EXPECT_EQ(stored(widgets_.gconf, "/apps/extras/tunelark/accounts/alice-100/playlist_content"), "0\n72\nA\nTra.A");
}

}  // namespace
}  // namespace tunelark::test
