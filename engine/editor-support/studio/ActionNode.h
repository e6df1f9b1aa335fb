// The part of a legacy UI action that animates one widget: the widget found
// by its action tag, its key frames in one list per kind, the timeline built
// from them as one spawn, and the widget set to its state at any time.
#pragma once

#include <array>
#include <memory>

#include <rapidjson/document.h>

#include "foundation/Ref.h"
#include "foundation/Vector.h"

namespace kite {
class Node;
class Sequence;
class Spawn;
namespace ui {
class Widget;
}
}  // namespace kite

namespace kitestudio {

class ActionFrame;
class KiteLoader;
struct stExpKiteNode;

// The frames from `from` to `to` (any two indices a file names), without overflow.
inline double frameSpan(int from, int to) { return static_cast<double>(to) - static_cast<double>(from); }

class ActionNode : public kite::Ref {
 public:
  ActionNode() = default;
  ~ActionNode() override;

  void setUnitTime(float unitTime);
  float getUnitTime() const { return _unitTime; }
  void setActionTag(int tag) { _actionTag = tag; }
  int getActionTag() const { return _actionTag; }
  // Appended to the list of its kind.
  void insertFrame(ActionFrame* frame);
  // The frames of one kind (move, scale, rotation, fade, tint), in file order.
  const kite::Vector<ActionFrame*>& getFrames(int frameType) const;

  // Sets the widget to its state at time t; true when the last list that
  // had a frame at or after t met one at t or between two frames.
  virtual bool updateActionToTimeLine(float time);
  virtual void playAction();
  virtual void stopAction();
  virtual void initWithDictionary(const rapidjson::Value& dic, kite::Ref* root);
  virtual void initWithBinary(KiteLoader* loader, stExpKiteNode* node, kite::Ref* root);
  // True when no action runs or the one given last is done.
  virtual bool isActionDoneOnce();
  // The widget, or null (none found, or destroyed since).
  virtual kite::Node* getActionNode();
  // Rebuilds the timeline spawn from the frames; null without a widget.
  virtual kite::Spawn* refreshActionProperty();
  virtual void runAction();
  virtual void initActionNodeFromRoot(kite::Ref* root);
  virtual void easingToFrame(float duration, float delayTime, ActionFrame* srcFrame, ActionFrame* destFrame);

  int getFirstFrameIndex();
  int getLastFrameIndex();

 private:
  float _unitTime = 0.1f;
  int _actionTag = 0;
  kite::WeakRef<kite::ui::Widget> _widget;  // not owned
  kite::Spawn* _actionSpawn = nullptr;
  kite::Sequence* _action = nullptr;
  std::array<kite::Vector<ActionFrame*>, 5> _frameLists;
};

}  // namespace kitestudio
