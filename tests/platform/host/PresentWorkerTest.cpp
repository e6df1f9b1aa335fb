// The window's present worker, in this process on a virtual X server: frames
// handed in GL's three layouts and at changing sizes (an odd height among
// them) reach the window upright, the last one handed shown once it drains,
// and it stops with frames in flight when the window goes. Then the GL
// context's frames on it: each shown two presents after it was drawn, the
// first ones too, and the last one drawn when the frame changes size.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "VirtualDisplay.h"
#include "platform/GL.h"
#include "platform/GLDraw.h"
#include "platform/host/GLContext.h"
#include "platform/host/Window.h"

using namespace windowtest;
using Layout = kite::host::Window::FrameLayout;

namespace {

constexpr const char* kWorkerTitle = "Kite present worker test";

// Frame `frame` as GL reads it (the bottom row first): a gradient across and
// up, its red and blue moved by the frame's number.
void paint(unsigned char* pixels, int width, int height, Layout layout, int frame) {
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const size_t at = static_cast<size_t>(y) * width + x;
      const auto red = static_cast<unsigned char>(x * 3 + frame);
      const auto green = static_cast<unsigned char>(y * 5);
      const auto blue = static_cast<unsigned char>(frame * 11);
      switch (layout) {
        case Layout::RGB565: {
          const uint16_t texel = static_cast<uint16_t>(((x + frame) & 31) << 11 |
                                                       (y & 63) << 5 | (frame & 31));
          pixels[2 * at] = static_cast<unsigned char>(texel & 0xff);
          pixels[2 * at + 1] = static_cast<unsigned char>(texel >> 8);
          break;
        }
        case Layout::RGBA:
        case Layout::BGRA: {
          const int redAt = layout == Layout::RGBA ? 0 : 2;
          pixels[4 * at + redAt] = red;
          pixels[4 * at + 1] = green;
          pixels[4 * at + 2 - redAt] = blue;
          pixels[4 * at + 3] = 255;
          break;
        }
      }
    }
  }
}

// What the window shows of that frame: RGB, the top row first.
std::vector<unsigned char> shownRgb(int width, int height, Layout layout, int frame) {
  const bool rgb565 = layout == Layout::RGB565;
  std::vector<unsigned char> rgb;
  const auto widen = [](int bits, int size) { return bits << (8 - size) | bits >> (2 * size - 8); };
  for (int row = 0; row < height; ++row) {
    const int y = height - 1 - row;
    for (int x = 0; x < width; ++x) {
      if (rgb565) {
        rgb.push_back(static_cast<unsigned char>(widen((x + frame) & 31, 5)));
        rgb.push_back(static_cast<unsigned char>(widen(y & 63, 6)));
        rgb.push_back(static_cast<unsigned char>(widen(frame & 31, 5)));
      } else {
        rgb.push_back(static_cast<unsigned char>(x * 3 + frame));
        rgb.push_back(static_cast<unsigned char>(y * 5));
        rgb.push_back(static_cast<unsigned char>(frame * 11));
      }
    }
  }
  return rgb;
}

// The first pixel that differs, "" when none.
std::string firstDifference(const std::vector<unsigned char>& shown,
                            const std::vector<unsigned char>& expected, int width) {
  if (shown.size() != expected.size()) return "sizes differ";
  for (size_t i = 0; i < shown.size(); ++i) {
    if (shown[i] != expected[i]) {
      const size_t pixel = i / 3;
      return "pixel (" + std::to_string(pixel % width) + ", " + std::to_string(pixel / width) +
             ") channel " + std::to_string(i % 3) + ": " + std::to_string(shown[i]) +
             " instead of " + std::to_string(expected[i]);
    }
  }
  return "";
}

// A window of the workers' title on the test's display, shown at the size;
// null, with the failure recorded, when it cannot be opened.
std::unique_ptr<kite::host::Window> showWindow(VirtualDisplay& x, int width, int height) {
  setenv("DISPLAY", x.name().c_str(), 1);
  std::string error;
  std::unique_ptr<kite::host::Window> window = kite::host::Window::connect(error);
  unsetenv("DISPLAY");
  if (!window) {
    ADD_FAILURE() << error;
    return nullptr;
  }
  if (!window->show(kWorkerTitle, width, height)) {
    ADD_FAILURE() << "the window does not show";
    return nullptr;
  }
  return window;
}

