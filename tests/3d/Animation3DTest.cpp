/*
 * Tests keyframe curve evaluation, the per-bone curve records an animation builds from key data,
 * and loading animations from model files through a cache keyed by full path and animation name.
 * The curve tests evaluate small hand-built curves at their ends, between keys and at odd times.
 * The file tests first write a sample model into a temporary folder. A replaced nothrow operator
 * new lets one test make a chosen allocation fail; the counter it reads must be set back to -1
 * afterwards, or later tests would see failures.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <new>
#include <limits>
#include <string>
#include <vector>

#include "3d/Animation3D.h"
#include "3d/AnimationCurve.h"
#include "3d/Bundle3DData.h"
#include "foundation/FileUtils.h"
#include "support/ModelWriter.h"
#include "support/TempDir.h"

// While positive, nothrow allocations fail once this count runs out.
std::atomic<int> g_nothrowAllocationsLeft{-1};

// Replaces the global nothrow operator new for the whole test binary. A nothrow allocation reports
// failure as nullptr, so a bad_alloc from the throwing form is caught and turned into nullptr as
// well.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  // At -1 the first check short-circuits and nothing fails. At 0, fetch_sub returns 0 and leaves
  // -1, so exactly this call fails and later ones pass. At 2, the first two calls succeed and the
  // third fails.
  if (g_nothrowAllocationsLeft.load() >= 0 && g_nothrowAllocationsLeft.fetch_sub(1) == 0) return nullptr;
  try {
    return ::operator new(size);
  } catch (...) {
    return nullptr;
  }
}

namespace kite {
namespace {

// Used as an evaluation time, where every type is expected to give the first key.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// One table row: key times and values as parallel arrays, the time to evaluate at, the evaluation
// type, and the three floats expected.
struct CurveCase {
  const char* what;
  std::vector<float> times;
  std::vector<float> values;  // three per key
  float time;
  EvaluateType type;
  float want[3];
};

// Evaluation over three-float curves, every type at the ends and between keys.
TEST(AnimationCurveTest, EvaluatesThreeComponentCurves) {
  // Keys at 0, 0.5 and 1 with values (0,0,0), (10,20,30) and (20,40,60), so each component rises
  // linearly with time.
  const std::vector<float> t3 = {0, 0.5f, 1};
  const std::vector<float> v3 = {0, 0, 0, 10, 20, 30, 20, 40, 60};
  const EvaluateType all[] = {EvaluateType::INT_LINEAR, EvaluateType::INT_NEAR,
                              EvaluateType::INT_QUAT_SLERP, EvaluateType::INT_USER_FUNCTION};
  std::vector<CurveCase> cases;
  for (EvaluateType type : all) {
    // A single key answers every time, even one after it.
    cases.push_back({"one key", {0.5f}, {7, 8, 9}, 0.9f, type, {7, 8, 9}});
    cases.push_back({"before the first key", t3, v3, -0.5f, type, {0, 0, 0}});
    cases.push_back({"at the first key", t3, v3, 0, type, {0, 0, 0}});
    cases.push_back({"after the last key", t3, v3, 1.5f, type, {20, 40, 60}});
    cases.push_back({"NaN time", t3, v3, kNaN, type, {0, 0, 0}});
  }
  // 0.75 lies halfway between the keys at 0.5 and 1: (10+20)/2 = 15, (20+40)/2 = 30, (30+60)/2 =
  // 45.
  cases.push_back({"linear between keys", t3, v3, 0.75f, EvaluateType::INT_LINEAR, {15, 30, 45}});
  // 0.25 is exactly halfway between 0 and 0.5, and the tie goes to the earlier key.
  cases.push_back({"nearest halfway is the earlier key", t3, v3, 0.25f, EvaluateType::INT_NEAR, {0, 0, 0}});
  cases.push_back({"nearest past halfway", t3, v3, 0.3f, EvaluateType::INT_NEAR, {10, 20, 30}});
  // At 0.25 the fraction between the first two keys is 0.5, giving (5,10,15), the same as linear.
  cases.push_back({"slerp of three floats is linear", t3, v3, 0.25f, EvaluateType::INT_QUAT_SLERP, {5, 10, 15}});
  // At 0.95, pairing the keys at 0.9 and 1 gives 9 + 0.5 = 9.5, and pairing 0.1 with 1 gives 1 +
  // 9·(0.85/0.9) = 9.5. The case therefore checks that the result stays within the key values, not
  // which pair is used.
  cases.push_back({"backward key times stay in the keys", {0, 0.9f, 0.1f, 1}, {0, 0, 0, 9, 9, 9, 1, 1, 1, 10, 10, 10},
                   0.95f, EvaluateType::INT_LINEAR, {9.5f, 9.5f, 9.5f}});
  for (const CurveCase& c : cases) {
    auto* curve = AnimationCurve<3>::create(c.times.data(), c.values.data(), int(c.times.size()));
    ASSERT_NE(curve, nullptr) << c.what;
    // Filled with -1 so a case that writes nothing cannot pass by chance.
    float out[3] = {-1, -1, -1};
    curve->evaluate(c.time, out, c.type);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(out[i], c.want[i], 1e-4) << c.what << " type " << int(c.type);
  }
  // A key count of zero makes no curve.
  EXPECT_EQ(AnimationCurve<3>::create(t3.data(), v3.data(), 0), nullptr);
}

// Slerp halfway between two rotations; the user function gets the raw time
// between keys only; an unknown type writes nothing.
TEST(AnimationCurveTest, RotationsUserFunctionAndUnknownType) {
  const float times[] = {0, 0.5f};
  const float half = std::sqrt(0.5f);
  // (0,0,half,half) is the unit quaternion of 90 degrees about z.
  const float quats[] = {0, 0, 0, 1, 0, 0, half, half};  // identity, 90 degrees about z
  auto* curve = AnimationCurve<4>::create(times, quats, 2);
  float q[4];
  curve->evaluate(0.25f, q, EvaluateType::INT_QUAT_SLERP);
  // Halfway between identity and 90 degrees is 45 degrees about z, whose quaternion holds the sine
  // and cosine of half that angle, pi/8.
  const float want[4] = {0, 0, std::sin(float(M_PI) / 8), std::cos(float(M_PI) / 8)};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(q[i], want[i], 1e-4);

  float out[4] = {-1, -1, -1, -1};
  curve->evaluate(0.3f, out, EvaluateType::INT_USER_FUNCTION);  // none installed
  EXPECT_EQ(out[0], -1);
  curve->evaluate(0.3f, out, static_cast<EvaluateType>(9));
  EXPECT_EQ(out[0], -1);

  std::vector<float> seen;
  curve->setEvaluateFun([&](float time, float* dst) {
    seen.push_back(time);
    for (int i = 0; i < 4; ++i) dst[i] = 42;
  });
  // Between keys the callback gets the time as given, 0.3, not its fraction 0.6 of the span from 0
  // to 0.5.
  curve->evaluate(0.3f, out, EvaluateType::INT_USER_FUNCTION);
  curve->evaluate(0.5f, q, EvaluateType::INT_USER_FUNCTION);  // the last key, copied
  // Only the call between keys reached the callback.
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_FLOAT_EQ(seen[0], 0.3f);
  EXPECT_EQ(out[3], 42);
  // q[2] is the last key's z component rather than 42, so that call copied the key.
  EXPECT_NEAR(q[2], half, 1e-6);
}

// One curve record per bone named in any channel, null where it has no keys.
TEST(Animation3DTest, BuildsOneRecordPerBone) {
  Animation3DData data;
  data.length = 2.5f;
  data.rotationKeys["spin"] = {{0, Quaternion(0, 0, 0, 1)}, {1, Quaternion(0, 1, 0, 0)}};
  data.translationKeys["move"] = {{0.5f, Vec3(1, 2, 3)}};
  // "move" also has an empty scale list and "empty" has only an empty translation list; both still
  // get a record.
  data.scaleKeys["move"] = {};
  data.scaleKeys["grow"] = {{0, Vec3(1, 1, 1)}, {1, Vec3(2, 2, 2)}};
  data.translationKeys["empty"] = {};
  Animation3D animation;
  // Before init there is no length.
  EXPECT_EQ(animation.getDuration(), 0);
  ASSERT_TRUE(animation.init(data));
  EXPECT_FLOAT_EQ(animation.getDuration(), 2.5f);
  // The four names across all channels: spin, move, grow and empty.
  EXPECT_EQ(animation.getBoneCurves().size(), 4u);
  struct Want {
    const char* bone;
    bool t, r, s;
  };
  for (const Want& w : {Want{"spin", false, true, false}, Want{"move", true, false, false},
                        Want{"grow", false, false, true}, Want{"empty", false, false, false}}) {
    const Animation3D::Curve* curve = animation.getBoneCurveByName(w.bone);
    ASSERT_NE(curve, nullptr) << w.bone;
    EXPECT_EQ(curve->translateCurve != nullptr, w.t) << w.bone;
    EXPECT_EQ(curve->rotCurve != nullptr, w.r) << w.bone;
    EXPECT_EQ(curve->scaleCurve != nullptr, w.s) << w.bone;
  }
  EXPECT_EQ(animation.getBoneCurveByName("none"), nullptr);
  // The rotation curve holds one key per input key.
  EXPECT_EQ(animation.getBoneCurveByName("spin")->rotCurve->getCount(), 2);

  Animation3D bare;
  Animation3DData none;
  none.length = 3;
  // The result of init is not checked here; the record list stays empty while the length is still
  // taken.
  bare.init(none);
  EXPECT_TRUE(bare.getBoneCurves().empty());
  EXPECT_FLOAT_EQ(bare.getDuration(), 3);
}

// A bundle that cannot be allocated fails the load (logged).
TEST(Animation3DTest, BundleAllocationFailureFails) {
  test::TempDir dir;
  const test::Bytes bytes = test::writeK3b(test::sampleModel(), 0, 9);
  const std::string path = dir.write("model.k3b", std::string(bytes.begin(), bytes.end()));
  auto* animation = new Animation3D();
  FileUtils::getInstance()->fullPathForFilename(path);  // made before allocations fail
  // The next nothrow allocation fails and the counter then drops to -1, so only one allocation
  // fails.
  g_nothrowAllocationsLeft = 0;
  const bool ok = animation->initWithFile(path, "walk");
  // Set back before any check, so later allocations, the framework's included, succeed.
  g_nothrowAllocationsLeft = -1;
  EXPECT_FALSE(ok);
  // A failed load leaves no cache entry under the path plus "#walk".
  EXPECT_EQ(Animation3DCache::getInstance()->getAnimation(path + "#walk"), nullptr);
  // Drops the reference held since the new above.
  animation->release();
}

// One object per full path and name; names resolving to one path share it.
TEST(Animation3DTest, CacheKeysByFullPathAndName) {
  test::TempDir dir;
  const test::Bytes bytes = test::writeK3b(test::sampleModel(), 0, 9);
  const std::string path = dir.write("anim/model.k3b", std::string(bytes.begin(), bytes.end()));
  Animation3D* walk = Animation3D::create(path, "walk");
  ASSERT_NE(walk, nullptr);
  // The sample model's "walk" lasts 2.
  EXPECT_FLOAT_EQ(walk->getDuration(), 2);
  EXPECT_NE(walk->getBoneCurveByName("hip"), nullptr);
  // The same full path and name return the cached object.
  EXPECT_EQ(Animation3D::create(path, "walk"), walk);
  // Cache keys join the full path, "#" and the animation name.
  EXPECT_EQ(Animation3DCache::getInstance()->getAnimation(path + "#walk"), walk);

  // Saved so the search path added below can be removed at the end.
  const std::vector<std::string> searchPaths = FileUtils::getInstance()->getSearchPaths();
  FileUtils::getInstance()->addSearchPath(dir.path() + "anim");
  // With the folder on the search path, the short name resolves to the same full path and so to
  // the same key.
  EXPECT_EQ(Animation3D::create("model.k3b", "walk"), walk);
  Animation3D* run = Animation3D::create("model.k3b", "run");
  ASSERT_NE(run, nullptr);
  EXPECT_NE(run, walk);
  EXPECT_FLOAT_EQ(run->getDuration(), 0.5f);
  // Without a name, the first animation is loaded and cached under the path followed by "#" alone.
  Animation3D* first = Animation3D::create(path);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(Animation3DCache::getInstance()->getAnimation(path + "#"), first);

  // An unknown name fails and leaves nothing cached.
  EXPECT_EQ(Animation3D::create(path, "nothing"), nullptr);
  EXPECT_EQ(Animation3DCache::getInstance()->getAnimation(path + "#nothing"), nullptr);
  EXPECT_EQ(Animation3D::create(dir.path() + "missing.k3b", "walk"), nullptr);

  // A second animation under a present key is not stored.
  auto* other = new Animation3D();
  Animation3DCache::getInstance()->addAnimation(path + "#walk", other);
  EXPECT_EQ(Animation3DCache::getInstance()->getAnimation(path + "#walk"), walk);
  // The cache took no reference to the refused object.
  EXPECT_EQ(other->getReferenceCount(), 1u);
  other->release();
  FileUtils::getInstance()->setSearchPaths(searchPaths);
}

}  // namespace
}  // namespace kite
