// A node component walking on its scene's navigation mesh, driven by the
// mesh's crowd: the node's place is pushed into its crowd agent before the
// crowd's update and the agent's place pulled back after it.
#pragma once

#include <functional>
#include <string>

#include "foundation/Vec3.h"
#include "nodes/Component.h"

class dtCrowd;
class dtNavMeshQuery;
struct dtCrowdAgentParams;

namespace kite {

class NavMesh;

struct NavMeshAgentParam {
  float radius = 0.6f;
  float height = 2.0f;
  float maxAcceleration = 8.0f;
  float maxSpeed = 3.5f;
  float collisionQueryRange = 12.0f * 0.6f;
  float pathOptimizationRange = 30.0f * 0.6f;
  float separationWeight = 2.0f;
  // Crowd update flags: turns anticipated, obstacles avoided, paths optimised.
  unsigned char updateFlags = 1 | 2 | 8 | 16;
  unsigned char obstacleAvoidanceType = 3;  // below 8
  unsigned char queryFilterType = 0;        // below 16
};

class NavMeshAgent : public Component {
 public:
  enum class NavMeshAgentSyncFlag { NONE = 0, NODE_TO_AGENT = 1, AGENT_TO_NODE = 2, NODE_AND_NODE = 3 };
  enum class State : unsigned char { INVALID = 0, WALKING = 1, OFF_MESH = 2 };
  // Called every frame while the agent is on the mesh, with the seconds
  // since its last move request.
  using MoveCallback = std::function<void(NavMeshAgent* agent, float timeSinceMove)>;

  // Null (and a log line) for parameters the crowd cannot take.
  static NavMeshAgent* create(const NavMeshAgentParam& param);
  static const std::string& getNavMeshAgentComponentName();

  ~NavMeshAgent() override;
  bool init() override;

  // False (and a log line) for parameters the crowd cannot take: sizes must
  // be positive, speeds and ranges not negative, all finite, and the
  // avoidance and filter types in range.
  bool setParam(const NavMeshAgentParam& param);
  const NavMeshAgentParam& getParam() const { return _param; }
  float getRadius() const { return _param.radius; }
  float getHeight() const { return _param.height; }
  bool setRadius(float radius);
  bool setHeight(float height);
  bool setMaxSpeed(float maxSpeed);
  bool setMaxAcceleration(float maxAcceleration);

  // Asks a walk to the destination at the next update (after an off-mesh
  // link, if the agent is on one). False for a non-finite destination.
  bool move(const Vec3& destination);
  void setMoveCallback(const MoveCallback& callback) { _moveCallback = callback; }
  const Vec3& getDestination() const { return _destination; }

  // Turns the node so that its local reference axis points along the
  // walking direction.
  void setOrientationFollowing(bool following) { _orientationFollowing = following; }
  bool isOrientationFollowing() const { return _orientationFollowing; }
  void setRotationReference(const Vec3& axis) { _rotationReference = axis; }
  const Vec3& getRotationReference() const { return _rotationReference; }

  void setSyncFlag(NavMeshAgentSyncFlag flag) { _syncFlags = flag; }
  NavMeshAgentSyncFlag getSyncFlag() const { return _syncFlags; }

  State getState() const { return State(_state); }
  bool isOnOffMeshLink() const { return getState() == State::OFF_MESH; }
  // The crowd agent's velocity (zero off a crowd).
  Vec3 getVelocity() const;
  // The crowd's index of the agent; -1 off a crowd, or when the crowd was full.
  int getAgentId() const { return _agentId; }
  NavMesh* getNavMesh() const { return _navMesh; }

  void preUpdate(float dt);
  void postUpdate(float dt);
  void syncToAgent();
  void syncToNode();

  // The agent joins its scene's navigation mesh with its node, and leaves with it.
  void onEnter() override;
  void onExit() override;
  // Taken off its node (also as the node goes): it leaves the mesh.
  void onRemove() override;

  // The parameters in the crowd's form.
  void fillCrowdParams(dtCrowdAgentParams* params) const;
  // Set by the mesh as the agent joins (or leaves: all null and -1).
  void attach(NavMesh* navMesh, dtCrowd* crowd, dtNavMeshQuery* query, int agentId);

 private:
  NavMeshAgent() = default;
  static bool isUsable(const NavMeshAgentParam& param);
  bool setParamValue(float NavMeshAgentParam::*field, float value);

  NavMeshAgentParam _param;
  NavMeshAgentSyncFlag _syncFlags = NavMeshAgentSyncFlag::NODE_AND_NODE;
  Vec3 _destination;
  Vec3 _rotationReference{0.0f, 0.0f, -1.0f};
  unsigned char _state = 0;
  bool _orientationFollowing = true;
  int _agentId = -1;
  bool _paramsChanged = false;
  bool _moveRequested = false;
  float _timeSinceMove = 0.0f;
  MoveCallback _moveCallback;
  dtCrowd* _crowd = nullptr;
  dtNavMeshQuery* _meshQuery = nullptr;
  NavMesh* _navMesh = nullptr;  // the mesh listing this agent; not retained
};

}  // namespace kite
