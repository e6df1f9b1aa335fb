// A command that opens a render queue of its own, drawn where the command
// falls; the manager recycles queue ids so groups reuse queues.
#pragma once

#include <unordered_map>
#include <vector>

#include "foundation/Ref.h"
#include "renderer/RenderCommand.h"

namespace kite {

class Renderer;

class GroupCommandManager : public Ref {
 public:
  explicit GroupCommandManager(Renderer* renderer);
  ~GroupCommandManager() override;

  int getGroupID();
  void releaseGroupID(int groupID);

 protected:
  Renderer* _renderer;
  std::unordered_map<int, bool> _groupMapping;
  std::vector<int> _unusedIDs;
};

class GroupCommand : public RenderCommand {
 public:
  GroupCommand();
  ~GroupCommand() override;

  void init(float globalOrder);
  int getRenderQueueID() const { return _renderQueueID; }

 protected:
  int _renderQueueID = -1;
};

}  // namespace kite
