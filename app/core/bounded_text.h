// Texts formatted into a bounded buffer, cut at a character boundary.
#pragma once

#include <string>

// `format` (one "%s") filled with `value`, cut to fewer than `size` bytes without splitting a
// UTF-8 character. Any thread.
std::string format_bounded(const char *format, const char *value, size_t size);
