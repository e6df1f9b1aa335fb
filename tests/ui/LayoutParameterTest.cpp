/*
 * Tests the layout parameter classes. A freshly created parameter reports its type and empty
 * defaults. Clone and copyProperties carry margin, alignment, gravity and names, but never the
 * placed flag. Each test ends with test::clearPool so the objects made by create() do not outlive
 * it.
 */
#include "ui/LayoutParameter.h"

#include <gtest/gtest.h>

#include "support/ClearPool.h"

namespace kite::ui {
namespace {

using Align = RelativeLayoutParameter::RelativeAlign;
using Gravity = LinearLayoutParameter::LinearGravity;

// New parameters report their type and zero defaults.
TEST(LayoutParameterTest, Defaults) {
  EXPECT_EQ(LayoutParameter::create()->getLayoutType(), LayoutParameter::Type::NONE);
  auto* linear = LinearLayoutParameter::create();
  // The linear type is checked as the integer 1, so the enum's numbering is fixed and not only its
  // names.
  EXPECT_EQ(static_cast<int>(linear->getLayoutType()), 1);
  EXPECT_EQ(linear->getGravity(), Gravity::NONE);
  auto* relative = RelativeLayoutParameter::create();
  EXPECT_EQ(static_cast<int>(relative->getLayoutType()), 2);
  EXPECT_EQ(relative->getAlign(), Align::NONE);
  EXPECT_TRUE(relative->getRelativeName().empty());
  EXPECT_TRUE(relative->getRelativeToWidgetName().empty());
  EXPECT_TRUE(relative->getMargin().equals(Margin::ZERO));
  // Pins the last alignment at 21, so renumbering the alignment enum fails here.
  EXPECT_EQ(static_cast<int>(Align::LOCATION_BELOW_RIGHTALIGN), 21);
  test::clearPool();
}

// A clone is of the source's class with its properties, never its placed flag;
// copying across kinds takes only the margin.
TEST(LayoutParameterTest, CloneAndCopy) {
  auto* relative = RelativeLayoutParameter::create();
  relative->setMargin(Margin(1, 2, 3, 4));
  relative->setAlign(Align::LOCATION_LEFT_OF_CENTER);
  relative->setRelativeName("me");
  relative->setRelativeToWidgetName("other");
  relative->setPut(true);
  auto* copy = dynamic_cast<RelativeLayoutParameter*>(relative->clone());
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, relative);
  EXPECT_TRUE(copy->getMargin().equals(Margin(1, 2, 3, 4)));
  EXPECT_EQ(copy->getAlign(), Align::LOCATION_LEFT_OF_CENTER);
  EXPECT_EQ(copy->getRelativeName(), "me");
  EXPECT_EQ(copy->getRelativeToWidgetName(), "other");
  // The placed flag stays false in the clone even though the source was set placed.
  EXPECT_FALSE(copy->isPut());

  auto* linear = LinearLayoutParameter::create();
  linear->setGravity(Gravity::RIGHT);
  // Copying from a relative parameter into a linear one takes only the margin; the gravity set
  // above survives, as the next checks show.
  linear->copyProperties(relative);
  EXPECT_TRUE(linear->getMargin().equals(Margin(1, 2, 3, 4)));
  EXPECT_EQ(linear->getGravity(), Gravity::RIGHT);
  auto* linearCopy = dynamic_cast<LinearLayoutParameter*>(linear->clone());
  ASSERT_NE(linearCopy, nullptr);
  EXPECT_EQ(linearCopy->getGravity(), Gravity::RIGHT);
  // In the other direction the relative parameter keeps its own alignment, since a linear source
  // has none to give.
  relative->copyProperties(linear);
  EXPECT_EQ(relative->getAlign(), Align::LOCATION_LEFT_OF_CENTER);
  test::clearPool();
}

}  // namespace
}  // namespace kite::ui
