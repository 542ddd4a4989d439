// The service's entry at the top of the browse list, which comes with a successful sign-in and
// goes at sign-out.
#pragma once

struct AppWidgets;

// Publishes the record for the functions below, which are called without it. Main thread.
void app_set_global(AppWidgets *widgets);

// Posts the service's top entry to the browse list, when `name` is the service's
// ("TunelarkOnline"), a record was published and its application mutex exists. Any thread.
void server_list_add_service_root(const char *name);

// The service glue reports the service present (state 0 or 1) or gone (2 or 3): the entry is
// added or removed, with the busy indicator raised meanwhile, under the application mutex.
// Any thread.
void service_presence_changed(const char *name, int state);
