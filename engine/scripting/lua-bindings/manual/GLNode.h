// A node drawn by a script: each draw queues a custom command that calls the
// node's Lua draw handler (ScriptHandlerMgr, kind GL_NODE_DRAW) with the
// node's model-view matrix and the draw flags.
#pragma once

#include "nodes/Node.h"
#include "renderer/RenderCommand.h"

class GLNode : public kite::Node {
 public:
  // Not initialised: the Node constructor's defaults; null on a failed
  // allocation. Autoreleased.
  static GLNode* create();
  ~GLNode() override;

  void draw(kite::Renderer* renderer, const kite::Mat4& transform, uint32_t flags) override;
  void onDraw(const kite::Mat4& transform, uint32_t flags);

 private:
  kite::CustomCommand _customCommand;
};
