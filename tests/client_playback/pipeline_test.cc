// The track pipeline with a fake fetch function and a plain HTTP base stream.

#include <gst/check/gsttestclock.h>
#include <gst/gst.h>
#include <gtest/gtest.h>

#include <cmath>
#include <condition_variable>
#include <mutex>
#include <utility>
#include <thread>

#include "client/pipeline.h"
#include "tests/support/fake_service.h"
#include "tests/support/media/capture_test.h"
#include "tests/support/media/tone_frequency.h"
#include "tests/support/media/tone_media.h"

namespace {

// Hands out a track's ranges like the playback service: the requested size from the current
// position, then nothing. One request can be made to fail or to answer an empty range.
struct FakeFetch {
  std::vector<uint8_t> bytes;
  size_t position = 0;
  int fail_at = -1;         // index of the request that fails; -1 none
  bool fail_empty = false;  // the failing request answers an empty range instead of nothing
  guint delay_ms = 0;
  std::atomic<int> requests{0};
  std::atomic<bool> odd_size{false};

  static GstBuffer *fetch(guint size, gpointer data) {
    auto *self = static_cast<FakeFetch *>(data);
    const int request = self->requests++;
    if (size != 4096)
      self->odd_size = true;
    if (self->delay_ms)
      g_usleep(self->delay_ms * 1000);
    if (request == self->fail_at)
      return self->fail_empty ? gst_buffer_new() : nullptr;
    if (self->position >= self->bytes.size())
      return nullptr;
    const size_t count = std::min<size_t>(size, self->bytes.size() - self->position);
    GstBuffer *buffer = gst_buffer_new_memdup(self->bytes.data() + self->position, count);
    self->position += count;
    return buffer;
  }
};

// What the bus said, in order; the main loop stops at the end of the stream or an error.
struct BusLog {
  GMainLoop *loop = g_main_loop_new(nullptr, FALSE);
  std::vector<std::string> events;
  ~BusLog() { g_main_loop_unref(loop); }

  static gboolean watch(GstBus *, GstMessage *message, gpointer data) {
    auto *self = static_cast<BusLog *>(data);
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS) {
      self->events.push_back("eos");
      g_main_loop_quit(self->loop);
    } else if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
      GError *error = nullptr;
      gst_message_parse_error(message, &error, nullptr);
      self->events.push_back(std::string("error: ") + error->message);
      g_error_free(error);
      g_main_loop_quit(self->loop);
    }
    return TRUE;
  }
};

// A track made of a tone: the first part (a quarter unless told) is the base stream, the rest
// comes as ranges.
struct Track {
  tunelark::test::FakeService server;
  FakeFetch fetch;
  BusLog bus;
  std::string location;

  Track(ToneFormat format, double seconds, double base_part = 0.25) {
    std::vector<uint8_t> media = make_tone(format, 1000, seconds);
    const size_t split = size_t(double(media.size()) * base_part);
    server.on_get("/media", {.content_type = "application/octet-stream",
                             .body = std::string(media.begin(), media.begin() + split)});
    fetch.bytes.assign(media.begin() + split, media.end());
    location = server.url("/media");
  }

  TunelarkPipelineSetup setup(TunelarkFileType type) {
    TunelarkPipelineSetup s;
    s.base_location = location.c_str();
    s.file_type = type;
    s.volume = 1.0f;
    s.bus_callback = BusLog::watch;
    s.bus_data = &bus;
    s.fetch = FakeFetch::fetch;
    s.fetch_data = &fetch;
    return s;
  }

  // Plays to the end (or 30 s); the bus events.
  std::vector<std::string> play_to_end(TunelarkPipeline *pipeline) {
    tunelark_pipeline_play(pipeline);
    guint timeout = g_timeout_add_seconds(
        30,
        [](gpointer loop) {
          g_main_loop_quit(static_cast<GMainLoop *>(loop));
          return G_SOURCE_REMOVE;
        },
        bus.loop);
    g_main_loop_run(bus.loop);
    g_source_remove(timeout);
    return bus.events;
  }
};

