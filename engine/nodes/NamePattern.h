// One step of a node-name search: a regular expression (ECMAScript grammar
// without back-references and look-aheads) matched against whole names, in
// time linear in the name and without recursion. A pattern with no syntax
// compares as text, at any length; others are limited in size. An invalid
// or oversized expression matches nothing.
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

  bool isValid() const { return _valid; }
  bool matches(const std::string& name) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> _impl;  // null for a plain name
  std::string _literal;
  bool _valid = false;
};

}  // namespace kite
