/*
 * Exposes three class methods of the bridged class "Apns". Each is a lambda that reads named
 * arguments from a ValueMap, forwards them to the Apns singleton and returns an empty Value. The
 * helpers turn a missing argument into empty text or zero seconds.
 */
#include "classes/services/ApnsBridge.h"

#include <string>

#include "classes/services/Apns.h"
#include "foundation/Utils.h"
#include "scripting/lua-bindings/manual/platform/LuaObjcBridge.h"

namespace {

using kite::BridgeMethod;
using kite::Value;
using kite::ValueMap;

// An argument's text; a missing one is empty.
std::string text(const ValueMap& args, const char* key) {
  auto it = args.find(key);
  if (it == args.end()) return std::string();
  const Value& v = it->second;
  // Numbers arrive as floats: whole ones read as integers ("5", not "5.000000").
  if (v.getType() == Value::Type::FLOAT || v.getType() == Value::Type::DOUBLE) {
    const double d = v.asDouble();
    // Example: 5.0 passes the equality and gives "5"; 5.5 fails it and falls through to asString.
    if (d == static_cast<double>(kite::utils::truncateToInt32(d))) return std::to_string(kite::utils::truncateToInt32(d));
  }
  return v.asString();
}

int seconds(const ValueMap& args) {
  auto it = args.find("seconds");
  // A missing "seconds" gives 0; a present one is read as a double and converted with
  // truncateToInt32.
  return it == args.end() ? 0 : kite::utils::truncateToInt32(it->second.asDouble());
}

}  // namespace

void registerApnsBridgeClass() {
  const struct {
    const char* selector;
    Value (*call)(const ValueMap&);
  } methods[] = {
      {"createLocalNotification:",
       [](const ValueMap& a) {
         Apns::sharedInstance()->createLocalNotification(seconds(a), text(a, "body"), text(a, "value"), text(a, "key"));
         return Value();
       }},
      {"removeLocalNotication:",
       [](const ValueMap& a) {
         Apns::sharedInstance()->removeLocalNotication(text(a, "value"), text(a, "key"));
         return Value();
       }},
      {"removeAllLocalNotification",
       [](const ValueMap&) {
         Apns::sharedInstance()->removeAllLocalNotification();
         return Value();
       }},
  };
  // The two selectors that take an argument map end in a colon; removeAllLocalNotification takes
  // none, and its lambda ignores the map.
  for (const auto& m : methods) kite::LuaObjcBridge::registerClassMethod("Apns", m.selector, BridgeMethod{"", m.call});
}
