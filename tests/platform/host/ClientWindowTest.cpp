// The client in a window on a virtual X server: the window shows the frame
// the client captures, the mouse and keys reach the scripts as touches and
// keys, focus is the foreground, a resize re-applies the design resolution,
// closing ends the run normally; without a display the client refuses.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "VirtualDisplay.h"
#include "foundation/Image.h"
#include "support/TempDir.h"

using namespace windowtest;

namespace {

constexpr const char* kTitle = "Kite window test";

// A red screen with a green box at the bottom left; every input and life
// event printed as one line.
constexpr const char* kScene = R"(
function __G__TRACKBACK__(msg) release_print("LUA ERROR: " .. tostring(msg)) return msg end
local director = kt.Director:getInstance()
director:getOpenGLView():setDesignResolutionSize(160, 120, 2)
local scene = kt.Scene:create()
local layer = kt.LayerColor:create({r = 200, g = 30, b = 30, a = 255})
scene:addChild(layer)
local box = kt.LayerColor:create({r = 20, g = 190, b = 60, a = 255}, 40, 30)
box:setPosition(10, 10)
scene:addChild(box)

local touches = kt.EventListenerTouchOneByOne:create()
local phases = {[40] = "began", [41] = "moved", [42] = "ended", [43] = "cancelled"}
for kind, phase in pairs(phases) do
    touches:registerScriptHandler(function(touch)
        local p = touch:getLocation()
        release_print(string.format("touch %s %d %d", phase, math.floor(p.x + 0.5), math.floor(p.y + 0.5)))
        return true
    end, kind)
end
scene:getEventDispatcher():addEventListenerWithSceneGraphPriority(touches, scene)

local keys = kt.EventListenerKeyboard:create()
keys:registerScriptHandler(function(code) release_print("key down " .. code) end, 38)
scene:getEventDispatcher():addEventListenerWithSceneGraphPriority(keys, scene)
layer:setKeyboardEnabled(true)
layer:registerScriptKeypadHandler(function(name) release_print("keypad " .. tostring(name)) end)

scene:registerScriptHandler(function(event) release_print("scene " .. event) end)
function applicationDidEnterBackground() release_print("lifecycle background") end
function applicationWillEnterForeground() release_print("lifecycle foreground") end

local last = ""
director:getScheduler():scheduleScriptFunc(function()
    local size = director:getOpenGLView():getFrameSize()
    local text = string.format("frame %dx%d", size.width, size.height)
    if text ~= last then
        last = text
        release_print(text)
    end
end, 0, false)
kt.UserDefault:getInstance():setStringForKey("window_test", "kept after close")
director:runWithScene(scene)
release_print("scene ready")
)";

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The lines of the output that start with the prefix, in order.
std::vector<std::string> linesWith(const std::string& output, const std::string& prefix) {
  std::vector<std::string> lines;
  std::istringstream in(output);
  std::string line;
  while (std::getline(in, line)) {
    const auto at = line.find(prefix);
    if (at != std::string::npos) lines.push_back(line.substr(at));
  }
  return lines;
}

struct Pixel {
  int r, g, b;
};

Pixel at(const std::vector<unsigned char>& rgb, int width, int x, int y) {
  const size_t i = (static_cast<size_t>(y) * width + x) * 3;
  return {rgb[i], rgb[i + 1], rgb[i + 2]};
}

class ClientWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    _dir.write("writable/src/window_scene.lua", kScene);
    _dir.write("writable/debugruntime/config.json",
               std::string(R"({"init_cfg": {"width": 160, "height": 120, "name": ")") + kTitle +
                   R"(", "entry": "window_scene.lua"}})");
    _dir.write("capture/.keep", "");
  }

  std::vector<std::string> client(const std::vector<std::string>& extra) const {
    std::vector<std::string> argv = {TOVARN_CLIENT, "--writable", _dir.path() + "writable",
                                     "--resources", TOVARN_RESOURCES};
    argv.insert(argv.end(), extra.begin(), extra.end());
    return argv;
  }

  VirtualDisplay _x;
  kite::test::TempDir _dir;
};

