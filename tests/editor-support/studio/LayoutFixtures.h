// ".ksb" layout buffers made with the schema's builder: a full timeline part
// (every property the loaders know), and its variants.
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

}  // namespace kitestudio::test
