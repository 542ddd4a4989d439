// Time texts both ways.
#include "app/core/time_text.h"

#include <glib.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The decimal value that strtol reads from the first `length` characters at `text`.
long long leading_number(const char *text, size_t length) {
  std::string part(text, length);
  return std::strtoll(part.c_str(), nullptr, 10);
}

constexpr long long kLargestHours = 99;

}  // namespace

int time_string_to_seconds(const char *text) {
  if (text == nullptr)
    return 0;
  const char *first_colon = std::strchr(text, ':');
  size_t colon = first_colon != nullptr ? static_cast<size_t>(first_colon - text) : 0;
  bool has_hours = first_colon != nullptr && std::strchr(first_colon + 1, ':') != nullptr;
  size_t minutes_at = has_hours ? colon + 1 : 0;
  // Two minute digits, the separator and two second digits.
  if (std::strlen(text) < minutes_at + 5)
    return 0;
  // A service text with absurd hours must not overflow the arithmetic.
  long long hours = has_hours ? std::clamp(leading_number(text, colon), -(INT_MAX / 3600LL), INT_MAX / 3600LL) : 0;
  long long total = hours * 3600 + leading_number(text + minutes_at, 2) * 60 + leading_number(text + minutes_at + 3, 2);
  return static_cast<int>(std::clamp<long long>(total, INT_MIN, INT_MAX));
}

char *time_seconds_to_string(int seconds) {
  long long magnitude = seconds < 0 ? -static_cast<long long>(seconds) : seconds;
  long long hours = magnitude / 3600;
  long long rest = magnitude % 3600;
  if (hours > kLargestHours) {
    hours = kLargestHours;
    rest = 59 * 60 + 59;
  }
  const char *sign = seconds < 0 ? "-" : "";
  int minutes = static_cast<int>(rest / 60), secs = static_cast<int>(rest % 60);
  if (hours == 0)
    return g_strdup_printf("%s%.2d:%.2d", sign, minutes, secs);
  return g_strdup_printf("%s%d:%.2d:%.2d", sign, static_cast<int>(hours), minutes, secs);
}
