/*
 * Runs the armature data reader over XML, JSON and binary documents written to a temporary folder,
 * then checks the records that ArmatureDataManager holds afterwards. Most checks either read
 * single fields or compare text dumps built by the sortedDump helpers, so the three forms can be
 * compared line by line. The manager singleton is destroyed between cases so records and listed
 * paths never carry over. The asynchronous tests drive the reader by calling the scheduler's
 * update(0) once per simulated frame until its pending count falls to zero, then check callbacks,
 * target retain counts and registered records.
 */
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/Director.h"
#include "editor-support/studio/ArmatureDataManager.h"
#include "editor-support/studio/ArmatureDatas.h"
#include "editor-support/studio/DataReaderHelper.h"
#include "editor-support/studio/SpriteFrameCacheHelper.h"
#include "editor-support/studio/StudioSheetTest.h"
#include "editor-support/studio/ArmatureFixtures.h"
#include "foundation/Scheduler.h"
#include "nodes/SheetFixtures.h"
#include "nodes/SpriteFrameCache.h"
#include "renderer/TextureCache.h"
#include "support/BinaryJson.h"
#include "support/ClearPool.h"
#include "support/GLTestContext.h"
#include "support/ImageFixtures.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace kitestudio {
namespace {

using kite::test::armature::heroJson;
using kite::test::armature::heroXml;

// Turns a byte buffer into a std::string so binary documents can be written through the same text
// helpers as XML and JSON.
std::string bytes(const kite::test::Bytes& data) { return std::string(data.begin(), data.end()); }
// The binary form of a JSON text, as built by the binaryJson test encoder.
std::string binary(const std::string& json) {
  return bytes(kite::test::binaryJson(json).file(true));
}

std::string f3(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", std::fabs(v) < 5e-4 ? 0.0 : v);
  return text;
}

// Position, z order, skew, scale and whether colour is used. The colour values themselves are not
// part of the text.
std::string pose(const BaseData& d) {
  return "(" + f3(d.x) + "," + f3(d.y) + " z" + std::to_string(d.zOrder) + " k" + f3(d.skewX) +
         "," + f3(d.skewY) + " c" + f3(d.scaleX) + "," + f3(d.scaleY) + (d.useColorInfo ? " rgba" : "") +
         ")";
}

// Dumps each entry as "key:text" on its own line, ordered by key, so the result does not depend on
// the order in which keys() returns them.
template <typename T, typename F>
std::string sortedDump(const kite::Map<std::string, T*>& map, F dump) {
  std::vector<std::string> keys = map.keys();
  std::sort(keys.begin(), keys.end());
  std::string out;
  for (const auto& key : keys) out += key + ":" + dump(map.at(key)) + "\n";
  return out;
}

// The records as text; `rest` includes bone poses, `size` texture sizes.
std::string dumpArmature(ArmatureData* a, bool rest) {
  // One line per bone: its parent, optionally its rest pose, its z order and each display's
  // numeric type and name.
  return a->name + "\n" + sortedDump(a->boneDataByName, [&](BoneData* b) {
           std::string out = b->parentName + (rest ? pose(*b) : "") + " z" + std::to_string(b->zOrder);
           for (DisplayData* d : b->displayDataList) {
             out += " [" + std::to_string(d->displayType) + " " + d->displayName;
             // Only sprite displays have a skin pose, which is why the cast is guarded by the
             // display type.
             if (rest && d->displayType == KT_DISPLAY_SPRITE) {
               out += pose(static_cast<SpriteDisplayData*>(d)->skinData);
             }
             out += "]";
           }
           return out;
         });
}

// Each movement gives its durations, loop flag, scale and easing. Each of its bone tracks gives
// its delay and duration, then one line per frame with index, duration, pose, easing, event name
// and tween flag.
std::string dumpAnimation(AnimationData* a) {
  return a->name + "\n" + sortedDump(a->movementDataByName, [](MovementData* m) {
           std::string out = std::to_string(m->duration) + " " + std::to_string(m->durationTo) +
                             " " + std::to_string(m->durationTween) + (m->loop ? " lp" : "") +
                             " sc" + f3(m->scale) + " e" + std::to_string(m->tweenEasing) + "\n";
           return out + sortedDump(m->movementBoneDataByName, [](MovementBoneData* t) {
                    std::string track = "dl" + f3(t->delay) + " dr" + f3(t->duration);
                    for (FrameData* f : t->frameList) {
                      track += "\n  " + std::to_string(f->frameIndex) + "/" +
                               std::to_string(f->duration) + pose(*f) + " e" +
                               std::to_string(f->tweenEasing) + " " + f->eventName +
                               (f->tweenFrame ? " tw" : "");
                    }
                    return track;
                  });
         });
}

// Name and pivot, then the size only when asked for, then each contour's vertices in stored order.
std::string dumpTexture(TextureData* t, bool size) {
  std::string out = t->name + " p" + f3(t->pivotX) + "," + f3(t->pivotY);
  if (size) out += " s" + f3(t->width) + "," + f3(t->height);
  for (ContourData* c : t->contourDataList) {
    out += " [";
    for (const auto& v : c->vertexList) out += f3(v.x) + "," + f3(v.y) + " ";
    out += "]";
  }
  return out;
}

class DataReaderTest : public testing::Test {
 public:
  void SetUp() override { manager = ArmatureDataManager::getInstance(); }
  // Destroying the singleton drops every record and every listed file path, so the next test
  // starts empty; clearPool then drains the objects released into the autorelease pool.
  void TearDown() override {
    ArmatureDataManager::destroyInstance();
    kite::test::clearPool();
  }
  // Writes and reads a data file; its path.
  std::string read(const std::string& name, const std::string& content) {
    // Goes straight to the reader's addDataFromFile, not through the manager's
    // addArmatureFileInfo.
    const std::string path = dir.write(name, content);
    DataReaderHelper::getInstance()->addDataFromFile(path);
    return path;
  }
  // The frames of Hero's walk track `bone`.
  kite::Vector<FrameData*>& frames(const char* bone = "arm") {
    // An empty vector shared by every miss, so callers can still ask for size(); at(0) on it fails
    // the assertion instead of dereferencing a null track.
    static kite::Vector<FrameData*> none;
    AnimationData* animation = manager->getAnimationData("Hero");
    if (!animation || !animation->getMovement("walk")) return none;
    MovementBoneData* track = animation->getMovement("walk")->getMovementBoneData(bone);
    return track ? track->frameList : none;
  }
  kite::test::TempDir dir;
  ArmatureDataManager* manager = nullptr;
};

// Dispatch by lower-cased extension; a path is read once until it is removed;
// an unknown extension is listed and registers nothing.
TEST_F(DataReaderTest, DispatchAndReadOnce) {
  // The mixed-case extension ".ExportJson" must still be routed to the JSON reader.
  const std::string path = dir.write("Hero.ExportJson", heroJson(1.0));
  manager->addArmatureFileInfo(path);
  ASSERT_NE(manager->getArmatureData("Hero"), nullptr);
  // Removing the records alone leaves the path listed, so the next add reads nothing.
  manager->removeArmatureData("Hero");
  manager->addArmatureFileInfo(path);
  EXPECT_EQ(manager->getArmatureData("Hero"), nullptr);  // listed: not read again
  // Unlisting the path lets the same file be read again.
  manager->removeArmatureFileInfo(path);
  manager->addArmatureFileInfo(path);
  EXPECT_NE(manager->getArmatureData("Hero"), nullptr);

  kite::test::LogCapture log;
  // ".dat" is no known extension: reading it twice registers nothing and logs its name.
  const std::string other = read("Hero.dat", heroJson(1.0));
  // This also removes the records of the first file, so the emptiness check below sees only what
  // the ".dat" reads added.
  manager->removeArmatureFileInfo(path);
  read("Hero.dat", heroJson(1.0));
  EXPECT_TRUE(manager->getArmatureDatas().empty());
  EXPECT_TRUE(log.contains("Hero.dat"));

  // A file that cannot be read logs its name.
  log.clear();
  // A missing file is logged by name and registers nothing.
  manager->addArmatureFileInfo(dir.path() + "absent.xml");
  EXPECT_TRUE(log.contains("absent.xml"));
  EXPECT_TRUE(manager->getArmatureDatas().empty());
}

// The XML form, case by case: each document is read alone and checked.
TEST_F(DataReaderTest, XmlCases) {
  // A skeleton whose armature "Hero" has the single bone "arm", and whose animation "Hero" has the
  // movement "walk" with twE="NaN" and one "arm" track. `rootAttrs` goes into the skeleton tag,
  // `trackAttrs` into the track tag and `frames` into the track body.
  auto frameDoc = [](const std::string& rootAttrs, const std::string& frames,
                     const std::string& trackAttrs = "") {
    return "<skeleton" + rootAttrs +
           "><armatures><armature name=\"Hero\"><b name=\"arm\"/></armature></armatures>"
           "<animations><animation name=\"Hero\"><mov name=\"walk\" twE=\"NaN\">"
           "<b name=\"arm\"" + trackAttrs + ">" + frames + "</b></mov></animation></animations>"
           "</skeleton>";
  };
  struct Case {
    const char* what;
    std::string xml;
    std::function<void(DataReaderTest&)> check;
  };
  const float pi = 3.14159265f;
  const std::vector<Case> cases = {
      {"plain names without version", frameDoc("", "<f x=\"4\" y=\"10\" kite_x=\"9\" kX=\"90\" kY=\"90\"/>"),
       [&](DataReaderTest& t) {
         // Without a version, x is read and kite_x is ignored, and y is negated (10 becomes -10).
         // kX 90 gives π/2 and kY 90 gives -π/2, so angles are turned into radians with the Y
         // skew's sign flipped.
         FrameData* f = t.frames().at(0);
         EXPECT_FLOAT_EQ(f->x, 4);
         EXPECT_FLOAT_EQ(f->y, -10);
         EXPECT_NEAR(f->skewX, pi / 2, 1e-5);
         EXPECT_NEAR(f->skewY, -pi / 2, 1e-5);
       }},
      {"kite_ names from 2.0", frameDoc(" version=\"2.0\"", "<f x=\"4\" kite_x=\"9\" kite_y=\"3\"/>"),
       [](DataReaderTest& t) {
         // From version 2.0, kite_x and kite_y replace x and y, and kite_y 3 still comes out
         // negated as -3.
         EXPECT_FLOAT_EQ(t.frames().at(0)->x, 9);
         EXPECT_FLOAT_EQ(t.frames().at(0)->y, -3);
       }},
      {"twE NaN, 2 and 5",
       frameDoc("", "<f twE=\"NaN\"/><f twE=\"2\"/><f twE=\"5\"/>"),
       [](DataReaderTest& t) {
         // Frame easings "NaN", "2" and "5" come out as 0, 3 and 5; the movement's own "NaN" also
         // comes out as 0.
         EXPECT_EQ(t.frames().at(0)->tweenEasing, 0);
         EXPECT_EQ(t.frames().at(1)->tweenEasing, 3);
         EXPECT_EQ(t.frames().at(2)->tweenEasing, 5);
         EXPECT_EQ(t.manager->getAnimationData("Hero")->getMovement("walk")->tweenEasing, 0);
       }},
      {"colorTransform",
       frameDoc("", "<f><colorTransform aM=\"100\" a=\"0\"/></f><f><colorTransform/></f><f/>"),
       [](DataReaderTest& t) {
         // A colour transform turns colour on. Here aM 100 with a 0 gives alpha 255 and red 100,
         // an empty transform gives alpha 100, and a frame without one keeps colour off with alpha
         // 255.
         FrameData* f = t.frames().at(0);
         EXPECT_TRUE(f->useColorInfo);
         EXPECT_EQ(f->a, 255);
         EXPECT_EQ(f->r, 100);
         EXPECT_EQ(t.frames().at(1)->a, 100);
         EXPECT_FALSE(t.frames().at(2)->useColorInfo);
         EXPECT_EQ(t.frames().at(2)->a, 255);
       }},
      {"frame indices and closing frame",
       frameDoc("", "<f x=\"1\" dr=\"2\"/><f x=\"2\" dr=\"3\"/><f x=\"3\" dr=\"4\" evt=\"e\"/>"),
       [](DataReaderTest& t) {
         // Durations 2, 3 and 4 give indices 0, 2 and 5, and a fourth closing frame is appended at
         // index 9. The closing frame copies the last frame's x but is a separate object with an
         // empty event name, and the track duration is the sum, 9.
         auto& f = t.frames();
         ASSERT_EQ(f.size(), 4u);
         EXPECT_EQ(f.at(0)->frameIndex, 0);
         EXPECT_EQ(f.at(1)->frameIndex, 2);
         EXPECT_EQ(f.at(2)->frameIndex, 5);
         EXPECT_EQ(f.at(3)->frameIndex, 9);
         EXPECT_FLOAT_EQ(f.at(3)->x, 3);
         EXPECT_NE(f.at(3), f.at(2));
         EXPECT_EQ(f.at(3)->eventName, "");
         EXPECT_FLOAT_EQ(t.manager->getAnimationData("Hero")
                             ->getMovement("walk")->getMovementBoneData("arm")->duration, 9);
       }},
      {"rotation unwrapping",
       frameDoc("", "<f kX=\"171.887339\"/><f kX=\"-171.887339\"/>"),
       [](DataReaderTest& t) {
         // The two angles are equal and opposite, but the first one comes out 2π below its value,
         // about -3.2832 against 3.0, while the second stays at -3.0.
         EXPECT_NEAR(t.frames().at(0)->skewX, -3.2832, 1e-3);
         EXPECT_NEAR(t.frames().at(1)->skewX, -3.0, 1e-3);
       }},
      {"delay rule", frameDoc("", "<f/>", " dl=\"1.25\" sc=\"2\""),
       [](DataReaderTest& t) {
         MovementBoneData* track =
             t.manager->getAnimationData("Hero")->getMovement("walk")->getMovementBoneData("arm");
         // dl 1.25 gives a delay of 0.25, and the next case's 0.5 gives -0.5; the track scale sc
         // is read as given.
         EXPECT_FLOAT_EQ(track->delay, 0.25f);
         EXPECT_FLOAT_EQ(track->scale, 2);
       }},
      {"negative delay kept", frameDoc("", "<f/>", " dl=\"0.5\""),
       [](DataReaderTest& t) {
         EXPECT_FLOAT_EQ(t.manager->getAnimationData("Hero")
                             ->getMovement("walk")->getMovementBoneData("arm")->delay, -0.5f);
       }},
      {"parent frames re-express the pose",
       "<skeleton><armatures><armature name=\"Hero\"><b name=\"body\"/><b name=\"arm\" parent=\"body\"/>"
       "</armature></armatures><animations><animation name=\"Hero\"><mov name=\"walk\">"
       "<b name=\"arm\"><f x=\"15\" dr=\"2\"/><f x=\"30\" dr=\"2\"/></b>"
       "<b name=\"body\"><f x=\"10\" dr=\"2\"/><f x=\"20\" dr=\"2\"/></b>"
       "<b name=\"arm\"><f x=\"99\"/></b></mov></animation></animations></skeleton>",
       [](DataReaderTest& t) {
         // Under parent "body", the arm frames at x 15 and 30 are stored as 5 and 10, the body
         // frames at 10 and 20 being subtracted. The body's own frames keep their values, and the
         // second "arm" track with x 99 is ignored.
         ASSERT_EQ(t.frames().size(), 3u);  // the repeated track is skipped
         EXPECT_NEAR(t.frames().at(0)->x, 5, 1e-4);
         EXPECT_NEAR(t.frames().at(1)->x, 10, 1e-4);
         EXPECT_NEAR(t.frames("body").at(0)->x, 10, 1e-4);
       }},
      {"pivots and contours",
       "<skeleton><TextureAtlas><SubTexture name=\"a\" pX=\"10\" pY=\"20\" width=\"40\" height=\"80\">"
       "<con><con_vt x=\"3\" y=\"4\"/></con></SubTexture>"
       "<SubTexture name=\"b\" pX=\"10\" pY=\"20\"/></TextureAtlas></skeleton>",
       [](DataReaderTest& t) {
         TextureData* a = t.manager->getTextureData("a");
         // The pivot is the position over the size, with Y flipped: pX 10 over width 40 gives
         // 0.25, and pY 20 over height 80 gives 1 - 0.25 = 0.75. Contour Y is negated too, so (3,
         // 4) becomes (3, -4).
         EXPECT_FLOAT_EQ(a->pivotX, 0.25f);
         EXPECT_FLOAT_EQ(a->pivotY, 0.75f);
         ASSERT_EQ(a->contourDataList.size(), 1u);
         EXPECT_EQ(a->contourDataList.at(0)->vertexList.at(0), kite::Vec2(3, -4));
         // No size: the pivot stays centred rather than dividing by 0.
         EXPECT_FLOAT_EQ(t.manager->getTextureData("b")->pivotX, 0.5f);
         EXPECT_FLOAT_EQ(t.manager->getTextureData("b")->pivotY, 0.5f);
       }},
      {"displays and bones",
       "<skeleton><armatures><armature name=\"Hero\"><b name=\"arm\" parent=\"body\" z=\"4\">"
       "<d name=\"w\" isArmature=\"1\"/><d name=\"s.png\"/></b></armature></armatures></skeleton>",
       [](DataReaderTest& t) {
         // isArmature="1" makes an armature display and a plain d a sprite display. The parent and
         // z are read, and an armature without a version attribute gets version 0.1.
         BoneData* bone = t.manager->getArmatureData("Hero")->getBoneData("arm");
         EXPECT_EQ(bone->parentName, "body");
         EXPECT_EQ(bone->zOrder, 4);
         EXPECT_EQ(bone->getDisplayData(0)->displayType, KT_DISPLAY_ARMATURE);
         EXPECT_EQ(bone->getDisplayData(1)->displayType, KT_DISPLAY_SPRITE);
         EXPECT_FLOAT_EQ(t.manager->getArmatureData("Hero")->dataVersion, 0.1f);
       }},
  };
  // Each case reads its own file name and then gets a fresh manager, so no case sees another's
  // records or listed paths.
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].what);
    read("case" + std::to_string(i) + ".xml", cases[i].xml);
    cases[i].check(*this);
    ArmatureDataManager::destroyInstance();
    manager = ArmatureDataManager::getInstance();
  }
}

