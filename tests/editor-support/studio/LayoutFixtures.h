// ".ksb" layout buffers made with the schema's builder: a full timeline part
// (every property the loaders know) and its variants, and node trees
// ("layout_*.ksb") with every common setting written or left out.
#pragma once

#include <string>
#include <vector>

#include "editor-support/studio/StudioLayout_generated.h"

namespace kitestudio::test {

namespace fb = ::flatbuffers;
namespace sc = ::kitestudio::schema;

inline std::string bytesOf(const fb::FlatBufferBuilder& builder) {
  return std::string(reinterpret_cast<const char*>(builder.GetBufferPointer()), builder.GetSize());
}

struct LayoutOptions {
  bool withSpeed = true;
  std::string texturePath;  // a resource-type 0 texture frame's path
  std::string sheetPath;    // a resource-type 1 frame's sheet
};

// Timelines with action tags 1.. in this order: VisibleForFrame, Position, Scale,
// RotationSkew, CColor, FrameEvent, FileData, Alpha, AnchorPoint, ZOrder,
// ActionValue, BlendFunc, Rotation (no frame kind), and one with an empty property.
inline std::string fullLayout(const LayoutOptions& o = {}) {
  fb::FlatBufferBuilder b;
  std::vector<fb::Offset<sc::TimeLine>> timelines;
  int tag = 0;
  auto add = [&](const char* property, std::vector<fb::Offset<sc::Frame>> frames) {
    timelines.push_back(sc::CreateTimeLine(b, b.CreateString(property), ++tag, b.CreateVector(frames)));
  };
  // No points: the field is left out.
  auto easing = [&](int type, std::vector<sc::Position> points) {
    return sc::CreateEasingData(b, type, points.empty() ? 0 : b.CreateVectorOfStructs(points));
  };
  // Fields left out read as their defaults.
  auto bareEasing = [&]() {
    sc::EasingDataBuilder e(b);
    return e.Finish();
  };
  auto boolFrame = [&](int index, bool value, bool withValue) {
    sc::BoolFrameBuilder f(b);
    f.add_frameIndex(index);
    if (withValue) f.add_value(value);
    return f.Finish();
  };
  auto hidden = boolFrame(0, false, true);
  auto shownByDefault = boolFrame(10, true, false);
  add("VisibleForFrame", {sc::CreateFrame(b, 0, 0, 0, 0, 0, 0, hidden), sc::CreateFrame(b, 0, 0, 0, 0, 0, 0, shownByDefault)});

  sc::Position pos(10, 20);
  auto curve = easing(7, {});
  add("Position", {sc::CreateFrame(b, sc::CreatePointFrame(b, 5, false, &pos, curve))});
  sc::Scale scale(2, 3);
  auto bezier = easing(-1, {sc::Position(0, 0), sc::Position(0.5f, 1), sc::Position(1, 1), sc::Position(1, 1)});
  add("Scale", {sc::CreateFrame(b, 0, sc::CreateScaleFrame(b, 0, true, &scale, bezier))});
  sc::Scale skew(15, 25);
  add("RotationSkew", {sc::CreateFrame(b, 0, sc::CreateScaleFrame(b, 0, true, &skew, bareEasing()))});
  sc::Color color(0, 10, 20, 30);
  add("CColor", {sc::CreateFrame(b, 0, 0, sc::CreateColorFrame(b, 3, true, &color))});
  add("FrameEvent", {sc::CreateFrame(b, 0, 0, 0, 0, sc::CreateEventFrame(b, 7, true, b.CreateString("hit"))),
                     sc::CreateFrame(b, 0, 0, 0, 0, sc::CreateEventFrame(b, 9, true, b.CreateString("")))});
  auto plain = sc::CreateResourceData(b, b.CreateString(o.texturePath), 0, 0);
  auto missing = sc::CreateResourceData(b, b.CreateString("no/such.png"), 0, 0);
  auto inSheet = sc::CreateResourceData(b, b.CreateString("arm.png"), b.CreateString(o.sheetPath), 1);
  auto odd = sc::CreateResourceData(b, b.CreateString(o.texturePath), 0, 5);
  add("FileData", {sc::CreateFrame(b, 0, 0, 0, sc::CreateTextureFrame(b, 0, true, plain)),
                   sc::CreateFrame(b, 0, 0, 0, sc::CreateTextureFrame(b, 1, true, missing)),
                   sc::CreateFrame(b, 0, 0, 0, sc::CreateTextureFrame(b, 2, true, inSheet)),
                   sc::CreateFrame(b, 0, 0, 0, sc::CreateTextureFrame(b, 3, true, odd))});
  add("Alpha", {sc::CreateFrame(b, 0, 0, 0, 0, 0, sc::CreateIntFrame(b, 0, true, 128, easing(7, {}))),
                sc::CreateFrame(b, 0, 0, 0, 0, 0, sc::CreateIntFrame(b, 1, true, 300)),
                sc::CreateFrame(b, 0, 0, 0, 0, 0, sc::CreateIntFrame(b, 2, true))});
  sc::Scale anchor(0, 1);
  add("AnchorPoint", {sc::CreateFrame(b, 0, sc::CreateScaleFrame(b, 0, true, &anchor))});
  add("ZOrder", {sc::CreateFrame(b, 0, 0, 0, 0, 0, sc::CreateIntFrame(b, 0, true, -4))});
  add("ActionValue",
      {sc::CreateFrame(b, 0, 0, 0, 0, 0, 0, 0, sc::CreateInnerActionFrame(b, 4, true, 1, b.CreateString("run"), 6))});
  sc::BlendFunc additive(0x0302, 1);
  add("BlendFunc", {sc::CreateFrame(b, 0, 0, 0, 0, 0, 0, 0, 0, sc::CreateBlendFrame(b, 0, true, &additive)),
                    sc::CreateFrame(b, 0, 0, 0, 0, 0, 0, 0, 0, sc::CreateBlendFrame(b, 1, true))});
  add("Rotation", {sc::CreateFrame(b, 0, sc::CreateScaleFrame(b, 0, true, &scale))});
  add("", {sc::CreateFrame(b, 0, sc::CreateScaleFrame(b, 0, true, &scale))});

  auto action = sc::CreateNodeAction(b, 60, o.withSpeed ? 1.0f : 0.0f, b.CreateVector(timelines));
  std::vector<fb::Offset<sc::AnimationInfo>> infos = {
      sc::CreateAnimationInfo(b, b.CreateString("idle"), 0, 20), sc::CreateAnimationInfo(b, b.CreateString("run"), 21, 60),
      sc::CreateAnimationInfo(b, b.CreateString("idle"), 5, 6)};
  b.Finish(sc::CreateStudioParseBinary(b, 0, 0, 0, 0, action, b.CreateVector(infos)));
  return bytesOf(b);
}

// A layout without a timeline action.
inline std::string layoutWithoutAction() {
  fb::FlatBufferBuilder b;
  b.Finish(sc::CreateStudioParseBinary(b, b.CreateString("1.0")));
  return bytesOf(b);
}

// The common node settings; `structs` false leaves every struct out, as a file
// the converter never wrote would (scalars at their defaults are never written).
struct NodeSettings {
  std::string name;
  int actionTag = 0, zOrder = 0, tag = 0;
  bool visible = true;
  uint8_t alpha = 255;
  sc::Position position{0, 0};
  sc::Scale scale{1, 1};
  sc::RotationSkew skew{0, 0};
  sc::AnchorPoint anchor{0, 0};
  sc::Color color{255, 255, 255, 255};
  sc::FlatSize size{0, 0};
  std::string customProperty, callBackType, callBackName;
  bool structs = true;
  // A layout component with the edges below, position percent (0.25, 0.75) on
  // X only, percent width 0.5 on, stretch height on and margins 1, 2, 3, 4
  // (left, right, top, bottom).
  bool layoutComponent = false;
  std::string horizontalEdge, verticalEdge;
};

inline fb::Offset<sc::WidgetOptions> widgetOptions(fb::FlatBufferBuilder& b, const NodeSettings& s) {
  fb::Offset<sc::LayoutComponentTable> layout;
  if (s.layoutComponent) {
    auto h = b.CreateString(s.horizontalEdge);
    auto v = b.CreateString(s.verticalEdge);
    layout = sc::CreateLayoutComponentTable(b, true, false, 0.25f, 0.75f, true, false, 0.5f, 0, false, true, h, v, 1,
                                            2, 3, 4);
  }
  auto name = b.CreateString(s.name);
  auto custom = b.CreateString(s.customProperty);
  auto type = s.callBackType.empty() ? 0 : b.CreateString(s.callBackType);
  auto callback = s.callBackName.empty() ? 0 : b.CreateString(s.callBackName);
  const bool w = s.structs;
  return sc::CreateWidgetOptions(b, name, s.actionTag, w ? &s.skew : nullptr, s.zOrder, s.visible, s.alpha, s.tag,
                                 w ? &s.position : nullptr, w ? &s.scale : nullptr, w ? &s.anchor : nullptr,
                                 w ? &s.color : nullptr, w ? &s.size : nullptr, false, false, false, false, 0, custom,
                                 type, callback, layout);
}

// A node record; `options` is the node kind's table (null: no options).
template <class T = void>
fb::Offset<sc::NodeTree> nodeTree(fb::FlatBufferBuilder& b, const std::string& classname, fb::Offset<T> options,
                                  const std::vector<fb::Offset<sc::NodeTree>>& children = {},
                                  const std::string& customClassName = "") {
  auto cls = b.CreateString(classname);
  auto kids = b.CreateVector(children);
  auto wrapped = options.IsNull() ? 0 : sc::CreateOptions(b, fb::Offset<sc::OptionsData>(options.o));
  auto custom = customClassName.empty() ? 0 : b.CreateString(customClassName);
  return sc::CreateNodeTree(b, cls, kids, wrapped, custom);
}

inline fb::Offset<sc::NodeTree> plainNode(fb::FlatBufferBuilder& b, const NodeSettings& s,
                                          const std::vector<fb::Offset<sc::NodeTree>>& children = {},
                                          const std::string& customClassName = "") {
  return nodeTree(b, "Node", widgetOptions(b, s), children, customClassName);
}

// Finishes a layout of `root`, its sheets and, when `duration` > 0, an action
// of that length and speed with no timelines.
inline std::string finishLayout(fb::FlatBufferBuilder& b, fb::Offset<sc::NodeTree> root,
                                const std::vector<std::string>& textures = {}, int duration = 0, float speed = 1) {
  std::vector<fb::Offset<fb::String>> names;
  for (const std::string& t : textures) names.push_back(b.CreateString(t));
  auto sheets = b.CreateVector(names);
  auto action = duration > 0 ? sc::CreateNodeAction(b, duration, speed) : 0;
  b.Finish(sc::CreateStudioParseBinary(b, b.CreateString("3.10"), sheets, 0, root, action));
  return bytesOf(b);
}

// "layout_plain.ksb": a root with every setting changed from its start value
// (name "root", action tag 7, skew 10/20, z order 3, hidden, alpha 128, tag 42,
// position 11/12, scale 2/3, anchor 0.25/1, colour 10/20/30, size 40x50, custom
// property "user"); its children "bare" (no structs, default scalars) and "layout" (a
// layout component with edges "LeftEdge" and "TopEdge").
inline std::string layoutPlain(const std::vector<std::string>& textures = {}) {
  fb::FlatBufferBuilder b;
  NodeSettings bare;
  bare.name = "bare";
  bare.structs = false;
  NodeSettings layout;
  layout.name = "layout";
  layout.layoutComponent = true;
  layout.horizontalEdge = "LeftEdge";
  layout.verticalEdge = "TopEdge";
  std::vector<fb::Offset<sc::NodeTree>> children = {plainNode(b, bare), plainNode(b, layout)};
  NodeSettings root;
  root.name = "root";
  root.actionTag = 7;
  root.skew = sc::RotationSkew(10, 20);
  root.zOrder = 3;
  root.visible = false;
  root.alpha = 128;
  root.tag = 42;
  root.position = sc::Position(11, 12);
  root.scale = sc::Scale(2, 3);
  root.anchor = sc::AnchorPoint(0.25f, 1);
  root.color = sc::Color(0, 10, 20, 30);
  root.size = sc::FlatSize(40, 50);
  root.customProperty = "user";
  return finishLayout(b, plainNode(b, root, children), textures);
}

}  // namespace kitestudio::test
