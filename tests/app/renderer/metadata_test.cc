// SET_MEDIA and LOAD_METADATA on the transport thread against the shared test service: the
// provisional description, then the full one with the rating and one "media_changed"; and a
// rating sent to the service.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "app/core/app_record.h"
#include "app/core/descriptions.h"
#include "app/core/didl.h"
#include "app/renderer/renderer.h"
#include "app/renderer/renderer_details.h"
#include "app/renderer/renderer_transport.h"
#include "tests/support/app/app_service.h"
#include "tests/support/app/fake_calls.h"
#include "tests/support/app/signal_watch.h"
#include "tests/support/app/soap_text.h"
#include "tests/support/eventually.h"
#include "tests/support/http_response.h"
#include "ui/nowplaying.h"

namespace tunelark::test {
namespace {

const std::string kTrackRecord =
    "<r><trackId>Tra1</trackId><name>Night Song</name><displayArtistName>The Band</displayArtistName>"
    "<artistId>ar1</artistId><playbackSeconds>185</playbackSeconds><trackIndex>2</trackIndex></r>";
const std::string kSecondRecord =
    "<r><trackId>Tra2</trackId><name>Day Song</name><displayArtistName>Day Players</displayArtistName>"
    "<artistId>ar2</artistId><playbackSeconds>185</playbackSeconds><trackIndex>3</trackIndex></r>";

// Whether `request` asks for the track `id`.
bool asks_for(const HttpRequest &request, const std::string &id) {
  return sent_parameters(request.body).rfind("trackId=" + id + " ", 0) == 0;
}

// What a held answer waits for, up to a bound against hangs.
class Gate {
 public:
  void wait() {
    std::unique_lock lock(mutex_);
    opened_.wait_for(lock, std::chrono::seconds(10), [this] { return open_; });
  }
  void open() {
    {
      std::lock_guard lock(mutex_);
      open_ = true;
    }
    opened_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable opened_;
  bool open_ = false;
};

std::string title_of(const std::string &didl) {
  char *title = nullptr;
  didl_get_title(didl.c_str(), &title);
  std::string text = title != nullptr ? title : "";
  g_free(title);
  return text;
}

std::string current_media() {
  char *media = nullptr;
  renderer_get_media(&media);
  std::string text = media != nullptr ? media : "";
  g_free(media);
  return text;
}

class MetadataTest : public testing::Test {
 protected:
  void SetUp() override {
    fake_reset();
    widgets_.tunelark = test_.client();
    stunelark_descriptions_create();
    test_.answer(kLibraryUrn, "getRatingForTrack", "<r><id>Tra1</id><value>4</value></r>");
    ASSERT_TRUE(renderer_transport_start(&widgets_));
  }
  void TearDown() override {
    renderer_transport_stop();
    stunelark_descriptions_destroy();
    renderer_set_media(nullptr);
    widgets_.tunelark = nullptr;
    fake_reset();
  }

