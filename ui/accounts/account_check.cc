/*
 * Verifies an account's credentials on a worker thread and brings the answer back through an idle
 * source. The caller holds the only lasting strong reference to a check; the job and its delivery
 * hold weak ones, so releasing it discards the answer but does not stop the call.
 */
#include "ui/accounts/account_check.h"

#include <gdk/gdk.h>

#include <utility>

#include "app/core/job_worker.h"
#include "client/account.h"
#include "ui/accounts.h"
#include "ui/accounts/dialog_parts.h"

// Carries no data: its lifetime alone says whether the answer is still wanted.
struct AccountCheck {};

namespace {

// The checks' worker, made by the first check; main thread only.
JobWorker *worker = nullptr;

// An answer on its way to the main loop.
struct Delivery {
  std::weak_ptr<AccountCheck> check;
  std::function<void(const AccountCheckAnswer &)> answered;
  AccountCheckAnswer answer;
};

gboolean deliver(gpointer data) {
  auto *delivery = static_cast<Delivery *>(data);
  // Idle callbacks run without the GDK lock, which the screens' code expects to hold.
  gdk_threads_enter();
  // The locked pointer keeps the check alive during the callback, even if that drops the caller's
  // reference.
  if (std::shared_ptr<AccountCheck> wanted = delivery->check.lock())
    delivery->answered(delivery->answer);
  gdk_threads_leave();
  return G_SOURCE_REMOVE;
}

void free_delivery(gpointer data) {
  delete static_cast<Delivery *>(data);
}

}  // namespace

std::shared_ptr<AccountCheck> account_check_start(TunelarkClient *client, const char *username, const char *password,
                                                  std::function<void(const AccountCheckAnswer &)> answered) {
  auto check = std::make_shared<AccountCheck>();
  if (worker == nullptr)
    worker = new JobWorker();
  // The worker's copy of the password is wiped when the job goes.
  std::shared_ptr<char> secret(g_strdup(password), tunelark::ui::secret_free);
  worker->push([client, user = std::string(username != nullptr ? username : ""), secret,
                weak = std::weak_ptr<AccountCheck>(check), answered = std::move(answered)](const std::atomic<bool> &) {
    auto *delivery = new Delivery{weak, answered, {}};
    AccountCheckAnswer &answer = delivery->answer;
    char *email = nullptr;
    answer.answered = tunelark_direct_verify_account(client, user.c_str(), secret.get(), &email, &answer.error);
    // Assigning a null pointer to a std::string is undefined.
    if (email != nullptr)
      answer.email = email;
    g_free(email);
    // The source owns the delivery from here; free_delivery runs when the source is removed.
    g_idle_add_full(G_PRIORITY_DEFAULT, deliver, delivery, free_delivery);
  });
  return check;
}

void account_check_end() {
  delete worker;
  // A later check then makes a new worker.
  worker = nullptr;
}
