// The window shows the pixels the headless client draws: a still scene of
// opaque, translucent and tinted sprites over translucent layers, run once
// headless and once in a window, on a local display (frames through shared
// memory, as llvmpipe is a software renderer), on a local display with the
// EGL window surface forced, and over TCP (no shared memory: frames through
// the socket, said once in the log, on the window surface).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "VirtualDisplay.h"
#include "foundation/Image.h"
#include "support/TempDir.h"

using namespace windowtest;

namespace {

constexpr const char* kPresentTitle = "Kite present test";
constexpr int kPresentWidth = 240;
constexpr int kPresentHeight = 160;

constexpr const char* kPresentScene = R"(
function __G__TRACKBACK__(msg) release_print("LUA ERROR: " .. tostring(msg)) return msg end
local director = kt.Director:getInstance()
local scene = kt.Scene:create()
scene:addChild(kt.LayerColor:create({r = 30, g = 60, b = 120, a = 255}))
local veil = kt.LayerColor:create({r = 250, g = 200, b = 40, a = 100}, 120, 80)
veil:setPosition(60, 40)
scene:addChild(veil)
local looks = {
    {x = 40, y = 40, opacity = 255, color = {r = 255, g = 255, b = 255}},
    {x = 100, y = 90, opacity = 128, color = {r = 255, g = 255, b = 255}},
    {x = 160, y = 60, opacity = 200, color = {r = 255, g = 160, b = 120}},
    {x = 200, y = 120, opacity = 90, color = {r = 80, g = 255, b = 140}},
}
for i, look in ipairs(looks) do
    local sprite = kt.Sprite:create("res/ship.png")
    if not sprite then error("no res/ship.png") end
    sprite:setPosition(look.x, look.y)
    sprite:setScale(2)
    sprite:setRotation(i * 25)
    sprite:setOpacity(look.opacity)
    sprite:setColor(look.color)
    scene:addChild(sprite)
end
local frames = 0
director:getScheduler():scheduleScriptFunc(function()
    frames = frames + 1
    if frames == 10 then release_print("ten frames") end
end, 0, false)
director:runWithScene(scene)
release_print("scene ready")
)";

// RGB of an RGB or RGBA capture file; empty when it cannot be read or is not
// of the scene's size.
std::vector<unsigned char> readCapture(const std::string& path) {
  std::vector<unsigned char> rgb;
  kite::Image* image = new kite::Image();
  if (image->initWithImageFile(path) && image->getWidth() == kPresentWidth &&
      image->getHeight() == kPresentHeight) {
    const int stride = image->hasAlpha() ? 4 : 3;
    const unsigned char* data = image->getData();
    for (int i = 0; i < kPresentWidth * kPresentHeight; ++i) rgb.insert(rgb.end(), data + i * stride, data + i * stride + 3);
  }
  image->release();
  return rgb;
}

// The largest difference of one channel.
int worstDifference(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
  if (a.size() != b.size()) return 256;
  int worst = 0;
  for (size_t i = 0; i < a.size(); ++i) worst = std::max(worst, std::abs(a[i] - b[i]));
  return worst;
}

struct Display {
  const char* name;
  bool overTcp;
  const char* present;  // KITE_WINDOW_PRESENT, or null
  const char* path;     // the log's line on the path taken
};

class WindowPresentTest : public ::testing::TestWithParam<Display> {
 protected:
  void SetUp() override {
    _dir.write("writable/src/present_scene.lua", kPresentScene);
    _dir.write("writable/debugruntime/config.json",
               "{\"init_cfg\": {\"width\": " + std::to_string(kPresentWidth) + ", \"height\": " +
                   std::to_string(kPresentHeight) + ", \"name\": \"" + kPresentTitle +
                   "\", \"entry\": \"present_scene.lua\"}}");
    _dir.write("headless/.keep", "");
    _dir.write("window/.keep", "");
  }

  std::vector<std::string> client(const std::vector<std::string>& extra) const {
    std::vector<std::string> argv = {TOVARN_CLIENT, "--writable", _dir.path() + "writable",
                                     "--resources", TOVARN_RESOURCES};
    argv.insert(argv.end(), extra.begin(), extra.end());
    return argv;
  }

  kite::test::TempDir _dir;
};

TEST_P(WindowPresentTest, WindowShowsTheHeadlessPixels) {
  const Display& display = GetParam();
  const bool overTcp = display.overTcp;
  VirtualDisplay x(overTcp);
  if (!x.available()) GTEST_SKIP() << "needs Xvfb (scripts/deps.sh installs it)";

  Child headless(client({"--headless", "--frames", "5", "--capture", _dir.path() + "headless"}),
                 "", _dir.path() + "headless.txt");
  ASSERT_TRUE(headless.started());
  ASSERT_EQ(headless.wait(), 0) << headless.output();
  const std::vector<unsigned char> drawn = readCapture(_dir.path() + "headless/last-frame.png");
  ASSERT_FALSE(drawn.empty()) << headless.output();

  if (display.present) setenv("KITE_WINDOW_PRESENT", display.present, 1);
  Child game(client({"--window", "--capture", _dir.path() + "window"}), x.name(),
             _dir.path() + "window.txt");
  unsetenv("KITE_WINDOW_PRESENT");
  ASSERT_TRUE(game.started());
  const unsigned long window = x.findWindow(kPresentTitle);
  ASSERT_NE(window, 0u) << game.output();
  ASSERT_TRUE(game.waitForOutput("ten frames")) << game.output();
  // A still scene: once a frame has reached the window, every one is the same.
  std::vector<unsigned char> shown;
  for (int tries = 0; tries < 200; ++tries) {
    ASSERT_TRUE(x.grab(window, kPresentWidth, kPresentHeight, shown));
    if (worstDifference(shown, drawn) == 0) break;
    usleep(20000);
  }
  EXPECT_EQ(worstDifference(shown, drawn), 0);
  x.requestClose(window);
  EXPECT_EQ(game.wait(), 0) << game.output();
  EXPECT_EQ(worstDifference(readCapture(_dir.path() + "window/last-frame.png"), drawn), 0);

  const std::string output = game.output();
  const std::string socketLine = "frames go through the X socket";
  const size_t said = output.find(socketLine);
  if (overTcp) {
    ASSERT_NE(said, std::string::npos) << output;
    EXPECT_EQ(output.find(socketLine, said + 1), std::string::npos) << output;
  } else {
    EXPECT_EQ(said, std::string::npos) << output;
  }
  EXPECT_NE(output.find(display.path), std::string::npos) << output;
  EXPECT_EQ(output.find("LUA ERROR"), std::string::npos) << output;
}

INSTANTIATE_TEST_SUITE_P(
    Displays, WindowPresentTest,
    ::testing::Values(Display{"Local", false, nullptr, "frames go through shared images (renderer llvmpipe"},
                      Display{"LocalSurface", false, "surface", "frames go to an EGL window surface (renderer llvmpipe"},
                      Display{"OverTcp", true, nullptr, "frames go to an EGL window surface"}),
    [](const ::testing::TestParamInfo<Display>& info) { return std::string(info.param.name); });

}  // namespace
