#pragma once

#include <glib.h>

#include <string>
#include <vector>

// The platform's help viewer. Here it only records the topics asked for: the viewer is another
// program that this tree does not have. Main thread.

typedef struct osso_af_context_t osso_context_t;

// Opens the help topic `topic` for the program of `osso`; `flags` are accepted and ignored.
// 0 (OSSO_OK) once the topic is recorded; -1 without a topic.
gint hildon_help_show(osso_context_t *osso, const gchar *topic, guint flags);

// Test hooks: the topics asked for since the last clear, in order.
std::vector<std::string> hildon_help_log();
void hildon_help_log_clear();
