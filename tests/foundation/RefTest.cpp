/*
 * Tests for Ref reference counting, autorelease pools, script-engine notification on release, and
 * the counted containers Vector and Map. Probe counts its destructions in g_deleted, which the
 * cases reset before checking, and clearPool drains the current pool between steps. Each test
 * releases what it created, so the counts it checks start from a known value.
 */
#include <gtest/gtest.h>

#include "foundation/AutoreleasePool.h"
#include "foundation/Map.h"
#include "foundation/Ref.h"
#include "foundation/ScriptSupport.h"
#include "foundation/Vector.h"
#include "support/ClearPool.h"
#include "support/LogCapture.h"

using namespace kite;
using kite::test::clearPool;

namespace {

// Shared by every Probe, so any test that reads it sets it to 0 first.
int g_deleted = 0;

class Probe : public Ref {
 public:
  Probe() = default;
  ~Probe() override { ++g_deleted; }
};

// Autoreleases another object from its destructor.
class Chained : public Ref {
 public:
  explicit Chained(Ref* other) : _other(other) {}
  // Runs while a pool is being cleared, which lets a test autorelease an object in the middle of a
  // clear.
  ~Chained() override { _other->autorelease(); }
  Ref* _other;
};

// Counts only removeScriptObjectByObject calls, and every other override returns a neutral value.
class CountingEngine : public ScriptEngineProtocol {
 public:
  int removed = 0;
  ScriptType getScriptType() override { return kScriptTypeLua; }
  void removeScriptObjectByObject(Ref*) override { ++removed; }
  int executeString(const char*) override { return 0; }
  int executeScriptFile(const char*) override { return 0; }
  int executeGlobalFunction(const char*) override { return 0; }
  int sendEvent(ScriptEvent*) override { return 0; }
  bool handleAssert(const char*) override { return false; }
  bool parseConfig(ConfigType, const std::string&) override { return false; }
};

}  // namespace

TEST(Ref, NewObjectHasCountOneAndConsecutiveIds) {
  auto* a = new Probe();
  auto* b = new Probe();
  EXPECT_EQ(a->getReferenceCount(), 1u);
  // Ids are handed out in creation order, so b, made right after a, gets a's id plus one.
  EXPECT_EQ(b->_ID, a->_ID + 1);
  a->release();
  b->release();
}

TEST(Ref, AutoreleasedObjectDiesAtClear) {
  g_deleted = 0;
  (new Probe())->autorelease();
  EXPECT_EQ(g_deleted, 0);
  clearPool();
  EXPECT_EQ(g_deleted, 1);
}

// Retained once and autoreleased twice: the next clear releases twice.
TEST(Ref, AutoreleaseTwiceReleasesTwice) {
  g_deleted = 0;
  auto* p = new Probe();
  p->retain();
  p->autorelease();
  p->autorelease();
  // The count is 2 after the retain, and the two autoreleases leave it unchanged until the clear.
  // There, each pending entry releases once (2 → 0), so the object is deleted.
  EXPECT_EQ(p->getReferenceCount(), 2u);
  clearPool();
  EXPECT_EQ(g_deleted, 1);
}

// An object autoreleased by a destructor during a clear waits for the next one.
TEST(Ref, AutoreleaseFromDestructorWaitsForNextClear) {
  g_deleted = 0;
  auto* second = new Probe();
  second->retain();  // count 2: the chained autorelease takes one
  (new Chained(second))->autorelease();
  // The clear deletes Chained, whose destructor adds second to the current pool during the clear.
  // second is not released in this round, so its count stays 2.
  clearPool();
  EXPECT_EQ(g_deleted, 0);
  EXPECT_EQ(second->getReferenceCount(), 2u);
  EXPECT_TRUE(PoolManager::getInstance()->getCurrentPool()->contains(second));
  clearPool();
  // The next clear releases second's pending entry once, taking it from 2 to 1.
  EXPECT_EQ(second->getReferenceCount(), 1u);
  second->release();
  EXPECT_EQ(g_deleted, 1);
}

TEST(Ref, NestedPoolsStackAndPop) {
  g_deleted = 0;
  AutoreleasePool* outer = PoolManager::getInstance()->getCurrentPool();
  {
    // A pool built on the stack becomes the current one. Its destruction releases its objects and
    // makes outer current again.
    AutoreleasePool inner("inner");
    EXPECT_EQ(PoolManager::getInstance()->getCurrentPool(), &inner);
    (new Probe())->autorelease();
    EXPECT_FALSE(outer->contains(nullptr));
  }
  EXPECT_EQ(g_deleted, 1);
  EXPECT_EQ(PoolManager::getInstance()->getCurrentPool(), outer);
}

