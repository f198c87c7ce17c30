/*
 * Builds the primitive meshes as triangle lists centred on the origin, with y up. BuildMesh picks
 * the shape and owns the one MeshData that the helpers append to, vertices through Vert and
 * indices through Tri. A helper that adds a part takes the vertex count so far as its base, so
 * parts can be stacked in one mesh, as the cylinder's wall and caps are. Triangles are wound
 * counter-clockwise seen from the side their normals face.
 */
#include "app/window/Meshes.h"

#include <cmath>

namespace skyshift::window {

namespace {
constexpr float kPi = 3.14159265358979f;

void Vert(MeshData& m, float x, float y, float z, float nx, float ny, float nz, float u, float v) {
    for (float f : {x, y, z, nx, ny, nz, u, v}) m.vertices.push_back(f);
}

void Tri(MeshData& m, unsigned a, unsigned b, unsigned c) {
    m.indices.push_back(a);
    m.indices.push_back(b);
    m.indices.push_back(c);
}

// Each face gets four vertices of its own, 24 in all, because a corner shared by three faces could
// hold just one normal.
void Box(MeshData& m) {
    const float h = 0.5f;
    struct Face {
        float n[3], u[3], v[3];
    };
    const Face faces[6] = {
        {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},
    };
    for (const Face& f : faces) {
        const unsigned base = static_cast<unsigned>(m.vertices.size() / 8);
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (auto& c : corners) {
            float p[3];
            // From the centre, one step along the normal and one along each edge direction: on the
            // first face, corner (-1, -1) gives (1, -1, -1) * 0.5 = (0.5, -0.5, -0.5).
            for (int k = 0; k < 3; ++k) p[k] = (f.n[k] + f.u[k] * c[0] + f.v[k] * c[1]) * h;
            Vert(m, p[0], p[1], p[2], f.n[0], f.n[1], f.n[2], (c[0] + 1) / 2, (c[1] + 1) / 2);
        }
        // Counter-clockwise seen from outside: flip when u x v points inward.
        const float cx = f.u[1] * f.v[2] - f.u[2] * f.v[1];
        const float cy = f.u[2] * f.v[0] - f.u[0] * f.v[2];
        const float cz = f.u[0] * f.v[1] - f.u[1] * f.v[0];
        // The +x face has u x v = (-1, 0, 0) and takes the flipped branch; the -x face has the
        // same product and does not.
        if (cx * f.n[0] + cy * f.n[1] + cz * f.n[2] > 0) {
            Tri(m, base, base + 1, base + 2);
            Tri(m, base, base + 2, base + 3);
        } else {
            Tri(m, base, base + 2, base + 1);
            Tri(m, base, base + 3, base + 2);
        }
    }
}

// A surface of revolution around Y: radius(t) and height(t) for t in 0..1 from bottom to top.
template <class R, class H>
void Revolve(MeshData& m, int rings, int segments, R radius, H height, bool smoothNormals) {
    const unsigned base = static_cast<unsigned>(m.vertices.size() / 8);
    for (int i = 0; i <= rings; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(rings);
        const float r = radius(t), y = height(t);
        const float dt = 1e-3f;
        // The slope of the outline around t, one-sided at both ends. The normal is that slope
        // turned by a quarter, (dy, -dr), and gets length 1 below, so the differences need no
        // division by the step.
        const float dr = (radius(std::min(1.f, t + dt)) - radius(std::max(0.f, t - dt)));
        const float dy = (height(std::min(1.f, t + dt)) - height(std::max(0.f, t - dt)));
        // Runs up to segments inclusive: the last column repeats the place of the first but has u
        // = 1 instead of 0, so a texture closes without running backwards.
        for (int j = 0; j <= segments; ++j) {
            const float a = 2 * kPi * static_cast<float>(j) / static_cast<float>(segments);
            const float cx = std::cos(a), cz = std::sin(a);
            float nx = cx * dy, ny = -dr, nz = cz * dy;
            if (!smoothNormals) ny = 0, nx = cx, nz = cz;
            const float len = std::sqrt(nx * nx + ny * ny + nz * nz);
            if (len > 1e-6f) nx /= len, ny /= len, nz /= len;
            Vert(m, r * cx, y, r * cz, nx, ny, nz,
                 static_cast<float>(j) / static_cast<float>(segments), t);
        }
    }
    const unsigned w = static_cast<unsigned>(segments + 1);
    for (unsigned i = 0; i < static_cast<unsigned>(rings); ++i)
        for (unsigned j = 0; j < static_cast<unsigned>(segments); ++j) {
            // a and a + 1 lie on one ring, b and b + 1 on the ring above.
            const unsigned a = base + i * w + j, b = a + w;
            Tri(m, a, b, a + 1);
            Tri(m, a + 1, b, b + 1);
        }
}

// A fan around a centre vertex. The rim has its own vertices because normals here point along y,
// while the wall's point outward.
void Disc(MeshData& m, float y, float r, bool up, int segments) {
    const unsigned c = static_cast<unsigned>(m.vertices.size() / 8);
    const float n = up ? 1.f : -1.f;
    Vert(m, 0, y, 0, 0, n, 0, 0.5f, 0.5f);
    for (int j = 0; j <= segments; ++j) {
        const float a = 2 * kPi * static_cast<float>(j) / static_cast<float>(segments);
        Vert(m, r * std::cos(a), y, r * std::sin(a), 0, n, 0, 0.5f + 0.5f * std::cos(a),
             0.5f + 0.5f * std::sin(a));
    }
    for (unsigned j = 0; j < static_cast<unsigned>(segments); ++j) {
        if (up)
            Tri(m, c, c + 2 + j, c + 1 + j);
        else
            Tri(m, c, c + 1 + j, c + 2 + j);
    }
}
}  // namespace

MeshData BuildMesh(sky::Mesh mesh, bool coarse) {
    MeshData m;
    const int d = coarse ? 2 : 1;  // the round meshes' rings and segments divided by it
    switch (mesh) {
        case sky::Mesh::Box:
            Box(m);
            break;
        case sky::Mesh::Sphere:
            Revolve(
                m, 16 / d, 24 / d, [](float t) { return 0.5f * std::sin(kPi * t); },
                [](float t) { return -0.5f * std::cos(kPi * t); }, true);
            break;
        case sky::Mesh::Cylinder:
            // A straight wall needs one step in height, and coarse changes nothing here. The caps
            // use the same 24 segments so that their rims meet the wall.
            Revolve(
                m, 1, 24, [](float) { return 0.5f; }, [](float t) { return -1.f + 2 * t; }, false);
            Disc(m, 1, 0.5f, true, 24);
            Disc(m, -1, 0.5f, false, 24);
            break;
        case sky::Mesh::Capsule:
            Revolve(
                m, 24 / d, 24 / d,
                [](float t) {
                    // The outer quarters of t are the half spheres, the middle half is the
                    // straight part. At t = 0.25 both formulas give radius 0.5 at y = -0.5. Ring
                    // counts of 24 and 12 divide by 4, which puts a ring on each join.
                    if (t < 0.25f) return 0.5f * std::sin(kPi * t * 2);
                    if (t > 0.75f) return 0.5f * std::sin(kPi * (1 - t) * 2);
                    return 0.5f;
                },
                [](float t) {
                    if (t < 0.25f) return -0.5f - 0.5f * std::cos(kPi * t * 2);
                    if (t > 0.75f) return 0.5f + 0.5f * std::cos(kPi * (1 - t) * 2);
                    return -0.5f + (t - 0.25f) * 2;
                },
                true);
            break;
        case sky::Mesh::Plane:
        case sky::Mesh::Quad: {
            // Half the side length: 5 gives the 10 x 10 plane.
            const float h = mesh == sky::Mesh::Plane ? 5.f : 0.5f;
            Vert(m, -h, 0, -h, 0, 1, 0, 0, 0);
            Vert(m, h, 0, -h, 0, 1, 0, 1, 0);
            Vert(m, h, 0, h, 0, 1, 0, 1, 1);
            Vert(m, -h, 0, h, 0, 1, 0, 0, 1);
            m.indices = {0, 2, 1, 0, 3, 2};
            break;
        }
    }
    return m;
}

}  // namespace skyshift::window