// The JSON form: scale, version-steered reading, booleans, easing params,
// reversed contours, particle paths, byte-order mark, skin skew default.
TEST_F(DataReaderTest, JsonVersionsAndKeys) {
  // A leading byte-order mark must be skipped. The extra text sets content_scale to 0.5, so the
  // positions checked below are scaled values.
  read("v025.json", "\xEF\xBB\xBF" + heroJson(0.25, "\"content_scale\":0.5,"));
  auto& old = frames();
  // At version 0.25, frame indices come from the durations and a closing frame is appended, as in
  // the XML form.
  ASSERT_EQ(old.size(), 4u);  // closing frame below 0.3
  EXPECT_EQ(old.at(1)->frameIndex, 2);
  EXPECT_EQ(old.at(3)->frameIndex, 9);
  EXPECT_FLOAT_EQ(old.at(2)->x, 2.5f);
  BoneData* body = manager->getArmatureData("Hero")->getBoneData("body");
  EXPECT_FLOAT_EQ(body->x, 5);
  EXPECT_FALSE(body->useColorInfo);  // colour only from 1.1
  auto* skin = static_cast<SpriteDisplayData*>(body->getDisplayData(0));
  EXPECT_FLOAT_EQ(skin->skinData.y, 1);
  // A particle display's name is prefixed with the data file's folder.
  EXPECT_EQ(manager->getArmatureData("Hero")->getBoneData("fx")->getDisplayData(0)->displayName,
            dir.path() + "fx/fire.plist");
  ArmatureDataManager::destroyInstance();
  manager = ArmatureDataManager::getInstance();

  // At 0.35 no closing frame is added; the last frame keeps index 5 and duration 1.
  read("v035.json", heroJson(0.35));
  ASSERT_EQ(frames().size(), 3u);
  EXPECT_EQ(frames().at(2)->frameIndex, 5);
  EXPECT_EQ(frames().at(2)->duration, 1);

  // Unwrapping below 1.0 only; colour from 1.1 with a missing "a" at 255.
  const std::string turn =
      "{\"armature_data\":[{\"name\":\"%s\",\"version\":%s,\"bone_data\":[{\"name\":\"b\","
      "\"color\":{\"r\":1}}]}],\"animation_data\":[{\"name\":\"%s\",\"mov_data\":[{\"name\":\"m\","
      "\"lp\":%s,\"mov_bone_data\":[{\"name\":\"b\",\"frame_data\":[{\"kX\":3.0,\"fi\":0,"
      "\"twEP\":[0.1,0.2]},{\"kX\":-3.0,\"fi\":1,\"twEP\":[]}]}]}]}],"
      "\"texture_data\":[{\"name\":\"%s\",\"contour_data\":[{\"vertex\":[{\"x\":1,\"y\":2},"
      "{\"x\":3,\"y\":4}]}]}]}";
  // Each row is formatted into the template with its own name for armature, animation and texture,
  // so the three files never replace each other's records.
  struct Row {
    const char* name;
    const char* version;
    const char* lp;
    float firstSkew;
    bool color;
    bool loop;
  };
  // Below 1.0 the first frame's 3.0 is unwrapped to about -3.2832, while 1.0 and 1.1 keep it. lp 1
  // reads as false, while true and null read as true. Bone colour is read only at 1.1.
  for (const Row& row : {Row{"a", "0.9", "1", -3.2832f, false, false},
                         Row{"b", "1.0", "true", 3.0f, false, true},
                         Row{"c", "1.1", "null", 3.0f, true, true}}) {
    SCOPED_TRACE(row.version);
    char text[1024];
    std::snprintf(text, sizeof text, turn.c_str(), row.name, row.version, row.name, row.lp,
                  row.name);
    read(std::string(row.name) + ".json", text);
    MovementData* m = manager->getAnimationData(row.name)->getMovement("m");
    EXPECT_EQ(m->loop, row.loop);
    auto& f = m->getMovementBoneData("b")->frameList;
    EXPECT_NEAR(f.at(0)->skewX, row.firstSkew, 1e-3);
    // Two easing parameters give a count of 2, and an empty array leaves the parameters null.
    ASSERT_EQ(f.at(0)->easingParamCount, 2);
    EXPECT_FLOAT_EQ(f.at(0)->easingParams[1], 0.2f);
    EXPECT_EQ(f.at(1)->easingParams, nullptr);
    BoneData* bone = manager->getArmatureData(row.name)->getBoneData("b");
    EXPECT_EQ(bone->useColorInfo, row.color);
    // A colour without "a" keeps alpha at 255; red is 1 when colour is read and the default 255
    // otherwise.
    EXPECT_EQ(bone->a, 255);
    EXPECT_EQ(bone->r, row.color ? 1 : 255);
    TextureData* t = manager->getTextureData(row.name);
    EXPECT_FLOAT_EQ(t->pivotX, 0);  // no pX: 0 in this form
    // The contour's vertices are stored in reverse order: (1, 2), (3, 4) becomes (3, 4), (1, 2).
    EXPECT_EQ(t->contourDataList.at(0)->vertexList.at(0), kite::Vec2(3, 4));
    EXPECT_EQ(t->contourDataList.at(0)->vertexList.at(1), kite::Vec2(1, 2));
  }

  // A skin without kX and kY has no skew.
  read("skin.json",
       "{\"armature_data\":[{\"name\":\"S\",\"bone_data\":[{\"name\":\"b\",\"display_data\":"
       "[{\"name\":\"s\",\"skin_data\":[{\"x\":1}]}]}]}]}");
  auto* plain = static_cast<SpriteDisplayData*>(
      manager->getArmatureData("S")->getBoneData("b")->getDisplayData(0));
  // A skin without kX and kY keeps zero skew and unit scale.
  EXPECT_FLOAT_EQ(plain->skinData.skewX, 0);
  EXPECT_FLOAT_EQ(plain->skinData.skewY, 0);
  EXPECT_FLOAT_EQ(plain->skinData.scaleX, 1);
}

