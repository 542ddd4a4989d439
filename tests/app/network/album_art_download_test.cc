// Image downloads against the fake service: only verified http(s), bounded, each download in a
// file of its own, the shared image always whole, through the proxy when one is set.

#include "app/network/album_art_download.h"

#include <gconf/gconf-client.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <thread>

#include "app/core/private_dir.h"
#include "app/network/proxy.h"
#include "client/name_cache.h"
#include "client/settings.h"
#include "client/track_start_order.h"
#include "platform/hildon/hildon_banner.h"
#include "tests/support/fake_service.h"
#include "tests/support/link_proxy.h"
#include "tests/support/scope_end.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_certificates.h"
#include "tests/support/unanswered_names.h"
#include "tests/ui/harness/gtk_harness.h"

namespace tunelark::test {
namespace {

namespace fs = std::filesystem;
using tunelark::app::DownloadLimits;

std::string read_file(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

fs::path temp_dir() {
  gchar *path = nullptr;
  private_temp_dir_path(&path);
  fs::path result = fs::path(path).parent_path();  // without the trailing separator
  g_free(path);
  return result;
}

// The files in the temporary directory.
std::vector<std::string> temp_files() {
  std::vector<std::string> names;
  for (const auto &entry : fs::directory_iterator(temp_dir()))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

bool low_space_banner_shown() {
  gtk_test::spin();
  for (const auto &entry : hildon_banner_log())
    if (entry.event == HildonBannerEvent::information && entry.text == "plovan_low_memory_writef")
      return true;
  return false;
}

class AlbumArtDownload : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::remove_all(temp_dir());
    fs::create_directories(temp_dir());
    hildon_banner_log_clear();
    install_ca(certificates_.ca);
    set_proxy(false);
  }
  void TearDown() override {
    tunelark::app::album_art_set_limits(nullptr);
    tunelark_settings_reset();
  }

  void install_ca(const std::string &ca_file) {
    TunelarkSettings settings;
    settings.ca_file = ca_file;
    tunelark_settings_install(settings);
  }

  // Sets the platform's proxy keys and has the program read them; the proxy is proxy_ unless
  // `port` names another.
  void set_proxy(bool on, const char *user = nullptr, const char *password = nullptr, std::uint16_t port = 0) {
    GConfClient *client = gconf_client_get_default();
    gconf_client_set_bool(client, "/system/http_proxy/use_http_proxy", on, nullptr);
    gconf_client_set_string(client, "/system/http_proxy/host", "127.0.0.1", nullptr);
    gconf_client_set_int(client, "/system/http_proxy/port", port != 0 ? port : proxy_.port(), nullptr);
    gconf_client_set_bool(client, "/system/http_proxy/use_authentication", user != nullptr, nullptr);
    gconf_client_set_string(client, "/system/http_proxy/authentication_user", user ? user : "", nullptr);
    gconf_client_set_string(client, "/system/http_proxy/authentication_password", password ? password : "", nullptr);
    gconf_client_suggest_sync(client, nullptr);
    g_object_unref(client);
    proxy_reload(nullptr);
  }

  // Downloads `address`; the file's contents, or nullopt when the download failed (and then
  // checks that it left no file of its own).
  std::optional<std::string> download(const std::string &address) {
    auto before = temp_files();
    char *path = nullptr;
    if (!album_art_download(address.c_str(), &path)) {
      EXPECT_EQ(path, nullptr);
      EXPECT_EQ(temp_files(), before) << address;
      return std::nullopt;
    }
    std::string contents = read_file(path);
    EXPECT_EQ(fs::path(path).parent_path(), temp_dir());
    g_unlink(path);
    g_free(path);
    return contents;
  }

  TempDir directory_;
  TestCertificates certificates_ = make_test_certificates(directory_.path());
  FakeService service_;
  FakeService proxy_;
};

TEST_F(AlbumArtDownload, FetchesOnlyHttpAndHttps) {
  FakeService secure(certificates_.localhost);
  service_.on_get("/art/1.jpg", HttpResponse{.content_type = "image/jpeg", .body = "first image"});
  service_.on_get("/moved", HttpResponse{.status = 302, .headers = {{"Location", service_.url("/art/1.jpg")}}});
  service_.on_get("/to-file", HttpResponse{.status = 302, .headers = {{"Location", "file:///etc/hostname"}}});
  service_.on_get("/missing", HttpResponse{.status = 404, .body = "not here"});
  secure.on_get("/art/2.jpg", HttpResponse{.content_type = "image/jpeg", .body = "second image"});
  secure.on_get("/down", HttpResponse{.status = 302, .headers = {{"Location", service_.url("/art/1.jpg")}}});

  struct Case {
    std::string address;
    std::optional<std::string> contents;
  } cases[] = {
      {service_.url("/art/1.jpg"), "first image"},
      {service_.url("/moved"), "first image"},
      {secure.url("/art/2.jpg"), "second image"},
      {service_.url("/missing"), std::nullopt},
      {"file:///etc/hostname", std::nullopt},
      {"ftp://127.0.0.1:" + std::to_string(service_.port()) + "/art/1.jpg", std::nullopt},
      {service_.url("/to-file"), std::nullopt},
      {secure.url("/down"), std::nullopt},  // never from https down to http
      {"http://127.0.0.1:1/closed.jpg", std::nullopt},
  };
  for (const Case &c : cases)
    EXPECT_EQ(download(c.address), c.contents) << c.address;
  EXPECT_FALSE(low_space_banner_shown());
  // Every success replaced the shared image; failures left it alone.
  EXPECT_EQ(read_file(temp_dir() / "album_art_image"), "second image");

  char *path = nullptr;
  EXPECT_FALSE(album_art_download(nullptr, &path));
  EXPECT_FALSE(album_art_download(service_.url("/art/1.jpg").c_str(), nullptr));
}

TEST_F(AlbumArtDownload, VerifiesTheServerCertificate) {
  FakeService secure(certificates_.localhost);
  secure.on_get("/art.jpg", HttpResponse{.body = "image"});
  install_ca(certificates_.unrelated_ca);
  EXPECT_EQ(download(secure.url("/art.jpg")), std::nullopt);
  // The certificate names localhost and 127.0.0.1 only.
  install_ca(certificates_.ca);
  FakeService other(certificates_.other_host);
  other.on_get("/art.jpg", HttpResponse{.body = "image"});
  EXPECT_EQ(download(other.url("/art.jpg")), std::nullopt);
  EXPECT_EQ(download(secure.url("/art.jpg")), "image");
}

TEST_F(AlbumArtDownload, BoundsTimeAndSize) {
  DownloadLimits limits;
  limits.low_speed_time_s = 1;
  limits.max_bytes = 1000;
  tunelark::app::album_art_set_limits(&limits);
  service_.on_get("/stalled", HttpResponse{.body = "late", .delay = std::chrono::seconds(10)});
  service_.on_get("/big", HttpResponse{.body = std::string(1001, 'x')});
  service_.on_get("/big-chunked", HttpResponse{.body = std::string(5000, 'x'), .framing = Framing::chunked});
  service_.on_get("/just-fits", HttpResponse{.body = std::string(1000, 'x'), .framing = Framing::chunked});

  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(download(service_.url("/stalled")), std::nullopt);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(6));
  EXPECT_EQ(download(service_.url("/big")), std::nullopt);
  EXPECT_EQ(download(service_.url("/big-chunked")), std::nullopt);
  EXPECT_EQ(download(service_.url("/just-fits")), std::string(1000, 'x'));
  // Refusals are no lack of space.
  EXPECT_FALSE(low_space_banner_shown());
}

TEST_F(AlbumArtDownload, UnwritableTemporaryDirectoryShowsTheLowSpaceBanner) {
  service_.on_get("/art.jpg", HttpResponse{.body = "image"});
  fs::remove_all(temp_dir());
  char *path = nullptr;
  EXPECT_FALSE(album_art_download(service_.url("/art.jpg").c_str(), &path));
  EXPECT_TRUE(low_space_banner_shown());
  EXPECT_EQ(service_.request_count(), 0u);
}

TEST_F(AlbumArtDownload, GoesThroughTheProxyWithItsCredentials) {
  proxy_.set_default(HttpResponse{.body = "through the proxy"});
  service_.on_get("/art.jpg", HttpResponse{.body = "direct"});
  set_proxy(true, "alice", "pa:ss word");
  EXPECT_EQ(download("http://images.invalid/art.jpg"), "through the proxy");
  ASSERT_EQ(proxy_.request_count(), 1u);
  HttpRequest request = proxy_.requests()[0];
  EXPECT_EQ(request.target, "http://images.invalid/art.jpg");
  gchar *credentials = g_base64_encode(reinterpret_cast<const guchar *>("alice:pa:ss word"), 16);
  EXPECT_EQ(request.header("Proxy-Authorization"), std::string("Basic ") + credentials);
  g_free(credentials);

  set_proxy(true);
  EXPECT_EQ(download("http://images.invalid/art.jpg"), "through the proxy");
  EXPECT_EQ(proxy_.requests().back().header("Proxy-Authorization"), std::nullopt);

  // Off: direct, whatever the environment names.
  set_proxy(false);
  g_setenv("http_proxy", proxy_.url("/").c_str(), TRUE);
  EXPECT_EQ(download(service_.url("/art.jpg")), "direct");
  g_unsetenv("http_proxy");
  EXPECT_EQ(proxy_.request_count(), 2u);
  EXPECT_EQ(service_.requests().back().target, "/art.jpg");
}

TEST_F(AlbumArtDownload, OverlappingDownloadsKeepTheirOwnImages) {
  const std::string first(20000, 'a'), second(30000, 'b');
  service_.on_get("/a.jpg", HttpResponse{.body = first, .framing = Framing::chunked, .chunk_size = 100});
  service_.on_get("/b.jpg", HttpResponse{.body = second, .framing = Framing::chunked, .chunk_size = 100});
  fs::path shared = temp_dir() / "album_art_image";

  std::atomic<bool> done{false};
  std::atomic<int> torn{0};
  std::thread reader([&] {
    while (!done) {
      std::string seen = read_file(shared);
      if (!seen.empty() && seen != first && seen != second)
        ++torn;
    }
  });
  auto fetch = [&](const char *address, const std::string &expected, std::atomic<int> *wrong) {
    for (int i = 0; i < 15; ++i) {
      char *path = nullptr;
      if (!album_art_download(service_.url(address).c_str(), &path) || read_file(path) != expected)
        ++*wrong;
      if (path != nullptr)
        g_unlink(path);
      g_free(path);
    }
  };
  std::atomic<int> wrong{0};
  std::thread a(fetch, "/a.jpg", std::cref(first), &wrong);
  std::thread b(fetch, "/b.jpg", std::cref(second), &wrong);
  a.join();
  b.join();
  done = true;
  reader.join();
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(torn, 0);
  std::string last = read_file(shared);
  EXPECT_TRUE(last == first || last == second);
  EXPECT_EQ(temp_files(), std::vector<std::string>{"album_art_image"});
}

// A picture turned away while the base stream held the proxy's last tunnel comes once the base
// stream lets go, though the proxy counts that close only a moment after the picture asks again
// (it hears of it on the other connection).
TEST_F(AlbumArtDownload, APictureTurnedAwayComesOnceTheBaseStreamHasLetGo) {
  using namespace std::chrono_literals;
  FakeService secure(certificates_.localhost);
  secure.on_get("/art.jpg", HttpResponse{.body = "image"});
  LinkProxy proxy({}, LinkProxy::Mode::tunnel);
  proxy.set_target(secure.port());
  proxy.set_tunnel_limit(1);
  set_proxy(true, nullptr, nullptr, proxy.port());

  TunelarkTrackStartOrder &order = TunelarkTrackStartOrder::get();
  order.base_stream_coming(TunelarkTrackStartOrder::way_of(nullptr, "127.0.0.1", proxy.port()));
  const int base_stream = proxy.hold_tunnel();
  ASSERT_GE(base_stream, 0);
  order.base_stream_answered();
  std::future<std::optional<std::string>> picture =
      std::async(std::launch::async, [&] { return download(secure.url("/art.jpg")); });
  const auto bound = std::chrono::steady_clock::now() + 20s;
  while (proxy.refused_tunnels() == 0 && std::chrono::steady_clock::now() < bound)
    std::this_thread::sleep_for(10ms);
  ASSERT_EQ(proxy.refused_tunnels(), 1u);
  order.base_stream_closed();
  std::this_thread::sleep_for(400ms);  // the proxy's count trails the close by this much
  ::close(base_stream);
  EXPECT_EQ(picture.get(), "image");
  EXPECT_GE(proxy.refused_tunnels(), 2u);
}

// A picture of another way than the playing track's base stream (here: a host that refuses
// connects, and no proxy) waits for nothing: it fails at once, as with no track playing, and is
// not asked again when the base stream lets go. At once: before a picture asked again after a
// base stream would even have made its second ask, a pause later.
TEST_F(AlbumArtDownload, APictureOfAnotherWayFailsAtOnceWhileATrackPlays) {
  const std::string refused = "http://127.0.0.1:1/closed.jpg";
  // The first download of the process loads the transfer library; with no track playing.
  EXPECT_EQ(download(refused), std::nullopt);
  TunelarkTrackStartOrder &order = TunelarkTrackStartOrder::get();
  // As the player announces a track start without a proxy, then its media address, then its
  // base stream's first answer: it plays, holding its connection.
  order.base_stream_coming("");
  order.base_stream_way(TunelarkTrackStartOrder::way_of(service_.url("/media").c_str(), nullptr, 0));
  order.base_stream_answered();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(download(refused), std::nullopt);
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_LT(took, TunelarkTrackStartOrder::kPauseAfterRelease)
      << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
  order.base_stream_closed();
}

// A picture's host is looked up through the process's kept names, as the client's connections
// and the base stream's are: two downloads ask the name service once (a question per address
// family). A kept address that refuses (the host moved) is forgotten by the download that met
// it, and the next asks again.
TEST_F(AlbumArtDownload, LooksItsHostUpThroughTheKeptNames) {
  using namespace std::chrono_literals;
  const std::string host = "art.tunelark.test";
  const ScopeEnd known([&] {
    answer_name(host, "");
    delay_name("", 0ms);
  });
  service_.on_get("/art/1.jpg", HttpResponse{.body = "image"});
  const std::string address = "http://" + host + ":" + std::to_string(service_.port()) + "/art/1.jpg";
  TunelarkNameCache::get().forget();
  answer_name(host, "127.0.0.2");  // where nothing listens
  delay_name(host, 0ms);           // counted, answered at once
  EXPECT_EQ(download(address), std::nullopt);
  answer_name(host, "127.0.0.1");
  EXPECT_EQ(download(address), "image");
  EXPECT_EQ(download(address), "image");
  EXPECT_EQ(delayed_questions(), 4);
}

}  // namespace
}  // namespace tunelark::test
