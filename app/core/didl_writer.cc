// The DIDL-Lite writer: one template, fifteen values.
#include "app/core/didl_writer.h"

#include <string>

#include "app/core/app_text.h"
#include "app/core/time_text.h"
#include "app/core/xml_functions.h"
#include "client/metadata_records.h"
#include "client/settings.h"

namespace {

// The stream address that every service item carries.
constexpr const char *kResText = "http-get:*:audio/mpeg:DLNA.ORG_PN=MP3;DLNA.ORG_OP=11;DLNA.ORG_CI=0";
// The size a full description gives its res element.
constexpr int kFullResSize = 10;

// The fifteen values in template order; texts unescaped, as they came.
struct DidlValues {
  std::string id, parent_id, title;
  std::string artist_url, artist_id, artist;
  std::string album_url, album_id, album;
  int track_number = 0;
  std::string album_art;
  int size = 0;
  std::string duration;
  const char *item_class = kDidlTrackClass;
};

// Element text: XML entities applied; empty when libxml2 fails (or cannot be had).
std::string escape_text(const std::string &text) {
  const XmlFunctions *xml = xml_functions();
  if (xml == nullptr)
    return "";
  xmlChar *encoded = xml->encode_entities_reentrant(nullptr, reinterpret_cast<const xmlChar *>(text.c_str()));
  std::string result = encoded != nullptr ? reinterpret_cast<const char *>(encoded) : "";
  (*xml->free_memory)(encoded);
  return result;
}

// A double-quoted attribute value: entities as for text, and the quote too, which entity
// escaping leaves alone and which would otherwise end the value.
std::string escape_attribute(const std::string &text) {
  std::string result;
  for (char c : escape_text(text))
    result += c == '"' ? std::string("&quot;") : std::string(1, c);
  return result;
}

char *write(const DidlValues &v) {
  return g_strdup_printf(
      "<DIDL-Lite xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:upnp=\"urn:schemas-upnp-org:metadata-1-0/upnp/\" "
      "xmlns=\"urn:schemas-upnp-org:metadata-1-0/DIDL-Lite/\"><item id=\"%s\" parentID=\"%s\" restricted=\"1\">"
      "<dc:title>%s</dc:title><dc:creator></dc:creator><upnp:artist url=\"%s\" id=\"%s\">%s</upnp:artist>"
      "<upnp:album url=\"%s\" id=\"%s\">%s</upnp:album><upnp:genre></upnp:genre><dc:date></dc:date>"
      "<upnp:originalTrackNumber>%d</upnp:originalTrackNumber><upnp:albumArtURI>%s</upnp:albumArtURI>"
      "<res size=\"%d\"  duration=\"%s\" protocolInfo=\"\">%s</res><upnp:class>%s</upnp:class></item></DIDL-Lite>",
      escape_attribute(v.id).c_str(), escape_attribute(v.parent_id).c_str(), escape_text(v.title).c_str(),
      escape_attribute(v.artist_url).c_str(), escape_attribute(v.artist_id).c_str(), escape_text(v.artist).c_str(),
      escape_attribute(v.album_url).c_str(), escape_attribute(v.album_id).c_str(), escape_text(v.album).c_str(),
      v.track_number, escape_text(v.album_art).c_str(), v.size, escape_attribute(v.duration).c_str(), kResText,
      v.item_class);
}

std::string text_or_empty(const char *text) {
  return text != nullptr ? text : "";
}

// The site's base address followed by the shortcuts; empty when a shortcut is missing, since
// the base alone is no artist's or album's page.
std::string page_address(const char *artist_shortcut, const char *album_shortcut, bool album) {
  if (artist_shortcut == nullptr || *artist_shortcut == '\0' ||
      (album && (album_shortcut == nullptr || *album_shortcut == '\0')))
    return "";
  std::string address = tunelark_settings()->web_site_url + artist_shortcut;
  if (album)
    address += std::string("/") + album_shortcut;
  return address;
}

bool has_station(const char *station_id) {
  return station_id != nullptr && *station_id != '\0';
}

}  // namespace

char *didl_write_track(const TunelarkTrackMetadata *track, const char *station_id) {
  if (track == nullptr)
    return nullptr;
  DidlValues values;
  values.id = text_or_empty(track->id);
  values.parent_id = text_or_empty(station_id);
  values.title = text_or_empty(track->name);
  values.artist_url = page_address(track->artist_shortcut, nullptr, false);
  values.artist_id = text_or_empty(track->artist_id);
  values.artist = text_or_empty(track->artist_name);
  values.album_url = page_address(track->artist_shortcut, track->album_shortcut, true);
  values.album_id = text_or_empty(track->album_id);
  values.album = text_or_empty(track->album_name);
  values.track_number = track->index;
  values.album_art = text_or_empty(track->art_url);
  values.size = kFullResSize;
  char *duration = time_seconds_to_string(track->seconds);
  values.duration = duration;
  g_free(duration);
  values.item_class = has_station(station_id) ? kDidlStationClass : kDidlTrackClass;
  return write(values);
}

char *didl_write_entry(const char *track_id, const char *item_class, const char *parent_id, const char *title) {
  DidlValues values;
  values.id = text_or_empty(track_id);
  values.parent_id = text_or_empty(parent_id);
  values.title = text_or_empty(title);
  values.item_class = item_class != nullptr ? item_class : kDidlTrackClass;
  return write(values);
}

char *didl_write_provisional(const char *track_id, const char *item_class, const char *parent_id) {
  return didl_write_entry(track_id, item_class, parent_id, app_text("plovan_tunelark_loading_info"));
}
