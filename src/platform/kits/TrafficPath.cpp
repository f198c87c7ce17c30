/*
 * Measures and samples a closed loop, reading waypoints afresh through count and point so that
 * both sources behave alike.
 */
#include "platform/kits/TrafficPath.h"

#include <cmath>

#include "platform/core/Registry.h"

namespace sky {

SKY_REGISTER_COMPONENT(TrafficPath);

int TrafficPath::count() const {
    return points.empty() ? gameObject().childCount() : static_cast<int>(points.size());
}

Vec3 TrafficPath::point(int i) const {
    const int n = count();
    if (n == 0) return transform().position();
    // Negative indices wrap too: with 4 points, -1 gives 3.
    i = ((i % n) + n) % n;
    return points.empty() ? gameObject().GetChild(i).transform().position()
                          : points[static_cast<std::size_t>(i)];
}

float TrafficPath::length() const {
    float l = 0;
    // The last i + 1 wraps to 0, which counts the closing segment.
    for (int i = 0, n = count(); i < n; ++i) l += math::Distance(point(i), point(i + 1));
    return l;
}

Vec3 TrafficPath::At(float d, int* next) const {
    const int n = count();
    const float total = length();
    if (n < 2 || total <= 0) {
        if (next) *next = 0;
        return point(0);
    }
    // The second fmod handles negative distances: -30 on a loop of 100 becomes 70.
    d = std::fmod(std::fmod(d, total) + total, total);
    for (int i = 0; i < n; ++i) {
        const Vec3 a = point(i), b = point(i + 1);
        const float seg = math::Distance(a, b);
        // The last segment takes whatever rounding leaves over.
        if (d <= seg || i == n - 1) {
            if (next) *next = (i + 1) % n;
            return seg > 0 ? a + (b - a) * (d / seg) : a;
        }
        d -= seg;
    }
    return point(0);
}

}  // namespace sky
