/*
 * Builds an emitter from a script block and fills it from the block's children. translate makes
 * and attaches the emitter through the shared part-section helper, then walks each child. An
 * attribute object whose class name is a dynamic-attribute keyword is translated and handed to its
 * setter, and other objects go to the type's translator, then to processNode. A property is tried
 * on the base's keyword tables first, then on the type translator, and otherwise it is reported as
 * unexpected. The tables map keyword slots to emitter setters through member-function pointers, so
 * one generic lookup serves every property kind.
 */
#include "particles-3d/PUEmitterTranslator.h"

#include <type_traits>

#include "particles-3d/PUDynamicAttribute.h"
#include "particles-3d/PUEmitter.h"
#include "particles-3d/PUEmitterManager.h"
#include "particles-3d/PUPartSection.h"
#include "particles-3d/PUParticleSystem3D.h"

namespace kite {

namespace {

// Keyword slots of the emitter block.
enum PUEmitterWord {
  // Each value indexes the shared token array, so a keyword matches only while these numbers line
  // up with that array.
  PU_EMITTER_VELOCITY = 15,
  PU_EMITTER_ENABLED = 29,
  PU_EMITTER_POSITION = 30,
  PU_EMITTER_KEEP_LOCAL = 31,
  PU_EMITTER_VISUAL_PARTICLE = 35,
  PU_EMITTER_EMITTER_PARTICLE = 36,
  PU_EMITTER_AFFECTOR_PARTICLE = 37,
  PU_EMITTER_TECHNIQUE_PARTICLE = 38,
  PU_EMITTER_SYSTEM_PARTICLE = 39,
  PU_EMITTER_DIRECTION = 86,
  PU_EMITTER_ORIENTATION = 87,
  PU_EMITTER_RANGE_START_ORIENTATION = 88,
  PU_EMITTER_RANGE_END_ORIENTATION = 89,
  PU_EMITTER_START_ORIENTATION_RANGE = 90,
  PU_EMITTER_END_ORIENTATION_RANGE = 91,
  PU_EMITTER_DURATION = 92,
  PU_EMITTER_REPEAT_DELAY = 93,
  PU_EMITTER_EMITS = 94,
  PU_EMITTER_ANGLE = 95,
  PU_EMITTER_EMISSION_RATE = 96,
  PU_EMITTER_TIME_TO_LIVE = 97,
  PU_EMITTER_MASS = 98,
  PU_EMITTER_START_TEXTURE_COORDS = 99,
  PU_EMITTER_END_TEXTURE_COORDS = 100,
  PU_EMITTER_START_TEXTURE_COORDS_RANGE = 101,
  PU_EMITTER_END_TEXTURE_COORDS_RANGE = 102,
  PU_EMITTER_TEXTURE_COORDS = 103,
  PU_EMITTER_START_COLOUR_RANGE = 104,
  PU_EMITTER_END_COLOUR_RANGE = 105,
  PU_EMITTER_COLOUR = 106,
  PU_EMITTER_ALL_PARTICLE_DIMENSIONS = 107,
  PU_EMITTER_PARTICLE_WIDTH = 108,
  PU_EMITTER_PARTICLE_HEIGHT = 109,
  PU_EMITTER_PARTICLE_DEPTH = 110,
  PU_EMITTER_AUTO_DIRECTION = 111,
  PU_EMITTER_FORCE_EMISSION = 112,
  PU_EMITTER_CAMERA_DEPENDENCY = 142,
  // Marks a row with no second spelling; puEmitterNameIs checks for it before indexing token, so
  // it is never used as an index.
  PU_EMITTER_NO_SLOT = -1,
};

// The attributes a block sets either from one number or from a nested
// attribute object of the same name, in lookup order.
struct PUEmitterDynRow {
  int slot;
  void (PUEmitter::*set)(PUDynamicAttribute*);
};
// Serves both forms: a nested object of this class name and a property carrying one number. Each
// slot appears once, so the first match is the only match.
const PUEmitterDynRow puEmitterDynRows[] = {
    {PU_EMITTER_EMISSION_RATE, &PUEmitter::setDynEmissionRate},
    {PU_EMITTER_TIME_TO_LIVE, &PUEmitter::setDynTotalTimeToLive},
    {PU_EMITTER_MASS, &PUEmitter::setDynParticleMass},
    {PU_EMITTER_VELOCITY, &PUEmitter::setDynVelocity},
    {PU_EMITTER_DURATION, &PUEmitter::setDynDuration},
    {PU_EMITTER_REPEAT_DELAY, &PUEmitter::setDynRepeatDelay},
    {PU_EMITTER_ANGLE, &PUEmitter::setDynAngle},
    {PU_EMITTER_ALL_PARTICLE_DIMENSIONS, &PUEmitter::setDynParticleAllDimensions},
    {PU_EMITTER_PARTICLE_WIDTH, &PUEmitter::setDynParticleWidth},
    {PU_EMITTER_PARTICLE_HEIGHT, &PUEmitter::setDynParticleHeight},
    {PU_EMITTER_PARTICLE_DEPTH, &PUEmitter::setDynParticleDepth},
};

const PUEmitterDynRow* puEmitterDynRow(const std::string& name) {
  for (const PUEmitterDynRow& row : puEmitterDynRows) {
    if (name == token[row.slot]) return &row;
  }
  return nullptr;
}

// A base property read as one value of type V and given to its setter.
template <typename V>
struct PUEmitterRow {
  int slot;
  // A second keyword accepted for the same setter; for example, both orientation-range spellings
  // reach setParticleOrientationRangeStart.
  int otherSlot;
  void (PUEmitter::*set)(V);
};

const PUEmitterRow<bool> puEmitterBoolRows[] = {
    {PU_EMITTER_ENABLED, PU_EMITTER_NO_SLOT, &PUEmitter::setEnabled},
    {PU_EMITTER_AUTO_DIRECTION, PU_EMITTER_NO_SLOT, &PUEmitter::setAutoDirection},
    {PU_EMITTER_KEEP_LOCAL, PU_EMITTER_NO_SLOT, &PUEmitter::setKeepLocal},
    {PU_EMITTER_FORCE_EMISSION, PU_EMITTER_NO_SLOT, &PUEmitter::setForceEmission},
};

const PUEmitterRow<const Vec3&> puEmitterVec3Rows[] = {
    {PU_EMITTER_POSITION, PU_EMITTER_NO_SLOT, &PUEmitter::setLocalPosition},
    {PU_EMITTER_DIRECTION, PU_EMITTER_NO_SLOT, &PUEmitter::setParticleDirection},
};

const PUEmitterRow<const Quaternion&> puEmitterQuaternionRows[] = {
    {PU_EMITTER_ORIENTATION, PU_EMITTER_NO_SLOT, &PUEmitter::setParticleOrientation},
    {PU_EMITTER_START_ORIENTATION_RANGE, PU_EMITTER_RANGE_START_ORIENTATION,
     &PUEmitter::setParticleOrientationRangeStart},
    {PU_EMITTER_END_ORIENTATION_RANGE, PU_EMITTER_RANGE_END_ORIENTATION, &PUEmitter::setParticleOrientationRangeEnd},
};

const PUEmitterRow<unsigned short> puEmitterCoordsRows[] = {
    {PU_EMITTER_START_TEXTURE_COORDS_RANGE, PU_EMITTER_START_TEXTURE_COORDS,
     &PUEmitter::setParticleTextureCoordsRangeStart},
    {PU_EMITTER_END_TEXTURE_COORDS_RANGE, PU_EMITTER_END_TEXTURE_COORDS, &PUEmitter::setParticleTextureCoordsRangeEnd},
    {PU_EMITTER_TEXTURE_COORDS, PU_EMITTER_NO_SLOT, &PUEmitter::setParticleTextureCoords},
};

const PUEmitterRow<const Vec4&> puEmitterColourRows[] = {
    {PU_EMITTER_START_COLOUR_RANGE, PU_EMITTER_NO_SLOT, &PUEmitter::setParticleColorRangeStart},
    {PU_EMITTER_END_COLOUR_RANGE, PU_EMITTER_NO_SLOT, &PUEmitter::setParticleColorRangeEnd},
    {PU_EMITTER_COLOUR, PU_EMITTER_NO_SLOT, &PUEmitter::setParticleColor},
};

bool puEmitterNameIs(const std::string& name, int slot, int otherSlot = PU_EMITTER_NO_SLOT) {
  return name == token[slot] || (otherSlot != PU_EMITTER_NO_SLOT && name == token[otherSlot]);
}

// Finds the row named name and applies it when read gives its value; false when no row is named so.
template <typename V, size_t N, typename Read>
bool puEmitterApplyRow(const PUEmitterRow<V> (&rows)[N], const std::string& name, PUEmitter* emitter, Read read) {
  for (const PUEmitterRow<V>& row : rows) {
    if (!puEmitterNameIs(name, row.slot, row.otherSlot)) continue;
    // std::decay_t strips const and reference, so for V = const Vec3& the local is a Vec3,
    // value-initialized before read fills it.
    std::decay_t<V> value{};
    if (read(&value)) (emitter->*row.set)(value);
    // A name match always returns true, even when read fails, so a bad value is consumed and never
    // reaches the type translator.
    return true;
  }
  return false;
}

}  // namespace

bool PUEmitterTranslator::translate(PUScriptCompiler* compiler, PUAbstractNode* node) {
  // Bundles the manager, its factory, the type and name setters and the technique's addEmitter, so
  // the shared helper can create, name and attach the emitter.
  const PUPartSection<PUEmitter, PUParticleSystem3D, PUEmitterManager> section{
      PUEmitterManager::Instance(), &PUEmitterManager::createEmitter, &PUEmitter::setEmitterType,
      &PUParticleSystem3D::addEmitter, &PUEmitter::setName};
  const PUPartStart<PUEmitter> start = puBeginPartSection(*this, node, section);
  // No emitter could be made or attached, so the children are not read.
  if (!start.part) return false;
  // Stored before the loop because translateBaseProperty works through _emitter rather than
  // through a parameter.
  _emitter = start.part;
  PUEmitter* emitter = _emitter;
  PUObjectAbstractNode* object = start.object;
  PUScriptTranslator* typeTranslator = start.typeTranslator;

  for (PUAbstractNode* child : object->children) {
    if (child->kind == ANT_OBJECT) {
      auto* childObject = static_cast<PUObjectAbstractNode*>(child);
      if (const PUEmitterDynRow* row = puEmitterDynRow(childObject->className)) {
        // A fresh translator per child leaves its result in child->context.
        PUDynamicAttributeTranslator dynTranslator;
        dynTranslator.translate(compiler, child);
        // If translation failed or produced another type, the cast gives null and the emitter
        // keeps its previous attribute.
        if (auto* dyn = dynamic_cast<PUDynamicAttribute*>(child->context)) {
          // Cleared before the hand-over so that only the emitter, whose setter takes ownership,
          // refers to the attribute.
          child->context = nullptr;
          (emitter->*row->set)(dyn);
        }
      } else if (childObject->className == token[PU_EMITTER_CAMERA_DEPENDENCY]) {
        // Accepted and not read.
      } else if (!typeTranslator->translateChildObject(compiler, child)) {
        // Reached only when the type translator declines the object.
        processNode(compiler, child);
      }
    } else if (child->kind == ANT_PROPERTY) {
      auto* prop = static_cast<PUPropertyAbstractNode*>(child);
      // The base is tried first, so a type translator cannot take over a base keyword.
      if (!translateBaseProperty(compiler, prop) && !typeTranslator->translateChildProperty(compiler, prop))
        errorUnexpectedProperty(compiler, prop);
    } else {
      // The child is neither an object nor a property.
      errorUnexpectedToken(compiler, child);
    }
  }
  return true;
}

bool PUEmitterTranslator::translateBaseProperty(PUScriptCompiler* compiler, PUPropertyAbstractNode* prop) {
  const std::string& name = prop->name;
  const PUAbstractNodeList& values = prop->values;
  // Each branch owns the property; a value that does not validate or read is skipped.
  if (const PUEmitterDynRow* row = puEmitterDynRow(name)) {
    // A single number becomes a fixed attribute; a value of 50 gives a PUDynamicAttributeFixed
    // holding 50, owned by the emitter once set.
    float value = 0.0f;
    if (passValidateProperty(compiler, prop, name, VAL_REAL) && getFloat(*values.front(), &value)) {
      auto* dyn = new PUDynamicAttributeFixed();
      dyn->setValue(value);
      (_emitter->*row->set)(dyn);
    }
    // Returned even when the value failed, so the name never falls through to the type translator.
    return true;
  }
  // Shared by the readers below so that each one validates against the same property and name.
  auto valid = [&](PUValueKind kind) { return passValidateProperty(compiler, prop, name, kind); };
  if (puEmitterApplyRow(puEmitterBoolRows, name, _emitter,
                        [&](bool* value) { return valid(VAL_BOOL) && getBoolean(*values.front(), value); }))
    return true;
  if (puEmitterApplyRow(puEmitterVec3Rows, name, _emitter, [&](Vec3* value) {
        return valid(VAL_VECTOR3) && getVector3(values.begin(), values.end(), value);
      }))
    return true;
  if (puEmitterApplyRow(puEmitterQuaternionRows, name, _emitter, [&](Quaternion* value) {
        return valid(VAL_QUATERNION) && getQuaternion(values.begin(), values.end(), value);
      }))
    return true;
  if (puEmitterApplyRow(puEmitterCoordsRows, name, _emitter, [&](unsigned short* value) {
        unsigned int read = 0;
        // The value is read as unsigned int and then narrowed, so anything above 65535 wraps
        // modulo 65536; for example, 65537 becomes 1.
        if (!valid(VAL_UINT) || !getUInt(*values.front(), &read)) return false;
        *value = static_cast<unsigned short>(read);
        return true;
      }))
    return true;
  // Three colour numbers pass the check but set nothing: only r g b a is read.
  if (puEmitterApplyRow(puEmitterColourRows, name, _emitter, [&](Vec4* value) {
        return valid(VAL_COLOURVALUE) && getVector4(values.begin(), values.end(), value);
      }))
    return true;
  if (puEmitterNameIs(name, PU_EMITTER_EMITS)) {
    // Needs exactly a type word and a name; any other shape is consumed and sets nothing.
    if (values.size() != 2 || values.front()->kind != ANT_ATOM) return true;
    std::string word;
    std::string emitsName;
    if (!getString(*values.front(), &word) || !getString(*values.back(), &emitsName)) return true;
    PUParticle3D::ParticleType type = _emitter->getEmitsType();
    if (puKeywordValue<PUParticle3D::ParticleType>(word,
                                                   {{PU_EMITTER_VISUAL_PARTICLE, PUParticle3D::VISUAL},
                                                    {PU_EMITTER_TECHNIQUE_PARTICLE, PUParticle3D::TECHNIQUE},
                                                    {PU_EMITTER_EMITTER_PARTICLE, PUParticle3D::EMITTER},
                                                    {PU_EMITTER_AFFECTOR_PARTICLE, PUParticle3D::AFFECTOR},
                                                    {PU_EMITTER_SYSTEM_PARTICLE, PUParticle3D::SYSTEM}},
                                                   &type))
      _emitter->setEmitsType(type);
    _emitter->setEmitsName(emitsName);
    return true;
  }
  // False lets translate offer the property to the type translator.
  return false;
}

}  // namespace kite
