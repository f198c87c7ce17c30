#pragma once
// Vertex data of the primitive meshes (position, normal, uv), in the sizes scenes assume:
// box 1 x 1 x 1, sphere of diameter 1, cylinder and capsule 1 wide and 2 high, plane 10 x 10, quad
// 1 x 1.
#include <vector>

#include "platform/render/Renderers.h"

namespace skyshift::window {

struct MeshData {
    std::vector<float> vertices;  // 8 floats a vertex
    std::vector<unsigned> indices;
};

// `coarse`: a round mesh (sphere, capsule) with a quarter of its faces, for one drawn small.
MeshData BuildMesh(sky::Mesh mesh, bool coarse = false);

}  // namespace skyshift::window
