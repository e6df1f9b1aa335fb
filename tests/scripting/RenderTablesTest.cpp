// Scripts driving the shader, program-state, material, camera, light,
// texture-cache and platform tables, the math globals, kt.utils and console
// commands through the real engine; GL calls counted and read back.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <png.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "DrawScriptFixture.h"
#include "app/Console.h"
#include "foundation/FileUtils.h"
#include "platform/GL.h"
#include "platform/ios/Application.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "support/GLCallRecorder.h"
#include "support/ImageFixtures.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace kite::test {
namespace {

// Every uniform is read in main, so the GLSL compiler keeps them all. With TINT defined the
// program has four of them (u_m, u_iv, u_v, u_tint); without it, three. a_position is the only
// attribute, and the tests expect it at index 0. KT_MVPMatrix is used without a declaration in
// this source.
const char* kVertex =
    "attribute vec4 a_position;\n"
    "void main() { gl_Position = KT_MVPMatrix * a_position; }\n";
// u_tint exists only with the define TINT.
const char* kFragment =
    "uniform mat4 u_m[2];\n"
    "uniform ivec2 u_iv[2];\n"
    "uniform vec3 u_v;\n"
    "#ifdef TINT\n"
    "uniform vec4 u_tint;\n"
    "#endif\n"
    "void main() {\n"
    "  vec4 c = u_m[0][0] + u_m[1][3] + vec4(float(u_iv[0].x + u_iv[1].y)) + vec4(u_v, 1.0);\n"
    "#ifdef TINT\n"
    "  c *= u_tint;\n"
    "#endif\n"
    "  gl_FragColor = c;\n"
    "}\n";

// Extends the drawing fixture with the two shader sources, both as files and as the Lua globals VS
// and FS. It adds helpers around the script-held program P: building it, fetching it back, and
// reading its uniform values from GL.
class RenderTablesTest : public DrawScriptTest {
 protected:
  void SetUp() override {
    DrawScriptTest::SetUp();
    // When the base setup skipped or failed, the Lua state cannot be relied on, so nothing more is
    // set up.
    if (IsSkipped() || HasFatalFailure()) return;
    // The file paths serve the create-from-files test and the material test, which name the
    // shaders by path.
    vsh = dir.write("p.vsh", kVertex);
    fsh = dir.write("p.fsh", kFragment);
    // The sources go in as globals so that scripts can pass them straight to createWithByteArrays.
    lua_pushstring(L, kVertex);
    lua_setglobal(L, "VS");
    lua_pushstring(L, kFragment);
    lua_setglobal(L, "FS");
  }
  // A linked program made by the script, kept in the global P.
  GLProgram* scriptProgram(const std::string& defines) {
    // The defines go in as a third string argument only when given; "TINT;EXTRA=1" builds
    // createWithByteArrays(VS, FS, 'TINT;EXTRA=1'). P:retain keeps the program held for as long as
    // the global names it, and TearDown releases it.
    return returned<GLProgram>("P = kt.GLProgram:createWithByteArrays(VS, FS" +
                                   (defines.empty() ? std::string() : ", '" + defines + "'") +
                                   ") P:retain() return P",
                               "kt.GLProgram");
  }
  void TearDown() override {
    // Balances the retain made in scriptProgram or in the material script. It runs before the base
    // TearDown and only when a state exists.
    if (L) run("if P then P:release() P = nil end");
    DrawScriptTest::TearDown();
  }
  // The script's program P.
  GLProgram* globalProgram() {
    // Starts null, so it stays null unless the conversion fills it.
    GLProgram* program = nullptr;
    lua_getglobal(L, "P");
    luaval_to_object(L, -1, "kt.GLProgram", &program);
    lua_settop(L, 0);
    return program;
  }
  // Value index of the uniform as GL holds it in P.
  float uniformOfP(const char* name, int index) {
    GLProgram* program = globalProgram();
    // Returns -1 when there is no P. The values the tests check are never -1.
    if (!program) return -1;
    // Sixteen floats hold the largest uniform read here, one mat4. An array element such as
    // "u_m[1]" has its own location, so index 0..15 picks within that matrix.
    GLfloat values[16] = {};
    glGetUniformfv(program->getProgram(), glGetUniformLocation(program->getProgram(), name), values);
    return values[index];
  }
  // Frames until the script's global flag is set (bounded).
  bool pumpUntil(const char* flag) {
    // Checks the flag before each frame, so a flag that is already set returns without running a
    // frame. At most 400 frames with 5 ms sleeps give the background work about two seconds plus
    // frame time.
    for (int i = 0; i < 400; ++i) {
      lua_getglobal(L, flag);
      const bool set = lua_toboolean(L, -1);
      lua_pop(L, 1);
      if (set) return true;
      Director::getInstance()->mainLoop();
      usleep(5000);
    }
    return false;
  }

