/*
 * Answers HTTP connections on a loopback port with one fixed body, whatever they ask for. The
 * constructor binds and listens before starting the thread, so url() already holds the bound port.
 * The thread serves one connection at a time until the destructor cancels the cancellable that its
 * accept, receive and send calls share.
 */
#include "tests/client_playback/body_server.h"

#include <cstring>

BodyServer::BodyServer(std::vector<uint8_t> body) : body_(std::move(body))
{
  listener_ = g_socket_new(G_SOCKET_FAMILY_IPV4, G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_TCP, nullptr);
  GInetAddress *loopback = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
  // Port 0 lets the system pick a free port, which is read back into port_ after binding.
  GSocketAddress *address = g_inet_socket_address_new(loopback, 0);
  if (listener_ && g_socket_bind(listener_, address, TRUE, nullptr) && g_socket_listen(listener_, nullptr)) {
    GSocketAddress *bound = g_socket_get_local_address(listener_, nullptr);
    port_ = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(bound));
    g_object_unref(bound);
  }
  g_object_unref(address);
  g_object_unref(loopback);
  thread_ = std::thread([this] {
    while (GSocket *client = g_socket_accept(listener_, stop_, nullptr)) {
      serve(client);
      g_object_unref(client);
    }
  });
}

BodyServer::~BodyServer()
{
  // Cancelling must come before the join: a thread blocked in accept would otherwise keep the join
  // waiting.
  g_cancellable_cancel(stop_);
  thread_.join();
  g_object_unref(listener_);
  g_object_unref(stop_);
}

std::string BodyServer::url() const
{
  return "http://127.0.0.1:" + std::to_string(port_) + "/media";
}

// Reads the request head, then answers with the body.
void BodyServer::serve(GSocket *client)
{
  std::string head;
  char byte;
  while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536 &&
         g_socket_receive(client, &byte, 1, stop_, nullptr) == 1)
    head += byte;
  ++requests_;
  std::string answer = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                       std::to_string(body_.size()) + "\r\nConnection: close\r\n\r\n";
  answer.append(body_.begin(), body_.end());
  size_t sent = 0;
  // A send may take only part of the data, so the loop goes on from where the last one stopped.
  while (sent < answer.size()) {
    gssize n = g_socket_send(client, answer.data() + sent, answer.size() - sent, stop_, nullptr);
    if (n <= 0)
      break;
    sent += size_t(n);
  }
  g_socket_close(client, nullptr);
}
