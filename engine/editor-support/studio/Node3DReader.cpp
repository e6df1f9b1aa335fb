/*
 * Builds and reads 3D node options. From an editor element, `createOptionsWithFlatBuffersForNode`
 * writes a plain WidgetOptions table: name, tags, visibility, alpha, colour, and the x and y of
 * the 3D position and scale. `createOptionsWithFlatBuffers` then wraps that table in a
 * Node3DOption with the full position, rotation, scale and camera mask. On load,
 * `setPropsWithFlatBuffers` applies the 3D values and then hands the wrapped node table to
 * `NodeReader`.
 */
#include "editor-support/studio/Node3DReader.h"

#include <tinyxml2.h>

#include <cstring>
#include <new>
#include <string>

#include "editor-support/studio/NodeReader.h"
#include "editor-support/studio/ReadingRules.h"
#include "editor-support/studio/StudioLayoutFields.h"
#include "nodes/Node.h"

namespace kitestudio {

namespace {

// The int is narrowed to a byte by wrapping, so "300" gives 44 and "-1" gives 255.
uint8_t node3DByte(const char* text) { return static_cast<uint8_t>(kite::utils::textToInt32(text)); }

}  // namespace

kite::ObjectFactory::TInfo Node3DReader::__Type("Node3DReader", &Node3DReader::createInstance);

// Walks from `attribute` through all of its later siblings and ignores names other than X, Y and
// Z; missing components and a null start stay 0.
kite::Vec3 Node3DReader::getVec3Attribute(const tinyxml2::XMLAttribute* attribute) {
  kite::Vec3 value(0, 0, 0);
  for (const tinyxml2::XMLAttribute* a = attribute; a; a = a->Next()) {
    const char* name = a->Name();
    if (std::strcmp(name, "X") == 0) value.x = textToFloat(a->Value());
    else if (std::strcmp(name, "Y") == 0) value.y = textToFloat(a->Value());
    else if (std::strcmp(name, "Z") == 0) value.z = textToFloat(a->Value());
  }
  return value;
}

flatbuffers::Offset<flatbuffers::Table> Node3DReader::createOptionsWithFlatBuffersForNode(
    const tinyxml2::XMLElement* objectData, flatbuffers::FlatBufferBuilder* builder) {
  std::string name, customProperty, frameEvent;
  int actionTag = 0, tag = 0;
  bool visible = true;
  uint8_t alpha = 255;
  kite::Vec3 position(0, 0, 0);
  kite::Vec2 scale(1, 1);
  schema::Color color(255, 255, 255, 255);
  // A repeated attribute overwrites the earlier one; visibility is off for any text other than
  // "True".
  for (const tinyxml2::XMLAttribute* a = objectData->FirstAttribute(); a; a = a->Next()) {
    const char* attribute = a->Name();
    if (std::strcmp(attribute, "Name") == 0) name = a->Value();
    else if (std::strcmp(attribute, "ActionTag") == 0) actionTag = kite::utils::textToInt32(a->Value());
    else if (std::strcmp(attribute, "VisibleForFrame") == 0) visible = std::strcmp(a->Value(), "True") == 0;
    else if (std::strcmp(attribute, "Alpha") == 0) alpha = node3DByte(a->Value());
    else if (std::strcmp(attribute, "Tag") == 0) tag = kite::utils::textToInt32(a->Value());
    else if (std::strcmp(attribute, "UserData") == 0) customProperty = a->Value();
    else if (std::strcmp(attribute, "FrameEvent") == 0) frameEvent = a->Value();
  }
  for (const tinyxml2::XMLElement* child = objectData->FirstChildElement(); child;
       child = child->NextSiblingElement()) {
    const char* element = child->Name();
    if (std::strcmp(element, "Position3D") == 0) {
      // The z parts of Position3D and Scale3D are dropped here; only the Node3DOption wrapper
      // keeps them.
      position = getVec3Attribute(child->FirstAttribute());
    } else if (std::strcmp(element, "Scale3D") == 0) {
      const kite::Vec3 s = getVec3Attribute(child->FirstAttribute());
      scale = kite::Vec2(s.x, s.y);
    } else if (std::strcmp(element, "CColor") == 0) {
      // A missing channel stays 255, and the bytes are passed in A, R, G, B order.
      uint8_t c[4] = {255, 255, 255, 255};
      const char* keys[4] = {"A", "R", "G", "B"};
      for (int i = 0; i < 4; ++i)
        if (const char* v = child->Attribute(keys[i])) c[i] = node3DByte(v);
      color = schema::Color(c[0], c[1], c[2], c[3]);
    }
  }
  // All strings are created before either table builder opens, as flatbuffers requires.
  auto nameOffset = builder->CreateString(name);
  auto eventOffset = builder->CreateString(frameEvent);
  auto customOffset = builder->CreateString(customProperty);
  // A 3D node has no layout component: its table holds the two empty edges
  // and the defaults.
  auto horizontalEdge = builder->CreateString("");
  auto verticalEdge = builder->CreateString("");
  schema::LayoutComponentTableBuilder component(*builder);
  component.add_verticalEdge(verticalEdge);
  component.add_horizontalEdge(horizontalEdge);
  const auto layout = component.Finish();
  // Skew, anchor and size are fixed zeros, as the element carries none of them.
  const schema::RotationSkew skew(0, 0);
  const schema::Position position2D(position.x, position.y);
  const schema::Scale scale2D(scale.x, scale.y);
  const schema::AnchorPoint anchor(0, 0);
  const schema::FlatSize size(0, 0);
  // Fields in the schema order (WidgetReaderParts.h); the rest keep their
  // defaults.
  schema::WidgetOptionsBuilder table(*builder);
  table.add_layoutComponent(layout);
  table.add_customProperty(customOffset);
  table.add_frameEvent(eventOffset);
  table.add_size(&size);
  table.add_color(&color);
  table.add_anchorPoint(&anchor);
  table.add_scale(&scale2D);
  table.add_position(&position2D);
  table.add_tag(tag);
  table.add_rotationSkew(&skew);
  table.add_actionTag(actionTag);
  table.add_name(nameOffset);
  table.add_alpha(alpha);
  table.add_visible(visible);
  return flatbuffers::Offset<flatbuffers::Table>(table.Finish().o);
}

flatbuffers::Offset<flatbuffers::Table> Node3DReader::createOptionsWithFlatBuffers(
    const tinyxml2::XMLElement* objectData, flatbuffers::FlatBufferBuilder* builder) {
  auto nodeOptions = createOptionsWithFlatBuffersForNode(objectData, builder);
  const int cameraMask = kite::utils::textToInt32(objectData->Attribute("CameraFlagMode"));
  // Unlike the node fields, the scale default here is zero, so an element without Scale3D writes a
  // scale of (0, 0, 0).
  kite::Vec3 position(0, 0, 0), rotation(0, 0, 0), scale(0, 0, 0);
  for (const tinyxml2::XMLElement* child = objectData->FirstChildElement(); child;
       child = child->NextSiblingElement()) {
    const char* element = child->Name();
    if (std::strcmp(element, "Position3D") == 0) position = getVec3Attribute(child->FirstAttribute());
    else if (std::strcmp(element, "Rotation3D") == 0) rotation = getVec3Attribute(child->FirstAttribute());
    else if (std::strcmp(element, "Scale3D") == 0) scale = getVec3Attribute(child->FirstAttribute());
  }
  const schema::Vector3 p(position.x, position.y, position.z);
  const schema::Vector3 r(rotation.x, rotation.y, rotation.z);
  const schema::Vector3 s(scale.x, scale.y, scale.z);
  auto options = schema::CreateNode3DOption(*builder, flatbuffers::Offset<schema::WidgetOptions>(nodeOptions.o), &p,
                                            &r, &s, cameraMask);
  return flatbuffers::Offset<flatbuffers::Table>(options.o);
}

void Node3DReader::setPropsWithFlatBuffers(kite::Node* node, const flatbuffers::Table* options) {
  const auto* o = reinterpret_cast<const schema::Node3DOption*>(options);
  if (!node || !o) return;
  // Each 3D vector is applied only when the table holds it; a missing one leaves the node's value
  // alone.
  if (const schema::Vector3* p = o->position3D()) node->setPosition3D(kite::Vec3(p->x(), p->y(), p->z()));
  if (const schema::Vector3* r = o->rotation3D()) node->setRotation3D(kite::Vec3(r->x(), r->y(), r->z()));
  if (const schema::Vector3* s = o->scale3D()) {
    node->setScaleX(s->x());
    node->setScaleY(s->y());
    node->setScaleZ(s->z());
  }
  node->setCameraMask(static_cast<unsigned short>(o->cameraMask()), true);
  // The node options run last, so whatever `NodeReader` sets from the 2D copies lands after the 3D
  // values.
  NodeReader::getInstance()->setPropsWithFlatBuffers(node, reinterpret_cast<const flatbuffers::Table*>(o->nodeOptions()));
}

kite::Node* Node3DReader::createNodeWithFlatBuffers(const flatbuffers::Table* options) {
  // A 3D node is a plain `kite::Node`; a failed create returns null without reading the options.
  kite::Node* node = kite::Node::create();
  if (node) setPropsWithFlatBuffers(node, options);
  return node;
}

}  // namespace kitestudio
