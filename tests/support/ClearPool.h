// Releases what the current autorelease pool holds, as the end of a frame does.
#pragma once

#include "foundation/AutoreleasePool.h"

namespace kite::test {

inline void clearPool() { PoolManager::getInstance()->getCurrentPool()->clear(); }

}  // namespace kite::test
