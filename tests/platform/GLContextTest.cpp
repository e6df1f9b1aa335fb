#include "platform/host/GLContext.h"

#include <gtest/gtest.h>

#include <string>

namespace kite::host {
namespace {

using Path = GLContext::WindowPath;
using Setting = GLContext::PathSetting;

// The window's path follows the renderer unless the setting forces one.
TEST(GLContextWindowPath, ChosenByTheRendererOrForced) {
  struct Case {
    const char* renderer;
    Setting setting;
    Path want;
  };
  const char* llvmpipe = "llvmpipe (LLVM 15.0.6, 256 bits)";
  const char* gpu = "AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-18-amd64)";
  for (const Case& c : {Case{llvmpipe, Setting::Auto, Path::SharedImages},
                        Case{"softpipe", Setting::Auto, Path::SharedImages},
                        Case{"zink (llvmpipe (LLVM 15.0.6, 256 bits))", Setting::Auto, Path::SharedImages},
                        Case{gpu, Setting::Auto, Path::WindowSurface},
                        Case{"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", Setting::Auto, Path::WindowSurface},
                        Case{"", Setting::Auto, Path::WindowSurface},
                        Case{llvmpipe, Setting::WindowSurface, Path::WindowSurface},
                        Case{gpu, Setting::SharedImages, Path::SharedImages}}) {
    EXPECT_EQ(GLContext::chooseWindowPath(c.renderer, c.setting), c.want) << c.renderer;
  }
}

TEST(GLContextWindowPath, SettingText) {
  Setting setting = Setting::WindowSurface;
  EXPECT_TRUE(GLContext::parsePathSetting("", &setting));
  EXPECT_EQ(setting, Setting::Auto);
  EXPECT_TRUE(GLContext::parsePathSetting("shared", &setting));
  EXPECT_EQ(setting, Setting::SharedImages);
  EXPECT_TRUE(GLContext::parsePathSetting("surface", &setting));
  EXPECT_EQ(setting, Setting::WindowSurface);
  EXPECT_TRUE(GLContext::parsePathSetting("auto", &setting));
  EXPECT_EQ(setting, Setting::Auto);
  for (const char* bad : {"Surface", "gpu", "shared ", "1"}) {
    EXPECT_FALSE(GLContext::parsePathSetting(bad, &setting)) << bad;
    EXPECT_EQ(setting, Setting::Auto) << bad;
  }
}

}  // namespace
}  // namespace kite::host
