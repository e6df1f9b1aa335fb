// What the commands need of a program and of a texture, in one place:
// the program a command draws with, its GL name and user uniforms, applying
// it with a model-view matrix, and a texture's GL name.
#pragma once

#include <cstdint>

namespace kite {

class GLProgram;
class Mat4;
class Texture2D;

// The per-use program values commands carry; the program itself for now.
using CommandProgram = GLProgram;

namespace material {

uint32_t programName(const CommandProgram* program);
// Values that belong to one use of the program (its user uniforms).
int uniformCount(const CommandProgram* program);
// Makes the program current and sets its built-in uniforms for the matrix.
void apply(CommandProgram* program, const Mat4& modelView);
// 0 for a null texture.
uint32_t textureName(const Texture2D* texture);

}  // namespace material
}  // namespace kite
