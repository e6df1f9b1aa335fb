/*
 * Tests the particle record pool, the PU particle record and the base 3D particle system. The pool
 * tests add records with addData, put them in use with createData, walk them with getFirst/getNext
 * and free the current one with lockLatestData. A shared death counter checks that removeAllDatas
 * deletes every record, whether in use or spare. The system tests drive start, stop, pause and
 * resume against a render that logs its notifications. They also check that update passes each
 * record in use to the emitter and then the affectors, and only while running.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../nodes/NodeFixture.h"
#include "particles-3d/PUBehaviour.h"
#include "particles-3d/PUParticle3D.h"
#include "particles-3d/Particle3DRender.h"
#include "particles-3d/ParticleSystem3D.h"
#include "support/ClearPool.h"
#include "support/LogCapture.h"

namespace kite {
namespace {

// Record whose destructor bumps a counter owned by the test, so the test can count how many
// records the pool deleted; the counter must outlive every record that points to it.
struct CountedParticle : Particle3D {
  explicit CountedParticle(int* deaths) : deaths(deaths) {}
  ~CountedParticle() override { ++*deaths; }
  int* deaths;
};

// Copies a pool list into a vector so EXPECT_EQ can compare it, in order, with the expected
// records.
std::vector<Particle3D*> listOf(const ParticlePool::PoolList& list) { return {list.begin(), list.end()}; }

// Walking with getFirst/getNext while freeing records visits each once, whichever ones go.
TEST(ParticlePoolTest, WalkAndFree) {
  // Each case says, per record in creation order, whether the walk frees it: the first, a middle
  // one, the last, all, none, and alternate records.
  const struct {
    std::vector<bool> freed;  // per record, in order
  } cases[] = {
      {{true, false, false}}, {{false, true, false}}, {{false, false, true}},
      {{true, true, true}},   {{false, false, false}}, {{true, false, true}},
  };
  for (const auto& c : cases) {
    int deaths = 0;
    ParticlePool pool;
    std::vector<Particle3D*> records;
    // addData only hands the record to the pool as spare; createData below puts the records in use
    // in the order they were added.
    for (size_t i = 0; i < c.freed.size(); ++i) {
      records.push_back(new CountedParticle(&deaths));
      pool.addData(records.back());
    }
    for (size_t i = 0; i < records.size(); ++i) EXPECT_EQ(pool.createData(), records[i]);
    // With every added record in use the pool has nothing spare, so createData returns null rather
    // than making a record.
    EXPECT_EQ(pool.createData(), nullptr);
    EXPECT_EQ(pool.getActiveDataList().size(), records.size());

    std::vector<Particle3D*> visited, kept, freed;
    // lockLatestData frees the record the walk returned last; whichever records go, the walk must
    // reach each one exactly once, so the visit order equals the creation order in every case.
    for (Particle3D* p = pool.getFirst(); p; p = pool.getNext()) {
      visited.push_back(p);
      size_t index = visited.size() - 1;
      if (c.freed[index]) {
        pool.lockLatestData();
        freed.push_back(p);
      } else {
        kept.push_back(p);
      }
    }
    EXPECT_EQ(visited, records);
    // Survivors keep their order in the active list and freed records sit in free order in the
    // spare list; for {true, false, true} active is record 1 and spare is record 0 then record 2.
    EXPECT_EQ(listOf(pool.getActiveDataList()), kept);
    EXPECT_EQ(listOf(pool.getUnActiveDataList()), freed);
    // Freed records are reused first-freed, first-reused.
    for (Particle3D* p : freed) EXPECT_EQ(pool.createData(), p);

    // removeAllDatas deletes records from both lists, so the death count equals every record made,
    // and afterwards both getFirst and getNext yield null.
    pool.removeAllDatas();
    EXPECT_EQ(deaths, static_cast<int>(records.size()));
    EXPECT_TRUE(pool.getActiveDataList().empty());
    EXPECT_TRUE(pool.getUnActiveDataList().empty());
    EXPECT_EQ(pool.getFirst(), nullptr);
    EXPECT_EQ(pool.getNext(), nullptr);
  }
}

// Records taken while the pool is walked are reached by the same walk.
TEST(ParticlePoolTest, TakenDuringWalk) {
  int deaths = 0;
  ParticlePool pool;
  // Four records, two put in use, two left spare for the createData calls made during the walk.
  for (int i = 0; i < 4; ++i) pool.addData(new CountedParticle(&deaths));
  pool.createData();
  pool.createData();
  int visited = 0;
  for (Particle3D* p = pool.getFirst(); p; p = pool.getNext()) {
    ++visited;
    // Visit 1 frees record 0, which goes behind records 2 and 3 in the spare list, so the takes at
    // visits 1 and 2 return 2 and 3; the walk then reaches those as visits 3 and 4, and records 1,
    // 2 and 3 end in use.
    if (visited == 1) pool.lockLatestData();
    if (visited <= 2) pool.createData();
  }
  // Two first records, then the two taken (the freed one came back last).
  EXPECT_EQ(visited, 4);
  EXPECT_EQ(pool.getActiveDataList().size(), 3u);
  pool.removeAllDatas();
  EXPECT_EQ(deaths, 4);
}

TEST(PUParticle3DTest, DefaultsAndDerivedValues) {
  PUParticle3D p;
  EXPECT_FLOAT_EQ(p.timeToLive, 10.0f);
  EXPECT_FLOAT_EQ(p.totalTimeToLive, 10.0f);
  EXPECT_FLOAT_EQ(p.mass, 1.0f);
  EXPECT_FLOAT_EQ(p.radius, 0.87f);
  EXPECT_EQ(p.rotationAxis, Vec3(0, 0, 1));
  EXPECT_FLOAT_EQ(p.textureAnimationTimeStep, 0.1f);
  EXPECT_TRUE(p.textureAnimationDirectionUp);
  EXPECT_EQ(p.particleType, PUParticle3D::VISUAL);
  EXPECT_EQ(p.color, Vec4(1, 1, 1, 1));
  EXPECT_EQ(p.rightTopUV, Vec2(1, 1));

  // A zero dimension is expected to come out as 1, and each row's radius is half its largest
  // dimension: 4 gives 2, 3 gives 1.5, all zero gives 1 and so 0.5.
  const struct {
    float w, h, d;
    Vec3 size;
    float radius;
  } dims[] = {{0, 4, 0, Vec3(1, 4, 1), 2.0f}, {3, 0, 0, Vec3(3, 1, 1), 1.5f}, {0, 0, 0, Vec3(1, 1, 1), 0.5f}};
  for (const auto& c : dims) {
    PUParticle3D q;
    q.setOwnDimensions(c.w, c.h, c.d);
    EXPECT_TRUE(q.ownDimensions);
    EXPECT_EQ(Vec3(q.width, q.height, q.depth), c.size);
    EXPECT_FLOAT_EQ(q.radius, c.radius);
  }

  const struct {
    float velocity, scaledLength, directionLength, expected;
  } speeds[] = {{3, 6, 12, 6}, {3, 0, 12, 36}, {2, 4, 0, 0}};
  for (const auto& c : speeds) {
    PUParticle3D q;
    q.originalVelocity = c.velocity;
    q.originalScaledDirectionLength = c.scaledLength;
    q.direction = Vec3(0, 0, c.directionLength);
    EXPECT_FLOAT_EQ(q.calculateVelocity(), c.expected);
  }

  // The expected 0.75 equals (10 − 2.5) ÷ 10, the share of the 10-second total life already used.
  p.timeToLive = 2.5f;
  p.process(0.1f);
  EXPECT_FLOAT_EQ(p.timeFraction, 0.75f);
}

// Behaviour that counts live instances and update calls in statics shared by all instances, so a
// test can see clones being made and destroyed.
class CountingBehaviour : public PUBehaviour {
 public:
  static int updates;
  static int alive;
  CountingBehaviour() { ++alive; }
  ~CountingBehaviour() override { --alive; }
  void updateBehaviour(PUParticle3D*, float) override { ++updates; }
  // clone returns an autoreleased copy carrying the template's attributes, which is why a fresh
  // clone's reference count includes the autorelease pool.
  PUBehaviour* clone() override {
    auto* copy = new CountingBehaviour();
    copy->autorelease();
    copyAttributesTo(copy);
    return copy;
  }
};
int CountingBehaviour::updates = 0;
int CountingBehaviour::alive = 0;

// Each record holds its own clones of the templates and releases them when destroyed.
TEST(PUParticle3DTest, BehaviourCopies) {
  auto* templ = new CountingBehaviour();
  templ->setBehaviourType("Slave");
  {
    auto* p = new PUParticle3D();
    // The same template passed twice yields two separate clones, and process updates each once,
    // giving 2 updates.
    p->copyBehaviours({templ, templ});
    ASSERT_EQ(p->behaviours.size(), 2u);
    EXPECT_NE(p->behaviours[0], templ);
    EXPECT_EQ(p->behaviours[1]->getBehaviourType(), "Slave");
    EXPECT_EQ(p->behaviours[0]->getReferenceCount(), 2u);  // the record and the autorelease pool
    p->process(0.1f);
    EXPECT_EQ(CountingBehaviour::updates, 2);
    test::clearPool();
    // Once the pool drains, the template and the record's two clones are alive: 3.
    EXPECT_EQ(CountingBehaviour::alive, 3);
    delete p;
  }
  // Deleting the record released both clones, leaving only the template.
  EXPECT_EQ(CountingBehaviour::alive, 1);
  templ->release();
}

// Render that logs start and stop notifications and draw calls in order, so the state table can
// compare what reached it.
class RecordingRender : public Particle3DRender {
 public:
  void render(Renderer*, const Mat4&, ParticleSystem3D*) override { calls.push_back("render"); }
  void notifyStart() override { calls.push_back("start"); }
  void notifyStop() override { calls.push_back("stop"); }
  std::vector<std::string> calls;
};

class RecordingEmitter : public Particle3DEmitter {
 public:
  void updateEmitter(Particle3D*, float) override { ++updates; }
  int updates = 0;
};

class RecordingAffector : public Particle3DAffector {
 public:
  explicit RecordingAffector(std::vector<int>* order, int id) : order(order), id(id) {}
  // Appends its id on each update, so the order in which affectors see each record can be checked.
  void updateAffector(Particle3D*, float) override { order->push_back(id); }
  std::vector<int>* order;
  int id;
};

using ParticleSystem3DTest = test::NodeTest;

// Start, stop, pause and resume from every state.
TEST_F(ParticleSystem3DTest, States) {
  using S = ParticleSystem3D::State;
  enum Op { START, STOP, PAUSE, RESUME };
  // Each case runs its operations on a fresh system; start reaches the render again after a pause
  // but not while running, and pause or stop from STOPPED reach nothing.
  const struct {
    std::vector<Op> ops;
    S state;
    std::vector<std::string> renderCalls;
  } cases[] = {
      {{}, S::STOPPED, {}},
      {{START}, S::RUNNING, {"start"}},
      {{START, START}, S::RUNNING, {"start"}},
      {{START, STOP}, S::STOPPED, {"start", "stop"}},
      {{STOP}, S::STOPPED, {}},
      {{PAUSE}, S::STOPPED, {}},
      {{START, PAUSE}, S::PAUSED, {"start"}},
      {{START, RESUME}, S::RUNNING, {"start"}},
      {{START, PAUSE, RESUME}, S::RUNNING, {"start"}},
      {{START, PAUSE, START}, S::RUNNING, {"start", "start"}},
      {{START, PAUSE, STOP}, S::STOPPED, {"start", "stop"}},
  };
  for (const auto& c : cases) {
    auto* system = new ParticleSystem3D();
    auto* render = new RecordingRender();
    system->setRender(render);
    for (Op op : c.ops) {
      if (op == START) system->startParticleSystem();
      if (op == STOP) system->stopParticleSystem();
      if (op == PAUSE) system->pauseParticleSystem();
      if (op == RESUME) system->resumeParticleSystem();
    }
    EXPECT_EQ(system->getState(), c.state);
    EXPECT_EQ(render->calls, c.renderCalls);
    // The base has no alive particle, so it never draws.
    system->draw(nullptr, Mat4::IDENTITY, 0);
    EXPECT_EQ(render->calls, c.renderCalls);
    system->release();
    render->release();
  }
}

// The running update hands every record in use to the emitter, then to each affector in order.
TEST_F(ParticleSystem3DTest, UpdateAndParts) {
  auto* system = new ParticleSystem3D();
  EXPECT_EQ(system->getBlendFunc().src, 0x302u);
  EXPECT_EQ(system->getBlendFunc().dst, 0x303u);
  EXPECT_EQ(system->getParticleQuota(), 0u);
  EXPECT_TRUE(system->isEnabled());
  EXPECT_FALSE(system->isKeepLocal());

  auto* emitter = new RecordingEmitter();
  system->setEmitter(emitter);
  // Setting the same emitter twice is expected to add a single reference, giving 2 with the test's
  // own.
  system->setEmitter(emitter);
  EXPECT_EQ(emitter->getReferenceCount(), 2u);
  std::vector<int> order;
  auto* a = new RecordingAffector(&order, 1);
  auto* b = new RecordingAffector(&order, 2);
  system->addAffector(a);
  system->addAffector(b);
  // Re-adding an affector that is already held and adding null are both ignored, so the count
  // stays 2.
  system->addAffector(a);
  system->addAffector(nullptr);
  EXPECT_EQ(system->getAffectorCount(), 2u);

  int deaths = 0;
  ParticlePool& pool = system->getParticlePool();
  for (int i = 0; i < 3; ++i) pool.addData(new CountedParticle(&deaths));
  pool.createData();
  pool.createData();

  system->update(0.1f);  // stopped: nothing
  EXPECT_EQ(emitter->updates, 0);
  system->startParticleSystem();
  system->update(0.1f);
  // Two records in use: the emitter sees each once, and each record goes through affector 1 then
  // 2, hence 1, 2, 1, 2.
  EXPECT_EQ(emitter->updates, 2);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 1, 2}));
  system->pauseParticleSystem();
  // While paused, update does not reach the emitter.
  system->update(0.1f);
  EXPECT_EQ(emitter->updates, 2);

  {
    test::LogCapture log;
    // Indices below zero or past the end are each refused with one log line and remove nothing.
    for (int index : {-1, 2, 100}) system->removeAffector(index);
    EXPECT_EQ(log.lines().size(), 3u);
    EXPECT_EQ(system->getAffectorCount(), 2u);
  }
  // Removing index 0 moves b to the front and drops the system's reference to a, leaving the
  // test's own.
  system->removeAffector(0);
  EXPECT_EQ(system->getAffector(0), b);
  EXPECT_EQ(a->getReferenceCount(), 1u);
  system->removeAllAffector();
  EXPECT_EQ(b->getReferenceCount(), 1u);
  a->release();
  b->release();

  // The pool deletes all three records here, before the system is released.
  pool.removeAllDatas();
  EXPECT_EQ(deaths, 3);
  system->release();
  // Releasing the system dropped its reference to the emitter, leaving the test's own.
  EXPECT_EQ(emitter->getReferenceCount(), 1u);
  emitter->release();
}

}  // namespace
}  // namespace kite
