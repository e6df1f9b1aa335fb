// GL calls issued per frame for a fixed sequence of state changes, through
// the state cache versus straight to GL. Counters: gl_calls per frame.
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/GL.h"
#include "platform/host/GLContext.h"
#include "renderer/GLStateCache.h"
#include "support/GLCallRecorder.h"

namespace {

// The state one draw needs; attribs is a bit mask of vertex attribute arrays 0 to 2.
struct Draw {
  GLuint program;
  GLenum src, dst;
  GLuint texture;
  uint32_t attribs;
};

// A frame of 64 draws in runs of 8 that share program, blend, texture and attributes.
std::vector<Draw> frameOf(GLuint programs[2], GLuint textures[4]) {
  std::vector<Draw> draws;
  for (int i = 0; i < 64; ++i) {
    // Draws come in runs of eight. Across runs the program alternates, the blend is ONE/ZERO on
    // runs 0, 3 and 6, the texture cycles through four, and odd runs use all three attributes. Run
    // 3, for example, gets programs[1], ONE/ZERO, textures[3] and 0b111.
    const int run = i / 8;
    draws.push_back({programs[run % 2], run % 3 ? GLenum(GL_SRC_ALPHA) : GLenum(GL_ONE),
                     run % 3 ? GLenum(GL_ONE_MINUS_SRC_ALPHA) : GLenum(GL_ZERO),
                     textures[run % 4], run % 2 ? 0b111u : 0b011u});
  }
  return draws;
}

// The direct path issues eight calls for every draw, 512 per frame; the cached path leaves it to
// kite::GL to skip state that is unchanged.
void runFrame(const std::vector<Draw>& draws, bool cached) {
  for (const Draw& d : draws) {
    if (cached) {
      kite::GL::useProgram(d.program);
      kite::GL::blendFunc(d.src, d.dst);
      kite::GL::bindTexture2DN(0, d.texture);
      kite::GL::enableVertexAttribs(d.attribs);
    } else {
      glUseProgram(d.program);
      glEnable(GL_BLEND);
      glBlendFunc(d.src, d.dst);
      glActiveTexture(GL_TEXTURE0);
      glBindTexture(GL_TEXTURE_2D, d.texture);
      for (GLuint i = 0; i < 3; ++i) {
        if (d.attribs & (1u << i)) glEnableVertexAttribArray(i);
        else glDisableVertexAttribArray(i);
      }
    }
  }
}

void BM_StateChanges(benchmark::State& state) {
  // The context is created once and shared by both arguments of the benchmark.
  static std::unique_ptr<kite::host::GLContext> context = kite::host::GLContext::createHeadless();
  if (!context) {
    state.SkipWithError("no headless GL context");
    return;
  }
  const bool cached = state.range(0) != 0;
  GLuint programs[2] = {glCreateProgram(), glCreateProgram()};
  GLuint textures[4];
  glGenTextures(4, textures);
  const std::vector<Draw> draws = frameOf(programs, textures);
  // The cache is reset so that it assumes nothing about state left by setup or by the other
  // argument.
  kite::GL::invalidateStateCache();

  kite::test::GLCallRecorder calls;
  int64_t frames = 0;
  for (auto _ : state) {
    runFrame(draws, cached);
    ++frames;
  }
  // The recorder's total is divided by the number of frames run.
  state.counters["gl_calls"] = static_cast<double>(calls.total()) / static_cast<double>(frames);
  glUseProgram(0);
  // glUseProgram(0) bypassed the cache, so the cache is cleared again before the objects are
  // deleted.
  kite::GL::invalidateStateCache();
  glDeleteTextures(4, textures);
  glDeleteProgram(programs[0]);
  glDeleteProgram(programs[1]);
}
BENCHMARK(BM_StateChanges)->Arg(0)->Arg(1)->ArgNames({"cached"});

}  // namespace
