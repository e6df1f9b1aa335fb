/*
 * Loads timeline actions from JSON or flatbuffer layout files and keeps one prototype per file
 * name in a process-wide cache. createAction chooses the loader from the name's extension, loads
 * the prototype on the first request, and hands out a clone each time, so played copies never
 * change the cached prototype. The JSON path builds frames through the functions registered in
 * _funcs, chosen by frameType. The layout path verifies the buffer and builds frames through a
 * fixed table keyed by the timeline's property, reading the frame's matching sub-table. Index and
 * tween are copied onto every frame, and easing data onto most frame types.
 */
#include "editor-support/studio/timeline/ActionTimelineCache.h"

#include "editor-support/studio/DictionaryHelper.h"
#include "editor-support/studio/FlatBuffersSerialize.h"
#include "editor-support/studio/ReadingRules.h"
#include "editor-support/studio/StudioLayoutBuffer.h"
#include "editor-support/studio/StudioLayoutFields.h"
#include "foundation/FileUtils.h"
#include "foundation/Log.h"
#include "foundation/ScriptSupport.h"

namespace kitestudio {
namespace timeline {

namespace {

// The single cache, created on the first getInstance call and deleted by destroyInstance.
ActionTimelineCache* sharedCache = nullptr;

std::string extensionOf(const std::string& fileName) {
  // Returns the text after the last dot, so "hero.ksb" gives "ksb". A name with no dot comes back
  // whole, so "hero" matches no loader.
  size_t dot = fileName.find_last_of('.');
  return dot == std::string::npos ? fileName : fileName.substr(dot + 1);
}

// Index and tween are the first two fields of every frame table.
template <class Options>
void setCommon(Frame* frame, const Options* options) {
  frame->setFrameIndex(static_cast<unsigned int>(options->frameIndex()));
  frame->setTween(options->tween());
}

}  // namespace

ActionTimelineCache* ActionTimelineCache::getInstance() {
  if (!sharedCache) {
    sharedCache = new ActionTimelineCache();
    // init runs once, right after construction.
    sharedCache->init();
  }
  return sharedCache;
}

void ActionTimelineCache::destroyInstance() {
  if (sharedCache) kite::ScriptEngineManager::sendObjectGone(sharedCache);  // script values of it read as no object
  // Deleting null does nothing, so a second destroyInstance call is harmless.
  delete sharedCache;
  sharedCache = nullptr;
}

ActionTimelineCache::~ActionTimelineCache() { purge(); }

// Drops every cached prototype; later requests load from the file again.
void ActionTimelineCache::purge() { _animationActions.clear(); }

void ActionTimelineCache::removeAction(const std::string& fileName) { _animationActions.erase(fileName); }

ActionTimeline* ActionTimelineCache::createAction(const std::string& fileName) {
  const std::string ext = extensionOf(fileName);
  ActionTimelineCache* cache = getInstance();
  // The comparison is exact, so "hero.KSB" or any unlisted extension gives null.
  if (ext == "ksb") return cache->createActionWithFlatBuffersFile(fileName);
  if (ext == "json" || ext == "ExportJson") return cache->createActionFromJson(fileName);
  return nullptr;
}

ActionTimeline* ActionTimelineCache::createActionFromJson(const std::string& fileName) {
  // A null result from at is treated as not cached; the file is then loaded, and the loader caches
  // it.
  ActionTimeline* action = _animationActions.at(fileName);
  if (!action) action = loadAnimationActionWithFile(fileName);
  // A clone lets callers play and change their copy without touching the cached prototype.
  return action ? action->clone() : nullptr;
}

ActionTimeline* ActionTimelineCache::createActionWithFlatBuffersFile(const std::string& fileName) {
  ActionTimeline* action = _animationActions.at(fileName);
  if (!action) action = loadAnimationActionWithFlatBuffersFile(fileName);
  return action ? action->clone() : nullptr;
}

ActionTimeline* ActionTimelineCache::loadAnimationActionWithFile(const std::string& fileName) {
  auto* files = kite::FileUtils::getInstance();
  std::string content = files->getStringFromFile(files->fullPathForFilename(fileName));
  return loadAnimationActionWithContent(fileName, content);
}

ActionTimeline* ActionTimelineCache::loadAnimationActionWithContent(const std::string& fileName,
                                                                    const std::string& content) {
  // A name that is already cached wins, and content is ignored.
  if (ActionTimeline* cached = _animationActions.at(fileName)) return cached;

  // A refused text leaves the document null: the action gets the defaults.
  rapidjson::Document document;
  parseJson(content, document, "timeline " + fileName);
  auto* helper = DictionaryHelper::getInstance();
  const rapidjson::Value& root = document;
  // Everything is read from the "action" sub-object. Missing keys fall back to the given defaults,
  // such as a speed of 1.
  const rapidjson::Value& json = helper->getSubDictionary_json(root, "action");

  // The JSON path adds no animation infos, so play(name, loop) finds nothing on these actions.
  ActionTimeline* action = ActionTimeline::create();
  action->setDuration(helper->getIntValue_json(json, "duration"));
  action->setTimeSpeed(helper->getFloatValue_json(json, "speed", 1.0f));
  const int count = helper->getArrayCount_json(json, "timelines");
  for (int i = 0; i < count; ++i) {
    const rapidjson::Value& element = helper->getDictionaryFromArray_json(json, "timelines", i);
    // A timeline whose frameType is missing or unregistered comes back null and is left out.
    if (Timeline* timeline = loadTimeline(element)) action->addTimeline(timeline);
  }
  // The action is cached even when the text was refused, so later requests get the same default
  // action.
  _animationActions.insert(fileName, action);
  return action;
}

Timeline* ActionTimelineCache::loadTimeline(const rapidjson::Value& json) {
  auto* helper = DictionaryHelper::getInstance();
  const char* frameType = helper->getStringValue_json(json, "frameType");
  // A missing or unregistered frameType drops the whole timeline.
  if (!frameType) return nullptr;
  auto it = _funcs.find(frameType);
  if (it == _funcs.end()) return nullptr;

  Timeline* timeline = Timeline::create();
  timeline->setActionTag(helper->getIntValue_json(json, "actionTag"));
  const int count = helper->getArrayCount_json(json, "frames");
  for (int i = 0; i < count; ++i) {
    const rapidjson::Value& element = helper->getDictionaryFromArray_json(json, "frames", i);
    Frame* frame = it->second(element);
    // Frames that the registered function refuses are skipped.
    if (!frame) continue;
    // Index and tween are set after the function runs, overriding anything it set; tween defaults
    // to false.
    frame->setFrameIndex(static_cast<unsigned int>(helper->getIntValue_json(element, "frameIndex")));
    frame->setTween(helper->getBooleanValue_json(element, "tween", false));
    timeline->addFrame(frame);
  }
  return timeline;
}

ActionTimeline* ActionTimelineCache::loadAnimationActionWithFlatBuffersFile(const std::string& fileName) {
  if (ActionTimeline* cached = _animationActions.at(fileName)) return cached;
  kite::Data data = readLayoutFile(fileName, "timeline");
  // A failed read returns null and caches nothing, so the next call tries again.
  if (data.isNull()) return nullptr;
  ActionTimeline* action = createActionWithDataBuffer(data, fileName);
  // Only a successfully built action is cached.
  if (action) _animationActions.insert(fileName, action);
  return action;
}

ActionTimeline* ActionTimelineCache::loadAnimationWithDataBuffer(const kite::Data& data, const std::string& fileName) {
  // fileName only names the cache slot and appears in messages; the bytes come from data.
  if (ActionTimeline* cached = _animationActions.at(fileName)) return cached;
  ActionTimeline* action = createActionWithDataBuffer(data, fileName);
  if (action) _animationActions.insert(fileName, action);
  return action;
}

ActionTimeline* ActionTimelineCache::createActionWithDataBuffer(const kite::Data& data, const std::string& source) {
  // verifiedLayout gives null for a buffer that fails verification, so nothing is built from it.
  const schema::StudioParseBinary* root =
      verifiedLayout(data.getBytes(), static_cast<size_t>(data.getSize()), source);
  // Nothing is cached here; the loaders that call this cache the result.
  return root ? createActionWithLayout(root, source) : nullptr;
}

ActionTimeline* ActionTimelineCache::createActionWithFlatBuffersForSimulator(const std::string& fileName) {
  // Builds from the converted source file; the result is not cached.
  SimulatorConversion conversion(fileName);
  return conversion.root() ? createActionWithLayout(conversion.root(), fileName) : nullptr;
}

ActionTimeline* ActionTimelineCache::createActionWithLayout(const schema::StudioParseBinary* root,
                                                            const std::string& source) {
  const schema::NodeAction* nodeAction = root->action();
  // A layout without an action table yields null rather than an empty action.
  if (!nodeAction) {
    kite::log("timeline %s: no action in the layout", source.c_str());
    return nullptr;
  }
  ActionTimeline* action = ActionTimeline::create();
  action->setDuration(nodeAction->duration());
  action->setTimeSpeed(nodeAction->speed());
  if (const auto* infos = root->animationList()) {
    for (const schema::AnimationInfo* info : *infos) {
      std::string name = field::text(info->name());
      // Each named range becomes playable through play(name, loop). A second info with the same
      // name leaves the first in place.
      action->addAnimationInfo(AnimationInfo(name, info->startIndex(), info->endIndex()));
    }
  }
  if (const auto* timelines = nodeAction->timelines()) {
    // A timeline with an empty property comes back null and is left out.
    for (const schema::TimeLine* options : *timelines)
      if (Timeline* timeline = loadTimelineWithFlatBuffers(options)) action->addTimeline(timeline);
  }
  return action;
}

Timeline* ActionTimelineCache::loadTimelineWithFlatBuffers(const schema::TimeLine* options) {
  const std::string property = field::text(options->property());
  if (property.empty()) return nullptr;

  Timeline* timeline = Timeline::create();
  timeline->setActionTag(options->actionTag());
  const auto* frames = options->frames();
  // With no frames list, the timeline is kept with its tag but has no frames.
  if (!frames) return timeline;

  using Loader = std::function<Frame*(const schema::Frame*)>;
  // Built once, on the first call. The lambdas capture nothing and reach the cache through
  // getInstance.
  static const std::unordered_map<std::string, Loader> loaders = {
      {"VisibleForFrame", [](const schema::Frame* f) {
         // Each loader reads only the sub-table that matches its property. A frame without that
         // sub-table gives null and is skipped.
         return f->boolFrame() ? getInstance()->loadVisibleFrameWithFlatBuffers(f->boolFrame()) : nullptr;
       }},
      {"Position", [](const schema::Frame* f) {
         return f->pointFrame() ? getInstance()->loadPositionFrameWithFlatBuffers(f->pointFrame()) : nullptr;
       }},
      {"Scale", [](const schema::Frame* f) {
         // Scale, RotationSkew and AnchorPoint all read the scaleFrame sub-table and differ only
         // in which setters they call.
         return f->scaleFrame() ? getInstance()->loadScaleFrameWithFlatBuffers(f->scaleFrame()) : nullptr;
       }},
      {"RotationSkew", [](const schema::Frame* f) {
         return f->scaleFrame() ? getInstance()->loadRotationSkewFrameWithFlatBuffers(f->scaleFrame()) : nullptr;
       }},
      {"CColor", [](const schema::Frame* f) {
         return f->colorFrame() ? getInstance()->loadColorFrameWithFlatBuffers(f->colorFrame()) : nullptr;
       }},
      {"FrameEvent", [](const schema::Frame* f) {
         return f->eventFrame() ? getInstance()->loadEventFrameWithFlatBuffers(f->eventFrame()) : nullptr;
       }},
      {"FileData", [](const schema::Frame* f) {
         return f->textureFrame() ? getInstance()->loadTextureFrameWithFlatBuffers(f->textureFrame()) : nullptr;
       }},
      {"Alpha", [](const schema::Frame* f) {
         return f->intFrame() ? getInstance()->loadAlphaFrameWithFlatBuffers(f->intFrame()) : nullptr;
       }},
      {"AnchorPoint", [](const schema::Frame* f) {
         return f->scaleFrame() ? getInstance()->loadAnchorPointFrameWithFlatBuffers(f->scaleFrame()) : nullptr;
       }},
      {"ZOrder", [](const schema::Frame* f) {
         return f->intFrame() ? getInstance()->loadZOrderFrameWithFlatBuffers(f->intFrame()) : nullptr;
       }},
      {"ActionValue", [](const schema::Frame* f) {
         return f->innerActionFrame() ? getInstance()->loadInnerActionFrameWithFlatBuffers(f->innerActionFrame())
                                      : nullptr;
       }},
      {"BlendFunc", [](const schema::Frame* f) {
         return f->blendFrame() ? getInstance()->loadBlendFrameWithFlatBuffers(f->blendFrame()) : nullptr;
       }},
  };
  auto it = loaders.find(property);
  // An unknown property keeps the timeline but adds no frames to it.
  if (it == loaders.end()) return timeline;
  for (const schema::Frame* frameOptions : *frames)
    if (Frame* frame = it->second(frameOptions)) timeline->addFrame(frame);
  return timeline;
}

Frame* ActionTimelineCache::loadVisibleFrameWithFlatBuffers(const schema::BoolFrame* options) {
  VisibleFrame* frame = VisibleFrame::create();
  frame->setVisible(options->value());
  // The value is set first, then index and tween, then easing. Missing easing data leaves the
  // frame's own tween type.
  setCommon(frame, options);
  loadEasingDataWithFlatBuffers(frame, options->easingData());
  return frame;
}

Frame* ActionTimelineCache::loadPositionFrameWithFlatBuffers(const schema::PointFrame* options) {
  PositionFrame* frame = PositionFrame::create();
  // A missing position table leaves the frame's default position.
  if (const schema::Position* p = options->position()) frame->setPosition(kite::Vec2(p->x(), p->y()));
  setCommon(frame, options);
  loadEasingDataWithFlatBuffers(frame, options->easingData());
  return frame;
}

Frame* ActionTimelineCache::loadScaleFrameWithFlatBuffers(const schema::ScaleFrame* options) {
  ScaleFrame* frame = ScaleFrame::create();
  if (const schema::Scale* s = options->scale()) {
    frame->setScaleX(s->x());
    frame->setScaleY(s->y());
  }
  setCommon(frame, options);
  loadEasingDataWithFlatBuffers(frame, options->easingData());
  return frame;
}

Frame* ActionTimelineCache::loadRotationSkewFrameWithFlatBuffers(const schema::ScaleFrame* options) {
  RotationSkewFrame* frame = RotationSkewFrame::create();
  if (const schema::Scale* s = options->scale()) {
    frame->setSkewX(s->x());
    frame->setSkewY(s->y());
  }
  setCommon(frame, options);
  loadEasingDataWithFlatBuffers(frame, options->easingData());
  return frame;
}

Frame* ActionTimelineCache::loadColorFrameWithFlatBuffers(const schema::ColorFrame* options) {
  ColorFrame* frame = ColorFrame::create();
  if (const schema::Color* c = options->color()) frame->setColor(kite::Color3B(c->r(), c->g(), c->b()));
  setCommon(frame, options);
  loadEasingDataWithFlatBuffers(frame, options->easingData());
  return frame;
}

Frame* ActionTimelineCache::loadEventFrameWithFlatBuffers(const schema::EventFrame* options) {
  EventFrame* frame = EventFrame::create();
  // An absent or empty string leaves the event unset.
  if (options->value() && options->value()->size() > 0) frame->setEvent(options->value()->str());
  setCommon(frame, options);
  loadEasingDataWithFlatBuffers(frame, options->easingData());
  return frame;
}

Frame* ActionTimelineCache::loadTextureFrameWithFlatBuffers(const schema::TextureFrame* options) {
  TextureFrame* frame = TextureFrame::create();
  std::string name;
  if (const schema::ResourceData* file = options->textureFile()) {
    auto* files = kite::FileUtils::getInstance();
    const std::string path = field::text(file->path());
    const std::string plist = field::text(file->plistFile());
    // For resource type 0, the path must exist and the name becomes its full path. For type 1, the
    // plist must exist and the name is the path as stored. Any other type, an empty name or a
    // missing file leaves the texture name empty.
    if (file->resourceType() == 0) {
      if (!path.empty() && files->isFileExist(path)) name = files->fullPathForFilename(path);
    } else if (file->resourceType() == 1) {
      if (!plist.empty() && files->isFileExist(plist)) name = path;
    }
  }
  frame->setTextureName(name);
  setCommon(frame, options);
  loadEasingDataWithFlatBuffers(frame, options->easingData());
  return frame;
}

Frame* ActionTimelineCache::loadAlphaFrameWithFlatBuffers(const schema::IntFrame* options) {
  AlphaFrame* frame = AlphaFrame::create();
  // Only the low eight bits are kept, so 300 becomes 44. No easing is read for alpha frames.
  frame->setAlpha(static_cast<uint8_t>(options->value() & 0xFF));
  setCommon(frame, options);
  return frame;
}

Frame* ActionTimelineCache::loadAnchorPointFrameWithFlatBuffers(const schema::ScaleFrame* options) {
  AnchorPointFrame* frame = AnchorPointFrame::create();
  if (const schema::Scale* s = options->scale()) frame->setAnchorPoint(kite::Vec2(s->x(), s->y()));
  setCommon(frame, options);
  loadEasingDataWithFlatBuffers(frame, options->easingData());
  return frame;
}

Frame* ActionTimelineCache::loadZOrderFrameWithFlatBuffers(const schema::IntFrame* options) {
  ZOrderFrame* frame = ZOrderFrame::create();
  frame->setZOrder(options->value());
  setCommon(frame, options);
  loadEasingDataWithFlatBuffers(frame, options->easingData());
  return frame;
}

Frame* ActionTimelineCache::loadInnerActionFrameWithFlatBuffers(const schema::InnerActionFrame* options) {
  InnerActionFrame* frame = InnerActionFrame::create();
  frame->setInnerActionType(options->innerActionType());
  frame->setSingleFrameIndex(options->singleFrameIndex());
  // The frame is always entered by name, using currentAnimationName.
  frame->setEnterWithName(true);
  frame->setAnimationName(field::text(options->currentAnimationName()));
  setCommon(frame, options);
  loadEasingDataWithFlatBuffers(frame, options->easingData());
  return frame;
}

Frame* ActionTimelineCache::loadBlendFrameWithFlatBuffers(const schema::BlendFrame* options) {
  BlendFuncFrame* frame = BlendFuncFrame::create();
  // This fixed pair is used when the table has no blendFunc. No easing is read for blend frames.
  kite::BlendFunc blend{1, 0x0303};
  if (const schema::BlendFunc* b = options->blendFunc())
    blend = {static_cast<uint32_t>(b->src()), static_cast<uint32_t>(b->dst())};
  frame->setBlendFunc(blend);
  setCommon(frame, options);
  return frame;
}

void ActionTimelineCache::loadEasingDataWithFlatBuffers(Frame* frame, const schema::EasingData* easingData) {
  if (!easingData) return;
  int type = easingData->type();
  // Outside the curve numbers: no easing (the value must not reach the enum).
  if (type < kite::tweenfunc::CustomEase || type > kite::tweenfunc::TWEEN_EASING_MAX) {
    kite::log("timeline: easing type %d out of range", type);
    type = kite::tweenfunc::TWEEN_EASING_MAX;
  }
  frame->setTweenType(static_cast<kite::tweenfunc::TweenType>(type));
  if (const auto* points = easingData->points()) {
    std::vector<float> params;
    // The points are flattened into x, y pairs: (0.1, 0.2) and (0.8, 0.9) give [0.1, 0.2, 0.8,
    // 0.9]. With no points list, the frame's params are left untouched.
    params.reserve(points->size() * 2);
    for (const schema::Position* p : *points) {
      params.push_back(p->x());
      params.push_back(p->y());
    }
    frame->setEasingParams(params);
  }
}

}  // namespace timeline
}  // namespace kitestudio
