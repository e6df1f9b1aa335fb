// Raw growable arrays: ktArray retains the objects it holds, ktCArray holds
// untyped pointers it never owns. Index-based calls refuse indexes out of range.
#pragma once

#include <sys/types.h>

namespace kite {

class Ref;

typedef struct _ktArray {
  ssize_t num;
  ssize_t max;
  Ref** arr;
} ktArray;

typedef struct _ktCArray {
  ssize_t num;
  ssize_t max;
  void** arr;
} ktCArray;

// Capacity 0 means 7. Null when allocation fails.
// The most entries a new array is made for (larger or negative capacities are refused).
constexpr ssize_t kKtArrayMaxCapacity = ssize_t(1) << 24;

ktArray* ktArrayNew(ssize_t capacity);
// Releases every object, frees the array and nulls the caller's pointer.
void ktArrayFree(ktArray*& arr);
void ktArrayDoubleCapacity(ktArray* arr);
void ktArrayEnsureExtraCapacity(ktArray* arr, ssize_t extra);
// Capacity down to the count (at least 1).
void ktArrayShrink(ktArray* arr);

ssize_t ktArrayGetIndexOfObject(ktArray* arr, Ref* object);
bool ktArrayContainsObject(ktArray* arr, Ref* object);

// Appends retain the object; they grow the array when it is full.
void ktArrayAppendObject(ktArray* arr, Ref* object);
void ktArrayAppendObjectWithResize(ktArray* arr, Ref* object);
void ktArrayAppendArray(ktArray* arr, ktArray* plusArr);
void ktArrayAppendArrayWithResize(ktArray* arr, ktArray* plusArr);
void ktArrayInsertObjectAtIndex(ktArray* arr, Ref* object, ssize_t index);
void ktArraySwapObjectsAtIndexes(ktArray* arr, ssize_t index1, ssize_t index2);

void ktArrayRemoveAllObjects(ktArray* arr);
void ktArrayRemoveObjectAtIndex(ktArray* arr, ssize_t index, bool releaseObj = true);
void ktArrayRemoveObject(ktArray* arr, Ref* object, bool releaseObj = true);
// Moves the last entry into the gap; order is not kept.
void ktArrayFastRemoveObjectAtIndex(ktArray* arr, ssize_t index);
void ktArrayFastRemoveObject(ktArray* arr, Ref* object);
// Removes the first occurrence of each object of minusArr, in order.
void ktArrayRemoveArray(ktArray* arr, ktArray* minusArr);

// Capacity 0 means 7. Null when allocation fails.
ktCArray* ktCArrayNew(ssize_t capacity);
void ktCArrayFree(ktCArray* arr);
// Keeps one slot free after every insertion.
void ktCArrayInsertValueAtIndex(ktCArray* arr, void* value, ssize_t index);
void ktCArrayRemoveValueAtIndex(ktCArray* arr, ssize_t index);

}  // namespace kite
