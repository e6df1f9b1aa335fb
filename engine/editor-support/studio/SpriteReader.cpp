/*
 * Turns a sprite's editor XML into flatbuffer options and applies those options to a Sprite. The
 * shared node settings go through NodeReader first, then come the image source, blend function,
 * tint, opacity and flips. createNodeWithFlatBuffers makes an empty Sprite and fills it the same
 * way.
 */
#include "editor-support/studio/SpriteReader.h"

#include <new>
#include <string>

#include "editor-support/studio/FlatBuffersSerialize.h"
#include "editor-support/studio/NodeReader.h"
#include "editor-support/studio/ResourceOptions.h"
#include "editor-support/studio/StudioLayoutFields.h"
#include "foundation/FileUtils.h"
#include "nodes/Sprite.h"
#include "nodes/SpriteFrameCache.h"

namespace kitestudio {

kite::ObjectFactory::TInfo SpriteReader::__Type("SpriteReader", &SpriteReader::createInstance);

flatbuffers::Offset<flatbuffers::Table> SpriteReader::createOptionsWithFlatBuffers(
    const tinyxml2::XMLElement* objectData, flatbuffers::FlatBufferBuilder* builder) {
  const FileBlendParts parts = writeFileBlendParts(objectData, builder, true);
  auto options = schema::CreateSpriteOptions(*builder, parts.nodeOptions, parts.file, &parts.blend);
  return flatbuffers::Offset<flatbuffers::Table>(options.o);
}

void SpriteReader::setPropsWithFlatBuffers(kite::Node* node, const flatbuffers::Table* options) {
  auto* sprite = dynamic_cast<kite::Sprite*>(node);
  const auto* o = reinterpret_cast<const schema::SpriteOptions*>(options);
  if (!sprite || !o) return;
  const schema::WidgetOptions* nodeOptions = o->nodeOptions();
  NodeReader::getInstance()->setPropsWithFlatBuffers(sprite, reinterpret_cast<const flatbuffers::Table*>(nodeOptions));

  if (const schema::ResourceData* file = o->fileNameData()) {
    const std::string path = field::text(file->path());
    // Type 0 reads the path as an image file and sets it only when the file exists. Type 1 reads
    // it as a frame name, which resolves only if its sheet is already in the frame cache.
    if (file->resourceType() == 0) {
      if (!path.empty() && kite::FileUtils::getInstance()->isFileExist(path)) sprite->setTexture(path);
    } else if (file->resourceType() == 1) {
      if (kite::SpriteFrame* frame = kite::SpriteFrameCache::getInstance()->getSpriteFrameByName(path))
        sprite->setSpriteFrame(frame);
    }
  }
  if (const schema::BlendFunc* blend = o->blendFunc()) sprite->setBlendFunc(field::blendFunc(blend, {}));

  if (!nodeOptions) return;
  const kite::Color4B color = field::color(nodeOptions->color());
  // An absent colour reads as opaque white, so only components that differ are applied. For
  // example, colour (255, 0, 0, 128) sets opacity 128 and tint (255, 0, 0).
  if (color.a != 255) sprite->setOpacity(color.a);
  if (color.r != 255 || color.g != 255 || color.b != 255) sprite->setColor(kite::Color3B(color.r, color.g, color.b));
  // Flips are only ever switched on here, never off.
  if (nodeOptions->flipX()) sprite->setFlippedX(true);
  if (nodeOptions->flipY()) sprite->setFlippedY(true);
}

kite::Node* SpriteReader::createNodeWithFlatBuffers(const flatbuffers::Table* options) {
  kite::Sprite* sprite = kite::Sprite::create();
  if (sprite) setPropsWithFlatBuffers(sprite, options);
  return sprite;
}

}  // namespace kitestudio
