// Ties one mesh part's vertex layout to one program state's attributes and
// binds both buffers and every attribute pointer in one step (through a
// vertex array object where the GL has them). One binding per pair is kept.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "foundation/Ref.h"
#include "renderer/GLProgramState.h"

namespace kite {

class MeshVertexSource;

class VertexAttribBinding : public Ref {
 public:
  // The live binding of this very pair, else a new one.
  static VertexAttribBinding* create(MeshVertexSource* source, GLProgramState* glProgramState);

  void bind();
  void unbind();
  uint32_t getVertexAttribsFlags() const { return _vertexAttribsFlags; }
  // Sets the pointer of the program's attribute of that name; unknown names do nothing.
  void setVertexAttribPointer(const std::string& name, int32_t size, uint32_t type,
                              bool normalized, int32_t stride, void* pointer);
  uint32_t getVAO() const { return _handle; }

  // Program attribute names by the mesh attribute kind (0 position … 8 blend index).
  static const char* attributeName(int kind);

 protected:
  VertexAttribBinding() = default;
  ~VertexAttribBinding() override;
  bool init(MeshVertexSource* source, GLProgramState* glProgramState);
  void parseAttributes();

  uint32_t _handle = 0;
  MeshVertexSource* _source = nullptr;    // retained
  GLProgramState* _glProgramState = nullptr;  // retained
  std::unordered_map<std::string, VertexAttribValue> _attributes;
  uint32_t _vertexAttribsFlags = 0;
};

}  // namespace kite
