#include "renderer/GLStateCache.h"

#include <unordered_set>

#include "app/Director.h"
#include "foundation/Log.h"
#include "platform/GL.h"
#include "renderer/Configuration.h"
#include "renderer/RenderState.h"

namespace kite {
namespace GL {

namespace {

constexpr uint32_t NONE = 0xFFFFFFFFu;

uint32_t s_currentProgram = NONE;
uint32_t s_blendingSource = NONE;
uint32_t s_blendingDest = NONE;
uint32_t s_activeTexture = NONE;
uint32_t s_currentBoundTexture[MAX_ACTIVE_TEXTURE] = {NONE, NONE, NONE, NONE, NONE, NONE,
                                                      NONE, NONE, NONE, NONE, NONE, NONE,
                                                      NONE, NONE, NONE, NONE};
uint32_t s_attributeFlags = 0;
bool s_attributesKnown = true;
uint32_t s_VAO = 0;
std::unordered_set<uint32_t> s_opaqueTextures;

// Also recorded in the default state block, which mirrors GL's blend state.
void setBlending(GLenum sfactor, GLenum dfactor) {
  RenderState::StateBlock* mirror = RenderState::StateBlock::_defaultState;
  if (sfactor == GL_ONE && dfactor == GL_ZERO) {
    glDisable(GL_BLEND);
    if (mirror) mirror->_blendEnabled = false;
  } else {
    glEnable(GL_BLEND);
    glBlendFunc(sfactor, dfactor);
    if (mirror) {
      mirror->_blendEnabled = true;
      mirror->_blendSrc = static_cast<RenderState::Blend>(sfactor);
      mirror->_blendDst = static_cast<RenderState::Blend>(dfactor);
    }
  }
}

// The unit must be one the cache tracks and one the GL has.
bool isUsableUnit(uint32_t unit) {
  if (unit >= static_cast<uint32_t>(MAX_ACTIVE_TEXTURE)) {
    log("GL: texture unit %u is beyond the %d units the state cache tracks", unit,
        MAX_ACTIVE_TEXTURE);
    return false;
  }
  const int glUnits = Configuration::getInstance()->getMaxTextureUnits();
  if (glUnits > 0 && unit >= static_cast<uint32_t>(glUnits)) {
    log("GL: texture unit %u is beyond the GL's %d units", unit, glUnits);
    return false;
  }
  return true;
}

}  // namespace

void invalidateStateCache() {
  if (Director::hasInstance()) Director::getInstance()->resetMatrixStack();
  s_attributeFlags = 0;
  s_currentProgram = NONE;
  for (uint32_t& bound : s_currentBoundTexture) bound = NONE;
  s_blendingSource = NONE;
  s_blendingDest = NONE;
  s_VAO = 0;
}

void forgetBindings() {
  s_currentProgram = NONE;
  s_activeTexture = NONE;
  for (uint32_t& bound : s_currentBoundTexture) bound = NONE;
  s_blendingSource = NONE;
  s_blendingDest = NONE;
  s_VAO = NONE;
  s_attributesKnown = false;
}

void useProgram(uint32_t program) {
  if (program != s_currentProgram) {
    s_currentProgram = program;
    glUseProgram(program);
  }
}

void deleteProgram(uint32_t program) {
  if (program == s_currentProgram) s_currentProgram = NONE;
  glDeleteProgram(program);
}

void blendFunc(uint32_t sfactor, uint32_t dfactor) {
  if (sfactor != s_blendingSource || dfactor != s_blendingDest) {
    s_blendingSource = sfactor;
    s_blendingDest = dfactor;
    setBlending(sfactor, dfactor);
  }
}

void forgetBlending() {
  s_blendingSource = NONE;
  s_blendingDest = NONE;
}

void bindTexture2D(uint32_t textureId) { bindTexture2DN(0, textureId); }

void bindTexture2DN(uint32_t textureUnit, uint32_t textureId) {
  bindTextureN(textureUnit, textureId, GL_TEXTURE_2D);
}

void bindTextureN(uint32_t textureUnit, uint32_t textureId, uint32_t textureType) {
  if (!isUsableUnit(textureUnit)) return;
  if (s_currentBoundTexture[textureUnit] == textureId) return;
  s_currentBoundTexture[textureUnit] = textureId;
  activeTexture(textureUnit);
  glBindTexture(textureType, textureId);
}

void activeTexture(uint32_t textureUnit) {
  if (!isUsableUnit(textureUnit)) return;
  const uint32_t unit = GL_TEXTURE0 + textureUnit;
  if (s_activeTexture != unit) {
    s_activeTexture = unit;
    glActiveTexture(unit);
  }
}

void deleteTexture(uint32_t textureId) {
  for (uint32_t& bound : s_currentBoundTexture) {
    if (bound == textureId) bound = NONE;
  }
  s_opaqueTextures.erase(textureId);
  glDeleteTextures(1, &textureId);
}

void setTextureOpaque(uint32_t textureId, bool opaque) {
  if (opaque && textureId != 0) {
    s_opaqueTextures.insert(textureId);
  } else {
    s_opaqueTextures.erase(textureId);
  }
}

bool isTextureOpaque(uint32_t textureId) { return s_opaqueTextures.count(textureId) != 0; }

void bindVAO(uint32_t vaoId) {
  if (Configuration::getInstance()->supportsShareableVAO() && s_VAO != vaoId) {
    s_VAO = vaoId;
    glBindVertexArrayOES(vaoId);
  }
}

void enableVertexAttribs(uint32_t flags) {
  bindVAO(0);
  for (int i = 0; i < 16; ++i) {
    const uint32_t bit = 1u << i;
    const bool enabled = (flags & bit) != 0;
    const bool wasEnabled = (s_attributeFlags & bit) != 0;
    if (enabled != wasEnabled || !s_attributesKnown) {
      if (enabled) {
        glEnableVertexAttribArray(i);
      } else {
        glDisableVertexAttribArray(i);
      }
    }
  }
  s_attributeFlags = flags;
  s_attributesKnown = true;
}

void setProjectionMatrixDirty() {}

}  // namespace GL
}  // namespace kite
