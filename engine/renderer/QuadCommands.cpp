/*
 * Splits a run of quads into QuadCommands of at most MAX_QUADS quads each and queues them with the
 * renderer in order. Commands kept from earlier calls are reused from the front, so the deque only
 * grows when a run needs more commands than any before it.
 */
#include "renderer/QuadCommands.h"

#include <algorithm>

#include "renderer/Renderer.h"

namespace kite {

// Four vertices a quad, so a change to the renderer's buffer size stops the build instead of
// letting one command overflow the batch.
static_assert(QuadCommands::MAX_QUADS == Renderer::VBO_SIZE / 4, "a command fills at most the batch buffer");

void QuadCommands::add(Renderer* renderer, float globalOrder, uint32_t textureID, GLProgramState* programState,
                       const BlendFunc& blend, V3F_C4B_T2F_Quad* quads, ssize_t quadCount, const Mat4& modelView,
                       uint32_t flags) {
  if (!renderer || !quads || quadCount <= 0) return;
  size_t used = 0;
  for (ssize_t first = 0; first < quadCount; first += MAX_QUADS, ++used) {
    if (used == _commands.size()) _commands.emplace_back();
    QuadCommand& command = _commands[used];
    // The last command takes the remainder: 40,000 quads give 16384, 16384 and 7232.
    command.init(globalOrder, textureID, programState, blend, quads + first, std::min(MAX_QUADS, quadCount - first),
                 modelView, flags);
    renderer->addCommand(&command);
  }
}

}  // namespace kite
