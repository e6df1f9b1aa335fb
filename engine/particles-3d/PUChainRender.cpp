/*
 * Binds a chain render to a script-driven technique and guards its chain length setting. attach
 * registers the render as a listener and takes one chain per particle of the quota, cut so that
 * chains × max(length, 20) fits in MAX_ELEMENT_SLOTS; detach expects the system attach accepted,
 * stops listening and clears visual data.
 */
#include "particles-3d/PUChainRender.h"

#include <algorithm>

#include "foundation/Log.h"
#include "particles-3d/PUBillboardChain.h"
#include "particles-3d/PURenderPools.h"

namespace kite {

void PUChainRender::setMaxChainElements(size_t maxChainElements) {
  if (maxChainElements == 0) {
    log("%s: 0 chain elements refused; keeping %zu", _owner, _maxChainElements);
    return;
  }
  _maxChainElements = maxChainElements;
}

PUParticleSystem3D* PUChainRender::attach() {
  auto* system = dynamic_cast<PUParticleSystem3D*>(_particleSystem);
  if (!system) return nullptr;
  system->addListener(this);
  _quota = system->getParticleQuota();
  // The chain is made 20 long before it takes its own length; particles past the bound get none.
  const size_t longest = std::max<size_t>(_maxChainElements, 20);
  // Dividing the bound rather than multiplying the quota cannot overflow; e.g. a chain length of
  // 30 caps the quota at MAX_ELEMENT_SLOTS / 30.
  if (_quota > PUBillboardChain::MAX_ELEMENT_SLOTS / longest) {
    _quota = PUBillboardChain::MAX_ELEMENT_SLOTS / longest;
    log("%s: %u chains of %zu elements exceed the vertex bound; %zu particles get one", _owner,
        system->getParticleQuota(), _maxChainElements, _quota);
  }
  return system;
}

void PUChainRender::detach() {
  auto* system = static_cast<PUParticleSystem3D*>(_particleSystem);
  system->removeListener(this);
  puForgetVisualData(system);
}

}  // namespace kite
