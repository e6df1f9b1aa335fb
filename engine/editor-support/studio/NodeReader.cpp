/*
 * Converts a node's editor XML element into a WidgetOptions flatbuffer table, and applies such a
 * table back to a live node. writeWidgetOptions first reads attributes and child elements into
 * defaulted locals, then builds a layout-component subtable and the widget table around it.
 * setPropsWithFlatBuffers sets the node's plain properties, replaces its extension data and then
 * binds a LayoutComponent from the same table. SingleNodeReader wraps that table in a one-field
 * SingleNodeOptions table and unwraps it before handing it to NodeReader.
 */
#include "editor-support/studio/NodeReader.h"

#include <tinyxml2.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "editor-support/studio/ComExtensionData.h"
#include "editor-support/studio/ReadingRules.h"
#include "editor-support/studio/StudioLayoutFields.h"
#include "editor-support/studio/StudioLayoutKeys.h"
#include "foundation/Log.h"
#include "nodes/Node.h"
#include "ui/LayoutComponent.h"

namespace kitestudio {

namespace {

// Only the exact text "True" counts as set; "true", "1" or any other value reads as false.
bool nodeReaderFlag(const char* value) { return std::strcmp(value, "True") == 0; }

using HEdge = kite::ui::LayoutComponent::HorizontalEdge;
using VEdge = kite::ui::LayoutComponent::VerticalEdge;

// Turns the edge text stored in the table back into an edge: the both-edges key means Center, and
// text matching no key gives None.
HEdge nodeReaderHorizontalEdge(const std::string& text) {
  if (text == Layout_LeftEdge) return HEdge::Left;
  if (text == Layout_RightEdge) return HEdge::Right;
  if (text == Layout_BothEdge) return HEdge::Center;
  return HEdge::None;
}

// Same mapping for the vertical edge, with the shared both-edges key also meaning Center.
VEdge nodeReaderVerticalEdge(const std::string& text) {
  if (text == Layout_TopEdge) return VEdge::Top;
  if (text == Layout_BottomEdge) return VEdge::Bottom;
  if (text == Layout_BothEdge) return VEdge::Center;
  return VEdge::None;
}

// Views a generic table as WidgetOptions without any check; a null table stays null, which every
// caller tests.
const schema::WidgetOptions* widgetOptions(const flatbuffers::Table* table) {
  return reinterpret_cast<const schema::WidgetOptions*>(table);
}

}  // namespace

kite::ObjectFactory::TInfo NodeReader::__Type("NodeReader", &NodeReader::createInstance);

flatbuffers::Offset<flatbuffers::Table> NodeReader::createOptionsWithFlatBuffers(const tinyxml2::XMLElement* objectData,
                                                                                 flatbuffers::FlatBufferBuilder* builder) {
  // Plain nodes never write the callback kind and name, so those attributes are ignored and both
  // fields are left out.
  return writeWidgetOptions(objectData, builder, false);
}

flatbuffers::Offset<flatbuffers::Table> NodeReader::writeWidgetOptions(const tinyxml2::XMLElement* objectData,
                                                                       flatbuffers::FlatBufferBuilder* builder,
                                                                       bool callbacks) {
  // A null element or builder logs and gives a null offset, so a table that wraps it has no node
  // options field.
  if (!objectData || !builder) {
    kite::log("layout reader: no element to convert");
    return flatbuffers::Offset<flatbuffers::Table>();
  }
  // Defaults for missing attributes: visible is true and alpha is 255; everything else is empty,
  // false or zero.
  std::string name, customProperty, frameEvent, horizontalEdge, verticalEdge, callBackType, callBackName;
  int32_t actionTag = 0;
  float rotationSkewX = 0, rotationSkewY = 0;
  bool flipX = false, flipY = false, visible = true, touchEnabled = false;
  int zOrder = 0, tag = 0;
  // A parsed alpha is narrowed to a byte by the cast, so 300 becomes 44 and -1 becomes 255.
  uint8_t alpha = 255;
  bool positionXPercentEnabled = false, positionYPercentEnabled = false;
  bool percentWidthEnabled = false, percentHeightEnabled = false;
  bool stretchWidthEnabled = false, stretchHeightEnabled = false;
  float leftMargin = 0, rightMargin = 0, topMargin = 0, bottomMargin = 0;

  // Each attribute takes the first branch whose key matches, and unknown attributes are skipped;
  // the callback keys only match when callbacks is set, and otherwise fall through every test.
  for (const tinyxml2::XMLAttribute* a = objectData->FirstAttribute(); a; a = a->Next()) {
    const std::string attribute = a->Name();
    const char* value = a->Value();
    if (attribute == "Name") name = value;
    else if (attribute == "ActionTag") actionTag = kite::utils::textToInt32(value);
    else if (attribute == "RotationSkewX") rotationSkewX = toFloat(std::atof(value));
    else if (attribute == "RotationSkewY") rotationSkewY = toFloat(std::atof(value));
    else if (attribute == "FlipX") flipX = nodeReaderFlag(value);
    else if (attribute == "FlipY") flipY = nodeReaderFlag(value);
    else if (attribute == "ZOrder") zOrder = kite::utils::textToInt32(value);
    else if (attribute == "VisibleForFrame") visible = nodeReaderFlag(value);
    else if (attribute == "Alpha") alpha = static_cast<uint8_t>(kite::utils::textToInt32(value));
    else if (attribute == "Tag") tag = kite::utils::textToInt32(value);
    else if (attribute == "TouchEnable") touchEnabled = nodeReaderFlag(value);
    else if (attribute == "UserData") customProperty = value;
    else if (attribute == "FrameEvent") frameEvent = value;
    else if (callbacks && attribute == "CallBackType") callBackType = value;
    else if (callbacks && attribute == "CallBackName") callBackName = value;
    else if (attribute == Layout_PositionPercentXEnabled) positionXPercentEnabled = nodeReaderFlag(value);
    else if (attribute == Layout_PositionPercentYEnabled) positionYPercentEnabled = nodeReaderFlag(value);
    else if (attribute == Layout_PercentWidthEnable) percentWidthEnabled = nodeReaderFlag(value);
    else if (attribute == Layout_PercentHeightEnable) percentHeightEnabled = nodeReaderFlag(value);
    else if (attribute == Layout_StretchWidthEnable) stretchWidthEnabled = nodeReaderFlag(value);
    else if (attribute == Layout_StretchHeightEnable) stretchHeightEnabled = nodeReaderFlag(value);
    else if (attribute == Layout_HorizontalEdge) horizontalEdge = value;
    else if (attribute == Layout_VerticalEdge) verticalEdge = value;
    else if (attribute == Layout_LeftMargin) leftMargin = toFloat(std::atof(value));
    else if (attribute == Layout_RightMargin) rightMargin = toFloat(std::atof(value));
    else if (attribute == Layout_TopMargin) topMargin = toFloat(std::atof(value));
    else if (attribute == Layout_BottomMargin) bottomMargin = toFloat(std::atof(value));
  }

  // Defaults for absent child elements: position, anchor and size are 0, scale is 1, and color is
  // all four channels 255.
  schema::Position position(0, 0);
  schema::Scale scale(1, 1);
  schema::AnchorPoint anchorPoint(0, 0);
  schema::Color color(255, 255, 255, 255);
  schema::FlatSize size(0, 0);
  float positionPercentX = 0, positionPercentY = 0, percentWidth = 0, percentHeight = 0;

  // The float attributes of a child element, 0 when absent.
  auto pair = [](const tinyxml2::XMLElement* e, const char* first, const char* second, float& x, float& y) {
    x = toFloat(std::atof(e->Attribute(first) ? e->Attribute(first) : ""));
    y = toFloat(std::atof(e->Attribute(second) ? e->Attribute(second) : ""));
  };
  // Only direct child elements are read; unknown ones are ignored, and a repeated element
  // overwrites the earlier one.
  for (const tinyxml2::XMLElement* child = objectData->FirstChildElement(); child;
       child = child->NextSiblingElement()) {
    const std::string element = child->Name();
    float x = 0, y = 0;
    if (element == "Position") {
      pair(child, "X", "Y", x, y);
      position = schema::Position(x, y);
    } else if (element == "Scale") {
      const char* sx = child->Attribute("ScaleX");
      const char* sy = child->Attribute("ScaleY");
      // Unlike the other pairs, a missing scale component is 1, so a Scale element with only
      // ScaleX="2" gives (2, 1).
      scale = schema::Scale(sx ? toFloat(std::atof(sx)) : 1.0f, sy ? toFloat(std::atof(sy)) : 1.0f);
    } else if (element == "AnchorPoint") {
      // The anchor point comes from the ScaleX and ScaleY attributes, not from X and Y.
      pair(child, "ScaleX", "ScaleY", x, y);
      anchorPoint = schema::AnchorPoint(x, y);
    } else if (element == "CColor") {
      // A missing channel is 255, so a CColor with only R="0" gives A 255, R 0, G 255, B 255; the
      // schema color takes alpha first.
      auto byte = [child](const char* key) {
        const char* v = child->Attribute(key);
        return static_cast<uint8_t>(v ? kite::utils::textToInt32(v) : 255);
      };
      color = schema::Color(byte("A"), byte("R"), byte("G"), byte("B"));
    } else if (element == "Size") {
      pair(child, "X", "Y", x, y);
      size = schema::FlatSize(x, y);
    } else if (element == "PrePosition") {
      // PrePosition and PreSize feed the layout component's percent fields, not the widget table.
      pair(child, "X", "Y", positionPercentX, positionPercentY);
    } else if (element == "PreSize") {
      pair(child, "X", "Y", percentWidth, percentHeight);
    }
  }

  // Flatbuffers forbids building a string while a table is under construction. Both edge strings
  // are therefore made before the layout component starts, and the other strings are made after it
  // finishes but before the widget table starts.
  auto horizontal = builder->CreateString(horizontalEdge);
  auto vertical = builder->CreateString(verticalEdge);
  // Fields in the schema order (WidgetReaderParts.h).
  schema::LayoutComponentTableBuilder component(*builder);
  component.add_bottomMargin(bottomMargin);
  component.add_topMargin(topMargin);
  component.add_rightMargin(rightMargin);
  component.add_leftMargin(leftMargin);
  component.add_verticalEdge(vertical);
  component.add_horizontalEdge(horizontal);
  component.add_percentHeight(percentHeight);
  component.add_percentWidth(percentWidth);
  component.add_positionPercentY(positionPercentY);
  component.add_positionPercentX(positionPercentX);
  component.add_stretchHeightEnabled(stretchHeightEnabled);
  component.add_stretchWidthEnabled(stretchWidthEnabled);
  component.add_percentHeightEnabled(percentHeightEnabled);
  component.add_percentWidthEnabled(percentWidthEnabled);
  component.add_positionPercentYEnabled(positionYPercentEnabled);
  component.add_positionPercentXEnabled(positionXPercentEnabled);
  const auto layoutComponent = component.Finish();
  auto nameOffset = builder->CreateString(name);
  auto frameEventOffset = builder->CreateString(frameEvent);
  auto customPropertyOffset = builder->CreateString(customProperty);
  // Without callbacks these offsets stay null, and adding a null offset leaves the field out of
  // the table.
  flatbuffers::Offset<flatbuffers::String> callBackTypeOffset, callBackNameOffset;
  if (callbacks) {
    callBackTypeOffset = builder->CreateString(callBackType);
    callBackNameOffset = builder->CreateString(callBackName);
  }
  const schema::RotationSkew rotationSkew(rotationSkewX, rotationSkewY);
  // Fields in the schema order (WidgetReaderParts.h); the editor never
  // ignores the size.
  schema::WidgetOptionsBuilder table(*builder);
  table.add_layoutComponent(layoutComponent);
  table.add_callBackName(callBackNameOffset);
  table.add_callBackType(callBackTypeOffset);
  table.add_customProperty(customPropertyOffset);
  table.add_frameEvent(frameEventOffset);
  // Struct fields are copied into the buffer when added, so these locals only need to live until
  // Finish.
  table.add_size(&size);
  table.add_color(&color);
  table.add_anchorPoint(&anchorPoint);
  table.add_scale(&scale);
  table.add_position(&position);
  table.add_tag(tag);
  table.add_zOrder(zOrder);
  table.add_rotationSkew(&rotationSkew);
  table.add_actionTag(actionTag);
  table.add_name(nameOffset);
  table.add_touchEnabled(touchEnabled);
  table.add_ignoreSize(false);
  table.add_flipY(flipY);
  table.add_flipX(flipX);
  table.add_alpha(alpha);
  table.add_visible(visible);
  return flatbuffers::Offset<flatbuffers::Table>(table.Finish().o);
}

// A null node or table does nothing. Name, position, content size, color and tag are always set.
// Scale, skew, anchor, z-order, visibility and opacity are set only when they differ from 1, 0,
// (0.5, 0.5), 0, true and 255; otherwise the node keeps its current value.
void NodeReader::setPropsWithFlatBuffers(kite::Node* node, const flatbuffers::Table* nodeOptions) {
  const schema::WidgetOptions* options = widgetOptions(nodeOptions);
  if (!node || !options) return;
  node->setName(field::text(options->name()));
  node->setPosition(field::position(options->position()));
  const kite::Vec2 scale = field::scale(options->scale());
  if (scale.x != 1) node->setScaleX(scale.x);
  if (scale.y != 1) node->setScaleY(scale.y);
  const kite::Vec2 skew = field::rotationSkew(options->rotationSkew());
  if (skew.x != 0) node->setRotationSkewX(skew.x);
  if (skew.y != 0) node->setRotationSkewY(skew.y);
  const kite::Vec2 anchor = field::anchorPoint(options->anchorPoint());
  if (anchor.x != 0.5f || anchor.y != 0.5f) node->setAnchorPoint(anchor);
  if (options->zOrder() != 0) node->setLocalZOrder(options->zOrder());
  if (!options->visible()) node->setVisible(false);
  node->setContentSize(field::size(options->size()));
  if (options->alpha() != 255) node->setOpacity(options->alpha());
  const kite::Color4B color = field::color(options->color());
  // Only red, green and blue reach the node; opacity comes from the separate alpha field.
  node->setColor(kite::Color3B(color.r, color.g, color.b));
  node->setTag(options->tag());

  // Any extension component already on the node is replaced by one carrying this table's custom
  // property and action tag.
  setExtensionData(node, field::text(options->customProperty()), options->actionTag());

  // Cascading color and opacity are switched on for every node set up here, whatever the table
  // holds.
  node->setCascadeColorEnabled(true);
  node->setCascadeOpacityEnabled(true);
  // The layout component comes last and reads the same table's layoutComponent subtable.
  setLayoutComponentPropsWithFlatBuffers(node, nodeOptions);
}

void NodeReader::setExtensionData(kite::Node* node, const std::string& customProperty, int actionTag) {
  // A null node returns before any extension is created; a failed create also returns and leaves
  // the node unchanged.
  ComExtensionData* extension = node ? ComExtensionData::create() : nullptr;
  if (!extension) return;
  extension->setCustomProperty(customProperty);
  extension->setActionTag(actionTag);
  // Removing any component of that name first keeps a single extension on the node when props are
  // applied again.
  if (node->getComponent(ComExtensionData::COMPONENT_NAME)) node->removeComponent(ComExtensionData::COMPONENT_NAME);
  node->addComponent(extension);
}

void NodeReader::setLayoutComponentPropsWithFlatBuffers(kite::Node* node, const flatbuffers::Table* nodeOptions) {
  const schema::WidgetOptions* options = widgetOptions(nodeOptions);
  // A missing options table or layout subtable returns without binding any layout component.
  const schema::LayoutComponentTable* table = options ? options->layoutComponent() : nullptr;
  if (!node || !table) return;
  kite::ui::LayoutComponent* layout = kite::ui::LayoutComponent::bindLayoutComponent(node);
  if (!layout) return;
  // Every field is copied as stored, zero margins and false flags included, so the bound component
  // mirrors the table.
  layout->setPositionPercentXEnabled(table->positionPercentXEnabled());
  layout->setPositionPercentYEnabled(table->positionPercentYEnabled());
  layout->setPositionPercentX(table->positionPercentX());
  layout->setPositionPercentY(table->positionPercentY());
  layout->setPercentWidthEnabled(table->percentWidthEnabled());
  layout->setPercentHeightEnabled(table->percentHeightEnabled());
  layout->setPercentWidth(table->percentWidth());
  layout->setPercentHeight(table->percentHeight());
  layout->setStretchWidthEnabled(table->stretchWidthEnabled());
  layout->setStretchHeightEnabled(table->stretchHeightEnabled());
  layout->setHorizontalEdge(nodeReaderHorizontalEdge(field::text(table->horizontalEdge())));
  layout->setVerticalEdge(nodeReaderVerticalEdge(field::text(table->verticalEdge())));
  layout->setTopMargin(table->topMargin());
  layout->setBottomMargin(table->bottomMargin());
  layout->setLeftMargin(table->leftMargin());
  layout->setRightMargin(table->rightMargin());
}

// A failed create returns null; a null table leaves the new node as created, because
// setPropsWithFlatBuffers returns early.
kite::Node* NodeReader::createNodeWithFlatBuffers(const flatbuffers::Table* nodeOptions) {
  kite::Node* node = kite::Node::create();
  if (node) setPropsWithFlatBuffers(node, nodeOptions);
  return node;
}

// SingleNodeReader

kite::ObjectFactory::TInfo SingleNodeReader::__Type("SingleNodeReader", &SingleNodeReader::createInstance);

flatbuffers::Offset<flatbuffers::Table> SingleNodeReader::createOptionsWithFlatBuffers(
    const tinyxml2::XMLElement* objectData, flatbuffers::FlatBufferBuilder* builder) {
  // Uses the plain NodeReader's output, so the wrapped table never carries callback fields; a null
  // element yields a wrapper without node options.
  auto nodeOptions = NodeReader::getInstance()->createOptionsWithFlatBuffers(objectData, builder);
  auto options = schema::CreateSingleNodeOptions(*builder, flatbuffers::Offset<schema::WidgetOptions>(nodeOptions.o));
  return flatbuffers::Offset<flatbuffers::Table>(options.o);
}

void SingleNodeReader::setPropsWithFlatBuffers(kite::Node* node, const flatbuffers::Table* options) {
  // Unwraps the inner WidgetOptions table; NodeReader itself checks the node and that inner table
  // for null.
  const auto* single = reinterpret_cast<const schema::SingleNodeOptions*>(options);
  if (!single) return;
  NodeReader::getInstance()->setPropsWithFlatBuffers(node,
                                                     reinterpret_cast<const flatbuffers::Table*>(single->nodeOptions()));
}

// Hands the whole SingleNodeOptions table to this reader's own setPropsWithFlatBuffers, which
// unwraps it.
kite::Node* SingleNodeReader::createNodeWithFlatBuffers(const flatbuffers::Table* options) {
  kite::Node* node = kite::Node::create();
  if (node) setPropsWithFlatBuffers(node, options);
  return node;
}

}  // namespace kitestudio
