/*
 * Keeps the key frames of one node and finds, for a requested frame index, the current key frame
 * and its span to the next one, then lets that frame apply the fraction reached. gotoFrame
 * searches directly with binarySearchKeyFrame. stepToFrame walks on from the last position with
 * updateCurrentKeyFrame and enters frames it jumps over when they ask for it. Both read a cache of
 * indices, first and last index, block starts and a remembered search window, which frameIndices
 * rebuilds while _frameIndicesStale is set. _currentKeyFrame, _currentKeyFrameIndex,
 * _betweenDuration, _fromIndex and _toIndex are shared by search, walk and apply, so a search must
 * run before apply.
 */
#include "editor-support/studio/timeline/Timeline.h"

#include <algorithm>
#include <new>

#include "editor-support/studio/timeline/ActionTimeline.h"
#include "foundation/KeepAlive.h"
#include "nodes/Node.h"

namespace kitestudio {
namespace timeline {

Timeline* Timeline::create() {
  auto* timeline = new (std::nothrow) Timeline();
  // There is no init step; only a failed allocation returns null.
  if (timeline) timeline->autorelease();
  return timeline;
}

Timeline::~Timeline() {
  for (Frame* frame : _frames) frame->setTimeline(nullptr);
  // Drops the reference that setNode took.
  KT_SAFE_RELEASE(_node);
}

// Stored without retaining it.
void Timeline::setActionTimeline(ActionTimeline* action) { _actionTimeline = action; }

// Entering a frame may run callbacks that drop this timeline: it holds itself.
void Timeline::gotoFrame(int frameIndex) {
  // With no frames there is nothing to search, and _frames.at(0) is never reached.
  if (_frames.empty()) return;
  kite::KeepAlive hold(this);
  binarySearchKeyFrame(static_cast<unsigned int>(frameIndex));
  apply(static_cast<unsigned int>(frameIndex));
}

void Timeline::stepToFrame(int frameIndex) {
  if (_frames.empty()) return;
  kite::KeepAlive hold(this);
  updateCurrentKeyFrame(static_cast<unsigned int>(frameIndex));
  apply(static_cast<unsigned int>(frameIndex));
}

void Timeline::addFrame(Frame* frame) {
  // Every change to the frame list calls frameIndicesChanged before the next search reads the
  // cached indices.
  _frames.pushBack(frame);
  frame->setTimeline(this);
  frameIndicesChanged();
}

void Timeline::insertFrame(Frame* frame, int index) {
  // index is a list position, not a frame index. Inserting out of order makes the cache
  // non-ascending and sends searches to the plain binary search.
  _frames.insert(index, frame);
  frame->setTimeline(this);
  frameIndicesChanged();
}

void Timeline::removeFrame(Frame* frame) {
  // Keeps the frame alive through the erase, even if the list held its last reference, so
  // setTimeline can still be called on it.
  kite::KeepAlive hold(frame);
  _frames.eraseObject(frame);
  frameIndicesChanged();
  frame->setTimeline(nullptr);
  // Clearing it keeps apply from using a removed frame.
  if (_currentKeyFrame == frame) _currentKeyFrame = nullptr;
}

void Timeline::setNode(kite::Node* node) {
  // Retain before release, so passing the current node again does not free it in between.
  if (node) node->retain();
  KT_SAFE_RELEASE(_node);
  _node = node;
  for (Frame* frame : _frames) frame->setNode(node);
}

Timeline* Timeline::clone() {
  Timeline* timeline = Timeline::create();
  // Copies only the tag and clones of the frames; the node and the action timeline are not copied.
  timeline->_actionTag = _actionTag;
  for (Frame* frame : _frames) timeline->addFrame(frame->clone());
  return timeline;
}

void Timeline::apply(unsigned int frameIndex) {
  if (!_currentKeyFrame) return;
  // For example, key 10 with span 20 at frame 15 gives 5 / 20 = 0.25. A zero span, at or after the
  // last key, gives 0.
  float percent = _betweenDuration == 0
                      ? 0.0f
                      : static_cast<float>(frameIndex - _currentKeyFrameIndex) / static_cast<float>(_betweenDuration);
  _currentKeyFrame->apply(percent);
}

const std::vector<unsigned int>& Timeline::frameIndices() {
  if (_frameIndicesStale) {
    _frameIndices.clear();
    _frameIndices.reserve(_frames.size());
    for (Frame* frame : _frames) _frameIndices.push_back(frame->getFrameIndex());
    _firstFrameIndex = _frameIndices.empty() ? 0 : _frameIndices.front();
    _lastFrameIndex = _frameIndices.empty() ? 0 : _frameIndices.back();
    _frameIndicesAscending = std::is_sorted(_frameIndices.begin(), _frameIndices.end());
    _frameIndexBlocks.clear();
    // Keeps the start index of every KT_FRAME_INDEX_BLOCK-th frame, so a search first picks a
    // block and then looks only inside it.
    for (size_t i = 0; i < _frameIndices.size(); i += KT_FRAME_INDEX_BLOCK) _frameIndexBlocks.push_back(_frameIndices[i]);
    // A zeroed window matches no index, since no unsigned value is both >= 0 and < 0, so the next
    // search is a full one.
    _searchFrom = _searchTo = _searchNext = 0;
    _frameIndicesStale = false;
  }
  return _frameIndices;
}

// The position p with idx(p) <= frameIndex < idx(p + 1), for idx(0) <= frameIndex < idx(n - 1).
int Timeline::searchFramePosition(unsigned int frameIndex) {
  const std::vector<unsigned int>& idx = _frameIndices;
  const int length = static_cast<int>(idx.size());
  if (_frameIndicesAscending) {
    // A frame in the same span reuses the cached position; a frame in the following span moves it
    // on by one.
    if (frameIndex >= _searchFrom && frameIndex < _searchTo) return _searchPosition;
    // For example, with indices {0,10,20,30,40} and position 2 remembered (window 20 to 30, next
    // 40), frame 27 reuses 2. Frame 33 moves to 3, with window 30 to 40 and next 40.
    if (frameIndex >= _searchTo && frameIndex < _searchNext) {
      rememberSearch(_searchPosition + 1);
      return _searchPosition;
    }
    // The last position at or before frameIndex: its block, then inside the block.
    const auto block = std::upper_bound(_frameIndexBlocks.begin(), _frameIndexBlocks.end(), frameIndex);
    const auto begin = idx.begin() + (block - _frameIndexBlocks.begin() - 1) * KT_FRAME_INDEX_BLOCK;
    const auto end = idx.end() - begin > KT_FRAME_INDEX_BLOCK ? begin + KT_FRAME_INDEX_BLOCK : idx.end();
    // For example, with {0,10,20,30,40} and frameIndex 25, upper_bound lands on 30 at position 3,
    // and one less gives 2.
    rememberSearch(static_cast<int>(std::upper_bound(begin, end, frameIndex) - idx.begin()) - 1);
    return _searchPosition;
  }
  // With frames out of order, this binary search stops where idx[mid] <= frameIndex < idx[mid +
  // 1], and no window is remembered.
  int low = 0;
  int high = length - 1;
  int mid = 0;
  while (low <= high) {
    mid = (low + high) / 2;
    const unsigned int at = idx[static_cast<size_t>(mid)];
    if (mid + 1 < length && at <= frameIndex && frameIndex < idx[static_cast<size_t>(mid) + 1]) break;
    if (at > frameIndex)
      high = mid - 1;
    else
      low = mid + 1;
  }
  // Frames out of order can end the search on the last position.
  return mid + 1 >= length ? length - 2 : mid;
}

// Ascending lists only: position is below the last one.
void Timeline::rememberSearch(int position) {
  const auto at = static_cast<size_t>(position);
  _searchPosition = position;
  _searchFrom = _frameIndices[at];
  _searchTo = _frameIndices[at + 1];
  // At position length - 2 there is no span after this one, so _searchNext equals _searchTo and
  // the second fast path cannot match.
  _searchNext = at + 2 < _frameIndices.size() ? _frameIndices[at + 2] : _searchTo;
}

void Timeline::binarySearchKeyFrame(unsigned int frameIndex) {
  const std::vector<unsigned int>& idx = frameIndices();
  const int length = static_cast<int>(idx.size());
  const unsigned int first = _firstFrameIndex;
  const unsigned int last = _lastFrameIndex;
  Frame* from = nullptr;
  Frame* to = nullptr;
  bool needEnter = false;

  // Frame 0 is both key and target, and the span runs from 0 to the first index, so apply gives
  // frameIndex / first.
  if (frameIndex < first) {
    from = to = _frames.at(0);
    _fromIndex = _toIndex = 0;
    // Coming from inside the timeline, frame 0 is entered again, because the pointer comparison
    // below would see no change.
    needEnter = _currentKeyFrameIndex >= first;
    _currentKeyFrameIndex = 0;
    _betweenDuration = first;
  } else if (frameIndex >= last) {
    from = to = _frames.at(length - 1);
    _fromIndex = length - 1;
    // A zero span gives percent 0, and _toIndex 0 makes a later step walk from the first frame.
    _toIndex = 0;
    _currentKeyFrameIndex = last;
    _betweenDuration = 0;
  } else {
    _fromIndex = searchFramePosition(frameIndex);
    _toIndex = _fromIndex + 1;
    from = _frames.at(_fromIndex);
    to = _frames.at(_toIndex);
    // Moving from before the first key into the first span enters frame 0 again, though it was
    // already current.
    needEnter = _fromIndex == 0 && _currentKeyFrameIndex < first;
    _currentKeyFrameIndex = idx[static_cast<size_t>(_fromIndex)];
    _betweenDuration = idx[static_cast<size_t>(_toIndex)] - _currentKeyFrameIndex;
  }

  // Otherwise a key frame that is already current is not entered again.
  if (needEnter || _currentKeyFrame != from) {
    _currentKeyFrame = from;
    _currentKeyFrame->onEnter(to, static_cast<int>(frameIndex));
  }
}

void Timeline::updateCurrentKeyFrame(unsigned int frameIndex) {
  // At the last frame the span is zero, so this check never matches there.
  if (frameIndex >= _currentKeyFrameIndex && frameIndex < _currentKeyFrameIndex + _betweenDuration) return;

  const std::vector<unsigned int>& idx = frameIndices();
  const int length = static_cast<int>(idx.size());
  const unsigned int first = _firstFrameIndex;
  const unsigned int last = _lastFrameIndex;

  // Frame 0 is entered toward itself. Later steps still before the first key return early through
  // the span check above.
  if (frameIndex < first) {
    _currentKeyFrameIndex = 0;
    _betweenDuration = first;
    _currentKeyFrame = _frames.at(0);
    _currentKeyFrame->onEnter(_currentKeyFrame, static_cast<int>(frameIndex));
    return;
  }
  if (frameIndex >= last) {
    // Already at the last key there is nothing to enter; otherwise the walk is capped so it stops
    // on the last frame.
    if (_currentKeyFrameIndex >= last) return;
    frameIndex = last;
  }

  if (_toIndex >= length) _toIndex = 0;  // frames were removed since the last step
  // At most one full turn: frames out of order cannot make the walk endless.
  for (int guard = 0; guard <= length; ++guard) {
    _fromIndex = _toIndex;
    _currentKeyFrameIndex = idx[static_cast<size_t>(_fromIndex)];
    // Wraps to 0 after the last frame, so a step backwards walks round to the start.
    _toIndex = _fromIndex + 1 < length ? _fromIndex + 1 : 0;
    const unsigned int next = idx[static_cast<size_t>(_toIndex)];
    // For example, with {0,10,20,30}, the last key 0 and _toIndex 1, a step to 25 passes frame 1
    // (10 to 20), then breaks on frame 2 with span 10.
    if (frameIndex == _currentKeyFrameIndex) break;
    if (frameIndex > _currentKeyFrameIndex && frameIndex < next) break;
    Frame* passed = _frames.at(_fromIndex);
    // A passed frame that does not ask to be entered is skipped silently.
    if (!passed->isEnterWhenPassed()) continue;
    {
      kite::KeepAlive hold(passed);  // its callback may remove it
      passed->onEnter(_frames.at(_toIndex), static_cast<int>(_currentKeyFrameIndex));
    }
    // A callback that changed the frame list ends the walk: the key frame is searched afresh.
    if (_frameIndicesStale) {
      _currentKeyFrame = nullptr;
      if (!_frames.empty()) binarySearchKeyFrame(frameIndex);
      return;
    }
  }

  Frame* from = _frames.at(_fromIndex);
  // At the last frame the key frame tweens toward itself over a zero span.
  const bool atLast = _fromIndex == length - 1;
  Frame* to = atLast ? from : _frames.at(_toIndex);
  _betweenDuration = atLast ? 0 : idx[static_cast<size_t>(_toIndex)] - idx[static_cast<size_t>(_fromIndex)];
  _currentKeyFrame = from;
  _currentKeyFrame->onEnter(to, static_cast<int>(frameIndex));
  // The next change enters `to` towards the frame after it: fetch that one now,
  // so that a long timeline's far-off frames do not stall the tick that needs them.
  if (!atLast && !_frameIndicesStale && _toIndex + 1 < length) {
    const auto* next = reinterpret_cast<const char*>(_frames.at(_toIndex + 1));
    // The GCC and Clang prefetch builtin is only a hint and does not change results; it covers two
    // addresses 64 bytes apart.
    __builtin_prefetch(next);
    __builtin_prefetch(next + 64);
  }
}

}  // namespace timeline
}  // namespace kitestudio
