// The fake playback service for session and player tests: HTTPS with the test authority, one
// session, the track's streams as the test sets them, the media's base stream at an address of
// its own and the rest of the media by range, metering answers; every request recorded. It comes
// with a client made from test settings that point at it, signed in as "member".
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/fake_service.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_certificates.h"

struct TunelarkClient;

// One stream of the track as getTrackPlaybackInfos describes it; a negative number or an empty
// text leaves that element out.
struct FakeStream {
  std::string format = "KBF MP3";
  int bit_rate = 128;
  int kbf_version = 1;
  std::string media_url;  // empty: the fake service's media address
};

class FakePlayback {
 public:
  // `front`, when given, is asked for the port at which the client reaches the service (a proxy
  // in front of it), given the service's own port; the client and the media addresses use it.
  // `fetch_ahead` is the client's playback setting of that name (empty: the default). `tls`: off,
  // the service (and so the media) is plain HTTP, the service's documented default scheme.
  explicit FakePlayback(const std::function<std::uint16_t(std::uint16_t service_port)> &front = {},
                        const std::string &fetch_ahead = {}, bool tls = true);
  ~FakePlayback();

  tunelark::test::FakeService &service() { return service_; }
  // The address of `path` as the client reaches it.
  std::string url(const std::string &path) const;
  const std::string &ca_file() const { return ca_file_; }
  // The test authority's certificates, the service's among them (localhost).
  const tunelark::test::TestCertificates &certificates() const { return certificates_; }

  // The track's media: the first `base_part` of it is the base stream, the rest the ranges.
  void set_media(const std::vector<uint8_t> &media, double base_part = 0.25);
  // The streams that getTrackPlaybackInfos answers with, in order; the raw array content when set.
  void set_streams(const std::vector<FakeStream> &streams);
  void set_streams_raw(const std::string &array_content);
  // The answer to startPlaybackSession: its content and a delay.
  void set_session_answer(const std::string &content, std::chrono::milliseconds delay = {});
  // The next getTrackPlaybackInfos is not answered: once `before` has returned (given the
  // request), its connection is closed, as by a server that closed it idle just as the request
  // came. Later ones are.
  void drop_next_lookup(std::function<void(const tunelark::test::HttpRequest &)> before);
  // Fail getEA (a SOAP fault) from the request with this index on; -1 never.
  void fail_ranges_from(int request) { fail_ranges_from_ = request; }
  // Fail getEA (a SOAP fault) for the range at this byte position; -1 never.
  void fail_range_at(long position) { fail_position_ = position; }
  // Answer each getEA only after this delay, or after the delay `delay_at` gives its position.
  void delay_ranges(std::chrono::milliseconds delay) { range_delay_ = delay; }
  void delay_ranges(std::function<std::chrono::milliseconds(long position)> delay_at);
  // Holds every getEA answer until `count` of them are held at once, so that a test of overlap
  // does not lean on the machine's speed; from then on (or once one was held `within`, against a
  // hang, or, shorter than a call's bound, so that no call gives up and is asked again) none.
  void gather_ranges(int count, std::chrono::milliseconds within = std::chrono::seconds(30));
  // Holds the answers to getEA at `position` until `count` requests for it came, then answers
  // them all at once (or after 30 s, against a hang): two contexts asking the same range get
  // their answers at the same moment.
  void hold_ranges_at(long position, int count);
  // The answer to the first getEA at `position` (later ones at it go as ever): no byte of it for
  // `before`; then, with `trickling`, its first half at once and a byte every 100 ms for that
  // long, and the connection closed there (an answer that began and never ends well).
  void slow_first_range_at(long position, std::chrono::milliseconds before, std::chrono::milliseconds trickling = {});
  // How getEA answers are spoiled: `spoil` turns the true answer into the one given (see
  // cut_halfway and answer_with). Only requests at `position` (-1: any) that do not come on
  // connection `spared` (0: none spared) are spoiled, the first `times` of them (-1: every one).
  // With `hold_spared`, the answers on `spared` wait until one was spoiled (or 30 s, against a
  // hang), so that other contexts surely take ranges.
  struct RangeSpoiling {
    std::function<tunelark::test::HttpResponse(tunelark::test::HttpResponse)> spoil;
    unsigned spared = 0;
    long position = -1;
    int times = -1;
    bool hold_spared = false;
  };
  // Nothing (the default): no answer is spoiled.
  void spoil_ranges(std::optional<RangeSpoiling> spoiling);
  // The getEA requests spoiled since the last spoil_ranges.
  int spoiled() const;
  // The answer cut halfway through its body, the connection closed: a balancer dropping it.
  static tunelark::test::HttpResponse cut_halfway(tunelark::test::HttpResponse answer);
  // A spoil that gives `failure` in place of the answer.
  static std::function<tunelark::test::HttpResponse(tunelark::test::HttpResponse)> answer_with(
      tunelark::test::HttpResponse failure);
  // The getEA requests being answered now, and the most there were at one time.
  int ranges_at_once() const { return ranges_at_once_; }
  int most_ranges_at_once() const { return most_ranges_at_once_; }
  // The ranges' bytes (the media after the base stream).
  const std::vector<uint8_t> &ranges() const { return ranges_; }

