// What the playback benchmark and the start trace share: the fake service serving one tone to
// the player and, whole, to GStreamer's stock playbin, and a play through playbin.
#pragma once

#include <gio/gio.h>
#include <gst/gst.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "tests/client_playback/fake_playback.h"
#include "tests/support/link_proxy.h"
#include "tests/support/media/tone_media.h"

struct TunelarkPlayer;

// A signed-in client on the fake playback service with a 440 Hz tone of `format`, `seconds`
// long: the player gets it as base stream and ranges, playbin as one file at whole_url(). The
// player's output is the capture store (platform/gst/capture.h). With `rtt`, both reach the
// service through a LinkProxy of that round trip. `tls` off: the service is plain HTTP.
class BenchService {
 public:
  explicit BenchService(ToneFormat format, std::optional<std::chrono::milliseconds> rtt = {}, bool tls = true,
                        double seconds = 30.0);
  ~BenchService();
  BenchService(const BenchService &) = delete;
  BenchService &operator=(const BenchService &) = delete;

  FakePlayback &fake() { return fake_; }
  // The proxy in front of the service; NULL without a round trip.
  tunelark::test::LinkProxy *link() const { return proxy_.get(); }
  TunelarkPlayer *player() const { return player_; }
  const std::string &whole_url() const { return whole_url_; }
  // The test authority, as playbin's source is given it.
  GTlsDatabase *tls_database() const { return database_; }

 private:
  std::unique_ptr<tunelark::test::LinkProxy> proxy_;  // before fake_, whose client uses it
  FakePlayback fake_;
  TunelarkPlayer *player_ = nullptr;
  std::string whole_url_;
  GTlsDatabase *database_ = nullptr;
};

// Plays `url` with playbin into "fakesink sync=true", trusting `database`, until the first
// buffer reaches the sink (its preroll). Returns g_get_monotonic_time() at that moment, or 0
// after an error or `timeout_ms`. The pipeline is stopped and freed before returning.
gint64 playbin_first_audio(const std::string &url, GTlsDatabase *database, guint timeout_ms);
