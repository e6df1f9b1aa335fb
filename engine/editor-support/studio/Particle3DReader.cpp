/*
 * Writes a Particle3DOptions table from the shared 3D node options plus a resource record, and
 * builds a PU particle system from it. Only the 3D node options are applied as properties; the
 * file path is used solely when the node is created.
 */
#include "editor-support/studio/Particle3DReader.h"

#include <new>
#include <string>

#include "editor-support/studio/Node3DReader.h"
#include "editor-support/studio/ResourceOptions.h"
#include "editor-support/studio/StudioLayoutFields.h"
#include "foundation/FileUtils.h"
#include "particles-3d/PUParticleSystem3D.h"

namespace kitestudio {

kite::ObjectFactory::TInfo Particle3DReader::__Type("Particle3DReader", &Particle3DReader::createInstance);

flatbuffers::Offset<flatbuffers::Table> Particle3DReader::createOptionsWithFlatBuffers(
    const tinyxml2::XMLElement* objectData, flatbuffers::FlatBufferBuilder* builder) {
  auto node3D = Node3DReader::getInstance()->createOptionsWithFlatBuffers(objectData, builder);
  // Both child offsets are built before the options table, as flatbuffers needs children finished
  // first.
  auto file = writeResourceData(builder, readResource3D(objectData));
  auto options =
      schema::CreateParticle3DOptions(*builder, flatbuffers::Offset<schema::Node3DOption>(node3D.o), file);
  return flatbuffers::Offset<flatbuffers::Table>(options.o);
}

void Particle3DReader::setPropsWithFlatBuffers(kite::Node* node, const flatbuffers::Table* options) {
  const auto* o = reinterpret_cast<const schema::Particle3DOptions*>(options);
  if (!node || !o) return;
  Node3DReader::getInstance()->setPropsWithFlatBuffers(node,
                                                       reinterpret_cast<const flatbuffers::Table*>(o->node3DOption()));
}

kite::Node* Particle3DReader::createNodeWithFlatBuffers(const flatbuffers::Table* options) {
  const auto* o = reinterpret_cast<const schema::Particle3DOptions*>(options);
  // With no options or no file data, field::text receives null.
  const std::string path = field::text(o && o->fileData() ? o->fileData()->path() : nullptr);
  kite::PUParticleSystem3D* system = kite::PUParticleSystem3D::create();
  if (!system) return nullptr;
  // A missing script file skips initialization, yet the system still gets its node options and is
  // started.
  if (kite::FileUtils::getInstance()->isFileExist(path)) system->initWithFilePath(path);
  setPropsWithFlatBuffers(system, options);
  system->startParticleSystem();
  return system;
}

}  // namespace kitestudio
