// The axes a scroll view moves along.
#pragma once

#include <cstdint>

namespace kite::ui {

enum class ScrollDirection : int32_t { NONE = 0, VERTICAL = 1, HORIZONTAL = 2, BOTH = 3 };

}  // namespace kite::ui
