/*
 * StateBlock records GL render settings, each with a bit that is set while the setting differs
 * from its default: blending on, ONE/ZERO, culling off on the back side, CCW winding, depth test
 * on, depth write off, and LESS. A single shared block, _defaultState, mirrors what GL currently
 * holds, so a block binds by issuing calls only where its flagged values differ from the mirror.
 * restore returns GL to the defaults for mirror bits that nobody is about to set. RenderState
 * chains these blocks through parents and binds from the topmost ancestor down to itself. Nothing
 * reaches GL until initialize has created the mirror.
 */
#include "renderer/RenderState.h"

#include <algorithm>
#include <cctype>

#include "platform/GL.h"
#include "renderer/GLStateCache.h"
#include "renderer/Texture2D.h"

namespace kite {

// Stays null until initialize. While it is null, bindNoRestore and restore return at once.
RenderState::StateBlock* RenderState::StateBlock::_defaultState = nullptr;

namespace {

std::string upper(std::string text) {
  // Each char goes through unsigned char, because toupper of a negative char is undefined.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

void enableCap(GLenum cap, bool on) {
  if (on) {
    glEnable(cap);
  } else {
    glDisable(cap);
  }
}

}  // namespace

// Names are matched case-insensitively, so "src_alpha" gives BLEND_SRC_ALPHA.
RenderState::Blend parseBlend(const std::string& value) {
  static const struct {
    const char* name;
    RenderState::Blend blend;
  } kBlends[] = {
      {"ZERO", RenderState::BLEND_ZERO},
      {"ONE", RenderState::BLEND_ONE},
      {"SRC_COLOR", RenderState::BLEND_SRC_COLOR},
      {"ONE_MINUS_SRC_COLOR", RenderState::BLEND_ONE_MINUS_SRC_COLOR},
      {"DST_COLOR", RenderState::BLEND_DST_COLOR},
      {"ONE_MINUS_DST_COLOR", RenderState::BLEND_ONE_MINUS_DST_COLOR},
      {"SRC_ALPHA", RenderState::BLEND_SRC_ALPHA},
      {"ONE_MINUS_SRC_ALPHA", RenderState::BLEND_ONE_MINUS_SRC_ALPHA},
      {"DST_ALPHA", RenderState::BLEND_DST_ALPHA},
      {"ONE_MINUS_DST_ALPHA", RenderState::BLEND_ONE_MINUS_DST_ALPHA},
      {"CONSTANT_ALPHA", RenderState::BLEND_CONSTANT_ALPHA},
      {"ONE_MINUS_CONSTANT_ALPHA", RenderState::BLEND_ONE_MINUS_CONSTANT_ALPHA},
      {"SRC_ALPHA_SATURATE", RenderState::BLEND_SRC_ALPHA_SATURATE},
  };
  const std::string key = upper(value);
  for (const auto& entry : kBlends) {
    if (key == entry.name) return entry.blend;
  }
  // An unknown name falls back to ONE.
  return RenderState::BLEND_ONE;
}

RenderState::StateBlock* RenderState::StateBlock::create() {
  auto* block = new StateBlock();
  // The block goes to autorelease, so a caller that keeps it must retain it.
  block->autorelease();
  return block;
}

RenderState::StateBlock::StateBlock() = default;
RenderState::StateBlock::~StateBlock() = default;

// bit is a mask of one RS_ flag.
void RenderState::StateBlock::setBit(long bit, bool on) {
  if (on) {
    _bits |= bit;
  } else {
    _bits &= ~bit;
  }
}

void RenderState::StateBlock::updateBlendFuncBit() {
  // The bit stays set while either factor is off its default ONE, ZERO pair.
  setBit(RS_BLEND_FUNC, _blendSrc != BLEND_ONE || _blendDst != BLEND_ZERO);
}

void RenderState::StateBlock::setBlend(bool enabled) {
  _blendEnabled = enabled;
  // The bit marks blending off, since restore treats on as the default.
  setBit(RS_BLEND, !enabled);
}
void RenderState::StateBlock::setBlendSrc(Blend blend) {
  _blendSrc = blend;
  updateBlendFuncBit();
}
void RenderState::StateBlock::setBlendDst(Blend blend) {
  _blendDst = blend;
  updateBlendFuncBit();
}
void RenderState::StateBlock::setBlendFunc(const BlendFunc& blendFunc) {
  _blendSrc = static_cast<Blend>(blendFunc.src);
  _blendDst = static_cast<Blend>(blendFunc.dst);
  updateBlendFuncBit();
}
void RenderState::StateBlock::setCullFace(bool enabled) {
  _cullFaceEnabled = enabled;
  setBit(RS_CULL_FACE, enabled);
}
void RenderState::StateBlock::setCullFaceSide(CullFaceSide side) {
  _cullFaceSide = side;
  // The bit is set for any side but back.
  setBit(RS_CULL_FACE_SIDE, side != CULL_FACE_SIDE_BACK);
}
void RenderState::StateBlock::setFrontFace(FrontFace winding) {
  _frontFace = winding;
  setBit(RS_FRONT_FACE, winding != FRONT_FACE_CCW);
}
void RenderState::StateBlock::setDepthTest(bool enabled) {
  _depthTestEnabled = enabled;
  // As with blend, the bit marks the non-default value, which is off.
  setBit(RS_DEPTH_TEST, !enabled);
}
void RenderState::StateBlock::setDepthWrite(bool enabled) {
  _depthWriteEnabled = enabled;
  // This is the reverse of depth test: write defaults to off, so the bit marks on.
  setBit(RS_DEPTH_WRITE, enabled);
}
void RenderState::StateBlock::setDepthFunction(DepthFunction func) {
  _depthFunction = func;
  setBit(RS_DEPTH_FUNC, func != DEPTH_LESS);
}

void RenderState::StateBlock::setState(const std::string& name, const std::string& value) {
  // Only the exact, lower-case "true" counts as true, and any other value is false.
  const bool isTrue = value == "true";
  if (name == "blend") {
    setBlend(isTrue);
  } else if (name == "blendSrc") {
    setBlendSrc(parseBlend(value));
  } else if (name == "blendDst") {
    setBlendDst(parseBlend(value));
  } else if (name == "cullFace") {
    setCullFace(isTrue);
  } else if (name == "cullFaceSide") {
    const std::string side = upper(value);
    // Any value other than FRONT or FRONT_AND_BACK gives back, which also clears the bit.
    setCullFaceSide(side == "FRONT"            ? CULL_FACE_SIDE_FRONT
                    : side == "FRONT_AND_BACK" ? CULL_FACE_SIDE_FRONT_AND_BACK
                                               : CULL_FACE_SIDE_BACK);
  } else if (name == "frontFace") {
    setFrontFace(upper(value) == "CW" ? FRONT_FACE_CW : FRONT_FACE_CCW);
  } else if (name == "depthTest") {
    setDepthTest(isTrue);
  } else if (name == "depthWrite") {
    setDepthWrite(isTrue);
  } else if (name == "depthFunc") {
    static const struct {
      const char* name;
      DepthFunction func;
    } kFuncs[] = {{"NEVER", DEPTH_NEVER},   {"LESS", DEPTH_LESS},       {"EQUAL", DEPTH_EQUAL},
                  {"LEQUAL", DEPTH_LEQUAL}, {"GREATER", DEPTH_GREATER}, {"NOTEQUAL", DEPTH_NOTEQUAL},
                  {"GEQUAL", DEPTH_GEQUAL}, {"ALWAYS", DEPTH_ALWAYS}};
    const std::string key = upper(value);
    // An unmatched name keeps LESS, which clears the bit.
    DepthFunction func = DEPTH_LESS;
    for (const auto& entry : kFuncs) {
      if (key == entry.name) func = entry.func;
    }
    setDepthFunction(func);
  }
}

void RenderState::StateBlock::bind() {
  // Settings this block does not carry are first returned to their defaults, so nothing from the
  // previous binding leaks into this one.
  restore(_bits);
  bindNoRestore();
}

void RenderState::StateBlock::bindNoRestore() {
  // Comparing against the mirror skips GL calls for values that GL already holds.
  StateBlock* mirror = _defaultState;
  if (!mirror) return;
  if ((_bits & RS_BLEND) && _blendEnabled != mirror->_blendEnabled) {
    enableCap(GL_BLEND, _blendEnabled);
    mirror->_blendEnabled = _blendEnabled;
  }
  if ((_bits & RS_BLEND_FUNC) &&
      (_blendSrc != mirror->_blendSrc || _blendDst != mirror->_blendDst)) {
    GL::blendFunc(_blendSrc, _blendDst);
    mirror->_blendSrc = _blendSrc;
    mirror->_blendDst = _blendDst;
  }
  if ((_bits & RS_CULL_FACE) && _cullFaceEnabled != mirror->_cullFaceEnabled) {
    enableCap(GL_CULL_FACE, _cullFaceEnabled);
    mirror->_cullFaceEnabled = _cullFaceEnabled;
  }
  if ((_bits & RS_CULL_FACE_SIDE) && _cullFaceSide != mirror->_cullFaceSide) {
    glCullFace(_cullFaceSide);
    mirror->_cullFaceSide = _cullFaceSide;
  }
  if ((_bits & RS_FRONT_FACE) && _frontFace != mirror->_frontFace) {
    glFrontFace(_frontFace);
    mirror->_frontFace = _frontFace;
  }
  if ((_bits & RS_DEPTH_TEST) && _depthTestEnabled != mirror->_depthTestEnabled) {
    enableCap(GL_DEPTH_TEST, _depthTestEnabled);
    mirror->_depthTestEnabled = _depthTestEnabled;
  }
  if ((_bits & RS_DEPTH_WRITE) && _depthWriteEnabled != mirror->_depthWriteEnabled) {
    glDepthMask(_depthWriteEnabled ? GL_TRUE : GL_FALSE);
    mirror->_depthWriteEnabled = _depthWriteEnabled;
  }
  if ((_bits & RS_DEPTH_FUNC) && _depthFunction != mirror->_depthFunction) {
    glDepthFunc(_depthFunction);
    mirror->_depthFunction = _depthFunction;
  }
  // The mirror is marked non-default for every bit this block carries, even where no call was
  // needed, so a later restore knows to reset them.
  mirror->_bits |= _bits;
}

void RenderState::StateBlock::restore(long overrideBits) {
  StateBlock* mirror = _defaultState;
  if (!mirror) return;
  // Nothing is due when every non-default mirror bit will be set again. For example, mirror bits
  // BLEND|DEPTH_TEST with override BLEND leave only DEPTH_TEST to reset.
  if ((mirror->_bits & overrideBits) == mirror->_bits) return;
  // A bit is due when GL is off its default for it and no block will set it.
  auto due = [&](long bit) { return (mirror->_bits & bit) && !(overrideBits & bit); };
  if (due(RS_BLEND)) {
    glEnable(GL_BLEND);
    mirror->_blendEnabled = true;
    mirror->_bits &= ~RS_BLEND;
  }
  if (due(RS_BLEND_FUNC)) {
    GL::blendFunc(GL_ONE, GL_ZERO);
    mirror->_blendSrc = BLEND_ONE;
    mirror->_blendDst = BLEND_ZERO;
    mirror->_bits &= ~RS_BLEND_FUNC;
  }
  if (due(RS_CULL_FACE)) {
    glDisable(GL_CULL_FACE);
    mirror->_cullFaceEnabled = false;
    mirror->_bits &= ~RS_CULL_FACE;
  }
  if (due(RS_CULL_FACE_SIDE)) {
    glCullFace(GL_BACK);
    mirror->_cullFaceSide = CULL_FACE_SIDE_BACK;
    mirror->_bits &= ~RS_CULL_FACE_SIDE;
  }
  if (due(RS_FRONT_FACE)) {
    glFrontFace(GL_CCW);
    mirror->_frontFace = FRONT_FACE_CCW;
    mirror->_bits &= ~RS_FRONT_FACE;
  }
  if (due(RS_DEPTH_TEST)) {
    glEnable(GL_DEPTH_TEST);
    mirror->_depthTestEnabled = true;
    mirror->_bits &= ~RS_DEPTH_TEST;
  }
  if (due(RS_DEPTH_WRITE)) {
    glDepthMask(GL_FALSE);
    mirror->_depthWriteEnabled = false;
    mirror->_bits &= ~RS_DEPTH_WRITE;
  }
  if (due(RS_DEPTH_FUNC)) {
    glDepthFunc(GL_LESS);
    mirror->_depthFunction = DEPTH_LESS;
    mirror->_bits &= ~RS_DEPTH_FUNC;
  }
}

void RenderState::initialize() {
  // Calling this again keeps the existing mirror.
  if (!StateBlock::_defaultState) StateBlock::_defaultState = new StateBlock();
}

void RenderState::finalize() {
  // The pointer is cleared so that binding does nothing until the next initialize.
  if (StateBlock::_defaultState) StateBlock::_defaultState->release();
  StateBlock::_defaultState = nullptr;
}

// Each RenderState owns its own block, through the reference that new gives it, and releases it in
// the destructor.
RenderState::RenderState() : _state(new StateBlock()) {}

RenderState::~RenderState() {
  if (_state) _state->release();
  if (_texture) _texture->release();
}

void RenderState::setTexture(Texture2D* texture) {
  // The same texture is left alone. The retain comes before the release, so the old texture cannot
  // lose its last reference while the new one is still being taken.
  if (_texture == texture) return;
  if (texture) texture->retain();
  if (_texture) _texture->release();
  _texture = texture;
}

void RenderState::bind(Pass* /*pass*/) {
  // The texture is bound before any render state is applied.
  if (_texture) GL::bindTexture2D(_texture->getName());
  long overrideBits = 0;
  // Bits from this level and every ancestor are gathered, and restore leaves these alone because a
  // block in the chain will set them.
  for (RenderState* level = this; level; level = level->_parent) {
    if (level->_state) overrideBits |= level->_state->_bits;
  }
  StateBlock::restore(overrideBits);
  RenderState* applied = nullptr;
  // getTopmost(null) gives the root, and each further call gives the next level down, so ancestors
  // apply first and nearer levels override them. The loop ends once this level is applied.
  do {
    applied = getTopmost(applied);
    if (!applied) break;
    if (applied->_state) applied->_state->bindNoRestore();
  } while (applied != this);
}

RenderState* RenderState::getTopmost(RenderState* below) {
  // Nothing lies above this level's own turn in the walk, so passing this returns null.
  if (below == this) return nullptr;
  RenderState* level = this;
  while (level) {
    // Walking up from this, the level returned is the one directly beneath below. When below is
    // not in the chain, the root is returned.
    if (level->_parent == below || level->_parent == nullptr) return level;
    level = level->_parent;
  }
  return nullptr;
}

void RenderState::cloneInto(RenderState* renderState) const {
  // The target must not be null. Block fields are copied only when both sides have a block.
  if (_state && renderState->_state) {
    StateBlock* target = renderState->_state;
    StateBlock* source = _state;
    // Every field, the bits included, but not the reference count.
    target->_cullFaceEnabled = source->_cullFaceEnabled;
    target->_depthTestEnabled = source->_depthTestEnabled;
    target->_depthWriteEnabled = source->_depthWriteEnabled;
    target->_depthFunction = source->_depthFunction;
    target->_blendEnabled = source->_blendEnabled;
    target->_blendSrc = source->_blendSrc;
    target->_blendDst = source->_blendDst;
    target->_cullFaceSide = source->_cullFaceSide;
    target->_frontFace = source->_frontFace;
    target->_stencilTestEnabled = source->_stencilTestEnabled;
    target->_stencilWrite = source->_stencilWrite;
    target->_stencilFunction = source->_stencilFunction;
    target->_stencilFunctionRef = source->_stencilFunctionRef;
    target->_stencilFunctionMask = source->_stencilFunctionMask;
    target->_stencilOpSfail = source->_stencilOpSfail;
    target->_stencilOpDpfail = source->_stencilOpDpfail;
    target->_stencilOpDppass = source->_stencilOpDppass;
    target->_bits = source->_bits;
  }
  // The texture is shared through setTexture, which retains it, and the parent pointer is copied
  // as it stands.
  renderState->_name = _name;
  renderState->setTexture(_texture);
  renderState->_parent = _parent;
}

}  // namespace kite
