/*
 * Moves particles that meet a plane, box or sphere back and gives them a new direction, and reads
 * collider settings from script properties. Each frame preUpdateAffector sets _velocityScale from
 * the system's scale velocity and deltaTime; the predicted next position and moveBack both use it,
 * and the box and sphere also refresh their shape there. updatePUAffector tests the current
 * position first: a particle already colliding is moved back one step, otherwise only a colliding
 * predicted position counts. A hit then gets a direction by collision type, and finishCollision
 * scales rotation speeds and sets COLLIDED.
 */
#include "particles-3d/PUColliders.h"

#include <algorithm>
#include <iterator>

#include "particles-3d/PUParticle3D.h"
#include "particles-3d/PUParticleSystem3D.h"
#include "particles-3d/PUPropertyReader.h"
#include "particles-3d/PUUtil.h"

namespace kite {

// Base collider.

void PUBaseCollider::preUpdateAffector(float deltaTime) {
  // Without a system the scale velocity is the system's default of 1.
  PUParticleSystem3D* system = getSystem();
  // One step's length factor: direction × _velocityScale is this frame's move; e.g. scale velocity
  // 2 and deltaTime 0.016 give 0.032.
  _velocityScale = (system ? system->getParticleSystemScaleVelocity() : 1.0f) * deltaTime;
}

void PUBaseCollider::populateAlignedBox(AABB& box, const Vec3& center, float width, float height, float depth) {
  // E.g. centre (0, 0, 0) and width 2 give x from -1 to 1.
  const Vec3 half(0.5f * width, 0.5f * height, 0.5f * depth);
  box.set(center - half, center + half);
}

void PUBaseCollider::calculateRotationSpeedAfterCollision(PUParticle3D* particle) const {
  if (particle->particleType != PUParticle3D::VISUAL) return;
  // With the default friction 0 the factor is ±1, so speeds keep their size and may flip sign;
  // friction 0.5 gives ±0.5, halving them; friction 1 gives 0 and stops rotation.
  float factor = _friction - 1.0f;
  if (PUUtil::randomUnit() > 0.5f) factor = -factor;
  particle->rotationSpeed *= factor;
  particle->zRotationSpeed *= factor;
}

void PUBaseCollider::finishCollision(PUParticle3D* particle) const {
  calculateRotationSpeedAfterCollision(particle);
  particle->addEventFlags(PUParticle3D::COLLIDED);
}

// Relies on _velocityScale from this frame's preUpdateAffector, so the step matches the one the
// prediction used.
void PUBaseCollider::moveBack(PUParticle3D* particle) const { particle->position -= particle->direction * _velocityScale; }

// Base affector attributes come first; collider settings only when the target is a collider.
// _velocityScale is not copied, as preUpdateAffector sets it each frame.
void PUBaseCollider::copyAttributesTo(PUAffector* affector) {
  PUAffector::copyAttributesTo(affector);
  auto* collider = dynamic_cast<PUBaseCollider*>(affector);
  if (!collider) return;
  collider->_bouncyness = _bouncyness;
  collider->_friction = _friction;
  collider->_intersectionType = _intersectionType;
  collider->_collisionType = _collisionType;
}

// Plane collider.

const Vec3 PUPlaneCollider::DEFAULT_NORMAL(0.0f, 0.0f, 0.0f);

PUPlaneCollider* PUPlaneCollider::create() { return puAffectorCreate<PUPlaneCollider>(); }

void PUPlaneCollider::setNormal(const Vec3& normal) {
  // The plane is anchored at the derived position now; moving the collider later leaves it in
  // place until setNormal, notifyRescaled or copyAttributesTo redefine it.
  _normal = normal;
  _plane.redefine(_normal, getDerivedPosition());
}

// The scale is unused; the call only re-anchors the plane at the current derived position.
void PUPlaneCollider::notifyRescaled(const Vec3& /*scale*/) { _plane.redefine(_normal, getDerivedPosition()); }

void PUPlaneCollider::updatePUAffector(PUParticle3D* particle, float deltaTime) {
  _predictedPosition = particle->position + particle->direction * _velocityScale;
  // A particle tested as a box never collides with a plane.
  if (_intersectionType != IT_POINT) return;
  // Distance ≤ 0 is on or behind the plane, so the particle is moved back and turned. Otherwise a
  // hit needs a predicted position on or behind it; e.g. normal (0, 1, 0) through y 0, a particle
  // at y 0.5 moving (0, -1, 0) with scale 1 predicts y -0.5 and collides.
  if (_plane.getDistance(particle->position) <= 0.0f) {
    moveBack(particle);
  } else if (_plane.getDistance(_predictedPosition) > 0.0f) {
    return;
  }
  // With CT_NONE the direction is left as it was, but finishCollision still changes rotation and
  // flags the particle.
  calculateDirectionAfterCollision(particle, deltaTime);
  finishCollision(particle);
}

void PUPlaneCollider::calculateDirectionAfterCollision(PUParticle3D* particle, float timeElapsed) const {
  const float length = particle->direction.length();
  // Mirrors the unit direction about _normal and restores the old speed times _bouncyness; e.g.
  // direction (0, -2, 0), normal (0, 1, 0), bouncyness 0.5: d (0, -1, 0), d·n -1, d becomes (0, 1,
  // 0), times 2 × 0.5 gives (0, 1, 0).
  if (_collisionType == CT_BOUNCE) {
    Vec3 d = particle->direction.getNormalized();
    d -= _normal * (2.0f * d.dot(_normal));
    particle->direction = d * (length * _bouncyness);
  } else if (_collisionType == CT_FLOW) {
    // Flow pushes the position out along the normal by speed × elapsed time; the direction stays.
    particle->position += _normal * (length * timeElapsed);
  }
}

void PUPlaneCollider::copyAttributesTo(PUAffector* affector) {
  PUBaseCollider::copyAttributesTo(affector);
  auto* plane = dynamic_cast<PUPlaneCollider*>(affector);
  if (!plane) return;
  plane->_normal = _normal;
  // The target's plane is rebuilt through the target's own derived position, not the source's.
  plane->_plane.redefine(plane->_normal, plane->getDerivedPosition());
}

// Box collider.

PUBoxCollider* PUBoxCollider::create() { return puAffectorCreate<PUBoxCollider>(); }

void PUBoxCollider::preUpdateAffector(float deltaTime) {
  PUBaseCollider::preUpdateAffector(deltaTime);
  const Vec3& center = getDerivedPosition();
  const Vec3& s = _affectorScale;
  // Sizes are scaled per axis by _affectorScale each frame, so a rescale shows up at the next
  // update.
  populateAlignedBox(_box, center, s.x * _width, s.y * _height, s.z * _depth);
  calculateBounds();
}

void PUBoxCollider::calculateBounds() {
  // Caches the six face coordinates that calculateDirectionAfterCollision and isSmallestValue
  // compare against; e.g. centre (0, 0, 0), scale 1, width 100 give _xMin -50 and _xMax 50.
  const Vec3& c = _derivedPosition;
  const Vec3& s = _affectorScale;
  const float halfWidth = 0.5f * s.x * _width;
  const float halfHeight = 0.5f * s.y * _height;
  const float halfDepth = 0.5f * s.z * _depth;
  _xMin = c.x - halfWidth;
  _xMax = c.x + halfWidth;
  _yMin = c.y - halfHeight;
  _yMax = c.y + halfHeight;
  _zMin = c.z - halfDepth;
  _zMax = c.z + halfDepth;
}

bool PUBoxCollider::collidesAt(const PUParticle3D* particle, const Vec3& position) const {
  // The comparison with _innerCollision flips the test: an outer box (false) collides with points
  // inside it, an inner box (true) with points outside, which keeps particles in.
  if (_intersectionType == IT_POINT) return _box.containPoint(position) != _innerCollision;
  AABB particleBox;
  // IT_BOX tests the particle's own width, height and depth around the position for overlap
  // instead of the point.
  populateAlignedBox(particleBox, position, particle->width, particle->height, particle->depth);
  return _box.intersects(particleBox) != _innerCollision;
}

void PUBoxCollider::updatePUAffector(PUParticle3D* particle, float /*deltaTime*/) {
  _predictedPosition = particle->position + particle->direction * _velocityScale;
  if (_intersectionType != IT_POINT && _intersectionType != IT_BOX) return;
  // Same order as the plane: a colliding current position is moved back, else a clear predicted
  // position ends the test.
  if (collidesAt(particle, particle->position)) {
    moveBack(particle);
  } else if (!collidesAt(particle, _predictedPosition)) {
    return;
  }
  calculateDirectionAfterCollision(particle);
  finishCollision(particle);
}

bool PUBoxCollider::isSmallestValue(float value, const Vec3& p) const {
  const float distances[] = {p.x - _xMin, _xMax - p.x, p.y - _yMin, _yMax - p.y, p.z - _zMin, _zMax - p.z};
  // !(value > d) rather than value <= d, so a NaN distance does not make it false; ties count as
  // smallest.
  return std::all_of(std::begin(distances), std::end(distances), [value](float d) { return !(value > d); });
}

void PUBoxCollider::calculateDirectionAfterCollision(PUParticle3D* particle) const {
  if (_collisionType != CT_BOUNCE && _collisionType != CT_FLOW) return;
  const Vec3& p = particle->position;
  // The nearest face, in the order -x, +x, -y, +y, -z, +z.
  const float distances[] = {p.x - _xMin, _xMax - p.x, p.y - _yMin, _yMax - p.y, p.z - _zMin, _zMax - p.z};
  // face / 2 maps faces 0 and 1 to x, 2 and 3 to y, 4 and 5 to z.
  float* axes[] = {&particle->direction.x, &particle->direction.y, &particle->direction.z};
  // On ties the first face in this order wins, because the loop breaks at the first face that
  // passes.
  for (int face = 0; face < 6; ++face) {
    if (!isSmallestValue(distances[face], p)) continue;
    float& component = *axes[face / 2];
    // Bounce reverses that component, flow zeroes it; e.g. direction (3, 1, 0) on the +x face
    // becomes (-3, 1, 0) or (0, 1, 0).
    component = _collisionType == CT_BOUNCE ? -component : 0.0f;
    break;
  }
  // The whole direction is then scaled: (-3, 1, 0) with bouncyness 0.5 gives (-1.5, 0.5, 0); (0,
  // 1, 0) with friction 0.2 gives (0, -0.2, 0).
  particle->direction *= _collisionType == CT_BOUNCE ? _bouncyness : -_friction;
}

void PUBoxCollider::copyAttributesTo(PUAffector* affector) {
  PUBaseCollider::copyAttributesTo(affector);
  auto* box = dynamic_cast<PUBoxCollider*>(affector);
  if (!box) return;
  box->_width = _width;
  box->_height = _height;
  box->_depth = _depth;
  box->_innerCollision = _innerCollision;
}

// Sphere collider.

PUSphereCollider* PUSphereCollider::create() { return puAffectorCreate<PUSphereCollider>(); }

void PUSphereCollider::setRadius(float radius) {
  // The collision test reads _radius through getScaledRadius; _sphere mirrors it for getSphere.
  _radius = radius;
  _sphere.radius = radius;
}

float PUSphereCollider::getScaledRadius() const {
  // E.g. radius 100 and scale (1, 1, 1) give 99.99; scale (2, 1, 0) gives 99.99 too.
  return _radius * (_affectorScale.x + _affectorScale.y + _affectorScale.z) * 0.3333f;
}

void PUSphereCollider::preUpdateAffector(float deltaTime) {
  PUBaseCollider::preUpdateAffector(deltaTime);
  _sphere.center = getDerivedPosition();
}

void PUSphereCollider::updatePUAffector(PUParticle3D* particle, float /*deltaTime*/) {
  _predictedPosition = particle->position + particle->direction * _velocityScale;
  // A particle tested as a box never collides with a sphere.
  if (_intersectionType != IT_POINT) return;
  const float scaledRadius = getScaledRadius();
  Vec3 distance = particle->position - _derivedPosition;
  float distanceLength = distance.length();
  // Collides when inside an outer sphere or outside an inner one; e.g. scaled radius 99.99 and a
  // particle 99.5 from the centre hit an outer sphere. distance is taken before moveBack, so the
  // turn uses the position that collided.
  if (_innerCollision == (distanceLength > scaledRadius)) {
    moveBack(particle);
  } else {
    // Otherwise distance is recomputed from the predicted position, which then gives the turn its
    // normal.
    distance = _predictedPosition - _derivedPosition;
    distanceLength = distance.length();
    if (_innerCollision != (distanceLength > scaledRadius)) return;
  }
  calculateDirectionAfterCollision(particle, distance, distanceLength);
  finishCollision(particle);
}

void PUSphereCollider::calculateDirectionAfterCollision(PUParticle3D* particle, Vec3 distance,
                                                        float distanceLength) const {
  if (_collisionType == CT_BOUNCE) {
    const float length = particle->direction.length();
    Vec3 d = particle->direction.getNormalized();
    distance.normalize();
    // Mirrors the unit direction about the centre-to-particle axis and keeps the old speed times
    // _bouncyness.
    d -= distance * (2.0f * d.dot(distance));
    particle->direction = d * (length * _bouncyness);
  } else if (_collisionType == CT_FLOW) {
    // At the centre there is no way out to the surface: the position stays.
    if (distanceLength > 0.0f) particle->position = _derivedPosition + distance * (getScaledRadius() / distanceLength);
  }
}

void PUSphereCollider::copyAttributesTo(PUAffector* affector) {
  PUBaseCollider::copyAttributesTo(affector);
  auto* sphere = dynamic_cast<PUSphereCollider*>(affector);
  if (!sphere) return;
  sphere->_radius = _radius;
  // _sphere is copied whole, but the target's next preUpdateAffector replaces its centre.
  sphere->_sphere = _sphere;
  sphere->_innerCollision = _innerCollision;
}

// Inter-particle collider.

PUParticle3DInterParticleCollider* PUParticle3DInterParticleCollider::create() {
  return puAffectorCreate<PUParticle3DInterParticleCollider>();
}

void PUParticle3DInterParticleCollider::copyAttributesTo(PUAffector* affector) {
  PUBaseCollider::copyAttributesTo(affector);
  auto* collider = dynamic_cast<PUParticle3DInterParticleCollider*>(affector);
  if (!collider) return;
  collider->_adjustment = _adjustment;
  collider->_collisionResponse = _collisionResponse;
}

// Translators.

bool PUBaseColliderTranslator::translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) {
  // Returns false when the node is no property, its section target no collider, or the name
  // unknown. Each setting takes a short name and a prefixed one.
  const PUPropertyAbstractNode* prop = puPropertyOf(node);
  auto* collider = prop ? puSectionTargetOf<PUBaseCollider>(prop) : nullptr;
  if (!collider) return false;
  PUPropertyReader read(*this, compiler, prop);
  if (read.nameIs("friction", "collision_friction"))
    return puPropertyRow(read, collider, &PUBaseCollider::setFriction);
  if (read.nameIs("bouncyness", "collision_bouncyness"))
    return puPropertyRow(read, collider, &PUBaseCollider::setBouncyness);
  if (read.nameIs("intersection", "collision_intersection")) {
    // Words are listed in enum order, so "box" stands at the index of IT_BOX.
    static const char* const intersections[] = {"point", "box"};
    return puPropertyWordRow(read, collider, &PUBaseCollider::setIntersectionType, intersections);
  }
  if (read.nameIs("collision_type")) {
    // "none" is a collision type but not a word the section takes.
    static const char* const collisions[] = {nullptr, "bounce", "flow"};
    return puPropertyWordRow(read, collider, &PUBaseCollider::setCollisionType, collisions);
  }
  return false;
}

