/*
 * Decodes armature, animation and texture records from XML, JSON and binary data files, registers
 * them with ArmatureDataManager, and can load the sprite sheets the files name. Each format's
 * decoders nest (armature, bone, display; animation, movement, bone track, frame; texture,
 * contour) and share one _DataInfo that holds the file's base path, content scale and current data
 * version. Synchronous reads register each record at once. Asynchronous requests are read on the
 * calling thread, parsed on one loading thread, and registered by addDataAsyncCallBack on the
 * scheduler tick. gConfigFileList remembers requested paths, so a file is decoded once until it is
 * removed or the reader is purged.
 */
#include "editor-support/studio/DataReaderHelper.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "app/Director.h"
#include "editor-support/studio/ArmatureDataManager.h"
#include "editor-support/studio/ArmatureDatas.h"
#include "editor-support/studio/DictionaryHelper.h"
#include "editor-support/studio/KiteLoader.h"
#include "editor-support/studio/ReadingRules.h"
#include "editor-support/studio/TransformHelp.h"
#include "foundation/FileUtils.h"
#include "foundation/KeepAlive.h"
#include "foundation/Log.h"
#include "foundation/Scheduler.h"
#include "foundation/Utils.h"

namespace kitestudio {

// One asynchronous request.
struct _AsyncStruct {
  // Key the request was listed under in gConfigFileList; it also becomes the _DataInfo filename
  // that registered records are tagged with.
  std::string filename;
  // The whole file as read on the requesting thread, so the loading thread only parses and makes
  // no file-system call.
  std::string fileContent;
  int configType = 0;  // 0 XML, 1 JSON, 2 binary
  // Directory part of filename with its trailing slash; addDataAsyncCallBack prefixes it to sheet
  // paths queued during decoding.
  std::string baseFilePath;
  // Retained when queued and released once its callback has run, or by the destructor if the
  // callback never runs.
  kite::Ref* target = nullptr;
  kite::SEL_SCHEDULE selector = nullptr;
  // Snapshot of the manager's flag at request time; autoLoadSprites reads it on the loading thread
  // instead of asking the manager.
  bool autoLoadSpriteFile = false;
  // When both imagePath and plistPath are non-empty, that sheet is loaded at completion, before
  // any sheets the data file lists.
  std::string imagePath;
  std::string plistPath;
};

namespace {

// Created lazily by getInstance; cleared by purge, or by the destructor of the instance it points
// to.
DataReaderHelper* gReader = nullptr;
// Holds every path passed to addDataFromFile or addDataFromFileAsync. A path is added before its
// file is read, so a failed file is not retried. Only the request-side entry points touch the
// list, never the loading thread.
std::vector<std::string> gConfigFileList;

constexpr double KT_PI = 3.14159265358979323846;
// Degrees-to-radians factor, π / 180, applied to the XML skew attributes.
constexpr float KT_DEG_TO_RAD = 0.017453292f;
constexpr uint32_t KT_GL_ONE = 1;
constexpr uint32_t KT_GL_SRC_COLOR_INV = 0x0301;  // GL_ONE_MINUS_SRC_COLOR
constexpr uint32_t KT_GL_SRC_ALPHA = 0x0302;
constexpr uint32_t KT_GL_SRC_ALPHA_INV = 0x0303;  // GL_ONE_MINUS_SRC_ALPHA
constexpr uint32_t KT_GL_DST_COLOR = 0x0306;

// Data format strings
const char* const A_NAME = "name";
const char* const A_PARENT = "parent";
const char* const A_VERSION = "version";
const char* const A_CONTENT_SCALE = "content_scale";
const char* const ARMATURE_DATA = "armature_data";
const char* const ANIMATION_DATA = "animation_data";
const char* const TEXTURE_DATA = "texture_data";
const char* const CONFIG_FILE_PATH = "config_file_path";
const char* const BONE_DATA = "bone_data";
const char* const DISPLAY_DATA = "display_data";
const char* const SKIN_DATA = "skin_data";
const char* const MOVEMENT_DATA = "mov_data";
const char* const MOVEMENT_BONE_DATA = "mov_bone_data";
const char* const FRAME_DATA = "frame_data";
const char* const CONTOUR_DATA = "contour_data";
const char* const VERTEX_POINT = "vertex";
const char* const A_DISPLAY_TYPE = "displayType";
const char* const A_PLIST = "plist";
const char* const A_COLOR = "color";

// Matches the configType codes of _AsyncStruct for the three known formats; KT_UNKNOWN has no code
// there and is mapped to 0.
enum ConfigType { KT_XML = 0, KT_JSON = 1, KT_BINARY = 2, KT_UNKNOWN = 3 };

// Returns the directory part including the last slash: "anim/hero.xml" gives "anim/", and
// "hero.xml" gives an empty string.
std::string baseOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Drops everything from the last dot, so "sheets/hero.png" gives "sheets/hero"; a path with no dot
// is returned unchanged.
std::string withoutExtension(const std::string& path) {
  const size_t dot = path.find_last_of('.');
  return dot == std::string::npos ? path : path.substr(0, dot);
}

// Picks the decoder by extension alone; the contents are never inspected.
ConfigType typeOf(const std::string& filePath) {
  const std::string ext = kite::FileUtils::getInstance()->getFileExtension(filePath);
  if (ext == ".xml") return KT_XML;
  if (ext == ".json" || ext == ".exportjson") return KT_JSON;
  if (ext == ".ksb") return KT_BINARY;
  return KT_UNKNOWN;
}

// Linear search; the list grows by one entry per distinct requested path.
bool isListed(const std::string& filePath) {
  return std::find(gConfigFileList.begin(), gConfigFileList.end(), filePath) !=
         gConfigFileList.end();
}

// The whole file, or empty (logged) when it cannot be read or is too large.
std::string readFile(const std::string& filePath, ConfigType type, std::mutex& getFileMutex) {
  // The same mutex guards the sprite-frame loading in addDataAsyncCallBack, so the file-system
  // calls here never overlap it.
  std::lock_guard<std::mutex> lock(getFileMutex);
  auto* files = kite::FileUtils::getInstance();
  const std::string fullPath = files->fullPathForFilename(filePath);
  // An unresolved path gets size -1. That passes the limit test, then fails the read below with
  // the "cannot read" message.
  const int64_t size = fullPath.empty() ? -1 : files->getFileSize(fullPath);
  // A file of the limit plus one byte is refused before any byte is loaded.
  if (size > DataReaderHelper::KT_MAX_FILE_SIZE) {
    kite::log("DataReaderHelper: %s is %lld bytes, over the limit", filePath.c_str(),
              static_cast<long long>(size));
    return std::string();
  }
  ssize_t length = 0;
  unsigned char* bytes =
      fullPath.empty() ? nullptr
                       : files->getFileData(fullPath, type == KT_BINARY ? "rb" : "r", &length);
  if (!bytes) {
    kite::log("DataReaderHelper: cannot read %s", filePath.c_str());
    return std::string();
  }
  // The buffer is copied into the string and freed at once, so the caller owns only the
  // std::string.
  std::string content(reinterpret_cast<char*>(bytes), static_cast<size_t>(length));
  free(bytes);
  // An empty file still returns normally. Every cache reader returns early on empty content, so
  // this log is the only report.
  if (content.empty()) kite::log("DataReaderHelper: %s is empty", filePath.c_str());
  return content;
}

// Synchronous reads register at once; reads on the loading thread keep the
// records for the main thread's completion step.
void registerRecord(int kind, const std::string& name, kite::Ref* record, _DataInfo* dataInfo) {
  // On the loading thread the record keeps its reference from new inside decoded, until
  // registerDecoded replays this call with asyncStruct cleared.
  if (dataInfo->asyncStruct) {
    dataInfo->decoded.push_back({kind, name, record});
    return;
  }
  auto* manager = ArmatureDataManager::getInstance();
  // Kind 0 is an armature, 1 an animation and 2 a texture; these are the codes every caller
  // passes.
  if (kind == 0) {
    manager->addArmatureData(name, static_cast<ArmatureData*>(record), dataInfo->filename);
  } else if (kind == 1) {
    manager->addAnimationData(name, static_cast<AnimationData*>(record), dataInfo->filename);
  } else {
    manager->addTextureData(name, static_cast<TextureData*>(record), dataInfo->filename);
  }
  // Gives up the decoder's reference from new once the manager has the record.
  record->release();
}

// The skeleton an XML animation uses: on the loading thread only the file's
// own armatures, which no other thread sees.
ArmatureData* skeletonNamed(const std::string& name, _DataInfo* dataInfo) {
  // The manager is asked, so armatures from earlier files count as well as this file's own.
  // addDataFromCache registers this file's armatures before it decodes any animation.
  if (!dataInfo->asyncStruct) return ArmatureDataManager::getInstance()->getArmatureData(name);
  // Searched from the newest entry, so with duplicate names the last decoded armature wins. An
  // animation whose armature lives in another file gets nullptr here, and its tracks then get no
  // parent frames.
  for (auto it = dataInfo->decoded.rbegin(); it != dataInfo->decoded.rend(); ++it) {
    if (it->kind == 0 && it->name == name) return static_cast<ArmatureData*>(it->record);
  }
  return nullptr;
}

bool autoLoadSprites(const _DataInfo* dataInfo) {
  // The loading thread uses the snapshot taken at request time; the main thread uses the manager's
  // current flag.
  return dataInfo->asyncStruct ? dataInfo->asyncStruct->autoLoadSpriteFile
                               : ArmatureDataManager::getInstance()->isAutoLoadSpriteFile();
}

// A sheet named by the data file: queued on the loading thread, else loaded;
// `checked` skips sheets whose files are missing or that are particle lists.
void loadNamedSheet(const std::string& entry, _DataInfo* dataInfo, bool checked) {
  // Example: entry "sheets/hero.json" with base "anim/" yields "anim/sheets/hero.plist" and
  // "anim/sheets/hero.png".
  const std::string path = withoutExtension(entry);
  if (dataInfo->asyncStruct) {
    // Only the path without its base goes in the queue. addDataAsyncCallBack prefixes
    // request->baseFilePath and loads the sheet without the existence or particle checks.
    dataInfo->configFileQueue.push(path);
    return;
  }
  const std::string plist = dataInfo->baseFilePath + path + ".plist";
  const std::string image = dataInfo->baseFilePath + path + ".png";
  if (checked) {
    auto* files = kite::FileUtils::getInstance();
    if (!files->isFileExist(plist) || !files->isFileExist(image)) return;
    const kite::ValueMap map = files->getValueMapFromFile(plist);
    // A plist with a particleLifespan key is skipped rather than loaded as sprite frames.
    if (map.find("particleLifespan") != map.end()) return;
  }
  ArmatureDataManager::getInstance()->addSpriteFrameFromFile(plist, image, dataInfo->filename);
}

void unwrapRotation(MovementBoneData* track) {
  // Walks the frame pairs from the end backwards. Whenever a skew differs from the next frame's by
  // more than π, the earlier frame is shifted by 2π, so each tween takes the short way round. A
  // shifted frame is then compared with its own predecessor, so a shift carries on towards the
  // start. Example: prev skewX 3.0 and next -3.0 differ by -6.0, so prev becomes 3.0 - 2π ≈ -3.28
  // and the tween spans 0.28 instead of 6.0.
  for (ssize_t j = static_cast<ssize_t>(track->frameList.size()) - 1; j > 0; --j) {
    FrameData* next = track->frameList.at(j);
    FrameData* prev = track->frameList.at(j - 1);
    for (float BaseData::*skew : {&BaseData::skewX, &BaseData::skewY}) {
      const double difference = double(next->*skew) - double(prev->*skew);
      if (difference < -KT_PI) {
        prev->*skew = static_cast<float>(prev->*skew - 2 * KT_PI);
      } else if (difference > KT_PI) {
        prev->*skew = static_cast<float>(prev->*skew + 2 * KT_PI);
      }
    }
  }
}

void appendClosingFrame(MovementBoneData* track) {
  // An empty track gets no closing frame.
  if (track->frameList.empty()) return;
  // Copies the last frame and places it at the track's duration, so the final pose holds to the
  // end. Frames at 0 and 2 in a track of duration 5 gain a third frame at 5.
  auto* frame = new FrameData();
  frame->copy(track->frameList.back());
  frame->frameIndex = static_cast<int>(track->duration);
  track->addFrameData(frame);
  frame->release();
}

// Index accumulation, unwrapping and closing frame of the JSON and binary
// forms, by data version.
void addVersionedFrame(MovementBoneData* track, FrameData* frame, const _DataInfo* dataInfo) {
  // Before version 0.3, frames carry a duration ("dr") instead of an index, so indexes are
  // accumulated here: durations 2, 3 and 1 give indexes 0, 2 and 5 and a track duration of 6. From
  // 0.3 on the index comes from "fi", and the duration is left as it was.
  if (dataInfo->currentDataVersion < 0.3f) {
    frame->frameIndex = static_cast<int>(track->duration);
    track->duration += frame->duration;
  }
  track->addFrameData(frame);
  // Releases the reference from new right after the track has the frame, as every decoder here
  // does.
  frame->release();
}

void finishVersionedTrack(MovementBoneData* track, const _DataInfo* dataInfo) {
  // Pre-1.0 data is unwrapped. Pre-0.3 data, whose indexes were accumulated, also gets the closing
  // frame that XML always gets.
  if (dataInfo->currentDataVersion < 1.0f) unwrapRotation(track);
  if (dataInfo->currentDataVersion < 0.3f) appendClosingFrame(track);
}

// params is taken by value so callers can move a fresh vector in.
void setEasingParams(FrameData* frame, std::vector<float> params) {
  // Any array from an earlier twEP key is freed first, so a binary frame with the key twice keeps
  // only the last list.
  delete[] frame->easingParams;
  frame->easingParams = nullptr;
  frame->easingParamCount = static_cast<int>(params.size());
  // An empty list leaves easingParams null with a count of 0.
  if (params.empty()) return;
  frame->easingParams = new float[params.size()];
  std::copy(params.begin(), params.end(), frame->easingParams);
}

// ---- XML ----

int xmlEasing(const tinyxml2::XMLElement* element, int current) {
  // There are three outcomes: the text "NaN" gives 0; a missing or non-integer value keeps
  // current; and an integer is returned as is, except that 2 becomes 3. So twE="2" gives 3 and
  // twE="NaN" gives 0.
  const char* text = element->Attribute("twE");
  if (text && std::strcmp(text, "NaN") == 0) return 0;
  int value = current;
  if (element->QueryIntAttribute("twE", &value) != tinyxml2::XML_SUCCESS) return current;
  return value == 2 ? 3 : value;
}

std::string xmlText(const tinyxml2::XMLElement* element, const char* name) {
  const char* text = element->Attribute(name);
  return text ? text : "";
}

// x, y (negated), kX, kY of an XML frame, by version.
void readXmlPosition(const tinyxml2::XMLElement* element, float version, BaseData& pose) {
  // From version 2.0 on, positions are read from kite_x and kite_y; the skew names are the same in
  // every version.
  const bool kiteNames = version >= 2.0f;
  // tinyxml2 leaves the target unchanged when the attribute is missing, so an absent x keeps the
  // pose's existing value.
  element->QueryFloatAttribute(kiteNames ? "kite_x" : "x", &pose.x);
  float y = 0;
  // y goes through a temporary so it is negated only when the attribute exists; negating in place
  // would flip the existing value of an absent y.
  if (element->QueryFloatAttribute(kiteNames ? "kite_y" : "y", &y) == tinyxml2::XML_SUCCESS) {
    pose.y = -y;
  }
  float skew = 0;
  if (element->QueryFloatAttribute("kX", &skew) == tinyxml2::XML_SUCCESS) {
    // Degrees become radians, and kY is also negated: kX 90 gives 1.5708, while kY 90 gives
    // -1.5708.
    pose.skewX = skew * KT_DEG_TO_RAD;
  }
  if (element->QueryFloatAttribute("kY", &skew) == tinyxml2::XML_SUCCESS) {
    pose.skewY = skew * -KT_DEG_TO_RAD;
  }
}

template <typename Visit>
void eachChild(tinyxml2::XMLElement* parent, const char* name, Visit visit) {
  // A null parent visits nothing; decodeMovementBone relies on this when a track has no parent
  // element.
  if (!parent) return;
  // Only direct children with the given tag are visited, in document order.
  for (auto* child = parent->FirstChildElement(name); child;
       child = child->NextSiblingElement(name)) {
    visit(child);
  }
}

// ---- JSON ----

// The helper keeps no state; this one is safe to use from the loading thread.
DictionaryHelper& dict() {
  // A function-local static, so it is constructed exactly once even if the first call comes from
  // the loading thread.
  static DictionaryHelper helper;
  return helper;
}

void readJsonPose(const rapidjson::Value& json, BaseData* node, const _DataInfo* dataInfo) {
  // Only the positions are multiplied by contentScale; skew and scale are stored as read.
  node->x = dict().getFloatValue_json(json, "x") * dataInfo->contentScale;
  node->y = dict().getFloatValue_json(json, "y") * dataInfo->contentScale;
  node->zOrder = dict().getIntValue_json(json, "z");
  node->skewX = dict().getFloatValue_json(json, "kX");
  node->skewY = dict().getFloatValue_json(json, "kY");
  // Scale falls back to 1 when absent.
  node->scaleX = dict().getFloatValue_json(json, "cX", 1.0f);
  node->scaleY = dict().getFloatValue_json(json, "cY", 1.0f);
  // Colour exists only from data version 1.1 on. Each missing channel falls back to 255, and
  // useColorInfo records that the channels were set.
  if (dataInfo->currentDataVersion >= 1.1f && dict().checkObjectExist_json(json, A_COLOR)) {
    const rapidjson::Value& color = dict().getSubDictionary_json(json, A_COLOR);
    node->a = dict().getIntValue_json(color, "a", 255);
    node->r = dict().getIntValue_json(color, "r", 255);
    node->g = dict().getIntValue_json(color, "g", 255);
    node->b = dict().getIntValue_json(color, "b", 255);
    node->useColorInfo = true;
  }
}

DisplayData* decodeJsonDisplay(const rapidjson::Value& json, _DataInfo* dataInfo) {
  // A display without displayType is a sprite.
  const int type = dict().getIntValue_json(json, A_DISPLAY_TYPE, KT_DISPLAY_SPRITE);
  const char* name = dict().getStringValue_json(json, A_NAME);
  DisplayData* display = nullptr;
  if (type == KT_DISPLAY_SPRITE) {
    auto* sprite = new SpriteDisplayData();
    if (name) sprite->displayName = name;
    // Only the first skin entry is read; its positions are scaled like bone positions.
    const rapidjson::Value& skin = dict().getDictionaryFromArray_json(json, SKIN_DATA, 0);
    if (dict().checkObjectExist_json(skin)) {
      BaseData& s = sprite->skinData;
      s.x = dict().getFloatValue_json(skin, "x") * dataInfo->contentScale;
      s.y = dict().getFloatValue_json(skin, "y") * dataInfo->contentScale;
      s.scaleX = dict().getFloatValue_json(skin, "cX", 1.0f);
      s.scaleY = dict().getFloatValue_json(skin, "cY", 1.0f);
      s.skewX = dict().getFloatValue_json(skin, "kX");
      s.skewY = dict().getFloatValue_json(skin, "kY");
    }
    display = sprite;
  } else if (type == KT_DISPLAY_ARMATURE) {
    display = new ArmatureDisplayData();
    if (name) display->displayName = name;
  } else if (type == KT_DISPLAY_PARTICLE) {
    display = new ParticleDisplayData();
    const char* plist = dict().getStringValue_json(json, A_PLIST);
    // The particle file path is made relative to the data file's folder.
    if (plist) display->displayName = dataInfo->baseFilePath + plist;
  } else {
    // An unknown type still yields a SpriteDisplayData object, which carries the unknown type
    // value.
    display = new SpriteDisplayData();
    display->displayType = type;
  }
  return display;
}

BoneData* decodeJsonBone(const rapidjson::Value& json, _DataInfo* dataInfo) {
  auto* bone = new BoneData();
  bone->init();
  readJsonPose(json, bone, dataInfo);
  if (const char* name = dict().getStringValue_json(json, A_NAME)) bone->name = name;
  if (const char* parent = dict().getStringValue_json(json, A_PARENT)) bone->parentName = parent;
  const int count = dict().getArrayCount_json(json, DISPLAY_DATA);
  for (int i = 0; i < count; ++i) {
    DisplayData* display =
        decodeJsonDisplay(dict().getDictionaryFromArray_json(json, DISPLAY_DATA, i), dataInfo);
    bone->addDisplayData(display);
    display->release();
  }
  return bone;
}

ArmatureData* decodeJsonArmature(const rapidjson::Value& json, _DataInfo* dataInfo) {
  auto* armature = new ArmatureData();
  armature->init();
  if (const char* name = dict().getStringValue_json(json, A_NAME)) armature->name = name;
  // The version falls back to 0.1 when absent.
  armature->dataVersion = dict().getFloatValue_json(json, A_VERSION, 0.1f);
  // Stored in the shared _DataInfo, so this armature's bones follow this version. Animations are
  // decoded after all armatures, so they follow the last armature's version. A file without
  // armatures keeps the version _DataInfo starts with.
  dataInfo->currentDataVersion = armature->dataVersion;
  const int count = dict().getArrayCount_json(json, BONE_DATA);
  for (int i = 0; i < count; ++i) {
    BoneData* bone =
        decodeJsonBone(dict().getDictionaryFromArray_json(json, BONE_DATA, i), dataInfo);
    armature->addBoneData(bone);
    bone->release();
  }
  return armature;
}

FrameData* decodeJsonFrame(const rapidjson::Value& json, _DataInfo* dataInfo) {
  auto* frame = new FrameData();
  readJsonPose(json, frame, dataInfo);
  // Unlike XML, twE is stored here without remapping.
  frame->tweenEasing = dict().getIntValue_json(json, "twE");
  frame->displayIndex = dict().getIntValue_json(json, "dI");
  frame->blendFunc.src = static_cast<uint32_t>(dict().getIntValue_json(json, "bd_src", 1));
  frame->blendFunc.dst = static_cast<uint32_t>(dict().getIntValue_json(json, "bd_dst", 771));
  frame->tweenFrame = dict().getBooleanValue_json(json, "tweenFrame", true);
  if (const char* event = dict().getStringValue_json(json, "evt")) frame->eventName = event;
  // The version picks the timing key: "dr" (default 1) before 0.3, "fi" from 0.3 on.
  // addVersionedFrame then turns durations into indexes.
  if (dataInfo->currentDataVersion < 0.3f) {
    frame->duration = dict().getIntValue_json(json, "dr", 1);
  } else {
    frame->frameIndex = dict().getIntValue_json(json, "fi");
  }
  const int count = dict().getArrayCount_json(json, "twEP");
  std::vector<float> params;
  for (int i = 0; i < count; ++i) params.push_back(dict().getFloatValueFromArray_json(json, "twEP", i));
  setEasingParams(frame, std::move(params));
  return frame;
}

MovementBoneData* decodeJsonTrack(const rapidjson::Value& json, _DataInfo* dataInfo) {
  auto* track = new MovementBoneData();
  track->init();
  // The JSON delay is stored as read, whereas the XML decoder subtracts 1 from a positive delay.
  track->delay = dict().getFloatValue_json(json, "dl");
  if (const char* name = dict().getStringValue_json(json, A_NAME)) track->name = name;
  const int count = dict().getArrayCount_json(json, FRAME_DATA);
  for (int i = 0; i < count; ++i) {
    addVersionedFrame(
        track, decodeJsonFrame(dict().getDictionaryFromArray_json(json, FRAME_DATA, i), dataInfo),
        dataInfo);
  }
  finishVersionedTrack(track, dataInfo);
  return track;
}

MovementData* decodeJsonMovement(const rapidjson::Value& json, _DataInfo* dataInfo) {
  auto* movement = new MovementData();
  if (const char* name = dict().getStringValue_json(json, A_NAME)) movement->name = name;
  movement->loop = dict().getBooleanValue_json(json, "lp", true);
  movement->durationTween = dict().getIntValue_json(json, "drTW");
  movement->durationTo = dict().getIntValue_json(json, "to");
  movement->duration = dict().getIntValue_json(json, "dr");
  movement->scale = dict().getFloatValue_json(json, "sc", 1.0f);
  movement->tweenEasing = dict().getIntValue_json(json, "twE");
  const int count = dict().getArrayCount_json(json, MOVEMENT_BONE_DATA);
  for (int i = 0; i < count; ++i) {
    MovementBoneData* track = decodeJsonTrack(
        dict().getDictionaryFromArray_json(json, MOVEMENT_BONE_DATA, i), dataInfo);
    movement->addMovementBoneData(track);
    track->release();
  }
  return movement;
}

AnimationData* decodeJsonAnimation(const rapidjson::Value& json, _DataInfo* dataInfo) {
  auto* animation = new AnimationData();
  if (const char* name = dict().getStringValue_json(json, A_NAME)) animation->name = name;
  const int count = dict().getArrayCount_json(json, MOVEMENT_DATA);
  for (int i = 0; i < count; ++i) {
    MovementData* movement =
        decodeJsonMovement(dict().getDictionaryFromArray_json(json, MOVEMENT_DATA, i), dataInfo);
    animation->addMovement(movement);
    movement->release();
  }
  return animation;
}

TextureData* decodeJsonTexture(const rapidjson::Value& json) {
  auto* texture = new TextureData();
  texture->init();
  if (const char* name = dict().getStringValue_json(json, A_NAME)) texture->name = name;
  // The pivot is stored as read, whereas the XML decoder divides pixel positions by the size.
  texture->width = dict().getFloatValue_json(json, "width");
  texture->height = dict().getFloatValue_json(json, "height");
  texture->pivotX = dict().getFloatValue_json(json, "pX");
  texture->pivotY = dict().getFloatValue_json(json, "pY");
  const int count = dict().getArrayCount_json(json, CONTOUR_DATA);
  for (int i = 0; i < count; ++i) {
    const rapidjson::Value& contourJson = dict().getDictionaryFromArray_json(json, CONTOUR_DATA, i);
    auto* contour = new ContourData();
    contour->init();
    // Vertices are added last to first, so a contour listed A, B, C is stored as C, B, A. The
    // binary decoder does the same; XML keeps document order.
    for (int v = dict().getArrayCount_json(contourJson, VERTEX_POINT) - 1; v >= 0; --v) {
      const rapidjson::Value& point = dict().getDictionaryFromArray_json(contourJson, VERTEX_POINT, v);
      kite::Vec2 vertex(dict().getFloatValue_json(point, "x"), dict().getFloatValue_json(point, "y"));
      contour->addVertex(vertex);
    }
    texture->addContourData(contour);
    contour->release();
  }
  return texture;
}

// ---- binary ----

struct BinNode {
  // A node inside the loader's tree. Every accessor needs the loader too, so both travel together
  // and a BinNode copies as two pointers.
  stExpKiteNode* node;
  KiteLoader* loader;

