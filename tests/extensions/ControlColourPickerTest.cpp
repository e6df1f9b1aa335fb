// The colour panel with the shipped sheet: its first state drawn and read
// back, hue from the ring, saturation and brightness from the square, the
// disabled panel, and a missing sheet or frame.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "extensions/ControlColourPicker.h"
#include "extensions/ControlFixture.h"
#include "extensions/ControlHuePicker.h"
#include "extensions/ControlSaturationBrightnessPicker.h"
#include "foundation/FileUtils.h"
#include "nodes/SpriteFrameCache.h"
#include "support/ImageFixtures.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace kite::test {
namespace {

using kite::extension::ControlColourPicker;
using kite::extension::ControlHuePicker;
using kite::extension::ControlSaturationBrightnessPicker;
using E = Control::EventType;

// Panel coordinates (origin at the panel's centre) of the sheet's geometry:
// the ring around (-10, 0) with the marker at radius 70, the square's start
// at (-75, -65) and its picking box from (-40, -30), 65 points wide.
constexpr float kBoxLeft = -40, kBoxBottom = -30, kBoxSize = 65;

class ColourPickerTest : public ControlTest {
 protected:
  static constexpr float kScale = 0.3f;

  void SetUp() override {
    ControlTest::SetUp();
    if (IsSkipped()) return;
    paths = FileUtils::getInstance()->getSearchPaths();
    FileUtils::getInstance()->addSearchPath(fixturePath("../../game/res"), true);
  }
  void TearDown() override {
    FileUtils::getInstance()->setSearchPaths(paths);
    ControlTest::TearDown();
    SpriteFrameCache::destroyInstance();
  }
  // The panel at (32, 32) in a holder scaled to fit the target, in the running scene.
  ControlColourPicker* panel() {
    auto* picker = ControlColourPicker::create();
    if (!picker) return nullptr;
    auto* holder = Node::create();
    holder->setPosition(Vec2(32, 32));
    holder->setScale(kScale);
    holder->addChild(picker);
    recordEvents(picker, E::VALUE_CHANGED);
    drawFrame(holder);
    takeLog();
    return picker;
  }
  // A touch at a point in panel coordinates.
  void touchAt(const std::string& phase, float x, float y) { touch(phase, 1, 32 + kScale * x, 32 + kScale * y); }
  void tapAt(float x, float y) {
    touchAt("begin", x, y);
    touchAt("end", x, y);
  }

