#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../nodes/NodeFixture.h"
#include "foundation/FileUtils.h"
#include "particles-3d/PUEmitter.h"
#include "particles-3d/PUMaterialSystem.h"
#include "particles-3d/PUObserver.h"
#include "particles-3d/PUParticleSystem3D.h"
#include "particles-3d/PURender.h"
#include "support/ClearPool.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace kite {
namespace {

// Emits a set count per update (or a queue of counts), straight along +x at speed 10.
class FixedEmitter : public PUEmitter {
 public:
  static FixedEmitter* create(std::vector<std::string>* calls = nullptr) {
    auto* emitter = new FixedEmitter();
    emitter->calls = calls;
    emitter->autorelease();
    return emitter;
  }
  unsigned short calculateRequestedParticles(float) override {
    if (counts.empty()) return perFrame;
    unsigned short n = counts.front();
    counts.erase(counts.begin());
    return n;
  }
  void initParticleForEmission(PUParticle3D* particle) override {
    particle->parentEmitter = this;
    particle->position = Vec3::ZERO;
    particle->direction = Vec3(10, 0, 0);
    particle->originalVelocity = 10;
    particle->originalScaledDirectionLength = 10;
    particle->timeToLive = particle->totalTimeToLive = ttl;
    record("emit");
  }
  void updateEmitter(Particle3D*, float) override { record("emitter.update"); }
  PUEmitter* clone() override {
    auto* copy = create(calls);
    copyAttributesTo(copy);
    copy->perFrame = perFrame;
    copy->ttl = ttl;
    return copy;
  }
  void record(const std::string& what) {
    if (calls) calls->push_back(what);
  }
  std::vector<std::string>* calls = nullptr;
  unsigned short perFrame = 0;
  std::vector<unsigned short> counts;
  float ttl = 1.0f;
};

class RecordingObserver : public PUObserver {
 public:
  explicit RecordingObserver(std::vector<std::string>* calls) : calls(calls) {}
  bool observe(PUParticle3D* particle, float) override {
    calls->push_back(particle->hasEventFlags(PUParticle3D::EXPIRED) ? "observe.expired" : "observe");
    return false;
  }
  std::vector<std::string>* calls;
};

class RecordingListener : public PUListener {
 public:
  explicit RecordingListener(std::vector<std::string>* calls) : calls(calls) {}
  void particleEmitted(PUParticleSystem3D*, PUParticle3D*) override { calls->push_back("listener.emitted"); }
  void particleExpired(PUParticleSystem3D*, PUParticle3D*) override { calls->push_back("listener.expired"); }
  std::vector<std::string>* calls;
};

class RecordingPURender : public PURender {
 public:
  explicit RecordingPURender(std::vector<std::string>* calls) : calls(calls) {}
  void render(Renderer*, const Mat4&, ParticleSystem3D*) override { calls->push_back("render"); }
  void updateRender(PUParticle3D*, float, bool) override { calls->push_back("render.update"); }
  PURender* clone() override {
    auto* copy = new RecordingPURender(calls);
    copy->autorelease();
    return copy;
  }
  std::vector<std::string>* calls;
};

class PUParticleSystem3DTest : public test::NodeTest {
 protected:
  // A system node with one technique holding one emitter.
  void makeTechnique(unsigned int quota) {
    system = PUParticleSystem3D::create();
    system->retain();
    technique = PUParticleSystem3D::create();
    technique->setParticleQuota(quota);
    system->addChild(technique);
    emitter = FixedEmitter::create(&calls);
    technique->addEmitter(emitter);
  }
  void TearDown() override {
    if (system) system->release();
    test::clearPool();
    test::NodeTest::TearDown();
  }
  std::vector<Vec3> positions() const {
    std::vector<Vec3> out;
    for (Particle3D* p : technique->getParticlePool().getActiveDataList()) out.push_back(p->position);
    return out;
  }
  std::vector<std::string> calls;
  PUParticleSystem3D* system = nullptr;
  PUParticleSystem3D* technique = nullptr;
  FixedEmitter* emitter = nullptr;
};

// Emission stops at the quota; the count left over is not carried to the next frame.
TEST_F(PUParticleSystem3DTest, QuotaLimitsEmission) {
  makeTechnique(3);
  emitter->counts = {5, 0, 2};
  emitter->ttl = 10;
  system->startParticleSystem();
  EXPECT_EQ(technique->getState(), ParticleSystem3D::State::RUNNING);
  const int alive[] = {3, 3, 3};
  for (int expected : alive) {
    technique->update(0.1f);
    EXPECT_EQ(technique->getAliveParticleCount(), expected);
  }
  EXPECT_EQ(technique->getParticlePool().getUnActiveDataList().size(), 0u);
}

// A particle does not move in its emission frame, moves by direction × delta after, and one whose
// time to live equals the delta is processed once more before it expires.
TEST_F(PUParticleSystem3DTest, MotionAndExpiry) {
  makeTechnique(4);
  emitter->counts = {1};
  emitter->ttl = 0.5f;
  system->startParticleSystem();
  const struct {
    int alive;
    float x;
  } frames[] = {{1, 0.0f}, {1, 2.5f}, {0, 0.0f}};
  for (const auto& f : frames) {
    technique->update(0.25f);
    ASSERT_EQ(technique->getAliveParticleCount(), f.alive);
    if (f.alive) {
      EXPECT_NEAR(positions()[0].x, f.x, 1e-5f);
    }
  }

  // The speed limit shortens the direction before the move.
  technique->setMaxVelocity(5);
  emitter->counts = {1};
  emitter->ttl = 10;
  system->startParticleSystem();
  technique->update(0.1f);
  technique->update(0.1f);
  ASSERT_EQ(technique->getAliveParticleCount(), 1);
  EXPECT_NEAR(positions()[0].x, 0.5f, 1e-5f);
  auto* p = static_cast<PUParticle3D*>(technique->getParticlePool().getActiveDataList().front());
  EXPECT_NEAR(p->direction.length(), 5.0f, 1e-5f);
}

// The calls of one frame on its parts, in order: emission, then each record processed, then observed.
TEST_F(PUParticleSystem3DTest, CallOrder) {
  makeTechnique(2);
  auto* observer = new RecordingObserver(&calls);
  technique->addObserver(observer);
  observer->release();
  auto* render = new RecordingPURender(&calls);
  technique->setRender(render);
  render->release();
  RecordingListener listener(&calls);
  technique->addListener(&listener);
  technique->addListener(&listener);
  emitter->counts = {1, 0};
  emitter->ttl = 0.125f;
  system->startParticleSystem();
  technique->update(0.125f);  // emitted and processed; expires the next frame
  EXPECT_EQ(calls, (std::vector<std::string>{"emit", "listener.emitted", "emitter.update", "render.update",
                                             "observe"}));
  calls.clear();
  technique->update(0.125f);
  EXPECT_EQ(calls, (std::vector<std::string>{"listener.expired", "observe.expired"}));
  EXPECT_EQ(technique->getAliveParticleCount(), 0);
}

// Stop lets the particles die out and then ends the update; start restarts from
// nothing; pause freezes every record.
TEST_F(PUParticleSystem3DTest, Lifecycle) {
  makeTechnique(10);
  emitter->perFrame = 2;
  emitter->ttl = 0.25f;
  system->startParticleSystem();
  technique->update(0.1f);
  technique->update(0.1f);
  EXPECT_EQ(technique->getAliveParticleCount(), 4);

  system->pauseParticleSystem();
  EXPECT_EQ(technique->getState(), ParticleSystem3D::State::PAUSED);
  std::vector<Vec3> before = positions();
  technique->update(0.1f);
  EXPECT_EQ(positions(), before);
  system->resumeParticleSystem();
  EXPECT_EQ(technique->getState(), ParticleSystem3D::State::RUNNING);

  system->stopParticleSystem();
  EXPECT_EQ(technique->getState(), ParticleSystem3D::State::STOPPED);
  std::vector<int> alive;
  for (int i = 0; i < 4; ++i) {
    technique->update(0.1f);
    alive.push_back(technique->getAliveParticleCount());
  }
  // No new particles; one update per frame (delta 0 would not loop for ever).
  EXPECT_EQ(alive, (std::vector<int>{2, 0, 0, 0}));
  technique->update(0.0f);

  system->startParticleSystem();
  technique->update(0.1f);
  technique->update(0.1f);
  system->startParticleSystem();
  EXPECT_EQ(technique->getAliveParticleCount(), 0);
  EXPECT_EQ(technique->getParticlePool().getUnActiveDataList().size(), 10u);
}

// Emitted emitters and techniques count with their own particles; the pools are filled once.
TEST_F(PUParticleSystem3DTest, EmittedEntities) {
  makeTechnique(5);
  auto* child = PUParticleSystem3D::create();
  child->setName("spark");
  child->setParticleQuota(3);
  auto* childEmitter = FixedEmitter::create();
  childEmitter->perFrame = 1;
  childEmitter->ttl = 10;
  child->addEmitter(childEmitter);
  system->addChild(child);

  emitter->setEmitsType(PUParticle3D::TECHNIQUE);
  emitter->setEmitsName("spark");
  emitter->counts = {2, 0};
  emitter->ttl = 10;
  technique->setEmittedSystemQuota(4);

  auto* inner = FixedEmitter::create();
  inner->setName("inner");
  inner->perFrame = 1;
  inner->ttl = 10;
  technique->addEmitter(inner);
  auto* outer = FixedEmitter::create();
  outer->setEmitsType(PUParticle3D::EMITTER);
  outer->setEmitsName("inner");
  outer->counts = {1, 0};
  outer->ttl = 10;
  technique->addEmitter(outer);
  technique->setEmittedEmitterQuota(2);

  system->startParticleSystem();
  technique->update(0.1f);
  EXPECT_TRUE(child->isMarkedForEmission());
  EXPECT_TRUE(inner->isMarkedForEmission());
  ASSERT_EQ(technique->getEmittedSystemParticlePool().count("spark"), 1u);
  EXPECT_EQ(technique->getEmittedSystemParticlePool().at("spark").getUnActiveDataList().size(), 2u);
  EXPECT_EQ(technique->getEmittedEmitterParticlePool().at("inner").getActiveDataList().size(), 1u);
  // Two techniques with one particle each; one emitted emitter that emitted one particle.
  EXPECT_EQ(technique->getAliveParticleCount(), 2 + 2 + 1 + 1);
  technique->update(0.1f);
  // Each emitted technique and the emitted emitter add one particle each frame.
  EXPECT_EQ(technique->getAliveParticleCount(), 2 + 4 + 1 + 2);
  // The marked technique itself does nothing of its own.
  child->update(0.1f);
  EXPECT_EQ(child->getAliveParticleCount(), 0);
}

// A technique that emits itself gets no records for that emitter, with a log line.
TEST_F(PUParticleSystem3DTest, SelfEmissionIsCut) {
  makeTechnique(2);
  technique->setName("loop");
  emitter->setEmitsType(PUParticle3D::TECHNIQUE);
  emitter->setEmitsName("loop");
  emitter->perFrame = 1;
  test::LogCapture log;
  system->startParticleSystem();
  technique->update(0.1f);
  EXPECT_TRUE(log.contains("emitted inside itself"));
  EXPECT_EQ(technique->getAliveParticleCount(), 0);
}

// Quotas from scripts and Lua are bounded.
TEST_F(PUParticleSystem3DTest, QuotaBounds) {
  test::LogCapture log;
  auto* s = PUParticleSystem3D::create();
  EXPECT_EQ(s->getParticleQuota(), 500u);
  EXPECT_EQ(s->getEmittedEmitterQuota(), 50u);
  EXPECT_EQ(s->getEmittedSystemQuota(), 10u);
  s->setParticleQuota(1u << 20);
  s->setEmittedEmitterQuota(5000);
  s->setEmittedSystemQuota(100);
  EXPECT_EQ(s->getParticleQuota(), 65536u);
  EXPECT_EQ(s->getEmittedEmitterQuota(), 1024u);
  EXPECT_EQ(s->getEmittedSystemQuota(), 64u);
  EXPECT_EQ(log.lines().size(), 3u);
}

// The base class's quota setter, which the Lua table binds, clamps too: a
// huge quota fills at most the clamp, within the effect's record bound.
TEST_F(PUParticleSystem3DTest, BaseQuotaSetterClamps) {
  test::LogCapture log;
  makeTechnique(10);
  auto* second = PUParticleSystem3D::create();
  system->addChild(second);
  static_cast<ParticleSystem3D*>(second)->setParticleQuota(4294967295u);
  ASSERT_EQ(second->getParticleQuota(), 65536u);
  EXPECT_EQ(log.lines().size(), 1u);
  system->startParticleSystem();
  technique->update(0.1f);
  second->update(0.1f);
  EXPECT_EQ(second->getParticlePool().getUnActiveDataList().size(), 65536u);
}

// A copy's pools rebuilt give their records back to the effect: copying into
// one target again and again never reaches the effect's bound.
TEST_F(PUParticleSystem3DTest, RebuiltPoolsGiveRecordsBack) {
  test::LogCapture log;
  auto* source = PUParticleSystem3D::create();
  source->setParticleQuota(65536);
  auto* target = PUParticleSystem3D::create();
  for (int i = 0; i < 5; ++i) {
    source->copyAttributesTo(target);
    target->startParticleSystem();
    target->update(0.1f);
    EXPECT_EQ(target->getParticlePool().getUnActiveDataList().size(), 65536u) << i;
  }
  EXPECT_FALSE(log.contains("records")) << log.lines().back();
}

// clone copies the techniques with their parts and starts with empty pools.
TEST_F(PUParticleSystem3DTest, Clone) {
  makeTechnique(3);
  auto* second = PUParticleSystem3D::create();
  second->setName("second");
  second->setDefaultWidth(7);
  second->setMaterialName("m");
  system->addChild(second);
  emitter->perFrame = 1;
  system->startParticleSystem();
  technique->update(0.1f);

  PUParticleSystem3D* copy = system->clone();
  ASSERT_EQ(copy->getChildrenCount(), 2);
  auto* t0 = static_cast<PUParticleSystem3D*>(copy->getChildren().at(0));
  auto* t1 = static_cast<PUParticleSystem3D*>(copy->getChildren().at(1));
  EXPECT_NE(t0, technique);
  EXPECT_EQ(t0->getEmitters().size(), 1u);
  EXPECT_NE(t0->getEmitters()[0], emitter);
  EXPECT_EQ(t0->getParticleQuota(), 3u);
  EXPECT_EQ(t0->getAliveParticleCount(), 0);
  EXPECT_EQ(t1->getName(), "second");
  EXPECT_FLOAT_EQ(t1->getDefaultWidth(), 7);
  EXPECT_EQ(t1->getMaterialName(), "m");
  copy->startParticleSystem();
  t0->update(0.1f);
  EXPECT_EQ(t0->getAliveParticleCount(), 1);
  EXPECT_EQ(technique->getAliveParticleCount(), 1);
}

// A technique detached from its system, and a copy of a technique, keep no
// pointer to that system: both run after it is gone.
TEST_F(PUParticleSystem3DTest, ParentNotKeptByDetachedOrCopy) {
  makeTechnique(3);
  emitter->perFrame = 1;
  system->startParticleSystem();
  ASSERT_EQ(technique->getParentParticleSystem(), system);
  PUParticleSystem3D* copy = technique->clone();
  EXPECT_EQ(copy->getParentParticleSystem(), nullptr);
  copy->retain();
  technique->retain();
  system->removeChild(technique);
  EXPECT_EQ(technique->getParentParticleSystem(), nullptr);
  system->release();
  system = nullptr;
  test::clearPool();
  for (PUParticleSystem3D* orphan : {technique, copy}) {
    orphan->startParticleSystem();
    orphan->update(0.1f);
    EXPECT_EQ(orphan->getAliveParticleCount(), 1);
    orphan->release();
  }
}

// Loading a script: the materials folder beside the script folder, techniques with their settings,
// and every named system block applied to the one node.
TEST_F(PUParticleSystem3DTest, LoadsScript) {
  test::TempDir dir;
  dir.write("root/materials/fx.material",
            "material fx_glow\n{\n  technique\n  {\n    pass\n    {\n      scene_blend add\n    }\n  }\n}\n");
  const std::string script = dir.write("root/scripts/fx.pu",
                                       "system first\n{\n  scale 1 2 3\n  scale_velocity 0.5\n"
                                       "  technique flame\n  {\n    visual_particle_quota 20\n"
                                       "    emitted_technique_quota 3\n    emitted_system_quota 7\n"
                                       "    default_particle_width 4\n    material fx_glow\n    max_velocity 8\n"
                                       "    lod_index 2\n  }\n}\n"
                                       "system second\n{\n  keep_local true\n  scale 9 9\n"
                                       "  technique smoke\n  {\n    material missing\n  }\n}\n");
  PUParticleSystem3D* fx = PUParticleSystem3D::create(script);
  ASSERT_NE(fx, nullptr);
  EXPECT_EQ(fx->getName(), "second");
  EXPECT_EQ(Vec3(fx->getScaleX(), fx->getScaleY(), fx->getScaleZ()), Vec3(1, 2, 3));
  EXPECT_FLOAT_EQ(fx->getParticleSystemScaleVelocity(), 0.5f);
  EXPECT_TRUE(fx->isKeepLocal());
  ASSERT_EQ(fx->getChildrenCount(), 2);
  auto* flame = static_cast<PUParticleSystem3D*>(fx->getChildren().at(0));
  auto* smoke = static_cast<PUParticleSystem3D*>(fx->getChildren().at(1));
  EXPECT_EQ(flame->getName(), "flame");
  EXPECT_EQ(flame->getParticleQuota(), 20u);
  EXPECT_EQ(flame->getEmittedSystemQuota(), 3u);
  EXPECT_FLOAT_EQ(flame->getDefaultWidth(), 4);
  EXPECT_FLOAT_EQ(flame->getDefaultHeight(), 50);
  EXPECT_FLOAT_EQ(flame->getMaxVelocity(), 8);
  EXPECT_EQ(flame->getMaterialName(), "fx_glow");
  EXPECT_EQ(flame->getBlendFunc().src, 1u);  // GL_ONE, GL_ONE: "add"
  EXPECT_EQ(flame->getBlendFunc().dst, 1u);
  EXPECT_EQ(smoke->getMaterialName(), "missing");
  EXPECT_EQ(smoke->getBlendFunc().src, 0x302u);

  EXPECT_EQ(PUParticleSystem3D::create(dir.path() + "root/scripts/none.pu"), nullptr);
  dir.write("root/scripts/empty.pu", "\n");
  EXPECT_EQ(PUParticleSystem3D::create(dir.path() + "root/scripts/empty.pu"), nullptr);

  // A block without a name applies nothing, and the load still succeeds.
  test::LogCapture log;
  PUParticleSystem3D* unnamed = PUParticleSystem3D::create(
      dir.write("root/scripts/unnamed.pu", "system\n{\n  technique t\n  {\n  }\n}\n"));
  ASSERT_NE(unnamed, nullptr);
  EXPECT_EQ(unnamed->getChildrenCount(), 0);
  EXPECT_TRUE(log.contains("without a name"));
}

}  // namespace
}  // namespace kite