TunelarkFileType file_type_of(ToneFormat format) {
  switch (format) {
    case ToneFormat::Aac:
      return TUNELARK_FILE_TYPE_AAC;
    case ToneFormat::Mp3:
      return TUNELARK_FILE_TYPE_MP3;
    case ToneFormat::Wma:
      return TUNELARK_FILE_TYPE_WMA;
  }
  return TUNELARK_FILE_TYPE_INVALID;
}

gboolean banner_shown = FALSE;

class Pipeline : public CaptureTest {
 protected:
  void SetUp() override {
    CaptureTest::SetUp();
    banner_shown = FALSE;
    tunelark_pipeline_set_hooks({nullptr, [] { return banner_shown; }});
  }

  static guint sink_volume(TunelarkPipeline *pipeline) {
    GstElement *sink = gst_bin_get_by_name(GST_BIN(pipeline->pipeline), "sink");
    guint volume = 0;
    if (sink) {
      g_object_get(sink, "volume", &volume, nullptr);
      gst_object_unref(sink);
    }
    return volume;
  }
};

class PipelineFormats : public Pipeline, public ::testing::WithParamInterface<ToneFormat> {};

// The base stream and the ranges together make the track: its tone comes out whole, the chunk
// source asked for 4096 bytes each time, and the last state follows the pipeline to NULL.
TEST_P(PipelineFormats, PlaysBaseStreamThenRangesToTheEnd) {
  Track track(GetParam(), 2.0);
  TunelarkPipeline *pipeline = tunelark_pipeline_new(track.setup(file_type_of(GetParam())));
  ASSERT_NE(pipeline, nullptr);
  EXPECT_EQ(tunelark_pipeline_get_state(), GST_STATE_PAUSED);
  EXPECT_EQ(track.play_to_end(pipeline), std::vector<std::string>{"eos"});
  EXPECT_EQ(tunelark_pipeline_get_state(), GST_STATE_PLAYING);
  tunelark_pipeline_destroy(pipeline);
  EXPECT_EQ(tunelark_pipeline_get_state(), GST_STATE_NULL);

  EXPECT_EQ(track.server.request_count(), 1u);
  EXPECT_FALSE(track.fetch.odd_size);
  EXPECT_EQ(track.fetch.position, track.fetch.bytes.size());
  TunelarkCapture capture = tunelark_capture_snapshot();
  ASSERT_GT(capture.rate, 0);
  EXPECT_GT(capture.samples.size() / capture.channels, size_t(capture.rate) * 3 / 2);
  EXPECT_NEAR(tone_frequency(capture.samples, capture.channels, capture.rate), 1000, 20);
}

INSTANTIATE_TEST_SUITE_P(Formats, PipelineFormats, ::testing::Values(ToneFormat::Aac, ToneFormat::Mp3, ToneFormat::Wma),
                         [](const auto &info) { return std::string(tone_format_name(info.param)).substr(4); });

// A failed or empty range ends the track instead of hanging or spinning on empty buffers.
TEST_F(Pipeline, FailedOrEmptyRangeEndsTheStream) {
  for (bool empty : {false, true}) {
    Track track(ToneFormat::Mp3, 4.0);
    track.fetch.fail_at = 3;
    track.fetch.fail_empty = empty;
    TunelarkPipeline *pipeline = tunelark_pipeline_new(track.setup(TUNELARK_FILE_TYPE_MP3));
    ASSERT_NE(pipeline, nullptr);
    EXPECT_EQ(track.play_to_end(pipeline), std::vector<std::string>{"eos"}) << "empty " << empty;
    tunelark_pipeline_destroy(pipeline);
    EXPECT_EQ(track.fetch.requests, 4) << "empty " << empty;
  }
}