// The binary form: keys in order, positional members, "1" booleans, the
// version-0.2 closing frame as a record of its own, short nodes skipped.
TEST_F(DataReaderTest, BinaryOrderAndPositions) {
  kite::test::LogCapture log;
  // The binary reader reads in key order, so content_scale, which comes after armature_data, does
  // not scale this armature. Only the display keyed "displayType" is kept. The second armature,
  // having just two members, registers nothing. Movement loop flags cover the text "0", the text
  // "true", a missing key and the number 1.
  read("late.ksb",
       binary("{\"armature_data\":[{\"s\":\"\",\"version\":0.2,\"name\":\"A\",\"bone_data\":[{"
              "\"name\":\"b\",\"x\":4,\"display_data\":["
              "{\"name\":\"s\",\"type\":0,\"skin_data\":[{}]},"
              "{\"name\":\"s\",\"displayType\":0,\"skin_data\":[{\"x\":2,\"kX\":0.5}]},"
              "{\"name\":\"s\"}]}]},{\"s\":\"\",\"version\":0.2}],"
              "\"animation_data\":[{\"name\":\"A\",\"mov_data\":["
              "{\"name\":\"m0\",\"lp\":\"0\"},{\"name\":\"m1\",\"lp\":\"true\"},{\"name\":\"m2\"},"
              "{\"name\":\"m\",\"lp\":1,\"mov_bone_data\":[{\"name\":\"b\",\"frame_data\":["
              "{\"x\":1,\"dr\":2,\"tweenFrame\":false,\"twEP\":[1,2,3]},{\"x\":2,\"dr\":3,\"fi\":7}]}]}]}],"
              "\"content_scale\":0.5,"
              "\"texture_data\":[{\"name\":\"t\",\"contour_data\":[{\"vertex\":["
              "{\"x\":1,\"y\":2},{\"x\":3},{\"x\":5,\"y\":6}]}]}]}"));
  BoneData* bone = manager->getArmatureData("A")->getBoneData("b");
  ASSERT_NE(bone, nullptr);
  // Bone x stays at 4 because the scale was read only after the bones.
  EXPECT_FLOAT_EQ(bone->x, 4);  // content_scale comes later
  ASSERT_EQ(bone->displayDataList.size(), 1u);
  auto* skin = static_cast<SpriteDisplayData*>(bone->getDisplayData(0));
  EXPECT_FLOAT_EQ(skin->skinData.x, 2);
  EXPECT_FLOAT_EQ(skin->skinData.skewX, 0.5f);
  EXPECT_EQ(manager->getArmatureDatas().size(), 1u);  // the two-member armature is skipped

  AnimationData* a = manager->getAnimationData("A");
  // Only "1" and 1 read as true in this form, so "true" gives false. A missing lp defaults to
  // looping.
  EXPECT_FALSE(a->getMovement("m0")->loop);
  EXPECT_FALSE(a->getMovement("m1")->loop);
  EXPECT_TRUE(a->getMovement("m2")->loop);
  EXPECT_TRUE(a->getMovement("m")->loop);
  auto& f = a->getMovement("m")->getMovementBoneData("b")->frameList;
  ASSERT_EQ(f.size(), 3u);
  // At version 0.2 the indices come from durations 2 and 3, giving 0, 2 and a separate closing
  // frame at 5 that copies x 2.
  EXPECT_EQ(f.at(1)->frameIndex, 2);  // "fi" unread below 0.3
  EXPECT_EQ(f.at(2)->frameIndex, 5);
  EXPECT_NE(f.at(2), f.at(1));
  EXPECT_FLOAT_EQ(f.at(2)->x, 2);
  // An explicit false clears the tween flag, and the frame without the key keeps it set.
  EXPECT_FALSE(f.at(0)->tweenFrame);
  EXPECT_TRUE(f.at(1)->tweenFrame);
  ASSERT_EQ(f.at(0)->easingParamCount, 3);
  // copy() brings along all three easing parameters, so the copy owns values equal to the
  // source's.
  FrameData copy;
  copy.copy(f.at(0));
  ASSERT_EQ(copy.easingParamCount, 3);
  EXPECT_FLOAT_EQ(copy.easingParams[2], 3);

  TextureData* t = manager->getTextureData("t");
  // This texture has no pivot keys and gets 0.5, where the JSON form gives 0.
  EXPECT_FLOAT_EQ(t->pivotX, 0.5f);  // no reader defaults
  // The vertex without "y" is skipped, and the other two are reversed, so (5, 6) comes first.
  ASSERT_EQ(t->contourDataList.at(0)->vertexList.size(), 2u);
  EXPECT_EQ(t->contourDataList.at(0)->vertexList.at(0), kite::Vec2(5, 6));
  EXPECT_TRUE(log.contains("late.ksb"));

  // Scale before the armatures applies to them.
  read("early.ksb", binary("{\"content_scale\":0.5,\"armature_data\":[{\"s\":\"\",\"version\":1.1,"
                           "\"name\":\"B\",\"bone_data\":[{\"name\":\"b\",\"x\":4,"
                           "\"color\":{\"a\":1,\"r\":2,\"g\":3,\"b\":4}}]}]}"));
  BoneData* scaled = manager->getArmatureData("B")->getBoneData("b");
  EXPECT_FLOAT_EQ(scaled->x, 2);
  EXPECT_TRUE(scaled->useColorInfo);
  EXPECT_EQ(scaled->b, 4);

  log.clear();
  // Text that is no binary document is rejected and logged by file name.
  read("bad.ksb", "not a binary document at all");
  EXPECT_TRUE(log.contains("bad.ksb"));
}

