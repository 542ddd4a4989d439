// Ends GStreamer once every test of the program has run, so that its task and pool threads stop
// here and not while LeakSanitizer's check at exit stops every thread (under load its tracer
// crashed on them). Include it in every test file that starts GStreamer.
#pragma once

#include <gst/gst.h>
#include <gtest/gtest.h>

class GstEnvironment : public ::testing::Environment {
 public:
  // Nothing happens when GStreamer was never started.
  void TearDown() override { gst_deinit(); }
};

// One per test program, however many of its files include this header.
inline ::testing::Environment *const gst_environment = ::testing::AddGlobalTestEnvironment(new GstEnvironment);
