#pragma once
// Bullet for the physics sources only (game code never sees it). Its headers are not clean under
// our warning set, so they are read as system headers.
#pragma GCC system_header
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include "platform/core/Math.h"

namespace sky::bullet {
inline btVector3 To(const Vec3& v) {
    return {v.x, v.y, v.z};
}
inline Vec3 From(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline btQuaternion To(const Quat& q) {
    return {q.x, q.y, q.z, q.w};
}
inline Quat From(const btQuaternion& q) {
    return Quat(q.w(), q.x(), q.y(), q.z());
}
}  // namespace sky::bullet
