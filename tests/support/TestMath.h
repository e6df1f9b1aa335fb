// Constants the math tests share.
#pragma once

namespace kite::test {

inline constexpr float kPi = 3.14159265358979f;

}  // namespace kite::test
