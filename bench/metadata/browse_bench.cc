// Browsing over a network's round trip: a fresh client signs in, then asks for an album's track
// list six times in a row (a screen's worth of calls on one context), against the fake HTTPS
// service behind a proxy that holds every chunk for half the round trip each way. Prints, per
// round trip, the medians of 12 runs: sign-in (the first call of its context), the first album
// call (the metadata context's first connection), the five after it, and the connections the
// service saw per run.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "bench/run_or_report.h"
#include "client/metadata.h"
#include "client/metadata_records.h"
#include "client/settings.h"
#include "client/tunelark.h"
#include "tests/client/demo_credentials.h"
#include "tests/support/app/soap_text.h"
#include "tests/support/fake_service.h"
#include "tests/support/link_proxy.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_certificates.h"

namespace {

using namespace tunelark::test;
using Clock = std::chrono::steady_clock;

constexpr int kRuns = 12;

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

struct Run {
  double signin_ms, first_album_ms, next_albums_ms, connections;
};

// One fresh client through a proxy of `rtt` to `service`.
Run run_once(FakeService &service, const std::string &ca_file, std::chrono::milliseconds rtt) {
  tunelark::test::LinkProxy proxy(rtt);
  proxy.set_target(service.port());
  TunelarkSettings settings;
  settings.secure_service_url = settings.catalogue_service_url = "https://localhost:" + std::to_string(proxy.port());
  settings.developer_key = kDemoDeveloperKey;
  settings.cobrand_id = kDemoCobrandId;
  settings.cipher_key = kDemoCipherKey;
  settings.ca_file = ca_file;
  tunelark_settings_install(settings);
  TunelarkClient *client = tunelark_init();
  if (client == nullptr)
    throw std::runtime_error("the client could not be made");
  const unsigned connections = service.connection_count();
  Run run{};
  auto start = Clock::now();
  if (tunelark_login(client, "member", "secret", nullptr) != TUNELARK_ERROR_NONE)
    throw std::runtime_error("sign-in failed");
  run.signin_ms = ms_since(start);
  auto album = [&] {
    TunelarkMetadataListPtr tracks(
        tunelark_direct_get_album_info_and_tracks_for_album(client, "al1", nullptr, nullptr));
    if (!tracks)
      throw std::runtime_error("the album's track list failed");
  };
  start = Clock::now();
  album();
  run.first_album_ms = ms_since(start);
  start = Clock::now();
  for (int i = 0; i < 5; ++i)
    album();
  run.next_albums_ms = ms_since(start);
  run.connections = service.connection_count() - connections;
  tunelark_destroy(client);
  tunelark_settings_reset();
  return run;
}

int run() {
  TempDir directory;
  const TestCertificates certificates = make_test_certificates(directory.path());
  FakeService service(certificates.localhost);
  service.set_recording(false);
  service.on_operation("getAccountProperties", soap_response(response_body(kAccountUrn, "getAccountProperties",
                                                                           "<r><userName>member</userName></r>")));
  std::string tracks;
  for (int i = 0; i < 12; ++i)
    tracks += "<item><trackId>t" + std::to_string(i) + "</trackId><name>Track " + std::to_string(i) + "</name></item>";
  service.on_operation("getAlbum", soap_response(response_body(kMetadataUrn, "getAlbum",
                                                               "<r><label>Label</label><trackMetadatas "
                                                               "SOAP-ENC:arrayType=\"ct:LiteTrackMetadata[12]\">" +
                                                                   tracks + "</trackMetadatas></r>")));
  for (int rtt : {0, 20, 100}) {
    std::vector<double> signin, first, next, connections;
    for (int i = 0; i < kRuns; ++i) {
      const Run run = run_once(service, certificates.ca.string(), std::chrono::milliseconds(rtt));
      signin.push_back(run.signin_ms);
      first.push_back(run.first_album_ms);
      next.push_back(run.next_albums_ms);
      connections.push_back(run.connections);
    }
    std::printf("browse rtt_ms=%d signin_ms=%.1f first_album_ms=%.1f next_five_albums_ms=%.1f connections=%g\n", rtt,
                median(signin), median(first), median(next), median(connections));
  }
  return 0;
}

}  // namespace

int main() {
  return tunelark::bench::run_or_report(run);
}
