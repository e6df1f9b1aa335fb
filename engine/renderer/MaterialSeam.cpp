/*
 * Answers the commands' questions about a program through its GL name, user uniform list and
 * built-in uniforms, treating a null program as name 0, zero uniforms and nothing to apply; a
 * texture's name is always 0.
 */
#include "renderer/MaterialSeam.h"

#include "foundation/Mat4.h"
#include "renderer/GLProgram.h"
#include "renderer/Texture2D.h"

namespace kite {
namespace material {

uint32_t programName(const CommandProgram* program) {
  return program ? program->getProgram() : 0;
}

int uniformCount(const CommandProgram* program) {
  return program ? static_cast<int>(program->getUniforms().size()) : 0;
}

void apply(CommandProgram* program, const Mat4& modelView) {
  if (!program) return;
  program->use();
  program->setUniformsForBuiltins(modelView);
}

uint32_t textureName(const Texture2D* /*texture*/) {
  // Textures carry no GL name yet.
  return 0;
}

}  // namespace material
}  // namespace kite
