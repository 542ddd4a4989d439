/*
 * Plays the service side of playback for a real client and lets a test script its faults and
 * timing. The constructor starts the service, installs settings that point at it, and only then
 * makes the client and signs it in. Media is split between a base stream fetched by GET and
 * ranges_, which getEA requests read through answer_range. The setters leave their wishes in
 * members, mostly under a mutex, and answer_range applies them to requests in a fixed order:
 * spoiling is chosen first, then come faults, the data, delays, gathering, holding and the slow
 * first answer.
 */
#include "tests/client_playback/fake_playback.h"

#include <glib.h>

#include <regex>
#include <thread>
#include <utility>

#include "client/settings.h"
#include "client/tunelark.h"
#include "soap/playback/playback.h"
#include "tests/client/demo_credentials.h"

using tunelark::test::HttpRequest;
using tunelark::test::HttpResponse;
using tunelark::test::soap_fault;
using tunelark::test::soap_response;

namespace {

const char *const media_path = "/media/track";

// The response element of a playback operation holding `content`.
std::string response(const std::string &operation, const std::string &content) {
  // The content goes in as finished XML. The ct prefix is declared here because array types inside
  // the content use it.
  return "<s:" + operation +
         "Response xmlns:s=\"urn:tunelarkdirectplayback\" "
         "xmlns:ct=\"http://types.tunelark.invalid/common\">" +
         content + "</s:" + operation + "Response>";
}

// The text is not escaped, and set_streams relies on that when it nests finished elements in
// trackPlaybackFormat.
std::string element(const std::string &name, const std::string &text) {
  return "<" + name + ">" + text + "</" + name + ">";
}

}  // namespace

FakePlayback::FakePlayback(const std::function<std::uint16_t(std::uint16_t)> &front, const std::string &fetch_ahead,
                           bool tls)
    : certificates_(tunelark::test::make_test_certificates(directory_.path())),
      ca_file_(certificates_.ca.string()),
      service_(tls ? &certificates_.localhost : nullptr),
      front_port_(front ? front(service_.port()) : service_.port()) {
  TunelarkSettings settings;
  settings.secure_service_url = url("");
  settings.catalogue_service_url = "http://127.0.0.1:9";
  settings.developer_key = kDemoDeveloperKey;
  settings.cobrand_id = kDemoCobrandId;
  settings.cipher_key = kDemoCipherKey;
  settings.ca_file = ca_file_;
  settings.playback_fetch_ahead = fetch_ahead;
  // tunelark_init takes no arguments, so the settings have to be in place before renew_client
  // calls it.
  tunelark_settings_install(settings);
  service_.on_operation("getAccountProperties",
                        soap_response("<a:getAccountPropertiesResponse xmlns:a=\"urn:tunelarkdirectaccountmgmt\">"
                                      "<r><userName>member</userName></r></a:getAccountPropertiesResponse>"));
  renew_client();
  set_session_answer("<r>sess-1</r>");
  set_streams({FakeStream{}});
  service_.on_operation("getEA", [this](const HttpRequest &request) { return answer_range(request); });
  service_.on_operation("endPlaybackSession", soap_response(response("endPlaybackSession", "<r>true</r>")));
  for (const char *operation : {"logMeteringInfo", "logMeteringInfoForStationTrackPlay"})
    service_.on_operation(operation, soap_response(response(operation, "<r><logged>true</logged></r>")));
}

std::string FakePlayback::url(const std::string &path) const {
  return (service_.tls() ? "https://localhost:" : "http://127.0.0.1:") + std::to_string(front_port_) + path;
}

FakePlayback::~FakePlayback() {
  // The client goes first, while the settings and the service it was made for still exist.
  destroy_client();
  tunelark_settings_reset();
}

void FakePlayback::destroy_client() {
  // client_ is cleared as its old value is handed over, so client() gives null from here on. On
  // the constructor's first renew_client the value handed over is itself null.
  tunelark_destroy(std::exchange(client_, nullptr));
}

void FakePlayback::renew_client() {
  destroy_client();
  client_ = tunelark_init();
  if (client_)
    tunelark_login(client_, "member", "secret", nullptr);
}

void FakePlayback::set_media(const std::vector<uint8_t> &media, double base_part) {
  // The product is rounded down: 1001 bytes with a base part of 0.25 give a base stream of 250
  // bytes and 751 bytes of ranges. Position 0 of a getEA request is then byte 250 of the media.
  const size_t split = size_t(double(media.size()) * base_part);
  service_.on_get(media_path, {.content_type = "application/octet-stream",
                               .body = std::string(media.begin(), media.begin() + split)});
  // ranges_ has no lock, so the media is to be set while no getEA request is being answered.
  ranges_.assign(media.begin() + split, media.end());
}

