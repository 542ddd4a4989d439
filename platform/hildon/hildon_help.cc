#include "platform/hildon/hildon_help.h"

namespace {

// Help is asked for on the main thread only.
std::vector<std::string> topics;

}  // namespace

gint hildon_help_show(osso_context_t *, const gchar *topic, guint) {
  if (topic == nullptr)
    return -1;
  g_message("help topic %s", topic);
  topics.emplace_back(topic);
  return 0;
}

std::vector<std::string> hildon_help_log() {
  return topics;
}

void hildon_help_log_clear() {
  topics.clear();
}
