// The GConf directory of one account's entries, shared by the account store and the saved play
// queue, so that an account key never reaches outside its own directory.
#pragma once

#include <string>

// Where the accounts live.
inline constexpr const char *kAccountsDir = "/apps/extras/tunelark/accounts";

// kAccountsDir + "/" + key; empty when `key` is not exactly one valid GConf key component
// (NULL, empty, holding "/" or a character GConf refuses). Any thread.
std::string account_directory(const char *key);
