/*
 * Holds the sign-in state in one atomic int, so no lock is needed.
 */
#include "app/playback/login_state.h"

#include <atomic>

namespace {

std::atomic<int> login_state{kLoginStateSignedIn};

}  // namespace

int server_get_login_state() { return login_state; }

void stunelark_set_login_state(int state) { login_state = state; }
