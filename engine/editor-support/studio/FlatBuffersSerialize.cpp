/*
 * Converts an editor layout written in XML into a FlatBuffers binary holding the node tree, its
 * timeline action and its animation list. A shared converter, made on first use, registers the
 * readers once and keeps a stack of conversions: convert pushes a builder, every create step
 * writes only into the back builder while it is writing, and finishing ends that writing. Node
 * options come from the reader for each class name, and frames are written by a per-property
 * writer chosen once for each timeline. SimulatorConversion converts a file when built and pops
 * its builder when destroyed.
 */
#include "editor-support/studio/FlatBuffersSerialize.h"

#include <tinyxml2.h>

#include <cstdlib>
#include <cstring>
#include <new>

#include "editor-support/studio/ComAudioReader.h"
#include "editor-support/studio/NodeReaderProtocol.h"
#include "editor-support/studio/ProjectNodeReader.h"
#include "editor-support/studio/ReaderSingleton.h"
#include "editor-support/studio/ReadingRules.h"
#include "editor-support/studio/StudioLayoutBuffer.h"
#include "editor-support/studio/StudioLayout_generated.h"
#include "editor-support/studio/StudioReaders.h"
#include "foundation/Data.h"
#include "foundation/Log.h"

namespace kitestudio {

namespace {

namespace sc = schema;
using tinyxml2::XMLElement;

// The parser refuses documents nested deeper than its element limit, which
// bounds the node-tree walk (two elements a level).
static_assert(TINYXML2_MAX_ELEMENT_DEPTH <= KT_MAX_TREE_DEPTH, "editor XML walks rely on the parser's depth limit");

// Starting capacity in bytes of each conversion's builder; the builder grows past it as the layout
// needs.
constexpr size_t KT_CONVERT_BUILDER_SIZE = 1024;

// The fallback applies only when the attribute is absent; present text is always parsed.
int32_t convertInt(const char* text, int32_t fallback = 0) { return text ? kite::utils::textToInt32(text) : fallback; }

// A missing attribute gives 0.0f; present text goes through std::atof, which reads its leading
// number, e.g. "1.5px" as 1.5.
float convertFloat(const char* text) { return text ? toFloat(std::atof(text)) : 0.0f; }

// Only the exact text "True" is true, so "true" or "1" read as false; the fallback covers only an
// absent attribute.
bool convertFlag(const char* text, bool fallback) { return text ? std::strcmp(text, "True") == 0 : fallback; }

std::string convertText(const char* text) { return text ? std::string(text) : std::string(); }

// Keeps the low eight bits of the integer, so "255" stays 255 while "300" becomes 44 and "-1"
// becomes 255.
uint8_t convertByte(const char* text) { return static_cast<uint8_t>(convertInt(text) & 0xFF); }

// What every key frame has: "FrameIndex" and "Tween" (true unless another
// text is given); no builder outside a conversion.
struct ConvertFrameStart {
  // Null when the frame element is missing or no conversion is writing, which each frame writer
  // takes as the cue to return the null offset.
  flatbuffers::FlatBufferBuilder* builder;
  int32_t frameIndex;
  bool tween;
};

ConvertFrameStart convertFrameStart(flatbuffers::FlatBufferBuilder* builder, const XMLElement* frame) {
  // With no element the builder is dropped, so callers stop before reading attributes from a null
  // element.
  if (!frame) return {nullptr, 0, true};
  return {builder, convertInt(frame->Attribute("FrameIndex")), convertFlag(frame->Attribute("Tween"), true)};
}

// Set on the first getInstance call; nothing here resets it.
FlatBuffersSerialize* sharedConverter = nullptr;

}  // namespace

FlatBuffersSerialize* FlatBuffersSerialize::getInstance() {
  // With std::nothrow a failed allocation leaves this null, and a later call tries again.
  if (!sharedConverter) sharedConverter = new (std::nothrow) FlatBuffersSerialize();
  return sharedConverter;
}

// Readers are registered once, as the shared converter is built, before any conversion runs.
FlatBuffersSerialize::FlatBuffersSerialize() { registerStudioReaders(); }

FlatBuffersSerialize::~FlatBuffersSerialize() = default;

flatbuffers::FlatBufferBuilder* FlatBuffersSerialize::createFlatBuffersWithXMLFileForSimulator(
    const std::string& filename) {
  kite::Data data = readLayoutFile(filename, "editor layout");
  // An unreadable file gives null Data and no builder; the size travels with the bytes because
  // parsing takes an explicit length.
  if (data.isNull()) return nullptr;
  return createFlatBuffersWithXMLContentForSimulator(reinterpret_cast<const char*>(data.getBytes()),
                                                     static_cast<size_t>(data.getSize()), filename);
}

flatbuffers::FlatBufferBuilder* FlatBuffersSerialize::createFlatBuffersWithXMLContentForSimulator(
    const char* text, size_t size, const std::string& source) {
  if (!text || size == 0) {
    kite::log("editor layout %s: empty", source.c_str());
    return nullptr;
  }
  tinyxml2::XMLDocument document;
  // tinyxml2 parses exactly `size` bytes, so the text needs no terminating null; on failure the
  // parser's error name is logged.
  if (document.Parse(text, size) != tinyxml2::XML_SUCCESS) {
    kite::log("editor layout %s: not valid XML (%s)", source.c_str(), document.ErrorName());
    return nullptr;
  }
  // The document lives on this stack frame; convert copies what it needs into the builder before
  // returning.
  return convert(document, source);
}

flatbuffers::FlatBufferBuilder* FlatBuffersSerialize::convert(tinyxml2::XMLDocument& document,
                                                              const std::string& source) {
  const XMLElement* root = document.RootElement();
  if (!root) {
    kite::log("editor layout %s: no root element", source.c_str());
    return nullptr;
  }
  // Down through first children, then along siblings; never back up.
  const XMLElement* content = nullptr;
  for (const XMLElement* e = root->FirstChildElement(); e;) {
    // A Version on any PropertyGroup met on the way is kept on the converter, a later one
    // overriding an earlier, and is what Finish writes.
    if (std::strcmp(e->Name(), "PropertyGroup") == 0) {
      if (const char* version = e->Attribute("Version")) _editorVersion = version;
    }
    // The content element is the first one named Content with no attributes; a Content with
    // attributes is walked into like any other element.
    if (std::strcmp(e->Name(), "Content") == 0 && !e->FirstAttribute()) {
      content = e;
      break;
    }
    e = e->FirstChildElement() ? e->FirstChildElement() : e->NextSiblingElement();
  }
  if (!content) {
    kite::log("editor layout %s: no content", source.c_str());
    return nullptr;
  }

  Conversion conversion;
  // The conversion is pushed before any create step runs, since writingBuilder hands out only the
  // back builder.
  conversion.builder.reset(new (std::nothrow) flatbuffers::FlatBufferBuilder(KT_CONVERT_BUILDER_SIZE));
  // A failed allocation returns before anything is pushed, leaving the stack as it was.
  if (!conversion.builder) return nullptr;
  _conversions.push_back(std::move(conversion));
  // The builder sits behind a pointer owned by the conversion, so this pointer stays valid even if
  // the vector's storage moves.
  flatbuffers::FlatBufferBuilder* builder = _conversions.back().builder.get();

  flatbuffers::Offset<sc::NodeAction> action;
  flatbuffers::Offset<sc::NodeTree> nodeTree;
  std::vector<flatbuffers::Offset<sc::AnimationInfo>> animations;
  // Used when ObjectData carries no ctype.
  std::string rootType = "NodeObjectData";
  for (const XMLElement* e = content->FirstChildElement(); e; e = e->NextSiblingElement()) {
    const char* name = e->Name();
    if (std::strcmp(name, "Animation") == 0) {
      // With several Animation elements, the action of the last one is the one written to the
      // root.
      action = createNodeAction(e);
    } else if (std::strcmp(name, "ObjectData") == 0) {
      if (const char* ctype = e->Attribute("ctype")) rootType = ctype;
      // Game node and game layer kinds are converted as plain nodes, e.g. ctype
      // "GameLayerObjectData" gives class name "Node".
      if (rootType == "GameNodeObjectData" || rootType == "GameLayerObjectData") rootType = "NodeObjectData";
      nodeTree = createNodeTreeForSimulator(e, rootType);
    } else if (std::strcmp(name, "AnimationList") == 0) {
      // Each child of AnimationList becomes one animation info, in document order.
      for (const XMLElement* info = e->FirstChildElement(); info; info = info->NextSiblingElement())
        animations.push_back(createAnimationInfo(info));
    }
  }

  Conversion& current = _conversions.back();
  auto version = builder->CreateString(_editorVersion);
  // The texture list holds the plists recorded by addTexture during this conversion; it is made a
  // vector only now, after the tree that recorded them.
  auto textures = builder->CreateVector(current.textures);
  auto images = builder->CreateVector(_textureImages);
  auto animationList = builder->CreateVector(animations);
  // Finish makes the StudioParseBinary table the buffer's root; every offset passed in must come
  // from this builder.
  builder->Finish(sc::CreateStudioParseBinary(*builder, version, textures, images, nodeTree, action, animationList));
  // Clearing the list and the writing flag ends this conversion: later create steps and addTexture
  // calls find no writing builder, though the builder stays on the stack until
  // deleteFlatBufferBuilder.
  current.textures.clear();
  current.writing = false;
  return builder;
}

void FlatBuffersSerialize::deleteFlatBufferBuilder() {
  if (_conversions.empty()) return;
  // Only the back conversion is cleared and removed, so builders must be released in the reverse
  // order their conversions started; an empty stack does nothing.
  _conversions.back().builder->Clear();
  _conversions.pop_back();
}

flatbuffers::FlatBufferBuilder* FlatBuffersSerialize::writingBuilder() const {
  // Null once the back conversion is finished or when none is open, which is how every create step
  // tells that it may not write.
  if (_conversions.empty() || !_conversions.back().writing) return nullptr;
  return _conversions.back().builder.get();
}

void FlatBuffersSerialize::addTexture(flatbuffers::FlatBufferBuilder* builder, const std::string& plist) {
  // A builder other than the one now writing is ignored, so a pointer from a finished conversion
  // records nothing.
  if (!builder || builder != writingBuilder()) return;
  _conversions.back().textures.push_back(builder->CreateString(plist));
}

std::string FlatBuffersSerialize::getGUIClassName(const std::string& name) { return currentClassName(name); }

int converterResourceType(const std::string& value) {
  // Goes through the shared converter, so the answer follows its current simulator flag.
  return FlatBuffersSerialize::getInstance()->getResourceType(value);
}

int FlatBuffersSerialize::getResourceType(const std::string& key) const {
  // Normal and Default give 0, MarkedSubImage gives 0 only in simulator mode, and any other text,
  // the empty one included, gives 1.
  if (key == "Normal" || key == "Default") return 0;
  if (_isSimulator && key == "MarkedSubImage") return 0;
  return 1;
}

flatbuffers::Offset<flatbuffers::Table> FlatBuffersSerialize::nodeOptions(const XMLElement* objectData,
                                                                         const std::string& className,
                                                                         flatbuffers::FlatBufferBuilder* builder) {
  // ProjectNode options come from this converter's own writer and SimpleAudio from the audio
  // component reader; .o carries the raw offset between the differing offset types.
  if (className == "ProjectNode")
    return flatbuffers::Offset<flatbuffers::Table>(createProjectNodeOptionsForSimulator(objectData).o);
  if (className == "SimpleAudio") return ComAudioReader::getInstance()->createOptionsWithFlatBuffers(objectData, builder);
  NodeReaderProtocol* reader = findLayoutReader(className);
  // An unknown class yields the null offset, and the node is then written without options.
  if (!reader) return 0;
  return reader->createOptionsWithFlatBuffers(objectData, builder);
}

flatbuffers::Offset<sc::NodeTree> FlatBuffersSerialize::createNodeTreeForSimulator(const XMLElement* objectData,
                                                                                   const std::string& classType) {
  flatbuffers::FlatBufferBuilder* builder = writingBuilder();
  // Returns the null offset outside an open conversion or for a missing element.
  if (!builder || !objectData) return 0;
  // The class name is the ctype up to "ObjectData", e.g. "SpriteObjectData" gives "Sprite"; a
  // ctype without that text is kept whole, since find yields npos.
  const std::string className = classType.substr(0, classType.find("ObjectData"));

  flatbuffers::Offset<sc::Options> options;
  const flatbuffers::Offset<flatbuffers::Table> data = nodeOptions(objectData, className, builder);
  // Options are wrapped only when a reader produced a table.
  if (!data.IsNull()) options = sc::CreateOptions(*builder, flatbuffers::Offset<sc::OptionsData>(data.o));

  std::vector<flatbuffers::Offset<sc::NodeTree>> children;
  // Children are converted depth first, each one without a ctype read as a plain node, so their
  // trees are finished before this node's table begins.
  if (const XMLElement* list = objectData->FirstChildElement("Children")) {
    for (const XMLElement* child = list->FirstChildElement(); child; child = child->NextSiblingElement()) {
      const char* ctype = child->Attribute("ctype");
      children.push_back(createNodeTreeForSimulator(child, ctype ? ctype : "NodeObjectData"));
    }
  }

  // All strings and vectors are created before CreateNodeTree opens its table, since a FlatBuffers
  // builder cannot start another object while a table is open.
  auto classNameOffset = builder->CreateString(className);
  auto childrenOffset = builder->CreateVector(children);
  auto customClassName = builder->CreateString(convertText(objectData->Attribute("CustomClassName")));
  return sc::CreateNodeTree(*builder, classNameOffset, childrenOffset, options, customClassName);
}

flatbuffers::Offset<sc::ProjectNodeOptions> FlatBuffersSerialize::createProjectNodeOptionsForSimulator(
    const XMLElement* objectData) {
  flatbuffers::FlatBufferBuilder* builder = writingBuilder();
  // With no open conversion nothing is created.
  if (!builder || !objectData) return 0;
  return flatbuffers::Offset<sc::ProjectNodeOptions>(
      ProjectNodeReader::getInstance()->createOptions(objectData, builder, true).o);
}

flatbuffers::Offset<sc::NodeAction> FlatBuffersSerialize::createNodeAction(const XMLElement* objectData) {
  flatbuffers::FlatBufferBuilder* builder = writingBuilder();
  if (!builder || !objectData) return 0;
  // Missing Duration and Speed read as 0, and a missing ActivedAnimationName as the empty string.
  const int32_t duration = convertInt(objectData->Attribute("Duration"));
  const float speed = convertFloat(objectData->Attribute("Speed"));
  const std::string current = convertText(objectData->Attribute("ActivedAnimationName"));
  std::vector<flatbuffers::Offset<sc::TimeLine>> timelines;
  // Every child element is read as a timeline, in document order.
  for (const XMLElement* e = objectData->FirstChildElement(); e; e = e->NextSiblingElement())
    timelines.push_back(createTimeLine(e));
  auto timelinesOffset = builder->CreateVector(timelines);
  auto currentOffset = builder->CreateString(current);
  return sc::CreateNodeAction(*builder, duration, speed, timelinesOffset, currentOffset);
}

flatbuffers::Offset<sc::TimeLine> FlatBuffersSerialize::createTimeLine(const XMLElement* objectData) {
  flatbuffers::FlatBufferBuilder* builder = writingBuilder();
  if (!builder || !objectData) return 0;
  const int32_t actionTag = convertInt(objectData->Attribute("ActionTag"));
  const std::string property = convertText(objectData->Attribute("Property"));

  using FrameWriter = flatbuffers::Offset<sc::Frame> (*)(FlatBuffersSerialize*, flatbuffers::FlatBufferBuilder&,
                                                         const XMLElement*);
  // Stays null for an unlisted property; the timeline is then written with its property and tag
  // but no frames.
  FrameWriter writer = nullptr;
  if (property == "VisibleForFrame") {
    // Captureless lambdas convert to the plain function pointer; the argument position in
    // CreateFrame picks which frame field is set, the zeros leaving the others empty, e.g. a bool
    // frame takes the seventh slot after the builder.
    writer = [](FlatBuffersSerialize* s, flatbuffers::FlatBufferBuilder& b, const XMLElement* e) {
      return sc::CreateFrame(b, 0, 0, 0, 0, 0, 0, s->createBoolFrame(e));
    };
  } else if (property == "Position") {
    writer = [](FlatBuffersSerialize* s, flatbuffers::FlatBufferBuilder& b, const XMLElement* e) {
      return sc::CreateFrame(b, s->createPointFrame(e));
    };
  } else if (property == "Scale" || property == "RotationSkew" || property == "AnchorPoint") {
    writer = [](FlatBuffersSerialize* s, flatbuffers::FlatBufferBuilder& b, const XMLElement* e) {
      return sc::CreateFrame(b, 0, s->createScaleFrame(e));
    };
  } else if (property == "CColor") {
    writer = [](FlatBuffersSerialize* s, flatbuffers::FlatBufferBuilder& b, const XMLElement* e) {
      return sc::CreateFrame(b, 0, 0, s->createColorFrame(e));
    };
  } else if (property == "FileData") {
    writer = [](FlatBuffersSerialize* s, flatbuffers::FlatBufferBuilder& b, const XMLElement* e) {
      return sc::CreateFrame(b, 0, 0, 0, s->createTextureFrame(e));
    };
  } else if (property == "FrameEvent") {
    writer = [](FlatBuffersSerialize* s, flatbuffers::FlatBufferBuilder& b, const XMLElement* e) {
      return sc::CreateFrame(b, 0, 0, 0, 0, s->createEventFrame(e));
    };
  } else if (property == "Alpha" || property == "ZOrder") {
    writer = [](FlatBuffersSerialize* s, flatbuffers::FlatBufferBuilder& b, const XMLElement* e) {
      return sc::CreateFrame(b, 0, 0, 0, 0, 0, s->createIntFrame(e));
    };
  } else if (property == "ActionValue") {
    writer = [](FlatBuffersSerialize* s, flatbuffers::FlatBufferBuilder& b, const XMLElement* e) {
      return sc::CreateFrame(b, 0, 0, 0, 0, 0, 0, 0, s->createInnerActionFrame(e));
    };
  } else if (property == "BlendFunc") {
    writer = [](FlatBuffersSerialize* s, flatbuffers::FlatBufferBuilder& b, const XMLElement* e) {
      return sc::CreateFrame(b, 0, 0, 0, 0, 0, 0, 0, 0, s->createBlendFrame(e));
    };
  }
  std::vector<flatbuffers::Offset<sc::Frame>> frames;
  if (writer) {
    // The writer runs once per child element, so frames keep document order.
    for (const XMLElement* e = objectData->FirstChildElement(); e; e = e->NextSiblingElement())
      frames.push_back(writer(this, *builder, e));
  }
  auto propertyOffset = builder->CreateString(property);
  // The frames vector is built before CreateTimeLine opens its table, for the same nesting rule as
  // node trees.
  auto framesOffset = builder->CreateVector(frames);
  return sc::CreateTimeLine(*builder, propertyOffset, actionTag, framesOffset);
}

flatbuffers::Offset<sc::PointFrame> FlatBuffersSerialize::createPointFrame(const XMLElement* objectData) {
  const auto [builder, frameIndex, tween] = convertFrameStart(writingBuilder(), objectData);
  if (!builder) return 0;
  // A missing X or Y reads as 0.
  const sc::Position position(convertFloat(objectData->Attribute("X")), convertFloat(objectData->Attribute("Y")));
  // Easing data is read from the frame's first child element, if there is one.
  auto easing = createEasingData(objectData->FirstChildElement());
  return sc::CreatePointFrame(*builder, frameIndex, tween, &position, easing);
}

flatbuffers::Offset<sc::ScaleFrame> FlatBuffersSerialize::createScaleFrame(const XMLElement* objectData) {
  const auto [builder, frameIndex, tween] = convertFrameStart(writingBuilder(), objectData);
  if (!builder) return 0;
  const sc::Scale scale(convertFloat(objectData->Attribute("X")), convertFloat(objectData->Attribute("Y")));
  auto easing = createEasingData(objectData->FirstChildElement());
  return sc::CreateScaleFrame(*builder, frameIndex, tween, &scale, easing);
}

flatbuffers::Offset<sc::ColorFrame> FlatBuffersSerialize::createColorFrame(const XMLElement* objectData) {
  const auto [builder, frameIndex, tween] = convertFrameStart(writingBuilder(), objectData);
  if (!builder) return 0;
  // Each channel starts at 0 and takes its value from any child that carries it, a later child
  // overriding an earlier, e.g. R="10" then R="20" leaves r at 20.
  uint8_t r = 0, g = 0, b = 0;
  for (const XMLElement* e = objectData->FirstChildElement(); e; e = e->NextSiblingElement()) {
    if (const char* v = e->Attribute("R")) r = convertByte(v);
    if (const char* v = e->Attribute("G")) g = convertByte(v);
    if (const char* v = e->Attribute("B")) b = convertByte(v);
  }
  // The first component is always 255; only the other three come from the XML.
  const sc::Color color(255, r, g, b);
  auto easing = createEasingData(objectData->FirstChildElement());
  return sc::CreateColorFrame(*builder, frameIndex, tween, &color, easing);
}

flatbuffers::Offset<sc::TextureFrame> FlatBuffersSerialize::createTextureFrame(const XMLElement* objectData) {
  const auto [builder, frameIndex, tween] = convertFrameStart(writingBuilder(), objectData);
  if (!builder) return 0;
  std::string path, plist;
  int type = 0;
  // Path, Type and Plist are gathered across the children, later values overriding earlier; after
  // each child whose resolved type is 1, the plist read so far is recorded as a texture of this
  // conversion.
  for (const XMLElement* e = objectData->FirstChildElement(); e; e = e->NextSiblingElement()) {
    if (const char* v = e->Attribute("Path")) path = v;
    if (const char* v = e->Attribute("Type")) type = getResourceType(v);
    if (const char* v = e->Attribute("Plist")) plist = v;
    if (type == 1) addTexture(builder, plist);
  }
  auto easing = createEasingData(objectData->FirstChildElement());
  auto pathOffset = builder->CreateString(path);
  auto plistOffset = builder->CreateString(plist);
  // Strings come before the resource table, and the resource table before the frame table, for the
  // nesting rule.
  auto file = sc::CreateResourceData(*builder, pathOffset, plistOffset, type);
  return sc::CreateTextureFrame(*builder, frameIndex, tween, file, easing);
}

flatbuffers::Offset<sc::EventFrame> FlatBuffersSerialize::createEventFrame(const XMLElement* objectData) {
  const auto [builder, frameIndex, tween] = convertFrameStart(writingBuilder(), objectData);
  if (!builder) return 0;
  auto easing = createEasingData(objectData->FirstChildElement());
  // A missing Value is written as the empty string.
  auto value = builder->CreateString(convertText(objectData->Attribute("Value")));
  return sc::CreateEventFrame(*builder, frameIndex, tween, value, easing);
}

flatbuffers::Offset<sc::IntFrame> FlatBuffersSerialize::createIntFrame(const XMLElement* objectData) {
  const auto [builder, frameIndex, tween] = convertFrameStart(writingBuilder(), objectData);
  if (!builder) return 0;
  // A missing Value reads as 0.
  const int32_t value = convertInt(objectData->Attribute("Value"));
  auto easing = createEasingData(objectData->FirstChildElement());
  return sc::CreateIntFrame(*builder, frameIndex, tween, value, easing);
}

flatbuffers::Offset<sc::BoolFrame> FlatBuffersSerialize::createBoolFrame(const XMLElement* objectData) {
  const auto [builder, frameIndex, tween] = convertFrameStart(writingBuilder(), objectData);
  if (!builder) return 0;
  // A missing Value here reads as true, and any present text other than "True" as false.
  const bool value = convertFlag(objectData->Attribute("Value"), true);
  auto easing = createEasingData(objectData->FirstChildElement());
  return sc::CreateBoolFrame(*builder, frameIndex, tween, value, easing);
}

flatbuffers::Offset<sc::InnerActionFrame> FlatBuffersSerialize::createInnerActionFrame(const XMLElement* objectData) {
  const auto [builder, frameIndex, tween] = convertFrameStart(writingBuilder(), objectData);
  if (!builder) return 0;
  int32_t innerActionType = 0;
  // An absent or unrecognised InnerActionType stays 0, the same as LoopAction; NoLoopAction gives
  // 1 and SingleFrame 2.
  if (const char* type = objectData->Attribute("InnerActionType")) {
    if (std::strcmp(type, "LoopAction") == 0) innerActionType = 0;
    else if (std::strcmp(type, "NoLoopAction") == 0) innerActionType = 1;
    else if (std::strcmp(type, "SingleFrame") == 0) innerActionType = 2;
  }
  const int32_t singleFrameIndex = convertInt(objectData->Attribute("SingleFrameIndex"));
  auto easing = createEasingData(objectData->FirstChildElement());
  // The editor writes the attribute under this spelling.
  auto current = builder->CreateString(convertText(objectData->Attribute("CurrentAniamtionName")));
  return sc::CreateInnerActionFrame(*builder, frameIndex, tween, innerActionType, current, singleFrameIndex, easing);
}

flatbuffers::Offset<sc::BlendFrame> FlatBuffersSerialize::createBlendFrame(const XMLElement* objectData) {
  const auto [builder, frameIndex, tween] = convertFrameStart(writingBuilder(), objectData);
  if (!builder) return 0;
  // Src and Dst fall back to 1 and 771 only when absent; blend frames carry no easing.
  const sc::BlendFunc blend(convertInt(objectData->Attribute("Src"), 1), convertInt(objectData->Attribute("Dst"), 771));
  return sc::CreateBlendFrame(*builder, frameIndex, tween, &blend);
}

flatbuffers::Offset<sc::EasingData> FlatBuffersSerialize::createEasingData(const XMLElement* objectData) {
  flatbuffers::FlatBufferBuilder* builder = writingBuilder();
  if (!builder || !objectData) return 0;
  // A missing Type reads as -1; the points come from the children of this element's own first
  // child, e.g. a first child holding two elements with X and Y gives two points.
  const int32_t type = convertInt(objectData->Attribute("Type"), -1);
  std::vector<sc::Position> points;
  if (const XMLElement* list = objectData->FirstChildElement()) {
    for (const XMLElement* e = list->FirstChildElement(); e; e = e->NextSiblingElement())
      points.emplace_back(convertFloat(e->Attribute("X")), convertFloat(e->Attribute("Y")));
  }
  // The points are structs stored inline in the vector, created before the easing table opens.
  auto pointsOffset = builder->CreateVectorOfStructs(points);
  return sc::CreateEasingData(*builder, type, pointsOffset);
}

flatbuffers::Offset<sc::AnimationInfo> FlatBuffersSerialize::createAnimationInfo(const XMLElement* objectData) {
  flatbuffers::FlatBufferBuilder* builder = writingBuilder();
  if (!builder || !objectData) return 0;
  auto name = builder->CreateString(convertText(objectData->Attribute("Name")));
  // Missing StartIndex and EndIndex read as 0, and a missing Name as the empty string.
  return sc::CreateAnimationInfo(*builder, name, convertInt(objectData->Attribute("StartIndex")),
                                 convertInt(objectData->Attribute("EndIndex")));
}

SimulatorConversion::SimulatorConversion(const std::string& filename) {
  FlatBuffersSerialize* converter = FlatBuffersSerialize::getInstance();
  // Without a shared converter the object stays empty and has no builder to release later.
  if (!converter) return;
  // Simulator mode stays on in the shared converter after this call, so MarkedSubImage keeps
  // giving 0 in later conversions.
  converter->setSimulator(true);
  _builder = converter->createFlatBuffersWithXMLFileForSimulator(filename);
  // The root is looked up only in a buffer that was produced, using the finished buffer's pointer
  // and size.
  if (_builder) _root = verifiedLayout(_builder->GetBufferPointer(), _builder->GetSize(), filename);
}

SimulatorConversion::~SimulatorConversion() {
  // Pops the back conversion, which is this one only if conversions end in the reverse order they
  // started.
  if (_builder) FlatBuffersSerialize::getInstance()->deleteFlatBufferBuilder();
}

}  // namespace kitestudio
