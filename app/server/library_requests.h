// Changes of the member's library: which call a kind's addition or removal makes, and the word
// that names the kind in the announcement.
#pragma once

#include "app/core/app_record.h"
#include "app/server/server_request.h"

// Runs the library change of the request (kind, item id, title) on the service client; the
// result is not looked at. Worker thread.
void library_request_run(AppWidgets *app, const ServerRequest &request);

// The message id of the word that names `kind` in the announcement of its change
// ("plovan_tunelark_lib_album"), NULL for a kind without library action. Any thread.
const char *library_request_word(int kind);

// The text announcing a change of an item of `kind` ("Adding album to your library"), cut below
// 100 bytes; empty for a kind without library action. Any thread.
std::string library_request_notice(int kind);
