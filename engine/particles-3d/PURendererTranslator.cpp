/*
 * Builds a particle technique's render from a parsed renderer block of a script. translate first
 * checks that the block's parent object carries a technique, then looks up the technique's
 * material to form a texture path and creates the render named by the block's name. It then walks
 * the block's property children. Ribbon-trail and beam properties go to the helpers in the
 * anonymous namespace, and billboard properties are matched against keyword tokens here. Finally
 * the material's depth and blend settings are copied onto the render, which is handed to the
 * technique and stored as the block's context.
 */
#include "particles-3d/PURendererTranslator.h"

#include "particles-3d/PUBeamRender.h"
#include "particles-3d/PUMaterialSystem.h"
#include "particles-3d/PUParticle3DBoxRender.h"
#include "particles-3d/PUParticle3DModelRender.h"
#include "particles-3d/PUParticle3DQuadRender.h"
#include "particles-3d/PUParticleSystem3D.h"
#include "particles-3d/PUPropertyReader.h"
#include "particles-3d/PURibbonTrailRender.h"
#include "particles-3d/PUSphereRender.h"

namespace kite {

namespace {

// Keyword slots of the billboard properties and their values.
enum PURendererWord {
  // Slots into the token table: each property name or value word is compared with token[slot], so
  // these values must line up with that table's entries.
  PU_RENDERER_TEXTURE_COORDS_ROWS = 78,
  PU_RENDERER_TEXTURE_COORDS_COLUMNS = 80,
  PU_RENDERER_BILLBOARD_TYPE = 152,
  PU_RENDERER_BILLBOARD_ORIGIN = 153,
  PU_RENDERER_BILLBOARD_ROTATION_TYPE = 154,
  PU_RENDERER_COMMON_DIRECTION = 155,
  PU_RENDERER_COMMON_UP_VECTOR = 156,
  PU_RENDERER_POINT = 40,
  PU_RENDERER_ORIENTED_COMMON = 159,
  PU_RENDERER_ORIENTED_SELF = 160,
  PU_RENDERER_ORIENTED_SHAPE = 161,
  PU_RENDERER_PERPENDICULAR_COMMON = 162,
  PU_RENDERER_PERPENDICULAR_SELF = 163,
  PU_RENDERER_TOP_LEFT = 164,
  PU_RENDERER_TOP_CENTER = 165,
  PU_RENDERER_TOP_RIGHT = 166,
  PU_RENDERER_CENTER_LEFT = 167,
  PU_RENDERER_CENTER_RIGHT = 168,
  PU_RENDERER_CENTER = 169,
  PU_RENDERER_BOTTOM_LEFT = 170,
  PU_RENDERER_BOTTOM_CENTER = 171,
  PU_RENDERER_BOTTOM_RIGHT = 172,
  PU_RENDERER_VERTEX = 41,
  PU_RENDERER_TEXCOORD = 173,
};

// Compared with the block's name; only this kind also keeps a billboard pointer for the keyword
// properties handled in translate.
const char* const PU_RENDERER_BILLBOARD = "Billboard";

// The folder of the textures: beside the script's folder when the path has one above it.
std::string puRendererTextureFolder(const std::string& scriptPath) {
  // Two slashes are needed. For "scripts/fx/a.pu" the last is at 10 and the one before it at 7,
  // giving "scripts/textures/". A path with no slash, one whose only slash is at the start, or one
  // with a single slash such as "fx/a.pu" falls back to "textures/".
  const size_t last = scriptPath.rfind('/');
  if (last == std::string::npos || last == 0) return "textures/";
  const size_t secondLast = scriptPath.rfind('/', last - 1);
  if (secondLast == std::string::npos) return "textures/";
  return scriptPath.substr(0, secondLast + 1) + "textures/";
}

// The model file of a mesh name: its extension becomes "k3b" (added when it has none).
std::string puRendererModelFile(const std::string& meshName) {
  // Only the text after the last dot is replaced: "ship.mesh" becomes "ship.k3b", and "ship"
  // becomes "ship.k3b".
  const size_t dot = meshName.rfind('.');
  return dot == std::string::npos ? meshName + ".k3b" : meshName.substr(0, dot + 1) + "k3b";
}

// The ribbon trail's properties; false when the property is none of them.
bool puRendererTrailProperty(const PUPropertyReader& read, PURibbonTrailRender* trail) {
  // Each trail property is accepted under its plain name or its prefixed name; for row properties
  // the result of puPropertyRow is passed back.
  if (read.nameIs("use_vertex_colours", "ribbontrail_vertex_colours"))
    return puPropertyRow(read, trail, &PURibbonTrailRender::setUseVertexColors);
  if (read.nameIs("max_elements", "ribbontrail_max_elements")) {
    // A value that fails to read leaves the element count unchanged, yet the name still counts as
    // handled.
    unsigned int count = 0;
    if (read.read(&count)) trail->setMaxChainElements(count);
    return true;
  }
  if (read.nameIs("ribbontrail_length")) return puPropertyRow(read, trail, &PURibbonTrailRender::setTrailLength);
  if (read.nameIs("ribbontrail_width")) return puPropertyRow(read, trail, &PURibbonTrailRender::setTrailWidth);
  if (read.nameIs("random_initial_colour", "ribbontrail_random_initial_colour"))
    return puPropertyRow(read, trail, &PURibbonTrailRender::setRandomInitialColor);
  if (read.nameIs("initial_colour", "ribbontrail_initial_colour"))
    return puPropertyRow(read, trail, &PURibbonTrailRender::setInitialColor);
  if (read.nameIs("colour_change", "ribbontrail_colour_change"))
    return puPropertyRow(read, trail, &PURibbonTrailRender::setColorChange);
  return false;
}

// The beam's properties; false when the property is none of them.
bool puRendererBeamProperty(const PUPropertyReader& read, PUBeamRender* beam) {
  if (read.nameIs("update_interval", "beam_update_interval"))
    return puPropertyRow(read, beam, &PUBeamRender::setUpdateInterval);
  if (read.nameIs("beam_deviation")) return puPropertyRow(read, beam, &PUBeamRender::setDeviation);
  // One count serves both unsigned properties below; it is only read after a name has matched.
  unsigned int count = 0;
  if (read.nameIs("number_of_segments", "beam_number_segments")) {
    if (read.read(&count)) beam->setNumberOfSegments(count);
    return true;
  }
  if (read.nameIs("max_elements", "beam_max_elements")) {
    if (read.read(&count)) beam->setMaxChainElements(count);
    return true;
  }
  if (read.nameIs("beam_jump_segments")) return puPropertyRow(read, beam, &PUBeamRender::setJump);
  if (read.nameIs("use_vertex_colours", "beam_vertex_colours"))
    return puPropertyRow(read, beam, &PUBeamRender::setUseVertexColours);
  // A word other than tcd_u or tcd_v leaves the direction unchanged, and the property is still
  // reported as handled.
  if (read.nameIs("beam_texcoord_direction")) {
    std::string word;
    if (read.read(&word)) {
      if (word == "tcd_u") beam->setTexCoordDirection(PUBillboardChain::TCD_U);
      if (word == "tcd_v") beam->setTexCoordDirection(PUBillboardChain::TCD_V);
    }
    return true;
  }
  return false;
}

}  // namespace

bool PURendererTranslator::translate(PUScriptCompiler* compiler, PUAbstractNode* node) {
  // Cleared first so getRender reports null whenever this call builds nothing, including the early
  // returns.
  _render = nullptr;
  if (!node || node->kind != ANT_OBJECT) return false;
  auto* object = static_cast<PUObjectAbstractNode*>(node);
  // Only a block whose parent object's context is a particle technique can be built. Anything else
  // gets a null context and a true result, so the block is passed over.
  auto* technique = object->parent ? dynamic_cast<PUParticleSystem3D*>(object->parent->context) : nullptr;
  if (!technique) {
    object->context = nullptr;
    return true;
  }
  // Without a material the texture path stays empty and no depth or blend settings are copied at
  // the end.
  PUMaterial* material = PUMaterialCache::Instance()->getMaterial(technique->getMaterialName());
  const std::string texturePath =
      material ? puRendererTextureFolder(object->sourceName) + material->textureName : std::string();

  PUParticle3DQuadRender* billboard = nullptr;
  const std::string& kind = object->name;
  // An unknown kind leaves _render null. An Entity block gets its render only from a mesh_name
  // property in the loop below.
  if (kind == PU_RENDERER_BILLBOARD) {
    _render = billboard = PUParticle3DQuadRender::create(texturePath);
  } else if (kind == "Box") {
    _render = PUParticle3DBoxRender::create(texturePath);
  } else if (kind == "Sphere") {
    _render = PUSphereRender::create(texturePath);
  } else if (kind == "Beam") {
    _render = PUBeamRender::create(texturePath);
  } else if (kind == "RibbonTrail") {
    _render = PURibbonTrailRender::create(texturePath);
  }
  // At most one of these is non-null, so each property is offered only to the helper that matches
  // the render's kind.
  auto* beam = dynamic_cast<PUBeamRender*>(_render);
  auto* trail = dynamic_cast<PURibbonTrailRender*>(_render);

  for (PUAbstractNode* child : object->children) {
    if (child->kind != ANT_PROPERTY) continue;
    auto* prop = static_cast<PUPropertyAbstractNode*>(child);
    const PUPropertyReader reader(*this, compiler, prop);
    // The mesh name becomes a model file as in puRendererModelFile. The property is consumed
    // whether or not it reads, and it is never offered to the other handlers.
    if (kind == "Entity" && reader.nameIs("mesh_name")) {
      std::string meshName;
      // The last one wins.
      if (reader.read(&meshName)) _render = PUParticle3DModelRender::create(puRendererModelFile(meshName), texturePath);
      continue;
    }
    if (trail) puRendererTrailProperty(reader, trail);
    if (beam) puRendererBeamProperty(reader, beam);
    // The rest applies only to Billboard blocks; for other kinds any property left over is
    // ignored.
    if (!billboard) continue;
    const std::string& name = prop->name;
    std::string word;
    // Each reader first has passValidateProperty check the value type, and only then converts the
    // front value (or the whole value list for a vector). A failed read therefore leaves the
    // setting alone.
    auto readWord = [&]() {
      return passValidateProperty(compiler, prop, name, VAL_STRING) && getString(*prop->values.front(), &word);
    };
    Vec3 vector;
    auto readVector = [&]() {
      return passValidateProperty(compiler, prop, name, VAL_VECTOR3) &&
             getVector3(prop->values.begin(), prop->values.end(), &vector);
    };
    unsigned int count = 0;
    auto readCount = [&]() {
      return passValidateProperty(compiler, prop, name, VAL_UINT) && getUInt(*prop->values.front(), &count);
    };
    // Property names are compared with keyword token text; a name that matches none of these
    // branches is ignored.
    if (name == token[PU_RENDERER_BILLBOARD_TYPE]) {
      PUParticle3DQuadRender::Type type;
      // The word is mapped through the slot-to-value pairs; a word that matches no pair leaves the
      // billboard type unchanged.
      if (readWord() && puKeywordValue<PUParticle3DQuadRender::Type>(
                            word,
                            {{PU_RENDERER_POINT, PUParticle3DQuadRender::POINT},
                             {PU_RENDERER_ORIENTED_COMMON, PUParticle3DQuadRender::ORIENTED_COMMON},
                             {PU_RENDERER_ORIENTED_SELF, PUParticle3DQuadRender::ORIENTED_SELF},
                             {PU_RENDERER_ORIENTED_SHAPE, PUParticle3DQuadRender::ORIENTED_SHAPE},
                             {PU_RENDERER_PERPENDICULAR_COMMON, PUParticle3DQuadRender::PERPENDICULAR_COMMON},
                             {PU_RENDERER_PERPENDICULAR_SELF, PUParticle3DQuadRender::PERPENDICULAR_SELF}},
                            &type))
        billboard->setType(type);
    } else if (name == token[PU_RENDERER_BILLBOARD_ORIGIN]) {
      PUParticle3DQuadRender::Origin origin;
      if (readWord() && puKeywordValue<PUParticle3DQuadRender::Origin>(
                            word,
                            {{PU_RENDERER_TOP_LEFT, PUParticle3DQuadRender::TOP_LEFT},
                             {PU_RENDERER_TOP_CENTER, PUParticle3DQuadRender::TOP_CENTER},
                             {PU_RENDERER_TOP_RIGHT, PUParticle3DQuadRender::TOP_RIGHT},
                             {PU_RENDERER_CENTER_LEFT, PUParticle3DQuadRender::CENTER_LEFT},
                             {PU_RENDERER_CENTER, PUParticle3DQuadRender::CENTER},
                             {PU_RENDERER_CENTER_RIGHT, PUParticle3DQuadRender::CENTER_RIGHT},
                             {PU_RENDERER_BOTTOM_LEFT, PUParticle3DQuadRender::BOTTOM_LEFT},
                             {PU_RENDERER_BOTTOM_CENTER, PUParticle3DQuadRender::BOTTOM_CENTER},
                             {PU_RENDERER_BOTTOM_RIGHT, PUParticle3DQuadRender::BOTTOM_RIGHT}},
                            &origin))
        billboard->setOrigin(origin);
    } else if (name == token[PU_RENDERER_BILLBOARD_ROTATION_TYPE]) {
      PUParticle3DQuadRender::RotateType rotate;
      if (readWord() && puKeywordValue<PUParticle3DQuadRender::RotateType>(
                            word,
                            {{PU_RENDERER_VERTEX, PUParticle3DQuadRender::VERTEX},
                             {PU_RENDERER_TEXCOORD, PUParticle3DQuadRender::TEXCOORD}},
                            &rotate))
        billboard->setRotateType(rotate);
    } else if (name == token[PU_RENDERER_COMMON_DIRECTION]) {
      if (readVector()) billboard->setCommonDirection(vector);
    } else if (name == token[PU_RENDERER_COMMON_UP_VECTOR]) {
      if (readVector()) billboard->setCommonUpVector(vector);
    } else if (name == token[PU_RENDERER_TEXTURE_COORDS_ROWS]) {
      // The setter takes an unsigned short, so the conversion keeps the count modulo 65536.
      if (readCount()) billboard->setTextureCoordsRows(static_cast<unsigned short>(count));
    } else if (name == token[PU_RENDERER_TEXTURE_COORDS_COLUMNS]) {
      if (readCount()) billboard->setTextureCoordsColumns(static_cast<unsigned short>(count));
    }
  }

  // Material settings are applied only when both a render and a material exist; setRenderType
  // receives the block's kind name.
  if (_render) {
    if (material) {
      _render->setDepthTest(material->depthCheck);
      _render->setDepthWrite(material->depthWriting);
      _render->setBlendFunc(material->sceneBlend);
      _render->setRenderType(object->name);
    }
    technique->setRender(_render);
  }
  // Stored even when null, so the block's context always reflects what this call produced.
  object->context = _render;
  return true;
}

}  // namespace kite
