// "gnomevfssrc": the old network source, here a bin around souphttpsrc that refuses every address
// that is not http or https, so that an address from the service cannot open local files or other
// protocols. The server's certificate is always verified; "ssl-ca-file" names the authorities to
// trust instead of the system's. Like the device's source, it goes through the system's HTTP proxy
// ("proxy", set by the client from the same settings as its own calls). Transfers time out and are
// limited in size. Once its stream has ended, it lets go of its connection (see
// release_connection) and says so on the bus ("http-connection-closed").

#include "platform/gst/http_source.h"

#include <gio/gio.h>
#include <gst/gst.h>

#include <atomic>

#include "platform/gst/elements.h"

struct TunelarkHttpSource {
  GstBin parent;
  GstElement *http;  // souphttpsrc; NULL when not installed
  gchar *location;
  gchar *ca_file;
  // The HTTP proxy ("http://host:port") and its credentials; NULL for none. Guarded by the
  // object lock, like the fields above.
  gchar *proxy;
  gchar *proxy_user;
  gchar *proxy_password;
  std::atomic<guint64> received;  // bytes of the current transfer
  // Whether the bin is PAUSED or above and whether souphttpsrc was brought to NULL at its end,
  // its state locked apart from the bin's. Guarded by release_lock, which is held while the
  // state of souphttpsrc changes outside the bin's own state changes; never taken on its
  // streaming thread, which such a change joins.
  GMutex release_lock;
  gboolean running;
  gboolean released;
};

struct TunelarkHttpSourceClass {
  GstBinClass parent_class;
};

G_DEFINE_TYPE(TunelarkHttpSource, tunelark_http_source, GST_TYPE_BIN)

