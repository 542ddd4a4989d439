// The information banners shown so far, as the tests of this folder read them.
#pragma once

#include <string>
#include <vector>

#include "platform/hildon/hildon_banner.h"
#include "tests/ui/harness/gtk_harness.h"

// Their texts, oldest first, once the main loop has shown what was posted.
inline std::vector<std::string> information_banners() {
  gtk_test::spin();
  std::vector<std::string> texts;
  for (const HildonBannerLogEntry &entry : hildon_banner_log())
    if (entry.event == HildonBannerEvent::information)
      texts.push_back(entry.text);
  return texts;
}
