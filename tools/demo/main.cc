// tunelark-demo: the demo music service for the run command. Usage:
//   tunelark-demo [--state DIR] [--catalogue FILE]
//   tunelark-demo --setup [--state DIR] [--catalogue FILE]
// The first reads the catalogue (by default the installed one), makes what the state directory
// lacks (member, library, tones, pictures) and its certificates, answers on the loopback
// addresses, and prints one line "tunelark-demo: <base address> <CA file>" once it answers. Runs
// until SIGINT or SIGTERM. The second stores the demo member as the program's active account
// with a saved play queue, and ends.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>
#include <utility>

#include "soap/common/settings.h"
#include "tests/support/test_certificates.h"
#include "tools/demo/demo_service.h"
#include "tools/demo/member.h"
#include "tools/demo/setup.h"

namespace {

// $XDG_STATE_HOME/tunelark-demo, or ~/.local/state/tunelark-demo.
std::filesystem::path default_state() {
  if (const char *state = std::getenv("XDG_STATE_HOME"); state != nullptr && *state != '\0') {
    return std::filesystem::path(state) / "tunelark-demo";
  }
  const char *home = std::getenv("HOME");
  return std::filesystem::path(home != nullptr ? home : ".") / ".local/state/tunelark-demo";
}

// The namespace URIs of the installed schema's defaults, which the run command writes too.
TunelarkSoapUris schema_uris() {
  TunelarkSoapUris uris;
  uris.common_types = "http://types.tunelark.example/common";
  uris.paged_list = "http://types.tunelark.example/pagedlist";
  uris.cobrands = "http://types.tunelark.example/cobrands";
  uris.playback_records = "http://types.tunelark.example/playback";
  return uris;
}

int serve(const std::filesystem::path &state, tunelark::demo::Catalogue catalogue) {
  // Signals are taken by sigwait below, on this thread alone.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGINT);
  sigaddset(&stop, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);
  const tunelark::demo::Member member = tunelark::demo::load_member(state);
  // Test certificates last a month: made afresh at every start.
  const std::filesystem::path certificates_dir = state / "certificates";
  std::filesystem::create_directories(certificates_dir);
  const tunelark::test::TestCertificates certificates = tunelark::test::make_test_certificates(certificates_dir);
  tunelark_soap_namespaces_init(schema_uris());
  tunelark::demo::DemoService service(certificates.localhost, member, std::move(catalogue), state);
  std::printf("tunelark-demo: %s %s\n", service.base_url().c_str(), certificates.ca.c_str());
  std::fflush(stdout);
  int signal = 0;
  sigwait(&stop, &signal);
  return 0;
}

}  // namespace

int main(int argc, char **argv) {
  std::filesystem::path state = default_state();
  std::filesystem::path catalogue = TUNELARK_DEMO_CATALOGUE;
  bool setup = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--state") == 0 && i + 1 < argc) {
      state = argv[++i];
    } else if (std::strcmp(argv[i], "--catalogue") == 0 && i + 1 < argc) {
      catalogue = argv[++i];
    } else if (std::strcmp(argv[i], "--setup") == 0) {
      setup = true;
    } else {
      std::fprintf(stderr, "usage: %s [--setup] [--state DIR] [--catalogue FILE]\n", argv[0]);
      return 2;
    }
  }
  try {
    tunelark::demo::Catalogue titles = tunelark::demo::Catalogue::load(catalogue);
    if (setup) {
      tunelark::demo::set_up_account(tunelark::demo::load_member(state), titles);
      std::printf("tunelark-demo: the demo member \"%s\" is the active account\n", tunelark::demo::kMemberLogon);
      return 0;
    }
    return serve(state, std::move(titles));
  } catch (const std::exception &error) {
    std::fprintf(stderr, "tunelark-demo: %s\n", error.what());
    return 1;
  }
}
