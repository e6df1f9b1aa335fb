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

namespace {

constexpr GLenum kCaps[] = {GL_BLEND,           GL_CULL_FACE,      GL_DEPTH_TEST,
                            GL_DITHER,          GL_POLYGON_OFFSET_FILL, GL_SAMPLE_ALPHA_TO_COVERAGE,
                            GL_SAMPLE_COVERAGE, GL_SCISSOR_TEST,   GL_STENCIL_TEST};
constexpr int kCapCount = sizeof(kCaps) / sizeof(kCaps[0]);

// GL_STENCIL_FUNC ... GL_STENCIL_WRITEMASK, then the back face's.
constexpr GLenum kStencil[] = {GL_STENCIL_FUNC,       GL_STENCIL_REF,          GL_STENCIL_VALUE_MASK,
                               GL_STENCIL_FAIL,       GL_STENCIL_PASS_DEPTH_FAIL, GL_STENCIL_PASS_DEPTH_PASS,
                               GL_STENCIL_WRITEMASK,  GL_STENCIL_BACK_FUNC,     GL_STENCIL_BACK_REF,
                               GL_STENCIL_BACK_VALUE_MASK, GL_STENCIL_BACK_FAIL, GL_STENCIL_BACK_PASS_DEPTH_FAIL,
                               GL_STENCIL_BACK_PASS_DEPTH_PASS, GL_STENCIL_BACK_WRITEMASK};

struct DrawState {
  GLint framebuffer, renderbuffer;
  GLint viewport[4], scissor[4];
  GLboolean caps[kCapCount];
  GLboolean colorMask[4], depthMask, coverageInvert;
  GLint depthFunc, cullFace, frontFace, blendRGB, blendAlpha, packAlignment, unpackAlignment;
  GLint blendFunc[4];  // source and destination of colour, then of alpha
  GLint stencil[14], clearStencil;
  GLfloat depthRange[2], blendColor[4], clearColor[4], clearDepth, lineWidth, offsetFactor,
      offsetUnits, coverage;
};

DrawState s_kept;
bool s_drawStateKept = false;

}  // namespace

void keepDrawState() {
  if (s_drawStateKept) return;
  s_drawStateKept = true;
  DrawState& k = s_kept;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &k.framebuffer);
  glGetIntegerv(GL_RENDERBUFFER_BINDING, &k.renderbuffer);
  glGetIntegerv(GL_VIEWPORT, k.viewport);
  glGetIntegerv(GL_SCISSOR_BOX, k.scissor);
  for (int i = 0; i < kCapCount; ++i) k.caps[i] = glIsEnabled(kCaps[i]);
  glGetBooleanv(GL_COLOR_WRITEMASK, k.colorMask);
  glGetBooleanv(GL_DEPTH_WRITEMASK, &k.depthMask);
  glGetBooleanv(GL_SAMPLE_COVERAGE_INVERT, &k.coverageInvert);
  glGetIntegerv(GL_DEPTH_FUNC, &k.depthFunc);
  glGetIntegerv(GL_CULL_FACE_MODE, &k.cullFace);
  glGetIntegerv(GL_FRONT_FACE, &k.frontFace);
  glGetIntegerv(GL_BLEND_EQUATION_RGB, &k.blendRGB);
  glGetIntegerv(GL_BLEND_EQUATION_ALPHA, &k.blendAlpha);
  glGetIntegerv(GL_BLEND_SRC_RGB, &k.blendFunc[0]);
  glGetIntegerv(GL_BLEND_DST_RGB, &k.blendFunc[1]);
  glGetIntegerv(GL_BLEND_SRC_ALPHA, &k.blendFunc[2]);
  glGetIntegerv(GL_BLEND_DST_ALPHA, &k.blendFunc[3]);
  glGetIntegerv(GL_PACK_ALIGNMENT, &k.packAlignment);
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &k.unpackAlignment);
  for (int i = 0; i < 14; ++i) glGetIntegerv(kStencil[i], &k.stencil[i]);
  glGetIntegerv(GL_STENCIL_CLEAR_VALUE, &k.clearStencil);
  glGetFloatv(GL_DEPTH_RANGE, k.depthRange);
  glGetFloatv(GL_BLEND_COLOR, k.blendColor);
  glGetFloatv(GL_COLOR_CLEAR_VALUE, k.clearColor);
  glGetFloatv(GL_DEPTH_CLEAR_VALUE, &k.clearDepth);
  glGetFloatv(GL_LINE_WIDTH, &k.lineWidth);
  glGetFloatv(GL_POLYGON_OFFSET_FACTOR, &k.offsetFactor);
  glGetFloatv(GL_POLYGON_OFFSET_UNITS, &k.offsetUnits);
  glGetFloatv(GL_SAMPLE_COVERAGE_VALUE, &k.coverage);
}

