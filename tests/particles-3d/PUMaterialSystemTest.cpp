/*
 * Tests the shared PUMaterialCache: scripts are written into a temporary folder, loaded by file or
 * by folder walk, and the resulting materials are looked up by name and their fields compared with
 * expected values. Because the cache instance is shared by every test, each test uses material
 * names no other test loads, so a material left from an earlier test cannot stand in for the one
 * being checked. Covered are which files a walk picks up, how pass and texture-unit properties
 * land in one record, how scene_blend words become a source and destination factor, that the first
 * material of a name is kept, and inputs that hold no material.
 */
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "particles-3d/PUMaterialSystem.h"
#include "platform/GL.h"
#include "support/ClearPool.h"
#include "support/TempDir.h"

namespace kite {
namespace {

// Wraps passBody in a one-technique, one-pass material; passBody is pasted as is between the pass
// braces, so it must end in a newline. For example, passMaterial("x", "lighting off\n") gives
// "material x\n{\n  technique\n  {\n    pass\n    {\nlighting off\n    }\n  }\n}\n", and an empty
// body gives an empty pass.
std::string passMaterial(const std::string& name, const std::string& passBody) {
  return "material " + name + "\n{\n  technique\n  {\n    pass\n    {\n" + passBody + "    }\n  }\n}\n";
}

// Every ".material" file below the folder is loaded, whatever the case of
// its extension; other files are not; a second walk translates nothing again.
TEST(PUMaterialSystemTest, LoadsFolderTree) {
  test::TempDir dir;
  // The four files test the extension rule: lower case at the top, upper case two folders down, a
  // different extension, and one that only starts with ".material". Only the first two are
  // expected in the cache.
  const std::string top = dir.write("materials/top.material", passMaterial("walk_top", "lighting off\n"));
  dir.write("materials/a/b/DEEP.MATERIAL", passMaterial("walk_deep", ""));
  dir.write("materials/a/notes.txt", passMaterial("walk_txt", ""));
  dir.write("materials/a/plain.materials", passMaterial("walk_plural", ""));
  PUMaterialCache* cache = PUMaterialCache::Instance();
  cache->loadMaterialsFromSearchPaths(dir.path() + "materials");
  ASSERT_NE(cache->getMaterial("walk_top"), nullptr);
  // sourceFile is expected to hold exactly the path write returned, not a path rebuilt from the
  // walk's folder.
  EXPECT_EQ(cache->getMaterial("walk_top")->sourceFile, top);
  EXPECT_NE(cache->getMaterial("walk_deep"), nullptr);
  EXPECT_EQ(cache->getMaterial("walk_txt"), nullptr);
  EXPECT_EQ(cache->getMaterial("walk_plural"), nullptr);

  PUMaterial* loaded = cache->getMaterial("walk_top");
  EXPECT_FALSE(loaded->lightingEnabled);
  // The second walk must leave the same object under the name; a reloaded material would show up
  // as a different pointer.
  cache->loadMaterialsFromSearchPaths(dir.path() + "materials");
  EXPECT_EQ(cache->getMaterial("walk_top"), loaded);
  bool first = true;
  // The flag is passed in as true, and the test expects compile to hand back a result for the
  // already walked file and to clear the flag, which shows the file is not translated anew.
  EXPECT_NE(PUScriptCompiler::Instance()->compile(top, first), nullptr);
  EXPECT_FALSE(first);
  test::clearPool();
}

// mat_defaults shows the field defaults, mat_props sets each property once, mat_later_pass has two
// passes that write into one record plus a pass placed directly in the material, and mat_odd gives
// values of the wrong count or word.
const char* const kPassesScript = R"(material mat_defaults
{
}
material mat_props
{
    technique
    {
        pass
        {
            lighting off
            ambient 0.1 0.2 0.3 0.4
            diffuse 0.5 0.6 0.7 0.8
            emissive 1 0 0 1
            specular 0.1 0.2 0.3
            depth_check off
            depth_write off
            texture_unit
            {
                texture fire.png other.png
                tex_address_mode repeat
            }
        }
    }
}
material mat_later_pass
{
    technique
    {
        pass
        {
            lighting off
            depth_check off
            specular 1 2 3 4 5 6
        }
        pass
        {
            lighting on
            depth_check maybe
            texture_unit
            {
                tex_address_mode mirror
            }
        }
    }
    pass
    {
        lighting off
    }
}
material mat_odd
{
    technique
    {
        pass
        {
            lighting maybe
            ambient 1 2
            specular 1 x 3
            depth_write
            texture_unit
            {
                tex_address_mode wrap
            }
        }
    }
}
)";

// Pass and texture-unit properties, later passes writing the same record.
TEST(PUMaterialSystemTest, PassProperties) {
  test::TempDir dir;
  PUMaterialCache* cache = PUMaterialCache::Instance();
  ASSERT_TRUE(cache->loadMaterials(dir.write("passes.material", kPassesScript)));

  const struct {
    const char* name;
    bool lighting;
    Vec4 ambient;
    Vec4 diffuse;
    Vec4 emissive;
    Vec4 specular;
    float specularPower;
    bool depthCheck;
    bool depthWriting;
    const char* texture;
    unsigned int addressMode;
  } cases[] = {
      {"mat_defaults", true, Vec4(1, 1, 1, 1), Vec4(1, 1, 1, 1), Vec4(0, 0, 0, 0), Vec4(0, 0, 0, 0), 0.0f, true, true,
       "", GL_CLAMP_TO_EDGE},
      {"mat_props", false, Vec4(0.1f, 0.2f, 0.3f, 0.4f), Vec4(0.5f, 0.6f, 0.7f, 0.8f), Vec4(1, 0, 0, 1),
       Vec4(0.1f, 0.2f, 0.3f, 0.0f), 0.0f, false, false, "fire.png", GL_REPEAT},
      // Passes apply in order; a pass directly in the material is not read.
      {"mat_later_pass", true, Vec4(1, 1, 1, 1), Vec4(1, 1, 1, 1), Vec4(0, 0, 0, 0), Vec4(1, 2, 3, 4), 5.0f, false,
       true, "", GL_MIRRORED_REPEAT},
      // Values of the wrong form leave the fields as they were.
      {"mat_odd", true, Vec4(1, 1, 1, 1), Vec4(1, 1, 1, 1), Vec4(0, 0, 0, 0), Vec4(1, 0, 3, 0), 0.0f, true, true, "",
       GL_CLAMP_TO_EDGE},
  };
  for (const auto& c : cases) {
    PUMaterial* material = cache->getMaterial(c.name);
    ASSERT_NE(material, nullptr) << c.name;
    EXPECT_EQ(material->lightingEnabled, c.lighting) << c.name;
    EXPECT_EQ(material->ambient, c.ambient) << c.name;
    EXPECT_EQ(material->diffuse, c.diffuse) << c.name;
    EXPECT_EQ(material->emissive, c.emissive) << c.name;
    EXPECT_EQ(material->specular, c.specular) << c.name;
    EXPECT_EQ(material->specularPower, c.specularPower) << c.name;
    EXPECT_EQ(material->depthCheck, c.depthCheck) << c.name;
    EXPECT_EQ(material->depthWriting, c.depthWriting) << c.name;
    EXPECT_EQ(material->textureName, c.texture) << c.name;
    EXPECT_EQ(material->addressMode, c.addressMode) << c.name;
    // No material in this script sets scene_blend, so every case expects the default ONE and ZERO
    // pair.
    EXPECT_EQ(material->sceneBlend.src, static_cast<uint32_t>(GL_ONE)) << c.name;
    EXPECT_EQ(material->sceneBlend.dst, static_cast<uint32_t>(GL_ZERO)) << c.name;
  }
  test::clearPool();
}

// "scene_blend" with each word and pairs of words.
TEST(PUMaterialSystemTest, SceneBlend) {
  const struct {
    const char* words;
    uint32_t src;
    uint32_t dst;
  } cases[] = {
      {"add", GL_ONE, GL_ONE},
      {"alpha_blend", GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
      {"colour_blend", GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR},
      {"modulate", GL_DST_COLOR, GL_ZERO},
      {"replace", GL_ONE, GL_ZERO},
      {"src_colour", GL_SRC_COLOR, GL_ZERO},
      {"dest_colour", GL_DST_COLOR, GL_ZERO},
      {"other", GL_ONE, GL_ZERO},
      {"src_colour one", GL_SRC_COLOR, GL_ONE},
      {"one one", GL_ONE, GL_ONE},
      {"add zero", GL_ONE, GL_ZERO},
      {"alpha_blend dest_colour", GL_SRC_ALPHA, GL_DST_COLOR},
      {"modulate src_colour", GL_DST_COLOR, GL_SRC_COLOR},
      {"dest_colour other", GL_DST_COLOR, GL_ZERO},
      {"add zero one", GL_ONE, GL_ONE},
  };
  std::string script;
  // All cases go into a single file as blend_0, blend_1 and so on, so one load covers them and the
  // index links each material back to its row.
  for (size_t i = 0; i < std::size(cases); ++i) {
    script += passMaterial("blend_" + std::to_string(i), std::string("scene_blend ") + cases[i].words + "\n");
  }
  test::TempDir dir;
  PUMaterialCache* cache = PUMaterialCache::Instance();
  ASSERT_TRUE(cache->loadMaterials(dir.write("blend.material", script)));
  for (size_t i = 0; i < std::size(cases); ++i) {
    PUMaterial* material = cache->getMaterial("blend_" + std::to_string(i));
    ASSERT_NE(material, nullptr) << cases[i].words;
    EXPECT_EQ(material->sceneBlend.src, cases[i].src) << cases[i].words;
    EXPECT_EQ(material->sceneBlend.dst, cases[i].dst) << cases[i].words;
  }
  test::clearPool();
}

// The first material of a name stays; later files do not replace it.
TEST(PUMaterialSystemTest, FirstOfNameWins) {
  test::TempDir dir;
  PUMaterialCache* cache = PUMaterialCache::Instance();
  // The name must be absent at the start so the loaded material can only come from the two files
  // below.
  EXPECT_EQ(cache->getMaterial("dup_name"), nullptr);
  const std::string first = dir.write("one.material", passMaterial("dup_name", "lighting off\n"));
  const std::string second = dir.write("two.material", passMaterial("dup_name", "lighting on\ndepth_check off\n"));
  EXPECT_TRUE(cache->loadMaterials(first));
  EXPECT_TRUE(cache->loadMaterials(second));
  PUMaterial* material = cache->getMaterial("dup_name");
  ASSERT_NE(material, nullptr);
  EXPECT_EQ(material->sourceFile, first);
  // The second file's "lighting on" and "depth_check off" must not leak into the kept material.
  EXPECT_FALSE(material->lightingEnabled);
  EXPECT_TRUE(material->depthCheck);

  // A separate cache instance, so adding by hand does not touch the shared one.
  PUMaterialCache own;
  auto* extra = new PUMaterial();
  extra->materialName = "own";
  EXPECT_TRUE(own.addMaterial(extra));
  EXPECT_FALSE(own.addMaterial(extra));
  // A count of 2 is the test's own reference from new plus one reference taken by the accepted
  // add; the rejected duplicate takes none.
  EXPECT_EQ(extra->getReferenceCount(), 2u);
  // Drops the test's reference; the cache's reference keeps the material alive for the lookup
  // below.
  extra->release();
  EXPECT_EQ(own.getMaterial("own"), extra);
  test::clearPool();
}

// Files without materials leave the cache alone; top-level statements and words are no materials.
TEST(PUMaterialSystemTest, NothingToLoad) {
  test::TempDir dir;
  PUMaterialCache* cache = PUMaterialCache::Instance();
  // A missing file and a file with only a comment both return false.
  EXPECT_FALSE(cache->loadMaterials(dir.path() + "absent.material"));
  EXPECT_FALSE(cache->loadMaterials(dir.write("empty.material", "// none\n")));
  // Statements outside any material still make the load succeed, yet they add no material, not
  // even one under an empty name or named after the stray word.
  EXPECT_TRUE(cache->loadMaterials(dir.write("stray.material", "set $x 1\nstray_word\nstray_prop 1 2\n")));
  EXPECT_EQ(cache->getMaterial(""), nullptr);
  EXPECT_EQ(cache->getMaterial("stray_word"), nullptr);
  EXPECT_EQ(cache->getMaterial("never_loaded"), nullptr);
  // A walk over a folder that does not exist is expected to return without failing.
  cache->loadMaterialsFromSearchPaths(dir.path() + "no_such_folder");
  test::clearPool();
}

}  // namespace
}  // namespace kite