// Volume to the sink's 0..65535 scale: truncated, and clamped outside 0.0..1.0.
TEST_F(Pipeline, VolumeTable) {
  Track track(ToneFormat::Aac, 0.5);
  TunelarkPipeline *pipeline = tunelark_pipeline_new(track.setup(TUNELARK_FILE_TYPE_AAC));
  ASSERT_NE(pipeline, nullptr);
  EXPECT_EQ(sink_volume(pipeline), 65535u);
  struct Case {
    float volume;
    guint level;
  };
  for (const Case &c :
       {Case{1.0f, 65535}, Case{0.5f, 32767}, Case{0.0f, 0}, Case{1.5f, 65535}, Case{-0.5f, 0}, Case{NAN, 0}}) {
    EXPECT_TRUE(tunelark_pipeline_set_volume(pipeline, c.volume));
    EXPECT_EQ(sink_volume(pipeline), c.level) << c.volume;
  }
  tunelark_pipeline_destroy(pipeline);
}

// The fill level seen by the probe rises by 4096 bytes a buffer against the 131072-byte
// threshold; a prerolled queue holding more than the threshold reads full.
TEST_F(Pipeline, BufferLevelTable) {
  Track track(ToneFormat::Aac, 20.0, 0.0);
  std::vector<float> levels;
  TunelarkPipelineSetup setup = track.setup(TUNELARK_FILE_TYPE_AAC);
  setup.probe = [](TunelarkPipeline *p, gpointer data) {
    static_cast<std::vector<float> *>(data)->push_back(tunelark_pipeline_get_buffer_level(p));
  };
  setup.running = [](TunelarkPipeline *p, gpointer) { tunelark_pipeline_clear_buffer_probe_callback(p); };
  setup.queue_data = &levels;
  TunelarkPipeline *pipeline = tunelark_pipeline_new(setup);
  ASSERT_NE(pipeline, nullptr);
  EXPECT_FALSE(tunelark_pipeline_buffer_probe_active(pipeline));
  EXPECT_FLOAT_EQ(tunelark_pipeline_get_buffer_level(pipeline), 1.0f);
  tunelark_pipeline_destroy(pipeline);
  // The queue runs on its own thread, so a few more buffers may pass before the probe goes.
  ASSERT_GE(levels.size(), 32u);
  EXPECT_FLOAT_EQ(levels[0], 0.0f);
  EXPECT_FLOAT_EQ(levels[16], 0.5f);
  EXPECT_FLOAT_EQ(levels[31], 31 / 32.0f);
}

// Once the queue runs and the probe is cleared, no buffering report follows, however slow the
// report of a buffer that was entering the queue meanwhile.
TEST_F(Pipeline, NoBufferingReportAfterTheQueueRuns) {
  Track track(ToneFormat::Aac, 20.0, 0.0);
  struct Log {
    std::mutex mutex;
    std::vector<std::string> events;
    void add(const char *event) {
      std::lock_guard lock(mutex);
      events.emplace_back(event);
    }
  } log;
  TunelarkPipelineSetup setup = track.setup(TUNELARK_FILE_TYPE_AAC);
  setup.probe = [](TunelarkPipeline *, gpointer data) {
    g_usleep(2000);
    static_cast<Log *>(data)->add("level");
  };
  setup.running = [](TunelarkPipeline *p, gpointer data) {
    tunelark_pipeline_clear_buffer_probe_callback(p);
    static_cast<Log *>(data)->add("done");
  };
  setup.queue_data = &log;
  TunelarkPipeline *pipeline = tunelark_pipeline_new(setup);
  ASSERT_NE(pipeline, nullptr);
  tunelark_pipeline_destroy(pipeline);
  ASSERT_FALSE(log.events.empty());
  EXPECT_EQ(log.events.back(), "done");
  EXPECT_EQ(std::count(log.events.begin(), log.events.end(), "done"), 1);
}

