// The base of tests that play audio into the capture: GStreamer and the device elements are
// ready, the output is the capture and it starts empty.
#pragma once

#include <gst/gst.h>
#include <gtest/gtest.h>

#include "platform/gst/audio_output.h"
#include "platform/gst/capture.h"
#include "platform/gst/register.h"
#include "tests/support/media/gst_environment.h"

class CaptureTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    gst_init(nullptr, nullptr);
    ASSERT_TRUE(tunelark_platform_gst_register());
  }

  void SetUp() override {
    tunelark_audio_output_set(TUNELARK_AUDIO_OUTPUT_CAPTURE);
    tunelark_capture_reset();
  }
};
