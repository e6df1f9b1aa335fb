// Quad commands for a run of quads of any length. The renderer's batch
// buffer takes at most MAX_QUADS quads a command, so a longer run goes in
// several commands, in order, each over its part of the quads.
#pragma once

#include <deque>
#include <sys/types.h>

#include "renderer/RenderCommand.h"

namespace kite {

class Renderer;

class QuadCommands {
 public:
  // The quads of the renderer's batch buffer (its 65,536 vertices).
  static constexpr ssize_t MAX_QUADS = 16384;

  // Initialises and queues the commands for the quads (none for none).
  // Commands are kept for the next frames; queued ones never move, since
  // the deque grows at its end.
  void add(Renderer* renderer, float globalOrder, uint32_t textureID, GLProgramState* programState,
           const BlendFunc& blend, V3F_C4B_T2F_Quad* quads, ssize_t quadCount, const Mat4& modelView,
           uint32_t flags);

  // The commands kept (at least those the last add queued).
  size_t size() const { return _commands.size(); }

 private:
  std::deque<QuadCommand> _commands;
};

}  // namespace kite