// The three forms of Hero give the same records, but for the XML form's
// missing rest pose and texture size.
TEST_F(DataReaderTest, FormsAgree) {
  // One armature dump without and one with rest poses, the animation dump, and one texture dump
  // without and one with sizes.
  struct Seen {
    std::string armature, armatureRest, animation, texture, textureSize;
  };
  // Reads one file, dumps Hero's armature and animation and the "body" texture, then resets the
  // manager so each form is read alone.
  auto capture = [&](const std::string& name, const std::string& content) {
    read(name, content);
    Seen seen;
    ArmatureData* a = manager->getArmatureData("Hero");
    AnimationData* anim = manager->getAnimationData("Hero");
    TextureData* t = manager->getTextureData("body");
    EXPECT_TRUE(a && anim && t) << name;
    if (a && anim && t) {
      seen = {dumpArmature(a, false), dumpArmature(a, true), dumpAnimation(anim),
              dumpTexture(t, false), dumpTexture(t, true)};
    }
    ArmatureDataManager::destroyInstance();
    manager = ArmatureDataManager::getInstance();
    return seen;
  };
  const Seen xml = capture("hero.xml", heroXml(false));
  const Seen xml2 = capture("hero2.xml", heroXml(true));
  // The two XML variants of heroXml agree on animation and texture.
  EXPECT_EQ(xml.animation, xml2.animation);
  EXPECT_EQ(xml.texture, xml2.texture);
  for (double version : {0.25, 0.35, 0.9, 1.0, 1.1}) {
    SCOPED_TRACE(version);
    const Seen json = capture("hero.json", heroJson(version));
    const Seen bin = capture("hero.ksb", binary(heroJson(version)));
    // JSON and binary agree fully at every version, including rest poses and texture sizes.
    EXPECT_EQ(json.armatureRest, bin.armatureRest);
    EXPECT_EQ(json.animation, bin.animation);
    EXPECT_EQ(json.textureSize, bin.textureSize);
    // The XML texture dump without size matches the JSON one at every version.
    EXPECT_EQ(xml.texture, json.texture);
    // Only at 0.25 is the XML animation compared with the JSON one.
    if (version == 0.25) {
      // XML displays carry no particle kind; compare the shared part.
      EXPECT_EQ(xml.animation, json.animation);
    }
  }
}

