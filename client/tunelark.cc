// Making and destroying the client, proxy settings and sign-in.
#include "client/tunelark.h"

#include <glib.h>
#include <openssl/ssl.h>
#include <stdsoap2.h>

#include <mutex>
#include <vector>

#include "client/account.h"
#include "client/connection.h"
#include "client/credentials.h"
#include "client/glib_resolver.h"
#include "client/optional_text.h"
#include "client/session.h"
#include "client/settings.h"
#include "soap/accountmgmt/accountmgmt.h"
#include "soap/common/settings.h"
#include "soap/library/namespaces.h"
#include "soap/metadata/namespaces.h"
#include "soap/playback/playback.h"
#include "soap/search/search.h"

namespace {

// Time bounds of a context: `timeout` for each connect, send and receive, `total` for a whole
// call. A server that sends a byte now and then never trips the per-receive time-out; the total
// ends such a call (and frees the context's lock, which a player stop may be waiting for). The
// total leaves room for a few slow receives of a large list on a poor link.
struct TimeBounds {
  int timeout;  // seconds
  int total;    // seconds, larger than timeout
};
constexpr TimeBounds kTimeBounds{4, 20};         // every context but search
constexpr TimeBounds kSearchTimeBounds{34, 90};  // the search service answers slowly

// Size bounds of every context. The largest answers the client asks for are lists of at most a
// few hundred rows (the 100-row searches, catalogue pages, a playlist's 100 tracks), well under
// 1 MiB of XML, and a getEA range of 4096 bytes (5.5 KiB of base64); the longest single values
// are biographies and reviews of some tens of KiB. A message, counted after gzip inflation,
// may be 16 times the largest list and a value 16 times the longest text; past either the call
// fails with SOAP_LENGTH like any failed call, instead of growing without end.
constexpr ULONG64 kMaxMessageBytes = 16u << 20;
constexpr long kMaxValueBytes = 1l << 20;

static_assert(kTimeBounds.total > kTimeBounds.timeout && kSearchTimeBounds.total > kSearchTimeBounds.timeout);

void set_bounds(struct soap *soap, TimeBounds time) {
  soap->recv_timeout = soap->send_timeout = time.timeout;
  soap->connect_timeout = soap->accept_timeout = time.timeout;
  soap->transfer_timeout = time.total;
  soap->recv_maxlength = kMaxMessageBytes;
  soap->maxlength = kMaxValueBytes;
}

// A setting's value, or the engine's default when the setting is empty.
void take(std::string &to, const std::string &value) {
  if (!value.empty())
    to = value;
}

// A service address without the trailing '/' that the endpoint paths would double.
void take_host(std::string &to, const std::string &value) {
  take(to, value);
  while (to.size() > 1 && to.back() == '/')
    to.pop_back();
}

// Hands the hosts and namespace URIs to the SOAP units, which build their tables from them.
void configure_units(const TunelarkSettings &settings) {
  TunelarkSoapUris uris;
  take_host(uris.secure_host, settings.secure_service_url);
  take_host(uris.catalogue_host, settings.catalogue_service_url);
  take(uris.common_types, settings.common_types_ns);
  take(uris.paged_list, settings.paged_list_ns);
  take(uris.cobrands, settings.cobrands_ns);
  take(uris.playback_records, settings.playback_records_ns);
  tunelark_soap_namespaces_init(uris);
}

// The credential setting `text` deciphered to `length` characters, or nothing after one log
// message that names the setting but never its value.
std::optional<std::string> decipher(const TunelarkSettings &settings, const std::string &text, size_t length,
                                    const char *name) {
  std::string error;
  std::optional<std::string> credential = tunelark_decipher_stored_credential(settings.cipher_key, text, length, error);
  if (!credential)
    g_warning("Service client not created: %s setting: %s", name, error.c_str());
  return credential;
}

// The first context: UTF-8 strings, kept-alive connections, 4-second time-outs and the TLS
// client setup that every copy shares. TLS always verifies the chain and the host name; the CA
// setting, when given, replaces the system store. NULL (after a log message) when the CA file
// cannot be used.
// Keep-alive: on a network each new connection costs a TCP and a TLS round trip or more. Before
// each call the runtime polls a kept connection and opens a new one when the server has closed
// it; a failed call drops its connection (the engine's call procedure), and nothing is ever sent
// twice. How connections are opened, tested and closed: client/connection.h.
struct soap *make_first_context(const TunelarkSettings &settings) {
  static std::once_flag tls_once;
  std::call_once(tls_once, soap_ssl_init);
  struct soap *soap = soap_new1(SOAP_C_UTFSTRING | SOAP_IO_KEEPALIVE);
  g_assert(soap);
  set_bounds(soap, kTimeBounds);
  // The host is checked when the connection opens (client/connection.h), not by the runtime.
  unsigned short flags = SOAP_SSL_REQUIRE_SERVER_AUTHENTICATION | SOAP_SSL_SKIP_HOST_CHECK;
  const char *ca_file = nullptr;
  if (!settings.ca_file.empty()) {
    flags |= SOAP_SSL_NO_DEFAULT_CA_PATH;
    ca_file = settings.ca_file.c_str();
  }
  if (soap_ssl_client_context(soap, flags, nullptr, nullptr, ca_file, nullptr, nullptr) != SOAP_OK) {
    g_warning("Cannot set up TLS with the certificate-authority setting");
    soap_end(soap);  // the fault record of the failed set-up
    soap_free(soap);
    return nullptr;
  }
  tunelark_connection_install(soap);
  return soap;
}

// How many calls of one use may run side by side, each on a connection of its own: pages and
// pictures' lookups while a browse runs, a sign-in beside an account check, a search beside
// another. The player's contexts carry one call at a time.
constexpr int kSideBySide = 3;

// A copy of `from` with the namespace table of its service and the given time bounds, as the
// pattern of a use's contexts; `extra` as TunelarkSoap takes it.
std::unique_ptr<TunelarkSoap> copy_context(TunelarkClient *client, const struct soap *from, const Namespace *namespaces,
                                           TimeBounds time, int limit = 1, bool extra = false) {
  struct soap *soap = soap_copy(from);
  g_assert(soap);
  soap_set_namespaces(soap, namespaces);
  set_bounds(soap, time);
  return std::make_unique<TunelarkSoap>(soap, client->pool.get(), limit, extra);
}

// Calls `act` on every use's contexts that exist.
template <class Act>
void for_each_context(const TunelarkClient *client, Act act) {
  for (TunelarkSoap *soap : {client->account_soap.get(), client->library_soap.get(), client->metadata_soap.get(),
                             client->metadata2_soap.get(), client->player_soap.get(), client->metering_soap.get(),
                             client->search_soap.get()}) {
    if (soap != nullptr)
      act(*soap);
  }
  for (const std::unique_ptr<TunelarkSoap> &soap : client->range_soaps)
    act(*soap);
}

void apply_proxy(TunelarkClient *client) {
  auto proxy = std::make_shared<const TunelarkProxy>(client->proxy);
  for_each_context(client, [&proxy](TunelarkSoap &soap) { soap.set_proxy(proxy); });
}

}  // namespace

