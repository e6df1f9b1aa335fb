// Loads timeline files into actions, keeps one prototype per file name and
// hands out clones.
#pragma once

#include <functional>
#include <string>
#include <unordered_map>

#include "editor-support/studio/timeline/ActionTimeline.h"
#include "foundation/Data.h"
#include "foundation/Map.h"
#include "rapidjson/document.h"

namespace kitestudio {
namespace schema {
struct BoolFrame;
struct PointFrame;
struct ScaleFrame;
struct ColorFrame;
struct EventFrame;
struct TextureFrame;
struct IntFrame;
struct InnerActionFrame;
struct BlendFrame;
struct EasingData;
struct TimeLine;
struct StudioParseBinary;
}  // namespace schema

namespace timeline {

class ActionTimelineCache {
 public:
  using FrameCreateFunc = std::function<Frame*(const rapidjson::Value& json)>;

  static ActionTimelineCache* getInstance();
  static void destroyInstance();

  ActionTimelineCache() = default;
  ~ActionTimelineCache();

  void init() {}
  void purge();
  void removeAction(const std::string& fileName);

  static ActionTimeline* createAction(const std::string& fileName);

  ActionTimeline* createActionFromJson(const std::string& fileName);
  ActionTimeline* createActionWithFlatBuffersFile(const std::string& fileName);

  ActionTimeline* loadAnimationActionWithFile(const std::string& fileName);
  ActionTimeline* loadAnimationActionWithContent(const std::string& fileName, const std::string& content);
  ActionTimeline* loadAnimationActionWithFlatBuffersFile(const std::string& fileName);
  ActionTimeline* loadAnimationWithDataBuffer(const kite::Data& data, const std::string& fileName);
  // A new action from a ".ksb" buffer, not cached; null when the buffer fails verification.
  ActionTimeline* createActionWithDataBuffer(const kite::Data& data, const std::string& source = "buffer");
  // A new action from an editor XML file converted in memory, not cached;
  // null (logged) when the file gives no valid layout.
  ActionTimeline* createActionWithFlatBuffersForSimulator(const std::string& fileName);

  Timeline* loadTimeline(const rapidjson::Value& json);
  Timeline* loadTimelineWithFlatBuffers(const schema::TimeLine* timeline);

  Frame* loadVisibleFrameWithFlatBuffers(const schema::BoolFrame* options);
  Frame* loadPositionFrameWithFlatBuffers(const schema::PointFrame* options);
  Frame* loadScaleFrameWithFlatBuffers(const schema::ScaleFrame* options);
  Frame* loadRotationSkewFrameWithFlatBuffers(const schema::ScaleFrame* options);
  Frame* loadColorFrameWithFlatBuffers(const schema::ColorFrame* options);
  Frame* loadEventFrameWithFlatBuffers(const schema::EventFrame* options);
  Frame* loadTextureFrameWithFlatBuffers(const schema::TextureFrame* options);
  Frame* loadAlphaFrameWithFlatBuffers(const schema::IntFrame* options);
  Frame* loadAnchorPointFrameWithFlatBuffers(const schema::ScaleFrame* options);
  Frame* loadZOrderFrameWithFlatBuffers(const schema::IntFrame* options);
  Frame* loadInnerActionFrameWithFlatBuffers(const schema::InnerActionFrame* options);
  Frame* loadBlendFrameWithFlatBuffers(const schema::BlendFrame* options);
  void loadEasingDataWithFlatBuffers(Frame* frame, const schema::EasingData* easingData);

  const kite::Map<std::string, ActionTimeline*>& getLoadedActions() const { return _animationActions; }

 protected:
  // A new action from the root of a verified layout.
  ActionTimeline* createActionWithLayout(const schema::StudioParseBinary* root, const std::string& source);

  std::unordered_map<std::string, FrameCreateFunc> _funcs;
  kite::Map<std::string, ActionTimeline*> _animationActions;
};

}  // namespace timeline
}  // namespace kitestudio
