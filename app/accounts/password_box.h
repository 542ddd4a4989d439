// Stored passwords in protected form: AES-256-GCM under a random key of the user's own, kept in
// a 0600 file in the user's configuration directory (outside the private directory that is
// wiped at every start). The account key is bound in as associated data, so a sealed value
// copied to another account does not open.
#pragma once

#include <optional>
#include <string>

namespace tunelark::app {

// The sealed form of `password` for the account `account_key`; nullopt when the key file
// cannot be read or made.
std::optional<std::string> password_seal(const std::string &password, const std::string &account_key);

// The clear password of a stored value: opened when it is sealed, else the value itself (stored
// before protection existed). nullopt when a sealed value does not open.
std::optional<std::string> password_open(const std::string &stored, const std::string &account_key);

// Whether a stored value is in sealed form.
bool password_is_sealed(const std::string &stored);

// The key file: "<user configuration directory>/tunelark/account-key".
std::string password_key_path();

}  // namespace tunelark::app
