// The joining element on its own: a base stream the test feeds by hand, ranges handed out on
// request like the chunk source's, and what comes out.

#include <gst/app/gstappsink.h>
#include <gst/app/gstappsrc.h>
#include <gst/gst.h>
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "client/pipeline_join.h"
#include "tests/support/media/gst_environment.h"

namespace {

constexpr guint kRange = 4096;

// base (appsrc fed by the test) and ranges (appsrc asking for them) into the join, out to an
// appsink that keeps every buffer.
class Join : public ::testing::Test {
 protected:
  void SetUp() override {
    gst_init(nullptr, nullptr);
    pipeline_ = gst_pipeline_new(nullptr);
    base_ = gst_element_factory_make("appsrc", nullptr);
    ranges_ = gst_element_factory_make("appsrc", nullptr);
    GstElement *join = tunelark_pipeline_join_new("join");
    sink_ = gst_element_factory_make("appsink", nullptr);
    ASSERT_TRUE(pipeline_ && base_ && ranges_ && join && sink_);
    for (GstElement *source : {base_, ranges_})
      g_object_set(source, "format", GST_FORMAT_BYTES, "stream-type", GST_APP_STREAM_TYPE_STREAM, nullptr);
    g_object_set(ranges_, "blocksize", kRange, nullptr);
    g_object_set(sink_, "sync", FALSE, nullptr);
    GstAppSrcCallbacks callbacks = {};
    callbacks.need_data = [](GstAppSrc *source, guint, gpointer data) {
      static_cast<Join *>(data)->next_range(source);
    };
    gst_app_src_set_callbacks(GST_APP_SRC(ranges_), &callbacks, this, nullptr);
    gst_bin_add_many(GST_BIN(pipeline_), base_, ranges_, join, sink_, nullptr);
    ASSERT_TRUE(gst_element_link_pads(base_, "src", join, "sink_base"));
    ASSERT_TRUE(gst_element_link_pads(ranges_, "src", join, "sink_emb"));
    ASSERT_TRUE(gst_element_link(join, sink_));
  }

  void TearDown() override {
    if (pipeline_) {
      gst_element_set_state(pipeline_, GST_STATE_NULL);
      gst_object_unref(pipeline_);
    }
  }

  // The next range: kRange bytes of the pattern from the current position; the end of the
  // ranges after `range_count` of them.
  void next_range(GstAppSrc *source) {
    const int index = requests_++;
    if (index >= range_count_) {
      gst_app_src_end_of_stream(source);
      return;
    }
    gst_app_src_push_buffer(source, bytes(range_offset_ + size_t(index) * kRange, kRange));
  }

  // `count` bytes of a pattern that differs at every position (mod 251), from `offset`.
  static GstBuffer *bytes(size_t offset, size_t count) {
    std::vector<guint8> data(count);
    for (size_t i = 0; i < count; ++i)
      data[i] = guint8((offset + i) % 251);
    return gst_buffer_new_memdup(data.data(), count);
  }

  void push_base(size_t offset, size_t count) {
    ASSERT_EQ(gst_app_src_push_buffer(GST_APP_SRC(base_), bytes(offset, count)), GST_FLOW_OK);
  }

  // Waits until the ranges were asked for at least `count` times; false after two seconds.
  bool wait_for_requests(int count) {
    for (int i = 0; i < 200 && requests_ < count; ++i)
      g_usleep(10 * 1000);
    return requests_ >= count;
  }

  // Every buffer that came out, up to the end of the stream (or five seconds without one).
  std::vector<std::vector<guint8>> drain() {
    std::vector<std::vector<guint8>> buffers;
    while (GstSample *sample = gst_app_sink_try_pull_sample(GST_APP_SINK(sink_), 5 * GST_SECOND)) {
      GstBuffer *buffer = gst_sample_get_buffer(sample);
      std::vector<guint8> data(gst_buffer_get_size(buffer));
      gst_buffer_extract(buffer, 0, data.data(), data.size());
      buffers.push_back(std::move(data));
      gst_sample_unref(sample);
    }
    return buffers;
  }

