#pragma once

#include <string>

// The platform framework's own texts, the text domain "hildon-libs" (English in the stand-in's
// catalogue). The domain is bound at first use to TUNELARK_LOCALE_DIR when it is set (runs from
// the build tree), else to the installed locale directory.

inline constexpr const char *hildon_libs_domain = "hildon-libs";

// The translation of `id` (not to be freed). Any thread.
const char *hildon_libs_text(const char *id);

// The translation of `id` with its first "%d" replaced by `value`. The text is never used as a
// printf format, so a damaged catalogue cannot steer the formatting.
std::string hildon_libs_format(const char *id, int value);
