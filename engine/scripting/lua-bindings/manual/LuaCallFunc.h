// A call-function action whose callback is a Lua function (handler type 2).
#pragma once

#include <functional>

#include "actions/ActionInstant.h"

namespace kite {

class Node;

class LuaCallFunc : public CallFuncN {
 public:
  static LuaCallFunc* create(const std::function<void(void*, Node*)>& func);

  bool initWithFunction(const std::function<void(void*, Node*)>& func);
  // Null when this action has no Lua handler; the copy gets its own handler id.
  LuaCallFunc* clone() const override;
  void execute() override;

 protected:
  LuaCallFunc() = default;
  // Drops its pairs: a copy that never reached Lua has no other way out.
  ~LuaCallFunc() override;

  std::function<void(void*, Node*)> _functionLua;
};

}  // namespace kite
