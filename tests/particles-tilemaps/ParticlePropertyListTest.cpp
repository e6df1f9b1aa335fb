/*
 * Tests how a particle system reads property lists, from dictionaries built in memory and from
 * files. It covers which keys fill which fields in each emitter mode, which files are refused with
 * a null result, which unreadable files give an empty system, where the texture is looked for, and
 * how embedded compressed images are decoded and cached. plist writes the XML text from key and
 * element pairs. The fixture adds a temporary folder to the search paths in SetUp and restores the
 * saved paths in TearDown, so files written there are found by their bare names.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/Director.h"
#include "foundation/FileUtils.h"
#include "nodes/RenderFixture.h"
#include "particles-tilemaps/ParticleSystem.h"
#include "particles-tilemaps/TMXFixtures.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "support/ImageFixtures.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace kite {
namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;  // key, <real>/<string> element

std::string plist(const Entries& entries) {
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>\n";
  // Keys and values go in unescaped; each value must already be a complete element, such as str
  // builds.
  for (const auto& [key, value] : entries) out += "<key>" + key + "</key>" + value + "\n";
  return out + "</dict></plist>\n";
}
std::string str(const std::string& v) { return "<string>" + v + "</string>"; }

// A 2x2 opaque RGBA PNG.
test::Bytes png() { return test::encodePng(2, 2, 6, 8, test::Bytes(16, 0xff)); }

class ParticlePropertyListTest : public test::FrameTest {
 protected:
  void SetUp() override {
    test::FrameTest::SetUp();
    // A skipped base fixture leaves the search paths alone, and TearDown restores them only in the
    // unskipped case.
    if (IsSkipped()) return;
    _paths = FileUtils::getInstance()->getSearchPaths();
    FileUtils::getInstance()->addSearchPath(dir.path(), true);
  }
  void TearDown() override {
    if (!IsSkipped()) FileUtils::getInstance()->setSearchPaths(_paths);
    test::FrameTest::TearDown();
  }
  TextureCache* cache() { return Director::getInstance()->getTextureCache(); }

  test::TempDir dir;
  std::vector<std::string> _paths;
};

// Every key to its field; the other mode's keys are not read.
TEST_F(ParticlePropertyListTest, KeysOfBothModes) {
  ValueMap d;
  const char* floats[] = {"angle", "angleVariance", "duration", "startParticleSize", "startParticleSizeVariance",
                          "finishParticleSize", "finishParticleSizeVariance", "sourcePositionx", "sourcePositiony",
                          "sourcePositionVariancex", "sourcePositionVariancey", "rotationStart",
                          "rotationStartVariance", "rotationEnd", "rotationEndVariance", "gravityx", "gravityy",
                          "speed", "speedVariance", "radialAcceleration", "radialAccelVariance",
                          "tangentialAcceleration", "tangentialAccelVariance", "particleLifespanVariance"};
  float v = 1.0f;
  // Each float key gets the next whole number in list order, angle 1 through
  // particleLifespanVariance 24, so every expectation below names the key that filled it; for
  // example, 7 is finishParticleSizeVariance and 15 is rotationEndVariance.
  for (const char* key : floats) d[key] = Value(v++);
  const char* colours[] = {"startColor", "startColorVariance", "finishColor", "finishColorVariance"};
  for (const char* c : colours) {
    // Colour channels continue the count divided by 100: startColorRed is 0.25, startColorAlpha
    // 0.28, finishColorGreen 0.34 and finishColorVarianceBlue 0.39.
    for (const char* ch : {"Red", "Green", "Blue", "Alpha"}) d[std::string(c) + ch] = Value(v++ / 100.0f);
  }
  d["maxParticles"] = Value(20);
  d["particleLifespan"] = Value(4.0f);
  d["blendFuncSource"] = Value(770);
  d["blendFuncDestination"] = Value(1);
  d["rotationIsDir"] = Value("true");
  d["emitterType"] = Value(0);
  d["yCoordFlipped"] = Value(-1);

  ParticleSystem* s = ParticleSystem::createWithTotalParticles(1);
  ASSERT_TRUE(s->initWithDictionary(d));
  EXPECT_EQ(s->getTotalParticles(), 20);
  // The rate is derived, not read: 20 particles over a 4 s lifespan gives 5 per second.
  EXPECT_EQ(s->getEmissionRate(), 5.0f);
  EXPECT_EQ(s->getAngle(), 1.0f);
  EXPECT_EQ(s->getAngleVar(), 2.0f);
  EXPECT_EQ(s->getDuration(), 3.0f);
  EXPECT_EQ(s->getStartSize(), 4.0f);
  EXPECT_EQ(s->getEndSizeVar(), 7.0f);
  // sourcePositionx and sourcePositiony, 8 and 9, set the node's position and leave the source
  // position at zero.
  EXPECT_EQ(s->getPosition(), Vec2(8, 9));
  EXPECT_EQ(s->getSourcePosition(), Vec2(0, 0));
  EXPECT_EQ(s->getPosVar(), Vec2(10, 11));
  EXPECT_EQ(s->getEndSpinVar(), 15.0f);
  EXPECT_EQ(s->getGravity(), Vec2(16, 17));
  EXPECT_EQ(s->getTangentialAccelVar(), 23.0f);
  EXPECT_EQ(s->getLifeVar(), 24.0f);
  EXPECT_FLOAT_EQ(s->getStartColor().r, 0.25f);
  EXPECT_FLOAT_EQ(s->getStartColor().a, 0.28f);
  EXPECT_FLOAT_EQ(s->getEndColor().g, 0.34f);
  EXPECT_FLOAT_EQ(s->getEndColorVar().b, 0.39f);
  EXPECT_EQ(s->getBlendFunc().src, 770u);
  EXPECT_EQ(s->getBlendFunc().dst, 1u);
  EXPECT_TRUE(s->getRotationIsDir());
  EXPECT_EQ(s->getYCoordFlipped(), -1);
  // The reader left null entries for what it read and was absent.
  EXPECT_EQ(d.count("configName"), 1u);
  EXPECT_EQ(d.count("maxRadius"), 0u);
  EXPECT_EQ(d.count("minRadiusVariance"), 0u);

  // A radius-mode list, emitter type 1, whose maxRadius and rotatePerSecond carry fractions to
  // show how configName changes their reading.
  ValueMap r{{"maxParticles", Value(10)}, {"emitterType", Value(1)}, {"maxRadius", Value(12.7f)},
             {"maxRadiusVariance", Value(2.0f)}, {"minRadius", Value(-1.0f)}, {"rotatePerSecond", Value(30.5f)},
             {"rotatePerSecondVariance", Value(3.0f)}, {"particleLifespan", Value(1.0f)}};
  for (const char* config : {"", "ring"}) {
    SCOPED_TRACE(config);
    r["configName"] = Value(config);
    ParticleSystem* radius = ParticleSystem::createWithTotalParticles(1);
    ASSERT_TRUE(radius->initWithDictionary(r));
    EXPECT_EQ(radius->getEmitterMode(), ParticleSystem::EmitterMode::Radius);
    // A non-empty configName reads 12.7 as 12 and 30.5 as 30; an empty one keeps the fractions.
    EXPECT_FLOAT_EQ(radius->getStartRadius(), *config ? 12.0f : 12.7f);
    EXPECT_FLOAT_EQ(radius->getRotatePerSecond(), *config ? 30.0f : 30.5f);
    // minRadius of -1 becomes the end radius, and the absent minRadiusVariance reads as 0.
    EXPECT_EQ(radius->getEndRadius(), -1.0f);
    EXPECT_EQ(radius->getEndRadiusVar(), 0.0f);
    EXPECT_EQ(radius->getYCoordFlipped(), 1);
    // Gravity keys are not looked up in radius mode, so none are added to the dictionary.
    EXPECT_EQ(r.count("gravityx"), 0u);
  }
}

TEST_F(ParticlePropertyListTest, RefusedFiles) {
  test::LogCapture logs;
  // An emitter type other than the 0 and 1 used above makes create return null.
  dir.write("bad.plist", plist({{"maxParticles", "<integer>5</integer>"}, {"emitterType", "<integer>2</integer>"}}));
  EXPECT_EQ(ParticleSystem::create("bad.plist"), nullptr);
  // A particle count of 100001 is refused too.
  dir.write("huge.plist", plist({{"maxParticles", "<integer>100001</integer>"}}));
  EXPECT_EQ(ParticleSystem::create("huge.plist"), nullptr);
  // Not base64, and base64 of something that does not inflate.
  for (const std::string& data : {std::string("QUJDR"), test::base64Encode({1, 2, 3, 4, 5, 6})}) {
    dir.write("data.plist", plist({{"maxParticles", "<integer>5</integer>"}, {"textureImageData", str(data)}}));
    // Texture data that fails to decode refuses the whole file instead of giving a system without
    // a texture.
    EXPECT_EQ(ParticleSystem::create("data.plist"), nullptr);
  }
}

// A missing file, or one that is no property list, reads as an empty list: a
// system of capacity 0 without texture that never emits.
TEST_F(ParticlePropertyListTest, UnreadableFilesReadAsEmpty) {
  test::LogCapture logs;
  dir.write("text.plist", "this is not a property list");
  // A list cut off in the middle of its dict.
  dir.write("cut.plist", "<?xml version=\"1.0\"?><plist><dict><key>maxParticles</key>");
  for (const char* file : {"missing.plist", "text.plist", "cut.plist"}) {
    SCOPED_TRACE(file);
    ParticleSystem* s = ParticleSystem::create(file);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getTotalParticles(), 0);
    EXPECT_EQ(s->getTexture(), nullptr);
    EXPECT_EQ(s->getEmitterMode(), ParticleSystem::EmitterMode::Gravity);
    EXPECT_EQ(s->getDuration(), 0.0f);
    s->update(0.5f);
    // With capacity 0, half a second of updates emits nothing.
    EXPECT_EQ(s->getParticleCount(), 0);
    EXPECT_TRUE(logs.contains(std::string(file) + "\" reads as no property list"));
  }
}

// The texture is looked for in the property list's own folder.
TEST_F(ParticlePropertyListTest, TextureFolderRule) {
  const test::Bytes image = png();
  dir.write("fx/notes.txt", "");
  ASSERT_TRUE(test::writeFile(dir.path() + "fx/fire.png", image));
  ASSERT_TRUE(test::writeFile(dir.path() + "fire.png", image));
  // For the list in fx/, each name, bare, under art/ or already under fx/, must end up as
  // fx/fire.png, though no file exists under art/. The top-level list picks the top-level
  // fire.png.
  const std::pair<const char*, const char*> cases[] = {
      {"fx/fire.plist", "fire.png"},    {"fx/fire.plist", "art/fire.png"},
      {"fx/fire.plist", "fx/fire.png"}, {"fire.plist", "fire.png"},
  };
  for (const auto& [file, name] : cases) {
    SCOPED_TRACE(std::string(file) + " " + name);
    dir.write(file, plist({{"maxParticles", "<integer>5</integer>"}, {"textureFileName", str(name)}}));
    ParticleSystem* s = ParticleSystem::create(file);
    ASSERT_NE(s, nullptr);
    const std::string expected = std::string(file) == "fire.plist" ? "fire.png" : "fx/fire.png";
    // Comparing with addImage of the expected path checks that the system's texture is the one
    // cached for that path.
    EXPECT_EQ(s->getTexture(), cache()->addImage(expected));
  }
}

// Embedded images: gzip and zlib, used when the named file is missing or
// refused, cached under the list's path followed by the name.
TEST_F(ParticlePropertyListTest, EmbeddedTexture) {
  test::LogCapture logs;
  const test::Bytes image = png();
  const std::pair<const char*, test::Bytes> cases[] = {
      {"missing.png", test::gzipCompress(image)},
      {"zlib.png", test::zlibCompress(image)},
      {"../escape.png", test::gzipCompress(image)},
  };
  for (const auto& [name, data] : cases) {
    SCOPED_TRACE(name);
    // Found through the search path, so the list has no folder of its own.
    const std::string file = std::string("e_") + (name[0] == '.' ? "up" : name) + ".plist";
    dir.write(file, plist({{"maxParticles", "<integer>5</integer>"},
                          {"textureFileName", str(name)},
                          {"textureImageData", str(test::base64Encode(data))}}));
    ParticleSystem* first = ParticleSystem::create(file);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->getTexture(), nullptr);
    // The first load decodes the base64, inflates it and decodes the 2x2 PNG, so the texture is
    // two pixels wide.
    EXPECT_EQ(first->getTexture(), cache()->getTextureForKey(first->getPlistPath() + name));
    EXPECT_EQ(first->getTexture()->getPixelsWide(), 2);
    ParticleSystem* second = ParticleSystem::create(file);
    ASSERT_NE(second, nullptr);
    // A second load of the same list finds that key in the cache and gets the very same texture.
    EXPECT_EQ(second->getTexture(), first->getTexture());
  }
  // Only the escaping name logs this notice; its embedded image is still used, since its texture
  // was non-null above.
  EXPECT_TRUE(logs.contains("leaves its folder"));
  // The missing files stand behind their embedded images without a notice.
  EXPECT_FALSE(logs.contains("missing.png"));
  EXPECT_FALSE(logs.contains("zlib.png"));
}

}  // namespace
}  // namespace kite
