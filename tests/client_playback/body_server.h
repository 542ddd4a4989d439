// A plain HTTP server on 127.0.0.1 that answers every GET with one body, for pipeline tests that
// need a base stream. It serves on a thread of its own, so it needs no main loop.
#pragma once

#include <gio/gio.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

class BodyServer {
public:
  explicit BodyServer(std::vector<uint8_t> body);
  ~BodyServer();
  BodyServer(const BodyServer &) = delete;
  BodyServer &operator=(const BodyServer &) = delete;

  std::string url() const;
  int requests() const { return requests_; }

private:
  void serve(GSocket *client);

  std::vector<uint8_t> body_;
  GSocket *listener_ = nullptr;
  GCancellable *stop_ = g_cancellable_new();
  guint16 port_ = 0;
  std::atomic<int> requests_{0};
  std::thread thread_;
};