void FakePlayback::set_streams(const std::vector<FakeStream> &streams) {
  std::string items;
  for (const FakeStream &stream : streams) {
    std::string format;
    if (!stream.format.empty())
      format += element("format", stream.format);
    if (stream.bit_rate >= 0)
      format += element("bitRate", std::to_string(stream.bit_rate));
    if (stream.kbf_version >= 0)
      format += element("kbfVersion", std::to_string(stream.kbf_version));
    const std::string media_url = stream.media_url.empty() ? url(media_path) : stream.media_url;
    items += "<item>" + element("mediaUrl", media_url) + element("trackPlaybackFormat", format) + "</item>";
  }
  set_streams_raw(items);
}

void FakePlayback::set_streams_raw(const std::string &array_content) {
  const HttpResponse answer = soap_response(
      response("getTrackPlaybackInfos", "<r SOAP-ENC:arrayType=\"ct:TrackPlaybackInfo[]\">" + array_content + "</r>"));
  service_.on_operation("getTrackPlaybackInfos", [this, answer](const HttpRequest &request) {
    std::function<void(const HttpRequest &)> before;
    {
      std::lock_guard lock(lookup_mutex_);
      // Taking the function out under the lock makes the drop happen once. It is called after the
      // lock is released, so it may block or arm another drop without a deadlock.
      before = std::exchange(drop_lookup_after_, nullptr);
    }
    if (!before)
      return answer;
    before(request);
    return HttpResponse{.drop = true};
  });
}

void FakePlayback::drop_next_lookup(std::function<void(const HttpRequest &)> before) {
  std::lock_guard lock(lookup_mutex_);
  drop_lookup_after_ = std::move(before);
}

void FakePlayback::set_session_answer(const std::string &content, std::chrono::milliseconds delay) {
  HttpResponse answer = soap_response(response("startPlaybackSession", content));
  answer.delay = delay;
  service_.on_operation("startPlaybackSession", answer);
}

void FakePlayback::delay_ranges(std::function<std::chrono::milliseconds(long position)> delay_at) {
  std::lock_guard lock(delay_mutex_);
  delay_at_ = std::move(delay_at);
}

void FakePlayback::gather_ranges(int count, std::chrono::milliseconds within) {
  std::lock_guard lock(gather_mutex_);
  gather_ = count;
  gather_within_ = within;
}

void FakePlayback::slow_first_range_at(long position, std::chrono::milliseconds before,
                                       std::chrono::milliseconds trickling) {
  std::lock_guard lock(gather_mutex_);
  // A second call for the same position replaces an entry that has not been used yet.
  slow_first_[position] = {before, trickling};
}

void FakePlayback::hold_ranges_at(long position, int count) {
  std::lock_guard lock(gather_mutex_);
  hold_position_ = position;
  hold_count_ = count;
  held_at_ = 0;
}

void FakePlayback::spoil_ranges(std::optional<RangeSpoiling> spoiling) {
  std::lock_guard lock(spoiling_mutex_);
  spoiling_ = std::move(spoiling);
  spoiled_ = 0;
}

int FakePlayback::spoiled() const {
  std::lock_guard lock(spoiling_mutex_);
  return spoiled_;
}

HttpResponse FakePlayback::cut_halfway(HttpResponse answer) {
  // The headers still describe the full body: of 1000 bytes, 500 go out before the connection
  // closes.
  answer.close_after = answer.body.size() / 2;
  return answer;
}

std::function<HttpResponse(HttpResponse)> FakePlayback::answer_with(HttpResponse failure) {
  return [failure](HttpResponse) { return failure; };
}