void restoreDrawState() {
  if (!s_drawStateKept) return;
  s_drawStateKept = false;
  const DrawState& k = s_kept;
  // A buffer deleted since is not bound again: binding its name would make a new one.
  const auto framebuffer = static_cast<GLuint>(k.framebuffer);
  const auto renderbuffer = static_cast<GLuint>(k.renderbuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer == 0 || glIsFramebuffer(framebuffer) ? framebuffer : 0);
  glBindRenderbuffer(GL_RENDERBUFFER,
                     renderbuffer == 0 || glIsRenderbuffer(renderbuffer) ? renderbuffer : 0);
  glViewport(k.viewport[0], k.viewport[1], k.viewport[2], k.viewport[3]);
  glScissor(k.scissor[0], k.scissor[1], k.scissor[2], k.scissor[3]);
  for (int i = 0; i < kCapCount; ++i) {
    if (k.caps[i]) {
      glEnable(kCaps[i]);
    } else {
      glDisable(kCaps[i]);
    }
  }
  glColorMask(k.colorMask[0], k.colorMask[1], k.colorMask[2], k.colorMask[3]);
  glDepthMask(k.depthMask);
  glDepthFunc(static_cast<GLenum>(k.depthFunc));
  glDepthRangef(k.depthRange[0], k.depthRange[1]);
  glCullFace(static_cast<GLenum>(k.cullFace));
  glFrontFace(static_cast<GLenum>(k.frontFace));
  glBlendEquationSeparate(static_cast<GLenum>(k.blendRGB), static_cast<GLenum>(k.blendAlpha));
  glBlendFuncSeparate(static_cast<GLenum>(k.blendFunc[0]), static_cast<GLenum>(k.blendFunc[1]),
                      static_cast<GLenum>(k.blendFunc[2]), static_cast<GLenum>(k.blendFunc[3]));
  glBlendColor(k.blendColor[0], k.blendColor[1], k.blendColor[2], k.blendColor[3]);
  glPixelStorei(GL_PACK_ALIGNMENT, k.packAlignment);
  glPixelStorei(GL_UNPACK_ALIGNMENT, k.unpackAlignment);
  const GLint* f = k.stencil;
  for (const GLenum face : {GL_FRONT, GL_BACK}) {
    glStencilFuncSeparate(face, static_cast<GLenum>(f[0]), f[1], static_cast<GLuint>(f[2]));
    glStencilOpSeparate(face, static_cast<GLenum>(f[3]), static_cast<GLenum>(f[4]),
                        static_cast<GLenum>(f[5]));
    glStencilMaskSeparate(face, static_cast<GLuint>(f[6]));
    f += 7;
  }
  glClearStencil(k.clearStencil);
  glClearColor(k.clearColor[0], k.clearColor[1], k.clearColor[2], k.clearColor[3]);
  glClearDepthf(k.clearDepth);
  glLineWidth(k.lineWidth);
  glPolygonOffset(k.offsetFactor, k.offsetUnits);
  glSampleCoverage(k.coverage, k.coverageInvert);
  // The blend enable and function went back behind the cache.
  forgetBlending();
}

}  // namespace GL
}  // namespace kite