  std::vector<std::string> paths;
};

::testing::AssertionResult near(Vec2 got, Vec2 want, float tolerance = 0.05f) {
  if (got.distance(want) <= tolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << got.x << ", " << got.y << ") is not (" << want.x << ", " << want.y
                                       << ")";
}

// Channels within one step: the hue goes through float arithmetic.
::testing::AssertionResult near(const Color3B& got, const Color3B& want) {
  if (std::abs(got.r - want.r) <= 1 && std::abs(got.g - want.g) <= 1 && std::abs(got.b - want.b) <= 1)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << int(got.r) << "," << int(got.g) << "," << int(got.b);
}

// The first state, and what it draws.
TEST_F(ColourPickerTest, StartsAtHueZeroWithTheSquareRed) {
  ControlColourPicker* picker = panel();
  ASSERT_NE(picker, nullptr);
  EXPECT_TRUE(picker->getContentSize().equals(Size(206, 186)));
  ControlHuePicker* hue = picker->getHuePicker();
  ControlSaturationBrightnessPicker* square = picker->getcolourPicker();
  EXPECT_FLOAT_EQ(hue->getHue(), 0);
  EXPECT_TRUE(near(hue->getSlider()->getPosition(), Vec2(-80, 0)));  // the ring's left
  EXPECT_EQ(square->getBackground()->getColor(), Color3B(255, 0, 0));
  // Saturation 0 and value 0: the box's bottom-right corner.
  EXPECT_TRUE(near(square->getSlider()->getPosition(), Vec2(kBoxLeft + kBoxSize, kBoxBottom)));
  EXPECT_FLOAT_EQ(square->getSaturation(), 1 / kBoxSize);
  EXPECT_FLOAT_EQ(square->getBrightness(), 0);
  EXPECT_TRUE(square->getStartPos().equals(Vec2(-75, -65)));
  EXPECT_TRUE(hue->getStartPos().equals(Vec2(-95, -85)));

  // Pixels at panel points * 0.3 + (32, 32); the sheet is filtered, hence the tolerance.
  EXPECT_TRUE(pixelIs(50, 32, {0, 255, 255, 255}, 40));   // the ring's right: hue 180
  EXPECT_TRUE(pixelIs(29, 53, {127, 0, 255, 255}, 40));   // its top: hue 270
  EXPECT_TRUE(pixelIs(29, 11, {127, 255, 0, 255}, 40));   // its bottom: hue 90
  EXPECT_TRUE(pixelIs(21, 41, {240, 14, 14, 255}, 40));   // the box's top left: full saturation and value
  EXPECT_TRUE(pixelIs(38, 41, {240, 225, 225, 255}, 40)); // its top right: no saturation
  EXPECT_TRUE(pixelIs(30, 24, {0, 0, 0, 255}, 40));       // its bottom: no value
  EXPECT_TRUE(pixelIs(58, 56, {58, 58, 64, 255}, 12));    // the panel beside the ring
}

// setColor moves both markers and broadcasts nothing; a touch on the ring
// straight right of its centre then picks hue 180, native and Lua handlers told.
TEST_F(ColourPickerTest, RingTouchPicksTheHueInItsDirection) {
  ControlColourPicker* picker = panel();
  ASSERT_NE(picker, nullptr);
  addLuaHandler(picker, E::VALUE_CHANGED, "lua");
  picker->setColor(Color3B(255, 0, 0));
  EXPECT_TRUE(takeLog().empty());
  ControlHuePicker* hue = picker->getHuePicker();
  ControlSaturationBrightnessPicker* square = picker->getcolourPicker();
  EXPECT_FLOAT_EQ(hue->getHue(), 0);
  EXPECT_FLOAT_EQ(square->getSaturation(), 1);
  EXPECT_FLOAT_EQ(square->getBrightness(), 1);
  EXPECT_TRUE(near(square->getSlider()->getPosition(), Vec2(kBoxLeft, kBoxBottom + kBoxSize)));

  tapAt(60, 0);
  EXPECT_NEAR(hue->getHue(), 180, 0.1);
  EXPECT_TRUE(near(hue->getSlider()->getPosition(), Vec2(60, 0), 0.2f));
  EXPECT_TRUE(near(picker->getColor(), Color3B(0, 255, 255)));
  EXPECT_TRUE(near(square->getBackground()->getColor(), Color3B(0, 255, 255)));
  EXPECT_EQ(takeLog(), (std::vector<std::string>{"ev 256", "lua 256"}));

  // The top of the ring is 270; off the ring nothing is claimed.
  tapAt(-10, 70);
  EXPECT_NEAR(hue->getHue(), 270, 0.1);
  tapAt(-10, 85);
  tapAt(75, 60);
  EXPECT_NEAR(hue->getHue(), 270, 0.1);
  EXPECT_EQ(takeLog().size(), 2u);
}

// Drags on the square: the values stop at the box's edges while the marker
// follows the touch within the circle; a move out of the circle changes nothing.
TEST_F(ColourPickerTest, SquareGivesSaturationAndBrightnessFromTheBox) {
  ControlColourPicker* picker = panel();
  ASSERT_NE(picker, nullptr);
  ControlSaturationBrightnessPicker* square = picker->getcolourPicker();
  const struct {
    const char* what;
    float x, y;
    float saturation, brightness;
  } cases[] = {
      {"beyond the left edge", -45, 0, 1, 30 / kBoxSize},
      {"beyond the right edge", 28, 0, 1 / kBoxSize, 30 / kBoxSize},
      {"above the top", -10, 40, 1 - 30 / kBoxSize, 1},
      {"below the bottom", -10, -40, 1 - 30 / kBoxSize, 0},
      {"inside", -27, 10, 0.8f, 40 / kBoxSize},
  };
  for (const auto& c : cases) {
    touchAt("begin", c.x, c.y);
    EXPECT_NEAR(square->getSaturation(), c.saturation, 1e-3) << c.what;
    EXPECT_NEAR(square->getBrightness(), c.brightness, 1e-3) << c.what;
    EXPECT_TRUE(near(square->getSlider()->getPosition(), Vec2(c.x, c.y), 0.2f)) << c.what;
    touchAt("move", -10, 75);  // out of the circle
    EXPECT_NEAR(square->getSaturation(), c.saturation, 1e-3) << c.what;
    touchAt("end", -10, 75);
    EXPECT_EQ(takeLog(), std::vector<std::string>{"ev 256"}) << c.what;
  }
  // Hue 0 with saturation 0.8 and value 40 / 65.
  EXPECT_TRUE(near(picker->getColor(), Color3B(156, 31, 31)));
}

// Disabled, neither the ring nor the square claims a touch.
TEST_F(ColourPickerTest, DisabledPanelClaimsNoTouch) {
  ControlColourPicker* picker = panel();
  ASSERT_NE(picker, nullptr);
  picker->setEnabled(false);
  EXPECT_FALSE(picker->getHuePicker()->isEnabled());
  EXPECT_EQ(picker->getHuePicker()->getSlider()->getOpacity(), 128);
  EXPECT_EQ(picker->getcolourPicker()->getSlider()->getOpacity(), 128);
  tapAt(60, 0);
  tapAt(-27, 9);
  EXPECT_FLOAT_EQ(picker->getHuePicker()->getHue(), 0);
  EXPECT_FLOAT_EQ(picker->getcolourPicker()->getBrightness(), 0);
  EXPECT_TRUE(takeLog().empty());
  picker->setEnabled(true);
  tapAt(60, 0);
  EXPECT_NEAR(picker->getHuePicker()->getHue(), 180, 0.1);
}

// A handler that drops the panel while it reacts to the ring.
TEST_F(ColourPickerTest, HandlerMayDropThePanel) {
  ControlColourPicker* picker = ControlColourPicker::create();
  ASSERT_NE(picker, nullptr);
  picker->retain();
  PoolManager::getInstance()->getCurrentPool()->clear();
  recorders.push_back(new ActionRecorder("drop"));
  picker->addTargetWithActionForControlEvents(recorders.back(), KT_CONTROL_SELECTOR(ActionRecorder::dropSender),
                                              E::VALUE_CHANGED);
  EXPECT_TRUE(picker->getHuePicker()->checkSliderPosition(Vec2(60, 0)));
  EXPECT_EQ(takeLog(), std::vector<std::string>{"drop 256"});
}

// Without the sheet, or with a frame missing from it, nothing is made.
TEST_F(ColourPickerTest, MissingSheetOrFrameMakesNothing) {
  LogCapture logs;
  TempDir dir;
  FileUtils::getInstance()->setSearchPaths({dir.path()});
  EXPECT_EQ(ControlColourPicker::create(), nullptr);

  // A sheet of the panel's frame only.
  const Bytes image = readFile(fixturePath("../../game/res/extensions/KTControlColourPickerSpriteSheet.png"));
  ASSERT_FALSE(image.empty());
  ASSERT_TRUE(writeFile(dir.write("extensions/KTControlColourPickerSpriteSheet.png", ""), image));
  dir.write("extensions/KTControlColourPickerSpriteSheet.plist",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
            "<key>frames</key><dict><key>menuColourPanelBackground.png</key><dict>"
            "<key>frame</key><string>{{0,0},{206,186}}</string><key>offset</key><string>{0,0}</string>"
            "<key>rotated</key><false/><key>sourceSize</key><string>{206,186}</string></dict></dict>"
            "<key>metadata</key><dict><key>format</key><integer>2</integer></dict></dict></plist>");
  EXPECT_EQ(ControlColourPicker::create(), nullptr);
  EXPECT_TRUE(logs.contains("frame of the colour picker's sheet is missing"));

  auto* target = Node::create();
  EXPECT_EQ(ControlHuePicker::create(target, Vec2(0, 0)), nullptr);
  EXPECT_EQ(ControlSaturationBrightnessPicker::create(target, Vec2(0, 0)), nullptr);
  EXPECT_EQ(target->getChildrenCount(), 0);
}

}  // namespace
}  // namespace kite::test
