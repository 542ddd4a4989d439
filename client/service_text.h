// Copies of texts that came from the service, made valid UTF-8. The runtime lets encoded
// surrogates through (as bytes or character references), while Pango refuses such text, GConf
// will not store it and libdbus aborts on it. Valid text is copied unchanged.
#pragma once

#include <optional>
#include <string>

// A GLib copy of `text` as valid UTF-8 (broken sequences replaced); NULL for NULL.
char *tunelark_text_copy_utf8(const char *text);

// A copy of `text` as valid UTF-8, or nothing for NULL.
std::optional<std::string> tunelark_optional_utf8(const char *text);
