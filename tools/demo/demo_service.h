// The demo service: one HTTPS fake service that answers the client library's operations for
// every unit, checking each request's credentials, and serves the media, pictures and pages.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "tests/support/fake_service.h"
#include "tools/demo/catalogue.h"
#include "tools/demo/images.h"
#include "tools/demo/library.h"
#include "tools/demo/media.h"
#include "tools/demo/member.h"

namespace tunelark::demo {

struct Demo;

// The service's own credentials, checked in clear on every request.
inline constexpr const char *kDeveloperKey = "tunelark-demo-k1";
inline constexpr const char *kCobrandId = "td001";

// Answers on the loopback addresses at an ephemeral port from construction to destruction. Its
// handlers run on the fake service's connection threads; the member, the catalogue, the media
// and the pictures are read-only once made, the library and the sessions lock themselves.
class DemoService {
 public:
  // Uses the state directory `state`: the member's library ("library"), the tones ("media")
  // and the pictures ("images"), made there when missing. Initialises GStreamer. Throws
  // std::runtime_error when the state cannot be read or made.
  DemoService(const test::CertificateFiles &identity, Member member, Catalogue catalogue,
              const std::filesystem::path &state);
  ~DemoService();
  DemoService(const DemoService &) = delete;
  DemoService &operator=(const DemoService &) = delete;

  // "https://localhost:<port>": the base address of both hosts.
  std::string base_url() const;
  // The base address of the artist and album pages (web/site_url) and the offer page (web/offer_url).
  std::string site_url() const { return base_url() + "/pages/"; }
  std::string offer_url() const { return base_url() + "/pages/offer"; }

 private:
  test::HttpResponse answer(const test::HttpRequest &request) const;
  test::HttpResponse download(const std::string &path) const;

  const Member member_;
  const Catalogue catalogue_;
  Library library_;
  const Media media_;
  const Images images_;
  mutable Sessions sessions_;
  std::unique_ptr<Demo> demo_;
  test::FakeService http_;  // last: its threads call answer()
};

}  // namespace tunelark::demo
