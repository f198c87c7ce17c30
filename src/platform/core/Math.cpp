/*
 * Converts between Euler angles in degrees, quaternions and look directions, and adds clamped
 * interpolation and stepping. Euler and EulerAngles are a pair: the second reads its angles out of
 * the matrix that the first one's product makes, so a change of order in one must be made in the
 * other. The functions share no state.
 */
#include "platform/core/Math.h"

#include <algorithm>
#include <cmath>
#include <glm/gtx/quaternion.hpp>

namespace sky::math {

Quat Euler(const Vec3& d) {
    const Vec3 r = glm::radians(d);
    const Quat qx = glm::angleAxis(r.x, Right);
    const Quat qy = glm::angleAxis(r.y, Up);
    const Quat qz = glm::angleAxis(r.z, Forward);
    return qy * qx * qz;  // Z first, then X, then Y
}

static float Wrap360(float deg) {
    float w = std::fmod(deg, 360.f);
    if (w < 0) w += 360.f;
    if (w >= 359.9995f) w = 0;  // keep -0.0001 from printing as 360
    return w;
}

Vec3 EulerAngles(const Quat& qIn) {
    const Quat q = glm::normalize(qIn);
    // Rotation matrix of R = Ry * Rx * Rz; read the angles back.
    const glm::mat3 m = glm::mat3_cast(q);
    // m[col][row]
    const float sx = -m[2][1];  // -R(1,2)
    float x, y, z;
    if (std::abs(sx) < 0.99999f) {
        x = std::asin(std::clamp(sx, -1.f, 1.f));
        y = std::atan2(m[2][0], m[2][2]);  // R(0,2), R(2,2)
        z = std::atan2(m[0][1], m[1][1]);  // R(1,0), R(1,1)
    } else {
        // At x = 90 or -90 degrees the Y and Z turns share one axis, so z becomes 0 and y takes
        // the whole turn: Euler(90, 30, 10) reads back as about (90, 20, 0).
        x = sx > 0 ? glm::half_pi<float>() : -glm::half_pi<float>();
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    return {Wrap360(glm::degrees(x)), Wrap360(glm::degrees(y)), Wrap360(glm::degrees(z))};
}

Quat LookRotation(const Vec3& forward, const Vec3& up) {
    if (glm::length(forward) < 1e-6f) return Quat(1, 0, 0, 0);
    const Vec3 f = glm::normalize(forward);
    Vec3 r = glm::cross(up, f);
    if (glm::length(r) < 1e-6f) r = glm::cross(Vec3(0, 0, -1), f);  // looking straight up or down
    // Still zero when forward lies along Z and up is parallel to it or zero.
    if (glm::length(r) < 1e-6f) r = Right;
    r = glm::normalize(r);
    const Vec3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f);  // columns: right, up, forward
    return glm::normalize(glm::quat_cast(m));
}

Quat Slerp(const Quat& a, const Quat& b, float t) {
    return glm::slerp(a, b, Clamp01(t));
}
float Lerp(float a, float b, float t) {
    return a + (b - a) * Clamp01(t);
}
Vec3 Lerp(const Vec3& a, const Vec3& b, float t) {
    return a + (b - a) * Clamp01(t);
}
float Clamp(float v, float lo, float hi) {
    return std::min(std::max(v, lo), hi);
}
float Clamp01(float v) {
    return Clamp(v, 0.f, 1.f);
}
float Distance(const Vec3& a, const Vec3& b) {
    return glm::length(a - b);
}
float MoveTowards(float c, float t, float d) {
    // Landing on t itself prevents overshoot: 9.5 towards 10 by 1 gives 10.
    if (std::abs(t - c) <= d) return t;
    return c + (t > c ? d : -d);
}
float Angle(const Quat& a, const Quat& b) {
    // q and -q are the same rotation, hence the abs; the min keeps a dot rounded above 1 from
    // turning acos into NaN.
    const float d = std::min(std::abs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.f);
    return glm::degrees(2.f * std::acos(d));
}

}  // namespace sky::math
