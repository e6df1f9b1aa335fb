// The key frames of one animated property of one node.
#pragma once

#include <cstddef>
#include <vector>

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
  virtual void setActionTimeline(ActionTimeline* action);
  virtual ActionTimeline* getActionTimeline() const { return _actionTimeline; }

  virtual Timeline* clone();

  Frame* getCurrentKeyFrame() const { return _currentKeyFrame; }
  unsigned int getCurrentKeyFrameIndex() const { return _currentKeyFrameIndex; }
  unsigned int getInterval() const { return _betweenDuration; }

 protected:
  friend class Frame;

  Timeline() = default;

  virtual void apply(unsigned int frameIndex);
  virtual void binarySearchKeyFrame(unsigned int frameIndex);
  virtual void updateCurrentKeyFrame(unsigned int frameIndex);

  // The searches read key-frame indices from one contiguous copy instead of
  // visiting every frame object; any change to the list or to a frame's index
  // marks the copy stale and the next search rebuilds it. In ascending lists a
  // jump first searches every 16th index, then one block of 16; a jump into the
  // interval last found, or into the one after it, takes it without a search.
  void frameIndicesChanged() { _frameIndicesStale = true; }
  const std::vector<unsigned int>& frameIndices();
  int searchFramePosition(unsigned int frameIndex);
  void rememberSearch(int position);
  static constexpr std::ptrdiff_t KT_FRAME_INDEX_BLOCK = 16;

  kite::Vector<Frame*> _frames;
  Frame* _currentKeyFrame = nullptr;  // not retained
  unsigned int _currentKeyFrameIndex = 0;
  int _fromIndex = 0;
  int _toIndex = 0;
  unsigned int _betweenDuration = 0;
  int _actionTag = 0;
  kite::WeakRef<ActionTimeline> _actionTimeline;  // not retained
  kite::Node* _node = nullptr;                // retained
  std::vector<unsigned int> _frameIndices;
  std::vector<unsigned int> _frameIndexBlocks;  // every 16th of _frameIndices
  unsigned int _firstFrameIndex = 0;
  unsigned int _lastFrameIndex = 0;
  int _searchPosition = 0;  // the last search's answer, covering [_searchFrom, _searchTo)
  unsigned int _searchFrom = 0;
  unsigned int _searchTo = 0;
  unsigned int _searchNext = 0;  // the end of the interval after it
  bool _frameIndicesStale = true;
  bool _frameIndicesAscending = true;
};

}  // namespace timeline
}  // namespace kitestudio
