/*
 * Compiles particle and material scripts into abstract node trees and compares a text dump of each
 * tree with expected text. It also checks that compiled trees are cached per path only when
 * something was produced, that oversized files are refused every time, that nesting is cut off at
 * 128 object levels, that clones are deep, and where words sit in the keyword table. Dumps show
 * one node per line, indented two spaces per level, ending with @ and the source line number.
 */
#include <algorithm>
#include <cstdio>
#include <memory>

#include <gtest/gtest.h>

#include "particles-3d/PUScriptCompiler.h"
#include "ScriptDump.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace kite {
namespace {

const char* const kSystemScript = R"(// fire
system Fire
{
    technique
    {
        visual_particle_quota 10
        emitter Box : Base Other
        {
            emits emitter_particle Flare
            enabled
        }
        affector "Quoted" extra
        {
        }
    }
    lonely
}
)";

// A lone word such as enabled or lonely becomes an atom, and a word followed by others becomes a
// property with the rest as atom children. Quotes are stripped from atom text, and an object with
// no name prints two spaces between its class and the bracket.
const char* const kSystemDump = R"(object system Fire [] @2
  object technique  [] @4
    property visual_particle_quota @6
      atom 10 @6
    object emitter Box [:] @7
      property emits @9
        atom emitter_particle @9
        atom Flare @9
      atom enabled @10
    object affector  [Quoted extra] @12
  atom lonely @16
)";

// Statements get no special treatment; a block without "}" is a property.
const char* const kStatementsScript = R"(import a from b.pu
set $v 1
technique
{
}
open
{
    x 1
)";

const char* const kStatementsDump = R"(property import @1
  atom a @1
  atom b.pu @1
property set @2
  atom $v @2
  atom 1 @2
object technique  [] @3
property open @6
  property { @7
    property x @8
      atom 1 @8
)";

const char* const kMaterialScript = R"(material Fire/Red
{
    technique
    {
        pass
        {
            scene_blend add
            texture_unit
            {
                texture "fire.png"
            }
        }
    }
}
)";

// The same dump shape applies to material scripts; the quoted texture name loses its quotes.
const char* const kMaterialDump = R"(object material Fire/Red [] @1
  object technique  [] @3
    object pass  [] @5
      property scene_blend @7
        atom add @7
      object texture_unit  [] @8
        property texture @10
          atom fire.png @10
)";

// The compiled form of particle and material scripts, source names and parents included.
TEST(PUScriptCompilerTest, CompiledForms) {
  test::TempDir dir;
  const struct {
    const char* name;
    const char* script;
    const char* dump;
  } cases[] = {
      {"scripts/fire.pu", kSystemScript, kSystemDump},
      {"scripts/statements.pu", kStatementsScript, kStatementsDump},
      {"materials/fire.material", kMaterialScript, kMaterialDump},
  };
  for (const auto& c : cases) {
    std::string path;
    // Writes the script under the temp folder, compiles it and returns the full path used, which
    // the dump needs for source names.
    const PUAbstractNodeList* nodes = test::compileScript(dir, c.name, c.script, &path);
    ASSERT_NE(nodes, nullptr) << c.name;
    EXPECT_EQ(test::dumpAbstract(*nodes, path), c.dump) << c.name;
  }
}

// A compiled path comes from the cache, even after its file is gone; a file
// that yields nothing is not cached.
TEST(PUScriptCompilerTest, CachePerPath) {
  test::TempDir dir;
  PUScriptCompiler* compiler = PUScriptCompiler::Instance();
  std::string path = dir.write("once.pu", "system once\n{\n}\n");
  bool first = false;
  // first comes back true when the path was compiled now rather than taken from the cache.
  const PUAbstractNodeList* nodes = compiler->compile(path, first);
  ASSERT_NE(nodes, nullptr);
  EXPECT_TRUE(first);
  std::remove(path.c_str());
  // Same pointer and first false, so the cached tree is returned without reading the removed file.
  EXPECT_EQ(compiler->compile(path, first), nodes);
  EXPECT_FALSE(first);

  const std::string missing = dir.path() + "missing.pu";
  const std::string empty = dir.write("empty.pu", "");
  const std::string comments = dir.write("comments.pu", "// nothing\n\n/* here */\n");
  // A missing file, an empty file and a comments-only file each yield nullptr with first true, so
  // nothing is cached for them.
  for (const std::string& none : {missing, empty, comments}) {
    first = false;
    EXPECT_EQ(compiler->compile(none, first), nullptr) << none;
    EXPECT_TRUE(first) << none;
  }
  dir.write("missing.pu", "late\n");
  // Because missing.pu was not cached, writing it now gives a fresh compile whose only node is the
  // atom late.
  nodes = compiler->compile(missing, first);
  ASSERT_NE(nodes, nullptr);
  EXPECT_TRUE(first);
  EXPECT_EQ(test::dumpAbstract(*nodes, missing), "atom late @1\n");
}

