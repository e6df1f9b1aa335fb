// The build's script cipher settings, for the start-up code to hand to
// LuaStack::setXXTEAKeyAndSign. Both empty when the build has none.
#pragma once

#include <string>

namespace kite {
const std::string& scriptCipherKey();
const std::string& scriptCipherSign();
}  // namespace kite
