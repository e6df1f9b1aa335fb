// A 10,000-character TrueType label: laying it out (with its quads), drawing
// it, and building a new glyph atlas for its characters. Counts the glyphs
// loaded through FreeType per iteration: a warm atlas must load none. Beside
// it, a short score label changed, as a TrueType and as a system-font label.
#include <benchmark/benchmark.h>

#include <dlfcn.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <atomic>
#include <memory>
#include <string>

#include "app/Director.h"
#include "foundation/AutoreleasePool.h"
#include "foundation/StringUtils.h"
#include "platform/GL.h"
#include "platform/GLDraw.h"
#include "platform/host/GLContext.h"
#include "platform/host/SystemFont.h"
#include "renderer/Configuration.h"
#include "renderer/Renderer.h"
#include "text/FontAtlas.h"
#include "text/FontFreeType.h"
#include "text/Label.h"

namespace {

std::atomic<long> g_glyphLoads{0};

}  // namespace

// Every glyph the engine loads passes here on its way to FreeType.
extern "C" FT_Error FT_Load_Char(FT_Face face, FT_ULong charCode, FT_Int32 loadFlags) {
  using LoadChar = FT_Error (*)(FT_Face, FT_ULong, FT_Int32);
  static const auto real = reinterpret_cast<LoadChar>(dlsym(RTLD_NEXT, "FT_Load_Char"));
  g_glyphLoads.fetch_add(1, std::memory_order_relaxed);
  return real ? real(face, charCode, loadFlags) : FT_Err_Invalid_Argument;
}

namespace {

using namespace kite;

constexpr int kFontSize = 16;
constexpr int kTargetWidth = 1024;
constexpr int kTargetHeight = 512;

const std::string& fontFile() {
  static const std::string path = host::SystemFont::findFontFile("DejaVu Sans");
  return path;
}

// 10,000 characters of Latin, Greek and Cyrillic words with spaces and line
// feeds; `variant` changes one letter so two texts differ.
std::string longText(int variant) {
  static const char* const words[] = {"label",  "layout", "glyph", "atlas", "\xCE\xB1\xCE\xB2\xCE\xB3",
                                      "\xD0\xB4\xD0\xB0", "Kite", "WAVE", "quartz,", "jumps."};
  std::u16string text;
  int word = 0;
  while (text.size() < 10000) {
    std::u16string chunk;
    StringUtils::UTF8ToUTF16(words[word % 10], chunk);
    text += chunk;
    text += (++word % 12 == 0) ? u'\n' : u' ';
  }
  text.resize(10000);
  text[0] = variant ? u'X' : u'Y';
  std::string utf8;
  StringUtils::UTF16ToUTF8(text, utf8);
  return utf8;
}

bool ready(benchmark::State& state) {
  static std::unique_ptr<host::GLContext> context = host::GLContext::createHeadless();
  if (!context || !context->makeCurrent()) {
    state.SkipWithError("no headless GL context");
    return false;
  }
  if (fontFile().empty()) {
    state.SkipWithError("no DejaVu Sans (fonts-dejavu-core)");
    return false;
  }
  static bool once = [] {
    Configuration::getInstance()->gatherGPUInfo();
    // A 1024 x 512 target with a matching projection, so the label's glyphs
    // are really rasterised.
    GLuint framebuffer = 0, color = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glGenRenderbuffers(1, &color);
    glBindRenderbuffer(GL_RENDERBUFFER, color);
    GL::renderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, kTargetWidth, kTargetHeight);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    glViewport(0, 0, kTargetWidth, kTargetHeight);
    Director* director = Director::getInstance();
    Mat4 projection;
    Mat4::createOrthographicOffCenter(0, kTargetWidth, 0, kTargetHeight, -1024, 1024, &projection);
    director->loadMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION, projection);
    director->loadIdentityMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    director->getRenderer()->initGLView();
    return true;
  }();
  return once;
}

// A warm label: its atlas already holds every glyph of both texts.
Label* warmLabel() {
  Label* label = Label::createWithTTF(longText(0), fontFile(), kFontSize, Size(900, 0));
  label->retain();
  label->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
  label->getContentSize();
  label->setString(longText(1));
  label->getContentSize();
  return label;
}

void BM_LabelLayout10k(benchmark::State& state) {
  if (!ready(state)) return;
  Label* label = warmLabel();
  const std::string texts[2] = {longText(0), longText(1)};
  const long loadsBefore = g_glyphLoads.load();
  int64_t iterations = 0;
  for (auto _ : state) {
    label->setString(texts[iterations++ & 1]);
    benchmark::DoNotOptimize(label->getContentSize());
  }
  state.counters["glyph_loads_per_layout"] =
      iterations ? static_cast<double>(g_glyphLoads.load() - loadsBefore) / static_cast<double>(iterations) : 0.0;
  state.counters["lines"] = label->getStringNumLines();
  state.SetItemsProcessed(iterations * 10000);
  label->release();
}
BENCHMARK(BM_LabelLayout10k)->Unit(benchmark::kMillisecond);