namespace kite {
namespace {

// The materials folder beside the script's folder is read once per run: materials added to it
// later stay unknown; a script one folder below the resource root reads the root's "materials".
TEST(PUParticleSystem3DMaterialsTest, FolderReadOncePerRun) {
  test::TempDir dir;
  const std::string technique = "system s\n{\n  technique t\n  {\n    material %s\n  }\n}\n";
  auto script = [&](const std::string& path, const char* material) {
    char text[128];
    snprintf(text, sizeof(text), technique.c_str(), material);
    return dir.write(path, text);
  };
  auto blendOf = [](PUParticleSystem3D* fx) {
    EXPECT_NE(fx, nullptr);
    if (!fx || fx->getChildrenCount() != 1) return 0u;
    return static_cast<unsigned int>(static_cast<PUParticleSystem3D*>(fx->getChildren().at(0))->getBlendFunc().src);
  };
  const std::string addBlend =
      "material %s\n{\n  technique\n  {\n    pass\n    {\n      scene_blend add\n    }\n  }\n}\n";
  auto material = [&](const std::string& path, const char* name) {
    char text[160];
    snprintf(text, sizeof(text), addBlend.c_str(), name);
    dir.write(path, text);
  };

  material("a/b/materials/first.material", "once_first");
  EXPECT_EQ(blendOf(PUParticleSystem3D::create(script("a/b/scripts/fire.pu", "once_first"))), 1u);
  material("a/b/materials/second.material", "once_second");
  EXPECT_EQ(blendOf(PUParticleSystem3D::create(script("a/b/scripts/smoke.pu", "once_second"))), 0x302u);

  FileUtils* files = FileUtils::getInstance();
  const std::vector<std::string> saved = files->getSearchPaths();
  files->addSearchPath(dir.path() + "res/", true);
  material("res/materials/root.material", "once_root");
  script("res/particles/fire.pu", "once_root");
  EXPECT_EQ(blendOf(PUParticleSystem3D::create("particles/fire.pu")), 1u);
  files->setSearchPaths(saved);
  test::clearPool();
}

}  // namespace
}  // namespace kite
