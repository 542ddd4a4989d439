#pragma once

#include <string>

namespace gtk_test {

// Starts an X server (Xvfb, one 800x480x24 screen) for this process alone and returns its
// display name (":N"), or an empty string after printing why it could not start. Test programs
// run in parallel: on a shared server one program's windows would hide another's and the
// pointer and keyboard focus would be shared.
//
// The server ends with the process, however the process ends (a crash or a time-out's kill
// included): the kernel sends it SIGTERM when the thread that started it is gone, so call this
// from the main thread.
std::string start_own_display();

// Starts this process's own X server and points DISPLAY at it, for the process and the programs
// it starts; false after printing why it could not start. From the main thread, as above.
bool use_own_display();

}  // namespace gtk_test
