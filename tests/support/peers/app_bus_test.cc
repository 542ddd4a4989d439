/*
 * Builds and dismantles the surroundings of each playback test. SetUp clears the recording fakes,
 * opens the bus, the platform context and GConf, then creates the peers and gives the renderer a
 * known state. TearDown stops the transport first and releases the rest after it, because that
 * thread is given the widgets record. The remaining helpers drive the renderer or flatten recorded
 * events into strings that tests can compare.
 */
#include "tests/support/peers/app_bus_test.h"

#include <gconf/gconf-client.h>

#include "app/renderer/renderer.h"
#include "app/renderer/renderer_transport.h"
#include "platform/hildon/hildon_banner.h"
#include "platform/osso/osso_context.h"
#include "tests/support/app/fake_calls.h"
#include "tests/support/peers/peer_names.h"

namespace tunelark::test {

// The arguments are inserted unescaped, so text containing & or < must arrive already escaped.
std::string didl_text(const std::string &item_class, const std::string &res, const std::string &parent,
                      const std::string &title, const std::string &id) {
  return "<DIDL-Lite xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
         "xmlns:upnp=\"urn:schemas-upnp-org:metadata-1-0/upnp/\" "
         "xmlns=\"urn:schemas-upnp-org:metadata-1-0/DIDL-Lite/\"><item id=\"" +
         id + "\" parentID=\"" + parent + "\" restricted=\"1\"><dc:title>" + title +
         "</dc:title><upnp:artist url=\"\" id=\"\">Artist</upnp:artist><upnp:album url=\"\" id=\"\">Album"
         "</upnp:album><res size=\"10\"  duration=\"03:05\" protocolInfo=\"\">" +
         res + "</res><upnp:class>" + item_class + "</upnp:class></item></DIDL-Lite>";
}

void AppBusTest::SetUp() {
  fake_reset();
  pb_standin_log_clear();
  hildon_banner_log_clear();
  // This is libdbus's shared connection: TearDown drops the reference but must not close it.
  widgets_.session_bus = dbus_bus_get(DBUS_BUS_SESSION, nullptr);
  ASSERT_NE(widgets_.session_bus, nullptr);
  widgets_.osso = osso_initialize("tunelark", "3.3.14", FALSE, nullptr);
  ASSERT_NE(widgets_.osso, nullptr);
  widgets_.gconf = gconf_client_get_default();
  // Each peer claims its service name as it is built, so both names are on the bus before the test
  // body runs.
  applet_ = std::make_unique<BusPeer>(applet_service.name);
  remote_ = std::make_unique<BusPeer>(remote_service.name);
  media_ = std::make_unique<FakeMediaServer>();
  renderer_set_media(nullptr);
  renderer_set_state_value(RENDERER_STOPPED);
}

void AppBusTest::TearDown() {
  stop_transport();
  settle(50);  // idles posted by the test run before the record goes
  osso_deinitialize(widgets_.osso);
  if (widgets_.gconf != nullptr)
    g_object_unref(widgets_.gconf);
  dbus_connection_unref(widgets_.session_bus);
  media_.reset();
  remote_.reset();
  applet_.reset();
  fake_reset();
  GtkTest::TearDown();
}

// The condition never holds, so the loop runs for the whole time instead of ending early.
void AppBusTest::settle(int ms) {
  gtk_test::spin_until([] { return false; }, ms);
}

void AppBusTest::set_current(const std::string &item_class, const std::string &res, const std::string &parent) {
  // The temporary string lives until the call returns, so the pointer is valid only during it.
  renderer_set_media(item_class.empty() ? nullptr : didl_text(item_class, res, parent).c_str());
}

void AppBusTest::start_transport() {
  ASSERT_TRUE(renderer_transport_start(&widgets_));
}

void AppBusTest::stop_transport() {
  // A test may stop the transport itself; TearDown's second call then does nothing.
  if (transport_stopped_)
    return;
  // Also frees what was queued while no thread ran.
  WithoutGdkLock unlocked;
  renderer_transport_stop();
  transport_stopped_ = true;
}

// A message "Play" with arguments "a" and "b" becomes "Play a b"; an empty `member` keeps every
// message.
std::vector<std::string> AppBusTest::notices(BusPeer &peer, const std::string &member) {
  std::vector<std::string> texts;
  for (const DbusMessage &message : peer.received()) {
    if (!member.empty() && message.member != member)
      continue;
    std::string text = message.member;
    for (const std::string &arg : message.args)
      text += " " + arg;
    texts.push_back(text);
  }
  return texts;
}

std::vector<std::string> AppBusTest::policy_log() {
  // Indexed by the event's numeric value, so the order must match the enum's.
  static const char *const names[] = {"requested", "answered", "asked", "completed", "discarded"};
  std::vector<std::string> texts;
  for (const PbStandinLogEntry &entry : pb_standin_log()) {
    std::string text = names[static_cast<int>(entry.event)] + std::string(" ") + std::to_string(entry.state);
    if (!entry.reason.empty())
      text += " " + entry.reason;
    texts.push_back(text);
  }
  return texts;
}

std::vector<std::string> AppBusTest::information_banners() {
  std::vector<std::string> texts;
  // Other banner events in the log are skipped, so the result holds one text per information
  // event, in log order.
  for (const HildonBannerLogEntry &entry : hildon_banner_log())
    if (entry.event == HildonBannerEvent::information)
      texts.push_back(entry.text);
  return texts;
}

}  // namespace tunelark::test