TunelarkClient *tunelark_init() {
  std::shared_ptr<const TunelarkSettings> settings = tunelark_settings();
  std::optional<std::string> developer_key = decipher(*settings, settings->developer_key, 16, "developer key");
  if (!developer_key)
    return nullptr;
  std::optional<std::string> cobrand_id = decipher(*settings, settings->cobrand_id, 5, "cobrand id");
  if (!cobrand_id)
    return nullptr;

  configure_units(*settings);
  // The base stream's network source resolves through the client's kept names.
  tunelark_glib_resolver_install();
  struct soap *first = make_first_context(*settings);
  if (first == nullptr)
    return nullptr;
  soap_set_namespaces(first, TunelarkDirectMetadata_namespaces);

  auto *client = new TunelarkClient;
  client->settings = settings;
  client->developerKey = std::move(*developer_key);
  client->cobrandId = std::move(*cobrand_id);
  client->pool = std::make_unique<TunelarkConnectionPool>(tunelark_settings_kept_idle_limit(*settings));
  client->metadata_soap = std::make_unique<TunelarkSoap>(first, client->pool.get(), kSideBySide);
  client->metadata2_soap = copy_context(client, first, TunelarkDirectMetadata_namespaces, kTimeBounds);
  client->account_soap = copy_context(client, first, TunelarkDirectAccountMgmt_namespaces, kTimeBounds, kSideBySide);
  client->player_soap = copy_context(client, first, TunelarkDirectPlayback_namespaces, kTimeBounds);
  client->player_soap->set_track_start_own();
  client->library_soap = copy_context(client, first, TunelarkDirectLibrary_namespaces, kTimeBounds, kSideBySide);
  client->search_soap = copy_context(client, first, TunelarkDirectSearch_namespaces, kSearchTimeBounds, kSideBySide);
  client->metering_soap = copy_context(client, first, TunelarkDirectPlayback_namespaces, kTimeBounds);
  std::vector<TunelarkSoap *> range_soaps;
  for (int i = 1; i < tunelark_settings_fetch_ahead(*settings); ++i) {
    // Their connections are extra ones beside the playback context's.
    client->range_soaps.push_back(copy_context(client, first, TunelarkDirectPlayback_namespaces, kTimeBounds, 1, true));
    client->range_soaps.back()->set_track_start_own();
    range_soaps.push_back(client->range_soaps.back().get());
  }
  apply_proxy(client);
  tunelark_set_metering_soap(client->metering_soap.get());

  client->player = tunelark_player_new(client->player_soap.get(), client->developerKey.c_str(),
                                       client->cobrandId.c_str(), range_soaps);
  if (client->player == nullptr) {
    tunelark_destroy(client);
    return nullptr;
  }
  return client;
}