namespace {

// Every property is a text held in a field of the element; the table gives each one's field
// and spec, by property id (from 1). The proxy's credentials can be set, never read back.
struct TextProperty {
  gchar *TunelarkHttpSource::*field;
  const char *name;
  const char *nick;
  const char *blurb;
  bool readable;
};
const TextProperty text_properties[] = {
    {&TunelarkHttpSource::location, "location", "Location", "http or https address", true},
    {&TunelarkHttpSource::ca_file, "ssl-ca-file", "CA file", "Certificate authorities to trust instead of the system's",
     true},
    {&TunelarkHttpSource::proxy, "proxy", "Proxy", "HTTP proxy to go through (http://host:port); none when unset", true},
    {&TunelarkHttpSource::proxy_user, "proxy-id", "Proxy user", "User name for the proxy", false},
    {&TunelarkHttpSource::proxy_password, "proxy-pw", "Proxy password", "Password for the proxy", false},
};

// The field of property `id`, or NULL for an id that is none of them.
gchar **text_field(TunelarkHttpSource *self, guint id) {
  return id >= 1 && id <= G_N_ELEMENTS(text_properties) ? &(self->*text_properties[id - 1].field) : nullptr;
}

// Seconds without progress before the transfer fails.
constexpr guint transfer_timeout_s = 15;
// A track's stream is a few megabytes; a server that sends far more is not sending a track.
constexpr guint64 max_transfer_bytes = 256ull << 20;

GstStaticPadTemplate src_template = GST_STATIC_PAD_TEMPLATE("src", GST_PAD_SRC, GST_PAD_ALWAYS, GST_STATIC_CAPS_ANY);

TunelarkHttpSource *http_source(gpointer object) {
  return reinterpret_cast<TunelarkHttpSource *>(object);
}

// A text property's new value, freeing the old one.
void replace_text(gchar **field, const GValue *value) {
  g_free(*field);
  *field = g_value_dup_string(value);
}

bool is_https(const char *location) {
  return location && g_ascii_strncasecmp(location, "https:", 6) == 0;
}

// True when souphttpsrc followed a redirect from an https address to one that is not https: the
// stream would then come in clear, open to anyone on the path.
bool redirect_downgraded(TunelarkHttpSource *self) {
  GstQuery *query = gst_query_new_uri();
  bool downgraded = false;
  if (gst_element_query(self->http, query)) {
    gchar *location = nullptr;
    gchar *redirection = nullptr;
    gst_query_parse_uri(query, &location);
    gst_query_parse_uri_redirection(query, &redirection);
    downgraded = redirection && is_https(location) && !is_https(redirection);
    g_free(location);
    g_free(redirection);
  }
  gst_query_unref(query);
  return downgraded;
}

// Counts what the server sends and stops a transfer that grows beyond any track's size, or that
// a redirect moved from https to plain http (checked at the first buffer, before anything plays).
GstPadProbeReturn limit_transfer(GstPad *, GstPadProbeInfo *info, gpointer data) {
  auto *self = static_cast<TunelarkHttpSource *>(data);
  if (self->received == 0 && redirect_downgraded(self)) {
    GST_ELEMENT_ERROR(GST_ELEMENT(self), RESOURCE, OPEN_READ, ("A secure media address redirected to plain http."),
                      (nullptr));
    self->received = max_transfer_bytes + 1;  // what follows is dropped without a second error
    return GST_PAD_PROBE_DROP;
  }
  const guint64 received = self->received += gst_buffer_get_size(GST_PAD_PROBE_INFO_BUFFER(info));
  if (received <= max_transfer_bytes)
    return GST_PAD_PROBE_OK;
  if (received - gst_buffer_get_size(GST_PAD_PROBE_INFO_BUFFER(info)) <= max_transfer_bytes)
    GST_ELEMENT_ERROR(GST_ELEMENT(self), RESOURCE, READ, ("The media stream is too large."), (nullptr));
  return GST_PAD_PROBE_DROP;
}

// The stream has been read to its end: souphttpsrc keeps its connection for a next request that
// never comes (keep-alive), holding a proxy's tunnel or a server's slot for the rest of the
// track. Brought to NULL it closes its session, and the connection with it. Nothing downstream
// needs the source after its end (the join sends the ranges next). Its state is locked so that
// the bin's later state changes (a pause) do not open it again. On a thread of GStreamer's own,
// never the streaming thread, which the state change joins. The message goes under the lock, so
// before the bin has left PAUSED: a pipeline that goes hears it before it stops listening.
void release_connection(GstElement *element, gpointer) {
  TunelarkHttpSource *self = http_source(element);
  g_mutex_lock(&self->release_lock);
  if (self->running && !self->released) {
    gst_element_set_locked_state(self->http, TRUE);
    gst_element_set_state(self->http, GST_STATE_NULL);
    self->released = TRUE;
    gst_element_post_message(element, gst_message_new_element(GST_OBJECT(element),
                                                              gst_structure_new_empty("http-connection-closed")));
  }
  g_mutex_unlock(&self->release_lock);
}

GstPadProbeReturn release_at_end(GstPad *, GstPadProbeInfo *info, gpointer data) {
  if (GST_EVENT_TYPE(GST_PAD_PROBE_INFO_EVENT(info)) == GST_EVENT_EOS)
    gst_element_call_async(GST_ELEMENT(data), release_connection, nullptr, nullptr);
  return GST_PAD_PROBE_OK;
}

// The bin leaves PAUSED: a released souphttpsrc follows the bin's states again.
void end_release(TunelarkHttpSource *self) {
  g_mutex_lock(&self->release_lock);
  self->running = FALSE;
  if (self->released) {
    gst_element_set_locked_state(self->http, FALSE);
    self->released = FALSE;
  }
  g_mutex_unlock(&self->release_lock);
}

void begin_release(TunelarkHttpSource *self) {
  g_mutex_lock(&self->release_lock);
  self->running = TRUE;
  g_mutex_unlock(&self->release_lock);
}

// Trusts the authorities of a file instead of the system's. A database, not "ssl-ca-file":
// souphttpsrc ignores that property with libsoup 3.
gboolean use_authorities(TunelarkHttpSource *self, const char *ca_file) {
  GError *error = nullptr;
  GTlsDatabase *database = g_tls_file_database_new(ca_file, &error);
  if (!database) {
    GST_ELEMENT_ERROR(GST_ELEMENT(self), RESOURCE, SETTINGS, ("The certificate authorities cannot be read."),
                      ("%s", error->message));
    g_error_free(error);
    return FALSE;
  }
  g_object_set(self->http, "tls-database", database, nullptr);
  g_object_unref(database);
  return TRUE;
}

// Hands the checked address and the authorities to souphttpsrc; FALSE (with an error posted) when
// the address may not be opened.
gboolean configure_transfer(TunelarkHttpSource *self) {
  GstElement *element = GST_ELEMENT(self);
  GST_OBJECT_LOCK(self);
  gchar *location = g_strdup(self->location);
  gchar *ca_file = g_strdup(self->ca_file);
  gchar *proxy = g_strdup(self->proxy);
  gchar *proxy_user = g_strdup(self->proxy_user);
  gchar *proxy_password = g_strdup(self->proxy_password);
  GST_OBJECT_UNLOCK(self);

  gboolean ok = FALSE;
  if (!self->http) {
    GST_ELEMENT_ERROR(element, CORE, MISSING_PLUGIN, ("The HTTP source (souphttpsrc) is missing."), (nullptr));
  } else if (!tunelark_http_location_is_allowed(location)) {
    GST_ELEMENT_ERROR(element, RESOURCE, OPEN_READ, ("Only http and https addresses can be played."), (nullptr));
  } else {
    g_object_set(self->http, "location", location, "ssl-strict", TRUE, "timeout", transfer_timeout_s, "proxy", proxy,
                 "proxy-id", proxy_user, "proxy-pw", proxy_password, nullptr);
    // A session of its own: with nothing else set apart, souphttpsrc shares its session through
    // a context that outlives it, and the connection at the stream's end with it
    // (release_connection). An interaction that answers nothing, as none does, sets it apart.
    GTlsInteraction *interaction = G_TLS_INTERACTION(g_object_new(G_TYPE_TLS_INTERACTION, nullptr));
    g_object_set(self->http, "tls-interaction", interaction, nullptr);
    g_object_unref(interaction);
    ok = !ca_file || use_authorities(self, ca_file);
  }
  g_free(location);
  g_free(ca_file);
  g_free(proxy);
  g_free(proxy_user);
  g_free(proxy_password);
  return ok;
}

}  // namespace