  TunelarkClient *client() const { return client_; }
  // Destroys the client now rather than with the fake (client() is NULL afterwards).
  void destroy_client();
  // Replaces the client with a new one, signed in as "member", as a program just started: its
  // next play is a first play after sign-in, and nothing is known yet of the service's times.
  void renew_client();

  // Requests of one operation, in order, and a numeric field of a request.
  std::vector<tunelark::test::HttpRequest> requests_of(const std::string &operation) const;
  static long field(const tunelark::test::HttpRequest &request, const std::string &name);
  static std::string text_field(const tunelark::test::HttpRequest &request, const std::string &name);
  int range_requests() const { return range_requests_; }

 private:
  tunelark::test::HttpResponse answer_range(const tunelark::test::HttpRequest &request);

  tunelark::test::TempDir directory_;
  tunelark::test::TestCertificates certificates_;
  std::string ca_file_;
  tunelark::test::FakeService service_;
  std::uint16_t front_port_;
  std::vector<uint8_t> ranges_;
  std::atomic<int> range_requests_{0};
  std::atomic<int> ranges_at_once_{0};
  std::atomic<int> most_ranges_at_once_{0};
  std::atomic<long> fail_position_{-1};
  std::mutex delay_mutex_;
  std::function<std::chrono::milliseconds(long)> delay_at_;  // guarded by delay_mutex_
  int fail_ranges_from_ = -1;
  std::atomic<std::chrono::milliseconds> range_delay_{std::chrono::milliseconds(0)};
  std::mutex gather_mutex_;
  std::condition_variable gathered_;
  int gather_ = 0;           // guarded by gather_mutex_; 0: answers are not held for others
  long hold_position_ = -1;  // guarded by gather_mutex_: answers at it are held (-1: none)
  int hold_count_ = 0;       // guarded by gather_mutex_: requests for it that release them
  int held_at_ = 0;          // guarded by gather_mutex_: requests for it that came
  // How long one answer is held for the gathering; guarded by gather_mutex_.
  std::chrono::milliseconds gather_within_{0};
  // slow_first_range_at's, by position: how long before the answer begins, and how long it
  // trickles; guarded by gather_mutex_, each used once.
  std::map<long, std::pair<std::chrono::milliseconds, std::chrono::milliseconds>> slow_first_;
  std::mutex lookup_mutex_;
  std::function<void(const tunelark::test::HttpRequest &)> drop_lookup_after_;  // guarded by lookup_mutex_
  mutable std::mutex spoiling_mutex_;
  std::condition_variable spoiled_cv_;
  std::optional<RangeSpoiling> spoiling_;  // guarded by spoiling_mutex_; times counts down
  int spoiled_ = 0;                        // guarded by spoiling_mutex_
  TunelarkClient *client_ = nullptr;
};
