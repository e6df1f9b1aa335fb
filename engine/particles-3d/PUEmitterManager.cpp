/*
 * Keeps one process-wide table of emitter types, each pairing a type name with its script
 * translator and a factory function. getTranslator and createEmitter both go through findType,
 * which scans the table in order and compares names exactly. A name missing from the table yields
 * null from either call.
 */
#include "particles-3d/PUEmitterManager.h"

#include "particles-3d/PUDataEmitters.h"
#include "particles-3d/PUShapeEmitters.h"

namespace kite {

namespace {

// One instantiation per emitter type turns T::create into a plain function pointer, so every table
// row can hold the same factory type.
template <typename T>
PUEmitter* puEmitterManagerMake() {
  return T::create();
}

}  // namespace

PUEmitterManager* PUEmitterManager::Instance() {
  // A function-local static is built on the first call and destroyed at program exit, so every
  // caller shares the same table.
  static PUEmitterManager manager;
  return &manager;
}

PUEmitterManager::PUEmitterManager() {
  // In lookup order; the types still to come join here.
  _types.push_back({"Box", std::make_unique<KTPUBoxEmitterTranslator>(), &puEmitterManagerMake<KTPUBoxEmitter>});
  _types.push_back({"Circle", std::make_unique<PUCircleEmitterTranslator>(), &puEmitterManagerMake<PUCircleEmitter>});
  _types.push_back({"Line", std::make_unique<PULineEmitterTranslator>(), &puEmitterManagerMake<PULineEmitter>});
  _types.push_back({"MeshSurface", std::make_unique<PUMeshSurfaceEmitterTranslator>(),
                    &puEmitterManagerMake<PUMeshSurfaceEmitter>});
  _types.push_back({"Point", std::make_unique<PUPointEmitterTranslator>(), &puEmitterManagerMake<PUPointEmitter>});
  _types.push_back({"Position", std::make_unique<PUPositionEmitterTranslator>(),
                    &puEmitterManagerMake<PUPositionEmitter>});
  _types.push_back({"Slave", std::make_unique<PUSlaveEmitterTranslator>(), &puEmitterManagerMake<PUSlaveEmitter>});
  _types.push_back({"SphereSurface", std::make_unique<PUSphereSurfaceEmitterTranslator>(),
                    &puEmitterManagerMake<PUSphereSurfaceEmitter>});
}

PUEmitterManager::~PUEmitterManager() = default;

const PUEmitterManager::Type* PUEmitterManager::findType(const std::string& type) const {
  // A linear scan where the first match wins: if a name were added twice, the later row could
  // never be found.
  for (const Type& entry : _types) {
    if (type == entry.name) return &entry;
  }
  return nullptr;
}

PUScriptTranslator* PUEmitterManager::getTranslator(const std::string& type) {
  const Type* entry = findType(type);
  return entry ? entry->translator.get() : nullptr;
}

PUEmitter* PUEmitterManager::createEmitter(const std::string& type) {
  const Type* entry = findType(type);
  // Returns whatever T::create returns for the matched row; no retain happens here.
  return entry ? entry->create() : nullptr;
}

}  // namespace kite