bool tunelark_destroy(TunelarkClient *client) {
  if (client == nullptr)
    return false;
  tunelark_set_metering_soap(nullptr);
  tunelark_player_free(client->player);
  client->player = nullptr;
  // The copies go before the first context, whose TLS setup they share.
  client->account_soap.reset();
  client->metadata2_soap.reset();
  client->player_soap.reset();
  client->metering_soap.reset();
  client->library_soap.reset();
  client->search_soap.reset();
  client->range_soaps.clear();
  client->metadata_soap.reset();
  client->pool.reset();
  tunelark_account_properties_free(client);
  delete client;
  return true;
}

void tunelark_drop_connections(TunelarkClient *client) {
  g_assert(client);
  client->pool->end_calls();
}

void tunelark_lose_connections(TunelarkClient *client) {
  g_assert(client);
  client->pool->lose_network();
}

void tunelark_abort_calls(TunelarkClient *client) {
  g_assert(client);
  client->pool->abort();
}

void tunelark_set_proxy(TunelarkClient *client, const char *host, int port, const char *user, const char *password) {
  g_assert(client);
  TunelarkProxy proxy{optional_text(host), port, optional_text(user), optional_text(password)};
  // Held across store and apply, so that two callers cannot leave the contexts with a mix.
  std::lock_guard lock(client->proxy_mutex);
  if (proxy == client->proxy)
    return;
  client->proxy = std::move(proxy);
  apply_proxy(client);
  client->pool->close_kept();
  client->pool->forget_refusals();
}

void tunelark_set_message_callback(TunelarkClient *client, TunelarkPlayerMessageCallback callback, void *data) {
  g_assert(client);
  g_assert(client->player);
  tunelark_player_set_message_callback(client->player, callback, data);
}

TunelarkError tunelark_login(TunelarkClient *client, const char *logon, const char *password, const char *machineId) {
  g_assert(client);
  // Whatever went out since the last sign-out (its own last calls among them) was not this
  // member's: nothing of it carries this member's requests.
  client->pool->change_member();
  {
    std::lock_guard lock(client->member_mutex);
    client->logon = optional_text(logon);
    client->password = optional_text(password);
    client->machineId = optional_text(machineId);
  }
  TunelarkError result = tunelark_direct_get_account_properties(client);
  if (result != TUNELARK_ERROR_NONE)
    return result;
  g_assert(client->player);
  tunelark_player_set_credentials(client->player, logon, password);
  return TUNELARK_ERROR_NONE;
}

void tunelark_clear_logon(TunelarkClient *client) {
  g_assert(client);
  {
    std::lock_guard lock(client->member_mutex);
    client->logon.reset();
    client->password.reset();
  }
  // The member's connections and TLS sessions go; those of calls under way close when they end.
  client->pool->change_member();
  // The player's copies too: a start after sign-out must not play as the member who left.
  if (client->player != nullptr)
    tunelark_player_set_credentials(client->player, nullptr, nullptr);
}

TunelarkMember tunelark_member(TunelarkClient *client) {
  g_assert(client);
  std::lock_guard lock(client->member_mutex);
  return {client->logon, client->password, client->machineId};
}

TunelarkAccountProperties tunelark_account_properties(TunelarkClient *client) {
  g_assert(client);
  std::lock_guard lock(client->member_mutex);
  return client->account;
}
