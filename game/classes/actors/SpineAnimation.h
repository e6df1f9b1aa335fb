// The game's animated characters and effects over one skeleton node each.
#pragma once

#include <map>

#include "nodes/Node.h"

namespace kite {
class GLProgram;
}
namespace spine {
class SkeletonAnimation;
}

class SpineAnimation : public kite::Node {
 public:
  // Never null except when memory runs out; a node whose files could not be read has no skeleton.
  static SpineAnimation* create(const char* path, float scale);

  SpineAnimation();
  ~SpineAnimation() override;

  // False when no skeleton could be made from the files.
  bool init(const char* path, float scale);
  using kite::Node::init;

  bool setAction(const char* name, bool loop);
  bool setNextAction(const char* name, bool loop);
  void update(float dt) override;
  bool isTerminated() const { return _terminated; }
  void setActionElapsed(float time) { _actionElapsed = time; }
  void setActionSpeeder(float speed);
  void tint(int red, int green, int blue);
  void useShader(const char* programKey);
  void useDefaultShader();
  int addEffect(const char* name, int zOrder);
  SpineAnimation* getEffectWithID(int id) const;
  void removeEffectWithID(int id);
  void interruptSound() {}
  // Scripts call it; looping is chosen per action.
  void setLoop(bool) {}

  spine::SkeletonAnimation* getSkeletonAnimation() const { return _skeleton; }

 private:
  // Children that scripts may take away: both read null once they are gone.
  kite::WeakRef<spine::SkeletonAnimation> _skeleton;
  std::map<int, kite::WeakRef<SpineAnimation>> _effects;
  int _effectCount = 0;
  bool _terminated = false;
  float _actionElapsed = 0;
  kite::GLProgram* _defaultProgram = nullptr;
};

// Characters from "anim/<name>/<name>".
class SpineActor : public kite::Ref {
 public:
  static SpineAnimation* create(const char* name, float scale);
  static void gc(float) {}
  static void setgcTime(float) {}
};

// Effects from "anim/effect/<name>/<name>".
class SpineEffect : public kite::Ref {
 public:
  static SpineAnimation* create(const char* name, float scale);
};