  int type() const { return node->GetType(loader); }
  // Children of an object or array; a scalar's child number is its type.
  int count() const { return binaryChildCount(loader, node); }
  // Pointer arithmetic over the child array; each caller here tests count() before indexing.
  BinNode child(int index) const { return {node->GetChildArray(loader) + index, loader}; }
  std::string key() const {
    const char* name = node->GetName(loader);
    // A node without a name gives an empty key, which matches none of the keys tested below.
    return name ? name : "";
  }
  const char* value() const {
    const char* text = node->GetValue(loader);
    return text ? text : "";
  }
  // Values are kept as text and converted on each call.
  float number() const { return static_cast<float>(kite::utils::atof(value())); }
  int integer() const { return kite::utils::textToInt32(value()); }
  // Only the exact text "1" is true, so "true" reads as false.
  bool boolean() const { return std::strcmp(value(), "1") == 0; }
};

// Pose keys of bones and frames; false for any other key.
bool readBinaryPoseKey(const std::string& key, const BinNode& value, BaseData* node,
                       const _DataInfo* dataInfo) {
  // Returns true when the key was consumed, so the bone, frame and skin loops can skip their own
  // key tests.
  if (key == "x") {
    // Scaled in double before narrowing to float.
    node->x = static_cast<float>(kite::utils::atof(value.value()) * dataInfo->contentScale);
  } else if (key == "y") {
    node->y = static_cast<float>(kite::utils::atof(value.value()) * dataInfo->contentScale);
  } else if (key == "z") {
    node->zOrder = value.integer();
  } else if (key == "kX") {
    node->skewX = value.number();
  } else if (key == "kY") {
    node->skewY = value.number();
  } else if (key == "cX") {
    node->scaleX = value.number();
  } else if (key == "cY") {
    node->scaleY = value.number();
  } else {
    return false;
  }
  return true;
}

void readBinaryColor(const BinNode& color, BaseData* node) {
  node->useColorInfo = true;
  // useColorInfo is set even when the shape does not match. Channels are filled only for a node
  // with the same type value the root must have and exactly four children, taken positionally as
  // a, r, g, b.
  if (color.type() != 3 || color.count() != 4) return;
  node->a = color.child(0).integer();
  node->r = color.child(1).integer();
  node->g = color.child(2).integer();
  node->b = color.child(3).integer();
}

// Colour of a bone or frame object, by version.
void readBinaryPoseColor(const BinNode& object, BaseData* node, const _DataInfo* dataInfo) {
  // From 1.1 on the colour is found by its key. Before that, the first member is taken as the
  // colour when its count() is above zero.
  if (dataInfo->currentDataVersion >= 1.1f) {
    for (int i = 0; i < object.count(); ++i) {
      if (object.child(i).key() == A_COLOR) readBinaryColor(object.child(i), node);
    }
  } else if (object.count() > 0 && object.child(0).count() > 0) {
    readBinaryColor(object.child(0), node);
  }
}

std::vector<float> binaryFloats(const BinNode& array) {
  std::vector<float> values;
  for (int i = 0; i < array.count(); ++i) values.push_back(array.child(i).number());
  return values;
}

DisplayData* decodeBinaryDisplay(const BinNode& json, _DataInfo* dataInfo) {
  // Displays are positional: member 0 holds the name, member 1 the displayType, and for sprites
  // member 2 the skin list. A display that fails these checks returns nullptr, and the bone skips
  // it.
  if (json.count() < 2 || json.child(1).key() != A_DISPLAY_TYPE) {
    kite::log("DataReaderHelper: %s: display without its type skipped", dataInfo->filename.c_str());
    return nullptr;
  }
  const int type = json.child(1).integer();
  if (type == KT_DISPLAY_SPRITE) {
    if (json.count() < 3) {
      kite::log("DataReaderHelper: %s: sprite display without skin skipped",
                dataInfo->filename.c_str());
      return nullptr;
    }
    auto* sprite = new SpriteDisplayData();
    sprite->displayName = json.child(0).value();
    const BinNode skins = json.child(2);
    if (skins.count() > 0) {
      const BinNode skin = skins.child(0);
      BaseData& s = sprite->skinData;
      for (int i = 0; i < skin.count(); ++i) {
        const BinNode member = skin.child(i);
        const std::string key = member.key();
        // z is ignored for skins; x and y are scaled by contentScale, as for bones.
        if (key != "z") readBinaryPoseKey(key, member, &s, dataInfo);
      }
    }
    return sprite;
  }
  DisplayData* display = nullptr;
  if (type == KT_DISPLAY_ARMATURE) {
    // Named at position 0 like sprites: the object's own text is empty.
    display = new ArmatureDisplayData();
    display->displayName = json.child(0).value();
  } else if (type == KT_DISPLAY_PARTICLE) {
    display = new ParticleDisplayData();
    // Every plist member is read, so if there are several the last one wins.
    for (int i = 0; i < json.count(); ++i) {
      if (json.child(i).key() == A_PLIST) {
        display->displayName = dataInfo->baseFilePath + json.child(i).value();
      }
    }
  } else {
    display = new SpriteDisplayData();
    display->displayType = type;
  }
  return display;
}

BoneData* decodeBinaryBone(const BinNode& json, _DataInfo* dataInfo) {
  auto* bone = new BoneData();
  bone->init();
  readBinaryPoseColor(json, bone, dataInfo);
  for (int i = 0; i < json.count(); ++i) {
    const BinNode member = json.child(i);
    const std::string key = member.key();
    if (readBinaryPoseKey(key, member, bone, dataInfo)) continue;
    if (key == A_NAME) {
      bone->name = member.value();
    } else if (key == A_PARENT) {
      bone->parentName = member.value();
    } else if (key == DISPLAY_DATA) {
      for (int d = 0; d < member.count(); ++d) {
        if (DisplayData* display = decodeBinaryDisplay(member.child(d), dataInfo)) {
          bone->addDisplayData(display);
          display->release();
        }
      }
    }
  }
  return bone;
}

ArmatureData* decodeBinaryArmature(const BinNode& json, _DataInfo* dataInfo) {
  // Armatures are positional too: member 1 is the version, 2 the name and 3 the bone list; member
  // 0 is not read.
  if (json.count() < 4) {
    kite::log("DataReaderHelper: %s: armature of %d members skipped", dataInfo->filename.c_str(),
              json.count());
    return nullptr;
  }
  auto* armature = new ArmatureData();
  armature->init();
  armature->dataVersion = json.child(1).number();
  // As in JSON, this version governs the rest of the file's decoding until another armature
  // replaces it.
  dataInfo->currentDataVersion = armature->dataVersion;
  armature->name = json.child(2).value();
  const BinNode bones = json.child(3);
  for (int i = 0; i < bones.count(); ++i) {
    BoneData* bone = decodeBinaryBone(bones.child(i), dataInfo);
    armature->addBoneData(bone);
    bone->release();
  }
  return armature;
}

FrameData* decodeBinaryFrame(const BinNode& json, _DataInfo* dataInfo) {
  auto* frame = new FrameData();
  // Absent keys keep FrameData's constructed values; unlike JSON, there are no fallbacks for
  // blend, tweenFrame or dr.
  readBinaryPoseColor(json, frame, dataInfo);
  for (int i = 0; i < json.count(); ++i) {
    const BinNode member = json.child(i);
    const std::string key = member.key();
    if (readBinaryPoseKey(key, member, frame, dataInfo)) continue;
    if (key == "twE") {
      frame->tweenEasing = member.integer();
    } else if (key == "dI") {
      frame->displayIndex = member.integer();
    } else if (key == "bd_src") {
      frame->blendFunc.src = static_cast<uint32_t>(member.integer());
    } else if (key == "bd_dst") {
      frame->blendFunc.dst = static_cast<uint32_t>(member.integer());
    } else if (key == "tweenFrame") {
      frame->tweenFrame = member.boolean();
    } else if (key == "evt") {
      frame->eventName = member.value();
    } else if (key == "dr" && dataInfo->currentDataVersion < 0.3f) {
      frame->duration = member.integer();
    } else if (key == "fi" && dataInfo->currentDataVersion >= 0.3f) {
      frame->frameIndex = member.integer();
    } else if (key == "twEP") {
      setEasingParams(frame, binaryFloats(member));
    }
  }
  return frame;
}

MovementBoneData* decodeBinaryTrack(const BinNode& json, _DataInfo* dataInfo) {
  auto* track = new MovementBoneData();
  track->init();
  // Members may come in any order; frames are appended as their list is met.
  for (int i = 0; i < json.count(); ++i) {
    const BinNode member = json.child(i);
    const std::string key = member.key();
    if (key == A_NAME) {
      track->name = member.value();
    } else if (key == "dl") {
      track->delay = member.number();
    } else if (key == FRAME_DATA) {
      for (int f = 0; f < member.count(); ++f) {
        addVersionedFrame(track, decodeBinaryFrame(member.child(f), dataInfo), dataInfo);
      }
    }
  }
  // Runs after all members, so unwrapping sees the complete frame list.
  finishVersionedTrack(track, dataInfo);
  return track;
}

MovementData* decodeBinaryMovement(const BinNode& json, _DataInfo* dataInfo) {
  auto* movement = new MovementData();
  // Matches the JSON fallback of 1 when "sc" is absent; other fields keep MovementData's
  // constructed values.
  movement->scale = 1.0f;
  for (int i = 0; i < json.count(); ++i) {
    const BinNode member = json.child(i);
    const std::string key = member.key();
    if (key == A_NAME) {
      movement->name = member.value();
    } else if (key == "lp") {
      movement->loop = member.boolean();
    } else if (key == "drTW") {
      movement->durationTween = member.integer();
    } else if (key == "to") {
      movement->durationTo = member.integer();
    } else if (key == "dr") {
      movement->duration = member.integer();
    } else if (key == "sc") {
      movement->scale = member.number();
    } else if (key == "twE") {
      movement->tweenEasing = member.integer();
    } else if (key == MOVEMENT_BONE_DATA) {
      for (int t = 0; t < member.count(); ++t) {
        MovementBoneData* track = decodeBinaryTrack(member.child(t), dataInfo);
        movement->addMovementBoneData(track);
        track->release();
      }
    }
  }
  return movement;
}

AnimationData* decodeBinaryAnimation(const BinNode& json, _DataInfo* dataInfo) {
  auto* animation = new AnimationData();
  for (int i = 0; i < json.count(); ++i) {
    const BinNode member = json.child(i);
    const std::string key = member.key();
    if (key == A_NAME) {
      animation->name = member.value();
    } else if (key == MOVEMENT_DATA) {
      for (int m = 0; m < member.count(); ++m) {
        MovementData* movement = decodeBinaryMovement(member.child(m), dataInfo);
        animation->addMovement(movement);
        movement->release();
      }
    }
  }
  return animation;
}

ContourData* decodeBinaryContour(const BinNode& json, _DataInfo* dataInfo) {
  auto* contour = new ContourData();
  contour->init();
  for (int i = 0; i < json.count(); ++i) {
    // Only the first "vertex" member is read; the break skips any later ones.
    if (json.child(i).key() != VERTEX_POINT) continue;
    const BinNode vertices = json.child(i);
    for (int v = vertices.count() - 1; v >= 0; --v) {
      const BinNode point = vertices.child(v);
      // A point needs x and y as its first two children; shorter points are logged and dropped.
      if (point.count() < 2) {
        kite::log("DataReaderHelper: %s: contour vertex of %d members skipped",
                  dataInfo->filename.c_str(), point.count());
        continue;
      }
      kite::Vec2 vertex(point.child(0).number(), point.child(1).number());
      contour->addVertex(vertex);
    }
    break;
  }
  return contour;
}

TextureData* decodeBinaryTexture(const BinNode& json, _DataInfo* dataInfo) {
  auto* texture = new TextureData();
  texture->init();
  for (int i = 0; i < json.count(); ++i) {
    const BinNode member = json.child(i);
    const std::string key = member.key();
    if (key == A_NAME) {
      texture->name = member.value();
    } else if (key == "width") {
      texture->width = member.number();
    } else if (key == "height") {
      texture->height = member.number();
    } else if (key == "pX") {
      texture->pivotX = member.number();
    } else if (key == "pY") {
      texture->pivotY = member.number();
    } else if (key == CONTOUR_DATA) {
      for (int c = 0; c < member.count(); ++c) {
        ContourData* contour = decodeBinaryContour(member.child(c), dataInfo);
        texture->addContourData(contour);
        contour->release();
      }
    }
  }
  return texture;
}

}  // namespace

// ---- the reader ----

DataReaderHelper* DataReaderHelper::getInstance() {
  // Created on first use; after purge releases it, the next call builds a fresh one.
  if (!gReader) gReader = new DataReaderHelper();
  return gReader;
}

void DataReaderHelper::purge() {
  // Clearing the list lets every file be read again by the next reader.
  gConfigFileList.clear();
  if (gReader) gReader->release();
  gReader = nullptr;
}

void DataReaderHelper::removeConfigFile(const std::string& filePath) {
  // Only forgets the path so that a later add reads the file again; records already registered
  // stay in the manager.
  gConfigFileList.erase(std::remove(gConfigFileList.begin(), gConfigFileList.end(), filePath),
                        gConfigFileList.end());
}

void DataReaderHelper::addDataFromFile(const std::string& filePath) {
  // A path already requested, synchronously or asynchronously, is not read again.
  if (isListed(filePath)) return;
  // Listed before reading, so a file that fails to read or parse is not retried until
  // removeConfigFile is called.
  gConfigFileList.push_back(filePath);
  const ConfigType type = typeOf(filePath);
  const std::string content = readFile(filePath, type, _getFileMutex);
  _DataInfo dataInfo;
  dataInfo.filename = filePath;
  dataInfo.baseFilePath = baseOf(filePath);
  // XML decoding never reads contentScale; the JSON and binary readers set their own value before
  // decoding.
  dataInfo.contentScale = 0;
  if (type == KT_XML) {
    addDataFromCache(content, &dataInfo);
  } else if (type == KT_JSON) {
    addDataFromJsonCache(content, &dataInfo);
  } else if (type == KT_BINARY) {
    addDataFromBinaryCache(content.data(), content.size(), &dataInfo);
  } else {
    kite::log("DataReaderHelper: %s: unknown data file type, nothing read", filePath.c_str());
  }
}

void DataReaderHelper::addDataFromCache(const std::string& content, _DataInfo* dataInfo) {
  if (content.empty()) return;  // logged where it was read
  tinyxml2::XMLDocument document;
  // tinyxml2 refuses elements nested deeper than its depth limit.
  if (document.Parse(content.c_str()) != tinyxml2::XML_SUCCESS || !document.RootElement()) {
    kite::log("DataReaderHelper: %s is not armature XML", dataInfo->filename.c_str());
    return;
  }
  tinyxml2::XMLElement* root = document.RootElement();
  // A missing version attribute leaves xmlVersion as _DataInfo set it.
  root->QueryFloatAttribute(A_VERSION, &dataInfo->xmlVersion);
  // Armatures are decoded and registered before animations, so skeletonNamed can find the skeleton
  // of an animation from the same file.
  eachChild(root->FirstChildElement("armatures"), "armature", [&](tinyxml2::XMLElement* xml) {
    ArmatureData* armature = decodeArmature(xml, dataInfo);
    registerRecord(0, armature->name, armature, dataInfo);
  });
  eachChild(root->FirstChildElement("animations"), "animation", [&](tinyxml2::XMLElement* xml) {
    AnimationData* animation = decodeAnimation(xml, dataInfo);
    registerRecord(1, animation->name, animation, dataInfo);
  });
  // Textures come from the SubTexture elements of the TextureAtlas section.
  eachChild(root->FirstChildElement("TextureAtlas"), "SubTexture",
            [&](tinyxml2::XMLElement* xml) {
              TextureData* texture = decodeTexture(xml, dataInfo);
              registerRecord(2, texture->name, texture, dataInfo);
            });
}

ArmatureData* DataReaderHelper::decodeArmature(tinyxml2::XMLElement* armatureXML,
                                               _DataInfo* dataInfo) {
  auto* armature = new ArmatureData();
  armature->init();
  armature->name = xmlText(armatureXML, A_NAME);
  // Bones are the "b" children, in document order.
  eachChild(armatureXML, "b", [&](tinyxml2::XMLElement* boneXML) {
    BoneData* bone = decodeBone(boneXML, armatureXML, dataInfo);
    armature->addBoneData(bone);
    bone->release();
  });
  return armature;
}

BoneData* DataReaderHelper::decodeBone(tinyxml2::XMLElement* boneXML, tinyxml2::XMLElement*,
                                       _DataInfo* dataInfo) {
  auto* bone = new BoneData();
  bone->init();
  bone->name = xmlText(boneXML, A_NAME);
  bone->parentName = xmlText(boneXML, A_PARENT);
  // z keeps its constructed value when absent.
  boneXML->QueryIntAttribute("z", &bone->zOrder);
  eachChild(boneXML, "d", [&](tinyxml2::XMLElement* displayXML) {
    DisplayData* display = decodeBoneDisplay(displayXML, dataInfo);
    bone->addDisplayData(display);
    display->release();
  });
  return bone;
}

DisplayData* DataReaderHelper::decodeBoneDisplay(tinyxml2::XMLElement* displayXML, _DataInfo*) {
  int isArmature = 0;
  DisplayData* display = nullptr;
  // Only a present, non-zero isArmature gives an armature display; everything else becomes a
  // sprite.
  if (displayXML->QueryIntAttribute("isArmature", &isArmature) == tinyxml2::XML_SUCCESS &&
      isArmature != 0) {
    display = new ArmatureDisplayData();
  } else {
    display = new SpriteDisplayData();
  }
  display->displayName = xmlText(displayXML, A_NAME);
  return display;
}

AnimationData* DataReaderHelper::decodeAnimation(tinyxml2::XMLElement* animationXML,
                                                 _DataInfo* dataInfo) {
  auto* animation = new AnimationData();
  animation->name = xmlText(animationXML, A_NAME);
  // The skeleton is looked up by the animation's own name. It may be null, and then no track gets
  // a parent frame.
  ArmatureData* armature = skeletonNamed(animation->name, dataInfo);
  eachChild(animationXML, "mov", [&](tinyxml2::XMLElement* movementXML) {
    MovementData* movement = decodeMovement(movementXML, armature, dataInfo);
    animation->addMovement(movement);
    movement->release();
  });
  return animation;
}

MovementData* DataReaderHelper::decodeMovement(tinyxml2::XMLElement* movementXML,
                                               ArmatureData* armatureData, _DataInfo* dataInfo) {
  auto* movement = new MovementData();
  movement->name = xmlText(movementXML, A_NAME);
  // Each missing attribute keeps MovementData's constructed value.
  movementXML->QueryIntAttribute("dr", &movement->duration);
  movementXML->QueryIntAttribute("to", &movement->durationTo);
  movementXML->QueryIntAttribute("drTW", &movement->durationTween);
  int loop = 0;
  if (movementXML->QueryIntAttribute("lp", &loop) == tinyxml2::XML_SUCCESS) {
    // Any non-zero lp means looping.
    movement->loop = loop != 0;
  }
  movement->tweenEasing = xmlEasing(movementXML, movement->tweenEasing);
  eachChild(movementXML, "b", [&](tinyxml2::XMLElement* trackXML) {
    const std::string name = xmlText(trackXML, A_NAME);
    // Only the first track with a given name is kept.
    if (movement->getMovementBoneData(name)) return;
    BoneData* bone = armatureData ? armatureData->getBoneData(name) : nullptr;
    tinyxml2::XMLElement* parentXML = nullptr;
    // The parent's track is the first "b" in this same movement named after the bone's parentName.
    // The scan repeats for each track, so a movement of n tracks costs up to n² name comparisons.
    if (bone && !bone->parentName.empty()) {
      eachChild(movementXML, "b", [&](tinyxml2::XMLElement* candidate) {
        if (!parentXML && xmlText(candidate, A_NAME) == bone->parentName) parentXML = candidate;
      });
    }
    MovementBoneData* track = decodeMovementBone(trackXML, parentXML, bone, dataInfo);
    movement->addMovementBoneData(track);
    track->release();
  });
  return movement;
}

MovementBoneData* DataReaderHelper::decodeMovementBone(tinyxml2::XMLElement* movBoneXml,
                                                       tinyxml2::XMLElement* parentXml,
                                                       BoneData* boneData, _DataInfo* dataInfo) {
  auto* track = new MovementBoneData();
  track->init();
  // A missing sc keeps the track's scale from init.
  movBoneXml->QueryFloatAttribute("sc", &track->scale);
  float delay = 0;
  if (movBoneXml->QueryFloatAttribute("dl", &delay) == tinyxml2::XML_SUCCESS) {
    // A positive delay loses 1, so dl 3 gives 2 and dl 0.5 gives -0.5; zero and negative values
    // are kept.
    track->delay = delay > 0 ? delay - 1 : delay;
  }
  track->name = xmlText(movBoneXml, A_NAME);

  // Parent frames are collected up front so they can be walked forward in step with the child
  // frames.
  std::vector<tinyxml2::XMLElement*> parentFrames;
  eachChild(parentXml, "f", [&](tinyxml2::XMLElement* f) { parentFrames.push_back(f); });
  size_t parentIndex = 0;
  int parentStart = 0;
  int parentDuration = 0;
  tinyxml2::XMLElement* parentFrame = nullptr;
  // Start of the current child frame, counted in frames from the start of the movement.
  int childStart = 0;
  eachChild(movBoneXml, "f", [&](tinyxml2::XMLElement* frameXML) {
    if (parentXml) {
      // Advances through the parent frames, laid end to end by their dr, until one covers
      // childStart. Example: parent durations 4 and 6 cover [0,4) and [4,10). Child frames of
      // duration 3 start at 0, 3 and 6, so the first two pair with parent 0 and the third with
      // parent 1. When the parent frames run out, the last one stays in use.
      while (parentIndex < parentFrames.size() &&
             !(parentFrame && parentStart <= childStart &&
               childStart < parentStart + parentDuration)) {
        parentStart += parentDuration;
        parentFrame = parentFrames[parentIndex];
        // A parent frame without dr keeps the previous frame's duration; before the first parent
        // frame that value is 0.
        parentFrame->QueryIntAttribute("dr", &parentDuration);
        ++parentIndex;
      }
    }
    FrameData* frame = decodeFrame(frameXML, parentFrame, boneData, dataInfo);
    track->addFrameData(frame);
    // The index is the running sum of the durations before this frame, and the track's duration
    // grows to the end of the last frame.
    frame->frameIndex = childStart;
    childStart += frame->duration;
    track->duration = static_cast<float>(childStart);
    frame->release();
  });
  // XML tracks are always unwrapped and closed, whatever their version.
  unwrapRotation(track);
  appendClosingFrame(track);
  return track;
}

FrameData* DataReaderHelper::decodeFrame(tinyxml2::XMLElement* frameXML,
                                         tinyxml2::XMLElement* parentFrameXml, BoneData*,
                                         _DataInfo* dataInfo) {
  auto* frame = new FrameData();
  frame->movementName = xmlText(frameXML, "mov");
  frame->eventName = xmlText(frameXML, "evt");
  frame->soundName = xmlText(frameXML, "sd");
  frame->soundEffectName = xmlText(frameXML, "sdE");
  // Missing attributes keep FrameData's constructed values.
  frameXML->QueryBoolAttribute("tweenFrame", &frame->tweenFrame);
  readXmlPosition(frameXML, dataInfo->xmlVersion, *frame);
  frameXML->QueryFloatAttribute("cX", &frame->scaleX);
  frameXML->QueryFloatAttribute("cY", &frame->scaleY);
  frameXML->QueryIntAttribute("dr", &frame->duration);
  frameXML->QueryIntAttribute("dI", &frame->displayIndex);
  frameXML->QueryIntAttribute("z", &frame->zOrder);
  frameXML->QueryFloatAttribute("twR", &frame->tweenRotation);
  int blend = 0;
  // There are four outcomes: 3, 5 and 8 select their own pairs, and any other present value
  // selects the default pair. Without bd, the constructed blend stays.
  if (frameXML->QueryIntAttribute("bd", &blend) == tinyxml2::XML_SUCCESS) {
    switch (blend) {
      case 3: frame->blendFunc = {KT_GL_DST_COLOR, KT_GL_SRC_ALPHA_INV}; break;
      case 5: frame->blendFunc = {KT_GL_ONE, KT_GL_SRC_COLOR_INV}; break;
      case 8: frame->blendFunc = {KT_GL_SRC_ALPHA, KT_GL_ONE}; break;
      default: frame->blendFunc = {KT_GL_ONE, KT_GL_SRC_ALPHA_INV}; break;
    }
  }
  frame->tweenEasing = xmlEasing(frameXML, frame->tweenEasing);
  if (auto* color = frameXML->FirstChildElement("colorTransform")) {
    auto channel = [color](const char* multiplier, const char* offset) {
      // The first attribute (aM, rM, ...) defaults to 0 and the second (a, r, ...) to 100, so an
      // empty colorTransform gives 100 on every channel. aM 100 with a 0 gives 255, and rM 50 with
      // r 10 gives 137.5, truncated to 137.
      int m = 0;
      int o = 100;
      color->QueryIntAttribute(multiplier, &m);
      color->QueryIntAttribute(offset, &o);
      // Through float, so 100 × 2.55 makes 255.
      return static_cast<int>(static_cast<float>(m * 2.55 + o));
    };
    frame->a = channel("aM", "a");
    frame->r = channel("rM", "r");
    frame->g = channel("gM", "g");
    frame->b = channel("bM", "b");
    frame->useColorInfo = true;
  }
  if (parentFrameXml) {
    // Only the parent frame's x, y and skew are read, with the same version rules and sign flips
    // as the frame itself; its scale is not read.
    BaseData parent;
    readXmlPosition(parentFrameXml, dataInfo->xmlVersion, parent);
    // Runs after every frame attribute has been read, so TransformHelp combines the frame's final
    // values with the parent pose.
    TransformHelp::transformFromParent(*frame, parent);
  }
  return frame;
}

TextureData* DataReaderHelper::decodeTexture(tinyxml2::XMLElement* textureXML,
                                             _DataInfo* dataInfo) {
  auto* texture = new TextureData();
  texture->init();
  texture->name = xmlText(textureXML, A_NAME);
  // From version 2.0 on, the pivot comes from kite_pX and kite_pY.
  const bool kiteNames = dataInfo->xmlVersion >= 2.0f;
  float px = 0, py = 0, width = 0, height = 0;
  textureXML->QueryFloatAttribute(kiteNames ? "kite_pX" : "pX", &px);
  textureXML->QueryFloatAttribute(kiteNames ? "kite_pY" : "pY", &py);
  textureXML->QueryFloatAttribute("width", &width);
  textureXML->QueryFloatAttribute("height", &height);
  // A size of 0 keeps the centre pivot.
  if (width != 0) texture->pivotX = px / width;
  // Pivots become fractions of the size, with y flipped. Width 100 and pX 25 give 0.25; height 80
  // and pY 20 give (80 - 20) / 80 = 0.75.
  if (height != 0) texture->pivotY = (height - py) / height;
  eachChild(textureXML, "con", [&](tinyxml2::XMLElement* contourXML) {
    ContourData* contour = decodeContour(contourXML, dataInfo);
    texture->addContourData(contour);
    contour->release();
  });
  return texture;
}

ContourData* DataReaderHelper::decodeContour(tinyxml2::XMLElement* contourXML, _DataInfo*) {
  auto* contour = new ContourData();
  contour->init();
  // Vertices are kept in document order with y negated, while the JSON and binary readers reverse
  // the order and keep y as read.
  eachChild(contourXML, "con_vt", [&](tinyxml2::XMLElement* vertexXML) {
    float x = 0, y = 0;
    vertexXML->QueryFloatAttribute("x", &x);
    vertexXML->QueryFloatAttribute("y", &y);
    kite::Vec2 vertex(x, -y);
    contour->addVertex(vertex);
  });
  return contour;
}

void DataReaderHelper::addDataFromJsonCache(const std::string& content, _DataInfo* dataInfo) {
  if (content.empty()) return;  // logged where it was read
  rapidjson::Document json;
  // On a false return nothing is decoded or registered.
  if (!parseJson(content, json, "DataReaderHelper: " + dataInfo->filename)) return;
  if (!json.IsObject()) {
    kite::log("DataReaderHelper: %s is not armature JSON", dataInfo->filename.c_str());
    return;
  }
  // content_scale applies to every position in the file and falls back to 1.
  dataInfo->contentScale = dict().getFloatValue_json(json, A_CONTENT_SCALE, 1.0f);
  // Sections are decoded in the order armatures, animations, textures, so the last armature's
  // version is current while animations decode.
  int count = dict().getArrayCount_json(json, ARMATURE_DATA);
  for (int i = 0; i < count; ++i) {
    ArmatureData* armature =
        decodeJsonArmature(dict().getDictionaryFromArray_json(json, ARMATURE_DATA, i), dataInfo);
    registerRecord(0, armature->name, armature, dataInfo);
  }
  count = dict().getArrayCount_json(json, ANIMATION_DATA);
  for (int i = 0; i < count; ++i) {
    AnimationData* animation = decodeJsonAnimation(
        dict().getDictionaryFromArray_json(json, ANIMATION_DATA, i), dataInfo);
    registerRecord(1, animation->name, animation, dataInfo);
  }
  count = dict().getArrayCount_json(json, TEXTURE_DATA);
  for (int i = 0; i < count; ++i) {
    TextureData* texture =
        decodeJsonTexture(dict().getDictionaryFromArray_json(json, TEXTURE_DATA, i));
    registerRecord(2, texture->name, texture, dataInfo);
  }
  if (!autoLoadSprites(dataInfo)) return;
  count = dict().getArrayCount_json(json, CONFIG_FILE_PATH);
  for (int i = 0; i < count; ++i) {
    const char* path = dict().getStringValueFromArray_json(json, CONFIG_FILE_PATH, i);
    // A non-string entry ends the list; later entries are not loaded.
    if (!path) break;
    loadNamedSheet(path, dataInfo, true);
  }
}

void DataReaderHelper::addDataFromBinaryCache(const char* fileContent, size_t length,
                                              _DataInfo* dataInfo) {
  if (length == 0) return;  // logged where it was read
  KiteLoader loader;
  // The loader reads from a private, writable copy of the content.
  std::vector<char> buffer(fileContent, fileContent + length);
  if (!loader.ReadKiteBinBuff(buffer.data(), buffer.size()) ||
      loader.GetRootNode()->GetType(&loader) != 3) {
    kite::log("DataReaderHelper: %s is not armature binary data", dataInfo->filename.c_str());
    return;
  }
  const BinNode root{loader.GetRootNode(), &loader};
  // Sections are handled in file order, so content_scale affects only the sections that follow it;
  // earlier ones use 1.
  dataInfo->contentScale = 1.0f;
  for (int i = 0; i < root.count(); ++i) {
    const BinNode section = root.child(i);
    const std::string key = section.key();
    if (key == A_CONTENT_SCALE) {
      dataInfo->contentScale = section.number();
    } else if (key == ARMATURE_DATA) {
      for (int e = 0; e < section.count(); ++e) {
        if (ArmatureData* armature = decodeBinaryArmature(section.child(e), dataInfo)) {
          registerRecord(0, armature->name, armature, dataInfo);
        }
      }
    } else if (key == ANIMATION_DATA) {
      for (int e = 0; e < section.count(); ++e) {
        AnimationData* animation = decodeBinaryAnimation(section.child(e), dataInfo);
        registerRecord(1, animation->name, animation, dataInfo);
      }
    } else if (key == TEXTURE_DATA) {
      for (int e = 0; e < section.count(); ++e) {
        TextureData* texture = decodeBinaryTexture(section.child(e), dataInfo);
        registerRecord(2, texture->name, texture, dataInfo);
      }
    }
  }
  if (!autoLoadSprites(dataInfo)) return;
  // Sheets are handled in a second pass, after every record is decoded.
  for (int i = 0; i < root.count(); ++i) {
    const BinNode section = root.child(i);
    if (section.key() != CONFIG_FILE_PATH) continue;
    for (int e = 0; e < section.count(); ++e) {
      loadNamedSheet(section.child(e).value(), dataInfo, false);
    }
  }
}

// ---- asynchronous loading ----

void DataReaderHelper::addDataFromFileAsync(const std::string& imagePath,
                                            const std::string& plistPath,
                                            const std::string& filePath, kite::Ref* target,
                                            kite::SEL_SCHEDULE selector) {
  // An already requested path queues nothing, and the callback runs at once with the current
  // progress. With a total of 4 and 1 pending it gets 0.75; with nothing under way it gets 1.0.
  // The target is not retained on this path.
  if (isListed(filePath)) {
    if (target && selector) {
      const float progress =
          _totalCount == 0 && _pendingCount == 0
              ? 1.0f
              : static_cast<float>(_totalCount - _pendingCount) / static_cast<float>(_totalCount);
      (target->*selector)(progress);
    }
    return;
  }
  gConfigFileList.push_back(filePath);

  // The queues and the loading thread are created by the first request and live until the
  // destructor.
  if (!_requestQueue) {
    _requestQueue = new std::queue<_AsyncStruct*>();
    _resultQueue = new std::queue<_DataInfo*>();
    _loadingThread = new std::thread(&DataReaderHelper::loadData, this);
  }
  // The completion step is scheduled when the first request of a batch arrives, and the last
  // completion unschedules it.
  if (_pendingCount == 0) {
    kite::Director::getInstance()->getScheduler()->schedule(
        KT_SCHEDULE_SELECTOR(DataReaderHelper::addDataAsyncCallBack), this, 0, false);
  }
  ++_pendingCount;
  ++_totalCount;
  // Retained so the target lives until its callback; it is released in addDataAsyncCallBack or in
  // the destructor.
  if (target) target->retain();

  auto* request = new _AsyncStruct();
  request->filename = filePath;
  request->baseFilePath = baseOf(filePath);
  request->target = target;
  request->selector = selector;
  request->autoLoadSpriteFile = ArmatureDataManager::getInstance()->isAutoLoadSpriteFile();
  request->imagePath = imagePath;
  request->plistPath = plistPath;
  const ConfigType type = typeOf(filePath);
  // The file is read here on the calling thread, under the same mutex as the synchronous path.
  request->fileContent = readFile(filePath, type, _getFileMutex);
  // Unknown extensions get 0 and are parsed as XML on the loading thread.
  request->configType = type == KT_JSON ? 1 : type == KT_BINARY ? 2 : 0;

  {
    std::lock_guard<std::mutex> lock(_requestQueueMutex);
    _requestQueue->push(request);
  }
  // Notifying under _sleepMutex means the loader is either before its emptiness check, which then
  // sees this request, or already waiting and woken, so the wake-up cannot be lost.
  std::lock_guard<std::mutex> lock(_sleepMutex);
  _sleepCondition.notify_one();
}

void DataReaderHelper::loadData() {
  // Requests are taken one at a time, so the queue mutex is held only for the pop, not during
  // parsing.
  for (;;) {
    _AsyncStruct* request = nullptr;
    {
      std::lock_guard<std::mutex> lock(_requestQueueMutex);
      if (!_requestQueue->empty()) {
        request = _requestQueue->front();
        _requestQueue->pop();
      }
    }
    if (!request) {
      // The emptiness check and the wait share _sleepMutex with the notify in
      // addDataFromFileAsync.
      std::unique_lock<std::mutex> lock(_sleepMutex);
      bool empty = false;
      {
        std::lock_guard<std::mutex> queueLock(_requestQueueMutex);
        empty = _requestQueue->empty();
      }
      // The loop quits only once the queue is empty, so the destructor's join lets every queued
      // request finish first.
      if (empty && _quitRequested) break;
      // A spurious wake-up just loops back to the pop.
      if (empty) _sleepCondition.wait(lock);
      continue;
    }

    auto* dataInfo = new _DataInfo();
    // A set asyncStruct makes registerRecord keep records in decoded and makes loadNamedSheet
    // queue paths, so the decoding below makes no manager call.
    dataInfo->asyncStruct = request;
    dataInfo->filename = request->filename;
    dataInfo->baseFilePath = request->baseFilePath;
    dataInfo->contentScale = 0;
    if (request->configType == 2) {
      addDataFromBinaryCache(request->fileContent.data(), request->fileContent.size(), dataInfo);
    } else {
      // Text formats are copied up to the first NUL byte; binary data keeps its full length.
      const std::string text(request->fileContent.c_str());
      if (request->configType == 1) {
        addDataFromJsonCache(text, dataInfo);
      } else {
        addDataFromCache(text, dataInfo);
      }
    }
    std::lock_guard<std::mutex> lock(_resultQueueMutex);
    // Results are handed back under their own mutex, and addDataAsyncCallBack pops them on the
    // scheduler tick.
    _resultQueue->push(dataInfo);
  }
}

void DataReaderHelper::registerDecoded(_DataInfo* dataInfo) {
  _AsyncStruct* request = dataInfo->asyncStruct;
  // With asyncStruct cleared, registerRecord takes the immediate path: it adds each record to the
  // manager and releases it.
  dataInfo->asyncStruct = nullptr;  // registers at once from here
  for (const auto& decoded : dataInfo->decoded) {
    registerRecord(decoded.kind, decoded.name, decoded.record, dataInfo);
  }
  dataInfo->decoded.clear();
  // Restored because callers still read the request afterwards.
  dataInfo->asyncStruct = request;
}

void DataReaderHelper::addDataAsyncCallBack(float) {
  _DataInfo* dataInfo = nullptr;
  {
    std::lock_guard<std::mutex> lock(_resultQueueMutex);
    // At most one result is completed per tick; the result queue stays null until the first async
    // request.
    if (!_resultQueue || _resultQueue->empty()) return;
    dataInfo = _resultQueue->front();
    _resultQueue->pop();
  }
  _AsyncStruct* request = dataInfo->asyncStruct;
  registerDecoded(dataInfo);

  auto* manager = ArmatureDataManager::getInstance();
  // The explicitly named sheet is loaded before the sheets the data file lists.
  if (!request->imagePath.empty() && !request->plistPath.empty()) {
    std::lock_guard<std::mutex> lock(_getFileMutex);
    manager->addSpriteFrameFromFile(request->plistPath, request->imagePath, dataInfo->filename);
  }
  while (!dataInfo->configFileQueue.empty()) {
    const std::string& path = dataInfo->configFileQueue.front();
    {
      std::lock_guard<std::mutex> lock(_getFileMutex);
      manager->addSpriteFrameFromFile(request->baseFilePath + path + ".plist",
                                      request->baseFilePath + path + ".png", dataInfo->filename);
    }
    dataInfo->configFileQueue.pop();
  }

  // Counting down before the callback lets the last callback report 1.0. With a total of 3, the
  // first completion reports 1/3 and the third 3/3.
  --_pendingCount;
  kite::KeepAlive hold(this);  // the callback may end the data manager, and this reader with it
  if (request->target && request->selector) {
    (request->target->*request->selector)(static_cast<float>(_totalCount - _pendingCount) /
                                          static_cast<float>(_totalCount));
  }
  if (request->target) request->target->release();
  // Once popped, the request and its _DataInfo are owned here.
  delete request;
  delete dataInfo;

  // Once nothing is pending the total restarts, so the next batch's progress counts from zero.
  if (_pendingCount == 0) {
    _totalCount = 0;
    kite::Director::getInstance()->getScheduler()->unschedule(
        KT_SCHEDULE_SELECTOR(DataReaderHelper::addDataAsyncCallBack), this);
  }
}

DataReaderHelper::~DataReaderHelper() {
  {
    // Setting the flag and notifying under _sleepMutex wakes a waiting loader, which then breaks
    // out once the request queue is empty.
    std::lock_guard<std::mutex> lock(_sleepMutex);
    _quitRequested = true;
    _sleepCondition.notify_one();
  }
  if (_loadingThread) {
    // Joining first means no result can be pushed while the remaining ones are drained below.
    _loadingThread->join();
    delete _loadingThread;
    _loadingThread = nullptr;
  }
  // Finished reads are registered and their targets let go, without callbacks;
  // a reader purged while its callback ran outlives the manager and only drops them.
  const bool current = gReader == this;
  while (_resultQueue && !_resultQueue->empty()) {
    _DataInfo* dataInfo = _resultQueue->front();
    _resultQueue->pop();
    if (current) {
      registerDecoded(dataInfo);
    } else {
      for (const auto& decoded : dataInfo->decoded) decoded.record->release();
    }
    // Targets retained at request time are released here without their callback.
    if (dataInfo->asyncStruct->target) dataInfo->asyncStruct->target->release();
    delete dataInfo->asyncStruct;
    delete dataInfo;
  }
  // A reader that never queued an async request was never scheduled.
  if (_requestQueue) {
    kite::Director::getInstance()->getScheduler()->unschedule(
        KT_SCHEDULE_SELECTOR(DataReaderHelper::addDataAsyncCallBack), this);
  }
  delete _requestQueue;
  delete _resultQueue;
  _requestQueue = nullptr;
  _resultQueue = nullptr;
  // Clears the global only when it still points here; after purge it may already be null or a
  // newer reader.
  if (gReader == this) gReader = nullptr;
}

}  // namespace kitestudio
