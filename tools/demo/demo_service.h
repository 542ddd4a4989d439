// The demo service: one HTTPS fake service that answers the client library's operations for
// every unit, checking each request's credentials.
#pragma once

#include <string>

#include "tests/support/fake_service.h"
#include "tools/demo/catalogue.h"
#include "tools/demo/member.h"

namespace tunelark::demo {

// The service's own credentials, checked in clear on every request.
inline constexpr const char *kDeveloperKey = "tunelark-demo-k1";
inline constexpr const char *kCobrandId = "td001";

// Answers on the loopback addresses at an ephemeral port from construction to destruction. Its
// handlers run on the fake service's connection threads; the member and the catalogue are
// read-only once made.
class DemoService {
 public:
  DemoService(const test::CertificateFiles &identity, Member member, Catalogue catalogue);
  DemoService(const DemoService &) = delete;
  DemoService &operator=(const DemoService &) = delete;

  // "https://localhost:<port>": the base address of both hosts.
  std::string base_url() const;

 private:
  test::HttpResponse answer(const test::HttpRequest &request) const;

  const Member member_;
  const Catalogue catalogue_;
  test::FakeService http_;  // last: its threads call answer()
};

}  // namespace tunelark::demo
