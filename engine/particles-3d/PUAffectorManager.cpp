/*
 * Keeps one process-wide table that maps each affector type name used in particle scripts to a
 * translator and a factory. The table is filled once in the constructor of the function-local
 * static returned by Instance. getTranslator and createAffector both look a name up through
 * findType, which scans the table in insertion order. Some entries have a translator but no
 * factory, so createAffector returns null for them while getTranslator still finds their
 * translator.
 */
#include "particles-3d/PUAffectorManager.h"

#include "particles-3d/PUAppearanceAffectors.h"
#include "particles-3d/PUColliders.h"
#include "particles-3d/PUFlockAffectors.h"
#include "particles-3d/PUForceAffectors.h"
#include "particles-3d/PUForceFieldAffector.h"

namespace kite {

namespace {

// Turns each type's static create() into a plain function pointer the table can store.
template <typename T>
PUAffector* puAffectorManagerMake() {
  return T::create();
}

}  // namespace

PUAffectorManager* PUAffectorManager::Instance() {
  // Built on the first call; the language makes that initialization thread-safe, and the manager
  // is destroyed at program exit.
  static PUAffectorManager manager;
  return &manager;
}

PUAffectorManager::PUAffectorManager() {
  // In lookup order.
  _types.push_back({"Align", std::make_unique<PUAlignAffectorTranslator>(), &puAffectorManagerMake<PUAlignAffector>});
  // These two entries have no factory: createAffector returns null for them, but their translators
  // can still be looked up.
  _types.push_back({"Dummy02", std::make_unique<PUBaseColliderTranslator>(), nullptr});
  _types.push_back({"Dummy01", std::make_unique<PUBaseForceAffectorTranslator>(), nullptr});
  _types.push_back({"BoxCollider", std::make_unique<PUBoxColliderTranslator>(), &puAffectorManagerMake<PUBoxCollider>});
  _types.push_back({"CollisionAvoidance", std::make_unique<PUCollisionAvoidanceAffectorTranslator>(),
                    &puAffectorManagerMake<PUCollisionAvoidanceAffector>});
  // The key is spelled "Colour"; a script that writes "Color" matches nothing.
  _types.push_back({"Colour", std::make_unique<PUColorAffectorTranslator>(), &puAffectorManagerMake<PUColorAffector>});
  _types.push_back({"FlockCentering", std::make_unique<PUFlockCenteringAffectorTranslator>(),
                    &puAffectorManagerMake<PUFlockCenteringAffector>});
  _types.push_back({"ForceField", std::make_unique<PUForceFieldAffectorTranslator>(),
                    &puAffectorManagerMake<PUForceFieldAffector>});
  _types.push_back({"GeometryRotator", std::make_unique<PUGeometryRotatorTranslator>(),
                    &puAffectorManagerMake<PUGeometryRotator>});
  _types.push_back({"Gravity", std::make_unique<PUGravityAffectorTranslator>(), &puAffectorManagerMake<PUGravityAffector>});
  _types.push_back({"InterParticleCollider", std::make_unique<PUInterParticleColliderTranslator>(),
                    &puAffectorManagerMake<PUParticle3DInterParticleCollider>});
  _types.push_back({"Jet", std::make_unique<PUJetAffectorTranslator>(), &puAffectorManagerMake<PUJetAffector>});
  _types.push_back({"Line", std::make_unique<PULineAffectorTranslator>(), &puAffectorManagerMake<PULineAffector>});
  _types.push_back({"LinearForce", std::make_unique<PULinearForceAffectorTranslator>(),
                    &puAffectorManagerMake<PULinearForceAffector>});
  _types.push_back({"ParticleFollower", std::make_unique<PUParticleFollowerTranslator>(),
                    &puAffectorManagerMake<PUParticleFollower>});
  _types.push_back({"PathFollower", std::make_unique<PUPathFollowerTranslator>(),
                    &puAffectorManagerMake<PUPathFollower>});
  _types.push_back({"PlaneCollider", std::make_unique<PUPlaneColliderTranslator>(),
                    &puAffectorManagerMake<PUPlaneCollider>});
  _types.push_back({"Randomiser", std::make_unique<PURandomiserTranslator>(), &puAffectorManagerMake<PURandomiser>});
  _types.push_back({"Scale", std::make_unique<PUScaleAffectorTranslator>(), &puAffectorManagerMake<PUScaleAffector>});
  _types.push_back({"ScaleVelocity", std::make_unique<PUScaleVelocityAffectorTranslator>(),
                    &puAffectorManagerMake<PUScaleVelocityAffector>});
  _types.push_back({"SineForce", std::make_unique<PUSineForceAffectorTranslator>(),
                    &puAffectorManagerMake<PUSineForceAffector>});
  _types.push_back({"SphereCollider", std::make_unique<PUSphereColliderTranslator>(),
                    &puAffectorManagerMake<PUSphereCollider>});
  _types.push_back({"TextureAnimator", std::make_unique<PUTextureAnimatorTranslator>(),
                    &puAffectorManagerMake<PUTextureAnimator>});
  _types.push_back({"TextureRotator", std::make_unique<PUTextureRotatorTranslator>(),
                    &puAffectorManagerMake<PUTextureRotator>});
  _types.push_back({"VelocityMatching", std::make_unique<PUVelocityMatchingAffectorTranslator>(),
                    &puAffectorManagerMake<PUVelocityMatchingAffector>});
  _types.push_back({"Vortex", std::make_unique<PUVortexAffectorTranslator>(), &puAffectorManagerMake<PUVortexAffector>});
}

PUAffectorManager::~PUAffectorManager() = default;

// A linear scan over the whole table; the returned pointer points into _types and stays valid only
// while the table is not changed.
const PUAffectorManager::Type* PUAffectorManager::findType(const std::string& type) const {
  for (const Type& entry : _types) {
    if (type == entry.name) return &entry;
  }
  return nullptr;
}

PUScriptTranslator* PUAffectorManager::getTranslator(const std::string& type) {
  const Type* entry = findType(type);
  // The manager keeps ownership of the translator through its unique_ptr, so callers must not
  // delete it.
  return entry ? entry->translator.get() : nullptr;
}

PUAffector* PUAffectorManager::createAffector(const std::string& type) {
  const Type* entry = findType(type);
  // Null for an unknown name and for an entry without a factory; otherwise it returns whatever
  // that type's create() returns.
  return entry && entry->create ? entry->create() : nullptr;
}

}  // namespace kite