// A release with no reference left is refused with a log line, not a second delete.
TEST(Ref, ReleaseBelowZeroIsRefused) {
  struct Drained : Ref {
    void drain() { _referenceCount = 0; }
  } obj;  // on the stack: a delete here would be caught by the sanitizer
  obj.drain();
  kite::test::LogCapture cap;
  // A release at count 0 only logs and leaves the count at 0.
  obj.release();
  EXPECT_EQ(obj.getReferenceCount(), 0u);
  EXPECT_TRUE(cap.contains("no reference left"));
}

TEST(Ref, ScriptEngineToldOnceForScriptObjects) {
  auto* engine = new CountingEngine();
  ScriptEngineManager::getInstance()->setScriptEngine(engine);
  auto* pushed = new Probe();
  // A nonzero _luaID marks the object as known to script. Only that object triggers
  // removeScriptObjectByObject, so the count is 1.
  pushed->_luaID = 7;
  pushed->release();
  auto* plain = new Probe();
  plain->release();
  EXPECT_EQ(engine->removed, 1);
  ScriptEngineManager::getInstance()->setScriptEngine(engine);  // same engine stays
  EXPECT_EQ(ScriptEngineManager::getInstance()->getScriptEngine(), engine);
  ScriptEngineManager::destroyInstance();
}

TEST(Ref, DestroyingPoolManagerReleasesPending) {
  g_deleted = 0;
  (new Probe())->autorelease();
  (new Probe())->autorelease();
  // Destroying the manager releases both pending Probes, and getInstance afterwards builds a fresh
  // manager with a current pool.
  PoolManager::destroyInstance();
  EXPECT_EQ(g_deleted, 2);
  EXPECT_NE(PoolManager::getInstance()->getCurrentPool(), nullptr);
}

TEST(Vector, EraseObjectRemoveAll) {
  auto* p = new Probe();
  {
    Vector<Probe*> v;
    v.pushBack(p);
    v.pushBack(p);
    v.pushBack(p);
    // One reference from new plus three from pushBack gives 4.
    EXPECT_EQ(p->getReferenceCount(), 4u);
    // With true, every occurrence is removed and released, taking the count from 4 to 1.
    v.eraseObject(p, true);
    EXPECT_TRUE(v.empty());
    EXPECT_EQ(p->getReferenceCount(), 1u);
  }
  p->release();
}

TEST(Vector, CopySemanticsKeepCounts) {
  auto* a = new Probe();
  auto* b = new Probe();
  Vector<Probe*> v;
  v.pushBack(a);
  v.pushBack(b);
  auto& self = v;
  // Self-assignment leaves the counts at 2.
  v = self;
  EXPECT_EQ(a->getReferenceCount(), 2u);
  {
    Vector<Probe*> copy(v);
    EXPECT_EQ(a->getReferenceCount(), 3u);
    EXPECT_EQ(b->getReferenceCount(), 3u);
    Vector<Probe*> moved;
    // A move hands the entries over without retaining them, so the count stays 3 and copy ends
    // empty.
    moved = std::move(copy);
    EXPECT_EQ(a->getReferenceCount(), 3u);
    EXPECT_TRUE(copy.empty());
  }
  // Leaving the block destroys moved and releases its entries, taking the count back to 2.
  EXPECT_EQ(a->getReferenceCount(), 2u);
  v.replace(0, a);  // same object: unchanged
  EXPECT_EQ(a->getReferenceCount(), 2u);
  // replace releases the old a (2 → 1) and retains b (2 → 3).
  v.replace(0, b);
  EXPECT_EQ(a->getReferenceCount(), 1u);
  EXPECT_EQ(b->getReferenceCount(), 3u);
  v.popBack();
  EXPECT_EQ(b->getReferenceCount(), 2u);
  v.clear();
  a->release();
  b->release();
}

TEST(Map, InsertReplacesAndErase) {
  auto* a = new Probe();
  auto* b = new Probe();
  {
    Map<std::string, Probe*> m;
    m.insert("k", a);
    // Inserting the same object under the same key again leaves one retain, so the count stays 2.
    m.insert("k", a);
    EXPECT_EQ(a->getReferenceCount(), 2u);
    // Replacing the value releases a and retains b.
    m.insert("k", b);
    EXPECT_EQ(a->getReferenceCount(), 1u);
    EXPECT_EQ(b->getReferenceCount(), 2u);
    EXPECT_EQ(m.erase("missing"), 0u);
    EXPECT_EQ(m.at("k"), b);
    EXPECT_EQ(m.at("missing"), nullptr);
  }
  // The map's destructor released b's map reference.
  EXPECT_EQ(b->getReferenceCount(), 1u);
  a->release();
  b->release();
}
