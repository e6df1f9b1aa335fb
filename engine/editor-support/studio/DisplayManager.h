// A bone's list of possible displays, of which at most one is current: its node
// is held and placed by the bone while it is current.
#pragma once

#include <string>

#include "foundation/Geometry.h"
#include "foundation/Ref.h"
#include "foundation/Types.h"
#include "foundation/Vector.h"

namespace kite {
class Node;
}

namespace kitestudio {

class Bone;
class BoneData;
class DecorativeDisplay;
class DisplayData;

class DisplayManager : public kite::Ref {
 public:
  static DisplayManager* create(Bone* bone);

  DisplayManager() = default;
  ~DisplayManager() override;

  bool init(Bone* bone);

  virtual void initDisplayList(BoneData* boneData);
  // The display shows in the entry at `index` (replaced) or in a new last entry.
  void addDisplay(DisplayData* displayData, int index);
  void addDisplay(kite::Node* display, int index);
  // Later entries move down by one, the current index with them.
  void removeDisplay(int index);

  const kite::Vector<DecorativeDisplay*>& getDecorativeDisplayList() const { return _decoDisplayList; }
  // A negative index hides; an index past the list changes nothing (logged).
  void changeDisplayWithIndex(int index, bool force);
  void changeDisplayWithName(const std::string& name, bool force);

  kite::Node* getDisplayRenderNode() const { return _displayRenderNode; }
  int getDisplayRenderNodeType() const { return _displayType; }
  int getCurrentDisplayIndex() const { return _currentDisplayIndex; }

  virtual void setCurrentDecorativeDisplay(DecorativeDisplay* display);
  virtual DecorativeDisplay* getCurrentDecorativeDisplay() const { return _currentDecoDisplay; }
  virtual DecorativeDisplay* getDecorativeDisplayByIndex(int index) const;

  virtual void setVisible(bool visible);
  virtual bool isVisible() const { return _visible; }

  kite::Size getContentSize() const;
  kite::Rect getBoundingBox() const;
  kite::Vec2 getAnchorPoint() const;
  kite::Vec2 getAnchorPointInPoints() const;

  // World coordinates; the current sprite display's child of tag 0, else the skin itself.
  virtual bool containPoint(const kite::Vec2& point);
  virtual bool containPoint(float x, float y);

  virtual void setForceChangeDisplay(bool force) { _forceChangeDisplay = force; }
  virtual bool isForceChangeDisplay() const { return _forceChangeDisplay; }

 protected:
  DecorativeDisplay* entryFor(int index);
  // Shows the entry at `index` again after its display changed.
  void refreshIfCurrent(int index);

  kite::Vector<DecorativeDisplay*> _decoDisplayList;
  kite::Node* _displayRenderNode = nullptr;
  int _displayType = 3;
  DecorativeDisplay* _currentDecoDisplay = nullptr;
  int _currentDisplayIndex = -1;
  bool _forceChangeDisplay = false;
  bool _visible = true;
  Bone* _bone = nullptr;
};

}  // namespace kitestudio
