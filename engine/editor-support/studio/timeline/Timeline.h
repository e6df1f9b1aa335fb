// The key frames of one animated property of one node.
#pragma once

#include "editor-support/studio/timeline/Frame.h"
#include "foundation/Vector.h"

namespace kitestudio {
namespace timeline {

class ActionTimeline;

class Timeline : public kite::Ref {
 public:
  static Timeline* create();

  ~Timeline() override;

  virtual void gotoFrame(int frameIndex);
  virtual void stepToFrame(int frameIndex);

  virtual const kite::Vector<Frame*>& getFrames() const { return _frames; }
  virtual void addFrame(Frame* frame);
  virtual void insertFrame(Frame* frame, int index);
  virtual void removeFrame(Frame* frame);

  virtual void setActionTag(int tag) { _actionTag = tag; }
  virtual int getActionTag() const { return _actionTag; }
  // The bound node is retained: a node removed from the tree while still bound
  // stays alive until the timeline lets go of it.
  virtual void setNode(kite::Node* node);
  virtual kite::Node* getNode() const { return _node; }
  virtual void setActionTimeline(ActionTimeline* action) { _actionTimeline = action; }
  virtual ActionTimeline* getActionTimeline() const { return _actionTimeline; }

  virtual Timeline* clone();

  Frame* getCurrentKeyFrame() const { return _currentKeyFrame; }
  unsigned int getCurrentKeyFrameIndex() const { return _currentKeyFrameIndex; }
  unsigned int getInterval() const { return _betweenDuration; }

 protected:
  Timeline() = default;

  virtual void apply(unsigned int frameIndex);
  virtual void binarySearchKeyFrame(unsigned int frameIndex);
  virtual void updateCurrentKeyFrame(unsigned int frameIndex);

  kite::Vector<Frame*> _frames;
  Frame* _currentKeyFrame = nullptr;  // not retained
  unsigned int _currentKeyFrameIndex = 0;
  int _fromIndex = 0;
  int _toIndex = 0;
  unsigned int _betweenDuration = 0;
  int _actionTag = 0;
  ActionTimeline* _actionTimeline = nullptr;  // not retained
  kite::Node* _node = nullptr;                // retained
};

}  // namespace timeline
}  // namespace kitestudio
