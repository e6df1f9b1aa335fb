// The text interface shared by every label.
#pragma once

#include <string>

namespace kite {

class LabelProtocol {
 public:
  virtual ~LabelProtocol() = default;
  virtual void setString(const std::string& label) = 0;
  virtual const std::string& getString() const = 0;
};

}  // namespace kite
