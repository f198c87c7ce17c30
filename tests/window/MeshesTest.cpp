// The primitive meshes' coarse forms, drawn for what is small on the screen: the same size as
// the full mesh, with a quarter of its faces; the flat-sided meshes have no coarse form.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "app/window/Meshes.h"

namespace skyshift::window {
namespace {

struct Bounds {
    float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
};

Bounds BoundsOf(const MeshData& m) {
    Bounds b;
    for (std::size_t v = 0; v + 8 <= m.vertices.size(); v += 8)
        for (int k = 0; k < 3; ++k) {
            b.lo[k] = std::min(b.lo[k], m.vertices[v + static_cast<std::size_t>(k)]);
            b.hi[k] = std::max(b.hi[k], m.vertices[v + static_cast<std::size_t>(k)]);
        }
    return b;
}

TEST(MeshesTest, CoarseFormsKeepTheSizeWithFewerFaces) {
    const struct {
        sky::Mesh mesh;
        bool round;
    } cases[] = {{sky::Mesh::Sphere, true}, {sky::Mesh::Capsule, true},
                 {sky::Mesh::Box, false},   {sky::Mesh::Cylinder, false},
                 {sky::Mesh::Plane, false}, {sky::Mesh::Quad, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mesh));
        const MeshData fine = BuildMesh(c.mesh), coarse = BuildMesh(c.mesh, true);
        const Bounds a = BoundsOf(fine), b = BoundsOf(coarse);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(a.lo[k], b.lo[k], 1e-5f);
            EXPECT_NEAR(a.hi[k], b.hi[k], 1e-5f);
        }
        if (c.round) {
            EXPECT_LE(coarse.indices.size() * 4, fine.indices.size() + 12);
            EXPECT_GE(coarse.indices.size() * 5, fine.indices.size());
        } else {
            EXPECT_EQ(coarse.indices, fine.indices);
            EXPECT_EQ(coarse.vertices, fine.vertices);
        }
        for (unsigned i : coarse.indices) EXPECT_LT(i, coarse.vertices.size() / 8);
    }
}

}  // namespace
}  // namespace skyshift::window
