// The service client: the one record through which the program reaches the music service.
#pragma once

#include <atomic>
#include <cstdint>
#include <ctime>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "client/player.h"
#include "client/soap_context.h"
#include "client/soap_error.h"

struct TunelarkSettings;

// Properties of the member's account as read at sign-in; a field the service left out is empty.
struct TunelarkAccountProperties {
  std::optional<std::string> accountType;
  std::optional<std::string> country;
  int32_t dateCreated = 0;  // seconds; 0 when absent
  std::optional<std::string> email;
  std::optional<std::string> firstName;
  std::optional<std::string> lastName;
  std::optional<std::string> zip;
};

// Copies of the member's logon, password and machine id, taken under the client's lock.
struct TunelarkMember {
  std::optional<std::string> logon;
  std::optional<std::string> password;
  std::optional<std::string> machineId;
};

// The client: the service credentials, the member and the account properties, the connections
// (one pool that every context shares), the contexts of each use of a service and the player.
struct TunelarkClient {
  std::string developerKey;  // deciphered at creation, 16 characters
  std::string cobrandId;     // deciphered at creation, 5 characters
  int64_t filterRightsKey = 2;
  // The settings the contexts were made from: the runtime's TLS setup keeps a pointer to the
  // certificate-authority path in it, so the snapshot lives as long as the client.
  std::shared_ptr<const TunelarkSettings> settings;

  // logon, password, machineId and the account properties are replaced by sign-in on the browse
  // worker while other threads call the service: read them with tunelark_member() and
  // tunelark_account_properties(), which copy under this lock.
  std::mutex member_mutex;
  std::optional<std::string> logon;
  std::optional<std::string> password;
  std::optional<std::string> machineId;
  TunelarkAccountProperties account;

  // Every connection of the client; made first and gone last.
  std::unique_ptr<TunelarkConnectionPool> pool;
  std::unique_ptr<TunelarkSoap> metadata_soap;   // browsing, album, artist and review pages
  std::unique_ptr<TunelarkSoap> metadata2_soap;  // single-track lookups on the renderer's details worker
  std::unique_ptr<TunelarkSoap> account_soap;
  std::unique_ptr<TunelarkSoap> player_soap;    // session, track information, audio ranges
  std::unique_ptr<TunelarkSoap> metering_soap;  // play reports
  std::unique_ptr<TunelarkSoap> library_soap;
  std::unique_ptr<TunelarkSoap> search_soap;
  // Contexts beside the playback context on which the player fetches audio ranges (the playback
  // setting's number less one); only the player uses them. Their connections are extra ones
  // (TunelarkSoap::extra).
  std::vector<std::unique_ptr<TunelarkSoap>> range_soaps;

  // Replaced by tunelark_set_proxy from any thread; guarded by proxy_mutex, which is held while
  // the settings are handed to every context (never waiting for a call).
  std::mutex proxy_mutex;
  TunelarkProxy proxy;
  std::atomic<bool> buffering{false};  // kept for the application: a buffer refill is shown
  TunelarkPlayer *player = nullptr;
};

// Makes the client from the settings (main thread). Returns NULL, after one log message that
// never quotes a value, when the credential settings are unusable or the player cannot be made.
TunelarkClient *tunelark_init();

// Releases the client and everything it owns; false for NULL.
bool tunelark_destroy(TunelarkClient *client);

// For a change of connectivity (the network came): ends every call under way (no answer can come
// on the old network; each fails at once with a network error, and a read goes once more on a new
// connection) and closes every kept connection, which is most likely dead without a sign; what the
// pool learned of the ways (their refusals) was learned on the old network and is forgotten. After
// tunelark_lose_connections, with no change since, only what opened before that loss: what opened
// since went out on the new network. Any thread; never waits.
void tunelark_drop_connections(TunelarkClient *client);
// For the network going: as tunelark_drop_connections, everything, and the loss is remembered for
// the change that follows. Any thread; never waits.
void tunelark_lose_connections(TunelarkClient *client);

// Ends every call under way without waiting for it, at whatever stage it is (connect, proxy
// tunnel, TLS handshake, send, receive: each socket is shut down, so each fails at once with a
// network error) and makes every later call fail at once: for a program that is quitting, before
// it joins the threads that make calls. Name resolution cannot be cut short. Any thread, once or
// more; tunelark_destroy is still needed.
void tunelark_abort_calls(TunelarkClient *client);

// Keeps copies of the proxy settings and hands them to every context: the idle ones now, those
// carrying a call when it ends. A changed proxy closes the kept connections (they went the old
// way), and those of calls under way when the calls end, and forgets the ways' refusals; the same
// settings again change nothing. A NULL host means no proxy. Any thread; never
// waits for a call.
void tunelark_set_proxy(TunelarkClient *client, const char *host, int port, const char *user, const char *password);

// Hands the message callback to the player; only the first one counts.
void tunelark_set_message_callback(TunelarkClient *client, TunelarkPlayerMessageCallback callback, void *data);

// Signs the member in: closes the connections and forgets the TLS sessions of whoever came
// before (the last sign-out's own calls included; see TunelarkConnectionPool::change_member),
// stores the logon, password and machine id, reads the account properties and, on success,
// hands logon and password to the player.
TunelarkError tunelark_login(TunelarkClient *client, const char *logon, const char *password, const char *machineId);

// Forgets the member's logon and password, the player's copies too, and the member's
// connections and TLS sessions (sign-out): the kept ones close now, those of calls under way
// when the calls end. No request of the next member goes on one, nor resumes a session of one.
void tunelark_clear_logon(TunelarkClient *client);

// Copies of the member's logon, password and machine id.
TunelarkMember tunelark_member(TunelarkClient *client);

// A copy of the account properties read at the last successful sign-in.
TunelarkAccountProperties tunelark_account_properties(TunelarkClient *client);
