// The sign-in state word that the applet and the remote are told with "playlist_data": 0 before
// any sign-in and after a successful one, 3 after sign-out. Any thread.
#pragma once

inline constexpr int kLoginStateSignedIn = 0;
inline constexpr int kLoginStateSignedOut = 3;

int server_get_login_state();
// Set by signing in and out.
void stunelark_set_login_state(int state);