// The queue runs once for the stream's first event, before any buffer. When its thread is slow
// to come back from pushing that event, the queue fills past its threshold without waiting again
// and so never runs again: buffering is still done there, not only when the stream's end enters
// the queue (seconds later on a real track; here, while prerolled, never).
TEST_F(Pipeline, BufferingIsDoneAtTheThresholdWhenTheQueueFillsWithoutWaiting) {
  Track track(ToneFormat::Aac, 60.0, 0.0);  // more than the queue holds: its end stays out
  struct Log {
    std::mutex mutex;
    std::condition_variable changed;
    bool ran_for_event = false;  // the queue's own signal, whatever its level
    int done = 0;
    bool holding = false;
  } log;
  const auto wait_until = [&log](const auto &what) {
    std::unique_lock lock(log.mutex);
    return log.changed.wait_for(lock, std::chrono::seconds(5), what);
  };
  TunelarkPipelineSetup setup = track.setup(TUNELARK_FILE_TYPE_AAC);
  // The queue's first wait, on its own thread: it will run for the first event; that event
  // going out is held until the queue has filled past its threshold.
  setup.underrun = [](TunelarkPipeline *p, gpointer data) {
    auto *log = static_cast<Log *>(data);
    if (std::exchange(log->holding, true))
      return;
    GstElement *queue = gst_bin_get_by_name(GST_BIN(p->pipeline), "queue");
    g_signal_connect(queue, "running", G_CALLBACK(+[](GstElement *, gpointer data) {
                       auto *log = static_cast<Log *>(data);
                       std::lock_guard lock(log->mutex);
                       log->ran_for_event = true;
                       log->changed.notify_all();
                     }),
                     log);
    GstPad *src = gst_element_get_static_pad(queue, "src");
    gst_pad_add_probe(
        src, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM,
        [](GstPad *, GstPadProbeInfo *, gpointer pipeline) {
          const gint64 until = g_get_monotonic_time() + 5 * G_USEC_PER_SEC;
          while (tunelark_pipeline_get_buffer_level(static_cast<TunelarkPipeline *>(pipeline)) < 1.0f &&
                 g_get_monotonic_time() < until)
            g_usleep(1000);
          return GST_PAD_PROBE_REMOVE;
        },
        p, nullptr);
    gst_object_unref(src);
    gst_object_unref(queue);
  };
  // The first buffer enters only once the queue has run for the event ahead of it.
  setup.probe = [](TunelarkPipeline *, gpointer data) {
    auto *log = static_cast<Log *>(data);
    std::unique_lock lock(log->mutex);
    log->changed.wait_for(lock, std::chrono::seconds(5), [log] { return log->ran_for_event; });
  };
  setup.running = [](TunelarkPipeline *p, gpointer data) {
    tunelark_pipeline_clear_buffer_probe_callback(p);
    auto *log = static_cast<Log *>(data);
    std::lock_guard lock(log->mutex);
    ++log->done;
    log->changed.notify_all();
  };
  setup.queue_data = &log;
  TunelarkPipeline *pipeline = tunelark_pipeline_new(setup);
  ASSERT_NE(pipeline, nullptr);
  EXPECT_TRUE(wait_until([&log] { return log.done > 0; }));
  EXPECT_FALSE(pipeline->queue_got_eos);
  EXPECT_EQ(log.done, 1);
  tunelark_pipeline_destroy(pipeline);
}

// Volume set before the demultiplexer has made the sink is kept and given to the sink later.
TEST_F(Pipeline, WmaVolumeSetBeforeTheSinkExists) {
  Track track(ToneFormat::Wma, 0.5);
  struct Probe {
    bool asked = false;
    gboolean applied = TRUE;
  } probe;
  TunelarkPipelineSetup setup = track.setup(TUNELARK_FILE_TYPE_WMA);
  setup.probe = [](TunelarkPipeline *p, gpointer data) {
    auto *state = static_cast<Probe *>(data);
    if (!state->asked) {
      state->asked = true;
      state->applied = tunelark_pipeline_set_volume(p, 0.25f);
    }
  };
  setup.queue_data = &probe;
  TunelarkPipeline *pipeline = tunelark_pipeline_new(setup);
  ASSERT_NE(pipeline, nullptr);
  EXPECT_TRUE(probe.asked);
  EXPECT_FALSE(probe.applied);
  EXPECT_EQ(sink_volume(pipeline), tunelark_pipeline_volume_level(0.25f));
  tunelark_pipeline_destroy(pipeline);
}

