// Conversions between the engine's math types and Bullet's.
#pragma once

#include <LinearMath/btTransform.h>
#include <LinearMath/btVector3.h>

#include "foundation/Mat4.h"
#include "foundation/Vec3.h"

namespace kite {

Vec3 convertbtVector3ToVec3(const btVector3& vector);
btVector3 convertVec3TobtVector3(const Vec3& vector);
btTransform convertMat4TobtTransform(const Mat4& matrix);
Mat4 convertbtTransformToMat4(const btTransform& transform);

}  // namespace kite
