// The wizard's check of a user name and password with the service, made on a worker so that the
// dialog stays live while the service thinks (or does not answer). Its answer comes back on the
// main loop only while the wizard still holds the check: letting go of it drops the answer.
//
// Threads: main thread, under the GDK lock; the call itself runs on the check's worker.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

struct TunelarkClient;

// What the service said of an account.
struct AccountCheckAnswer {
  bool answered = false;             // the service judged the user name and password
  int error = 0;                     // the runtime's code of the call (SOAP_TCP_ERROR, ...)
  std::optional<std::string> email;  // the account's address, when answered with one
};

// A check under way, held by whoever waits for its answer.
struct AccountCheck;

// Starts checking `username` and `password` with `client`; `answered` is called from the main
// loop, under the GDK lock, unless the returned check was let go of by then.
std::shared_ptr<AccountCheck> account_check_start(TunelarkClient *client, const char *username, const char *password,
                                                  std::function<void(const AccountCheckAnswer &)> answered);
