// Builders of the XML property lists that sheet and animation tests write.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace kite::test::plist {

// Wraps s as given, with no escaping, so callers pass only text that is already valid inside XML.
inline std::string str(const std::string& s) { return "<string>" + s + "</string>"; }
// std::to_string prints six decimals, so real(1.5) gives <real>1.500000</real>.
inline std::string real(double v) { return "<real>" + std::to_string(v) + "</real>"; }
inline std::string integer(long v) { return "<integer>" + std::to_string(v) + "</integer>"; }
inline std::string boolean(bool v) { return v ? "<true/>" : "<false/>"; }
// Keeps the given order, and each value must already be a built element such as str() output; a
// repeated key is written twice.
inline std::string dict(const std::vector<std::pair<std::string, std::string>>& entries) {
  std::string out = "<dict>";
  for (const auto& e : entries) out += "<key>" + e.first + "</key>" + e.second;
  return out + "</dict>";
}
inline std::string array(const std::vector<std::string>& items) {
  std::string out = "<array>";
  for (const auto& i : items) out += i;
  return out + "</array>";
}
// Puts one root element, usually a dict, inside the XML declaration and plist tag that a
// property-list reader expects.
inline std::string document(const std::string& root) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + root +
         "</plist>\n";
}

}  // namespace kite::test::plist