HttpResponse FakePlayback::answer_range(const HttpRequest &request) {
  // The index is taken before counting up, so the first request is 0 and fail_ranges_from(2) lets
  // two through. Spoiled and failing requests count as well.
  const int index = range_requests_++;
  const long position = field(request, "position"), count = field(request, "count");
  std::function<HttpResponse(HttpResponse)> spoil;
  {
    std::unique_lock lock(spoiling_mutex_);
    RangeSpoiling *spoiling = spoiling_ ? &*spoiling_ : nullptr;
    // A positive times counts down to 0 and then spoils no more, while -1 is never changed and so
    // has no limit.
    if (spoiling != nullptr && request.connection != spoiling->spared && spoiling->times != 0 &&
        (spoiling->position < 0 || spoiling->position == position)) {
      if (spoiling->times > 0)
        --spoiling->times;
      ++spoiled_;
      spoiled_cv_.notify_all();
      // The function is copied out, since it is applied only after the lock is released and the
      // true answer has been built.
      spoil = spoiling->spoil;
    } else if (spoiling != nullptr && spoiling->hold_spared && request.connection == spoiling->spared) {
      // Waiting releases the mutex, which lets another connection's request be spoiled meanwhile.
      // Once one has been, later answers on the spared connection pass without waiting.
      spoiled_cv_.wait_for(lock, std::chrono::seconds(30), [this] { return spoiled_ > 0; });
    }
  }
  if ((fail_ranges_from_ >= 0 && index >= fail_ranges_from_) || (fail_position_ >= 0 && position == fail_position_))
    return soap_fault("SOAP-ENV:Server", "no audio");
  std::string text;
  // A missing position or count reads as -1 and gives empty data, as does a position at or past
  // the end.
  if (position >= 0 && count > 0 && size_t(position) < ranges_.size()) {
    // The last range is cut to what is left: with 751 bytes, position 700 and count 100 give 51
    // bytes.
    const size_t n = std::min(size_t(count), ranges_.size() - size_t(position));
    gchar *encoded = g_base64_encode(ranges_.data() + position, n);
    text = encoded;
    g_free(encoded);
  }
  HttpResponse answer = soap_response(response("getEA", "<r xsi:type=\"xsd:base64Binary\">" + text + "</r>"));
  // A spoiled answer leaves here, so it is neither delayed nor held, and it does not count among
  // the overlapping ones.
  if (spoil)
    return spoil(std::move(answer));
  {
    std::lock_guard lock(delay_mutex_);
    // A delay function takes precedence over the fixed delay. It runs with delay_mutex_ held, so
    // it must not call the delay_ranges overload that takes that mutex.
    answer.delay = delay_at_ ? delay_at_(position) : range_delay_.load();
  }
  std::chrono::milliseconds slow_delay{0};  // slow_first_range_at's
  // Counted while the answer is held back, which is when ranges overlap.
  const int at_once = ++ranges_at_once_;
  // Raises the maximum without a lock. A failed exchange reloads the current value into most, and
  // the loop ends once the stored value is at least at_once.
  for (int most = most_ranges_at_once_; at_once > most && !most_ranges_at_once_.compare_exchange_weak(most, at_once);)
    ;
  {
    std::unique_lock lock(gather_mutex_);
    // With a gathering of 3, the first two answers wait. The third sees three at once, sets
    // gather_ to 0 and wakes them, and later answers pass freely.
    if (gather_ > 0 && at_once >= gather_) {
      gather_ = 0;
      gathered_.notify_all();
    } else if (gather_ > 0 && !gathered_.wait_for(lock, gather_within_, [this] { return gather_ == 0; })) {
      gather_ = 0;  // no more came: the others go unheld too
      gathered_.notify_all();
    }
    // The request is counted only if its position matches. With a count of 2, the first waits at
    // 1; the second reaches 2, clears the position and wakes the first.
    if (position == hold_position_ && ++held_at_ >= hold_count_) {
      hold_position_ = -1;
      gathered_.notify_all();
    } else if (position == hold_position_) {
      gathered_.wait_for(lock, std::chrono::seconds(30), [&] { return hold_position_ != position; });
    }
    if (auto slow = slow_first_.find(position); slow != slow_first_.end()) {
      // The pair is copied before the entry is erased, because the erase would invalidate a
      // reference to it.
      const auto [before, trickling] = slow->second;
      slow_first_.erase(slow);
      slow_delay = before;
      if (trickling.count() > 0) {
        answer.body.resize(answer.body.size() / 2);
        answer.endless = tunelark::test::Endless::body;
        answer.endless_piece = "A";
        answer.endless_interval = std::chrono::milliseconds(100);
        // One piece goes out per interval, so trickling for 800 ms gives a limit of 8 pieces.
        answer.endless_limit = size_t(trickling / answer.endless_interval);
      }
    }
  }
  // The ordinary delay is slept here, while the request still counts in ranges_at_once_. The field
  // is then overwritten so that the service does not wait for the same delay again.
  std::this_thread::sleep_for(answer.delay);
  // Waited for by the service, which its stop cuts short.
  answer.delay = slow_delay;
  --ranges_at_once_;
  return answer;
}

std::vector<HttpRequest> FakePlayback::requests_of(const std::string &operation) const {
  std::vector<HttpRequest> found;
  for (const HttpRequest &request : service_.requests()) {
    if (tunelark::test::soap_body_element(request.body) == operation)
      found.push_back(request);
  }
  return found;
}

std::string FakePlayback::text_field(const HttpRequest &request, const std::string &name) {
  std::smatch match;
  // Attributes are allowed in the opening tag, so <count xsi:type="xsd:int">42</count> gives "42".
  // The content may hold no nested element, and the name becomes part of the pattern, so it must
  // be free of regex characters.
  const std::regex pattern("<" + name + "(\\s[^>]*)?>([^<]*)</" + name + ">");
  return std::regex_search(request.body, match, pattern) ? match[2].str() : std::string();
}

long FakePlayback::field(const HttpRequest &request, const std::string &name) {
  const std::string text = text_field(request, name);
  // An absent or empty element gives -1, which a caller cannot tell from a sent -1. Text that does
  // not start with a number makes stol throw.
  return text.empty() ? -1 : std::stol(text);
}
