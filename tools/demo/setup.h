// `tunelark-demo --setup`: the demo member becomes the program's active account, through the
// account store's own code (its password protected as the program protects it), with a few demo
// tracks as its saved play queue. Main thread (GConf).
#pragma once

#include "tools/demo/catalogue.h"
#include "tools/demo/member.h"

namespace tunelark::demo {

// The tracks of the saved queue: the first of the catalogue's top tracks.
inline constexpr int kQueueLength = 5;

// Stores the account (replacing the one with the demo's user name, if any) and its queue, and
// makes it the active account. Throws std::runtime_error when GConf cannot be had or refuses.
void set_up_account(const Member &member, const Catalogue &catalogue);

}  // namespace tunelark::demo
