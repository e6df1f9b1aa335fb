/*
 * Tests the iOS Device layer against host test doubles: DPI from the screen's scale and idiom,
 * accelerometer samples from the input feed turned into acceleration events, and hardware calls
 * that only log. Screen and InputSource are shared singletons, so each test sets what it reads and
 * puts back what later tests touch.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "foundation/AutoreleasePool.h"
#include "foundation/EventAcceleration.h"
#include "foundation/EventDispatcher.h"
#include "foundation/EventListenerAcceleration.h"
#include "platform/host/InputSource.h"
#include "platform/host/Screen.h"
#include "platform/ios/Device.h"
#include "platform/ios/KTAccelerometerDispatcher.h"
#include "support/LogCapture.h"

using namespace kite;
using host::InterfaceOrientation;
using host::UserInterfaceIdiom;

// The DPI from scale and idiom; each case runs in a fresh process since the
// value is kept after the first call.
TEST(DeviceDeathTest, DpiFromScaleAndIdiom) {
  // The threadsafe style re-executes the test binary for each death test, so every case starts
  // with no cached DPI.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    bool answersScale;
    float scale;
    bool answersIdiom;
    UserInterfaceIdiom idiom;
    int dpi;
  };
  // Pad at scale 2 gives 264, phone at 3 gives 489 and at 2 gives 326. An unanswered idiom counts
  // as phone (326), and an unanswered scale gives 160 whatever the idiom.
  const Case cases[] = {
      {true, 2, true, UserInterfaceIdiom::PAD, 264},   {true, 3, true, UserInterfaceIdiom::PHONE, 489},
      {true, 2, true, UserInterfaceIdiom::PHONE, 326}, {true, 2, false, UserInterfaceIdiom::PAD, 326},
      {false, 3, true, UserInterfaceIdiom::OTHER, 160},
  };
  for (const auto& c : cases) {
    EXPECT_EXIT(
        {
          auto* screen = host::Screen::getInstance();
          screen->setScale(c.answersScale, c.scale);
          screen->setIdiom(c.answersIdiom, c.idiom);
          int first = Device::getDPI();
          int queries = screen->getQueryCount();
          screen->setScale(true, 10);
          bool cached = Device::getDPI() == first && screen->getQueryCount() == queries;
          std::exit(first == c.dpi && cached ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "")
        << c.dpi;
  }
}

// Samples from the feed reach acceleration listeners rotated to the
// orientation, only while the accelerometer is enabled.
TEST(Device, AccelerometerSamplesBecomeRotatedEvents) {
  auto* dispatcher = new EventDispatcher();
  dispatcher->setEnabled(true);
  KTAccelerometerDispatcher::sharedAccelerometerDispather()->setEventDispatcher(dispatcher);
  std::vector<Acceleration> seen;
  dispatcher->addEventListenerWithFixedPriority(
      EventListenerAcceleration::create([&](Acceleration* a, Event*) { seen.push_back(*a); }), 1);

  struct Case {
    InterfaceOrientation orientation;
    double x, y;
  };
  // From the sample (0.1, 0.2): landscape right gives (-y, x), landscape left (y, -x), upside down
  // (-x, -y), and unknown is left as portrait; z is never rotated.
  const Case cases[] = {
      {InterfaceOrientation::PORTRAIT, 0.1, 0.2},
      {InterfaceOrientation::LANDSCAPE_RIGHT, -0.2, 0.1},
      {InterfaceOrientation::LANDSCAPE_LEFT, 0.2, -0.1},
      {InterfaceOrientation::PORTRAIT_UPSIDE_DOWN, -0.1, -0.2},
      {InterfaceOrientation::UNKNOWN, 0.1, 0.2},
  };
  auto* feed = host::InputSource::getInstance();
  feed->clear();
  Device::setAccelerometerInterval(0.05f);
  EXPECT_DOUBLE_EQ(feed->getAccelerometerUpdateInterval(), 0.05f);
  Device::setAccelerometerEnabled(true);
  double time = 0;
  for (const auto& c : cases) {
    seen.clear();
    host::Screen::getInstance()->setOrientation(c.orientation);
    feed->addAcceleration(time += 1, 0.1, 0.2, 0.3);
    // advanceTo delivers the samples stamped up to that time, so each case yields exactly one
    // event carrying the sample's timestamp.
    feed->advanceTo(time);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_DOUBLE_EQ(seen[0].x, c.x);
    EXPECT_DOUBLE_EQ(seen[0].y, c.y);
    EXPECT_DOUBLE_EQ(seen[0].z, 0.3);
    EXPECT_DOUBLE_EQ(seen[0].timestamp, time);
  }
  Device::setAccelerometerEnabled(false);
  seen.clear();
  feed->addAcceleration(time += 1, 1, 1, 1);
  feed->advanceTo(time);
  EXPECT_TRUE(seen.empty());

  // Puts the shared screen in landscape right and detaches the dispatcher before releasing it, so
  // the singleton holds no pointer to it.
  host::Screen::getInstance()->setOrientation(InterfaceOrientation::LANDSCAPE_RIGHT);
  KTAccelerometerDispatcher::sharedAccelerometerDispather()->setEventDispatcher(nullptr);
  dispatcher->release();
  // Frees the autoreleased listener and other objects made during the test.
  PoolManager::getInstance()->getCurrentPool()->clear();
}

// Vibration and keep-screen-on have no hardware: they log and do not use the duration.
TEST(Device, HardwareWithoutHostLogs) {
  test::LogCapture capture;
  Device::vibrate(5);
  Device::vibrate(0);
  Device::setKeepScreenOn(true);
  ASSERT_EQ(capture.lines().size(), 3u);
  // Identical log lines for vibrate(5) and vibrate(0) show the duration does not reach the
  // message.
  EXPECT_EQ(capture.lines()[0], capture.lines()[1]);
  EXPECT_TRUE(capture.contains("keep the screen on: yes"));
}
