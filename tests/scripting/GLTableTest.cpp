// The script table gl, kt.GLNode and kt.DrawPrimitives on the tests' GL
// context: draws read back, queries, the argument contract over every
// function, and the refusals that keep GL inside the arrays a call builds.
#include <vector>

#include "DrawScriptFixture.h"
#include "nodes/DrawPrimitives.h"
#include "platform/GL.h"
#include "platform/GLDraw.h"
#include "renderer/GLStateCache.h"
#include "support/GLCallRecorder.h"
#include "support/Pixels.h"

namespace kite::test {
namespace {

// Constants and a program for the scripts: attribute 0 a_position, drawn at
// a clip-space offset, in a uniform colour (the other uniforms are there to
// be read back and leave the colour alone at their defaults).
const char* const kPrelude = R"(
  K = {VS = 0x8B31, FS = 0x8B30, ARRAY = 0x8892, ELEMENTS = 0x8893, STATIC = 0x88E4, FLOAT = 0x1406,
       TRIANGLES = 4, POINTS = 0, COMPILED = 0x8B81, LINKED = 0x8B82, RGBA = 0x1908, UBYTE = 0x1401,
       USHORT = 0x1403, TEX2D = 0x0DE1, BLEND = 0x0BE2, INVALID_OP = 0x0502}
  VS_SRC = [[attribute vec2 a_position; uniform mat4 u_mvp; uniform vec2 u_offset;
    void main() { gl_Position = u_mvp * vec4(a_position + u_offset, 0.0, 1.0); }]]
  FS_SRC = [[precision mediump float; uniform vec4 u_color; uniform float u_f; uniform vec3 u_v;
    uniform int u_i; uniform sampler2D u_tex;
    void main() { gl_FragColor = u_color + (texture2D(u_tex, vec2(0.5)) + vec4(u_v, float(u_i))) * u_f; }]]
  function makeProgram()
    local function shader(kind, src)
      local s = gl._createShader(kind)
      gl._shaderSource(s, src)
      gl._compileShader(s)
      assert(gl._getShaderParameter(s, K.COMPILED) == 1, gl._getShaderInfoLog(s))
      return s
    end
    local p, vs, fs = gl._createProgram(), shader(K.VS, VS_SRC), shader(K.FS, FS_SRC)
    gl._attachShader(p, vs)
    gl._attachShader(p, fs)
    gl._bindAttribLocation(p, 0, "a_position")
    gl._linkProgram(p)
    assert(gl._getProgramParameter(p, K.LINKED) == 1, gl._getProgramInfoLog(p))
    gl._useProgram(p)
    gl.uniformMatrix4fv(gl._getUniformLocation(p, "u_mvp"), false, 16, {1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1})
    return p, vs, fs
  end
  -- A triangle of about 12 x 12 pixels around (x, y) of the 64 x 64 view.
  function drawTriangle(p, x, y, r, g, b)
    gl._useProgram(p)
    gl.uniform2f(gl._getUniformLocation(p, "u_offset"), x / 32 - 1, y / 32 - 1)
    gl.uniform4f(gl._getUniformLocation(p, "u_color"), r, g, b, 1)
    local buffer = gl._createBuffer()
    gl._bindBuffer(K.ARRAY, buffer)
    gl.bufferData(K.ARRAY, 6, {-0.2, -0.2, 0.2, -0.2, 0, 0.2}, K.STATIC)
    gl.glEnableVertexAttribs(1)
    gl.vertexAttribPointer(0, 2, K.FLOAT, false, 0, 0)
    gl.drawArrays(K.TRIANGLES, 0, 3)
    gl._bindBuffer(K.ARRAY, 0)
    gl._deleteBuffer(buffer)
  end
  -- A GL node at (x, y) whose handler draws the triangle in r, g, b.
  function triangleNode(x, y, r, g, b)
    local node = kt.GLNode:create()
    node:setPosition(x, y)
    local program
    node:registerScriptDrawHandler(function(m, flags)
      program = program or makeProgram()
      drawTriangle(program, m[13], m[14], r, g, b)
    end)
    return node
  end
)";

// Fixture for every test below: it extends DrawScriptTest with the script prelude and two helpers.
// run, errorOf, showScene, pixelIs and nextFrame come from the base. As used here, run yields ""
// whenever the script raised nothing, even for "return P". errorOf yields "no error" for a call
// that passed, or else the raised text.
class GLTableTest : public DrawScriptTest {
 protected:
  // The base set-up has to come first, because the prelude below is run through the base's run.
  void SetUp() override {
    DrawScriptTest::SetUp();
    // A fatal assertion in the base SetUp only returns from that function, so this check is what
    // keeps the prelude from running after the base was skipped or already failed.
    if (IsSkipped() || HasFatalFailure()) return;
    // The prelude defines the globals the tests' scripts rely on: K, VS_SRC, FS_SRC, makeProgram,
    // drawTriangle and triangleNode. Any error text here stops the test at once.
    ASSERT_EQ(run(kPrelude), "");
  }
  // One scripted call, paired with the binding entry point whose error it must raise;
  // expectRefusals checks each case on its own.
  struct RefusalCase {
    const char* call;
    const char* entryPoint;  // "" for a call that must pass
  };
  // Each call raises its entry point's error without reaching GL, or passes.
  template <size_t N>
  void expectRefusals(const RefusalCase (&cases)[N]) {
    // One recorder serves all cases. It is cleared before each call, so its counts belong to that
    // call alone.
    GLCallRecorder calls;
    for (const RefusalCase& c : cases) {
      calls.clear();
      // The call text becomes the body of a function with no arguments, handed to errorOf in its
      // "function, arguments" form. That lets one case hold several statements, such as set-up, a
      // pcall and a restore.
      const std::string err = errorOf("", std::string("function() ") + c.call + " end");
      const std::string entry = c.entryPoint;
      if (entry.empty()) {
        // For a case that must pass, errorOf has to report exactly "no error"; any raised text
        // fails it.
        EXPECT_EQ(err, "no error") << c.call;
        continue;
      }
      // Binding errors carry "error in function '<entry point>'." Matching the entry point shows
      // the refusal came from that function's own checks, not from another call made in the same
      // case.
      EXPECT_NE(err.find("error in function '" + entry + "'."), std::string::npos) << c.call << ": " << err;
      // Only the entry point's own GL function is counted, because a case may legitimately make
      // other GL calls first. For example, gl._createBuffer() runs inside a refused gl._bindBuffer
      // case.
      EXPECT_EQ(calls.count(entry), 0) << c.call;
    }
  }
  // Shows a scene of the nodes code returns (in a list) over black.
  void showNodes(const std::string& code) {
    // The code runs inside a function that is called at once and must return a list. ipairs then
    // adds its nodes to the scene in list order, stopping at the first nil.
    showScene("local scene = kt.Scene:create() for _, n in ipairs((function() " + code +
              " end)()) do scene:addChild(n) end return scene");
  }
};

// The triangle shows at the node's place; without a handler nothing shows;
// a second handler replaces the first; the handler gets 16 numbers with the
// translation at 13 to 15, and an integer.
TEST_F(GLTableTest, GLNodeHandlerDrawsAtTheNode) {
  // Three nodes: "plain" has no handler, "replaced" gets triangleNode's red handler and then a
  // green one, and the last node draws blue. For x = 16, drawTriangle sets u_offset to 16 / 32 - 1
  // = -0.5, which puts the triangle's centre back at pixel 16 of the 64-wide view. So m[13] and
  // m[14] must hold the node's view position.
  showNodes(R"(
    local plain = kt.GLNode:create()
    plain:setPosition(48, 48)
    local replaced = triangleNode(16, 40, 1, 0, 0)
    local program
    replaced:registerScriptDrawHandler(function(m, flags)
      assert(#m == 16 and m[16] == 1 and m[15] == 0 and math.floor(flags) == flags, "handler arguments")
      program = program or makeProgram()
      drawTriangle(program, m[13], m[14], 0, 1, 0)
    end)
    return {plain, replaced, triangleNode(48, 16, 0, 0, 1)}
  )");
  // Green, not red, just below the node's centre: only the second handler ran.
  EXPECT_TRUE(pixelIs(16, 39, kGreen));
  EXPECT_TRUE(pixelIs(48, 15, kBlue));
  // The node without a handler leaves its place black.
  EXPECT_TRUE(pixelIs(48, 48, kBlack));
  // A pixel between the nodes stays black, so nothing is drawn outside the small triangles.
  EXPECT_TRUE(pixelIs(30, 30, kBlack));
  // The program cached by "program or makeProgram()" in the first frame is reused, so no new
  // program is made.
  nextFrame();  // handlers stay and draw again
  EXPECT_TRUE(pixelIs(16, 39, kGreen));
  // run reports script errors only, so this confirms gl.getError can still be called after two
  // frames of handler drawing. Its returned code is not compared.
  EXPECT_EQ(run("return gl.getError()"), "");
}

// An error inside a handler is reported; the frame goes on and draws the
// other nodes. A handler that removes its own node and another GL node
// queued after it never makes the renderer run a freed command.
TEST_F(GLTableTest, HandlerErrorsAndRemovalsLeaveTheFrameWhole) {
  // "later" is assigned twice. The first node is never added, and the remover's closure sees the
  // local's second value, so it removes the node that is actually in the returned list. The
  // failing handler comes first in the list.
  showNodes(R"(
    local failing = kt.GLNode:create()
    failing:registerScriptDrawHandler(function() error("handler broke") end)
    local later = triangleNode(48, 48, 0, 0, 1)
    local remover = kt.GLNode:create()
    remover:registerScriptDrawHandler(function()
      remover:removeFromParent()
      later:removeFromParent()
    end)
    local shown = triangleNode(16, 16, 1, 0, 0)
    later = triangleNode(48, 48, 0, 0, 1)
    return {failing, remover, shown, later}
  )");
  // The red node after the failing handler still drew, so that handler's error did not end the
  // frame.
  EXPECT_TRUE(pixelIs(16, 15, kRed));
  // Blue shows in the first frame even though the remover, placed before it in the list, removed
  // this node during the same frame.
  EXPECT_TRUE(pixelIs(48, 47, kBlue));  // queued before its removal
  nextFrame();
  // From the next frame on, the removed node is gone. The remover also removed itself, so its
  // handler is not called again.
  EXPECT_TRUE(pixelIs(48, 47, kBlack));
  // The surviving node keeps drawing in every frame.
  EXPECT_TRUE(pixelIs(16, 15, kRed));
}

// A handler that removes nodes whose commands are queued after its own (a
// colour layer, and the children of another node) leaves them drawn in this
// frame and gone from the next; queues made in a handler (render textures)
// leave the frame whole.
TEST_F(GLTableTest, HandlerRemovalsStayAliveUntilTheFrameIsDrawn) {
  // The handler returns early on its first call (calls is 1) and acts only on the second. So the
  // first frame shows the layers, and the removals happen while the second frame is being drawn.
  // The 48 render textures and collectgarbage also run inside that handler, in the middle of the
  // frame.
  showNodes(R"(
    local calls = 0
    local remover = kt.GLNode:create()
    local layer = kt.LayerColor:create({r = 0, g = 255, b = 0, a = 255}, 16, 16)
    layer:setPosition(40, 40)
    local holder = kt.Node:create()
    local inner = kt.LayerColor:create({r = 0, g = 0, b = 255, a = 255}, 16, 16)
    inner:setPosition(8, 40)
    holder:addChild(inner)
    remover:registerScriptDrawHandler(function()
      calls = calls + 1
      if calls ~= 2 then return end
      layer:removeFromParent()
      holder:removeAllChildren()
      for i = 1, 48 do kt.RenderTexture:create(4, 4) end
      collectgarbage()
    end)
    return {remover, layer, holder}
  )");
  // Frame one: the 16 x 16 green layer placed at (40, 40) covers (48, 48).
  EXPECT_TRUE(pixelIs(48, 48, kGreen));
  nextFrame();  // the handler removes them: their commands are queued
  // Frame two: the layer removed by this frame's handler still drew.
  EXPECT_TRUE(pixelIs(48, 48, kGreen));
  // The blue child of holder, at (8, 40) and covering (16, 48), also still drew after
  // removeAllChildren ran in the same handler.
  EXPECT_TRUE(pixelIs(16, 48, kBlue));
  nextFrame();
  // Frame three: both the layer and the child are gone.
  EXPECT_TRUE(pixelIs(48, 48, kBlack));
  EXPECT_TRUE(pixelIs(16, 48, kBlack));
}

// Pixel-store settings and buffer targets that OpenGL ES 2.0 does not have
// are refused (no array built here is sized for row lengths or skips, and
// they would outlive the call into the engine's own transfers); the
// alignments pass.
TEST_F(GLTableTest, PixelStoreTakesOnlyTheAlignments) {
  // Each hex name is given by the comment beside it. The last three cases pass, including a 1 x 1
  // RGBA read into a 4-byte array.
  const RefusalCase cases[] = {
      {"gl.pixelStorei(0x0D04, 1000000)", "glPixelStorei"},  // pack skip pixels
      {"gl.pixelStorei(0x0D03, 1000)", "glPixelStorei"},     // pack skip rows
      {"gl.pixelStorei(0x0D02, 1000)", "glPixelStorei"},     // pack row length
      {"gl.pixelStorei(0x0CF2, 1000)", "glPixelStorei"},     // unpack row length
      {"gl.pixelStorei(0x0CF4, 1000)", "glPixelStorei"},     // unpack skip pixels
      {"gl.pixelStorei(0x806E, 1000)", "glPixelStorei"},     // unpack image height
      {"gl._bindBuffer(0x88EB, gl._createBuffer())", "glBindBuffer"},  // pixel pack buffer
      {"gl._bindBuffer(0x88EC, gl._createBuffer())", "glBindBuffer"},  // pixel unpack buffer
      {"gl.pixelStorei(0x0D05, 1)", ""},
      {"gl.pixelStorei(0x0CF5, 4)", ""},
      {"assert(#gl.readPixels(0, 0, 1, 1, K.RGBA, K.UBYTE, 4) == 4)", ""},
  };
  expectRefusals(cases);
  // After the refusals, GL itself is asked for each listed setting. Every one must still read 0,
  // so no refused call reached the context.
  for (GLenum pname : {0x0D02, 0x0D03, 0x0D04, 0x0CF2, 0x0CF4, 0x806E, 0x88ED, 0x88EF}) {
    // Starting at -1 rather than 0 means a query that writes nothing cannot pass.
    GLint v = -1;
    glGetIntegerv(pname, &v);
    EXPECT_EQ(v, 0) << pname;
  }
  // Puts back to 4 the setting that the passing case changed to 1; the read cases elsewhere in
  // this file also restore it to 4.
  EXPECT_EQ(run("gl.pixelStorei(0x0D05, 4)"), "");
}

// Queries: read pixels, uniform values by type, extensions, active
// variables, attached shaders, logs and source.
TEST_F(GLTableTest, QueriesReadBackWhatWasSet) {
  // One script covers the queries. uniform3fv with count 1, length 3 and a two-entry table sets
  // (0.25, 0.75, 0). Count 2 would need 6 entries where only 3 are given, and the two huge counts
  // would need far more, so all three calls raise. A sampler uniform is refused under
  // glGetUniformfv's name, and _getActiveUniform on index 99 returns -1, -1, "". The clear colour
  // 0.25, 0.5 reads back as 64 and 128 within 1, since 0.25 × 255 = 63.75 and 0.5 × 255 = 127.5.
  EXPECT_EQ(run(R"(
    local p, vs, fs = makeProgram()
    local loc = function(n) return gl._getUniformLocation(p, n) end
    gl.uniform1f(loc("u_f"), 0.5)
    gl.uniform3fv(loc("u_v"), 1, 3, {0.25, 0.75})  -- the third entry is missing: 0
    for _, count in ipairs({9.3e18, 2^62, 2}) do  -- more than three entries give: refused
      assert(not pcall(gl.uniform3fv, loc("u_v"), count, 3, {0.25, 0.75}), "count " .. count)
    end
    gl.uniform1i(loc("u_i"), 7)
    local function same(t, want, what)
      assert(#t == #want, what .. ": " .. #t .. " values")
      for i = 1, #want do assert(math.abs(t[i] - want[i]) < 1e-6, what .. " " .. i .. ": " .. t[i]) end
    end
    same(gl._getUniform(p, loc("u_f")), {0.5}, "float")
    same(gl._getUniform(p, loc("u_v")), {0.25, 0.75, 0}, "vector")
    same(gl._getUniform(p, loc("u_i")), {7}, "integer")
    same(gl._getUniform(p, loc("u_mvp")), {1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1}, "matrix")
    local ok, e = pcall(gl._getUniform, p, loc("u_tex"))
    assert(not ok and e:find("error in function 'glGetUniformfv'.", 1, true), tostring(e))

    local size, kind, name = gl._getActiveAttrib(p, 0)
    assert(size == 1 and kind == 0x8B50 and name == "a_position", name)
    local found = {}
    for i = 0, gl._getProgramParameter(p, 0x8B86) - 1 do
      local s, t, n = gl._getActiveUniform(p, i)
      found[n] = t
    end
    assert(found.u_mvp == 0x8B5C and found.u_tex == 0x8B5E and found.u_v == 0x8B51, "active uniforms")
    size, kind, name = gl._getActiveUniform(p, 99)
    assert(size == -1 and kind == -1 and name == "", "failed query")

    local shaders = gl._getAttachedShaders(p)
    assert(#shaders == 2 and shaders[1] + shaders[2] == vs + fs, "attached")
    assert(gl._getShaderSource(vs) == VS_SRC, "source")
    assert(gl._getShaderSource(999) == "" and gl._getProgramInfoLog(999) == "", "no object, empty text")
    local broken = gl._createShader(K.FS)
    gl._shaderSource(broken, "void main() { oops }")
    gl._compileShader(broken)
    assert(gl._getShaderParameter(broken, K.COMPILED) == 0 and #gl._getShaderInfoLog(broken) > 0, "log")
    assert(gl.getError() == 0x0501 and gl.getError() == 0)  -- the bad index and object above
    local names = gl.getSupportedExtensions()
    assert(#names > 0, "extensions")
    for _, n in ipairs(names) do assert(n:match("^GL_[%w_]+$"), "name " .. n) end

    gl.clearColor(0.25, 0.5, 1, 1)
    gl.clear(0x4000)
    local px = gl.readPixels(0, 0, 1, 1, K.RGBA, K.UBYTE, 4)
    assert(#px == 4 and math.abs(px[1] - 64) <= 1 and math.abs(px[2] - 128) <= 1 and px[3] == 255, "pixels")
    gl.clearDepthf(0.5)
    gl.blendColor(0.25, 0.5, 0.75, 1)
  )"),
            "");
  // The script's last two calls are checked by reading GL directly rather than through the script.
  GLfloat depth = 0;
  GLfloat blend[4] = {};
  glGetFloatv(GL_DEPTH_CLEAR_VALUE, &depth);
  glGetFloatv(GL_BLEND_COLOR, blend);
  EXPECT_FLOAT_EQ(depth, 0.5f);
  EXPECT_FLOAT_EQ(blend[0], 0.25f);
  EXPECT_FLOAT_EQ(blend[2], 0.75f);
}

// One entry of the gl table: its script name, the entry point named in its errors, and one letter
// per argument of a valid call. argList turns those letters into literals.
struct GLFunction {
  const char* name;
  const char* entryPoint;
  const char* kinds;  // n number, s string, b boolean, t table
};

// All 128 functions, in registration order.
const GLFunction kFunctions[] = {
    {"getSupportedExtensions", "glGetSupportedExtensions", ""}, {"activeTexture", "glActiveTexture", "n"},
    {"_attachShader", "glAttachShader", "nn"}, {"_bindAttribLocation", "glBindAttribLocation", "nns"},
    {"_bindBuffer", "glBindBuffer", "nn"}, {"_bindFramebuffer", "glBindFramebuffer", "nn"},
    {"_bindRenderbuffer", "glBindRenderbuffer", "nn"}, {"_bindTexture", "glBindTexture", "nn"},
    {"blendColor", "glBlendColor", "nnnn"}, {"blendEquation", "glBlendEquation", "n"},
    {"blendEquationSeparate", "glBlendEquationSeparate", "nn"}, {"blendFunc", "glBlendFunc", "nn"},
    {"blendFuncSeparate", "glBlendFuncSeparate", "nnnn"}, {"bufferData", "glBufferData", "nntn"},
    {"bufferSubData", "glBufferSubData", "nnnt"}, {"checkFramebufferStatus", "glCheckFramebufferStatus", "n"},
    {"clear", "glClear", "n"}, {"clearColor", "glClearColor", "nnnn"}, {"clearDepthf", "glClearDepthf", "n"},
    {"clearStencil", "glClearStencil", "n"}, {"colorMask", "glColorMask", "nnnn"},
    {"_compileShader", "glCompileShader", "n"}, {"compressedTexImage2D", "glCompressedTexImage2D", "nnnnnnnnt"},
    {"compressedTexSubImage2D", "glCompressedTexSubImage2D", "nnnnnnnnnt"},
    {"copyTexImage2D", "glCopyTexImage2D", "nnnnnnnn"}, {"copyTexSubImage2D", "glCopyTexSubImage2D", "nnnnnnnn"},
    {"_createProgram", "glCreateProgram", ""}, {"_createShader", "glCreateShader", "n"},
    {"cullFace", "glCullFace", "n"}, {"_deleteBuffer", "glDeleteBuffers", "n"},
    {"_deleteFramebuffer", "glDeleteFramebuffers", "n"}, {"_deleteProgram", "glDeleteProgram", "n"},
    {"_deleteRenderbuffer", "glDeleteRenderbuffers", "n"}, {"_deleteShader", "glDeleteShader", "n"},
    {"_deleteTexture", "glDeleteTextures", "n"}, {"depthFunc", "glDepthFunc", "n"},
    {"depthMask", "glDepthMask", "n"}, {"depthRangef", "glDepthRangef", "nn"},
    {"detachShader", "glDetachShader", "nn"}, {"disable", "glDisable", "n"},
    {"disableVertexAttribArray", "glDisableVertexAttribArray", "n"}, {"drawArrays", "glDrawArrays", "nnn"},
    {"drawElements", "glDrawElements", "nnnn"}, {"enable", "glEnable", "n"},
    {"enableVertexAttribArray", "glEnableVertexAttribArray", "n"}, {"finish", "glFinish", ""},
    {"flush", "glFlush", ""}, {"framebufferRenderbuffer", "glFramebufferRenderbuffer", "nnnn"},
    {"framebufferTexture2D", "glFramebufferTexture2D", "nnnnn"}, {"frontFace", "glFrontFace", "n"},
    {"_createBuffer", "glGenBuffers", ""}, {"_createFramebuffer", "glGenFramebuffers", "n"},
    {"_createRenderbuffer", "glGenRenderbuffers", "n"}, {"_createTexture", "glGenTextures", ""},
    {"generateMipmap", "glGenerateMipmap", "n"}, {"_getActiveAttrib", "glGetActiveAttrib", "nn"},
    {"_getActiveUniform", "glGetActiveUniform", "nn"}, {"_getAttachedShaders", "glGetAttachedShaders", "n"},
    {"_getAttribLocation", "glGetAttribLocation", "ns"}, {"getError", "glGetError", ""},
    {"_getProgramInfoLog", "glGetProgramInfoLog", "n"}, {"_getProgramParameter", "glGetProgramiv", "nn"},
    {"_getShaderInfoLog", "glGetShaderInfoLog", "n"}, {"_getShaderSource", "glGetShaderSource", "n"},
    {"_getShaderParameter", "glGetShaderiv", "nn"}, {"getTexParameter", "glGetTexParameterfv", "nn"},
    {"_getUniformLocation", "glGetUniformLocation", "ns"}, {"_getUniform", "glGetUniformfv", "nn"},
    {"hint", "glHint", "nn"}, {"isBuffer", "glIsBuffer", "n"}, {"isEnabled", "glIsEnabled", "n"},
    {"isFramebuffer", "glIsFramebuffer", "n"}, {"isProgram", "glIsProgram", "n"},
    {"isRenderbuffer", "glIsRenderbuffer", "n"}, {"isShader", "glIsShader", "n"},
    {"isTexture", "glIsTexture", "n"}, {"lineWidth", "glLineWidth", "n"}, {"_linkProgram", "glLinkProgram", "n"},
    {"pixelStorei", "glPixelStorei", "nn"}, {"polygonOffset", "glPolygonOffset", "nn"},
    {"readPixels", "glReadPixels", "nnnnnnn"}, {"releaseShaderCompiler", "glReleaseShaderCompiler", ""},
    {"renderbufferStorage", "glRenderbufferStorage", "nnnn"}, {"sampleCoverage", "glSampleCoverage", "nn"},
    {"scissor", "glScissor", "nnnn"}, {"_shaderSource", "glShaderSource", "ns"},
    {"stencilFunc", "glStencilFunc", "nnn"}, {"stencilFuncSeparate", "glStencilFuncSeparate", "nnnn"},
    {"stencilMask", "glStencilMask", "n"}, {"stencilMaskSeparate", "glStencilMaskSeparate", "nn"},
    {"stencilOp", "glStencilOp", "nnn"}, {"stencilOpSeparate", "glStencilOpSeparate", "nnnn"},
    {"_texImage2D", "glTexImage2D", "nnnnnnnnnt"}, {"texParameterf", "glTexParameterf", "nnn"},
    {"texParameteri", "glTexParameteri", "nnn"}, {"_texSubImage2D", "glTexSubImage2D", "nnnnnnnnn"},
    {"uniform1f", "glUniform1f", "nn"}, {"uniform1fv", "glUniform1fv", "nnnt"},
    {"uniform1i", "glUniform1i", "nn"}, {"uniform1iv", "glUniform1iv", "nnnt"},
    {"uniform2f", "glUniform2f", "nnn"}, {"uniform2fv", "glUniform2fv", "nnnt"},
    {"uniform2i", "glUniform2i", "nnn"}, {"uniform2iv", "glUniform2iv", "nnnt"},
    {"uniform3f", "glUniform3f", "nnnn"}, {"uniform3fv", "glUniform3fv", "nnnt"},
    {"uniform3i", "glUniform3i", "nnnn"}, {"uniform3iv", "glUniform3iv", "nnnt"},
    {"uniform4f", "glUniform4f", "nnnnn"}, {"uniform4fv", "glUniform4fv", "nnnt"},
    {"uniform4i", "glUniform4i", "nnnnn"}, {"uniform4iv", "glUniform4iv", "nnnt"},
    {"uniformMatrix2fv", "glUniformMatrix2fv", "nnnt"}, {"uniformMatrix3fv", "glUniformMatrix3fv", "nnnt"},
    {"uniformMatrix4fv", "glUniformMatrix4fv", "nbnt"}, {"_useProgram", "glUseProgram", "n"},
    {"_validateProgram", "glValidateProgram", "n"}, {"vertexAttrib1f", "glVertexAttrib1f", "nn"},
    {"vertexAttrib1fv", "glVertexAttrib1fv", "nnt"}, {"vertexAttrib2f", "glVertexAttrib2f", "nnn"},
    {"vertexAttrib2fv", "glVertexAttrib2fv", "nnt"}, {"vertexAttrib3f", "glVertexAttrib3f", "nnnn"},
    {"vertexAttrib3fv", "glVertexAttrib3fv", "nnt"}, {"vertexAttrib4f", "glVertexAttrib4f", "nnnnn"},
    {"vertexAttrib4fv", "glVertexAttrib4fv", "nnt"}, {"vertexAttribPointer", "glVertexAttribPointer", "nnnbnn"},
    {"viewport", "glViewport", "nnnn"}, {"glEnableVertexAttribs", "glEnableVertexAttribs", "n"},
};

// Builds a call's argument text from kind letters: n gives 1, s gives 'a', b gives true, and any
// other letter gives {}. For "nns" the result is "1, 1, 'a'"; "" gives "".
std::string argList(const std::string& kinds) {
  std::string out;
  for (char k : kinds) {
    if (!out.empty()) out += ", ";
    out += k == 'n' ? "1" : k == 's' ? "'a'" : k == 'b' ? "true" : "{}";
  }
  return out;
}

// A missing, extra or wrong-typed argument raises the entry point's error
// and reaches no GL function.
TEST_F(GLTableTest, EveryFunctionRefusesBadArgumentsWithoutCallingGL) {
  // The list must have 128 entries, and the script's gl table exactly 128 members, all of them
  // functions. Together these mean every function the table exposes is tried below.
  ASSERT_EQ(sizeof(kFunctions) / sizeof(kFunctions[0]), 128u);
  EXPECT_EQ(run("local n = 0 for k, v in pairs(gl) do assert(type(v) == 'function', k) n = n + 1 end "
                "assert(n == 128, n .. ' functions')"),
            "");
  GLCallRecorder calls;
  for (const GLFunction& f : kFunctions) {
    const std::string kinds = f.kinds;
    // Every function gets one extra number; "nn" becomes "1, 1, 1".
    std::vector<std::string> bad{argList(kinds + "n")};  // one too many
    if (!kinds.empty()) {
      // Drops the last kind; "nns" becomes "1, 1".
      bad.push_back(argList(kinds.substr(0, kinds.size() - 1)));  // the last one missing
      // Replaces the first character of the valid list. Every non-empty kinds string starts with
      // 'n', whose literal "1" is one character, so "1, true, 1, {}" becomes "{}, true, 1, {}".
      bad.push_back("{}" + argList(kinds).substr(1));             // a table for the first number
    }
    // For the first string and the first boolean, if present, a table takes their place; "nns"
    // gives "1, 1, {}".
    for (char k : {'s', 'b'})
      if (kinds.find(k) != std::string::npos) {
        std::string wrong = kinds;
        wrong[kinds.find(k)] = 't';
        bad.push_back(argList(wrong));
      }
    // Numbers give 1 and booleans give true, so the first 'a' literal is always the first string
    // argument; it is replaced with nil.
    if (kinds.find('s') != std::string::npos) {  // a nil name or source
      std::string args = argList(kinds);
      args.replace(args.find("'a'"), 3, "nil");
      bad.push_back(args);
    }
    for (const std::string& args : bad) {
      calls.clear();
      // With no arguments the text is just the function; otherwise it is "gl.name, args", the form
      // errorOf takes.
      const std::string err = errorOf("", std::string("gl.") + f.name + (args.empty() ? "" : ", " + args));
      const std::string want = std::string("error in function '") + f.entryPoint + "'.";
      EXPECT_NE(err.find(want), std::string::npos) << f.name << "(" << args << "): " << err;
      // Stricter than expectRefusals: no GL call of any name may be recorded, so every argument
      // check must come before any GL work.
      EXPECT_EQ(calls.total(), 0) << f.name << "(" << args << ")";
    }
  }
}

// Calls whose counts, sizes or state cannot back what GL would read or
// write raise the entry point's error before that GL call; the cases beside
// them show the same call passing.
TEST_F(GLTableTest, CountsBeyondTheGivenDataAreRefused) {
  // Globals the cases share. The texture gets 2 x 2 RGBA storage with no data (count 0 and an
  // empty table), so 2 x 2 sub-image uploads fit. BIG is 64 × 1024 × 1024 = 67108864, a count no
  // empty table can back.
  ASSERT_EQ(run(R"(
    P = makeProgram()
    U4 = gl._getUniformLocation(P, "u_color")
    MVP = gl._getUniformLocation(P, "u_mvp")
    TEX = gl._createTexture()
    gl._bindTexture(K.TEX2D, TEX)
    gl._texImage2D(K.TEX2D, 0, K.RGBA, 2, 2, 0, K.RGBA, K.UBYTE, 0, {})  -- storage only
    ARRAY = gl._createBuffer()
    ELEMENTS = gl._createBuffer()
    BIG = 64 * 1024 * 1024
  )"),
            "");
  // Worked sizes: a vec4 call with count 1 needs 4 entries, so length 3 is refused. Count 2 needs
  // 8, so length 4 is refused. Count 1 with length 4 and an empty table passes. A 2 x 2 RGBA byte
  // read or upload needs 16 bytes, so 15 is refused, and an index table of 3 cannot back 6
  // indices. The second alignment case restores alignment 4 before rethrowing with error(e, 0), so
  // its refusal does not leave alignment 8 set for the next case.
  const RefusalCase cases[] = {
      {"gl._createFramebuffer()", "glGenFramebuffers"},
      {"assert(gl._createFramebuffer(0) > 0)", ""},
      {"gl.uniform4fv(U4, 1, 3, {1, 2, 3, 4})", "glUniform4fv"},
      {"gl.uniform4fv(U4, 2, 4, {1, 2, 3, 4})", "glUniform4fv"},
      {"gl.uniform4fv(U4, -1, 4, {})", "glUniform4fv"},
      {"gl.uniform4fv(U4, 1, 4, {})", ""},
      {"gl.uniform1iv(U4, 1, BIG, {})", "glUniform1iv"},
      {"gl.uniformMatrix4fv(MVP, false, 15, {})", "glUniformMatrix4fv"},
      {"gl.uniformMatrix2fv(MVP, 0, 3, {})", "glUniformMatrix2fv"},
      {"gl.vertexAttrib4fv(1, 3, {1, 2, 3})", "glVertexAttrib4fv"},
      {"gl.vertexAttrib4fv(1, 4, {1, 2, 3})", ""},
      {"gl.bufferData(K.ARRAY, -1, {}, K.STATIC)", "glBufferData"},
      {"gl.bufferData(K.ARRAY, BIG, {}, K.STATIC)", "glBufferData"},
      {"gl.readPixels(0, 0, 2, 2, K.RGBA, K.UBYTE, 15)", "glReadPixels"},
      {"gl.readPixels(0, 0, 1, 1, K.RGBA, K.UBYTE, -4)", "glReadPixels"},
      {"gl.readPixels(0, 0, 1, 1, 0x1234, K.UBYTE, 64)", "glReadPixels"},
      {"assert(#gl.readPixels(0, 0, 2, 2, K.RGBA, K.UBYTE, 16) == 16)", ""},
      // 3 x 2 RGB rows aligned to 8: a 16-byte first row and a 9-byte last one
      {"gl.pixelStorei(0x0D05, 8) local ok, e = pcall(gl.readPixels, 0, 0, 3, 2, 0x1907, K.UBYTE, 25) "
       "gl.pixelStorei(0x0D05, 4) assert(ok, e) assert(#e == 25)", ""},
      {"gl.pixelStorei(0x0D05, 8) local ok, e = pcall(gl.readPixels, 0, 0, 3, 2, 0x1907, K.UBYTE, 24) "
       "gl.pixelStorei(0x0D05, 4) error(e, 0)", "glReadPixels"},
      {"gl._texImage2D(K.TEX2D, 0, K.RGBA, 2, 2, 0, K.RGBA, K.UBYTE, 15, {})", "glTexImage2D"},
      {"gl._texImage2D(K.TEX2D, 0, K.RGBA, 2, 2, 0, K.RGBA, K.UBYTE, 16, {})", ""},
      {"gl._texImage2D(K.TEX2D, 0, K.RGBA, 2, 2, 0, K.RGBA, K.UBYTE, -1, {})", "glTexImage2D"},
      {"gl._texSubImage2D(K.TEX2D, 0, 0, 0, 2, 2, K.RGBA, K.UBYTE, 15)", "glTexSubImage2D"},
      {"local t = gl._texSubImage2D(K.TEX2D, 0, 0, 0, 2, 2, K.RGBA, K.UBYTE, 16) "
       "assert(#t == 16 and t[1] == 0 and t[16] == 0)", ""},
      {"gl.compressedTexImage2D(K.TEX2D, 0, 0x8D64, 4, 4, 0, 9, 2, {})", "glCompressedTexImage2D"},
      {"gl.compressedTexSubImage2D(K.TEX2D, 0, 0, 0, 4, 4, 0x8D64, 5, 1, {})", "glCompressedTexSubImage2D"},
      {"gl.vertexAttribPointer(0, 2, K.FLOAT, false, 0, 0)", "glVertexAttribPointer"},
      {"gl._bindBuffer(K.ARRAY, ARRAY) gl.vertexAttribPointer(0, 2, K.FLOAT, false, 0, -8)",
       "glVertexAttribPointer"},
      {"gl._bindBuffer(K.ARRAY, ARRAY) gl.vertexAttribPointer(0, 2, K.FLOAT, false, 0, 0)", ""},
      // an enabled attribute array left on client memory
      {"gl._bindBuffer(K.ARRAY, 0) gl.glEnableVertexAttribs(3) gl.drawArrays(K.TRIANGLES, 0, 3)", "glDrawArrays"},
      {"gl.glEnableVertexAttribs(0) gl.drawArrays(K.POINTS, 0, 1)", ""},
      {"gl._bindBuffer(K.ELEMENTS, 0) gl.drawElements(K.TRIANGLES, 3, K.USHORT, 0)", "glDrawElements"},
      {"gl.drawElements(K.TRIANGLES, 6, K.USHORT, 3, {0, 1, 2})", "glDrawElements"},
      {"gl.drawElements(K.TRIANGLES, 3, K.USHORT, 3, nil)", "glDrawElements"},
      {"gl.drawElements(K.TRIANGLES, 3, K.USHORT, 3, {0, 1, 2})", ""},
      {"gl.drawElements(K.TRIANGLES, 3, 0x1406, 3, {0, 1, 2})", ""},  // other index types draw nothing
      {"gl._bindBuffer(K.ELEMENTS, ELEMENTS) gl.drawElements(K.TRIANGLES, 3, K.USHORT, 3, {0, 1, 2})",
       "glDrawElements"},
      {"gl._bindBuffer(K.ELEMENTS, ELEMENTS) gl.drawElements(K.TRIANGLES, 6, K.USHORT, 0)", ""},
  };
  expectRefusals(cases);
  // The cases leave ARRAY and ELEMENTS bound; this unbinds both targets before the test ends.
  EXPECT_EQ(run("gl._bindBuffer(K.ELEMENTS, 0) gl._bindBuffer(K.ARRAY, 0)"), "");
}

// bufferData(t, 3, {1, 2}, u) uploads 12 bytes, the third float 0.
TEST_F(GLTableTest, BufferDataPacksCountEntries) {
  // Makes a 3-entry upload from a 2-entry table, then calls bufferSubData with {5}; the script
  // must raise nothing.
  ASSERT_EQ(run("B = gl._createBuffer() gl._bindBuffer(K.ARRAY, B) gl.bufferData(K.ARRAY, 3, {1, 2}, K.STATIC) "
                "gl.bufferSubData(K.ARRAY, 1, 1, {5})"),
            "");
  GLint size = 0;
  glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
  // Three 4-byte floats make 12 bytes, so the count, not the table's length, sizes the upload.
  EXPECT_EQ(size, 12);
  // the floats as vertex positions: a point at (1, 5) in clip space lies
  // outside, so read them back through a uniform of the same packing
  EXPECT_EQ(run(R"(
    local p = makeProgram()
    local l = gl._getUniformLocation(p, "u_v")
    local saved = unpack
    unpack = function() error("the script's unpack") end  -- tables are read without it
    gl.uniform3fv(l, 1, 3, {1, 2})
    unpack = saved
    local v = gl._getUniform(p, l)
    assert(v[1] == 1 and v[2] == 2 and v[3] == 0)
  )"),
            "");
  // Unbinds the buffer the script left bound to GL_ARRAY_BUFFER.
  glBindBuffer(GL_ARRAY_BUFFER, 0);
}

// A uniform array takes what fits from the given location to its end; the
// count still has to be backed by the given length.
TEST_F(GLTableTest, UniformArraysTakeWhatTheArrayHolds) {
  // u_a holds 3 vec4 elements, 12 floats. Starting from u_a, count 10 and length 40 take only the
  // first 12 of 1..40, so u_a[2] reads 9..12. Starting from u_a[1], only elements 1 and 2 remain;
  // they take 21..28 and leave u_a[0] at 1..4. Length 39 is refused because count 10 needs 40,
  // even though only 12 entries would be used. In u_b, element 70 starts at entry 70 × 4 + 1 =
  // 281.
  EXPECT_EQ(run(R"(
    local function shader(kind, src)
      local s = gl._createShader(kind) gl._shaderSource(s, src) gl._compileShader(s) return s
    end
    local p = gl._createProgram()
    gl._attachShader(p, shader(K.VS, "uniform vec4 u_a[3]; void main() { gl_Position = u_a[0] + u_a[1] + u_a[2]; }"))
    gl._attachShader(p, shader(K.FS, "void main() { gl_FragColor = vec4(1.0); }"))
    gl._linkProgram(p)
    gl._useProgram(p)
    local loc = function(n) return gl._getUniformLocation(p, n) end
    local function same(t, want, what)
      for i = 1, #want do assert(t[i] == want[i], what .. " " .. i .. ": " .. tostring(t[i])) end
    end
    local values = {}
    for i = 1, 40 do values[i] = i end
    gl.uniform4fv(loc("u_a"), 10, 40, values)
    same(gl._getUniform(p, loc("u_a[2]")), {9, 10, 11, 12}, "last element")
    gl.uniform4fv(loc("u_a[1]"), 5, 20, {21, 22, 23, 24, 25, 26, 27, 28})
    same(gl._getUniform(p, loc("u_a[0]")), {1, 2, 3, 4}, "before the location")
    same(gl._getUniform(p, loc("u_a[1]")), {21, 22, 23, 24}, "at the location")
    same(gl._getUniform(p, loc("u_a[2]")), {25, 26, 27, 28}, "after it")
    local ok, e = pcall(gl.uniform4fv, loc("u_a"), 10, 39, values)
    assert(not ok and e:find("error in function 'glUniform4fv'.", 1, true), tostring(e))

    -- an array of 400 entries, read in more than one batch
    local big = gl._createProgram()
    gl._attachShader(big, shader(K.VS, "uniform vec4 u_b[100]; void main() { gl_Position = u_b[99] + u_b[70]; }"))
    gl._attachShader(big, shader(K.FS, "void main() { gl_FragColor = vec4(1.0); }"))
    gl._linkProgram(big)
    gl._useProgram(big)
    local many = {}
    for i = 1, 400 do many[i] = i end
    gl.uniform4fv(gl._getUniformLocation(big, "u_b"), 100, 400, many)
    same(gl._getUniform(big, gl._getUniformLocation(big, "u_b[70]")), {281, 282, 283, 284}, "second batch")
    same(gl._getUniform(big, gl._getUniformLocation(big, "u_b[99]")), {397, 398, 399, 400}, "last")
  )"),
            "");
}

// State the script changes is forgotten by the engine's cache: the next
// engine call binds again.
TEST_F(GLTableTest, StateCacheLearnsOfScriptCalls) {
  ASSERT_EQ(run("P = makeProgram() T = gl._createTexture() gl._useProgram(0)"), "");
  GLint program = 0;
  // run yields "" even when there is a return value, so this only confirms P is there. The values
  // themselves are read through the Lua API below.
  ASSERT_EQ(run("return P"), "");
  // Pushes P and T, leaving P at stack index -2 and T at -1.
  luaL_dostring(L, "return P, T");
  const auto scriptProgram = static_cast<uint32_t>(lua_tonumber(L, -2));
  const auto scriptTexture = static_cast<uint32_t>(lua_tonumber(L, -1));
  // Empties the stack the read left behind.
  lua_settop(L, 0);
  // These engine calls go through its cache, which now records the script's program, texture and
  // attribute mask 1 as current.
  GL::useProgram(scriptProgram);
  GL::bindTexture2D(scriptTexture);
  GL::enableVertexAttribs(1);
  // The script then changes each of these behind the engine: it unbinds the program and texture,
  // enables attribute 2 and makes another texture unit active.
  ASSERT_EQ(run("gl._useProgram(0) gl._bindTexture(K.TEX2D, 0) gl.enableVertexAttribArray(2) "
                "gl.activeTexture(0x84C1)"),
            "");
  // Recording starts only here, so only the engine's repeated calls are counted.
  GLCallRecorder calls;
  GL::useProgram(scriptProgram);
  GL::bindTexture2D(scriptTexture);
  GL::enableVertexAttribs(1);
  // Each repeated engine call reaches GL once, so the cache did not skip them on the strength of
  // what it recorded before the script's calls.
  EXPECT_EQ(calls.count("glUseProgram"), 1);
  EXPECT_EQ(calls.count("glBindTexture"), 1);
  EXPECT_EQ(calls.count("glActiveTexture"), 1);
  EXPECT_EQ(calls.count("glDisableVertexAttribArray"), 15);  // every bit set again
  // GL itself confirms the engine's calls took effect: the script's program is current again, and
  // attribute 2, which the script enabled, is off.
  glGetIntegerv(GL_CURRENT_PROGRAM, &program);
  EXPECT_EQ(static_cast<uint32_t>(program), scriptProgram);
  GLint enabled = 1;
  glGetVertexAttribiv(2, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
  EXPECT_EQ(enabled, 0);
}

// Script calls that may change a texture's texels clear its opaque mark:
// an upload into the bound texture, use as a render target, deletion.
TEST_F(GLTableTest, ScriptTexelWritesClearTheOpaqueMark) {
  // Makes three textures; only T1 is bound and given 1 x 1 storage, so the sub-image upload below
  // has somewhere to go.
  ASSERT_EQ(run("T1, T2, T3 = gl._createTexture(), gl._createTexture(), gl._createTexture() "
                "gl._bindTexture(K.TEX2D, T1) gl._texImage2D(K.TEX2D, 0, K.RGBA, 1, 1, 0, K.RGBA, K.UBYTE, 0, {})"),
            "");
  // The three names sit at stack indices -3, -2 and -1, read as i - 3 for i = 0 to 2.
  luaL_dostring(L, "return T1, T2, T3");
  uint32_t names[3];
  for (int i = 0; i < 3; ++i) names[i] = static_cast<uint32_t>(lua_tonumber(L, i - 3));
  lua_settop(L, 0);
  // Marks all three textures opaque through the engine, so each mark found cleared below was
  // cleared by a script call.
  for (uint32_t name : names) GL::setTextureOpaque(name, true);
  // Saves the frame buffer binding that the script's bindFramebuffer replaces.
  GLint framebuffer = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
  // One write per texture: an upload into the bound T1, T2 attached to F as a render target, and
  // T3 deleted.
  ASSERT_EQ(run("gl._bindTexture(K.TEX2D, T1) gl._texSubImage2D(K.TEX2D, 0, 0, 0, 1, 1, K.RGBA, K.UBYTE, 4) "
                "F = gl._createFramebuffer(0) gl._bindFramebuffer(0x8D40, F) "
                "gl.framebufferTexture2D(0x8D40, 0x8CE0, K.TEX2D, T2, 0) gl._deleteTexture(T3)"),
            "");
  // Rebinds the saved frame buffer before F is deleted.
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
  ASSERT_EQ(run("gl._deleteFramebuffer(F) gl._deleteTexture(T1) gl._deleteTexture(T2)"), "");
  // All three marks must now be cleared.
  for (uint32_t name : names) EXPECT_FALSE(GL::isTextureOpaque(name)) << name;
}

// A script's new attachment may widen what its frame buffer's clear covers
// (GL takes buffers of different sizes): the next clear there runs whole
// instead of trusting a clear made while a smaller buffer limited it.
TEST_F(GLTableTest, ScriptAttachmentsEndTheDepthStencilRecord) {
  // Saves the current frame buffer binding so it can be restored once the script is done with F.
  GLint framebuffer = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
  // F gets a 4 x 4 depth buffer and a 4 x 4 colour buffer, then clears depth to 0. With the 2 x 2
  // colour buffer attached instead, it clears depth to 1, which the fixture's own comment says
  // covers only the smaller area. The 4 x 4 buffer is then attached again, and clearAgain repeats
  // the depth-1 clear.
  ASSERT_EQ(run("local FB, RB = 0x8D40, 0x8D41 "
                "local function storage(format, side) local r = gl._createRenderbuffer(0) "
                "  gl._bindRenderbuffer(RB, r) gl.renderbufferStorage(RB, format, side, side) return r end "
                "local wide, narrow, depth = storage(0x8058, 4), storage(0x8058, 2), storage(0x88F0, 4) "
                "F = gl._createFramebuffer(0) gl._bindFramebuffer(FB, F) "
                "gl.framebufferRenderbuffer(FB, 0x8D00, RB, depth) "
                "gl.framebufferRenderbuffer(FB, 0x8CE0, RB, wide) "
                "gl.depthMask(1) gl.clearDepthf(0) gl.clear(0x100) "
                "gl.framebufferRenderbuffer(FB, 0x8CE0, RB, narrow) gl.clearDepthf(1) gl.clear(0x100) "
                "gl.framebufferRenderbuffer(FB, 0x8CE0, RB, wide) "
                "function clearAgain() gl.clear(0x100) end"),
            "");
  // The count of clears the engine has skipped so far, taken before clearAgain runs.
  const int before = GL::depthStencilClearsSkipped();
  ASSERT_EQ(run("clearAgain()"), "");
  // The first clear after the re-attachment is not skipped, because the last depth-1 clear covered
  // only 2 x 2 of the 4 x 4 depth buffer.
  EXPECT_EQ(GL::depthStencilClearsSkipped(), before);
  ASSERT_EQ(run("clearAgain()"), "");
  // Repeating the same clear with nothing changed in between is skipped.
  EXPECT_EQ(GL::depthStencilClearsSkipped(), before + 1);  // now it holds 1 everywhere
  // Restores the saved binding before F is deleted.
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
  ASSERT_EQ(run("gl._deleteFramebuffer(F)"), "");
}

// Every DrawPrimitives function draws where it is told (inside a GL node's
// handler, in view coordinates); the list and argument errors.
TEST_F(GLTableTest, DrawPrimitivesDrawAtKnownPixels) {
  // One DrawPrimitives call and a pixel it must turn white.
  struct Case {
    const char* call;
    int x, y;
  };
  // Expected pixels follow from the arguments. A circle of radius 10 at 32 passes (42, 32). The
  // expected x of 52 with the extra 2, 1 arguments equals 32 + 10 × 2. The solid circle of radius
  // 8 with 3 is expected at 52, inside 32 + 8 × 3 = 56.
  const Case cases[] = {
      {"D.setPointSize(4) D.drawPoint({x = 32, y = 32})", 32, 32},
      {"D.setPointSize(4) D.drawPoints({{x = 10, y = 10}, {x = 32, y = 32}}, 2)", 32, 32},
      {"D.drawLine({x = 0, y = 32.5}, {x = 64, y = 32.5})", 20, 32},
      {"D.drawRect({x = 10.5, y = 10.5}, {x = 50.5, y = 50.5})", 10, 30},
      {"D.drawSolidRect({x = 20, y = 20}, {x = 40, y = 40}, {r = 1, g = 1, b = 1, a = 1})", 30, 30},
      {"D.drawPoly({{x = 10.5, y = 10.5}, {x = 50.5, y = 10.5}, {x = 50.5, y = 50.5}}, 3, true)", 30, 10},
      {"D.drawSolidPoly({{x = 20, y = 20}, {x = 44, y = 20}, {x = 32, y = 44}}, 3, {r = 1, g = 1, b = 1, a = 1})",
       32, 28},
      {"D.drawCircle({x = 32, y = 32}, 10, 0, 32, false)", 42, 32},
      {"D.drawCircle({x = 32, y = 32}, 10, 0, 32, true, 2, 1)", 52, 32},
      {"D.drawSolidCircle({x = 32, y = 32}, 8, 0, 32)", 32, 32},
      {"D.drawSolidCircle({x = 32, y = 32}, 8, 0, 32, 3)", 52, 32},
      {"D.drawQuadBezier({x = 0, y = 32.5}, {x = 32, y = 32.5}, {x = 64, y = 32.5}, 16)", 30, 32},
      {"D.drawCubicBezier({x = 0, y = 32.5}, {x = 20, y = 32.5}, {x = 40, y = 32.5}, {x = 64, y = 32.5}, 16)", 30,
       32},
      {"D.drawCatmullRom({{x = 0, y = 32.5}, {x = 32, y = 32.5}, {x = 64, y = 32.5}}, 16)", 30, 32},
      {"D.drawCardinalSpline({{x = 0, y = 32.5}, {x = 32, y = 32.5}, {x = 64, y = 32.5}}, 0.5, 16)", 30, 32},
  };
  // Each case gets a fresh scene with one GL node. Its handler resets the colour to white and the
  // point size to 1 before the call, so a size of 4 set in an earlier case is not left in place.
  for (const Case& c : cases) {
    showNodes(std::string(R"(
      D = kt.DrawPrimitives
      local node = kt.GLNode:create()
      node:registerScriptDrawHandler(function()
        D.drawColor4B(255, 255, 255, 255)
        D.setPointSize(1)
        )") + c.call + R"(
      end)
      return {node}
    )");
    bool drawn = false;  // lines may fall on either side of a pixel edge
    // Any of the nine pixels around the target may be the white one, within a tolerance of 8.
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy) drawn = drawn || pixelIs(c.x + dx, c.y + dy, kWhite, 8);
    EXPECT_TRUE(drawn) << c.call;
    // A corner pixel that no case draws over must stay black, so a call cannot pass by filling the
    // whole view.
    EXPECT_TRUE(pixelIs(2, 60, kBlack, 8)) << c.call;
  }
  // The colour set from the script is the one DrawPrimitives::getDrawColor returns to C++.
  EXPECT_EQ(run("kt.DrawPrimitives.drawColor4F(0.5, 0.25, 1, 1)"), "");
  EXPECT_FLOAT_EQ(DrawPrimitives::getDrawColor().g, 0.25f);

  // Bad calls, each with the entry point its error must name; errorOf calls the function with the
  // arguments that follow it. The last case must pass: it has count 0 and a list whose every read
  // raises, so a count of 0 must read no entry.
  const struct {
    const char* args;
    const char* error;  // "" when the call must pass without reading the list
  } errors[] = {
      {"D.drawPoly, {{x = 1, y = 1}, 5}, 2, true", "ktDrawPoly"},
      {"D.drawPoly, {{x = 1, y = 1}}, 2, false", "ktDrawPoly"},  // more than the list holds
      {"D.drawPoly, {}, 1", "ktDrawPoly"},
      {"D.drawSolidPoly, {{x = 1, y = 1}}, 1, 5", "drawSolidPoly"},
      {"D.drawPoints, {{x = 1, y = 1}}", "drawPoints"},
      {"D.drawPoint, 1", "drawPoint"},
      {"D.drawCircle, {x = 1, y = 1}, 1, 0, 8, false, nil", "drawCircle"},
      {"D.drawColor4B, 1, 2, 3", "drawColor4B"},
      {"D.drawPoints, setmetatable({}, {__index = function() error('read') end}), 0", ""},
  };
  // Each case's set-up binds D before the call is made.
  for (const auto& e : errors) {
    const std::string err = errorOf("D = kt.DrawPrimitives", e.args);
    // An empty error text marks a call that must pass.
    if (!*e.error) EXPECT_EQ(err, "no error") << e.args;
    else EXPECT_NE(err.find(std::string("error in function '") + e.error + "'."), std::string::npos) << err;
  }
}

// The class entries and their errors.
TEST_F(GLTableTest, GLNodeEntriesCheckTheirArguments) {
  // Wrong calls on the class entries: an extra argument to create, a number as its self,
  // setShaderProgram with its program missing or with an extra argument, a nil or numeric draw
  // handler, and an extra argument to unregisterScriptDrawHandler.
  const struct {
    const char* args;
    const char* error;
  } cases[] = {
      {"kt.GLNode.create, kt.GLNode, 1", "create"},
      {"kt.GLNode.create, 1", "create"},
      {"n.setShaderProgram, n", "setShaderProgram"},
      {"n.setShaderProgram, n, kt.GLProgram:createWithByteArrays(VS_SRC, FS_SRC), 1", "setShaderProgram"},
      {"n.registerScriptDrawHandler, n, nil", "registerScriptDrawHandler"},
      {"n.registerScriptDrawHandler, n, 5", "registerScriptDrawHandler"},
      {"n.unregisterScriptDrawHandler, n, 1", "unregisterScriptDrawHandler"},
  };
  for (const auto& c : cases) {
    // A fresh node n is made before each case, since the cases' argument lists name n.
    const std::string err = errorOf("n = kt.GLNode:create()", c.args);
    EXPECT_NE(err.find(std::string("error in function '") + c.error + "'."), std::string::npos) << err;
  }
  // The passing path: a new node has the tolua type kt.GLNode and position 0 (getPosition's first
  // value). getGLProgram returns the very program that was set, and a handler can be registered
  // and then unregistered.
  EXPECT_EQ(run(R"(
    local n = kt.GLNode:create()
    assert(tolua.type(n) == "kt.GLNode" and n:getPosition() == 0)
    local p = kt.GLProgram:createWithByteArrays(VS_SRC, FS_SRC)
    n:setShaderProgram(p)
    assert(n:getGLProgram() == p)
    n:registerScriptDrawHandler(function() end)
    n:unregisterScriptDrawHandler()
  )"),
            "");
}

}  // namespace
}  // namespace kite::test
