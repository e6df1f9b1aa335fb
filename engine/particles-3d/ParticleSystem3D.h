// The base 3D particle system node, its particle record, the record pools and
// the bases of its emitter and affectors.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "foundation/Quaternion.h"
#include "foundation/Ref.h"
#include "foundation/Types.h"
#include "foundation/Vec2.h"
#include "foundation/Vec3.h"
#include "foundation/Vec4.h"
#include "nodes/BlendProtocol.h"
#include "nodes/Node.h"

namespace kite {

class ParticleSystem3D;
class Particle3DRender;

// One particle; not reference counted: the pool that holds it destroys it.
struct Particle3D {
  Particle3D() = default;
  virtual ~Particle3D() = default;

  Vec3 position;
  Quaternion orientation;
  Vec4 color{1.0f, 1.0f, 1.0f, 1.0f};
  Vec2 leftBottomUV{0.0f, 0.0f};
  Vec2 rightTopUV{1.0f, 1.0f};
  float width = 1.0f;
  float height = 1.0f;
  float depth = 1.0f;
  std::map<std::string, void*> userDefinitions;
};

// Reusable records: taken from the front of the free list, returned to its
// back. The pool destroys its records only in removeAllDatas.
template <typename T>
class DataPool {
 public:
  typedef std::list<T*> PoolList;

  DataPool() : _cursor(_activeList.end()) {}
  DataPool(const DataPool& other) : _activeList(other._activeList), _freeList(other._freeList) {
    _cursor = _activeList.begin();
  }
  DataPool& operator=(const DataPool& other) {
    if (this != &other) {
      _activeList = other._activeList;
      _freeList = other._freeList;
      _cursor = _activeList.begin();
    }
    return *this;
  }

  T* createData() {
    if (_freeList.empty()) return nullptr;
    T* data = _freeList.front();
    _activeList.push_back(data);
    _freeList.pop_front();
    return data;
  }

  // Called only while walking with getFirst / getNext: the record under the
  // cursor goes free and the next getNext returns the one after it.
  void lockLatestData() {
    if (_cursor == _activeList.end()) return;
    _freeList.push_back(*_cursor);
    _cursor = _activeList.erase(_cursor);
    _cursorAdvanced = true;
  }

  void lockAllDatas() {
    _freeList.splice(_freeList.end(), _activeList);
    _cursor = _activeList.begin();
    _cursorAdvanced = false;
  }

  T* getFirst() {
    _cursor = _activeList.begin();
    _cursorAdvanced = false;
    return _cursor == _activeList.end() ? nullptr : *_cursor;
  }

  T* getNext() {
    if (_cursor == _activeList.end()) return nullptr;
    if (_cursorAdvanced) {
      _cursorAdvanced = false;
    } else {
      ++_cursor;
    }
    return _cursor == _activeList.end() ? nullptr : *_cursor;
  }

  const PoolList& getActiveDataList() const { return _activeList; }
  const PoolList& getUnActiveDataList() const { return _freeList; }

  void addData(T* data) { _freeList.push_back(data); }

  bool empty() const { return _activeList.empty(); }

  void removeAllDatas() {
    lockAllDatas();
    for (T* data : _freeList) delete data;
    _freeList.clear();
  }

 private:
  PoolList _activeList;
  PoolList _freeList;
  typename PoolList::iterator _cursor;
  // Set when lockLatestData already moved the cursor onto the next record.
  bool _cursorAdvanced = false;
};

typedef DataPool<Particle3D> ParticlePool;

class Particle3DEmitter : public Ref {
 public:
  Particle3DEmitter() = default;
  ~Particle3DEmitter() override = default;

  virtual void updateEmitter(Particle3D* particle, float deltaTime);
  virtual void emit(int count);

  void setEnabled(bool enabled) { _isEnabled = enabled; }
  bool isEnabled() const { return _isEnabled; }

 protected:
  friend class ParticleSystem3D;
  friend class PUParticleSystem3D;
  ParticleSystem3D* _particleSystem = nullptr;  // not retained
  int _emitRate = 0;
  bool _isEnabled = true;
};

class Particle3DAffector : public Ref {
 public:
  Particle3DAffector() = default;
  ~Particle3DAffector() override = default;

  virtual void updateAffector(Particle3D* particle, float deltaTime);

  void setEnabled(bool enabled) { _isEnabled = enabled; }
  bool isEnabled() const { return _isEnabled; }

 protected:
  friend class ParticleSystem3D;
  ParticleSystem3D* _particleSystem = nullptr;  // not retained
  bool _isEnabled = true;
};

class ParticleSystem3D : public Node, public BlendProtocol {
 public:
  enum class State {
    STOPPED,
    RUNNING,
    PAUSED,
  };

  ParticleSystem3D();
  ~ParticleSystem3D() override;

  void update(float delta) override;
  void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

  void setBlendFunc(const BlendFunc& blendFunc) override;
  const BlendFunc& getBlendFunc() const override;

  virtual void startParticleSystem();
  virtual void stopParticleSystem();
  virtual void pauseParticleSystem();
  virtual void resumeParticleSystem();
  virtual int getAliveParticleCount() const;

  void setEmitter(Particle3DEmitter* emitter);
  void setRender(Particle3DRender* render);
  Particle3DEmitter* getEmitter() const { return _emitter; }
  Particle3DRender* getRender() const { return _render; }

  void addAffector(Particle3DAffector* affector);
  // An index outside the list is ignored with a log line.
  void removeAffector(int index);
  void removeAllAffector();
  unsigned int getAffectorCount() const { return static_cast<unsigned int>(_affectors.size()); }
  Particle3DAffector* getAffector(int index);

  const ParticlePool& getParticlePool() const { return _particlePool; }
  ParticlePool& getParticlePool() { return _particlePool; }

  // The most particles one system may ask for; larger quotas are clamped.
  static constexpr unsigned int MAX_PARTICLE_QUOTA = 65536;
  void setParticleQuota(unsigned int quota);
  unsigned int getParticleQuota() const { return _particleQuota; }

  void setKeepLocal(bool keepLocal) { _keepLocal = keepLocal; }
  bool isKeepLocal() const { return _keepLocal; }

  void setEnabled(bool enabled) { _isEnabled = enabled; }
  bool isEnabled() const { return _isEnabled; }

  State getState() const { return _state; }

 protected:
  State _state = State::STOPPED;
  Particle3DEmitter* _emitter = nullptr;
  std::vector<Particle3DAffector*> _affectors;
  Particle3DRender* _render = nullptr;
  ParticlePool _particlePool;
  unsigned int _particleQuota = 0;
  BlendFunc _blend{0x0302, 0x0303};  // GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA
  bool _keepLocal = false;
  bool _isEnabled = true;
};

}  // namespace kite
