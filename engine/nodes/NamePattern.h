// One step of a node-name search: a regular expression (ECMAScript grammar)
// matched against whole names. An invalid expression matches nothing.
#pragma once

#include <memory>
#include <string>

namespace kite {

class NamePattern {
 public:
  explicit NamePattern(const std::string& pattern);
  ~NamePattern();
  NamePattern(const NamePattern&) = delete;
  NamePattern& operator=(const NamePattern&) = delete;

  bool isValid() const { return _impl != nullptr; }
  bool matches(const std::string& name) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> _impl;
};

}  // namespace kite