  GstElement *pipeline_ = nullptr;
  GstElement *base_ = nullptr;
  GstElement *ranges_ = nullptr;
  GstElement *sink_ = nullptr;
  std::atomic<int> requests_{0};
  int range_count_ = 0;
  size_t range_offset_ = 0;
};

// While the base stream comes, the ranges are fetched and kept, up to the queue's threshold
// (128 KiB), without holding anything up; once the base stream ends, it leaves first and whole,
// then the ranges in their order, as one stream that ends with the ranges.
TEST_F(Join, RangesFetchedDuringTheBaseStreamLeaveAfterItInOrder) {
  const size_t base_size = 50000;
  range_offset_ = base_size;
  range_count_ = 40;
  ASSERT_NE(gst_element_set_state(pipeline_, GST_STATE_PLAYING), GST_STATE_CHANGE_FAILURE);
  push_base(0, 20000);
  // 32 ranges fill the 128 KiB; the source's own queue takes one or two more before it waits.
  ASSERT_TRUE(wait_for_requests(33));
  g_usleep(100 * 1000);
  EXPECT_LE(requests_, 36);
  push_base(20000, base_size - 20000);
  gst_app_src_end_of_stream(GST_APP_SRC(base_));

  const std::vector<std::vector<guint8>> buffers = drain();
  ASSERT_FALSE(buffers.empty());
  EXPECT_EQ(buffers[0].size(), base_size);  // the base stream in one piece
  std::vector<guint8> all;
  for (const std::vector<guint8> &buffer : buffers)
    all.insert(all.end(), buffer.begin(), buffer.end());
  ASSERT_EQ(all.size(), base_size + size_t(range_count_) * kRange);
  size_t wrong = 0;
  for (size_t i = 0; i < all.size(); ++i)
    wrong += all[i] != guint8(i % 251);
  EXPECT_EQ(wrong, 0u);
}

// A base stream larger than the queue's threshold leaves in pieces of the threshold; ranges
// that ended before the base stream did (a fetch that failed early) end the stream after it.
TEST_F(Join, LargeBaseStreamInThresholdPiecesAndAnEarlyEndOfTheRanges) {
  const size_t base_size = 300000;
  range_offset_ = base_size;
  range_count_ = 2;
  ASSERT_NE(gst_element_set_state(pipeline_, GST_STATE_PLAYING), GST_STATE_CHANGE_FAILURE);
  ASSERT_TRUE(wait_for_requests(3));  // two ranges and the end
  for (size_t offset = 0; offset < base_size; offset += 10000)
    push_base(offset, std::min<size_t>(10000, base_size - offset));
  gst_app_src_end_of_stream(GST_APP_SRC(base_));

  const std::vector<std::vector<guint8>> buffers = drain();
  std::vector<size_t> sizes;
  for (const std::vector<guint8> &buffer : buffers)
    sizes.push_back(buffer.size());
  EXPECT_EQ(sizes, (std::vector<size_t>{131072, 131072, 37856, kRange, kRange}));
}

// Stopping while ranges are kept and the base stream never ends neither hangs nor leaks.
TEST_F(Join, StopWhileRangesAreKept) {
  range_count_ = 1000;
  ASSERT_NE(gst_element_set_state(pipeline_, GST_STATE_PLAYING), GST_STATE_CHANGE_FAILURE);
  push_base(0, 1000);
  ASSERT_TRUE(wait_for_requests(33));
  EXPECT_EQ(gst_element_set_state(pipeline_, GST_STATE_NULL), GST_STATE_CHANGE_SUCCESS);
  // A second start begins empty.
  range_count_ = 0;
  requests_ = 0;
  ASSERT_NE(gst_element_set_state(pipeline_, GST_STATE_PLAYING), GST_STATE_CHANGE_FAILURE);
  gst_app_src_end_of_stream(GST_APP_SRC(base_));
  EXPECT_TRUE(drain().empty());
}

// Downstream asks whether the stream can seek (a parser does, at its first frames): the join
// answers that it cannot, for the whole stream, and never passes the question to the base
// stream's source, which would answer for its own part (the network source sends a request of
// its own to find out).
TEST_F(Join, ASeekingQuestionIsAnsweredNotSeekableAndNeverReachesTheBaseStream) {
  std::atomic<int> asked_base{0};
  GstPad *base_pad = gst_element_get_static_pad(base_, "src");
  gst_pad_add_probe(
      base_pad, GST_PAD_PROBE_TYPE_QUERY_UPSTREAM,
      [](GstPad *, GstPadProbeInfo *info, gpointer data) {
        if (GST_QUERY_TYPE(GST_PAD_PROBE_INFO_QUERY(info)) == GST_QUERY_SEEKING)
          ++*static_cast<std::atomic<int> *>(data);
        return GST_PAD_PROBE_OK;
      },
      &asked_base, nullptr);
  gst_object_unref(base_pad);
  ASSERT_NE(gst_element_set_state(pipeline_, GST_STATE_PLAYING), GST_STATE_CHANGE_FAILURE);
  push_base(0, 1000);

  GstPad *sink_pad = gst_element_get_static_pad(sink_, "sink");
  for (GstFormat format : {GST_FORMAT_BYTES, GST_FORMAT_TIME}) {
    GstQuery *query = gst_query_new_seeking(format);
    EXPECT_TRUE(gst_pad_peer_query(sink_pad, query));
    gboolean seekable = TRUE;
    GstFormat answered;
    gst_query_parse_seeking(query, &answered, &seekable, nullptr, nullptr);
    EXPECT_EQ(answered, format);
    EXPECT_FALSE(seekable);
    gst_query_unref(query);
  }
  gst_object_unref(sink_pad);
  EXPECT_EQ(asked_base, 0);
}

}  // namespace