  TempDir dir;
  std::string vsh, fsh;
};

// Sources with a define link and expose the defined uniform; without the
// define it is absent. getUniform and getVertexAttrib answer with tables.
TEST_F(RenderTablesTest, ProgramFromSourcesWithDefines) {
  // Two defines separated by a semicolon; TINT brings u_tint into the program. In the script,
  // 0x8B52 is GL_FLOAT_VEC4, the type of both u_tint and a_position.
  ASSERT_NE(scriptProgram("TINT;EXTRA=1"), nullptr);
  EXPECT_EQ(run(R"(
    local u = P:getUniform("u_tint")
    assert(u and u.name == "u_tint" and u.size == 1 and u.type == 0x8B52 and u.location >= 0)
    assert(P:getUniform("nothing") == nil)
    local a = P:getVertexAttrib("a_position")
    assert(a and a.name == "a_position" and a.index == 0 and a.type == 0x8B52)
    assert(P:getProgram() > 0 and P:getAttribLocation("a_position") == 0)
    assert(P:link() == true)
  )"), "");
  // Releases the first program before a second one replaces P, so each retain has its release.
  run("P:release() P = nil");
  ASSERT_NE(scriptProgram(""), nullptr);
  EXPECT_EQ(run("assert(P:getUniform('u_tint') == nil)"), "");
  EXPECT_EQ(errorOf("", "kt.GLProgram.createWithByteArrays, kt.GLProgram, VS"),
            "kt.GLProgram:createWithByteArrays has wrong number of arguments: 1, was expecting 2");
}

// Array setters send count x N values (missing ones 0) in one GL call each;
// single-value setters send by their count of values.
TEST_F(RenderTablesTest, UniformSettersSendTheirValues) {
  // use() makes this the current program, so the glUniform calls that the setters make apply to
  // it. The recorder counts only calls made after it is created.
  GLProgram* program = scriptProgram("");
  ASSERT_NE(program, nullptr);
  program->use();
  GLCallRecorder calls;
  // u_m with count 2 takes 2 * 16 = 32 floats. The 20 given values fill the first matrix with
  // 1..16 and put 17..20 in the second; the rest are zero. {1,2,3,4} with count 2 gives u_iv[1] =
  // (3, 4). Three floats in setUniformLocationF32 select glUniform3f.
  EXPECT_EQ(run(R"(
    local m = P:getUniform("u_m").location
    local t = {}
    for i = 1, 20 do t[i] = i end
    assert(P:setUniformLocationWithMatrix4fv(m, t, 2) == P)
    P:setUniformLocationWith2iv(P:getUniform("u_iv").location, {1, 2, 3, 4}, 2)
    P:setUniformLocationF32(P:getUniform("u_v").location, 0.5, 0.25, 0.125)
  )"), "");
  // Both matrices go out in one call, not one call per matrix.
  EXPECT_EQ(calls.count("glUniformMatrix4fv"), 1);
  EXPECT_EQ(calls.count("glUniform3f"), 1);
  // Entries 0 and 3 of u_m[1] are the 17th and 20th values; entries 4 and 15 lie past the 20 given
  // and read zero.
  EXPECT_FLOAT_EQ(uniformOfP("u_m[1]", 0), 17);
  EXPECT_FLOAT_EQ(uniformOfP("u_m[1]", 3), 20);
  EXPECT_FLOAT_EQ(uniformOfP("u_m[1]", 4), 0);
  EXPECT_FLOAT_EQ(uniformOfP("u_m[1]", 15), 0);
  GLint ints[2] = {};
  const GLuint p = program->getProgram();
  // Integer uniforms are read back with glGetUniformiv, because the float read would convert them.
  glGetUniformiv(p, glGetUniformLocation(p, "u_iv[1]"), ints);
  EXPECT_EQ(ints[0], 3);
  EXPECT_EQ(ints[1], 4);
  EXPECT_FLOAT_EQ(uniformOfP("u_v", 2), 0.125f);

  // The binding names differ from the Lua names: setUniformLocationI32 reports itself as
  // setUniformLocationWith1i. The leading space here is also part of the exact text.
  EXPECT_EQ(errorOf("", "P.setUniformLocationF32, P, 1, 1, 2, 3, 4, 5"),
            " kt.GLProgram:setUniformLocationF32 has wrong number of arguments: 6, was expecting 2\n");
  // Passing a table where the location number belongs gives the parse error text, not a count
  // error.
  EXPECT_EQ(errorOf("", "P.setUniformLocationWith3iv, P, {}, {}, 1"),
            "Parse params error in the lua_kite_GLProgram_setUniformLocationWith3iv");
  EXPECT_EQ(errorOf("", "P.setUniformLocationI32, P, 1"),
            "kt.GLProgram:setUniformLocationWith1i has wrong number of arguments: 1, was expecting 2 \n");
  EXPECT_EQ(errorOf("", "P.getUniform, P"),
            "kt.GLProgram:getUniform:getUniform has wrong number of arguments: 0, was expecting 1 \n");
}

// create from two files: a program for good files, nil (and a log line)
// when they are missing.
TEST_F(RenderTablesTest, ProgramCreateFromFiles) {
  // Three file paths for the script. BAD's fragment shader uses an undeclared identifier, so it
  // cannot compile.
  lua_pushstring(L, vsh.c_str());
  lua_setglobal(L, "VSH");
  lua_pushstring(L, fsh.c_str());
  lua_setglobal(L, "FSH");
  lua_pushstring(L, dir.write("bad.fsh", "void main() { gl_FragColor = nothing; }").c_str());
  lua_setglobal(L, "BAD");
  // Collects log lines written while it lives, so the failed creates can be seen in the log.
  LogCapture log;
  EXPECT_EQ(run(R"(
    local p = kt.GLProgram:create(VSH, FSH)
    assert(tolua.type(p) == "kt.GLProgram" and p:link())
    assert(kt.GLProgram:create("missing.vsh", "missing.fsh") == nil)
    assert(kt.GLProgram:create(VSH, BAD) == nil)
  )"), "");
  EXPECT_TRUE(log.contains("GLProgram:create"));
  // This binding's text has no "has" before "wrong", unlike the others.
  EXPECT_EQ(errorOf("", "kt.GLProgram.create, kt.GLProgram, VSH"),
            "kt.GLProgram:create wrong number of arguments: 1, was expecting 2\n");
}

// Program states: one shared per program, new ones from create; uniforms set
// by name and location reach GL on apply; the array forms never convert.
TEST_F(RenderTablesTest, ProgramStatesSharedPerProgram) {
  // TINT is needed because the script sets u_tint by name.
  ASSERT_NE(scriptProgram("TINT"), nullptr);
  // apply pushes the stored values to GL, which lets uniformOfP read them back. u_tint's y = 0.5
  // sits at index 1, and u_v's z = 4 at index 2. STATE keeps the shared state for the error checks
  // below.
  EXPECT_EQ(run(R"(
    local a = kt.GLProgramState:getOrCreateWithGLProgram(P)
    assert(a == kt.GLProgramState:getOrCreateWithGLProgram(P))
    local b = kt.GLProgramState:create(P)
    assert(b ~= a and b:getGLProgram() == P)
    local cache = kt.GLProgramCache:getInstance()
    assert(cache == kt.GLProgramCache:getInstance() and cache:addGLProgram(P, "script.p") == cache)
    assert(cache:getGLProgram("script.p") == P)
    assert(kt.GLProgramState:getOrCreateWithGLProgramName("script.p") == a)
    assert(kt.GLProgramState:getOrCreateWithGLProgramName("no.such.program") == nil)
    assert(a:getUniformCount() == 4 and a:getVertexAttribCount() == 1)
    a:setUniformVec4("u_tint", {x = 1, y = 0.5, z = 0.25, w = 1})
    a:setUniformVec3(P:getUniform("u_v").location, {x = 2, y = 3, z = 4})
    assert(a:applyAttributes() == a)
    a:apply({1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1})
    STATE = a
  )"), "");
  EXPECT_FLOAT_EQ(uniformOfP("u_tint", 1), 0.5f);
  EXPECT_FLOAT_EQ(uniformOfP("u_v", 2), 4);
  // Both messages state 3 arguments against 3 expected, so what triggers them is the table or nil
  // value given, not the count.
  EXPECT_EQ(errorOf("", "STATE.setUniformFloatv, STATE, 'u_v', 3, {}"),
            "kt.GLProgramState:setUniformFloatv has wrong number of arguments: 3, was expecting 3 \n");
  EXPECT_EQ(errorOf("", "STATE.setUniformVec2v, STATE, 1, 1, nil"),
            "kt.GLProgramState:setUniformVec2v has wrong number of arguments: 3, was expecting 3 \n");
  EXPECT_EQ(errorOf("", "STATE.applyAttributes, STATE, true, 1"),
            "kt.GLProgramState:applyAttributes has wrong number of arguments: 2, was expecting 0 \n");
  // Drops the global so the script no longer holds the state.
  run("STATE = nil");
}

// A node holds a program state from Lua: set, read back, bound to the node;
// setGLProgram takes the program's shared state; nil clears it.
TEST_F(RenderTablesTest, NodeProgramStateFromLua) {
  ASSERT_NE(scriptProgram(""), nullptr);
  // setGLProgram with the program that is already bound keeps the node's own state. A sprite with
  // no state of its own takes the program's shared state. Setting nil also clears the state's
  // binding to the node.
  EXPECT_EQ(run(R"(
    local node = kt.Node:create()
    assert(node:getGLProgramState() == nil and node:getGLProgram() == nil)
    local own = kt.GLProgramState:create(P)
    assert(node:setGLProgramState(own) == node)
    assert(node:getGLProgramState() == own and own:getNodeBinding() == node)
    assert(node:getGLProgram() == P)
    assert(node:setGLProgram(P) == node)
    assert(node:getGLProgramState() == own)
    local sprite = kt.Sprite:create()
    sprite:setGLProgram(P)
    assert(sprite:getGLProgramState() == kt.GLProgramState:getOrCreateWithGLProgram(P))
    node:setGLProgramState(nil)
    assert(node:getGLProgramState() == nil and own:getNodeBinding() == nil)
  )"), "");
}

// A vertex attribute pointer is a buffer offset: refused with no buffer bound
// (nothing stored), taken with one.
TEST_F(RenderTablesTest, VertexAttribPointerNeedsABoundBuffer) {
  ASSERT_NE(scriptProgram(""), nullptr);
  // The state is kept in a global because two separate runs use it.
  run("STATE = kt.GLProgramState:create(P)");
  // Unbinding the array buffer means a nonzero offset has no buffer to point into.
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  LogCapture log;
  // 0x1406 is GL_FLOAT: two floats with stride 8 at offset 1234. The call is refused (nil) and no
  // attribute flag is set.
  EXPECT_EQ(run("assert(STATE:setVertexAttribPointer('a_position', 2, 0x1406, false, 8, 1234) == nil)"
                " assert(STATE:getVertexAttribsFlags() == 0)"),
            "");
  EXPECT_TRUE(log.contains("needs a bound vertex buffer"));
  GLuint buffer = 0;
  glGenBuffers(1, &buffer);
  // With a buffer bound, offset 16 is taken, and flag bit 0 is set for a_position at index 0,
  // giving 1. A negative offset is refused even with a buffer.
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  EXPECT_EQ(run("assert(STATE:setVertexAttribPointer('a_position', 2, 0x1406, false, 8, 16) == STATE)"
                " assert(STATE:getVertexAttribsFlags() == 1)"
                " assert(STATE:setVertexAttribPointer('a_position', 2, 0x1406, false, 8, -4) == nil)"
                " STATE = nil"),
            "");
  // Unbinds before deleting so no later test starts with this buffer bound.
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glDeleteBuffers(1, &buffer);
}

// A material read from a file: techniques and passes reachable, the pass's
// uniforms applied on bind; lookups outside the lists give nil.
TEST_F(RenderTablesTest, MaterialFromFileApplies) {
  // One material with two techniques. The first has one pass whose shader uses the two files, TINT
  // and four u_tint values; the second has an empty pass. The expected counts and u_tint's third
  // value of 0.75 come from this text.
  const std::string file = dir.write(
      "m.material", "material sample {\n technique first {\n  pass {\n   shader {\n    vertexShader = " + vsh +
                        "\n    fragmentShader = " + fsh + "\n    defines = TINT\n    u_tint = 0.25, 0.5, 0.75, 1\n   }\n  }\n }\n"
                        " technique second {\n  pass {\n  }\n }\n}\n");
  lua_pushstring(L, file.c_str());
  lua_setglobal(L, "FILE");
  // An unknown technique name leaves "first" selected, and indexes past the lists give nil. P is
  // taken from the pass and retained after bind has applied u_tint, so uniformOfP can read it and
  // TearDown's release has a retain to balance.
  EXPECT_EQ(run(R"(
    local m = kt.Material:createWithFilename(FILE)
    assert(tolua.type(m) == "kt.Material" and m:getName() == "sample" and m:getTechniqueCount() == 2)
    assert(#m:getTechniques() == 2 and m:getTechnique():getName() == "first")
    assert(m:setTechnique("none") == m and m:getTechnique():getName() == "first")
    assert(m:getTechniqueByIndex(5) == nil)
    local t = m:getTechniqueByIndex(0)
    assert(tolua.type(t) == "kt.Technique" and t:getPassCount() == 1 and t:getPassByIndex(1) == nil)
    local pass = t:getPassByIndex(0)
    assert(tolua.type(pass) == "kt.Pass" and pass:getVertexAttributeBinding() == pass)
    assert(pass:setVertexAttribBinding(nil) == pass)
    pass:bind({1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1})
    P = pass:getGLProgramState():getGLProgram()
    P:retain()
    pass:unbind()
    assert(kt.Material:createWithFilename("missing.material") == nil)
    assert(kt.Material.new == nil and kt.Pass.new == nil)
  )"), "");
  EXPECT_FLOAT_EQ(uniformOfP("u_tint", 2), 0.75f);
  // A two-number table for bind reports 1 argument against 1 expected, so the table's length, not
  // the argument count, leads to the error.
  EXPECT_EQ(errorOf("local m = kt.Material:createWithFilename(FILE) PASS = m:getTechnique():getPassByIndex(0)",
                    "PASS.bind, PASS, {1, 2}"),
            "kt.Pass:bind has wrong number of arguments: 1, was expecting 1 \n");
}

// A camera with a colour brush clears what it sees to its colour; a depth
// brush leaves the colour; brush types come from the brushes' own classes.
TEST_F(RenderTablesTest, CamerasWithBrushesRender) {
  // The colour camera has depth 1 and the depth camera depth 2, with distinct flags 2 and 4. The
  // red clear comes first, and the later depth-only clear leaves the colour in place. Brush types
  // read 0 to 3 for none, depth, colour and sky box.
  showScene(R"(
    local scene = kt.Scene:create()
    local colour = kt.Camera:createOrthographic(64, 64, -1, 1000)
    colour:setBackgroundBrush(kt.CameraBackgroundBrush:createColorBrush({r = 1, g = 0, b = 0, a = 1}, 1))
    colour:setDepth(1)
    colour:setCameraFlag(2)
    local depth = kt.Camera:createOrthographic(64, 64, -1, 1000)
    depth:setBackgroundBrush(kt.CameraBackgroundBrush:createDepthBrush())
    depth:setDepth(2)
    depth:setCameraFlag(4)
    scene:addChild(colour)
    scene:addChild(depth)
    assert(tolua.type(colour:getBackgroundBrush()) == "kt.CameraBackgroundColorBrush")
    assert(colour:getBackgroundBrush():getBrushType() == 2 and depth:getBackgroundBrush():getBrushType() == 1)
    assert(kt.CameraBackgroundSkyBoxBrush:create():getBrushType() == 3)
    assert(kt.CameraBackgroundBrush:createNoneBrush():getBrushType() == 0)
    return scene
  )");
  // The centre of the 64 x 64 view must hold the colour brush's red.
  EXPECT_TRUE(pixelIs(32, 32, {255, 0, 0, 255}));
  // The depth reads back as if kept in a signed 8-bit value: 300 - 256 = 44 and 200 - 256 = -56.
  // The flag keeps the low 16 bits: 0x10003 gives 3.
  EXPECT_EQ(run(R"(
    local c = kt.Camera:create()
    assert(c:setDepth(300):getDepth() == 44 and c:setDepth(200):getDepth() == -56)
    assert(c:setCameraFlag(0x10003):getCameraFlag() == 3)
    assert(c:setFrameBufferObject(nil) == c)
    assert(kt.Camera:getDefaultViewport() == kt.Camera)
    assert(c:lookAt({x = 0, y = 0, z = -10}) == c)
  )"), "");
  EXPECT_EQ(errorOf("local c = kt.Camera:create() C = c", "C.setViewport, C, {}"),
            "invalid arguments in function 'lua_kite_Camera_setViewport'");
  // The sky box factory needs six arguments; five are given here.
  EXPECT_EQ(errorOf("", "kt.CameraBackgroundSkyBoxBrush.create, kt.CameraBackgroundSkyBoxBrush, 'a', 'b', 'c', 'd', 'e'"),
            "kt.CameraBackgroundSkyBoxBrush:create has wrong number of arguments: 5, was expecting 6");
}

// Lights answer their own types through the base table.
TEST_F(RenderTablesTest, LightsReportTheirTypes) {
  // getLightType is called as a plain function on the base table, so each light answers through
  // the same entry. The spot light's cosine is checked against math.cos(0.3) within 1e-6.
  EXPECT_EQ(run(R"(
    local white = {r = 255, g = 255, b = 255}
    local d = kt.DirectionLight:create({x = 0, y = 0, z = -1}, white)
    local p = kt.PointLight:create({x = 0, y = 0, z = 0}, white, 10)
    local s = kt.SpotLight:create({x = 0, y = 0, z = -1}, {x = 0, y = 0, z = 0}, white, 0.5, 1, 20)
    local a = kt.AmbientLight:create(white)
    local getType = kt.BaseLight.getLightType
    assert(getType(d) == 0 and getType(p) == 1 and getType(s) == 2 and getType(a) == 3)
    assert(tolua.type(kt.AmbientLight:new()) == "kt.AmbientLight")
    s:setInnerAngle(0.3)
    assert(math.abs(s:getCosInnerAngle() - math.cos(0.3)) < 1e-6)
    assert(p:setEnabled(false):isEnabled() == false and p:getRange() == 10)
  )"), "");
  EXPECT_EQ(errorOf("", "kt.SpotLight.create, kt.SpotLight, {}, {}, {}, 1, 2"),
            "kt.SpotLight:create has wrong number of arguments: 5, was expecting 6\n ");
}

// The ten globals against matrices worked out by hand; wrong counts and
// bad tables give no value.
TEST_F(RenderTablesTest, MathGlobals) {
  // Matrices are 16-entry column-major tables with the translation in entries 13 to 15, as in T. T
  // * S keeps the scales 2, 4, 8 and the translation 1, 2, 3. S inverts to 0.5, 0.25, 0.125. The
  // quaternion (0, 0, sqrt 0.5, sqrt 0.5) is a quarter turn about z, matching the pi / 2 rotation.
  // decompose fills only the parts given a table. Missing arguments or a 15-entry table give no
  // value at all.
  EXPECT_EQ(run(R"(
    local function near(a, b) return math.abs(a - b) < 1e-5 end
    local function same(m, want)
      for i = 1, 16 do if not near(m[i], want[i]) then return false end end
      return true
    end
    local I = {1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1}
    local T = {1,0,0,0, 0,1,0,0, 0,0,1,0, 1,2,3,1}
    local S = {2,0,0,0, 0,4,0,0, 0,0,8,0, 0,0,0,1}
    assert(same(mat4_setIdentity(S), I))
    assert(same(mat4_createTranslation({x = 1, y = 2, z = 3}, I), T))
    assert(same(mat4_createTranslation(1, 2, 3, I), T))
    assert(same(mat4_translate(I, {x = 1, y = 2, z = 3}), T))
    assert(same(mat4_multiply(T, I), T))
    assert(same(mat4_multiply(T, S), {2,0,0,0, 0,4,0,0, 0,0,8,0, 1,2,3,1}))
    assert(same(mat4_getInversed(S), {0.5,0,0,0, 0,0.25,0,0, 0,0,0.125,0, 0,0,0,1}))
    assert(same(mat4_getInversed(T), {1,0,0,0, 0,1,0,0, 0,0,1,0, -1,-2,-3,1}))
    local z = mat4_createRotationZ(I, math.pi / 2)
    assert(same(z, {0,1,0,0, -1,0,0,0, 0,0,1,0, 0,0,0,1}))
    assert(same(mat4_createRotation({x = 0, y = 0, z = 1}, math.pi / 2, I), z))
    local h = math.sqrt(0.5)
    assert(same(mat4_createRotation({x = 0, y = 0, z = h, w = h}, I), z))
    local v = mat4_transformVector(T, 1, 1, 1, 1, {})
    assert(near(v.x, 2) and near(v.y, 3) and near(v.z, 4))
    local v4 = mat4_transformVector(S, {x = 1, y = 1, z = 1, w = 0}, {})
    assert(near(v4.x, 2) and near(v4.y, 4) and near(v4.z, 8) and near(v4.w, 0))
    local c = vec3_cross({x = 1, y = 0, z = 0}, {x = 0, y = 1, z = 0})
    assert(c.x == 0 and c.y == 0 and c.z == 1)
    c = vec3_cross({x = 0, y = 1, z = 0}, {x = 1, y = 0, z = 0}, {})
    assert(c.z == -1)
    local d = mat4_decompose(mat4_multiply(T, S), {}, {}, {})
    assert(near(d.scale.y, 4) and near(d.translation.z, 3) and near(d.rotation.w, 1))
    local r = mat4_decompose(T, nil, {x = 0, y = 0, z = 0, w = 1}, nil)
    assert(r.rotation and r.scale == nil and r.translation == nil)
    assert(select("#", mat4_decompose(T)) == 0)
    assert(select("#", mat4_decompose(T, nil, nil, nil)) == 0)
    assert(select("#", mat4_translate(T)) == 0)
    local short = {1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0}
    assert(select("#", mat4_getInversed(short)) == 0 and select("#", mat4_multiply(short, I)) == 0)
    assert(select("#", mat4_setIdentity(short)) == 0 and select("#", vec3_cross({})) == 0)
  )"), "");
}

// An application stand-in: the language comes from the locale, URLs are
// checked and never handed to a shell.
class ScriptApp : public Application {
 public:
  // All three handlers are empty, and launching reports success.
  bool applicationDidFinishLaunching() override { return true; }
  void applicationDidEnterBackground() override {}
  void applicationWillEnterForeground() override {}
};

TEST_F(RenderTablesTest, ApplicationAndDevice) {
  // Never destroyed: an application's end takes the script engine with it.
  static ScriptApp* app = new ScriptApp;
  // Creating the app makes it the instance that getInstance returns. Being static, it is made once
  // even if the test runs again in the same process.
  ASSERT_EQ(Application::getInstance(), app);
  // LANGUAGE is saved and then set so that the language code comes out as "fr".
  const char* saved = getenv("LANGUAGE");
  const std::string keep = saved ? saved : "";
  setenv("LANGUAGE", "fr_FR.UTF-8", 1);
  LogCapture log;
  // The script's result is kept in a variable so the environment can be restored before any check
  // runs. openURL refuses both a non-matching scheme and a shell command string.
  const std::string result = run(R"(
    local app = kt.Application:getInstance()
    assert(app == kt.Application:getInstance() and app.retain == nil)
    assert(app:getCurrentLanguageCode() == "fr" and app:getCurrentLanguage() == 2)
    assert(app:getTargetPlatform() == 4 and app:isIOS64bit() and app:is64BitIOSDevice())
    assert(app:openURL("ftp://example.org/a") == false)
    assert(app:openURL("; touch /tmp/x") == false)
    assert(kt.Device:vibrate(0.5) == kt.Device and math.floor(kt.Device:getDPI()) == kt.Device:getDPI())
    assert(kt.Device.new == nil and kt.Application.new == nil and kt.GLViewImpl.new == nil)
  )");
  // Puts back the old value, or removes the variable if there was none.
  if (saved) setenv("LANGUAGE", keep.c_str(), 1);
  else unsetenv("LANGUAGE");
  EXPECT_EQ(result, "");
  EXPECT_TRUE(log.contains("not a URL"));
  EXPECT_EQ(errorOf("", "kt.GLViewImpl.createWithRect, kt.GLViewImpl, 'v'"),
            "kt.GLViewImpl:createWithRect has wrong number of arguments: 1, was expecting 2\n ");
}

// A white 2x2 PNG at path, named by the Lua global PNG.
bool whitePngAsGlobal(lua_State* L, const std::string& path) {
  // Returns false without setting the global when the file cannot be written. The image is 2 x 2
  // RGBA at 8 bits, which is 16 bytes of 0xFF.
  if (!writeFile(path, encodePng(2, 2, PNG_COLOR_TYPE_RGBA, 8, Bytes(16, 0xFF)))) return false;
  lua_pushstring(L, path.c_str());
  lua_setglobal(L, "PNG");
  return true;
}

// addImageAsync calls Lua once, on the main thread: the texture for a file,
// nil for a missing one.
TEST_F(RenderTablesTest, AddImageAsyncCallsLuaOnce) {
  // The script queues a missing file and a real one. Each callback counts its calls, and the PNG's
  // callback sets LOADED.
  ASSERT_TRUE(whitePngAsGlobal(L, dir.path() + "a.png"));
  EXPECT_EQ(run(R"(
    CALLS, MISSING = 0, 0
    local cache = kt.Director:getInstance():getTextureCache()
    cache:addImageAsync("missing.png", function(t) MISSING = MISSING + 1 MISSED = (t == nil) end)
    cache:addImageAsync(PNG, function(t) CALLS = CALLS + 1 WIDE = t:getPixelsWide() LOADED = true end)
  )"), "");
  ASSERT_TRUE(pumpUntil("LOADED"));
  // Five more frames give a second call the chance to show up, so CALLS == 1 proves a single call.
  for (int i = 0; i < 5; ++i) Director::getInstance()->mainLoop();
  EXPECT_EQ(run("assert(CALLS == 1 and WIDE == 2 and MISSING == 1 and MISSED)"), "");
  EXPECT_EQ(errorOf("CACHE = kt.Director:getInstance():getTextureCache()", "CACHE.addImageAsync, CACHE, PNG"),
            "kt.TextureCache:addImageAsync function of TextureCache has wrong number of arguments: 1, was "
            "expecting 2\n");
}

// A one-shot callback made in a coroutine runs on the main state, even once
// the coroutine has finished and been collected.
TEST_F(RenderTablesTest, AddImageAsyncFromACoroutine) {
  // coroutine.wrap runs the body at once and the coroutine ends there. collectgarbage then runs
  // before the load completes, so the callback must not depend on the coroutine.
  ASSERT_TRUE(whitePngAsGlobal(L, dir.path() + "c.png"));
  EXPECT_EQ(run(R"(
    CALLS = 0
    local cache = kt.Director:getInstance():getTextureCache()
    coroutine.wrap(function()
      cache:addImageAsync(PNG, function(t) CALLS = CALLS + 1 WIDE = t:getPixelsWide() LOADED = true end)
    end)()
    collectgarbage()
  )"), "");
  ASSERT_TRUE(pumpUntil("LOADED"));
  for (int i = 0; i < 3; ++i) Director::getInstance()->mainLoop();
  EXPECT_EQ(run("assert(CALLS == 1 and WIDE == 2)"), "");
}

// captureScreen writes a PNG and then calls Lua with the outcome; findChildren
// returns the named children under their own types.
TEST_F(RenderTablesTest, CaptureScreenAndFindChildren) {
  // The output path is given to the script as OUT.
  const std::string out = dir.path() + "shot.png";
  lua_pushstring(L, out.c_str());
  lua_setglobal(L, "OUT");
  // A full-screen green layer gives the capture something to draw. Two children named "hit" of
  // different types must come back in the order they were added, each under its own type.
  showScene(R"(
    local scene = kt.Scene:create()
    scene:addChild(kt.LayerColor:create({r = 0, g = 255, b = 0, a = 255}))
    local a = kt.Sprite:create() a:setName("hit")
    local b = kt.Node:create() b:setName("hit")
    scene:addChild(a) scene:addChild(b)
    local found = kt.utils:findChildren(scene, "hit")
    assert(#found == 2 and tolua.type(found[1]) == "kt.Sprite" and tolua.type(found[2]) == "kt.Node")
    assert(#kt.utils:findChildren(scene, "none") == 0)
    kt.utils:captureScreen(function(ok, file) SHOT_OK, SHOT_FILE, SHOT = ok, file, true end, OUT)
    return scene
  )");
  // The capture completes over later frames, so frames are pumped until the callback sets SHOT.
  ASSERT_TRUE(pumpUntil("SHOT"));
  EXPECT_EQ(run("assert(SHOT_OK == true and SHOT_FILE == OUT)"), "");
  std::ifstream file(out, std::ios::binary);
  char magic[4] = {};
  // Bytes 1 to 3 of the PNG signature read "PNG"; byte 0 is 0x89.
  file.read(magic, 4);
  EXPECT_EQ(std::string(magic + 1, 3), "PNG");
}

// A command added from Lua runs its function on the main thread for a
// loopback client, twice for two sends; Console:send answers that client but
// writes to no other descriptor.
TEST_F(RenderTablesTest, ConsoleCommandFromLua) {
  Console* console = Director::getInstance()->getConsole();
  // Port 0 lets the system pick a free port, which getListeningPort then reports.
  ASSERT_TRUE(console->listenOnTCP(0));
  const int port = console->getListeningPort();
  // The pipe's write end goes to Lua as PIPE. Its read end is polled at the end to show the send
  // to PIPE wrote nothing.
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  lua_pushinteger(L, pipeFds[1]);
  lua_setglobal(L, "PIPE");
  // The function receives the client's descriptor and the text after the command name, and sets
  // DONE on the second call.
  EXPECT_EQ(run(R"(
    CONSOLE = kt.Director:getInstance():getConsole()
    CALLS = 0
    assert(CONSOLE:addCommand({name = "ping", help = "answers"}, function(fd, args)
      CALLS = CALLS + 1
      ARGS = args
      CONSOLE:send(fd, "pong " .. args .. "\n")
      CONSOLE:send(PIPE, "leak")
      if CALLS == 2 then DONE = true end
    end) == CONSOLE)
  )"), "");
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
  // Both command lines go in one send. MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE.
  const std::string lines = "ping one\nping two\n";
  ::send(fd, lines.data(), lines.size(), MSG_NOSIGNAL);
  // Frames must run because the commands run on the main thread.
  EXPECT_TRUE(pumpUntil("DONE"));
  std::string received;
  // Reads for up to 200 polls of 10 ms each, stopping once "pong two" has arrived or the peer
  // closes or fails (n <= 0).
  for (int i = 0; i < 200 && received.find("pong two") == std::string::npos; ++i) {
    pollfd p{fd, POLLIN, 10};
    if (poll(&p, 1, 10) > 0) {
      char buf[512];
      const ssize_t n = recv(fd, buf, sizeof(buf), 0);
      if (n <= 0) break;
      received.append(buf, static_cast<size_t>(n));
    }
  }
  EXPECT_NE(received.find("pong one"), std::string::npos) << received;
  EXPECT_NE(received.find("pong two"), std::string::npos) << received;
  // ARGS keeps the last call's text, "two".
  EXPECT_EQ(run("assert(CALLS == 2 and ARGS == 'two')"), "");
  pollfd leak{pipeFds[0], POLLIN, 0};
  // A zero-timeout poll that returns 0 means nothing is waiting on the pipe.
  EXPECT_EQ(poll(&leak, 1, 0), 0);
  close(fd);
  close(pipeFds[0]);
  close(pipeFds[1]);
  console->stop();
  run("CONSOLE = nil");
}

// Images load and save, protected children are found and removed, and a
// component keeps its state; none of these tables has more than it lists.
TEST_F(RenderTablesTest, ImageProtectedNodeAndComponent) {
  const std::string png = dir.path() + "i.png";
  // 4 x 2 RGBA pixels at 8 bits need 32 bytes, here all 0x80. The odd width lets the reload check
  // tell width from height.
  ASSERT_TRUE(writeFile(png, encodePng(4, 2, PNG_COLOR_TYPE_RGBA, 8, Bytes(32, 0x80))));
  lua_pushstring(L, png.c_str());
  lua_setglobal(L, "PNG");
  lua_pushstring(L, (dir.path() + "copy.png").c_str());
  lua_setglobal(L, "COPY");
  // The image is saved to COPY and read back. A separate TextureCache stores it under "key". The
  // protected child goes in with local order 1 and tag 7; the script finds, removes and then
  // misses it by that tag.
  EXPECT_EQ(run(R"(
    local image = kt.Image:new()
    assert(image:initWithImageFile(PNG) and image:getWidth() == 4 and image:getHeight() == 2 and image:hasAlpha())
    assert(image:saveToFile(COPY) == true)
    local again = kt.Image:new()
    assert(again:initWithImageFile(COPY) and again:getWidth() == 4)
    assert(kt.Image:setPVRImagesHavePremultipliedAlpha(false) == kt.Image)
    local cache = kt.TextureCache:new()
    assert(cache:addImage(image, "key"):getPixelsWide() == 4 and cache:getTextureForKey("key"))

    local holder = kt.ProtectedNode:create()
    local child = kt.Sprite:create()
    assert(holder:addProtectedChild(child, 1, 7) == holder)
    assert(holder:getProtectedChildByTag(7) == child and tolua.type(holder:getProtectedChildByTag(7)) == "kt.Sprite")
    holder:removeProtectedChildByTag(7)
    assert(holder:getProtectedChildByTag(7) == nil)

    local c = kt.Component:create()
    assert(c:isEnabled() and c:getName() == "" and c:getOwner() == nil and kt.Component.new == nil)
    assert(c:setEnabled(false):isEnabled() == false and c:setName("n"):getName() == "n")
    c:setOwner(holder)
    assert(c:getOwner() == holder)
  )"), "");
  // addProtectedChild needs three arguments; the node and 'x' make two.
  EXPECT_EQ(errorOf("H = kt.ProtectedNode:create()", "H.addProtectedChild, H, kt.Node:create(), 'x'"),
            "kt.ProtectedNode:addProtectedChild has wrong number of arguments: 2, was expecting 3 \n");
  EXPECT_EQ(errorOf("CACHE = kt.TextureCache:new()", "CACHE.addImage, CACHE, 1, 2, 3"),
            "kt.TextureCache:addImage has wrong number of arguments: 3, was expecting 1 \n");
}

// Unprojection through the camera, and the orbit action's spherical
// coordinates as three results.
TEST_F(RenderTablesTest, CameraUnprojectAndOrbitCoordinates) {
  // The one-argument and three-argument unproject forms must agree within 1e-3 for the same point
  // in a 64 x 64 view. sphericalRadius returns three values.
  EXPECT_EQ(run(R"(
    local cam = kt.Camera:createOrthographic(64, 64, 1, 100)
    local p = cam:unproject({x = 32, y = 32, z = 0})
    assert(type(p.x) == "number" and type(p.z) == "number")
    local q = cam:unproject({width = 64, height = 64}, {x = 32, y = 32, z = 0}, {})
    assert(math.abs(q.x - p.x) < 1e-3 and math.abs(q.y - p.y) < 1e-3)
    local orbit = kt.OrbitCamera:create(1, 1, 0, 0, 90, 0, 0)
    local r, zenith, azimuth = orbit:sphericalRadius(0, 0, 0)
    assert(type(r) == "number" and type(zenith) == "number" and type(azimuth) == "number")
  )"), "");
  EXPECT_EQ(errorOf("C = kt.Camera:create()", "C.unproject, C, {}, {}"),
            "kt.Camera:unproject has wrong number of arguments: 2, was expecting 3 \n");
}

// Lua-owned property files, the view's current touches, texture parameters
// from four numbers and a console wait of no time.
TEST_F(RenderTablesTest, PropertiesTouchesAndTextureParameters) {
  // One namespace, "game", with speed = 12, which the script reads back with getLong.
  const std::string file = dir.write("a.properties", "game {\n  speed = 12\n}\n");
  lua_pushstring(L, file.c_str());
  lua_setglobal(L, "FILE");
  const std::string png = dir.path() + "t.png";
  ASSERT_TRUE(writeFile(png, encodePng(2, 2, PNG_COLOR_TYPE_RGBA, 8, Bytes(16, 0xFF))));
  lua_pushstring(L, png.c_str());
  lua_setglobal(L, "PNG");
  intptr_t id = 3;
  float x = 10, y = 20;
  GLView* view = Director::getInstance()->getOpenGLView();
  // One touch, id 3 at (10, 20), is begun so that getAllTouches has exactly one. It is ended after
  // the script.
  view->handleTouchesBegin(1, &id, &x, &y);
  // The properties object is dropped and collected while the script runs. 0x2600 is GL_NEAREST and
  // 0x812F is GL_CLAMP_TO_EDGE. TEX keeps the texture's GL name for the check below.
  EXPECT_EQ(run(R"(
    local p = kt.Properties:createNonRefCounted(FILE)
    assert(tolua.type(p) == "kt.Properties", tolua.type(p))
    local game = p:getNamespace("game", true)
    assert(game and game:getLong("speed") == 12, tostring(p:getNamespace()))
    p = nil
    collectgarbage()
    local touches = kt.Director:getInstance():getOpenGLView():getAllTouches()
    assert(#touches == 1 and tolua.type(touches[1]) == "kt.Touch")
    local t = kt.Director:getInstance():getTextureCache():addImage(PNG)
    assert(t:setTexParameters(0x2600, 0x2600, 0x812F, 0x812F) == nil)
    TEX = t:getName()
    assert(select("#", kt.Director:getInstance():getConsole():wait(0)) == 0)
  )"), "");
  view->handleTouchesEnd(1, &id, &x, &y);
  GLint filter = 0;
  // The lambda reads the texture name from TEX and binds it, so the min filter read next is this
  // texture's.
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>([this] {
                  lua_getglobal(L, "TEX");
                  const auto name = lua_tonumber(L, -1);
                  lua_pop(L, 1);
                  return name;
                }()));
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
  // GL_NEAREST shows the first of the four numbers became the min filter.
  EXPECT_EQ(filter, GL_NEAREST);
  // setTexParameters needs four numbers; one is given.
  EXPECT_EQ(errorOf("T = kt.Director:getInstance():getTextureCache():addImage(PNG)", "T.setTexParameters, T, 1"),
            "'setTexParameters' function of Texture2D wrong number of arguments: 1, was expecting 4\n");
}

}  // namespace
}  // namespace kite::test
