/*
 * Returns the script cipher key and sign set at build time through the two macros, each copied
 * once into a function-local static and returned by reference.
 */
#include "scripting/lua-bindings/manual/LuaCipherSettings.h"

#ifndef KITE_SCRIPT_CIPHER_KEY
#define KITE_SCRIPT_CIPHER_KEY ""
#endif
#ifndef KITE_SCRIPT_CIPHER_SIGN
#define KITE_SCRIPT_CIPHER_SIGN ""
#endif

namespace kite {

const std::string& scriptCipherKey() {
  static const std::string key = KITE_SCRIPT_CIPHER_KEY;
  return key;
}

const std::string& scriptCipherSign() {
  static const std::string sign = KITE_SCRIPT_CIPHER_SIGN;
  return sign;
}

}  // namespace kite
