/*
 * Reads 3D sprites. It builds a Sprite3D options table from the editor XML (the node-3D part, the
 * model file and two flags). At load time it makes a sprite from the model file when the file
 * exists, then applies a looping animation, the colour and opacity, front-face culling and finally
 * the node-3D properties. The node-3D part is both built and applied through the Node3D reader.
 */
#include "editor-support/studio/Sprite3DReader.h"

#include <tinyxml2.h>

#include <cstring>
#include <new>
#include <string>

#include "3d/Animate3D.h"
#include "3d/Animation3D.h"
#include "3d/Sprite3D.h"
#include "actions/ActionInterval.h"
#include "editor-support/studio/Node3DReader.h"
#include "editor-support/studio/ResourceOptions.h"
#include "editor-support/studio/StudioLayoutFields.h"
#include "foundation/FileUtils.h"

namespace kitestudio {

namespace {

// GL_FRONT
constexpr uint32_t kSprite3DFrontFaces = 0x404;

// Null options or a missing file entry yield the text of a null path.
std::string sprite3DPath(const schema::Sprite3DOptions* o) {
  return field::text(o && o->fileData() ? o->fileData()->path() : nullptr);
}

}  // namespace

kite::ObjectFactory::TInfo Sprite3DReader::__Type("Sprite3DReader", &Sprite3DReader::createInstance);

flatbuffers::Offset<flatbuffers::Table> Sprite3DReader::createOptionsWithFlatBuffers(
    const tinyxml2::XMLElement* objectData, flatbuffers::FlatBufferBuilder* builder) {
  // The node-3D table is finished before the sprite table is created, as the builder requires.
  auto node3D = Node3DReader::getInstance()->createOptionsWithFlatBuffers(objectData, builder);
  bool runAction = false, flipped = false;
  for (const tinyxml2::XMLAttribute* a = objectData->FirstAttribute(); a; a = a->Next()) {
    // Only the exact text "True" sets either flag.
    if (std::strcmp(a->Name(), "RunAction3D") == 0) runAction = std::strcmp(a->Value(), "True") == 0;
    else if (std::strcmp(a->Name(), "IsFlipped") == 0) flipped = std::strcmp(a->Value(), "True") == 0;
  }
  auto file = writeResourceData(builder, readResource3D(objectData));
  auto options = schema::CreateSprite3DOptions(*builder, flatbuffers::Offset<schema::Node3DOption>(node3D.o), file,
                                               runAction, flipped);
  return flatbuffers::Offset<flatbuffers::Table>(options.o);
}

void Sprite3DReader::setPropsWithFlatBuffers(kite::Node* node, const flatbuffers::Table* options) {
  auto* sprite = dynamic_cast<kite::Sprite3D*>(node);
  const auto* o = reinterpret_cast<const schema::Sprite3DOptions*>(options);
  if (!sprite || !o) return;
  const std::string path = sprite3DPath(o);
  // The animation is read from the model file itself with an empty animation name and repeats
  // forever. A missing file, or a failure to make it, leaves the sprite still.
  if (o->runAction() && kite::FileUtils::getInstance()->isFileExist(path)) {
    if (kite::Animation3D* animation = kite::Animation3D::create(path, ""))
      if (kite::Animate3D* animate = kite::Animate3D::create(animation))
        sprite->runAction(kite::RepeatForever::create(animate));
  }
  const schema::Node3DOption* node3D = o->node3DOption();
  if (node3D && node3D->nodeOptions()) {
    const kite::Color4B color = field::color(node3D->nodeOptions()->color());
    // Default white and full opacity are skipped, so only changed values are applied. An alpha of
    // 128 sets the opacity to 128, and a colour of 255,255,255 leaves the colour alone.
    if (color.a != 255) sprite->setOpacity(color.a);
    if (color.r != 255 || color.g != 255 || color.b != 255) sprite->setColor(kite::Color3B(color.r, color.g, color.b));
  }
  if (o->isFlipped()) {
    sprite->setCullFaceEnabled(true);
    // A flipped model culls its front faces.
    sprite->setCullFace(kSprite3DFrontFaces);
  }
  // Runs last, so the node-3D properties are applied after the sprite's own.
  Node3DReader::getInstance()->setPropsWithFlatBuffers(sprite, reinterpret_cast<const flatbuffers::Table*>(node3D));
}

kite::Node* Sprite3DReader::createNodeWithFlatBuffers(const flatbuffers::Table* options) {
  const std::string path = sprite3DPath(reinterpret_cast<const schema::Sprite3DOptions*>(options));
  kite::Sprite3D* sprite = kite::Sprite3D::create();
  if (!sprite) return nullptr;
  // When the model file is missing, an empty sprite is still returned and set up from the options.
  if (kite::FileUtils::getInstance()->isFileExist(path)) sprite->initWithFile(path);
  setPropsWithFlatBuffers(sprite, options);
  return sprite;
}

}  // namespace kitestudio
