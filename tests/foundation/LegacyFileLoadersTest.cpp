/*
 * Writes files in a temporary directory, then loads them with the legacy array and string file
 * loaders, checking both converted content and what a missing file yields. TempDir is declared
 * before the pool, so the pool drains before the directory is removed.
 */
#include <gtest/gtest.h>

#include "foundation/AutoreleasePool.h"
#include "foundation/FileUtils.h"
#include "foundation/LegacyArray.h"
#include "foundation/LegacyString.h"
#include "support/TempDir.h"

using kite::__Array;
using kite::__String;

// A property-list array becomes strings of each element's text form.
TEST(LegacyFileLoaders, ArrayFromPropertyList) {
  kite::test::TempDir dir;
  kite::AutoreleasePool pool("loaders");
  const std::string path = dir.write(
      "a.plist",
      "<plist version=\"1.0\"><array><string>x</string><integer>5</integer><true/>"
      "<array><string>nested</string></array><date>2020-01-01T00:00:00Z</date></array></plist>");
  // The thread-safe loader hands back a count of 1 that the caller releases; five property-list
  // elements yield four, the last as empty text, with capacity equal to count.
  __Array* arr = __Array::createWithContentsOfFileThreadSafe(path);
  ASSERT_NE(arr, nullptr);
  EXPECT_EQ(arr->getReferenceCount(), 1u);
  ASSERT_EQ(arr->count(), 4);
  EXPECT_EQ(arr->capacity(), 4);
  const char* expected[] = {"x", "5", "true", ""};
  for (int i = 0; i < 4; ++i)
    EXPECT_STREQ(static_cast<__String*>(arr->getObjectAtIndex(i))->getCString(), expected[i]);
  arr->release();

  // A missing file gives an empty array with the default capacity, not null.
  __Array* missing = __Array::createWithContentsOfFile(dir.path() + "none.plist");
  ASSERT_NE(missing, nullptr);
  EXPECT_EQ(missing->count(), 0);
  EXPECT_EQ(missing->capacity(), 7);
}

TEST(LegacyFileLoaders, StringFromFile) {
  kite::test::TempDir dir;
  const std::string path = dir.write("s.txt", "text");
  kite::AutoreleasePool pool("loaders");
  EXPECT_STREQ(__String::createWithContentsOfFile(path)->getCString(), "text");
  // A missing file gives empty text, not null.
  EXPECT_STREQ(__String::createWithContentsOfFile(dir.path() + "none")->getCString(), "");
}