// The position counts from the first query made without the progress banner; before that it
// reads 0 whatever the clock says, and beyond 99 hours it reads 0.
TEST_F(Pipeline, PositionClockTable) {
  Track track(ToneFormat::Aac, 0.5);
  TunelarkPipeline *pipeline = tunelark_pipeline_new(track.setup(TUNELARK_FILE_TYPE_AAC));
  ASSERT_NE(pipeline, nullptr);
  GstClock *clock = gst_test_clock_new_with_start_time(1000 * GST_SECOND);
  gst_pipeline_use_clock(GST_PIPELINE(pipeline->pipeline), clock);
  tunelark_pipeline_play(pipeline);

  struct Step {
    gboolean banner;
    GstClockTime advance_s;
    int position;
  };
  int seconds = -1;
  for (const Step &step : {Step{TRUE, 0, 0}, Step{TRUE, 5, 0}, Step{FALSE, 0, 0}, Step{FALSE, 7, 7}, Step{TRUE, 3, 10},
                           Step{FALSE, 356400 - 10, 356400}, Step{FALSE, 1, 0}}) {
    banner_shown = step.banner;
    gst_test_clock_advance_time(GST_TEST_CLOCK(clock), step.advance_s * GST_SECOND);
    EXPECT_TRUE(tunelark_pipeline_get_position(pipeline, &seconds));
    EXPECT_EQ(seconds, step.position) << "after advancing " << step.advance_s << " s";
  }
  tunelark_pipeline_destroy(pipeline);
  gst_object_unref(clock);
}

// Refused before anything is built: an invalid type, an address that is not http or https.
TEST_F(Pipeline, RefusesInvalidTypeAndAddress) {
  Track track(ToneFormat::Mp3, 0.5);
  EXPECT_EQ(tunelark_pipeline_new(track.setup(TUNELARK_FILE_TYPE_INVALID)), nullptr);
  for (const char *location : {"file:///etc/passwd", "/etc/passwd", "ftp://127.0.0.1/a"}) {
    TunelarkPipelineSetup setup = track.setup(TUNELARK_FILE_TYPE_MP3);
    setup.base_location = location;
    EXPECT_EQ(tunelark_pipeline_new(setup), nullptr) << location;
  }
  EXPECT_EQ(track.fetch.requests, 0);
}

// A base stream that cannot be read fails the start instead of waiting for ever.
TEST_F(Pipeline, UnreachableBaseStreamFailsTheStart) {
  Track track(ToneFormat::Mp3, 0.5);
  track.location = "http://127.0.0.1:1/media";
  EXPECT_EQ(tunelark_pipeline_new(track.setup(TUNELARK_FILE_TYPE_MP3)), nullptr);
}

// A sink that cannot be made fails the pipeline rather than the program.
TEST_F(Pipeline, MissingSinkFailsThePipeline) {
  GstRegistry *registry = gst_registry_get();
  GstPluginFeature *feature = gst_registry_lookup_feature(registry, "dspmp3sink");
  ASSERT_NE(feature, nullptr);
  gst_registry_remove_feature(registry, feature);
  Track track(ToneFormat::Mp3, 0.5);
  EXPECT_EQ(tunelark_pipeline_new(track.setup(TUNELARK_FILE_TYPE_MP3)), nullptr);
  gst_registry_add_feature(registry, feature);
}

// Setting the cancel flag ends a start that is still waiting for its first audio.
TEST_F(Pipeline, CancelEndsAWaitingPreroll) {
  Track track(ToneFormat::Mp3, 0.5);
  std::fill(track.fetch.bytes.begin(), track.fetch.bytes.end(), 0);  // never decodes
  track.fetch.bytes.resize(10 << 20);
  track.fetch.delay_ms = 20;
  std::atomic<bool> cancel{false};
  TunelarkPipelineSetup setup = track.setup(TUNELARK_FILE_TYPE_MP3);
  setup.cancel = &cancel;
  std::thread stopper([&] {
    g_usleep(300 * 1000);
    cancel = true;
  });
  const gint64 start = g_get_monotonic_time();
  EXPECT_EQ(tunelark_pipeline_new(setup), nullptr);
  EXPECT_LT(g_get_monotonic_time() - start, 3 * G_USEC_PER_SEC);
  stopper.join();
}

}  // namespace