bool PUPlaneColliderTranslator::translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) {
  const PUPropertyAbstractNode* prop = puPropertyOf(node);
  auto* plane = prop ? puSectionTargetOf<PUPlaneCollider>(prop) : nullptr;
  if (!plane) return false;
  PUPropertyReader read(*this, compiler, prop);
  if (read.nameIs("normal", "plane_collider_normal")) return puPropertyRow(read, plane, &PUPlaneCollider::setNormal);
  // This translator does not derive from the base one, so a temporary base translator reads the
  // node again for the shared collider settings.
  return PUBaseColliderTranslator().translateChildProperty(compiler, node);
}

bool PUBoxColliderTranslator::translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) {
  const PUPropertyAbstractNode* prop = puPropertyOf(node);
  auto* box = prop ? puSectionTargetOf<PUBoxCollider>(prop) : nullptr;
  if (!box) return false;
  PUPropertyReader read(*this, compiler, prop);
  if (read.nameIs("box_width", "box_collider_width")) return puPropertyRow(read, box, &PUBoxCollider::setWidth);
  if (read.nameIs("box_height", "box_collider_height")) return puPropertyRow(read, box, &PUBoxCollider::setHeight);
  if (read.nameIs("box_depth", "box_collider_depth")) return puPropertyRow(read, box, &PUBoxCollider::setDepth);
  if (read.nameIs("inner_collision")) return puPropertyRow(read, box, &PUBoxCollider::setInnerCollision);
  return PUBaseColliderTranslator().translateChildProperty(compiler, node);
}

