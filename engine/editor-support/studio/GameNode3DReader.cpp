/*
 * Reads the 3D scene root node. Options come from the element's attributes, and each child element
 * is offered as a sky-box face. Applying properties names the node and drops any earlier brush
 * component. When the sky box is enabled and all face files exist, it creates a brush and attaches
 * it inside a `SceneBrushHolder` component. A weak module-level reference exposes the latest
 * attached brush through `getSceneBrushInstance`.
 */
#include "editor-support/studio/GameNode3DReader.h"

#include <tinyxml2.h>

#include <cstring>
#include <new>
#include <string>

#include "editor-support/studio/NodeReader.h"
#include "editor-support/studio/ReadingRules.h"
#include "editor-support/studio/SkyBoxOptions.h"
#include "foundation/Macros.h"
#include "nodes/CameraBackgroundBrush.h"
#include "nodes/Component.h"
#include "nodes/Node.h"

namespace kitestudio {

namespace {

const char kSceneBrushComponent[] = "SceneBrush";

// The scene node's hold on its sky-box brush.
class SceneBrushHolder : public kite::Component {
 public:
  // The brush must be non-null, since it is retained here. The holder keeps it for its own
  // lifetime, and the destructor releases it.
  static SceneBrushHolder* create(kite::CameraBackgroundSkyBoxBrush* brush) {
    auto* holder = new (std::nothrow) SceneBrushHolder();
    if (!holder) return nullptr;
    holder->setName(kSceneBrushComponent);
    holder->_brush = brush;
    brush->retain();
    holder->autorelease();
    return holder;
  }
  ~SceneBrushHolder() override { KT_SAFE_RELEASE(_brush); }

 private:
  kite::CameraBackgroundSkyBoxBrush* _brush = nullptr;
};

// Not owned: the scene node that made it holds it.
kite::WeakRef<kite::CameraBackgroundSkyBoxBrush> s_sceneBrush;

}  // namespace

kite::ObjectFactory::TInfo GameNode3DReader::__Type("GameNode3DReader", &GameNode3DReader::createInstance);

kite::CameraBackgroundSkyBoxBrush* GameNode3DReader::getSceneBrushInstance() { return s_sceneBrush.get(); }

flatbuffers::Offset<flatbuffers::Table> GameNode3DReader::createOptionsWithFlatBuffers(
    const tinyxml2::XMLElement* objectData, flatbuffers::FlatBufferBuilder* builder) {
  std::string name, customProperty, frameEvent;
  // The written flag is `enabled && valid`. "SkyBoxEnabled=True" alone turns the sky box on, while
  // "SkyBoxValid" set to anything but "True" turns it off.
  bool enabled = false, valid = true;
  // The mask stays 1 when the attribute is absent.
  int skyBoxMask = 1;
  for (const tinyxml2::XMLAttribute* a = objectData->FirstAttribute(); a; a = a->Next()) {
    const char* attribute = a->Name();
    // Names are compared exactly, so the mask is read only from the lowercase-initial
    // "skyBoxMask". Unknown attributes are ignored.
    if (std::strcmp(attribute, "Name") == 0) name = a->Value();
    else if (std::strcmp(attribute, "SkyBoxEnabled") == 0) enabled = std::strcmp(a->Value(), "True") == 0;
    else if (std::strcmp(attribute, "SkyBoxValid") == 0) valid = std::strcmp(a->Value(), "True") == 0;
    else if (std::strcmp(attribute, "skyBoxMask") == 0) skyBoxMask = kite::utils::textToInt32(a->Value());
    else if (std::strcmp(attribute, "UserData") == 0) customProperty = a->Value();
    else if (std::strcmp(attribute, "FrameEvent") == 0) frameEvent = a->Value();
  }
  SkyBoxResources faces;
  for (const tinyxml2::XMLElement* child = objectData->FirstChildElement(); child;
       child = child->NextSiblingElement())
    readSkyBoxFace(child, builder, &faces);
  // Every string and face offset is created before the options table, as the FlatBuffers builder
  // requires.
  auto nameOffset = builder->CreateString(name);
  auto eventOffset = builder->CreateString(frameEvent);
  auto customOffset = builder->CreateString(customProperty);
  const SkyBoxOffsets f = writeSkyBoxFaces(builder, faces);
  auto options = schema::CreateGameNode3DOptions(*builder, nameOffset, skyBoxMask, enabled && valid, f[0], f[1], f[2],
                                                 f[3], f[4], f[5], eventOffset, customOffset);
  return flatbuffers::Offset<flatbuffers::Table>(options.o);
}

void GameNode3DReader::setPropsWithFlatBuffers(kite::Node* node, const flatbuffers::Table* options) {
  const auto* o = reinterpret_cast<const schema::GameNode3DOptions*>(options);
  if (!node || !o) return;
  node->setName(field::text(o->name()));
  // The reference is reset first, so a brush that fails to build leaves `getSceneBrushInstance`
  // null rather than pointing at an older brush.
  s_sceneBrush = nullptr;
  // Removing any earlier holder keeps repeated applications from stacking brushes on one node.
  if (node->getComponent(kSceneBrushComponent)) node->removeComponent(kSceneBrushComponent);
  if (o->skyBoxEnabled()) {
    const SkyBoxPaths paths = skyBoxPaths(o);
    kite::CameraBackgroundSkyBoxBrush* brush = skyBoxFilesExist(paths) ? createSkyBoxBrush(paths) : nullptr;
    // The reference is set only once the component was actually added.
    if (brush && node->addComponent(SceneBrushHolder::create(brush))) s_sceneBrush = brush;
  }
  NodeReader::setExtensionData(node, field::text(o->customProperty()), 0);
}

kite::Node* GameNode3DReader::createNodeWithFlatBuffers(const flatbuffers::Table* options) {
  kite::Node* node = kite::Node::create();
  if (node) setPropsWithFlatBuffers(node, options);
  return node;
}

}  // namespace kitestudio
