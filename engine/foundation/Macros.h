// Small helpers shared by every engine area.
#pragma once

#include <cassert>

// The do/while(0) wrapper makes each macro a single statement, so it works after an unbraced if;
// resetting to null turns a repeated delete into a no-op.
#define KT_SAFE_DELETE(p)        do { delete (p); (p) = nullptr; } while (0)
#define KT_SAFE_DELETE_ARRAY(p)  do { delete[] (p); (p) = nullptr; } while (0)
#define KT_SAFE_FREE(p)          do { if (p) { free(p); (p) = nullptr; } } while (0)
// Leaves p pointing at the released object; use KT_SAFE_RELEASE_NULL where p may be read again.
#define KT_SAFE_RELEASE(p)       do { if (p) { (p)->release(); } } while (0)
#define KT_SAFE_RELEASE_NULL(p)  do { if (p) { (p)->release(); (p) = nullptr; } } while (0)
#define KT_SAFE_RETAIN(p)        do { if (p) { (p)->retain(); } } while (0)
// Expands to a bare break, so it only works inside a loop or a switch.
#define KT_BREAK_IF(cond)        if (cond) break

// Casting to void counts the value as used and silences unused-parameter warnings.
#define KT_UNUSED_PARAM(x) (void)(x)

// Debug-only check; release builds log instead of aborting where callers need it.
#define KTASSERT(cond, msg) assert((cond) && (msg))

// Two-phase construction: create() runs the default constructor and init(),
// returning the object autoreleased or null.
#define KT_CREATE_FUNC(T)                         \
  static T* create() {                            \
    T* ret = new (std::nothrow) T();              \
    if (ret && ret->init()) {                     \
      ret->autorelease();                         \
      return ret;                                 \
    }                                             \
    delete ret;                                   \
    return nullptr;                               \
  }

// Ends without a semicolon; the caller writes it after the macro.
#define KT_DISALLOW_COPY_AND_ASSIGN(T) \
  T(const T&) = delete;                \
  T& operator=(const T&) = delete

// Points and pixels by the director's content scale factor; the caller
// includes "app/Director.h".
#define KT_CONTENT_SCALE_FACTOR() kite::Director::getInstance()->getContentScaleFactor()
// Each component calls the director again, and r is evaluated four times; with a factor of 2,
// pixels (0, 0, 200, 100) become points (0, 0, 100, 50).
#define KT_RECT_PIXELS_TO_POINTS(r)                                                    \
  kite::Rect((r).origin.x / KT_CONTENT_SCALE_FACTOR(),                                 \
             (r).origin.y / KT_CONTENT_SCALE_FACTOR(),                                 \
             (r).size.width / KT_CONTENT_SCALE_FACTOR(),                               \
             (r).size.height / KT_CONTENT_SCALE_FACTOR())
#define KT_RECT_POINTS_TO_PIXELS(r)                                                    \
  kite::Rect((r).origin.x * KT_CONTENT_SCALE_FACTOR(),                                 \
             (r).origin.y * KT_CONTENT_SCALE_FACTOR(),                                 \
             (r).size.width * KT_CONTENT_SCALE_FACTOR(),                               \
             (r).size.height * KT_CONTENT_SCALE_FACTOR())
// These rely on the argument type's division or multiplication by a float.
#define KT_SIZE_PIXELS_TO_POINTS(s) ((s) / KT_CONTENT_SCALE_FACTOR())
#define KT_SIZE_POINTS_TO_PIXELS(s) ((s) * KT_CONTENT_SCALE_FACTOR())
#define KT_POINT_PIXELS_TO_POINTS(p) ((p) / KT_CONTENT_SCALE_FACTOR())
#define KT_POINT_POINTS_TO_PIXELS(p) ((p) * KT_CONTENT_SCALE_FACTOR())
