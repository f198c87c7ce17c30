#pragma once
// Vectors, rotations and colours. Conventions: Y up, Z forward, X right; Euler angles in
// degrees, applied Z, then X, then Y (roll, pitch, yaw).
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace sky {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.f) : r(r_), g(g_), b(b_), a(a_) {}
    bool operator==(const Color&) const = default;
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Red() { return {1, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
};

namespace math {

inline constexpr Vec3 Forward{0, 0, 1};
inline constexpr Vec3 Up{0, 1, 0};
inline constexpr Vec3 Right{1, 0, 0};

Quat Euler(const Vec3& degrees);
Vec3 EulerAngles(const Quat& q);  // degrees, each in [0, 360)
Quat LookRotation(const Vec3& forward, const Vec3& up = Up);
Quat Slerp(const Quat& a, const Quat& b, float t);  // t clamped to 0..1
float Lerp(float a, float b, float t);              // t clamped to 0..1
Vec3 Lerp(const Vec3& a, const Vec3& b, float t);   // t clamped to 0..1
float Clamp(float v, float lo, float hi);
float Clamp01(float v);
float Distance(const Vec3& a, const Vec3& b);
float MoveTowards(float current, float target, float maxDelta);
float Angle(const Quat& a, const Quat& b);  // degrees

}  // namespace math
}  // namespace sky
