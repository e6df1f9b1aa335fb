#include "editor-support/studio/timeline/Timeline.h"

#include <new>

#include "nodes/Node.h"

namespace kitestudio {
namespace timeline {

Timeline* Timeline::create() {
  auto* timeline = new (std::nothrow) Timeline();
  if (timeline) timeline->autorelease();
  return timeline;
}

Timeline::~Timeline() {
  for (Frame* frame : _frames) frame->setTimeline(nullptr);
  KT_SAFE_RELEASE(_node);
}

void Timeline::gotoFrame(int frameIndex) {
  if (_frames.empty()) return;
  binarySearchKeyFrame(static_cast<unsigned int>(frameIndex));
  apply(static_cast<unsigned int>(frameIndex));
}

void Timeline::stepToFrame(int frameIndex) {
  if (_frames.empty()) return;
  updateCurrentKeyFrame(static_cast<unsigned int>(frameIndex));
  apply(static_cast<unsigned int>(frameIndex));
}

void Timeline::addFrame(Frame* frame) {
  _frames.pushBack(frame);
  frame->setTimeline(this);
}

void Timeline::insertFrame(Frame* frame, int index) {
  _frames.insert(index, frame);
  frame->setTimeline(this);
}

void Timeline::removeFrame(Frame* frame) {
  frame->retain();
  _frames.eraseObject(frame);
  frame->setTimeline(nullptr);
  if (_currentKeyFrame == frame) _currentKeyFrame = nullptr;
  frame->release();
}

void Timeline::setNode(kite::Node* node) {
  if (node) node->retain();
  KT_SAFE_RELEASE(_node);
  _node = node;
  for (Frame* frame : _frames) frame->setNode(node);
}

Timeline* Timeline::clone() {
  Timeline* timeline = Timeline::create();
  timeline->_actionTag = _actionTag;
  for (Frame* frame : _frames) timeline->addFrame(frame->clone());
  return timeline;
}

void Timeline::apply(unsigned int frameIndex) {
  if (!_currentKeyFrame) return;
  float percent = _betweenDuration == 0
                      ? 0.0f
                      : static_cast<float>(frameIndex - _currentKeyFrameIndex) / static_cast<float>(_betweenDuration);
  _currentKeyFrame->apply(percent);
}

void Timeline::binarySearchKeyFrame(unsigned int frameIndex) {
  const int length = static_cast<int>(_frames.size());
  const unsigned int first = _frames.at(0)->getFrameIndex();
  const unsigned int last = _frames.at(length - 1)->getFrameIndex();
  Frame* from = nullptr;
  Frame* to = nullptr;
  bool needEnter = false;

  if (frameIndex < first) {
    from = to = _frames.at(0);
    _fromIndex = _toIndex = 0;
    needEnter = _currentKeyFrameIndex >= first;
    _currentKeyFrameIndex = 0;
    _betweenDuration = first;
  } else if (frameIndex >= last) {
    from = to = _frames.at(length - 1);
    _fromIndex = length - 1;
    _toIndex = 0;
    _currentKeyFrameIndex = last;
    _betweenDuration = 0;
  } else {
    int low = 0;
    int high = length - 1;
    int mid = 0;
    while (low <= high) {
      mid = (low + high) / 2;
      if (mid + 1 < length && _frames.at(mid)->getFrameIndex() <= frameIndex &&
          frameIndex < _frames.at(mid + 1)->getFrameIndex())
        break;
      if (_frames.at(mid)->getFrameIndex() > frameIndex)
        high = mid - 1;
      else
        low = mid + 1;
    }
    // Frames out of order can end the search on the last position.
    if (mid + 1 >= length) mid = length - 2;
    _fromIndex = mid;
    _toIndex = mid + 1;
    from = _frames.at(_fromIndex);
    to = _frames.at(_toIndex);
    needEnter = _fromIndex == 0 && _currentKeyFrameIndex < first;
    _currentKeyFrameIndex = from->getFrameIndex();
    _betweenDuration = to->getFrameIndex() - from->getFrameIndex();
  }

  if (needEnter || _currentKeyFrame != from) {
    _currentKeyFrame = from;
    _currentKeyFrame->onEnter(to, static_cast<int>(frameIndex));
  }
}

void Timeline::updateCurrentKeyFrame(unsigned int frameIndex) {
  if (frameIndex >= _currentKeyFrameIndex && frameIndex < _currentKeyFrameIndex + _betweenDuration) return;

  const int length = static_cast<int>(_frames.size());
  const unsigned int first = _frames.at(0)->getFrameIndex();
  const unsigned int last = _frames.at(length - 1)->getFrameIndex();

  if (frameIndex < first) {
    _currentKeyFrameIndex = 0;
    _betweenDuration = first;
    _currentKeyFrame = _frames.at(0);
    _currentKeyFrame->onEnter(_currentKeyFrame, static_cast<int>(frameIndex));
    return;
  }
  if (frameIndex >= last) {
    if (_currentKeyFrameIndex >= last) return;
    frameIndex = last;
  }

  Frame* from = nullptr;
  Frame* to = nullptr;
  // At most one full turn: frames out of order cannot make the walk endless.
  for (int guard = 0; guard <= length; ++guard) {
    _fromIndex = _toIndex;
    from = _frames.at(_fromIndex);
    _currentKeyFrameIndex = from->getFrameIndex();
    _toIndex = _fromIndex + 1 < length ? _fromIndex + 1 : 0;
    to = _frames.at(_toIndex);
    if (frameIndex == from->getFrameIndex()) break;
    if (frameIndex > from->getFrameIndex() && frameIndex < to->getFrameIndex()) break;
    if (from->isEnterWhenPassed()) from->onEnter(to, static_cast<int>(from->getFrameIndex()));
  }

  if (_fromIndex == length - 1) to = from;
  _betweenDuration = to->getFrameIndex() - from->getFrameIndex();
  _currentKeyFrame = from;
  _currentKeyFrame->onEnter(to, static_cast<int>(frameIndex));
}

}  // namespace timeline
}  // namespace kitestudio
