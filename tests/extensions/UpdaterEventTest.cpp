/*
 * Tests the listener for updater events: it should receive only events named after its own
 * updater, and a clone should receive the same events. Each callback writes a line to a shared
 * log, and the test compares the whole log after dispatching a typed event, an event for the other
 * updater and an untyped custom event. A second test checks that a listener missing its updater or
 * its callback is reported unavailable.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "extensions/EventAssetsManagerEx.h"
#include "extensions/EventListenerAssetsManagerEx.h"
#include "foundation/EventDispatcher.h"
#include "support/ClearPool.h"

namespace kite::test {
namespace {

using extension::AssetsManagerEx;
using extension::EventAssetsManagerEx;
using extension::EventListenerAssetsManagerEx;
using Code = EventAssetsManagerEx::EventCode;

// Two distinct updater addresses; the listener keys on the address only.
int managerSlots[2];
// The two slots are distinct array elements, so indices 0 and 1 always give two different, stable
// pointers.
const AssetsManagerEx* managerAt(int i) {
  return reinterpret_cast<const AssetsManagerEx*>(&managerSlots[i]);
}

// Each listener hears only the events sent under its own updater's name, as typed
// events with every field; its clone hears the same; an untyped event arrives as null.
TEST(UpdaterEventTest, ListenerHearsOnlyItsOwnManager) {
  auto* dispatcher = new EventDispatcher();
  dispatcher->setEnabled(true);
  std::vector<std::string> heard;
  auto record = [&](const char* who) {
    // Logs "who code assetId message", or "who null" when the event does not arrive as an updater
    // event.
    return [&heard, who](EventAssetsManagerEx* e) {
      heard.push_back(std::string(who) + (e ? " " + std::to_string(static_cast<int>(
                                                       e->getEventCode())) + " " +
                                                  e->getAssetId() + " " + e->getMessage()
                                            : " null"));
    };
  };
  auto* first = EventListenerAssetsManagerEx::create(managerAt(0), record("first"));
  auto* second = EventListenerAssetsManagerEx::create(managerAt(1), record("second"));
  ASSERT_TRUE(first && second);
  auto* copy = first->clone();
  ASSERT_NE(copy, nullptr);
  // Rising fixed priorities fix the order of delivery: first, then copy, then second.
  dispatcher->addEventListenerWithFixedPriority(first, 1);
  dispatcher->addEventListenerWithFixedPriority(copy, 2);
  dispatcher->addEventListenerWithFixedPriority(second, 3);

  std::string name0 = EventListenerAssetsManagerEx::eventNameFor(managerAt(0));
  std::string name1 = EventListenerAssetsManagerEx::eventNameFor(managerAt(1));
  // rfind at position 0 checks that the name starts with this prefix.
  EXPECT_EQ(name0.rfind("__kt_assets_manager_0x", 0), 0u);
  EXPECT_NE(name0, name1);

  auto* manager = const_cast<AssetsManagerEx*>(managerAt(0));
  EventAssetsManagerEx failed(name0, manager, Code::MANIFEST_DOWNLOAD_ERROR, 12.5f, 50.f,
                              "@manifest", "refused", 7, 3);
  EXPECT_EQ(failed.getAssetsManagerEx(), manager);
  EXPECT_EQ(failed.getCURLECode(), 7);
  EXPECT_EQ(failed.getCURLMCode(), 3);
  EXPECT_FLOAT_EQ(failed.getPercent(), 12.5f);
  EXPECT_FLOAT_EQ(failed.getPercentByFile(), 50.f);
  dispatcher->dispatchEvent(&failed);
  EventAssetsManagerEx other(name1, nullptr, Code::UPDATE_FINISHED);
  dispatcher->dispatchEvent(&other);
  // The untyped event under name0 reaches first and its clone, and each logs "null".
  dispatcher->dispatchCustomEvent(name0);

  // The strings expect MANIFEST_DOWNLOAD_ERROR to log as 1 and UPDATE_FINISHED as 8. "other" has
  // no asset id or message, so its line ends in two spaces.
  EXPECT_EQ(heard, (std::vector<std::string>{"first 1 @manifest refused",
                                             "first 1 @manifest refused", "second 8  ",
                                             "first null", "first null"}));
  dispatcher->release();
  // Releases the listeners that create left in the pool.
  clearPool();
}

// Without an updater or a callback a listener is not available and is refused.
TEST(UpdaterEventTest, IncompleteListenersAreUnavailable) {
  auto* noManager = EventListenerAssetsManagerEx::create(nullptr, [](EventAssetsManagerEx*) {});
  auto* noCallback = EventListenerAssetsManagerEx::create(managerAt(0), nullptr);
  auto* complete = EventListenerAssetsManagerEx::create(managerAt(0), [](EventAssetsManagerEx*) {});
  ASSERT_TRUE(noManager && noCallback && complete);
  // create still returns objects for incomplete input, so only checkAvailable tells them apart.
  EXPECT_FALSE(noManager->checkAvailable());
  EXPECT_FALSE(noCallback->checkAvailable());
  EXPECT_TRUE(complete->checkAvailable());
  clearPool();
}

}  // namespace
}  // namespace kite::test
