/*
 * Implements two raw arrays on malloc'd storage. ktArray retains each object it stores and
 * releases it on removal; ktCArray stores untyped pointers and never touches what they point at.
 * Both share record creation, capacity changes and index checks through the helpers below, and
 * both grow by doubling. Failures are logged and leave the contents as they were; callers get no
 * error value.
 */
#include "foundation/ktArray.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "foundation/Log.h"
#include "foundation/Ref.h"

namespace kite {

namespace {

constexpr ssize_t kDefaultCapacity = 7;

// ktArray's entries are zero-filled on creation; ktCArray's are left uninitialised.
template <class Record, class Entry>
Record* newRecord(ssize_t capacity, bool zeroFill) {
  if (capacity < 0 || capacity > kKtArrayMaxCapacity) {
    log("ktArray: capacity %zd is outside 0 to %zd", capacity, kKtArrayMaxCapacity);
    return nullptr;
  }
  // Zero asks for the default of 7, so max is never 0 for a new array.
  if (capacity == 0) capacity = kDefaultCapacity;
  auto* rec = static_cast<Record*>(malloc(sizeof(Record)));
  if (!rec) return nullptr;
  size_t bytes = sizeof(Entry) * static_cast<size_t>(capacity);
  rec->arr = static_cast<Entry*>(zeroFill ? calloc(1, bytes) : malloc(bytes));
  if (!rec->arr) {
    free(rec);
    log("ktArray: cannot allocate %zd entries", capacity);
    return nullptr;
  }
  rec->num = 0;
  rec->max = capacity;
  return rec;
}

// Reallocates the entries; on failure the array keeps its old storage.
template <class Record>
bool setCapacity(Record* arr, ssize_t capacity) {
  auto* entries = realloc(arr->arr, sizeof(*arr->arr) * static_cast<size_t>(capacity));
  if (!entries) {
    log("ktArray: cannot grow to %zd entries", capacity);
    return false;
  }
  arr->arr = static_cast<decltype(arr->arr)>(entries);
  arr->max = capacity;
  return true;
}

bool ensureRoom(ktArray* arr, ssize_t extra) {
  if (!arr) return false;
  while (arr->max < arr->num + extra) {
    // Doubles until num + extra fits: with max 7, num 7 and extra 10 it goes 7 → 14 → 28. The 1
    // only matters if max is 0.
    if (!setCapacity(arr, arr->max > 0 ? arr->max * 2 : 1)) return false;
  }
  return true;
}

template <class Record>
bool checkIndex(const Record* arr, ssize_t index, ssize_t limit, const char* what) {
  if (!arr) return false;
  // limit is num for reading an entry and num + 1 for inserting, where index == num appends.
  if (index < 0 || index >= limit) {
    log("%s: index %zd out of range (count %zd)", what, index, arr->num);
    return false;
  }
  return true;
}

}  // namespace

ktArray* ktArrayNew(ssize_t capacity) { return newRecord<ktArray, Ref*>(capacity, true); }

void ktArrayFree(ktArray*& arr) {
  if (!arr) return;
  ktArrayRemoveAllObjects(arr);
  free(arr->arr);
  free(arr);
  arr = nullptr;
}

void ktArrayDoubleCapacity(ktArray* arr) {
  if (arr) setCapacity(arr, arr->max > 0 ? arr->max * 2 : 1);
}

void ktArrayEnsureExtraCapacity(ktArray* arr, ssize_t extra) { ensureRoom(arr, extra); }

void ktArrayShrink(ktArray* arr) {
  // Nothing to do when the array is full, or when it is empty and already at capacity 1.
  if (!arr || arr->num >= arr->max || (arr->num == 0 && arr->max == 1)) return;
  setCapacity(arr, arr->num > 0 ? arr->num : 1);
}

ssize_t ktArrayGetIndexOfObject(ktArray* arr, Ref* object) {
  if (!arr) return -1;
  for (ssize_t i = 0; i < arr->num; ++i) {
    // Compares pointers and returns the first match.
    if (arr->arr[i] == object) return i;
  }
  return -1;
}

bool ktArrayContainsObject(ktArray* arr, Ref* object) { return ktArrayGetIndexOfObject(arr, object) != -1; }

void ktArrayAppendObject(ktArray* arr, Ref* object) { ktArrayAppendObjectWithResize(arr, object); }

void ktArrayAppendObjectWithResize(ktArray* arr, Ref* object) {
  if (!object) {
    log("ktArray: refusing to append a null object");
    return;
  }
  // Retained only after room is made, so a failed grow leaves the object's count unchanged.
  if (!ensureRoom(arr, 1)) return;
  object->retain();
  arr->arr[arr->num++] = object;
}

void ktArrayAppendArray(ktArray* arr, ktArray* plusArr) { ktArrayAppendArrayWithResize(arr, plusArr); }

void ktArrayAppendArrayWithResize(ktArray* arr, ktArray* plusArr) {
  // Room for all of plusArr is made before the loop. When plusArr is arr, the reallocated storage
  // is read through the same record.
  if (!plusArr || !ensureRoom(arr, plusArr->num)) return;
  // Counted up front so appending an array to itself ends.
  ssize_t n = plusArr->num;
  for (ssize_t i = 0; i < n; ++i) {
    Ref* object = plusArr->arr[i];
    object->retain();
    arr->arr[arr->num++] = object;
  }
}

void ktArrayInsertObjectAtIndex(ktArray* arr, Ref* object, ssize_t index) {
  if (!object) {
    log("ktArray: refusing to insert a null object");
    return;
  }
  if (!checkIndex(arr, index, arr ? arr->num + 1 : 0, "ktArrayInsertObjectAtIndex")) return;
  if (!ensureRoom(arr, 1)) return;
  // Shifts the tail up one slot; for index == num no bytes move.
  memmove(arr->arr + index + 1, arr->arr + index, sizeof(Ref*) * static_cast<size_t>(arr->num - index));
  object->retain();
  arr->arr[index] = object;
  ++arr->num;
}

void ktArraySwapObjectsAtIndexes(ktArray* arr, ssize_t index1, ssize_t index2) {
  // The second check can use arr->num directly because the first has already rejected a null arr.
  if (!checkIndex(arr, index1, arr ? arr->num : 0, "ktArraySwapObjectsAtIndexes") ||
      !checkIndex(arr, index2, arr->num, "ktArraySwapObjectsAtIndexes")) {
    return;
  }
  Ref* tmp = arr->arr[index1];
  arr->arr[index1] = arr->arr[index2];
  arr->arr[index2] = tmp;
}

void ktArrayRemoveAllObjects(ktArray* arr) {
  if (!arr) return;
  while (arr->num > 0) {
    // num drops before each release, so the array never lists an object that is being released.
    Ref* object = arr->arr[--arr->num];
    if (object) object->release();
  }
}

// With releaseObj false, the array's reference passes to the caller.
void ktArrayRemoveObjectAtIndex(ktArray* arr, ssize_t index, bool releaseObj) {
  if (!checkIndex(arr, index, arr ? arr->num : 0, "ktArrayRemoveObjectAtIndex")) return;
  Ref* object = arr->arr[index];
  --arr->num;
  memmove(arr->arr + index, arr->arr + index + 1, sizeof(Ref*) * static_cast<size_t>(arr->num - index));
  // Released after the array is consistent, in case the object's end touches it.
  if (releaseObj && object) object->release();
}

void ktArrayRemoveObject(ktArray* arr, Ref* object, bool releaseObj) {
  ssize_t index = ktArrayGetIndexOfObject(arr, object);
  if (index != -1) ktArrayRemoveObjectAtIndex(arr, index, releaseObj);
}

void ktArrayFastRemoveObjectAtIndex(ktArray* arr, ssize_t index) {
  if (!checkIndex(arr, index, arr ? arr->num : 0, "ktArrayFastRemoveObjectAtIndex")) return;
  Ref* object = arr->arr[index];
  ssize_t last = --arr->num;
  // When index is the last slot, this copies the entry onto itself and the count drop removes it.
  arr->arr[index] = arr->arr[last];
  if (object) object->release();
}

void ktArrayFastRemoveObject(ktArray* arr, Ref* object) {
  ssize_t index = ktArrayGetIndexOfObject(arr, object);
  if (index != -1) ktArrayFastRemoveObjectAtIndex(arr, index);
}

void ktArrayRemoveArray(ktArray* arr, ktArray* minusArr) {
  if (!arr || !minusArr) return;
  // Work from a retained copy: minusArr may be arr itself.
  std::vector<Ref*> minus(minusArr->arr, minusArr->arr + minusArr->num);
  for (Ref* object : minus) object->retain();
  // Each entry of the copy removes one occurrence, so an object listed twice in minusArr is
  // removed twice from arr.
  for (Ref* object : minus) ktArrayRemoveObject(arr, object, true);
  for (Ref* object : minus) object->release();
}

ktCArray* ktCArrayNew(ssize_t capacity) { return newRecord<ktCArray, void*>(capacity, false); }

// Values are not freed, and unlike ktArrayFree, the caller's pointer is left as is.
void ktCArrayFree(ktCArray* arr) {
  if (!arr) return;
  arr->num = 0;
  free(arr->arr);
  free(arr);
}

void ktCArrayInsertValueAtIndex(ktCArray* arr, void* value, ssize_t index) {
  if (!checkIndex(arr, index, arr ? arr->num + 1 : 0, "ktCArrayInsertValueAtIndex")) return;
  // Grows while num + 1 ≥ max: with max 7 and num 6 it doubles to 14 before inserting, and max 0
  // becomes 2.
  while (arr->num + 1 >= arr->max) {
    if (!setCapacity(arr, arr->max > 0 ? arr->max * 2 : 2)) return;
  }
  memmove(arr->arr + index + 1, arr->arr + index, sizeof(void*) * static_cast<size_t>(arr->num - index));
  arr->arr[index] = value;
  ++arr->num;
}

void ktCArrayRemoveValueAtIndex(ktCArray* arr, ssize_t index) {
  if (!checkIndex(arr, index, arr ? arr->num : 0, "ktCArrayRemoveValueAtIndex")) return;
  --arr->num;
  // Closes the gap by shifting the tail down; the removed value is not touched.
  memmove(arr->arr + index, arr->arr + index + 1, sizeof(void*) * static_cast<size_t>(arr->num - index));
}

}  // namespace kite