TEST(PresentWorkerTest, ShowsTheLastFrameHandedThroughLayoutsAndSizes) {
  VirtualDisplay x;
  if (!x.available()) GTEST_SKIP() << "needs Xvfb (scripts/deps.sh installs it)";
  std::unique_ptr<kite::host::Window> window = showWindow(x, 64, 48);
  ASSERT_TRUE(window);
  ASSERT_NE(x.findWindow(kWorkerTitle), 0u);
  ASSERT_TRUE(window->offersSharedFrames());

  // The window's size, a smaller frame (a new shared image), and back.
  const struct {
    int width, height;
  } sizes[] = {{64, 48}, {40, 31}, {64, 48}};
  int frame = 0;
  for (const auto& size : sizes) {
    for (const Layout layout : {Layout::BGRA, Layout::RGBA, Layout::RGB565}) {
      for (int i = 0; i < 12; ++i, ++frame) {
        unsigned char* pixels = window->beginSharedFrame(size.width, size.height, layout);
        ASSERT_NE(pixels, nullptr);
        paint(pixels, size.width, size.height, layout, frame);
        ASSERT_TRUE(window->putSharedFrame());
      }
      window->drainSharedFrames();
      std::vector<unsigned char> shown;
      ASSERT_TRUE(x.grab(window->getNativeWindow(), size.width, size.height, shown));
      EXPECT_EQ(firstDifference(shown, shownRgb(size.width, size.height, layout, frame - 1),
                                size.width),
                "")
          << size.width << "x" << size.height << " layout " << static_cast<int>(layout);
    }
  }

  // Frames in flight when the window goes: the worker is stopped after them.
  for (int i = 0; i < 2; ++i, ++frame) {
    unsigned char* pixels = window->beginSharedFrame(64, 48, Layout::RGBA);
    ASSERT_NE(pixels, nullptr);
    paint(pixels, 64, 48, Layout::RGBA, frame);
    ASSERT_TRUE(window->putSharedFrame());
  }
  window.reset();
}

// The context's swap chain, for colour buffers of 8-bit RGBA (BGRA textures
// take turns after the first frame) and of RGB565 (render buffers take
// turns): a frame of one colour at a time, and what the window shows after
// each present. Colours of full channels only, which RGB565 keeps.
TEST(PresentWorkerTest, ContextShowsEachFrameTwoPresentsLaterAndTheLastAtANewSize) {
  VirtualDisplay x;
  if (!x.available()) GTEST_SKIP() << "needs Xvfb (scripts/deps.sh installs it)";
  const GLenum formats[] = {GL_RGBA8_OES, GL_RGB565};
  for (const GLenum format : formats) {
    SCOPED_TRACE(format == GL_RGB565 ? "RGB565" : "RGBA8");
    std::unique_ptr<kite::host::Window> window = showWindow(x, 64, 48);
    ASSERT_TRUE(window);
    std::unique_ptr<kite::host::GLContext> context = kite::host::GLContext::createForWindow(*window);
    ASSERT_TRUE(context);
    ASSERT_TRUE(context->presentsSharedFrames());

    // The view's frame buffer: its own colour buffer, of the layer's size.
    GLuint framebuffer = 0, colour = 0;
    glGenFramebuffers(1, &framebuffer);
    glGenRenderbuffers(1, &colour);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    const auto layer = [&](int width, int height) {
      glBindRenderbuffer(GL_RENDERBUFFER, colour);
      ASSERT_TRUE(context->renderbufferStorageFromLayer(format, width, height));
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    };
    static const unsigned char kColours[][3] = {{255, 0, 0},   {0, 255, 0},     {0, 0, 255},
                                                {255, 255, 0}, {0, 255, 255},   {255, 0, 255},
                                                {255, 255, 255}, {0, 0, 0},     {255, 0, 0},
                                                {0, 255, 0}};
    const auto shows = [&](int width, int height, int colour) {
      window->drainSharedFrames();
      std::vector<unsigned char> shown, expected;
      for (int i = 0; i < width * height; ++i)
        expected.insert(expected.end(), kColours[colour], kColours[colour] + 3);
      EXPECT_TRUE(x.grab(window->getNativeWindow(), width, height, shown));
      return shown == expected;
    };
    const auto draw = [&](int width, int height, int colour) {
      glViewport(0, 0, width, height);
      glClearColor(kColours[colour][0] / 255.0f, kColours[colour][1] / 255.0f,
                   kColours[colour][2] / 255.0f, 1.0f);
      kite::GL::clear(GL_COLOR_BUFFER_BIT);
      EXPECT_TRUE(context->presentRenderbuffer(width, height));
    };

    // Frames 0 to 5: the window is black (colour 7) until frame 0 shows,
    // two presents after it was drawn.
    layer(64, 48);
    for (int frame = 0; frame < 6; ++frame) {
      draw(64, 48, frame);
      EXPECT_TRUE(shows(64, 48, frame >= 2 ? frame - 2 : 7)) << "after frame " << frame;
    }
    // A new size shows the last frame drawn; the new chain starts over.
    layer(40, 30);
    EXPECT_TRUE(shows(64, 48, 5));
    for (int frame = 8; frame < 10; ++frame) draw(40, 30, frame);
    EXPECT_TRUE(shows(64, 48, 5));
    draw(40, 30, 6);
    EXPECT_TRUE(shows(40, 30, 8));
    // One frame of a chain, then a new size: that frame is shown.
    layer(64, 48);
    draw(64, 48, 2);
    layer(64, 48);
    EXPECT_TRUE(shows(64, 48, 2));

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    kite::GL::deleteRenderbuffers(1, &colour);
    context.reset();
    window.reset();
  }
}

}  // namespace