void BM_LabelDraw10k(benchmark::State& state) {
  if (!ready(state)) return;
  Label* label = warmLabel();
  Renderer* renderer = Director::getInstance()->getRenderer();
  const long loadsBefore = g_glyphLoads.load();
  for (auto _ : state) {
    renderer->clearDrawStats();
    label->visit(renderer, Mat4::IDENTITY, Node::FLAGS_TRANSFORM_DIRTY);
    renderer->render();
    glFinish();
  }
  state.counters["draw_calls"] = static_cast<double>(renderer->getDrawnBatches());
  state.counters["glyph_loads"] = static_cast<double>(g_glyphLoads.load() - loadsBefore);
  label->release();
}
BENCHMARK(BM_LabelDraw10k)->Unit(benchmark::kMillisecond);

void BM_NewAtlasFor10k(benchmark::State& state) {
  if (!ready(state)) return;
  std::u16string text;
  StringUtils::UTF8ToUTF16(longText(0), text);
  long loads = 0;
  int64_t iterations = 0;
  size_t pages = 0;
  for (auto _ : state) {
    FontFreeType* font = FontFreeType::create(fontFile(), kFontSize, GlyphCollection::DYNAMIC, nullptr);
    const long before = g_glyphLoads.load();
    FontAtlas* atlas = font ? font->createFontAtlas() : nullptr;
    if (!atlas) {
      state.SkipWithError("no atlas");
      return;
    }
    atlas->prepareLetterDefinitions(text);
    // A second pass over the same text is all cache hits.
    atlas->prepareLetterDefinitions(text);
    loads += g_glyphLoads.load() - before;
    pages = atlas->getTextureCount();
    atlas->release();
    ++iterations;
  }
  state.counters["glyph_loads_per_atlas"] =
      iterations ? static_cast<double>(loads) / static_cast<double>(iterations) : 0.0;
  state.counters["pages"] = static_cast<double>(pages);
}
BENCHMARK(BM_NewAtlasFor10k)->Unit(benchmark::kMillisecond);

// A short label's text changed and measured: argument 0 a TrueType label,
// 1 a system-font label (its text drawn into its texture each change), 2
// the same with the font caches dropped before each change (every change
// matches the family and opens the face again). Each iteration ends as a
// frame does, with the autorelease pool cleared.
void BM_ShortLabelChange(benchmark::State& state) {
  if (!ready(state)) return;
  const bool system = state.range(0) >= 1;
  const bool cold = state.range(0) == 2;
  Label* label = system ? Label::createWithSystemFont("Score 0", "DejaVu Sans", kFontSize)
                        : Label::createWithTTF("Score 0", fontFile(), kFontSize);
  label->retain();
  AutoreleasePool* pool = PoolManager::getInstance()->getCurrentPool();
  pool->clear();
  const long loadsBefore = g_glyphLoads.load();
  int64_t iterations = 0;
  for (auto _ : state) {
    if (cold) host::SystemFont::forgetCachedFonts();
    label->setString("Score " + std::to_string(iterations++ % 1000));
    benchmark::DoNotOptimize(label->getContentSize());
    pool->clear();
  }
  state.counters["glyph_loads_per_change"] =
      iterations ? static_cast<double>(g_glyphLoads.load() - loadsBefore) / static_cast<double>(iterations) : 0.0;
  state.SetLabel(!system ? "TrueType" : cold ? "system font, caches dropped" : "system font");
  label->release();
}
BENCHMARK(BM_ShortLabelChange)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// The same change followed by the label drawn into the target, the frame
// finished (glFinish): argument 0 TrueType, 1 system font. What a change
// costs with the draw that shows it, a texture drawn before being updated.
void BM_ShortLabelChangeDrawn(benchmark::State& state) {
  if (!ready(state)) return;
  const bool system = state.range(0) == 1;
  Label* label = system ? Label::createWithSystemFont("Score 0", "DejaVu Sans", kFontSize)
                        : Label::createWithTTF("Score 0", fontFile(), kFontSize);
  label->retain();
  label->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
  Renderer* renderer = Director::getInstance()->getRenderer();
  AutoreleasePool* pool = PoolManager::getInstance()->getCurrentPool();
  pool->clear();
  int64_t iterations = 0;
  for (auto _ : state) {
    label->setString("Score " + std::to_string(iterations++ % 1000));
    label->visit(renderer, Mat4::IDENTITY, Node::FLAGS_TRANSFORM_DIRTY);
    renderer->render();
    glFinish();
    pool->clear();
  }
  state.SetLabel(system ? "system font" : "TrueType");
  label->release();
}
BENCHMARK(BM_ShortLabelChangeDrawn)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
