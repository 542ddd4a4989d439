#pragma once

#include "tests/ui/harness/gtk_harness.h"

// Flat skin colours, one per image, so that a pixel probe tells which image is drawn where.
namespace palette {
inline constexpr gtk_test::Rgba red{220, 30, 30};
inline constexpr gtk_test::Rgba green{30, 200, 60};
inline constexpr gtk_test::Rgba blue{40, 60, 220};
inline constexpr gtk_test::Rgba yellow{240, 220, 20};
inline constexpr gtk_test::Rgba magenta{200, 40, 200};
inline constexpr gtk_test::Rgba cyan{20, 200, 210};
inline constexpr gtk_test::Rgba orange{250, 140, 20};
inline constexpr gtk_test::Rgba grey{90, 90, 90};
}  // namespace palette
