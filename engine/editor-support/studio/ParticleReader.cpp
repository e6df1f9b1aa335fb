/*
 * Writes a ParticleOptions table (node options, file and blend function) and builds a quad
 * particle system from it. The system is built only when the file record is usable; otherwise a
 * plain node gets the same node options. setPropsWithFlatBuffers applies the blend first and then
 * hands the inner node options to NodeReader.
 */
#include "editor-support/studio/ParticleReader.h"

#include <new>
#include <string>

#include "editor-support/studio/NodeReader.h"
#include "editor-support/studio/ResourceOptions.h"
#include "editor-support/studio/StudioLayoutFields.h"
#include "foundation/FileUtils.h"
#include "particles-tilemaps/ParticleSystemQuad.h"

namespace kitestudio {

kite::ObjectFactory::TInfo ParticleReader::__Type("ParticleReader", &ParticleReader::createInstance);

flatbuffers::Offset<flatbuffers::Table> ParticleReader::createOptionsWithFlatBuffers(
    const tinyxml2::XMLElement* objectData, flatbuffers::FlatBufferBuilder* builder) {
  const FileBlendParts parts = writeFileBlendParts(objectData, builder, false);
  auto options = schema::CreateParticleOptions(*builder, parts.nodeOptions, parts.file, &parts.blend);
  return flatbuffers::Offset<flatbuffers::Table>(options.o);
}

void ParticleReader::setPropsWithFlatBuffers(kite::Node* node, const flatbuffers::Table* options) {
  const auto* o = reinterpret_cast<const schema::ParticleOptions*>(options);
  if (!node || !o) return;
  // The blend function applies only when the node really is a ParticleSystemQuad and the table has
  // one, so the plain fallback node skips it.
  auto* particle = dynamic_cast<kite::ParticleSystemQuad*>(node);
  if (particle && o->blendFunc()) particle->setBlendFunc(field::blendFunc(o->blendFunc(), {}));
  NodeReader::getInstance()->setPropsWithFlatBuffers(node, reinterpret_cast<const flatbuffers::Table*>(o->nodeOptions()));
}

kite::Node* ParticleReader::createNodeWithFlatBuffers(const flatbuffers::Table* options) {
  const auto* o = reinterpret_cast<const schema::ParticleOptions*>(options);
  const schema::ResourceData* file = o ? o->fileNameData() : nullptr;
  const std::string path = field::text(file ? file->path() : nullptr);
  // Only resource type 0 with a non-empty path that exists builds a particle system; every other
  // case falls back to a plain node.
  if (file && file->resourceType() == 0 && !path.empty() && kite::FileUtils::getInstance()->isFileExist(path)) {
    kite::ParticleSystemQuad* particle = kite::ParticleSystemQuad::create(path);
    if (!particle) return nullptr;
    setPropsWithFlatBuffers(particle, options);
    // The position type is set after the props, so every particle system made here is grouped.
    particle->setPositionType(kite::ParticleSystem::PositionType::Grouped);
    return particle;
  }
  kite::Node* node = kite::Node::create();
  if (node) setPropsWithFlatBuffers(node, options);
  return node;
}

}  // namespace kitestudio
