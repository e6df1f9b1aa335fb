/*
 * Writes the settings of a nested-layout node into a FlatBuffers table from its editor XML
 * element, and applies them back to a node. The base node options come from NodeReader and are
 * nested inside the project options table, next to the nested file name and the inner action
 * speed. Applying reads only that inner table and hands it back to NodeReader, so the name and
 * speed are stored here but not set on the node. Node creation returns null whatever the options.
 */
#include "editor-support/studio/ProjectNodeReader.h"

#include <tinyxml2.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "editor-support/studio/NodeReader.h"
#include "editor-support/studio/StudioLayout_generated.h"

namespace kitestudio {

ProjectNodeReader* ProjectNodeReader::getInstance() {
  // Created on the first call and kept for the process's life.
  static ProjectNodeReader* instance = new (std::nothrow) ProjectNodeReader();
  return instance;
}

flatbuffers::Offset<flatbuffers::Table> ProjectNodeReader::createOptionsWithFlatBuffers(
    const tinyxml2::XMLElement* objectData, flatbuffers::FlatBufferBuilder* builder) {
  // The compiled form: the nested path is renamed to its .ksb layout.
  return createOptions(objectData, builder, false);
}

flatbuffers::Offset<flatbuffers::Table> ProjectNodeReader::createOptions(const tinyxml2::XMLElement* objectData,
                                                                         flatbuffers::FlatBufferBuilder* builder,
                                                                         bool keepPath) {
  // The node options are finished first because a FlatBuffers table must refer to objects built
  // before it starts.
  auto nodeOptions = NodeReader::getInstance()->createOptionsWithFlatBuffers(objectData, builder);
  const char* speedText = objectData->Attribute("InnerActionSpeed");
  // Without the attribute the speed is 1; atof gives 0 for text that is not a number.
  const float innerActionSpeed = speedText ? static_cast<float>(std::atof(speedText)) : 1.0f;
  std::string fileName;
  // Each FileData child with a Path overwrites fileName, so the last one wins; with none, the name
  // stays empty.
  for (const tinyxml2::XMLElement* child = objectData->FirstChildElement("FileData"); child;
       child = child->NextSiblingElement("FileData")) {
    const char* path = child->Attribute("Path");
    if (!path) continue;
    fileName = path;
    if (keepPath) continue;
    // Only the last extension is replaced: "ui/a.b.csd" becomes "ui/a.b.ksb", and a path with no
    // dot just gains ".ksb".
    const size_t dot = fileName.find_last_of('.');
    if (dot != std::string::npos) fileName.erase(dot);
    fileName += ".ksb";
  }
  // The string is created before CreateProjectNodeOptions for the same nesting rule as the node
  // options.
  auto fileNameOffset = builder->CreateString(fileName);
  auto options = schema::CreateProjectNodeOptions(*builder, flatbuffers::Offset<schema::WidgetOptions>(nodeOptions.o),
                                                  fileNameOffset, innerActionSpeed);
  return flatbuffers::Offset<flatbuffers::Table>(options.o);
}

void ProjectNodeReader::setPropsWithFlatBuffers(kite::Node* node, const flatbuffers::Table* options) {
  // A null options pointer stays null after the cast, and the node is left untouched.
  const auto* project = reinterpret_cast<const schema::ProjectNodeOptions*>(options);
  if (!project) return;
  NodeReader::getInstance()->setPropsWithFlatBuffers(
      node, reinterpret_cast<const flatbuffers::Table*>(project->nodeOptions()));
}

kite::Node* ProjectNodeReader::createNodeWithFlatBuffers(const flatbuffers::Table*) { return nullptr; }

}  // namespace kitestudio
