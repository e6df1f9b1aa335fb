/*
 * Checks that RootViewController's orientation answers follow the configured landscape flag,
 * rebuilding the configuration for each case.
 */
#include <gtest/gtest.h>

#include "game/GameTestSupport.h"
#include "ios/RootViewController.h"
#include "runtime/ConfigParser.h"
#include "support/TempDir.h"

namespace {

// Orientation answers follow the configured landscape flag (portrait's mask is 4 alone).
TEST(RootViewController, OrientationFromConfiguration) {
  gametest::writableFolder();
  kite::test::TempDir dir;
  struct Case {
    const char* json;
    bool autorotate;
    unsigned mask;
    bool allowed[5];  // orientations 0 to 4
  } cases[] = {
      {R"({"init_cfg": {"isLandscape": true}})", true, 24u, {false, false, false, true, true}},
      {R"({"init_cfg": {"isLandscape": false}})", false, 4u, {false, true, true, false, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    // Purging first makes the controller read this case's config rather than the previous one.
    ConfigParser::purge();
    ConfigParser::getInstance()->readConfig(dir.write("config.json", c.json));
    RootViewController controller;
    EXPECT_EQ(controller.shouldAutorotate(), c.autorotate);
    EXPECT_EQ(controller.supportedInterfaceOrientations(), c.mask);
    EXPECT_TRUE(controller.prefersStatusBarHidden());
    for (int o = 0; o <= 4; ++o)
      EXPECT_EQ(controller.shouldAutorotateToInterfaceOrientation(o), c.allowed[o]) << o;
  }
  // Purged again so later tests do not see this file's configuration.
  ConfigParser::purge();
}

}  // namespace
