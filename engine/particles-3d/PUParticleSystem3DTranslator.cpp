/*
 * Reads a parsed particle script into particle systems. The system translator applies a named
 * top-level object to the system given to it by setParticleSystem3D, and the technique translator
 * creates a new system for each technique block and applies that block's properties to it. Both
 * store the system they fill in the object node's context, so blocks nested inside can find it as
 * their parent. A property is matched by comparing its name with an entry of token picked by a
 * PUSystemWord slot. A value that fails to validate or read is skipped, and the setting keeps its
 * previous value.
 */
#include "particles-3d/PUParticleSystem3DTranslator.h"

#include "foundation/Log.h"
#include "particles-3d/PUMaterialSystem.h"
#include "particles-3d/PUParticleSystem3D.h"

namespace kite {

namespace {

// Keyword slots of the system and technique properties.
enum PUSystemWord {
  // Each value is an index into token, and the name compared is the entry at that index, so a
  // wrong number makes a property match a different word.
  PU_WORD_MATERIAL = 26,
  PU_WORD_ENABLED = 29,
  PU_WORD_POSITION = 30,
  PU_WORD_KEEP_LOCAL = 31,
  PU_WORD_USE_ALIAS = 44,
  PU_WORD_SCALE = 54,
  PU_WORD_SCALE_VELOCITY = 55,
  PU_WORD_VISUAL_PARTICLE_QUOTA = 60,
  PU_WORD_EMITTED_EMITTER_QUOTA = 61,
  PU_WORD_EMITTED_AFFECTOR_QUOTA = 62,
  PU_WORD_EMITTED_TECHNIQUE_QUOTA = 63,
  PU_WORD_EMITTED_SYSTEM_QUOTA = 64,
  PU_WORD_LOD_INDEX = 65,
  PU_WORD_DEFAULT_PARTICLE_WIDTH = 66,
  PU_WORD_DEFAULT_PARTICLE_HEIGHT = 67,
  PU_WORD_DEFAULT_PARTICLE_DEPTH = 68,
  PU_WORD_SPATIAL_HASHING_CELL_DIMENSION = 69,
  PU_WORD_SPATIAL_HASHING_CELL_OVERLAP = 70,
  PU_WORD_SPATIAL_HASHTABLE_SIZE = 71,
  PU_WORD_SPATIAL_HASHING_UPDATE_INTERVAL = 72,
  PU_WORD_MAX_VELOCITY = 73,
};

// Exact string equality on the name only; the value is validated separately by each branch.
bool puSystemWordIs(const PUPropertyAbstractNode* prop, int slot) { return prop->name == token[slot]; }

// Technique properties that are accepted without being read.
bool puSystemWordIsIgnored(const PUPropertyAbstractNode* prop) {
  // The emitted system quota is ignored here because techniques take their emitted system quota
  // from the emitted technique quota word instead.
  static const int slots[] = {PU_WORD_EMITTED_AFFECTOR_QUOTA, PU_WORD_EMITTED_SYSTEM_QUOTA, PU_WORD_LOD_INDEX,
                              PU_WORD_SPATIAL_HASHING_CELL_DIMENSION, PU_WORD_SPATIAL_HASHING_CELL_OVERLAP,
                              PU_WORD_SPATIAL_HASHTABLE_SIZE, PU_WORD_SPATIAL_HASHING_UPDATE_INTERVAL,
                              PU_WORD_USE_ALIAS};
  for (int slot : slots) {
    if (puSystemWordIs(prop, slot)) return true;
  }
  return false;
}

}  // namespace

bool PUParticleSystem3DTranslator::translate(PUScriptCompiler* compiler, PUAbstractNode* node) {
  // Nothing is changed when the node is not an object or no system has been set.
  if (node->kind != ANT_OBJECT || !_system) return false;
  auto* object = static_cast<PUObjectAbstractNode*>(node);
  if (object->name.empty()) {
    log("PUParticleSystem3DTranslator: a system block without a name applies nothing");
    return false;
  }
  // The context is set before the children are translated, so nested technique blocks find this
  // system through their parent's context.
  object->context = _system;
  _system->setName(object->name);

  // Only scale, scale velocity and keep-local are read here; any other property is passed over
  // without an error.
  translateChildren(compiler, object, [&](PUPropertyAbstractNode* prop) {
    if (puSystemWordIs(prop, PU_WORD_SCALE)) {
      Vec3 scale;
      if (passValidateProperty(compiler, prop, token[PU_WORD_SCALE], VAL_VECTOR3) &&
          getVector3(prop->values.begin(), prop->values.end(), &scale)) {
        // Scale is applied only when all three components read, so a short vector leaves every
        // axis as it was.
        _system->setScaleX(scale.x);
        _system->setScaleY(scale.y);
        _system->setScaleZ(scale.z);
      }
    } else if (puSystemWordIs(prop, PU_WORD_SCALE_VELOCITY)) {
      float value = 0.0f;
      if (passValidateProperty(compiler, prop, token[PU_WORD_SCALE_VELOCITY], VAL_REAL) &&
          getFloat(*prop->values.front(), &value))
        _system->setParticleSystemScaleVelocity(value);
    } else if (puSystemWordIs(prop, PU_WORD_KEEP_LOCAL)) {
      bool value = false;
      if (passValidateProperty(compiler, prop, token[PU_WORD_KEEP_LOCAL], VAL_BOOL) &&
          getBoolean(*prop->values.front(), &value))
        _system->setKeepLocal(value);
    }
  });
  return true;
}

bool PUTechniqueTranslator::translate(PUScriptCompiler* compiler, PUAbstractNode* node) {
  auto* object = static_cast<PUObjectAbstractNode*>(node);
  // The technique is created even when there is no enclosing system; it then joins no node tree.
  _system = PUParticleSystem3D::create();
  // The parent's built object may be of another kind when a script nests blocks oddly.
  auto* parent = object->parent ? dynamic_cast<PUParticleSystem3D*>(object->parent->context) : nullptr;
  // The technique is attached before its properties are read, so it is already a child when its
  // setters run.
  if (parent) parent->addChild(_system);
  _system->setName(object->name);
  object->context = _system;

  translateChildren(compiler, object, [&](PUPropertyAbstractNode* prop) {
    // Both helpers validate before reading, and a setter runs only when both steps succeed.
    auto real = [&](int slot, float* value) {
      return passValidateProperty(compiler, prop, token[slot], VAL_REAL) && getFloat(*prop->values.front(), value);
    };
    auto quota = [&](int slot, unsigned int* value) {
      return passValidateProperty(compiler, prop, token[slot], VAL_UINT) && getUInt(*prop->values.front(), value);
    };
    // These scratch values are fresh for each property, because the lambda runs once per property.
    bool flag = false;
    float number = 0.0f;
    unsigned int count = 0;
    if (puSystemWordIs(prop, PU_WORD_ENABLED)) {
      if (passValidateProperty(compiler, prop, token[PU_WORD_ENABLED], VAL_BOOL) &&
          getBoolean(*prop->values.front(), &flag))
        _system->setEnabled(flag);
    } else if (puSystemWordIs(prop, PU_WORD_POSITION)) {
      Vec3 position;
      if (passValidateProperty(compiler, prop, token[PU_WORD_POSITION], VAL_VECTOR3) &&
          getVector3(prop->values.begin(), prop->values.end(), &position))
        _system->setPosition3D(position);
    } else if (puSystemWordIs(prop, PU_WORD_KEEP_LOCAL)) {
      if (passValidateProperty(compiler, prop, token[PU_WORD_KEEP_LOCAL], VAL_BOOL) &&
          getBoolean(*prop->values.front(), &flag))
        _system->setKeepLocal(flag);
    } else if (puSystemWordIs(prop, PU_WORD_VISUAL_PARTICLE_QUOTA)) {
      if (quota(PU_WORD_VISUAL_PARTICLE_QUOTA, &count)) _system->setParticleQuota(count);
    } else if (puSystemWordIs(prop, PU_WORD_EMITTED_EMITTER_QUOTA)) {
      // The setter clamps values above MAX_EMITTED_EMITTER_QUOTA, for example 5000 is stored as
      // 1024.
      if (quota(PU_WORD_EMITTED_EMITTER_QUOTA, &count)) _system->setEmittedEmitterQuota(count);
    } else if (puSystemWordIs(prop, PU_WORD_EMITTED_TECHNIQUE_QUOTA)) {
      // The technique's emitted system quota comes from this word and is clamped at
      // MAX_EMITTED_SYSTEM_QUOTA.
      if (quota(PU_WORD_EMITTED_TECHNIQUE_QUOTA, &count)) _system->setEmittedSystemQuota(count);
    } else if (puSystemWordIs(prop, PU_WORD_MATERIAL)) {
      std::string name;
      if (passValidateProperty(compiler, prop, token[PU_WORD_MATERIAL], VAL_STRING) &&
          getString(*prop->values.front(), &name)) {
        _system->setMaterialName(name);
        // The blend is copied only when the material is already in the cache; otherwise only the
        // name is kept.
        if (PUMaterial* material = PUMaterialCache::Instance()->getMaterial(name))
          _system->setBlendFunc(material->sceneBlend);
      }
    } else if (puSystemWordIs(prop, PU_WORD_DEFAULT_PARTICLE_WIDTH)) {
      if (real(PU_WORD_DEFAULT_PARTICLE_WIDTH, &number)) _system->setDefaultWidth(number);
    } else if (puSystemWordIs(prop, PU_WORD_DEFAULT_PARTICLE_HEIGHT)) {
      if (real(PU_WORD_DEFAULT_PARTICLE_HEIGHT, &number)) _system->setDefaultHeight(number);
    } else if (puSystemWordIs(prop, PU_WORD_DEFAULT_PARTICLE_DEPTH)) {
      if (real(PU_WORD_DEFAULT_PARTICLE_DEPTH, &number)) _system->setDefaultDepth(number);
    } else if (puSystemWordIs(prop, PU_WORD_MAX_VELOCITY)) {
      if (real(PU_WORD_MAX_VELOCITY, &number)) _system->setMaxVelocity(number);
    } else if (puSystemWordIsIgnored(prop)) {
      // Accepted and not read.
    } else {
      // An unknown word is reported to the compiler, but the block is still accepted.
      errorUnexpectedProperty(compiler, prop);
    }
  });
  // Returns true even when some properties failed or were unexpected.
  return true;
}

}  // namespace kite