  void set_media(const char *id) {
    renderer_enqueue(renderer_request_new(RENDERER_REQ_SET_MEDIA, {.text1 = "TunelarkOnline", .text2 = id}));
  }
  // Waits until the thread has executed everything queued so far, and what that queued in turn,
  // and the details' lookups it asked for are over: no request is left, pending or running.
  void settle() {
    for (int i = 0; i < 500; i++) {
      if (renderer_request_live_count() == 0 && renderer_details_wait_idle(std::chrono::milliseconds(10)) &&
          renderer_request_live_count() == 0)
        return;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ADD_FAILURE() << "requests left: " << renderer_request_live_count();
  }

  // The DIDL texts posted to the now-playing view, by title.
  std::vector<std::string> posted_titles() {
    std::vector<std::string> titles;
    for (const std::string &call : fake_calls_named("nowplaying_post_media_changed")) {
      std::string didl = call.substr(call.find('(') + 1);
      didl.pop_back();
      titles.push_back(title_of(didl));
    }
    return titles;
  }

  AppTestService test_;
  AppWidgets widgets_;
};

TEST_F(MetadataTest, ProvisionalThenFullDescriptionRatingAndOneMediaChanged) {
  test_.answer(kMetadataUrn, "getTrack", kTrackRecord);
  SignalWatch watch;
  set_media("Tra1");
  ASSERT_TRUE(fake_wait_for("nowplaying_set_rating(4)"));
  auto signal = watch.next();
  ASSERT_TRUE(signal);
  EXPECT_EQ(signal->member, "media_changed");
  EXPECT_EQ(signal->args, (std::vector<std::string>{"Night Song", "The Band", "185", "72"}));
  EXPECT_TRUE(watch.drain().empty()) << "one media_changed";
  EXPECT_EQ(posted_titles(), (std::vector<std::string>{"plovan_tunelark_loading_info", "Night Song"}));
  EXPECT_EQ(fake_calls_named("nowplaying_show_rating"), std::vector<std::string>{"nowplaying_show_rating(0)"});
  EXPECT_EQ(title_of(current_media()), "Night Song");
  EXPECT_EQ(renderer_get_duration(), 185);
  EXPECT_EQ(widgets_.metadata_cancel.load(), 0);
}

TEST_F(MetadataTest, ACachedItemAnnouncesTheCurrentDescription) {
  test_.answer(kMetadataUrn, "getTrack", kTrackRecord);
  set_media("Tra1");
  ASSERT_TRUE(fake_wait_for("nowplaying_set_rating(4)"));
  settle();
  SignalWatch watch;
  fake_reset();
  set_media("Tra1");
  ASSERT_TRUE(fake_wait_for("nowplaying_set_rating(4)"));
  auto signal = watch.next();
  ASSERT_TRUE(signal);
  EXPECT_EQ(signal->args, (std::vector<std::string>{"Night Song", "The Band", "185", "72"}));
  EXPECT_EQ(test_.count("getTrack"), 1) << "the second time the cache answers";
  EXPECT_EQ(posted_titles(), std::vector<std::string>{"Night Song"});
}

TEST_F(MetadataTest, CancelWhileTheTrackIsFetchedKeepsTheProvisionalDescription) {
  test_.service().on_operation("getTrack", [](const HttpRequest &) {
    HttpResponse response = soap_response(response_body(kMetadataUrn, "getTrack", kTrackRecord));
    response.delay = std::chrono::milliseconds(700);
    return response;
  });
  SignalWatch watch;
  set_media("Tra1");
  ASSERT_TRUE(test_.service().wait_for_requests(1, std::chrono::seconds(5)));
  widgets_.metadata_cancel = 1;  // as a new SET_MEDIA or CLEAR_VIEW does
  settle();
  EXPECT_EQ(title_of(current_media()), "plovan_tunelark_loading_info");
  EXPECT_EQ(test_.count("getRatingForTrack"), 0);
  EXPECT_FALSE(watch.next(std::chrono::milliseconds(300)));
}

// The track's lookup fails: from then on the item shows as the play queue knows it (its title),
// never as loading, and the lookup is asked once more per play: after the track's start when it
// failed before the play, at once when it fails while the track plays.
TEST_F(MetadataTest, AFailedLookupShowsTheQueuesEntryAndIsAskedOncePerPlay) {
  auto failures = std::make_shared<std::atomic<int>>(2);  // the lookups still to fail
  test_.service().on_operation("getTrack", [failures](const HttpRequest &request) {
    if (failures->fetch_sub(1) > 0)
      return soap_fault("SOAP-ENV:Server", "busy");
    return soap_response(
        response_body(kMetadataUrn, "getTrack", asks_for(request, "Tra2") ? kSecondRecord : kTrackRecord));
  });
  auto play = [&] {
    renderer_enqueue(renderer_request_new(RENDERER_REQ_PLAY, {}));
    renderer_enqueue(renderer_request_new(RENDERER_REQ_PLAY_SONG, {}));  // the policy's grant
    settle();
  };
  SignalWatch watch;
  renderer_enqueue(renderer_request_new(RENDERER_REQ_SET_MEDIA,
                                        {.text1 = "TunelarkOnline", .text2 = "Tra1", .text3 = "Queued Song"}));
  settle();
  EXPECT_EQ(posted_titles(), (std::vector<std::string>{"plovan_tunelark_loading_info", "Queued Song"}));
  EXPECT_EQ(title_of(current_media()), "Queued Song");
  auto signal = watch.next();
  ASSERT_TRUE(signal);
  EXPECT_EQ(signal->args, (std::vector<std::string>{"Queued Song", "plovan_unknown_artist", "0", "72"}));
  EXPECT_EQ(test_.count("getTrack"), 1) << "not played: not asked again";

  // Its play asks once more, after the start; that fails too, and the play asks nothing more.
  play();
  EXPECT_EQ(fake_calls_named("stunelark_play_song").size(), 1u);
  EXPECT_EQ(test_.count("getTrack"), 2);
  EXPECT_EQ(title_of(current_media()), "Queued Song");
  EXPECT_EQ(posted_titles().size(), 2u);
  renderer_enqueue(renderer_request_new(RENDERER_REQ_PLAY_SONG, {}));
  settle();
  EXPECT_EQ(test_.count("getTrack"), 2);

  // The next play asks once more and the details come.
  renderer_set_state_value(RENDERER_STOPPED);
  play();
  EXPECT_EQ(test_.count("getTrack"), 3);
  EXPECT_EQ(title_of(current_media()), "Night Song");
  EXPECT_EQ(posted_titles().back(), "Night Song");

  // A lookup that fails while the track plays is asked once more at once.
  *failures = 1;
  renderer_enqueue(renderer_request_new(RENDERER_REQ_SET_MEDIA,
                                        {.text1 = "TunelarkOnline", .text2 = "Tra2", .text3 = "Queued Too"}));
  settle();
  EXPECT_EQ(test_.count("getTrack"), 5);
  EXPECT_EQ(title_of(current_media()), "Day Song");
  renderer_enqueue(renderer_request_new(RENDERER_REQ_CLEAR_VIEW, {}));
  settle();
  renderer_set_state_value(RENDERER_STOPPED);
}

// Failed details asked once more are looked up beside the transport thread: the track's start
// and a pause go ahead while that lookup is under way, the next item long before its bound (it
// ends the lookup), and its answer, come for an item that is no longer current, shows nowhere.
TEST_F(MetadataTest, AnAskOnceMoreHoldsNoRequestUpAndItsLateAnswerIsDropped) {
  auto gate = std::make_shared<Gate>();
  auto first_asks = std::make_shared<std::atomic<int>>(0);
  test_.service().on_operation("getTrack", [gate, first_asks](const HttpRequest &request) {
    if (asks_for(request, "Tra2"))
      return soap_response(response_body(kMetadataUrn, "getTrack", kSecondRecord));
    if (++*first_asks == 1)
      return soap_fault("SOAP-ENV:Server", "busy");
    gate->wait();
    return soap_response(response_body(kMetadataUrn, "getTrack", kTrackRecord));
  });
  struct Open {
    std::shared_ptr<Gate> gate;
    ~Open() { gate->open(); }
  } open_at_end{gate};
  // Counts the calls made while the held lookup is under way.
  std::atomic<int> beside{0};
  auto count_beside = [&] { beside += widgets_.tunelark->metadata2_soap->calls_under_way() > 0 ? 1 : 0; };

  // The first lookup fails at once while a play is under way: asked once more at once, and held.
  renderer_enqueue(renderer_request_new(RENDERER_REQ_SET_MEDIA,
                                        {.text1 = "TunelarkOnline", .text2 = "Tra1", .text3 = "Queued Song"}));
  renderer_enqueue(renderer_request_new(RENDERER_REQ_PLAY, {}));
  ASSERT_TRUE(eventually([&] { return *first_asks == 2; }, std::chrono::seconds(5)));
  const auto held_asked = std::chrono::steady_clock::now();

  fake_set_hook("stunelark_play_song", count_beside);
  fake_set_hook("playctl_pause", count_beside);
  // The next item's SET_MEDIA, which ends the held lookup first: before the lookup's receive
  // bound (4 s) would have.
  fake_set_hook("nowplaying_show_rating",
                [&] { beside += std::chrono::steady_clock::now() - held_asked < std::chrono::seconds(4) ? 1 : 0; });
  // One after another: each would make the one before it pointless while it waits.
  renderer_enqueue(renderer_request_new(RENDERER_REQ_PLAY_SONG, {}));
  ASSERT_TRUE(fake_wait_for("stunelark_play_song()", std::chrono::seconds(10)));
  renderer_enqueue(renderer_request_new(RENDERER_REQ_PAUSE, {}));
  ASSERT_TRUE(fake_wait_for("playctl_pause()", std::chrono::seconds(10)));
  renderer_enqueue(renderer_request_new(RENDERER_REQ_SET_MEDIA,
                                        {.text1 = "TunelarkOnline", .text2 = "Tra2", .text3 = "Queued Too"}));
  ASSERT_TRUE(
      eventually([] { return fake_calls_named("nowplaying_show_rating").size() == 2; }, std::chrono::seconds(10)));
  EXPECT_EQ(beside, 3) << "the start and the pause ran while the lookup was under way, the next item before its bound";

  gate->open();
  settle();
  const std::vector<std::string> titles = posted_titles();
  EXPECT_EQ(titles.back(), "Day Song");
  EXPECT_EQ(std::count(titles.begin(), titles.end(), "Night Song"), 0);
  EXPECT_EQ(title_of(current_media()), "Day Song");
  renderer_enqueue(renderer_request_new(RENDERER_REQ_CLEAR_VIEW, {}));
  settle();
  renderer_set_state_value(RENDERER_STOPPED);
}

// The queue's last item is removed while the start of an item whose details failed runs: the
// view is cleared, and nothing asked for that item shows on it again.
TEST_F(MetadataTest, AViewClearedWhileAFailedItemStartsStaysCleared) {
  auto failures = std::make_shared<std::atomic<int>>(1);
  test_.service().on_operation("getTrack", [failures](const HttpRequest &) {
    if (failures->fetch_sub(1) > 0)
      return soap_fault("SOAP-ENV:Server", "busy");
    return soap_response(response_body(kMetadataUrn, "getTrack", kTrackRecord));
  });
  renderer_enqueue(renderer_request_new(RENDERER_REQ_SET_MEDIA,
                                        {.text1 = "TunelarkOnline", .text2 = "Tra1", .text3 = "Queued Song"}));
  settle();
  ASSERT_EQ(title_of(current_media()), "Queued Song");

  // What the play queue does as its last item goes.
  fake_set_hook("stunelark_play_song", [&] {
    renderer_request_clear_view(&widgets_);
    renderer_request_stop(&widgets_);
    renderer_set_media(nullptr);
    nowplaying_post_media_changed(&widgets_, nullptr);
  });
  SignalWatch watch;
  renderer_enqueue(renderer_request_new(RENDERER_REQ_PLAY, {}));
  renderer_enqueue(renderer_request_new(RENDERER_REQ_PLAY_SONG, {}));
  settle();
  EXPECT_EQ(current_media(), "");
  EXPECT_EQ(fake_calls_named("nowplaying_post_media_changed").back(), "nowplaying_post_media_changed(NULL)");
  for (const BusSignal &signal : watch.drain())
    EXPECT_NE(signal.member, "media_changed") << signal.args[0];
  renderer_set_state_value(RENDERER_STOPPED);
}

// A rating from the now-playing view reaches the service on the transport thread.
TEST_F(MetadataTest, ARatingReachesTheService) {
  test_.answer(kLibraryUrn, "setRatingForTrack", "<r><id>Tra1</id><value>3</value></r>");
  ASSERT_TRUE(renderer_request_rate(&widgets_, "Tra1", 3));
  ASSERT_TRUE(test_.service().wait_for_requests(1, std::chrono::seconds(5)));
  EXPECT_EQ(test_.service().requests()[0].soap_operation(), "setRatingForTrack");
  EXPECT_NE(test_.sent("setRatingForTrack").find("trackId=Tra1 rating=3 "), std::string::npos)
      << test_.sent("setRatingForTrack");
  EXPECT_FALSE(renderer_request_rate(&widgets_, nullptr, 3));
}

TEST_F(MetadataTest, AnItemThatCannotBeResolvedChangesNothing) {
  test_.answer(kLibraryUrn, "getNextTrack", "");
  renderer_set_media(nullptr);
  set_media("Sta.9");  // a station without a next track
  renderer_enqueue(renderer_request_new(RENDERER_REQ_SET_MEDIA, {.text1 = "Elsewhere", .text2 = "Tra1"}));
  settle();
  EXPECT_EQ(current_media(), "");
  EXPECT_TRUE(fake_calls_named("nowplaying_post_media_changed").empty());
}

}  // namespace
}  // namespace tunelark::test
