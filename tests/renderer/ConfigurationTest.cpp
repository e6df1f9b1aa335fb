/*
 * Checks the renderer's Configuration singleton: a fresh instance lists only build facts in its
 * info text and gives defaults for GL facts, while setGLInfo fills in the GL facts and derives
 * capability flags from the extension string. TearDown destroys the singleton so every test begins
 * with a new instance.
 */
#include <gtest/gtest.h>

#include "renderer/Configuration.h"

using namespace kite;

namespace {

class ConfigurationTest : public ::testing::Test {
 protected:
  // Without this, GL info set by one test would still be in the singleton when the next test calls
  // getInstance.
  void TearDown() override { Configuration::destroyInstance(); }
};

// A fresh instance knows only the build facts; GL facts read as their defaults.
TEST_F(ConfigurationTest, FreshInstance) {
  // Destroyed at the start too, so the instance checked here is new whatever ran before it in this
  // process.
  Configuration::destroyInstance();
  Configuration* conf = Configuration::getInstance();
  std::string info = conf->getInfo();
  for (const char* key : {"kite.x.version", "kite.x.compiled_with_profiler",
                          "kite.x.compiled_with_gl_state_cache", "kite.x.build_type"}) {
    EXPECT_NE(info.find(key), std::string::npos) << key;
  }
  // Exactly four tabs, matching the four build keys found above, so no gl.* entry is in the info
  // text yet.
  EXPECT_EQ(std::count(info.begin(), info.end(), '\t'), 4);
  EXPECT_EQ(conf->getValue("kite.x.version").asString(), "kite-3.8");
  EXPECT_FALSE(conf->checkForGLExtension("GL_OES_vertex_array_object"));
  EXPECT_EQ(conf->getMaxTextureSize(), 0);
  Value fallback("none");
  // The two-argument getValue hands back the fallback object itself, at the same address, when the
  // key is absent.
  EXPECT_EQ(&conf->getValue("gl.vendor", fallback), &fallback);
  EXPECT_EQ(conf->getMaxSupportDirLightInShader(), 1);
  EXPECT_EQ(conf->getAnimate3DQuality(), Animate3DQuality::QUALITY_LOW);
}

// Capabilities come from substring searches of the extension text.
TEST_F(ConfigurationTest, ExtensionFlags) {
  struct Case {
    const char* extensions;
    bool vao, bgra, pvrtc, etc1Key;
  } cases[] = {
      {"GL_OES_vertex_array_object GL_IMG_texture_format_BGRA8888", true, true, false, false},
      {"GL_APPLE_texture_format_BGRA8888 GL_IMG_texture_compression_pvrtc", false, false, true, false},
      {"GL_OES_compressed_ETC1_RGB8_texture", false, false, false, true},
      {"", false, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.extensions);
    Configuration* conf = Configuration::getInstance();
    // The sixth argument is the texture unit count and the last the sample limit; the null
    // renderer reads back as an empty string at the check below. Each pass overwrites the previous
    // case's values on the same instance.
    conf->setGLInfo("vendor", nullptr, "2.0", c.extensions, 4096, 8, 4);
    EXPECT_EQ(conf->supportsShareableVAO(), c.vao);
    EXPECT_EQ(conf->supportsBGRA8888(), c.bgra);
    EXPECT_EQ(conf->supportsPVRTC(), c.pvrtc);
    EXPECT_EQ(conf->getValue("gl.supports_ETC1").asBool(), c.etc1Key);
    // supportsETC stays false even for the ETC1 case, where only the gl.supports_ETC1 key follows
    // the extension text.
    EXPECT_FALSE(conf->supportsETC());
    EXPECT_TRUE(conf->supportsNPOT());
    EXPECT_EQ(conf->getMaxTextureSize(), 4096);
    EXPECT_EQ(conf->getValue("gl.renderer").asString(), "");
    EXPECT_EQ(conf->getValue("gl.max_samples_allowed").asInt(), 4);
  }
}

}  // namespace
