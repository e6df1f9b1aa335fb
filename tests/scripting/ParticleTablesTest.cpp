// The particle tables from scripts: what reaches the engine and the error texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "particles-tilemaps/ParticleBatchNode.h"
#include "renderer/TextureAtlas.h"
#include "scripting/DrawScriptFixture.h"
#include "scripting/LuaErrorCases.h"
#include "support/ImageFixtures.h"
#include "support/TempDir.h"

namespace kite {
namespace {

// Adds two things to the drawing fixture: a helper that turns a script expression into the
// ParticleBatchNode it yields, and a temporary directory for the PNG that the capacity test
// writes.
class ParticleTablesTest : public test::DrawScriptTest {
 protected:
  // The expression is stored in the global BATCH so its value can be read back from C++. The run
  // must return empty text, meaning no Lua error. The global keeps the Lua value reachable after
  // the stack is cleared. The result is not checked here, so callers assert it is non-null before
  // they use it.
  ParticleBatchNode* batchFrom(const std::string& code) {
    EXPECT_EQ(run("BATCH = " + code), "");
    lua_getglobal(L, "BATCH");
    auto* node = static_cast<ParticleBatchNode*>(tolua_tousertype(L, -1, nullptr));
    // Clearing the stack leaves each later run starting from an empty stack.
    lua_settop(L, 0);
    return node;
  }
  test::TempDir dir;
};

// The batch node's factories pass 500 when the capacity is left out.
TEST_F(ParticleTablesTest, BatchNodeCapacity) {
  // No Lua state means the fixture could not build one, and the test returns without checking
  // anything.
  if (!L) return;
  const std::string png = dir.path() + "spot.png";
  // Colour type 6 with bit depth 8 is RGBA at one byte per channel, so 2 x 2 pixels need 2 * 2 * 4
  // = 16 bytes, all 255.
  test::writeFile(png, test::encodePng(2, 2, 6, 8, test::Bytes(16, 255)));
  // Only the file is given, so the atlas capacity comes from the factory's default.
  ParticleBatchNode* fromFile = batchFrom("kt.ParticleBatchNode:create('" + png + "')");
  ASSERT_NE(fromFile, nullptr);
  EXPECT_EQ(fromFile->getTextureAtlas()->getCapacity(), 500);
  EXPECT_NE(fromFile->getTexture(), nullptr);
  // A second argument of 7 must reach the atlas in place of the default.
  ParticleBatchNode* sized = batchFrom("kt.ParticleBatchNode:create('" + png + "', 7)");
  ASSERT_NE(sized, nullptr);
  EXPECT_EQ(sized->getTextureAtlas()->getCapacity(), 7);
  // The texture comes from a ParticleSun rather than from a file on disk, and this path must also
  // fall back to the same default capacity.
  ParticleBatchNode* fromTexture =
      batchFrom("kt.ParticleBatchNode:createWithTexture(kt.ParticleSun:create():getTexture())");
  ASSERT_NE(fromTexture, nullptr);
  EXPECT_EQ(fromTexture->getTextureAtlas()->getCapacity(), 500);
}

// Each case compares the full message text exactly, so the trailing spaces and the placement of
// "\n" that differ between bindings are part of what is checked.
TEST_F(ParticleTablesTest, ErrorTexts) {
  if (!L) return;
  // Builds one object of each kind the cases call through. The batch is made from a file that is
  // never written; the cases only reach its argument checks.
  const std::string setup =
      "local s = kt.ParticleSystemQuad:create() local sun = kt.ParticleSun:create() "
      "local fire = kt.ParticleFire:create() local batch = kt.ParticleBatchNode:create('none.png')";
  // Each call string names the function and then its arguments. The count in the message leaves
  // out the leading self or class value. For example, "s.setAngle, s" reports 0 arguments against
  // 1 expected, and "batch.initWithFile, batch, 'x.png'" reports 1.
  const std::vector<test::LuaErrorCase> cases = {
      {"kt.ParticleBatchNode.create, kt.ParticleBatchNode",
       "kt.ParticleBatchNode:create has wrong number of arguments: 0, was expecting 1\n "},
      {"kt.ParticleBatchNode.createWithTexture, kt.ParticleBatchNode, {}",
       "invalid arguments in function 'lua_kite_ParticleBatchNode_createWithTexture'"},
      {"batch.initWithFile, batch, 'x.png'",
       "kt.ParticleBatchNode:initWithFile has wrong number of arguments: 1, was expecting 2 \n"},
      {"batch.removeChildAtIndex, batch, {}, true",
       "invalid arguments in function 'lua_kite_ParticleBatchNode_removeChildAtIndex'"},
      {"batch.insertChild, batch, s",
       "kt.ParticleBatchNode:insertChild has wrong number of arguments: 1, was expecting 2 \n"},
      {"s.initWithDictionary, s, {}, 'a', 'b'",
       "kt.ParticleSystem:initWithDictionary has wrong number of arguments: 3, was expecting 1 \n"},
      {"s.setAngle, s", "kt.ParticleSystem:setAngle has wrong number of arguments: 0, was expecting 1 \n"},
      {"s.setAngle, s, 'x'", "invalid arguments in function 'lua_kite_ParticleSystem_setAngle'"},
      {"s.setBlendFunc, s", "kt.ParticleSystem:setBlendFunc has wrong number of arguments: 0, was expecting 1 \n"},
      {"kt.ParticleSystemQuad.create, kt.ParticleSystemQuad, 'a', 'b'",
       "kt.ParticleSystemQuad:create has wrong number of arguments: 2, was expecting 1"},
      {"kt.ParticleSystemQuad.createWithTotalParticles, kt.ParticleSystemQuad",
       "kt.ParticleSystemQuad:createWithTotalParticles has wrong number of arguments: 0, was expecting 1\n "},
      {"s.setTextureWithRect, s",
       "kt.ParticleSystemQuad:setTextureWithRect has wrong number of arguments: 0, was expecting 2 \n"},
      {"kt.ParticleSun.new, kt.ParticleSun, 1",
       "kt.ParticleSun:ParticleSun has wrong number of arguments: 1, was expecting 0 \n"},
      {"sun.init, sun, 1", "kt.ParticleSun:init has wrong number of arguments: 1, was expecting 0 \n"},
      {"sun.initWithTotalParticles, sun, {}",
       "invalid arguments in function 'lua_kite_ParticleSun_initWithTotalParticles'"},
      {"kt.ParticleSun.create, kt.ParticleSun, 1",
       "kt.ParticleSun:create has wrong number of arguments: 1, was expecting 0\n "},
      {"kt.ParticleSun.createWithTotalParticles, kt.ParticleSun",
       "kt.ParticleSun:createWithTotalParticles has wrong number of arguments: 0, was expecting 1\n "},
      {"kt.ParticleSun.createWithTotalParticles, kt.ParticleSun, {}",
       "invalid arguments in function 'lua_kite_ParticleSun_createWithTotalParticles'"},
      {"kt.ParticleRain.createWithTotalParticles, kt.ParticleRain, {}",
       "invalid arguments in function 'lua_kite_ParticleRain_createWithTotalParticles'"},
      // The fire effect reaches the base tables' init entries.
      {"fire.initWithTotalParticles, fire",
       "kt.ParticleSystem:initWithTotalParticles has wrong number of arguments: 0, was expecting 1 \n"},
      {"fire.init, fire, 1", "kt.Node:init has wrong number of arguments: 1, was expecting 0 \n"},
  };
  // The call string is streamed into the failure output so that a mismatch names its case.
  for (const auto& c : cases) EXPECT_EQ(test::luaErrorOf(L, setup, c.call), c.message) << c.call;
}

}  // namespace
}  // namespace kite
