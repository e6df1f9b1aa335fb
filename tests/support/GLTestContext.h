// The one headless GL context of a test binary and small helpers around it.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>

namespace kite::host {
class GLContext;
}

namespace kite::test {

// Made on first use and current afterwards; null when EGL offers none.
host::GLContext* glTestContext();

// A fixture for GL tests: skips without GL, makes the shared context current
// and forgets the GL state cache's shadows, so every test starts from GL's own state.
class GLTest : public ::testing::Test {
 protected:
  void SetUp() override;
};

// A GL test that draws: the configuration holds the GL's capabilities and
// the director's projection and model-view matrices are the identity.
class GLRenderTest : public GLTest {
 protected:
  void SetUp() override;
};

// Draws opaque green over the whole bound frame buffer at clip z, with
// whatever depth and stencil tests are on; false when the program fails.
bool drawGreenCover(float z);

// An off-screen frame buffer with RGBA8 colour and D24S8 depth-stencil
// render buffers, bound (with a full viewport) while alive.
class OffscreenTarget {
 public:
  OffscreenTarget(int width, int height);
  ~OffscreenTarget();
  OffscreenTarget(const OffscreenTarget&) = delete;
  OffscreenTarget& operator=(const OffscreenTarget&) = delete;

  bool isComplete() const;
  // RGBA of one pixel, GL coordinates (origin bottom left).
  std::array<uint8_t, 4> pixel(int x, int y) const;

 private:
  unsigned int _framebuffer = 0;
  unsigned int _color = 0;
  unsigned int _depthStencil = 0;
};

// A GL render test that draws into an off-screen target kSide pixels a side,
// bound while the test runs; it ends with the depth, stencil, scissor and
// face tests off and every write mask open.
class OffscreenRenderTest : public GLRenderTest {
 public:
  static constexpr int kSide = 4;

 protected:
  void SetUp() override;
  void TearDown() override;
  // Whether every pixel of the target is `rgba`.
  bool everywhere(const std::array<uint8_t, 4>& rgba) const;
  std::unique_ptr<OffscreenTarget> target;
};

}  // namespace kite::test