bool PUSphereColliderTranslator::translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) {
  const PUPropertyAbstractNode* prop = puPropertyOf(node);
  auto* sphere = prop ? puSectionTargetOf<PUSphereCollider>(prop) : nullptr;
  if (!sphere) return false;
  PUPropertyReader read(*this, compiler, prop);
  if (read.nameIs("radius", "sphere_collider_radius")) return puPropertyRow(read, sphere, &PUSphereCollider::setRadius);
  if (read.nameIs("inner_collision")) return puPropertyRow(read, sphere, &PUSphereCollider::setInnerCollision);
  return PUBaseColliderTranslator().translateChildProperty(compiler, node);
}

bool PUInterParticleColliderTranslator::translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) {
  // Unlike the shape translators, an unknown name returns false here without trying the base
  // collider names.
  const PUPropertyAbstractNode* prop = puPropertyOf(node);
  auto* collider = prop ? puSectionTargetOf<PUParticle3DInterParticleCollider>(prop) : nullptr;
  if (!collider) return false;
  PUPropertyReader read(*this, compiler, prop);
  if (read.nameIs("adjustment", "ip_adjustment"))
    return puPropertyRow(read, collider, &PUParticle3DInterParticleCollider::setAdjustment);
  if (read.nameIs("collision_response", "ip_collision_response")) {
    static const char* const responses[] = {"average_velocity", "angle_based_velocity"};
    return puPropertyWordRow(read, collider, &PUParticle3DInterParticleCollider::setInterParticleCollisionResponse,
                           responses);
  }
  return false;
}

}  // namespace kite
