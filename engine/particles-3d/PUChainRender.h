// What the renders drawing through a billboard chain share: the texture file,
// one chain per particle of the quota (cut to the vertex bound), the chain
// length, and the listening to the technique they draw.
#pragma once

#include <string>

#include "particles-3d/PUParticleSystem3D.h"
#include "particles-3d/PURender.h"

namespace kite {

class PUChainRender : public PURender, public PUListener {
 public:
  const std::string& getTextureFile() const { return _texFile; }
  size_t getMaxChainElements() const { return _maxChainElements; }
  // 0 is refused with a log line; acts at the next prepare.
  void setMaxChainElements(size_t maxChainElements);

 protected:
  explicit PUChainRender(const char* owner) : _owner(owner) {}

  // Listens to the script-driven technique and sets the chain count; null for another system.
  PUParticleSystem3D* attach();
  // Stops listening and clears the records' visual data, which the render is about to destroy.
  void detach();

  const char* _owner;
  std::string _texFile;
  size_t _quota = 0;  // chains, one per particle slot
  size_t _maxChainElements = 10;
};

}  // namespace kite
