// Conversions between C texts that may be NULL and the client's optional strings.
#pragma once

#include <optional>
#include <string>

// A copy of `text`, or nothing for NULL.
inline std::optional<std::string> optional_text(const char *text) {
  return text != nullptr ? std::optional<std::string>(text) : std::nullopt;
}

// The text of `text`, or NULL when there is none; valid while `text` is unchanged.
inline const char *text_or_null(const std::optional<std::string> &text) {
  return text ? text->c_str() : nullptr;
}