// Files above 4 MiB are refused with a log line, and not cached.
TEST(PUScriptCompilerTest, RefusesLargeFiles) {
  test::TempDir dir;
  std::string text(PUScriptCompiler::MAX_FILE_SIZE + 1, ' ');
  // Apart from its size the text is a valid script, so the refusal can only come from the size.
  text.replace(0, 9, "system a ");
  const std::string path = dir.write("large.pu", text);
  test::LogCapture log;
  // Both attempts log and report first true, so the refusal is not remembered and each call reads
  // the file again.
  for (int i = 0; i < 2; ++i) {
    bool first = false;
    EXPECT_EQ(PUScriptCompiler::Instance()->compile(path, first), nullptr);
    EXPECT_TRUE(first);
  }
  EXPECT_EQ(log.lines().size(), 2u);
  EXPECT_TRUE(log.contains("large.pu"));

  // Exactly MAX_FILE_SIZE bytes compiles, so the limit is inclusive.
  text.resize(PUScriptCompiler::MAX_FILE_SIZE);
  const std::string fits = dir.write("fits.pu", text);
  bool first = false;
  EXPECT_NE(PUScriptCompiler::Instance()->compile(fits, first), nullptr);
}

// depth 2 gives "level 1 { level 2 { deepest 1 } } after 2" on separate lines. Each level is an
// object, deepest sits inside the innermost one, and after sits at top level.
std::string nestedScript(int depth) {
  std::string text;
  for (int i = 0; i < depth; ++i) text += "level " + std::to_string(i + 1) + "\n{\n";
  text += "deepest 1\n";
  for (int i = 0; i < depth; ++i) text += "}\n";
  text += "after 2\n";
  return text;
}

// Object levels nested and the property at the innermost one kept, or the statement dropped.
int nestedLevels(const PUAbstractNodeList& nodes, bool* sawDeepest) {
  int best = 0;
  for (const PUAbstractNode* node : nodes) {
    if (node->kind == ANT_PROPERTY && static_cast<const PUPropertyAbstractNode*>(node)->name == "deepest") {
      *sawDeepest = true;
    }
    if (node->kind == ANT_OBJECT) {
      // Depth counts object nodes only: a property nested in objects adds nothing, and a list
      // holding one object with no object children yields 1.
      best = std::max(best, 1 + nestedLevels(static_cast<const PUObjectAbstractNode*>(node)->children, sawDeepest));
    }
  }
  return best;
}

// 128 object levels compile; a statement nested deeper is dropped with one log line.
TEST(PUScriptCompilerTest, NestingBound) {
  test::TempDir dir;
  const struct {
    int depth;
    int levels;
    bool deepest;
    size_t logLines;
  } cases[] = {
      {128, 128, true, 0},
      {129, 128, false, 1},
      {20000, 128, false, 1},
  };
  for (const auto& c : cases) {
    test::LogCapture log;
    const PUAbstractNodeList* nodes =
        test::compileScript(dir, "nested" + std::to_string(c.depth) + ".pu", nestedScript(c.depth));
    ASSERT_NE(nodes, nullptr);
    bool deepest = false;
    EXPECT_EQ(nestedLevels(*nodes, &deepest), c.levels) << c.depth;
    EXPECT_EQ(deepest, c.deepest) << c.depth;
    EXPECT_EQ(log.lines().size(), c.logLines) << c.depth;
    // The statement after the nest survives.
    ASSERT_EQ(nodes->size(), 2u) << c.depth;
    EXPECT_EQ(nodes->back()->getValue(), "after");
    std::unique_ptr<PUAbstractNode> copy(nodes->front()->clone());
    bool copied = false;
    // Cloning the outermost object reproduces all kept levels.
    EXPECT_EQ(nestedLevels({copy.get()}, &copied), c.levels);
  }
}

// A clone is deep: same strings and context, children hung under the copy.
TEST(PUScriptCompilerTest, CloneIsDeep) {
  test::TempDir dir;
  std::string path;
  const PUAbstractNodeList* nodes = test::compileScript(dir, "clone.pu", kSystemScript, &path);
  ASSERT_NE(nodes, nullptr);
  auto* system = static_cast<PUObjectAbstractNode*>(nodes->front());
  auto* technique = static_cast<PUObjectAbstractNode*>(system->children.front());
  std::unique_ptr<PUAbstractNode> copy(technique->clone());
  auto* object = static_cast<PUObjectAbstractNode*>(copy.get());
  // The copy keeps the original's parent pointer rather than having none.
  EXPECT_EQ(object->parent, system);
  EXPECT_EQ(object->className, "technique");
  EXPECT_EQ(object->lineNumber, 4u);
  // Children are new nodes, yet their dump matches the original's node for node.
  EXPECT_NE(object->children.front(), technique->children.front());
  std::string original;
  test::dumpAbstractInto(technique->children, technique, path, 0, &original);
  std::string cloned;
  test::dumpAbstractInto(object->children, object, path, 0, &cloned);
  EXPECT_EQ(cloned, original);
}

// Keyword slots: "point" twice, the last word at 422, empty slots after it.
TEST(PUScriptCompilerTest, KeywordTable) {
  EXPECT_EQ(token[0], "group_mask");
  // The same word, point, occupies two slots, 40 and 245, so looking a word up by text does not
  // give one unique index.
  EXPECT_EQ(token[40], "point");
  EXPECT_EQ(token[245], "point");
  EXPECT_EQ(token[TOKEN_SYSTEM], "system");
  EXPECT_EQ(token[TOKEN_DYN_CURVED_SPLINE], "dyn_curved_spline");
  EXPECT_EQ(token[379], "Box");
  EXPECT_EQ(token[422], "scene_node_position");
  for (int i = 0; i < 423; ++i) EXPECT_FALSE(token[i].empty()) << i;
  // Slots 0 to 422 all hold words, and every slot from 423 up to PU_TOKEN_COUNT is empty.
  for (int i = 423; i < PU_TOKEN_COUNT; ++i) EXPECT_TRUE(token[i].empty()) << i;
}

}  // namespace
}  // namespace kite
