/*
 * Keeps file-local shadows of GL bindings, using NONE to mean "not known", and skips any GL call
 * whose value already matches its shadow. invalidateStateCache and forgetBindings reset the
 * shadows after GL was changed elsewhere: the first also resets the matrix stack and depth-stencil
 * state, the second marks the attribute arrays as unknown. A set of texture ids records which
 * textures are opaque. keepDrawState and restoreDrawState snapshot the wider draw state into one
 * DrawState and later write it back, with the blend shadow forgotten afterwards.
 */
#include "renderer/GLStateCache.h"

#include <unordered_set>

#include "app/Director.h"
#include "foundation/Log.h"
#include "platform/GL.h"
#include "platform/GLDraw.h"
#include "renderer/Configuration.h"
#include "renderer/RenderState.h"

namespace kite {
namespace GL {

namespace {

// Marks a shadow as unknown, so a request for any other value goes through to GL.
constexpr uint32_t NONE = 0xFFFFFFFFu;

uint32_t s_currentProgram = NONE;
uint32_t s_blendingSource = NONE;
uint32_t s_blendingDest = NONE;
uint32_t s_activeTexture = NONE;
uint32_t s_currentBoundTexture[MAX_ACTIVE_TEXTURE] = {NONE, NONE, NONE, NONE, NONE, NONE,
                                                      NONE, NONE, NONE, NONE, NONE, NONE,
                                                      NONE, NONE, NONE, NONE};
uint32_t s_attributeFlags = 0;
// While false, enableVertexAttribs sets all 16 arrays whatever the recorded mask says.
bool s_attributesKnown = true;
// Starts at 0 rather than NONE, so bindVAO(0) before any other bind issues no GL call.
uint32_t s_VAO = 0;
std::unordered_set<uint32_t> s_opaqueTextures;

// Also recorded in the default state block, which mirrors GL's blend state.
void setBlending(GLenum sfactor, GLenum dfactor) {
  RenderState::StateBlock* mirror = RenderState::StateBlock::_defaultState;
  // GL_ONE with GL_ZERO writes the source colour unchanged, the same result as no blending, so
  // GL_BLEND is switched off instead of blending every fragment.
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
  // There are two limits. For example, with 8 GL units, unit 10 passes the cache's limit of 16 but
  // is refused by the second check; a GL count of zero or less is treated as unknown, and then
  // only the cache's limit applies.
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

// Unlike forgetBindings, this sets s_VAO to 0 rather than NONE and leaves s_activeTexture and
// s_attributesKnown alone. With s_attributeFlags at 0, the cache afterwards takes every attribute
// array to be disabled.
void invalidateStateCache() {
  forgetDepthStencil();
  // Guarded so that the call also works before the director exists or after it has gone.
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
  // NONE rather than 0, so that even bindVAO(0) reaches GL on the next call.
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
  // GL may give a deleted name to a new program, and a stale shadow would then make useProgram
  // skip binding that new program.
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
  // The unit has to be made active first, because glBindTexture acts on whichever unit is active.
  activeTexture(textureUnit);
  glBindTexture(textureType, textureId);
}

void activeTexture(uint32_t textureUnit) {
  if (!isUsableUnit(textureUnit)) return;
  // The shadow stores the GL enum rather than the index: unit 2 is kept as GL_TEXTURE0 + 2.
  const uint32_t unit = GL_TEXTURE0 + textureUnit;
  if (s_activeTexture != unit) {
    s_activeTexture = unit;
    glActiveTexture(unit);
  }
}

void deleteTexture(uint32_t textureId) {
  // GL unbinds a deleted texture from every unit and may reuse its name, so every unit shadowing
  // that id is reset.
  for (uint32_t& bound : s_currentBoundTexture) {
    if (bound == textureId) bound = NONE;
  }
  s_opaqueTextures.erase(textureId);
  glDeleteTextures(1, &textureId);
}

void setTextureOpaque(uint32_t textureId, bool opaque) {
  // Id 0 is never marked; asking to mark it only removes it from the set.
  if (opaque && textureId != 0) {
    s_opaqueTextures.insert(textureId);
  } else {
    s_opaqueTextures.erase(textureId);
  }
}

bool isTextureOpaque(uint32_t textureId) { return s_opaqueTextures.count(textureId) != 0; }

void bindVAO(uint32_t vaoId) {
  // Without shareable VAO support this does nothing, and the shadow is left as it was.
  if (Configuration::getInstance()->supportsShareableVAO() && s_VAO != vaoId) {
    s_VAO = vaoId;
    glBindVertexArrayOES(vaoId);
  }
}

void enableVertexAttribs(uint32_t flags) {
  // Which attribute arrays are enabled is part of a VAO's state, so VAO 0 is bound first and the
  // changes land on the one the mask describes.
  bindVAO(0);
  // Example: with a recorded mask of 0b110 and flags of 0b101, array 0 is enabled, array 1 is
  // disabled and array 2 is left alone.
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

// The nine capabilities, indexed in the same order as DrawState::caps.
constexpr GLenum kCaps[] = {GL_BLEND,           GL_CULL_FACE,          GL_DEPTH_TEST,
                            GL_DITHER,          GL_POLYGON_OFFSET_FILL, GL_SAMPLE_ALPHA_TO_COVERAGE,
                            GL_SAMPLE_COVERAGE, GL_SCISSOR_TEST,       GL_STENCIL_TEST};

// The kept integers, in the order of enum Int; a face's seven stencil values
// run in the order of its glStencilFuncSeparate, glStencilOpSeparate and
// glStencilMaskSeparate arguments.
constexpr GLenum kInts[] = {
    GL_FRAMEBUFFER_BINDING, GL_RENDERBUFFER_BINDING, GL_DEPTH_FUNC, GL_CULL_FACE_MODE, GL_FRONT_FACE,
    GL_BLEND_EQUATION_RGB, GL_BLEND_EQUATION_ALPHA, GL_BLEND_SRC_RGB, GL_BLEND_DST_RGB,
    GL_BLEND_SRC_ALPHA, GL_BLEND_DST_ALPHA, GL_PACK_ALIGNMENT, GL_UNPACK_ALIGNMENT,
    GL_STENCIL_CLEAR_VALUE, GL_STENCIL_FUNC, GL_STENCIL_REF, GL_STENCIL_VALUE_MASK, GL_STENCIL_FAIL,
    GL_STENCIL_PASS_DEPTH_FAIL, GL_STENCIL_PASS_DEPTH_PASS, GL_STENCIL_WRITEMASK,
    GL_STENCIL_BACK_FUNC, GL_STENCIL_BACK_REF, GL_STENCIL_BACK_VALUE_MASK, GL_STENCIL_BACK_FAIL,
    GL_STENCIL_BACK_PASS_DEPTH_FAIL, GL_STENCIL_BACK_PASS_DEPTH_PASS, GL_STENCIL_BACK_WRITEMASK};
// Offsets: kBlendEquation is 5 and covers two entries (RGB, alpha); kBlendFunc is 7 and covers
// four; kPackAlignment is 11; kStencilFront is 14; kStencilBack is 21; kIntCount is 28.
enum Int { kFramebuffer, kRenderbuffer, kDepthFunc, kCullFace, kFrontFace, kBlendEquation,
           kBlendFunc = kBlendEquation + 2, kPackAlignment = kBlendFunc + 4, kUnpackAlignment,
           kClearStencil, kStencilFront, kStencilBack = kStencilFront + 7, kIntCount = kStencilBack + 7 };
// Catches any drift between the enum and the query table.
static_assert(sizeof(kInts) / sizeof(kInts[0]) == kIntCount, "one query per kept integer");

// The kept floats (several values each), in the order of enum Float.
constexpr struct {
  GLenum pname;
  // Index into DrawState::floats where this query's values begin: the depth range takes 2, the
  // blend and clear colours take 4 each, and the rest take 1.
  int at;
} kFloats[] = {{GL_DEPTH_RANGE, 0},         {GL_BLEND_COLOR, 2},        {GL_COLOR_CLEAR_VALUE, 6},
               {GL_DEPTH_CLEAR_VALUE, 10},  {GL_LINE_WIDTH, 11},        {GL_POLYGON_OFFSET_FACTOR, 12},
               {GL_POLYGON_OFFSET_UNITS, 13}, {GL_SAMPLE_COVERAGE_VALUE, 14}};
// These values must match the at fields of kFloats by hand; kFloatCount comes to 15.
enum Float { kDepthRange = 0, kBlendColor = 2, kClearColor = 6, kClearDepth = 10, kLineWidth,
             kOffsetFactor, kOffsetUnits, kCoverage, kFloatCount };

struct DrawState {
  GLboolean caps[sizeof(kCaps) / sizeof(kCaps[0])];
  GLboolean colorMask[4], depthMask, coverageInvert;
  GLint viewport[4], scissor[4];
  GLint ints[kIntCount];
  GLfloat floats[kFloatCount];
};

DrawState s_kept;
bool s_drawStateKept = false;

// glGetIntegerv hands back enums as GLint, and this turns them back into GLenum.
GLenum enumAt(Int i) { return static_cast<GLenum>(s_kept.ints[i]); }

// A buffer deleted since is not bound again: binding its name would make a new one.
GLuint unlessDeleted(GLint name, GLboolean (*exists)(GLuint)) {
  const auto id = static_cast<GLuint>(name);
  // Name 0 is the default buffer and is passed through without asking GL. A recorded 3 that has
  // since been deleted becomes 0.
  return id != 0 && exists(id) ? id : 0;
}

}  // namespace

void keepDrawState() {
  // Only the first call before a restore records anything, so nested callers all return to the
  // state that was there before the first of them.
  if (s_drawStateKept) return;
  s_drawStateKept = true;
  DrawState& k = s_kept;
  int cap = 0;
  for (const GLenum c : kCaps) k.caps[cap++] = glIsEnabled(c);
  for (int i = 0; i < kIntCount; ++i) glGetIntegerv(kInts[i], &k.ints[i]);
  for (const auto& f : kFloats) glGetFloatv(f.pname, &k.floats[f.at]);
  glGetIntegerv(GL_VIEWPORT, k.viewport);
  glGetIntegerv(GL_SCISSOR_BOX, k.scissor);
  glGetBooleanv(GL_COLOR_WRITEMASK, k.colorMask);
  glGetBooleanv(GL_DEPTH_WRITEMASK, &k.depthMask);
  glGetBooleanv(GL_SAMPLE_COVERAGE_INVERT, &k.coverageInvert);
}

void restoreDrawState() {
  if (!s_drawStateKept) return;
  // The flag is cleared first, so the next keepDrawState records afresh; a restore with nothing
  // kept does nothing.
  s_drawStateKept = false;
  const DrawState& k = s_kept;
  const GLint* n = k.ints;
  const GLfloat* f = k.floats;
  glBindFramebuffer(GL_FRAMEBUFFER, unlessDeleted(n[kFramebuffer], glIsFramebuffer));
  glBindRenderbuffer(GL_RENDERBUFFER, unlessDeleted(n[kRenderbuffer], glIsRenderbuffer));
  glViewport(k.viewport[0], k.viewport[1], k.viewport[2], k.viewport[3]);
  glScissor(k.scissor[0], k.scissor[1], k.scissor[2], k.scissor[3]);
  int cap = 0;
  for (const GLenum c : kCaps) {
    if (k.caps[cap++]) {
      glEnable(c);
    } else {
      glDisable(c);
    }
  }
  glColorMask(k.colorMask[0], k.colorMask[1], k.colorMask[2], k.colorMask[3]);
  glDepthMask(k.depthMask);
  glDepthFunc(enumAt(kDepthFunc));
  glDepthRangef(f[kDepthRange], f[kDepthRange + 1]);
  glCullFace(enumAt(kCullFace));
  glFrontFace(enumAt(kFrontFace));
  glBlendEquationSeparate(enumAt(kBlendEquation), enumAt(Int(kBlendEquation + 1)));
  glBlendFuncSeparate(enumAt(kBlendFunc), enumAt(Int(kBlendFunc + 1)), enumAt(Int(kBlendFunc + 2)),
                      enumAt(Int(kBlendFunc + 3)));
  glBlendColor(f[kBlendColor], f[kBlendColor + 1], f[kBlendColor + 2], f[kBlendColor + 3]);
  glPixelStorei(GL_PACK_ALIGNMENT, n[kPackAlignment]);
  glPixelStorei(GL_UNPACK_ALIGNMENT, n[kUnpackAlignment]);
  for (const Int face : {kStencilFront, kStencilBack}) {
    const GLenum side = face == kStencilFront ? GL_FRONT : GL_BACK;
    // s points at the seven values of this face, starting at offset 14 for the front face or 21
    // for the back face.
    const GLint* s = n + face;
    glStencilFuncSeparate(side, static_cast<GLenum>(s[0]), s[1], static_cast<GLuint>(s[2]));
    glStencilOpSeparate(side, static_cast<GLenum>(s[3]), static_cast<GLenum>(s[4]),
                        static_cast<GLenum>(s[5]));
    glStencilMaskSeparate(side, static_cast<GLuint>(s[6]));
  }
  glClearStencil(n[kClearStencil]);
  glClearColor(f[kClearColor], f[kClearColor + 1], f[kClearColor + 2], f[kClearColor + 3]);
  glClearDepthf(f[kClearDepth]);
  glLineWidth(f[kLineWidth]);
  glPolygonOffset(f[kOffsetFactor], f[kOffsetUnits]);
  glSampleCoverage(f[kCoverage], k.coverageInvert);
  // The blend enable and function went back behind the cache.
  forgetBlending();
}

}  // namespace GL
}  // namespace kite
