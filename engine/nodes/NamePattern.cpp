// The standard library's regex headers trip a false maybe-uninitialized
// warning in GCC 12; it is kept to this file.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include "nodes/NamePattern.h"

#include <regex>

namespace kite {

struct NamePattern::Impl {
  std::regex regex;
};

NamePattern::NamePattern(const std::string& pattern) {
  try {
    auto impl = std::make_unique<Impl>();
    impl->regex.assign(pattern, std::regex::ECMAScript);
    _impl = std::move(impl);
  } catch (const std::exception&) {
    _impl.reset();
  }
}

NamePattern::~NamePattern() = default;

bool NamePattern::matches(const std::string& name) const {
  if (!_impl) return false;
  try {
    return std::regex_match(name, _impl->regex);
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace kite
