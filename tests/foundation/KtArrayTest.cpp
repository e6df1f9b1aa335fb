#include <gtest/gtest.h>

#include "foundation/Ref.h"
#include "foundation/ktArray.h"
#include "support/LogCapture.h"

using namespace kite;

namespace {

class Item : public Ref {
 public:
  Item() = default;
};

}  // namespace

// Capacity defaults to 7, doubles on demand and shrinks to the count (never 0).
TEST(KtArray, CapacityGrowthAndShrink) {
  Item items[8];
  ktArray* arr = ktArrayNew(0);
  EXPECT_EQ(arr->max, 7);
  for (auto& item : items) ktArrayAppendObjectWithResize(arr, &item);
  EXPECT_EQ(arr->num, 8);
  EXPECT_EQ(arr->max, 14);
  EXPECT_EQ(items[0].getReferenceCount(), 2u);
  ktArrayShrink(arr);
  EXPECT_EQ(arr->max, 8);
  ktArrayRemoveAllObjects(arr);
  EXPECT_EQ(items[0].getReferenceCount(), 1u);
  ktArrayShrink(arr);
  EXPECT_EQ(arr->max, 1);
  ktArrayEnsureExtraCapacity(arr, 5);
  EXPECT_EQ(arr->max, 8);
  ktArrayFree(arr);
  EXPECT_EQ(arr, nullptr);
}

// Removal, insertion and swapping keep order and reference counts.
TEST(KtArray, InsertRemoveSwap) {
  Item a, b, c;
  ktArray* arr = ktArrayNew(2);
  ktArrayAppendObject(arr, &a);
  ktArrayAppendObject(arr, &b);
  ktArrayAppendObject(arr, &a);  // grows instead of writing past the end
  ktArrayInsertObjectAtIndex(arr, &c, 0);
  ASSERT_EQ(arr->num, 4);
  EXPECT_EQ(arr->arr[0], &c);
  EXPECT_EQ(ktArrayGetIndexOfObject(arr, &a), 1);
  ktArraySwapObjectsAtIndexes(arr, 0, 3);
  EXPECT_EQ(arr->arr[0], &a);
  EXPECT_EQ(arr->arr[3], &c);
  ktArrayRemoveObject(arr, &a);  // first occurrence only
  EXPECT_EQ(arr->num, 3);
  EXPECT_TRUE(ktArrayContainsObject(arr, &a));
  EXPECT_EQ(a.getReferenceCount(), 2u);
  ktArrayFastRemoveObjectAtIndex(arr, 0);  // last moves in
  EXPECT_EQ(arr->arr[0], &c);
  EXPECT_EQ(a.getReferenceCount(), 1u);
  ktArrayRemoveObjectAtIndex(arr, 0, false);
  EXPECT_EQ(c.getReferenceCount(), 2u);
  c.release();
  ktArrayFree(arr);
  EXPECT_EQ(b.getReferenceCount(), 1u);
}

// Removing an array from itself, and an object listed twice, removes every occurrence.
TEST(KtArray, RemoveArray) {
  Item a, b;
  ktArray* arr = ktArrayNew(0);
  ktArray* minus = ktArrayNew(0);
  ktArrayAppendObject(arr, &a);
  ktArrayAppendObject(arr, &b);
  ktArrayAppendObject(arr, &a);
  ktArrayAppendObject(minus, &a);
  ktArrayAppendObject(minus, &a);
  ktArrayRemoveArray(arr, minus);
  ASSERT_EQ(arr->num, 1);
  EXPECT_EQ(arr->arr[0], &b);
  ktArrayAppendArray(arr, arr);
  EXPECT_EQ(arr->num, 2);
  ktArrayRemoveArray(arr, arr);
  EXPECT_EQ(arr->num, 0);
  ktArrayFree(minus);
  ktArrayFree(arr);
  EXPECT_EQ(a.getReferenceCount(), 1u);
  EXPECT_EQ(b.getReferenceCount(), 1u);
}

// Out-of-range indexes and null objects are refused with a log line, never touched.
TEST(KtArray, OutOfRangeRefused) {
  test::LogCapture log;
  Item a;
  ktArray* arr = ktArrayNew(1);
  ktArrayAppendObject(arr, &a);
  ktArrayRemoveObjectAtIndex(arr, 1);
  ktArrayRemoveObjectAtIndex(arr, -1);
  ktArrayFastRemoveObjectAtIndex(arr, 5);
  ktArraySwapObjectsAtIndexes(arr, 0, 1);
  ktArrayInsertObjectAtIndex(arr, &a, 2);
  ktArrayAppendObject(arr, nullptr);
  EXPECT_EQ(arr->num, 1);
  EXPECT_EQ(a.getReferenceCount(), 2u);
  EXPECT_GE(log.lines().size(), 6u);
  ktArrayFree(arr);

  ktCArray* carr = ktCArrayNew(0);
  ktCArrayRemoveValueAtIndex(carr, 0);
  ktCArrayInsertValueAtIndex(carr, nullptr, 1);
  EXPECT_EQ(carr->num, 0);
  ktCArrayFree(carr);
}

// A capacity beyond what an array may hold (a script's KTArray:createWithCapacity(1e300)
// saturates to 2^31 - 1) or a negative one is refused before anything is allocated.
TEST(KtArray, CapacityBeyondTheBoundRefused) {
  test::LogCapture log;
  for (ssize_t capacity : {ssize_t(-1), kKtArrayMaxCapacity + 1, ssize_t(2147483647)}) {
    EXPECT_EQ(ktArrayNew(capacity), nullptr);
    EXPECT_EQ(ktCArrayNew(capacity), nullptr);
  }
  EXPECT_EQ(log.lines().size(), 6u);
}

// The plain array doubles before an insertion would fill it.
TEST(KtArray, CArrayKeepsOneSlotFree) {
  ktCArray* arr = ktCArrayNew(0);
  EXPECT_EQ(arr->max, 7);
  int cells[8];
  for (int i = 0; i < 6; ++i) ktCArrayInsertValueAtIndex(arr, &cells[i], i);
  EXPECT_EQ(arr->max, 7);
  ktCArrayInsertValueAtIndex(arr, &cells[6], 0);
  EXPECT_EQ(arr->max, 14);
  EXPECT_EQ(arr->num, 7);
  EXPECT_EQ(arr->arr[0], &cells[6]);
  EXPECT_EQ(arr->arr[1], &cells[0]);
  ktCArrayRemoveValueAtIndex(arr, 0);
  EXPECT_EQ(arr->arr[0], &cells[0]);
  EXPECT_EQ(arr->num, 6);
  ktCArrayFree(arr);
}