TEST_F(ClientWindowTest, ShowsFramesTakesInputResizesAndCloses) {
  if (!haveProgram("xdotool") || !_x.available())
    GTEST_SKIP() << "needs Xvfb and xdotool (scripts/deps.sh installs them)";
  Child game(client({"--window", "--capture", _dir.path() + "capture"}), _x.name(),
             _dir.path() + "out.txt");
  ASSERT_TRUE(game.started());
  const unsigned long window = _x.findWindow(kTitle);
  ASSERT_NE(window, 0u) << game.output();
  ASSERT_TRUE(game.waitForOutput("frame 160x120")) << game.output();
  int width = 0, height = 0;
  ASSERT_TRUE(_x.size(window, width, height));
  EXPECT_EQ(width, 160);
  EXPECT_EQ(height, 120);
  const std::string id = std::to_string(window);

  // A click, a drag, and a press that leaves the window (cancelled). Touch
  // locations are GL points: y counts from the bottom of the 120-point view.
  ASSERT_TRUE(_x.xdotool({"mousemove", "--window", id, "30", "40", "click", "1"}));
  ASSERT_TRUE(_x.xdotool({"mousemove", "--window", id, "50", "60", "mousedown", "1",
                          "mousemove", "--window", id, "70", "90", "mouseup", "1"}));
  ASSERT_TRUE(_x.xdotool({"mousemove", "--window", id, "100", "20", "mousedown", "1",
                          "mousemove", "400", "300", "mouseup", "1"}));
  // Keys, with the window focused: letters, digits, arrows, Enter,
  // Backspace, Space, Tab, the modifiers, Escape as back and Menu.
  _x.focus(window);
  ASSERT_TRUE(_x.xdotool({"key", "a", "5", "Left", "Up", "Return", "BackSpace", "space", "Tab",
                          "shift", "ctrl", "alt", "Escape", "Menu"}));
  ASSERT_TRUE(game.waitForOutput("keypad menuClicked")) << game.output();

  const std::vector<std::string> expectedTouches = {
      "touch began 30 80",  "touch ended 30 80",  "touch began 50 60",
      "touch moved 70 30",  "touch ended 70 30",  "touch began 100 100",
      "touch cancelled 160 120"};
  std::vector<std::string> touches = linesWith(game.output(), "touch ");
  // The cancelled touch's point is where the pointer left: only its phase counts.
  ASSERT_EQ(touches.size(), expectedTouches.size()) << game.output();
  for (size_t i = 0; i + 1 < touches.size(); ++i) EXPECT_EQ(touches[i], expectedTouches[i]);
  EXPECT_EQ(touches.back().rfind("touch cancelled", 0), 0u) << touches.back();

  const std::vector<std::string> expectedKeys = {
      "key down 65", "key down 53", "key down 159", "key down 161", "key down 13", "key down 8",
      "key down 32", "key down 9",  "key down 14",  "key down 15",  "key down 16", "key down 7",
      "key down 18"};
  EXPECT_EQ(linesWith(game.output(), "key down "), expectedKeys);
  const std::vector<std::string> keypad = {"keypad backClicked", "keypad menuClicked"};
  std::vector<std::string> keypadLines;
  for (const auto& line : linesWith(game.output(), "keypad "))
    if (line == keypad[0] || line == keypad[1]) keypadLines.push_back(line);
  EXPECT_EQ(keypadLines, keypad);

  // Focus away and back: background and foreground.
  _x.focus(0);
  ASSERT_TRUE(game.waitForOutput("lifecycle background")) << game.output();
  _x.focus(window);
  ASSERT_TRUE(game.waitForOutput("lifecycle foreground")) << game.output();

  // A wider, lower window: show-all puts the 160 × 120 design area, scaled
  // to 133 × 100, in the middle with bars on both sides.
  ASSERT_TRUE(_x.xdotool({"windowsize", id, "200", "100"}));
  ASSERT_TRUE(game.waitForOutput("frame 200x100")) << game.output();
  std::vector<unsigned char> shown;
  Pixel middle{}, bar{};
  for (int tries = 0; tries < 200; ++tries) {
    ASSERT_TRUE(_x.grab(window, 200, 100, shown));
    middle = at(shown, 200, 100, 20);
    bar = at(shown, 200, 10, 50);
    if (middle.r > 150 && bar.r < 50) break;
    usleep(20000);
  }
  EXPECT_GT(middle.r, 150);
  EXPECT_LT(middle.g, 80);
  EXPECT_LT(bar.r, 50);
  // The green box: design (10..50, 10..40) from the bottom left.
  const Pixel box = at(shown, 200, 33 + 25, 100 - 20);
  EXPECT_GT(box.g, 150);
  EXPECT_LT(box.r, 80);

  _x.requestClose(window);
  EXPECT_EQ(game.wait(), 0) << game.output();
  const std::string output = game.output();
  EXPECT_NE(output.find("the window was closed"), std::string::npos) << output;
  EXPECT_NE(output.find("scene exit"), std::string::npos) << output;

  // The window showed the frame the client captured at its end.
  kite::Image* image = new kite::Image();
  ASSERT_TRUE(image->initWithImageFile(_dir.path() + "capture/last-frame.png"));
  ASSERT_EQ(image->getWidth(), 200);
  ASSERT_EQ(image->getHeight(), 100);
  const unsigned char* data = image->getData();
  const int stride = image->hasAlpha() ? 4 : 3;
  ASSERT_EQ(image->getDataLen(), 200 * 100 * stride);
  int worst = 0;
  for (int i = 0; i < 200 * 100; ++i) {
    for (int c = 0; c < 3; ++c)
      worst = std::max(worst, std::abs(data[i * stride + c] - shown[i * 3 + c]));
  }
  image->release();
  EXPECT_LE(worst, 2);

  // The writable data reached its file.
  std::string files;
  const std::string dir = _dir.path() + "writable/";
  files += readAll(dir + "UserDefaults.plist");
  EXPECT_NE(files.find("kept after close"), std::string::npos);
}

