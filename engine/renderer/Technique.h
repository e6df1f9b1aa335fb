// One way of drawing a material: its passes in drawing order.
#pragma once

#include <string>

#include "foundation/Vector.h"
#include "renderer/Pass.h"
#include "renderer/RenderState.h"

namespace kite {

class GLProgramState;
class Material;

// A RenderState with an ordered list of passes; outside subclasses, instances come from create,
// createWithGLProgramState or clone, since the constructor and destructor are protected.
class Technique : public RenderState {
 public:
  static Technique* create(Material* parent);
  static Technique* createWithGLProgramState(Material* parent, GLProgramState* state);

  // Null passes are dropped, so getPassCount counts only the passes actually stored.
  void addPass(Pass* pass);
  void setName(const std::string& name) { _name = name; }
  const Vector<Pass*>& getPasses() const { return _passes; }
  ssize_t getPassCount() const { return _passes.size(); }
  Pass* getPassByIndex(ssize_t index) const { return _passes.at(index); }
  Technique* clone() const;

 protected:
  Technique() = default;
  ~Technique() override;

  Vector<Pass*> _passes;
};

}  // namespace kite
