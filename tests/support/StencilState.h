// The GL stencil and depth-write state, captured to check that a clip left it
// as it found it.
#pragma once

#include <gtest/gtest.h>

#include "platform/GL.h"

namespace kite::test {

// A snapshot of the stencil enable, function, reference, both masks, the three operations and the
// depth write mask; capture needs a current GL context.
struct StencilState {
  GLboolean enabled;
  GLint func, ref, valueMask, writeMask, fail, depthFail, depthPass;
  GLboolean depthMask;

  // Starts value-initialised, so every field is zero before the glGet calls fill it.
  static StencilState capture() {
    StencilState s{};
    s.enabled = glIsEnabled(GL_STENCIL_TEST);
    glGetIntegerv(GL_STENCIL_FUNC, &s.func);
    glGetIntegerv(GL_STENCIL_REF, &s.ref);
    glGetIntegerv(GL_STENCIL_VALUE_MASK, &s.valueMask);
    glGetIntegerv(GL_STENCIL_WRITEMASK, &s.writeMask);
    glGetIntegerv(GL_STENCIL_FAIL, &s.fail);
    glGetIntegerv(GL_STENCIL_PASS_DEPTH_FAIL, &s.depthFail);
    glGetIntegerv(GL_STENCIL_PASS_DEPTH_PASS, &s.depthPass);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &s.depthMask);
    return s;
  }
};

// Each field has its own EXPECT_EQ, so every differing field is reported and the test carries on
// rather than stopping at the first.
inline void expectSameStencilState(const StencilState& before, const StencilState& after) {
  EXPECT_EQ(after.enabled, before.enabled);
  EXPECT_EQ(after.func, before.func);
  EXPECT_EQ(after.ref, before.ref);
  EXPECT_EQ(after.valueMask, before.valueMask);
  EXPECT_EQ(after.writeMask, before.writeMask);
  EXPECT_EQ(after.fail, before.fail);
  EXPECT_EQ(after.depthFail, before.depthFail);
  EXPECT_EQ(after.depthPass, before.depthPass);
  EXPECT_EQ(after.depthMask, before.depthMask);
}

}  // namespace kite::test
