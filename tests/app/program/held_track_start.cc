#include "tests/app/program/held_track_start.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "tests/support/app/soap_text.h"

namespace tunelark::test {

using namespace std::chrono_literals;

std::string start_held_track(ProgramWorld &world, const SilentPort &media) {
  world.prepare_service();
  FakePlayback &playback = world.playback();
  playback.set_streams({FakeStream{.media_url = "https://localhost:" + std::to_string(media.port()) + "/m"}});
  FakeService &service = playback.service();
  service.on_get("/art.png", HttpResponse{.content_type = "image/png", .body = "never served"});
  service.on_operation("getTrack",
                       soap_response(response_body(
                           kMetadataUrn, "getTrack",
                           "<r><trackId>Tra.1</trackId><name>Night Song</name><displayArtistName>The Band"
                           "</displayArtistName><artistId>ar1</artistId><playbackSeconds>185</playbackSeconds>"
                           "<albumMetadata><albumArt162x162Url>" +
                               playback.url("/art.png") +
                               "</albumArt162x162Url><albumId>al1</albumId></albumMetadata></r>")));
  world.start_peers();
  world.start();
  if (!world.signed_in() || !eventually([&] { return world.name_owned(); }, 10s))
    return "not signed in";
  // The saved queue's track shows with its picture, fetched on a connection of its own.
  const auto picture_served = [&] {
    const std::vector<HttpRequest> requests = service.requests();
    return std::any_of(requests.begin(), requests.end(), [](const HttpRequest &r) { return r.target == "/art.png"; });
  };
  if (!world.queue_shown() || !eventually(picture_served, 30s))
    return "the queue's track and its picture were not shown";
  // The kept connections go, so that the play opens every one it uses.
  const bool closed = eventually(
      [&] {
        service.close_idle_connections();
        return service.open_connection_count() == 0;
      },
      10s);
  if (!closed)
    return "a connection stayed open";
  service.hold_new_connections(1);
  world.call_program("play", true);
  // The base stream waits in its handshake until the start's deadline. The copies connect at
  // once and are held too, but only until the session's own context has asked their ranges
  // itself (on a fast build, the whole track within milliseconds): then they are given up.
  if (!eventually([&] { return media.callers() > 0; }, 30s))
    return "the base stream was not held";
  return "";
}

}  // namespace tunelark::test