// Refused input: oversize files and deep nesting are logged, never read.
TEST_F(DataReaderTest, HostileFiles) {
  kite::test::LogCapture log;
  const std::string big = dir.path() + "big.json";
  FILE* file = std::fopen(big.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::fputs(heroJson(1.0).c_str(), file);
  std::fclose(file);
  // Extends the file with zero bytes to one past the limit, so its start is still a valid document
  // and only the size can make the reader reject it.
  ASSERT_EQ(truncate(big.c_str(), DataReaderHelper::KT_MAX_FILE_SIZE + 1), 0);
  DataReaderHelper::getInstance()->addDataFromFile(big);
  EXPECT_TRUE(log.contains("big.json"));
  EXPECT_TRUE(manager->getArmatureDatas().empty());

  // A hundred thousand levels of nested arrays at the top, nested arrays under a key, and unclosed
  // armature elements.
  const int depth = 100000;
  read("deep.json", std::string(depth, '[') + std::string(depth, ']'));
  read("deepkey.json", "{\"armature_data\":" + std::string(depth, '[') + std::string(depth, ']') + "}");
  std::string xml = "<skeleton><armatures>";
  for (int i = 0; i < depth; ++i) xml += "<armature>";
  read("deep.xml", xml);
  EXPECT_TRUE(log.contains("deep.json"));
  EXPECT_TRUE(log.contains("deep.xml"));
  // The deep XML may register an armature under the empty name, but never with any bones.
  EXPECT_TRUE(manager->getArmatureDatas().empty() ||
              manager->getArmatureData("")->boneDataByName.empty());
}

// Sheets a data file names: JSON loads them only when both files exist and
// the plist is no particle list; the binary form loads them unchecked.
class DataReaderSheetTest : public StudioSheetTest {
 protected:
  // Writes a plist whose dictionary has a particleLifespan entry, with a matching image beside it,
  // once the base fixture has not skipped the test.
  void SetUp() override {
    StudioSheetTest::SetUp();
    if (IsSkipped()) return;
    dir.write("fire.plist", kite::test::plist::document(
                                kite::test::plist::dict({{"particleLifespan", "<real>1</real>"}})));
    ASSERT_TRUE(kite::test::writeFile(dir.path() + "fire.png", png()));
  }
  // The sheet files recorded for a data file, or none when the file has no record.
  std::vector<std::string> sheetsOf(const std::string& path) {
    const RelativeData* data = manager->getRelativeData(path);
    return data ? data->plistFiles : std::vector<std::string>();
  }
  // Three config images: one belonging to the fixture's sheet, the particle one and one never
  // written.
  const std::string paths =
      "\"config_file_path\":[\"hero.png\",\"fire.png\",\"missing.png\"],";
};

TEST_F(DataReaderSheetTest, NamedSheets) {
  const std::string json = dir.write("hero.json", heroJson(1.0, paths));
  manager->addArmatureFileInfo(json);
  // JSON keeps only the fixture's sheet: fire is dropped as a particle list and missing.png as
  // absent, and the sheet's frames become loadable.
  EXPECT_EQ(sheetsOf(json), std::vector<std::string>{sheet});
  EXPECT_NE(kite::SpriteFrameCache::getInstance()->getSpriteFrameByName("leg.png"), nullptr);

  const std::string ksb = dir.write("hero.ksb", binary(heroJson(1.0, paths)));
  manager->addArmatureFileInfo(ksb);
  // The binary form lists all three names without checking them.
  EXPECT_EQ(sheetsOf(ksb).size(), 3u);

  // The caller's sheet, without the file's own.
  const std::string named = dir.write("named.json", heroJson(1.0, paths));
  // When the caller passes an image and a plist, only that plist is recorded; the file's own
  // config paths are not.
  manager->addArmatureFileInfo(dir.path() + "fire.png", dir.path() + "fire.plist", named);
  EXPECT_EQ(sheetsOf(named), std::vector<std::string>{dir.path() + "fire.plist"});
}

// Loaded on the thread: the completion step adds the caller's sheet (given
// at once as well) and the file's own sheets, these without the checks.
TEST_F(DataReaderSheetTest, AsyncSheets) {
  const std::string own = dir.write("own.json", heroJson(1.0, paths));
  const std::string given = dir.write("given.ksb", binary(heroJson(1.0, paths)));
  manager->addArmatureFileInfoAsync(own, nullptr, nullptr);
  manager->addArmatureFileInfoAsync(image, sheet, given, nullptr, nullptr);
  // The caller's sheet is recorded at once, while the other file's own sheets wait for completion.
  EXPECT_EQ(sheetsOf(given), std::vector<std::string>{sheet});
  EXPECT_TRUE(sheetsOf(own).empty());
  // Pumps the scheduler and yields to the loading thread until no read is pending.
  while (DataReaderHelper::getInstance()->getPendingCount() > 0) {
    kite::Director::getInstance()->getScheduler()->update(0);
    std::this_thread::yield();
  }
  EXPECT_EQ(sheetsOf(own).size(), 3u);
  EXPECT_EQ(sheetsOf(own)[0], sheet);
  // After completion, the caller's sheet appears a second time for the given file.
  EXPECT_EQ(sheetsOf(given), (std::vector<std::string>{sheet, sheet}));
  EXPECT_NE(frame("arm.png"), nullptr);
  EXPECT_NE(manager->getArmatureData("Hero"), nullptr);
}

// A target of the asynchronous tests: counts and progress of its calls.
class Listener : public kite::Ref {
 public:
  // Records the progress and the frame counter at the time of the call, so tests can check one
  // callback per frame.
  void done(float progress) {
    progresses.push_back(progress);
    frames.push_back(frame);
  }
  std::vector<float> progresses;
  std::vector<int> frames;
  int frame = 0;
};

class DataReaderAsyncTest : public DataReaderTest {
 protected:
  // Advances the frame counter, runs one scheduler update and yields to the loading thread.
  void step(Listener& listener) {
    ++listener.frame;
    kite::Director::getInstance()->getScheduler()->update(0);
    std::this_thread::yield();
  }
  DataReaderHelper* reader() { return DataReaderHelper::getInstance(); }
  const kite::SEL_SCHEDULE done = KT_SCHEDULE_SELECTOR(Listener::done);
};

// Three requests report 1/3, 2/3 and 1, one per frame; then the step is gone.
TEST_F(DataReaderAsyncTest, ProgressPerFrame) {
  Listener listener;
  const std::string a = dir.write("a.xml", heroXml(false));
  const std::string b = dir.write("b.ExportJson", heroJson(0.25));
  const std::string c = dir.write("c.ksb", binary(heroJson(1.1)));
  for (const auto& path : {a, b, c}) manager->addArmatureFileInfoAsync(path, &listener, done);
  EXPECT_EQ(reader()->getTotalCount(), 3u);
  // One reference of the test's own plus one for each of the three queued requests.
  EXPECT_EQ(listener.getReferenceCount(), 4u);
  while (listener.progresses.size() < 3) step(listener);
  EXPECT_FLOAT_EQ(listener.progresses[0], 1.0f / 3);
  EXPECT_FLOAT_EQ(listener.progresses[1], 2.0f / 3);
  EXPECT_FLOAT_EQ(listener.progresses[2], 1.0f);
  // Strictly increasing frames mean the callbacks came one per update.
  EXPECT_LT(listener.frames[0], listener.frames[1]);
  EXPECT_LT(listener.frames[1], listener.frames[2]);
  // Both counts return to 0 once the batch is done.
  EXPECT_EQ(reader()->getTotalCount(), 0u);
  EXPECT_EQ(reader()->getPendingCount(), 0u);
  // Every request has released its retain.
  EXPECT_EQ(listener.getReferenceCount(), 1u);
  // Registered on the main thread under each file.
  EXPECT_EQ(manager->getRelativeData(c)->armatures, std::vector<std::string>{"Hero"});
  // Its textures were claimed by the later files, which register the same names.
  EXPECT_EQ(manager->getRelativeData(a)->textures.size(), 0u);  // claimed by later files
  // Each file defines Hero, so the records left are from the last one, at version 1.1, with colour
  // on.
  ASSERT_EQ(frames().size(), 3u);  // the last file's records, version 1.1
  EXPECT_TRUE(manager->getArmatureData("Hero")->getBoneData("body")->useColorInfo);
  // The step is unscheduled: later frames call nothing.
  step(listener);
  EXPECT_EQ(listener.progresses.size(), 3u);

  // A repeated path calls back at once with the batch's progress.
  manager->addArmatureFileInfoAsync(a, &listener, done);
  ASSERT_EQ(listener.progresses.size(), 4u);
  EXPECT_FLOAT_EQ(listener.progresses[3], 1.0f);
}

// A target without selector is retained while pending and released after.
TEST_F(DataReaderAsyncTest, TargetWithoutSelector) {
  Listener listener;
  manager->addArmatureFileInfoAsync(dir.write("a.json", heroJson(1.0)), &listener, nullptr);
  // The request holds one retain even with no selector.
  EXPECT_EQ(listener.getReferenceCount(), 2u);
  while (reader()->getPendingCount() > 0) step(listener);
  // The retain is dropped on completion, and no callback runs.
  EXPECT_EQ(listener.getReferenceCount(), 1u);
  EXPECT_TRUE(listener.progresses.empty());
  EXPECT_NE(manager->getArmatureData("Hero"), nullptr);
}

// A file that cannot be read completes as empty: logged once, nothing
// registered, the callback still called.
TEST_F(DataReaderAsyncTest, UnreadableFileStillCompletes) {
  Listener listener;
  kite::test::LogCapture log;
  manager->addArmatureFileInfoAsync(dir.path() + "absent.json", &listener, done);
  while (listener.progresses.empty()) step(listener);
  EXPECT_FLOAT_EQ(listener.progresses[0], 1.0f);
  EXPECT_TRUE(manager->getArmatureDatas().empty());
  // Exactly one log line, naming the file.
  EXPECT_EQ(log.lines().size(), 1u);
  EXPECT_TRUE(log.contains("absent.json"));
}

// Destroying the reader with requests queued finishes them: records are
// registered, targets released, no callback called.
TEST_F(DataReaderAsyncTest, DestroyWithRequestsQueued) {
  Listener listener;
  std::vector<std::string> paths;
  for (int i = 0; i < 4; ++i) {
    std::string json = heroJson(1.0);
    // Renames the first quoted "Hero", 6 characters with quotes, to Hero0 through Hero3, so the
    // four files register separate records.
    json.replace(json.find("\"Hero\""), 6, "\"Hero" + std::to_string(i) + "\"");
    paths.push_back(dir.write("h" + std::to_string(i) + ".json", json));
    manager->addArmatureFileInfoAsync(paths.back(), &listener, done);
  }
  // Purging finishes the queued requests, registering records and releasing the target without
  // calling it.
  DataReaderHelper::purge();
  EXPECT_EQ(listener.getReferenceCount(), 1u);
  EXPECT_TRUE(listener.progresses.empty());
  for (int i = 0; i < 4; ++i) {
    EXPECT_NE(manager->getArmatureData("Hero" + std::to_string(i)), nullptr) << i;
  }
  step(listener);  // nothing left scheduled for the gone reader
  EXPECT_TRUE(listener.progresses.empty());
}

// A callback that ends the data manager (and the reader with it) is the
// reader's last call: it completes, and the reads still pending are dropped.
TEST_F(DataReaderAsyncTest, CallbackEndsTheManager) {
  // Calls done, then destroys the manager, and the reader with it, from inside the callback.
  struct Ender : Listener {
    void end(float progress) {
      done(progress);
      ArmatureDataManager::destroyInstance();
    }
  } listener;
  for (const char* name : {"a.json", "b.json"})
    manager->addArmatureFileInfoAsync(dir.write(name, heroJson(1.0)), &listener, KT_SCHEDULE_SELECTOR(Ender::end));
  while (listener.progresses.empty()) step(listener);
  // The first of two requests reports 0.5.
  EXPECT_FLOAT_EQ(listener.progresses[0], 0.5f);
  // Both requests' retains are dropped, including that of the request never completed.
  EXPECT_EQ(listener.getReferenceCount(), 1u);
  step(listener);
  EXPECT_EQ(listener.progresses.size(), 1u);
  manager = ArmatureDataManager::getInstance();
  // The new manager holds nothing, not even the records of the completed first read.
  EXPECT_EQ(manager->getArmatureData("Hero"), nullptr);
}

// Writes the seeds of tests/fuzz/armature_reader_fuzz.cpp (run from the
// source root with --gtest_also_run_disabled_tests).
TEST(DataReaderSeeds, DISABLED_WriteFuzzSeeds) {
  // A relative path, so the test must run from the source root.
  const std::string dir = "tests/fuzz/corpus/armature_reader/";
  // Prefixes the content with one byte naming its form: 0 for XML, 1 for JSON and 2 for binary,
  // the same values used by the seeds below.
  auto seed = [&](const std::string& name, char form, const std::string& content) {
    const std::string file = std::string(1, form) + content;
    ASSERT_TRUE(kite::test::writeFile(dir + name, kite::test::Bytes(file.begin(), file.end())));
  };
  seed("hero_v1.xml", 0, heroXml(false));
  seed("hero_v2.xml", 0, heroXml(true));
  seed("hero_025.json", 1, heroJson(0.25));
  seed("hero_11.json", 1, "\xEF\xBB\xBF" + heroJson(1.1));
  seed("hero_025.ksb", 2, binary(heroJson(0.25)));
  // The 1.1 binary seed is built with file(false) instead of file(true).
  seed("hero_11.ksb", 2, bytes(kite::test::binaryJson(heroJson(1.1)).file(false)));
  const int depth = 100000;
  // Deep nesting seeds matching those of the HostileFiles test.
  seed("deep_arrays.json", 1, std::string(depth, '[') + std::string(depth, ']'));
  std::string xml;
  for (int i = 0; i < depth; ++i) xml += "<a>";
  seed("deep_elements.xml", 0, xml);
}

}  // namespace
}  // namespace kitestudio