// The other options in a window: fixed steps, the input file, the frame
// limit, which ends the run by itself, and the stats: the paced frame's
// wall time and, apart, the main thread's own CPU time a frame, and the
// real-time clock at the first frame's present, within the run.
TEST_F(ClientWindowTest, FixedStepsInputFileAndFrameLimit) {
  if (!_x.available()) GTEST_SKIP() << "needs Xvfb (scripts/deps.sh installs it)";
  _dir.write("input.txt", "0.05 touch_began 1 10 10\n0.06 touch_ended 1 10 10\n0.07 key_up 7\n");
  const auto realTimeNs = [] {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
  };
  const long long started = realTimeNs();
  Child game(client({"--window", "--frames", "8", "--fixed-dt", "0.0333", "--input",
                     _dir.path() + "input.txt", "--capture", _dir.path() + "capture", "--stats"}),
             _x.name(), _dir.path() + "out.txt");
  ASSERT_TRUE(game.started());
  EXPECT_EQ(game.wait(), 0) << game.output();
  const long long ended = realTimeNs();
  const std::string output = game.output();
  const std::vector<std::string> first = linesWith(output, "tovarn: first frame at ");
  ASSERT_EQ(first.size(), 1u) << output;
  std::smatch at;
  ASSERT_TRUE(std::regex_match(first[0], at, std::regex("tovarn: first frame at ([0-9]+) ns"))) << first[0];
  EXPECT_GT(std::stoll(at[1]), started) << first[0];
  EXPECT_LT(std::stoll(at[1]), ended) << first[0];
  for (const char* line : {"touch began 10 110", "touch ended 10 110", "keypad backClicked",
                           "scene exit"})
    EXPECT_NE(output.find(line), std::string::npos) << line << "\n" << output;
  const std::vector<std::string> stats = linesWith(output, "tovarn: stats: ");
  ASSERT_EQ(stats.size(), 1u) << output;
  std::smatch figures;
  ASSERT_TRUE(std::regex_match(stats[0], figures,
                               std::regex("tovarn: stats: frames 8, ([0-9]+\\.[0-9]{3}) ms/frame, draw calls [0-9]+, "
                                          "vertices [0-9]+, hidden [0-9]+, work ([0-9]+\\.[0-9]{3}) CPU-ms/frame")))
      << stats[0];
  // One thread's CPU time never passes the time it ran in.
  EXPECT_LE(std::stod(figures[2]), std::stod(figures[1]) + 0.001) << stats[0];
  kite::Image* image = new kite::Image();
  EXPECT_TRUE(image->initWithImageFile(_dir.path() + "capture/last-frame.png"));
  image->release();
}

// An entry script that fails in a window: its error line, the window kept
// drawing until the run ends, then exit status 1.
TEST_F(ClientWindowTest, FailedEntryScriptKeepsTheWindowAndEndsWithStatus1) {
  if (!_x.available()) GTEST_SKIP() << "needs Xvfb (scripts/deps.sh installs it)";
  _dir.write("writable/src/window_scene.lua", "local x = 1\nerror('broken at the top')\n");
  Child game(client({"--window", "--frames", "4", "--fixed-dt", "0.0333", "--stats"}), _x.name(),
             _dir.path() + "failed.txt");
  ASSERT_TRUE(game.started());
  EXPECT_EQ(game.wait(), 1) << game.output();
  const std::string output = game.output();
  EXPECT_NE(output.find("[LUA ERROR] "), std::string::npos) << output;
  EXPECT_NE(output.find("window_scene.lua:2: broken at the top"), std::string::npos) << output;
  EXPECT_NE(output.find("frames 4,"), std::string::npos) << output;
}

TEST_F(ClientWindowTest, WithoutADisplayRefusesWithCode2) {
  // A display number no server has.
  const std::string missing = ":" + std::to_string(5000 + getpid() % 1000);
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "DISPLAY is not set"},
      {missing, "cannot open the X display \"" + missing + "\""},
  };
  for (const auto& [display, message] : cases) {
    SCOPED_TRACE(display);
    Child game(client({"--window"}), display, _dir.path() + "refused" + display + ".txt");
    ASSERT_TRUE(game.started());
    EXPECT_EQ(game.wait(), 2);
    EXPECT_EQ(game.output().rfind("tovarn: --window: ", 0), 0u) << game.output();
    EXPECT_NE(game.output().find(message), std::string::npos) << game.output();
  }
}

}  // namespace