gboolean tunelark_http_location_is_allowed(const char *location) {
  if (!location)
    return FALSE;
  gchar *scheme = g_uri_parse_scheme(location);
  gboolean allowed = scheme && (g_ascii_strcasecmp(scheme, "http") == 0 || g_ascii_strcasecmp(scheme, "https") == 0);
  g_free(scheme);
  return allowed;
}

static void tunelark_http_source_init(TunelarkHttpSource *self) {
  GstPad *src;
  g_mutex_init(&self->release_lock);
  self->http = gst_element_factory_make("souphttpsrc", nullptr);
  if (self->http) {
    gst_bin_add(GST_BIN(self), self->http);
    GstPad *target = gst_element_get_static_pad(self->http, "src");
    gst_pad_add_probe(target, GST_PAD_PROBE_TYPE_BUFFER, limit_transfer, self, nullptr);
    gst_pad_add_probe(target, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, release_at_end, self, nullptr);
    src = gst_ghost_pad_new_from_template("src", target, tunelark_pad_template(self, "src"));
    gst_object_unref(target);
  } else {
    src = gst_ghost_pad_new_no_target_from_template("src", tunelark_pad_template(self, "src"));
  }
  gst_element_add_pad(GST_ELEMENT(self), src);
}

static void tunelark_http_source_finalize(GObject *object) {
  TunelarkHttpSource *self = http_source(object);
  for (const TextProperty &property : text_properties)
    g_free(self->*property.field);
  g_mutex_clear(&self->release_lock);
  G_OBJECT_CLASS(tunelark_http_source_parent_class)->finalize(object);
}

static void tunelark_http_source_set_property(GObject *object, guint id, const GValue *value, GParamSpec *spec) {
  TunelarkHttpSource *self = http_source(object);
  GST_OBJECT_LOCK(self);
  if (gchar **field = text_field(self, id))
    replace_text(field, value);
  else
    G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, spec);
  GST_OBJECT_UNLOCK(self);
}

// GObject asks only for the readable ones.
static void tunelark_http_source_get_property(GObject *object, guint id, GValue *value, GParamSpec *spec) {
  TunelarkHttpSource *self = http_source(object);
  GST_OBJECT_LOCK(self);
  if (gchar **field = text_field(self, id))
    g_value_set_string(value, *field);
  else
    G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, spec);
  GST_OBJECT_UNLOCK(self);
}

static GstStateChangeReturn tunelark_http_source_change_state(GstElement *element, GstStateChange transition) {
  if (transition == GST_STATE_CHANGE_NULL_TO_READY && !configure_transfer(http_source(element)))
    return GST_STATE_CHANGE_FAILURE;
  if (transition == GST_STATE_CHANGE_READY_TO_PAUSED) {
    http_source(element)->received = 0;
    begin_release(http_source(element));
  }
  if (transition == GST_STATE_CHANGE_PAUSED_TO_READY && http_source(element)->http)
    end_release(http_source(element));
  return GST_ELEMENT_CLASS(tunelark_http_source_parent_class)->change_state(element, transition);
}

static void tunelark_http_source_class_init(TunelarkHttpSourceClass *klass) {
  GObjectClass *object_class = G_OBJECT_CLASS(klass);
  object_class->finalize = tunelark_http_source_finalize;
  object_class->set_property = tunelark_http_source_set_property;
  object_class->get_property = tunelark_http_source_get_property;
  for (guint index = 0; index < G_N_ELEMENTS(text_properties); ++index) {
    const TextProperty &property = text_properties[index];
    auto flags = GParamFlags((property.readable ? G_PARAM_READWRITE : G_PARAM_WRITABLE) | G_PARAM_STATIC_STRINGS);
    g_object_class_install_property(
        object_class, index + 1,
        g_param_spec_string(property.name, property.nick, property.blurb, nullptr, flags));
  }
  GstElementClass *element_class = GST_ELEMENT_CLASS(klass);
  element_class->change_state = tunelark_http_source_change_state;
  gst_element_class_add_static_pad_template(element_class, &src_template);
  gst_element_class_set_static_metadata(element_class, "HTTP source", "Source/Network",
                                        "Reads an http or https address", "Tunelark");
}

gboolean tunelark_http_source_register(void) {
  return gst_element_register(nullptr, "gnomevfssrc", GST_RANK_NONE, tunelark_http_source_get_type());
}
