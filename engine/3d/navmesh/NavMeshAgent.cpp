/*
 * Keeps a node component and one crowd agent of its navigation mesh in step. The mesh calls attach
 * to hand over its crowd, query and the agent's index. Each frame, preUpdate runs the move
 * callback, pushes the node's world position and any changed parameters into the crowd agent, and
 * turns a pending move request into a crowd target. postUpdate then pulls the agent's position and
 * state back into the node and can turn the node along the velocity. Parameters are checked by
 * isUsable before they replace the stored ones.
 */
#include "3d/navmesh/NavMeshAgent.h"

#include <DetourCrowd.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <cmath>
#include <new>

#include "3d/navmesh/NavMesh.h"
#include "foundation/Log.h"
#include "foundation/Mat4.h"
#include "foundation/Quaternion.h"
#include "nodes/Node.h"

namespace kite {
namespace {

// Velocities at or below this in every component do not turn the node.
constexpr float kNavMeshAgentTurnSpeed = 0.3f;

// The rotation turning axis a onto direction d (both of unit length): none
// along a, half a turn about an axis across a against it.
Quaternion navMeshAgentTurn(const Vec3& a, const Vec3& d) {
  // The dot product is clamped because rounding can push it just past 1 for unit vectors, and acos
  // is undefined outside -1 to 1.
  const float dot = std::max(-1.0f, std::min(1.0f, a.dot(d)));
  Vec3 axis;
  Vec3::cross(a, d, &axis);
  // When a and d are not (nearly) parallel, the cross product serves as the turning axis and acos
  // of the dot product as the angle.
  if (axis.length() > 1e-6f) return Quaternion(axis, std::acos(dot));
  // Parallel and pointing the same way: no turn.
  if (dot > 0.0f) return Quaternion::identity();
  // Opposite directions leave the cross product empty, so any axis across a will do. Crossing with
  // the y axis gives one unless a lies along y, in which case the x axis is used. Example: a = (0,
  // 0, -1) and d = (0, 0, 1) give axis (1, 0, 0) and a half turn about it.
  Vec3::cross(a, Vec3(0, 1, 0), &axis);
  if (axis.length() <= 1e-6f) Vec3::cross(a, Vec3(1, 0, 0), &axis);
  return Quaternion(axis, float(M_PI));
}

}  // namespace

const std::string& NavMeshAgent::getNavMeshAgentComponentName() {
  static const std::string name = "NavMeshAgent";
  return name;
}

NavMeshAgent* NavMeshAgent::create(const NavMeshAgentParam& param) {
  auto* agent = new (std::nothrow) NavMeshAgent();
  if (agent && agent->init() && agent->setParam(param)) {
    // setParam marks the parameters as changed; the flag is cleared because the agent is in no
    // crowd yet, so there is no crowd entry to update.
    agent->_paramsChanged = false;
    agent->autorelease();
    return agent;
  }
  delete agent;
  return nullptr;
}

bool NavMeshAgent::init() {
  setName(getNavMeshAgentComponentName());
  return Component::init();
}

NavMeshAgent::~NavMeshAgent() = default;

void NavMeshAgent::fillCrowdParams(dtCrowdAgentParams* params) const {
  *params = dtCrowdAgentParams{};
  params->radius = _param.radius;
  params->height = _param.height;
  params->maxAcceleration = _param.maxAcceleration;
  params->maxSpeed = _param.maxSpeed;
  params->collisionQueryRange = _param.collisionQueryRange;
  params->pathOptimizationRange = _param.pathOptimizationRange;
  params->separationWeight = _param.separationWeight;
  params->updateFlags = _param.updateFlags;
  params->obstacleAvoidanceType = _param.obstacleAvoidanceType;
  params->queryFilterType = _param.queryFilterType;
  params->userData = nullptr;
}

bool NavMeshAgent::isUsable(const NavMeshAgentParam& param) {
  const float sizes[] = {param.radius, param.height};
  const float amounts[] = {param.maxAcceleration, param.maxSpeed, param.collisionQueryRange,
                           param.pathOptimizationRange, param.separationWeight};
  // Radius and height must be strictly positive and finite.
  for (float size : sizes)
    if (!std::isfinite(size) || !(size > 0.0f)) return false;
  // Speeds, ranges and the separation weight may be zero but not negative.
  for (float amount : amounts)
    if (!std::isfinite(amount) || amount < 0.0f) return false;
  // The two type indices pick entries from tables the crowd holds, so they must be below the
  // crowd's counts.
  return param.obstacleAvoidanceType < DT_CROWD_MAX_OBSTAVOIDANCE_PARAMS &&
         param.queryFilterType < DT_CROWD_MAX_QUERY_FILTER_TYPE;
}

bool NavMeshAgent::setParam(const NavMeshAgentParam& param) {
  if (!isUsable(param)) {
    log("NavMeshAgent: unusable parameters (sizes must be positive, speeds and ranges not negative, "
        "avoidance type below %d, filter type below %d)",
        DT_CROWD_MAX_OBSTAVOIDANCE_PARAMS, DT_CROWD_MAX_QUERY_FILTER_TYPE);
    return false;
  }
  _param = param;
  _paramsChanged = true;
  return true;
}

bool NavMeshAgent::setParamValue(float NavMeshAgentParam::*field, float value) {
  // The change is tried on a copy, so a rejected value leaves the stored parameters untouched.
  NavMeshAgentParam param = _param;
  param.*field = value;
  return setParam(param);
}

bool NavMeshAgent::setRadius(float radius) { return setParamValue(&NavMeshAgentParam::radius, radius); }

bool NavMeshAgent::setHeight(float height) { return setParamValue(&NavMeshAgentParam::height, height); }

bool NavMeshAgent::setMaxSpeed(float maxSpeed) { return setParamValue(&NavMeshAgentParam::maxSpeed, maxSpeed); }

bool NavMeshAgent::setMaxAcceleration(float maxAcceleration) {
  return setParamValue(&NavMeshAgentParam::maxAcceleration, maxAcceleration);
}

bool NavMeshAgent::move(const Vec3& destination) {
  if (!std::isfinite(destination.x) || !std::isfinite(destination.y) || !std::isfinite(destination.z)) {
    log("NavMeshAgent: the destination is not a finite point");
    return false;
  }
  // The request is only recorded here. preUpdate turns it into a crowd target, so it stays pending
  // until the agent has a crowd, a query and an index.
  _destination = destination;
  _moveRequested = true;
  return true;
}

Vec3 NavMeshAgent::getVelocity() const {
  // Zero when not attached, or when the crowd has no agent at the index.
  if (!_crowd || _agentId < 0) return Vec3::ZERO;
  const dtCrowdAgent* agent = _crowd->getAgent(_agentId);
  return agent ? Vec3(agent->vel[0], agent->vel[1], agent->vel[2]) : Vec3::ZERO;
}

void NavMeshAgent::attach(NavMesh* navMesh, dtCrowd* crowd, dtNavMeshQuery* query, int agentId) {
  _navMesh = navMesh;
  _crowd = crowd;
  _meshQuery = query;
  _agentId = agentId;
  // The state starts as the crowd agent's own, or 0 when there is none; pending parameter changes
  // are cleared.
  const dtCrowdAgent* agent = crowd && agentId >= 0 ? crowd->getAgent(agentId) : nullptr;
  _state = agent ? agent->state : 0;
  _paramsChanged = false;
}

void NavMeshAgent::preUpdate(float dt) {
  // The timer and callback run only while the state is not invalid; the timer counts up from the
  // last move request.
  if (_state != DT_CROWDAGENT_STATE_INVALID) {
    _timeSinceMove += dt;
    if (_moveCallback) _moveCallback(this, _timeSinceMove);
  }
  // The node's position is pushed before the move request is handled, so the crowd starts from
  // where the node is this frame.
  if (int(_syncFlags) & int(NavMeshAgentSyncFlag::NODE_TO_AGENT)) syncToAgent();
  // A move request waits while the agent is on an off-mesh link and is handled once the state
  // changes.
  if (_moveRequested && _crowd && _meshQuery && _agentId >= 0 && _state != DT_CROWDAGENT_STATE_OFFMESH) {
    _state = DT_CROWDAGENT_STATE_WALKING;
    _timeSinceMove = 0.0f;
    dtPolyRef polygon = 0;
    float nearest[3] = {_destination.x, _destination.y, _destination.z};
    const float destination[3] = {_destination.x, _destination.y, _destination.z};
    // The destination is snapped to the nearest polygon within the crowd's query extents, using
    // the crowd's first filter.
    _meshQuery->findNearestPoly(destination, _crowd->getQueryExtents(), _crowd->getFilter(0), &polygon, nearest);
    if (!polygon) log("NavMeshAgent: no part of the mesh lies near the destination");
    // The target is requested even when no polygon was found, with polygon 0.
    _crowd->requestMoveTarget(_agentId, polygon, nearest);
    _moveRequested = false;
  }
}

void NavMeshAgent::postUpdate(float /*dt*/) {
  if (int(_syncFlags) & int(NavMeshAgentSyncFlag::AGENT_TO_NODE)) syncToNode();
}

void NavMeshAgent::syncToAgent() {
  if (!_crowd || _agentId < 0 || !_owner) return;
  dtCrowdAgent* agent = _crowd->getEditableAgent(_agentId);
  if (!agent) return;
  const Mat4 world = _owner->getNodeToWorldTransform();
  // Only the translation of the world transform is used; the node's rotation and scale do not
  // reach the agent.
  agent->npos[0] = world.m[12];
  agent->npos[1] = world.m[13];
  agent->npos[2] = world.m[14];
  // Parameters go to the crowd only when they changed since the last push; the crowd agent's state
  // is then set to the one this component last recorded.
  if (_paramsChanged) {
    dtCrowdAgentParams params;
    fillCrowdParams(&params);
    _crowd->updateAgentParameters(_agentId, &params);
    agent->state = _state;
    _paramsChanged = false;
  }
}

void NavMeshAgent::syncToNode() {
  if (!_crowd || _agentId < 0 || !_owner) return;
  const dtCrowdAgent* agent = _crowd->getAgent(_agentId);
  if (!agent) return;
  Mat4 toParent;
  // The crowd works in world space, while the node's position is relative to its parent. So, when
  // there is a parent, the agent's position is brought into the parent's space.
  if (Node* parent = _owner->getParent()) toParent = parent->getWorldToNodeTransform();
  Vec3 position;
  toParent.transformVector(agent->npos[0], agent->npos[1], agent->npos[2], 1.0f, &position);
  _owner->setPosition3D(position);
  // The crowd's state is copied back so that preUpdate and getState see it.
  _state = agent->state;
  if (!_orientationFollowing) return;
  const float* velocity = agent->vel;
  // Example: a velocity of (0.2, 0, 0.25) leaves the rotation as it is, while (0.4, 0, 0) turns
  // the node.
  if (std::fabs(velocity[0]) <= kNavMeshAgentTurnSpeed && std::fabs(velocity[1]) <= kNavMeshAgentTurnSpeed &&
      std::fabs(velocity[2]) <= kNavMeshAgentTurnSpeed)
    return;
  Vec3 reference = _rotationReference;
  Vec3 direction;
  // w = 0 transforms the velocity as a direction, without the parent's translation.
  toParent.transformVector(velocity[0], velocity[1], velocity[2], 0.0f, &direction);
  // A zero reference axis or direction cannot be normalised, so the rotation is left as it is.
  if (!(reference.length() > 0.0f) || !(direction.length() > 0.0f)) return;
  reference.normalize();
  direction.normalize();
  _owner->setRotationQuat(navMeshAgentTurn(reference, direction));
}

void NavMeshAgent::onEnter() {
  Component::onEnter();
  // The agent joins a mesh only if it is not already listed on one and its scene has a mesh.
  if (NavMesh* navMesh = _navMesh ? nullptr : NavMesh::ofScene(_owner)) navMesh->addNavMeshAgent(this);
}

void NavMeshAgent::onExit() {
  Component::onExit();
  // onExit and onRemove may both run for one removal. The mesh's leave sets _navMesh to null
  // through attach, so the second call does nothing.
  if (_navMesh) _navMesh->removeNavMeshAgent(this);
}

void NavMeshAgent::onRemove() {
  Component::onRemove();
  if (_navMesh) _navMesh->removeNavMeshAgent(this);
}

}  // namespace kite
