/*
 * Tests the particle affector base and the affector manager: lookup of translators and affectors
 * by exact type name, script translation of base and force keywords, which hooks a technique sends
 * to enabled and disabled affectors, emitter exclusion, the specialisation factor, and cloning.
 * Two local helpers drive a technique. One is an emitter that requests a fixed count of resting
 * particles per update. The other is an affector that appends one word per hook to a vector the
 * test owns. makeTechnique builds a retained system with one technique child; TearDown releases
 * the system, then drains the autorelease pool.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../nodes/NodeFixture.h"
#include "particles-3d/PUAffector.h"
#include "particles-3d/PUAffectorManager.h"
#include "particles-3d/PUEmitter.h"
#include "particles-3d/PUForceAffectors.h"
#include "particles-3d/PUParticle3D.h"
#include "particles-3d/PUParticleSystem3D.h"
#include "support/ClearPool.h"
#include "support/TempDir.h"

namespace kite {
namespace {

// Emits one particle per update from its position, at rest.
class AffectorTestEmitter : public PUEmitter {
 public:
  // The emitter is named and autoreleased, so it survives the next clearPool only while something
  // else holds a reference to it.
  static AffectorTestEmitter* create(const std::string& name) {
    auto* emitter = new AffectorTestEmitter();
    emitter->setName(name);
    emitter->autorelease();
    return emitter;
  }
  // The time step is ignored: each update requests perFrame particles, one by default, so two
  // updates of one emitter give two particles whatever the dt.
  unsigned short calculateRequestedParticles(float) override { return perFrame; }
  // Every particle starts at the origin with no direction and a 10-second life, so none expires
  // during the few 0.1-second updates here. parentEmitter links each particle to this emitter,
  // whose name the exclusion test relies on to tell a's particles from b's.
  void initParticleForEmission(PUParticle3D* particle) override {
    particle->parentEmitter = this;
    particle->position = Vec3::ZERO;
    particle->direction = Vec3::ZERO;
    particle->timeToLive = particle->totalTimeToLive = 10.0f;
  }
  // The copy keeps only the name; perFrame is back to its default of 1.
  PUEmitter* clone() override { return create(getName()); }
  unsigned short perFrame = 1;
};

// Records every hook it receives.
class HookRecordingAffector : public PUAffector {
 public:
  // The affector only points at the caller's log and writes to it on every hook, so that vector
  // must outlive every hook the affector can still receive.
  static HookRecordingAffector* create(std::vector<std::string>* calls) {
    auto* affector = new HookRecordingAffector();
    affector->calls = calls;
    affector->autorelease();
    return affector;
  }
  void notifyStart() override { calls->push_back("start"); }
  void notifyStop() override { calls->push_back("stop"); }
  void notifyPause() override { calls->push_back("pause"); }
  void notifyResume() override { calls->push_back("resume"); }
  // The base handler runs first, so the affector still rescales normally. The word is logged only
  // if the previous entry differs, so several rescales in a row appear as one 'rescaled' and the
  // expected sequences do not depend on how often the system rescales.
  void notifyRescaled(const Vec3& scale) override {
    PUAffector::notifyRescaled(scale);
    if (calls->empty() || calls->back() != "rescaled") calls->push_back("rescaled");
  }
  void prepare() override { calls->push_back("prepare"); }
  void unPrepare() override { calls->push_back("unprepare"); }
  // These replace the base per-update steps outright, so the base's own work for them never runs;
  // the log records only that the technique reached each step.
  void preUpdateAffector(float) override { calls->push_back("pre"); }
  void updatePUAffector(PUParticle3D*, float) override { calls->push_back("update"); }
  void postUpdateAffector(float) override { calls->push_back("post"); }
  void firstParticleUpdate(PUParticle3D*, float) override { calls->push_back("first"); }
  void initParticleForEmission(PUParticle3D*) override { calls->push_back("init"); }
  std::vector<std::string>* calls = nullptr;
};

// SetUp builds nothing. Tests that need a technique call makeTechnique, the script test builds
// system itself, and the null check in TearDown copes with either case.
class PUAffectorTest : public test::NodeTest {
 protected:
  // Only the system is retained; the technique is held as its child. The quota of 8 leaves room
  // for the four particles that the exclusion test's two emitters make over two updates.
  void makeTechnique() {
    system = PUParticleSystem3D::create();
    system->retain();
    technique = PUParticleSystem3D::create();
    technique->setParticleQuota(8);
    system->addChild(technique);
  }
  // The system is released first, then the pool is drained, so autoreleased emitters and affectors
  // are freed before the node base tears down.
  void TearDown() override {
    if (system) system->release();
    test::clearPool();
    test::NodeTest::TearDown();
  }
  // Outlive the affectors, which the pool may release in TearDown.
  std::vector<std::string> calls;
  // The enabled and disabled affectors log separately, so the per-particle calls of one cannot be
  // mistaken for the other's.
  std::vector<std::string> enabledCalls;
  std::vector<std::string> disabledCalls;
  PUParticleSystem3D* system = nullptr;
  PUParticleSystem3D* technique = nullptr;
};

// Every name of the table, in either kind; the abstract bases give a translator only.
TEST(PUAffectorManagerTest, TypeTable) {
  // Lookup is exact. Lower case ('linearforce', 'planecollider'), a trailing space and the empty
  // name all fail both columns. Dummy01 and Dummy02 give a translator, but createAffector returns
  // null for them.
  const struct {
    const char* name;
    bool translator;
    bool affector;
  } cases[] = {
      {"Dummy01", true, false}, {"Gravity", true, true},      {"Jet", true, true},    {"LinearForce", true, true},
      {"SineForce", true, true}, {"Vortex", true, true},      {"Colour", true, true}, {"Scale", true, true},
      {"ScaleVelocity", true, true}, {"TextureAnimator", true, true}, {"TextureRotator", true, true},
      {"GeometryRotator", true, true}, {"linearforce", false, false},
      {"Dummy02", true, false}, {"PlaneCollider", true, true}, {"BoxCollider", true, true},
      {"SphereCollider", true, true}, {"InterParticleCollider", true, true}, {"planecollider", false, false},
      {"", false, false},        {"LinearForce ", false, false},
  };
  PUAffectorManager* manager = PUAffectorManager::Instance();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(manager->getTranslator(c.name) != nullptr, c.translator);
    PUAffector* affector = manager->createAffector(c.name);
    EXPECT_EQ(affector != nullptr, c.affector);
    // The callers set the type.
    if (affector) {
      EXPECT_EQ(affector->getAffectorType(), "");
    }
  }
  // A plain TEST has no fixture TearDown, so the pool is drained here by hand.
  test::clearPool();
}

// Each section checks one rule. pull has a two-number position, a repeated exclusion and
// non-default base values. Gravity has no name and a specialisation word that leaves the default.
// SineForce has min above max and an unknown application word. Jet's random range is a single
// value, so its result is fixed. Dummy01 and Unknown must create no affector.
const char* const kAffectorScript = R"(system affectors
{
    technique t
    {
        affector LinearForce pull
        {
            enabled false
            position 1 2
            mass_affector 3
            exclude_emitter a a b
            affect_specialisation special_ttl_decrease
            force_vector 0 10 0
            force_application average
        }
        affector Dummy01 base
        {
            force_vector 1 1 1
        }
        affector Unknown odd
        {
        }
        affector Gravity
        {
            position 1 2 3
            affect_specialisation special_sometimes
            gravity 2
        }
        affector SineForce wave
        {
            min_frequency 5
            max_frequency 3
            force_aff_application sideways
        }
        affector Jet jet
        {
            acceleration dyn_random
            {
                min 2
                max 2
            }
        }
        affector Vortex spin
        {
            rotation_axis 0 1 0
            vortex_aff_speed 2
        }
    }
}
)";

// The base keywords, the types' keywords and the sections that make nothing.
TEST_F(PUAffectorTest, TranslatesSections) {
  test::TempDir dir;
  system = PUParticleSystem3D::create(dir.write("fx/scripts/affectors.pu", kAffectorScript));
  ASSERT_NE(system, nullptr);
  system->retain();
  ASSERT_EQ(system->getChildrenCount(), 1);
  technique = static_cast<PUParticleSystem3D*>(system->getChildren().at(0));
  // Seven sections give five affectors: Dummy01 has a translator but no affector, and Unknown has
  // neither.
  ASSERT_EQ(technique->getAffectorCount(), 5u);

  auto* pull = dynamic_cast<PULinearForceAffector*>(technique->getAffector("pull"));
  ASSERT_NE(pull, nullptr);
  EXPECT_EQ(pull->getAffectorType(), "LinearForce");
  EXPECT_FALSE(pull->isEnabled());
  // 'position 1 2' lacks a third number, so the position stays zero.
  EXPECT_EQ(pull->getLocalPosition(), Vec3::ZERO);
  EXPECT_FLOAT_EQ(pull->getMass(), 3.0f);
  // 'a a b' keeps each name once, in first-seen order.
  EXPECT_EQ(pull->getExcludedEmitters(), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(pull->getAffectSpecialisation(), PUAffector::AFSP_TTL_DECREASE);
  EXPECT_EQ(pull->getForceVector(), Vec3(0, 10, 0));
  EXPECT_EQ(pull->getForceApplication(), PUBaseForceAffector::FA_AVERAGE);

  // The unnamed Gravity section is found under the empty name.
  auto* gravity = dynamic_cast<PUGravityAffector*>(technique->getAffector(""));
  ASSERT_NE(gravity, nullptr);
  EXPECT_EQ(gravity->getLocalPosition(), Vec3(1, 2, 3));
  // 'special_sometimes' leaves AFSP_DEFAULT.
  EXPECT_EQ(gravity->getAffectSpecialisation(), PUAffector::AFSP_DEFAULT);
  EXPECT_FLOAT_EQ(gravity->getGravity(), 2.0f);

  auto* wave = dynamic_cast<PUSineForceAffector*>(technique->getAffector("wave"));
  ASSERT_NE(wave, nullptr);
  EXPECT_FLOAT_EQ(wave->getFrequencyMin(), 5.0f);
  EXPECT_FLOAT_EQ(wave->getFrequencyMax(), 3.0f);
  // With min 5 and max 3, the current frequency is expected to be the max, 3, not clamped into the
  // range; the clone test below sees the same, 4 from max 4.
  EXPECT_FLOAT_EQ(wave->getFrequency(), 3.0f);
  // The unknown word 'sideways' leaves the default FA_ADD.
  EXPECT_EQ(wave->getForceApplication(), PUBaseForceAffector::FA_ADD);

  auto* jet = dynamic_cast<PUJetAffector*>(technique->getAffector("jet"));
  ASSERT_NE(jet, nullptr);
  // min and max are both 2, so the random attribute returns 2 at any time.
  ASSERT_NE(dynamic_cast<PUDynamicAttributeRandom*>(jet->getDynAcceleration()), nullptr);
  EXPECT_FLOAT_EQ(jet->getDynAcceleration()->getValue(0.0f), 2.0f);

  auto* spin = dynamic_cast<PUVortexAffector*>(technique->getAffector("spin"));
  ASSERT_NE(spin, nullptr);
  EXPECT_EQ(spin->getRotationVector(), Vec3(0, 1, 0));
  EXPECT_FLOAT_EQ(spin->getRotationSpeed()->getValue(0.0f), 2.0f);

  // Dummy01's translator consumed the section, yet nothing was added under 'base'.
  EXPECT_EQ(technique->getAffector("base"), nullptr);
  EXPECT_EQ(technique->getAffector("odd"), nullptr);
}

// A disabled affector hears the lifecycle and the scale but gets no per-particle calls.
TEST_F(PUAffectorTest, DisabledGetsOnlyNotifications) {
  makeTechnique();
  technique->addEmitter(AffectorTestEmitter::create("e"));
  technique->addAffector(HookRecordingAffector::create(&enabledCalls));
  auto* disabled = HookRecordingAffector::create(&disabledCalls);
  disabled->setEnabled(false);
  technique->addAffector(disabled);
  // The second add of the same affector is ignored: the count stays 2, and the one extra reference
  // is the technique's.
  technique->addAffector(disabled);
  EXPECT_EQ(technique->getAffectorCount(), 2u);
  EXPECT_EQ(disabled->getReferenceCount(), 2u);

  system->startParticleSystem();
  technique->update(0.1f);
  system->pauseParticleSystem();
  system->resumeParticleSystem();
  // Starting sends stop, then start, then prepare and one rescale; pause and resume follow. No
  // init, pre, update, post or first reaches the disabled affector.
  EXPECT_EQ(disabledCalls, (std::vector<std::string>{"stop", "start", "prepare", "rescaled", "pause", "resume"}));
  // One 0.1 update with one emitter at one particle per update gives the enabled affector exactly
  // one emission, one pre, one particle update and one post.
  EXPECT_EQ(std::count(enabledCalls.begin(), enabledCalls.end(), "init"), 1);
  EXPECT_EQ(std::count(enabledCalls.begin(), enabledCalls.end(), "pre"), 1);
  EXPECT_EQ(std::count(enabledCalls.begin(), enabledCalls.end(), "update"), 1);
  EXPECT_EQ(std::count(enabledCalls.begin(), enabledCalls.end(), "post"), 1);
}

// An excluded emitter's first particle still starts the update's first-particle call.
TEST_F(PUAffectorTest, ExclusionKeepsFirstParticleCall) {
  makeTechnique();
  technique->addEmitter(AffectorTestEmitter::create("a"));
  technique->addEmitter(AffectorTestEmitter::create("b"));
  auto* affector = HookRecordingAffector::create(&calls);
  affector->addEmitterToExclude("a");
  technique->addAffector(affector);
  system->startParticleSystem();
  technique->update(0.1f);
  // Clearing here drops the hooks of start and the first update, so the counts below cover only
  // the second update.
  calls.clear();
  technique->update(0.1f);
  // Two particles of a (skipped) and two of b: the first is one of a's.
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "first"), 1);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "update"), 2);
}

// The factor of each specialisation at birth, half-life and near expiry; 1 without a particle.
TEST(PUAffectorFactorTest, Specialisation) {
  class FactorAffector : public PUAffector {
   public:
    // Exposes the protected factor for direct checks; the particle's timeFraction is the only
    // input set.
    float factor(const PUParticle3D* p) const { return calculateAffectSpecialisationFactor(p); }
  };
  // TTL_INCREASE returns the time fraction and TTL_DECREASE one minus it, so a fraction of 0.9
  // gives 0.9 and 0.1; the default gives 1 throughout.
  const struct {
    PUAffector::AffectSpecialisation value;
    float birth, half, end;
  } cases[] = {
      {PUAffector::AFSP_DEFAULT, 1, 1, 1},
      {PUAffector::AFSP_TTL_INCREASE, 0, 0.5f, 0.9f},
      {PUAffector::AFSP_TTL_DECREASE, 1, 0.5f, 0.1f},
  };
  for (const auto& c : cases) {
    FactorAffector affector;
    affector.setAffectSpecialisation(c.value);
    PUParticle3D p;
    const float fractions[] = {0.0f, 0.5f, 0.9f};
    const float expected[] = {c.birth, c.half, c.end};
    for (int i = 0; i < 3; ++i) {
      p.timeFraction = fractions[i];
      EXPECT_NEAR(affector.factor(&p), expected[i], 1e-6f);
    }
    // With no particle, every specialisation gives 1.
    EXPECT_FLOAT_EQ(affector.factor(nullptr), 1.0f);
  }
}

// A cloned technique's affectors keep names, types, positions, exclusions and their
// own fields; the mass goes back to 1.
TEST_F(PUAffectorTest, CloneKeepsAttributes) {
  makeTechnique();
  // createAffector leaves the type empty, so it is set by hand before cloning.
  PUAffector* linear = PUAffectorManager::Instance()->createAffector("LinearForce");
  linear->setAffectorType("LinearForce");
  linear->setName("pull");
  linear->setLocalPosition(Vec3(1, 2, 3));
  linear->addEmitterToExclude("a");
  linear->setMass(5);
  technique->addAffector(linear);
  auto* sine = PUSineForceAffector::create();
  sine->setAffectorType("SineForce");
  sine->setName("wave");
  sine->setForceVector(Vec3(0, 2, 0));
  sine->setForceApplication(PUBaseForceAffector::FA_AVERAGE);
  sine->setFrequencyMin(2);
  sine->setFrequencyMax(4);
  technique->addAffector(sine);

  // Cloning the system clones its technique child along with that child's affectors.
  PUParticleSystem3D* copy = system->clone();
  auto* t0 = static_cast<PUParticleSystem3D*>(copy->getChildren().at(0));
  ASSERT_EQ(t0->getAffectorCount(), 2u);
  auto* pull = dynamic_cast<PULinearForceAffector*>(t0->getAffector("pull"));
  ASSERT_NE(pull, nullptr);
  // The clone holds new affector objects, not the originals.
  EXPECT_NE(pull, linear);
  EXPECT_EQ(pull->getAffectorType(), "LinearForce");
  EXPECT_EQ(pull->getLocalPosition(), Vec3(1, 2, 3));
  EXPECT_EQ(pull->getExcludedEmitters(), (std::vector<std::string>{"a"}));
  // Mass 5 comes back as 1 in the copy, while the position and the exclusions carry over.
  EXPECT_FLOAT_EQ(pull->getMass(), 1.0f);
  auto* wave = dynamic_cast<PUSineForceAffector*>(t0->getAffector("wave"));
  ASSERT_NE(wave, nullptr);
  EXPECT_EQ(wave->getForceVector(), Vec3(0, 2, 0));
  EXPECT_EQ(wave->getForceApplication(), PUBaseForceAffector::FA_AVERAGE);
  EXPECT_FLOAT_EQ(wave->getFrequencyMin(), 2.0f);
  EXPECT_FLOAT_EQ(wave->getFrequencyMax(), 4.0f);
  // As in the script test, the current frequency follows the max: 4.
  EXPECT_FLOAT_EQ(wave->getFrequency(), 4.0f);
}

}  // namespace
}  // namespace kite
