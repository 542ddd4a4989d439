#include "tests/support/alert_server.h"

#include "tests/support/connection.h"

#include <poll.h>
#include <sys/socket.h>

#include <cstddef>
#include <vector>

namespace tunelark::test {

namespace {

constexpr std::uint8_t kHandshakeRecord = 22;
constexpr std::uint8_t kAlertRecord = 21;
constexpr std::uint8_t kClientHello = 1;
constexpr std::uint8_t kFatal = 2;
constexpr std::size_t kRecordHeader = 5;
// Lingering this long for the client to close keeps the alert from being lost to a reset.
constexpr int kLingerMs = 2000;

bool receive_exactly(Connection &connection, std::uint8_t *buffer, std::size_t size) {
  while (size > 0) {
    const ssize_t count = connection.read(reinterpret_cast<char *>(buffer), size);
    if (count <= 0)
      return false;
    buffer += count;
    size -= static_cast<std::size_t>(count);
  }
  return true;
}

// Reads and discards until the peer closes, or for at most kLingerMs.
void drain_until_closed(int socket) {
  pollfd entry{socket, POLLIN, 0};
  std::uint8_t scratch[4096];
  while (::poll(&entry, 1, kLingerMs) > 0 && ::recv(socket, scratch, sizeof scratch, 0) > 0) {
  }
}

}  // namespace

AlertServer::AlertServer(TlsAlert alert) : alert_(alert), server_([this](int socket, unsigned) { serve(socket); }) {}

unsigned AlertServer::hello_count() const {
  return hellos_.load();
}

void AlertServer::serve(int socket) {
  // A record: type, version (2 bytes), length (2 bytes), then the payload.
  Connection connection(socket, nullptr);
  std::uint8_t header[kRecordHeader];
  if (!receive_exactly(connection, header, sizeof header))
    return;
  const std::size_t length = static_cast<std::size_t>(header[3]) << 8 | header[4];
  std::vector<std::uint8_t> payload(length);
  if (!receive_exactly(connection, payload.data(), length))
    return;
  if (header[0] == kHandshakeRecord && length > 0 && payload[0] == kClientHello)
    ++hellos_;

  const char alert[] = {kAlertRecord, 0x03, 0x03, 0x00, 0x02, kFatal, static_cast<char>(alert_)};
  if (!connection.write(std::string_view(alert, sizeof alert)))
    return;
  ::shutdown(socket, SHUT_WR);
  drain_until_closed(socket);
}

}  // namespace tunelark::test
