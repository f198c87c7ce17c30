/*
 * Turns a glTF file into the flat lists of a Model. LoadModel reads the bytes and has tinygltf
 * parse them, with callbacks that pass its file access through Inside; Convert then copies the
 * materials, interleaves the vertex data and lays out the node tree as a list. The readers check
 * indices and byte ranges before they copy, and a failure travels up as false with a reason, which
 * LoadModel joins to the file's name. ModelCache sits on top and remembers the outcome for each
 * name, failures included.
 */
#include "app/window/Models.h"

#include <tiny_gltf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <sstream>

#include "platform/core/Log.h"

namespace skyshift::window {

namespace fs = std::filesystem;

// A linear search with an exact, case-sensitive match. Of two equal names, the one Convert reached
// first in its walk of the tree wins.
int Model::Find(std::string_view name) const {
    for (std::size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].name == name) return static_cast<int>(i);
    return -1;
}

// Climbs from the node to its root and puts each parent's transform on the left, so a wheel under
// a body under a root gives root * body * wheel. A negative node gives the identity; any other
// value must be a valid index, as nothing is checked here.
glm::mat4 Model::WorldOf(int node) const {
    glm::mat4 m(1);
    for (int n = node; n >= 0; n = nodes[static_cast<std::size_t>(n)].parent)
        m = nodes[static_cast<std::size_t>(n)].local * m;
    return m;
}

namespace {

// Buffers named by URI: read only from inside the models' folder.
struct Reader {
    // tinygltf hands the callbacks a pointer to the Reader as user, so it has to outlive the Load
    // call.
    fs::path folder;
};

// Both paths are resolved first, so ".." and symbolic links count by where they lead. The
// comparison goes by whole path parts: models2/a.bin is not inside models, though its text begins
// the same way. The folder counts as inside itself, and a path that cannot be resolved counts as
// outside.
bool Inside(const fs::path& file, const fs::path& folder) {
    std::error_code ec;
    const fs::path f = fs::weakly_canonical(file, ec);
    if (ec) return false;
    const fs::path d = fs::weakly_canonical(folder, ec);
    if (ec) return false;
    auto [a, b] = std::mismatch(d.begin(), d.end(), f.begin(), f.end());
    return a == d.end();
}

bool ReadFile(std::vector<unsigned char>* out, std::string* err, const std::string& path,
              void* user) {
    const auto* r = static_cast<const Reader*>(user);
    if (!Inside(path, r->folder)) {
        if (err) *err += "refused to read " + path + ": outside the models folder\n";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (err) *err += "cannot read " + path + "\n";
        return false;
    }
    out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

bool Exists(const std::string& path, void* user) {
    const auto* r = static_cast<const Reader*>(user);
    // With ec passed, a failing exists gives false instead of throwing.
    std::error_code ec;
    // A name outside the folder "exists", so that reading it is refused with the reason.
    return !Inside(path, r->folder) || fs::exists(path, ec);
}

std::string Expand(const std::string& path, void*) {
    return path;  // no ~ or variables: names are taken as written
}

bool NoWrite(std::string* err, const std::string&, const std::vector<unsigned char>&, void*) {
    if (err) *err += "models are never written\n";
    return false;
}

// Images are not decoded: the renderer draws a model's materials from their factors.
bool SkipImage(tinygltf::Image*, const int, std::string*, std::string*, int, int,
               const unsigned char*, int, void*) {
    // True tells tinygltf that the image is dealt with, so the load goes on without its pixels.
    return true;
}

// The floats of an accessor, `n` per element, checked against its buffer.
bool ReadFloats(const tinygltf::Model& g, int index, int n, std::vector<float>* out,
                std::string* why) {
    if (index < 0 || index >= static_cast<int>(g.accessors.size())) {
        *why = "an accessor index out of range";
        return false;
    }
    const auto& a = g.accessors[static_cast<std::size_t>(index)];
    // Scalars and matrices come out as 0, which matches no n asked for here and is refused below.
    const int comps = a.type == TINYGLTF_TYPE_VEC2   ? 2
                      : a.type == TINYGLTF_TYPE_VEC3 ? 3
                      : a.type == TINYGLTF_TYPE_VEC4 ? 4
                                                     : 0;
    if (a.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT || comps != n) {
        *why = "accessor " + std::to_string(index) + " is not " + std::to_string(n) + " floats";
        return false;
    }
    if (a.bufferView < 0 || a.bufferView >= static_cast<int>(g.bufferViews.size())) {
        *why = "accessor " + std::to_string(index) + " has no buffer view";
        return false;
    }
    const auto& v = g.bufferViews[static_cast<std::size_t>(a.bufferView)];
    if (v.buffer < 0 || v.buffer >= static_cast<int>(g.buffers.size())) {
        *why = "buffer view " + std::to_string(a.bufferView) + " has no buffer";
        return false;
    }
    const auto& data = g.buffers[static_cast<std::size_t>(v.buffer)].data;
    // A stride of 0 means that the elements are packed back to back.
    const std::size_t stride = v.byteStride ? v.byteStride : sizeof(float) * n;
    const std::size_t start = v.byteOffset + a.byteOffset;
    // The last element needs its own bytes but not a full stride: 3 elements of 3 floats, 24 bytes
    // apart, need 24 * 2 + 12 = 60 bytes, not 72.
    const std::size_t need = a.count ? start + stride * (a.count - 1) + sizeof(float) * n : start;
    // The range must fit both the buffer and the view. A stride below the element size would make
    // elements overlap, so that is refused too.
    if (stride < sizeof(float) * n || need > data.size() || need > v.byteOffset + v.byteLength) {
        *why = "accessor " + std::to_string(index) + " reads past its buffer";
        return false;
    }
    out->resize(a.count * static_cast<std::size_t>(n));
    // memcpy, because the bytes need not be aligned for a float; the gaps a stride leaves are
    // dropped, so out is tightly packed.
    for (std::size_t i = 0; i < a.count; ++i)
        std::memcpy(out->data() + i * n, data.data() + start + i * stride, sizeof(float) * n);
    return true;
}

// Widens indices of 1, 2 or 4 bytes to unsigned and checks each against the vertex count, because
// Convert looks up positions and normals with them unchecked.
bool ReadIndices(const tinygltf::Model& g, int index, std::size_t vertices,
                 std::vector<unsigned>* out, std::string* why) {
    if (index < 0) {  // not indexed: every vertex once, in order
        out->resize(vertices);
        for (std::size_t i = 0; i < vertices; ++i) (*out)[i] = static_cast<unsigned>(i);
        return true;
    }
    if (index >= static_cast<int>(g.accessors.size())) {
        *why = "an index accessor out of range";
        return false;
    }
    const auto& a = g.accessors[static_cast<std::size_t>(index)];
    std::size_t size = 0;
    if (a.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE) size = 1;
    if (a.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT) size = 2;
    if (a.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT) size = 4;
    // size is still 0 here for a component type other than the three above.
    if (!size || a.type != TINYGLTF_TYPE_SCALAR || a.bufferView < 0 ||
        a.bufferView >= static_cast<int>(g.bufferViews.size())) {
        *why = "index accessor " + std::to_string(index) + " is not whole numbers in a buffer";
        return false;
    }
    const auto& v = g.bufferViews[static_cast<std::size_t>(a.bufferView)];
    if (v.buffer < 0 || v.buffer >= static_cast<int>(g.buffers.size())) {
        *why = "buffer view " + std::to_string(a.bufferView) + " has no buffer";
        return false;
    }
    const auto& data = g.buffers[static_cast<std::size_t>(v.buffer)].data;
    const std::size_t start = v.byteOffset + a.byteOffset;
    // Indices are read back to back with no stride: 36 of them at 2 bytes each need 72 bytes.
    if (start + size * a.count > data.size() ||
        start + size * a.count > v.byteOffset + v.byteLength) {
        *why = "index accessor " + std::to_string(index) + " reads past its buffer";
        return false;
    }
    out->resize(a.count);
    for (std::size_t i = 0; i < a.count; ++i) {
        const unsigned char* p = data.data() + start + i * size;
        unsigned k = 0;
        if (size == 1) k = p[0];
        // The low byte comes first: bytes 2 and 1 give 2 + 1 * 256 = 258.
        if (size == 2) k = static_cast<unsigned>(p[0] | (p[1] << 8));
        if (size == 4) std::memcpy(&k, p, 4);
        if (k >= vertices) {
            *why = "index accessor " + std::to_string(index) + " names a vertex that is not there";
            return false;
        }
        (*out)[i] = k;
    }
    return true;
}

glm::mat4 LocalOf(const tinygltf::Node& n) {
    // A full matrix takes precedence over the separate parts. glTF and glm both store matrices by
    // columns, so the 16 numbers are copied in order.
    if (n.matrix.size() == 16) {
        glm::mat4 m;
        for (int i = 0; i < 16; ++i) glm::value_ptr(m)[i] = static_cast<float>(n.matrix[i]);
        return m;
    }
    // Builds translation * rotation * scale, so a point is scaled first and moved last. A part the
    // node leaves out changes nothing.
    glm::mat4 m(1);
    if (n.translation.size() == 3)
        m = glm::translate(m, glm::vec3(n.translation[0], n.translation[1], n.translation[2]));
    // glTF writes a quaternion as x, y, z, w, while this constructor takes w first.
    if (n.rotation.size() == 4)
        m *= glm::mat4_cast(
            glm::quat(static_cast<float>(n.rotation[3]), static_cast<float>(n.rotation[0]),
                      static_cast<float>(n.rotation[1]), static_cast<float>(n.rotation[2])));
    if (n.scale.size() == 3) m = glm::scale(m, glm::vec3(n.scale[0], n.scale[1], n.scale[2]));
    return m;
}

// Fills out with materials, then primitives, then nodes, since the later kinds refer to the
// earlier ones by index. When it returns false, out may hold part of a model, so callers should
// pass one they can throw away.
bool Convert(const tinygltf::Model& g, Model* out, std::string* why) {
    for (const auto& m : g.materials) {
        ModelMaterial mm;
        mm.name = m.name;
        const auto& f = m.pbrMetallicRoughness.baseColorFactor;
        if (f.size() == 4)
            mm.color = sky::Color(static_cast<float>(f[0]), static_cast<float>(f[1]),
                                  static_cast<float>(f[2]), static_cast<float>(f[3]));
        // Alpha counts in BLEND mode alone: a base colour with alpha 0.3 in another mode is stored
        // with 1.
        if (m.alphaMode != "BLEND") mm.color.a = 1;
        mm.doubleSided = m.doubleSided;
        if (m.emissiveFactor.size() == 3)
            mm.emissive = sky::Vec3(m.emissiveFactor[0], m.emissiveFactor[1], m.emissiveFactor[2]);
        // The glTF order is kept, so a primitive can use its material number unchanged.
        out->materials.push_back(mm);
    }
    // Each glTF mesh becomes its primitives (triangles only).
    std::vector<std::vector<int>> meshPrims(g.meshes.size());
    // A mesh may yield several primitives, or none if it holds no triangles. meshPrims notes their
    // places in out->primitives, and nodes that name the same mesh share them.
    for (std::size_t mi = 0; mi < g.meshes.size(); ++mi) {
        for (const auto& p : g.meshes[mi].primitives) {
            if (p.mode != TINYGLTF_MODE_TRIANGLES && p.mode != -1) continue;
            auto pos = p.attributes.find("POSITION");
            if (pos == p.attributes.end()) {
                *why = "mesh " + std::to_string(mi) + " has a primitive without positions";
                return false;
            }
            std::vector<float> P, N, T;
            if (!ReadFloats(g, pos->second, 3, &P, why)) return false;
            const std::size_t count = P.size() / 3;
            if (auto it = p.attributes.find("NORMAL"); it != p.attributes.end()) {
                if (!ReadFloats(g, it->second, 3, &N, why)) return false;
                if (N.size() != P.size()) {
                    *why = "mesh " + std::to_string(mi) + ": normals and positions differ in count";
                    return false;
                }
            }
            if (auto it = p.attributes.find("TEXCOORD_0"); it != p.attributes.end()) {
                if (!ReadFloats(g, it->second, 2, &T, why)) return false;
                // Texture coordinates that do not match in count are dropped, and zeros are
                // written below; normals that do not match are an error instead.
                if (T.size() / 2 != count) T.clear();
            }
            ModelPrimitive prim;
            if (!ReadIndices(g, p.indices, count, &prim.mesh.indices, why)) return false;
            if (prim.mesh.indices.size() % 3) {
                *why = "mesh " + std::to_string(mi) + " has a broken triangle list";
                return false;
            }
            if (N.empty()) {
                // No normals: each face's own, summed at its corners.
                N.assign(P.size(), 0.f);
                for (std::size_t t = 0; t + 2 < prim.mesh.indices.size(); t += 3) {
                    const unsigned* ix = &prim.mesh.indices[t];
                    const glm::vec3 a(P[ix[0] * 3], P[ix[0] * 3 + 1], P[ix[0] * 3 + 2]);
                    const glm::vec3 b(P[ix[1] * 3], P[ix[1] * 3 + 1], P[ix[1] * 3 + 2]);
                    const glm::vec3 c(P[ix[2] * 3], P[ix[2] * 3 + 1], P[ix[2] * 3 + 2]);
                    // The cross product is twice as long as the face's area, so large faces weigh
                    // more in the sum: a right triangle with legs 2 and 3 adds a vector of length
                    // 6.
                    const glm::vec3 n = glm::cross(b - a, c - a);
                    for (int k = 0; k < 3; ++k)
                        for (int d = 0; d < 3; ++d) N[ix[k] * 3 + d] += n[d];
                }
            }
            prim.mesh.vertices.reserve(count * 8);
            float lo = 0, hi = 0;
            for (std::size_t i = 0; i < count; ++i) {
                // Starts from the first vertex and not from 0: heights from 2 to 5 give 3, where a
                // start at 0 would give 5. The node's transform is not applied, so a scaled node
                // does not change this height.
                lo = i ? std::min(lo, P[i * 3 + 1]) : P[1];
                hi = i ? std::max(hi, P[i * 3 + 1]) : P[1];
            }
            prim.height = hi - lo;
            for (std::size_t i = 0; i < count; ++i) {
                // Position, normal, then uv: the same 8-float layout the primitive meshes use.
                for (int d = 0; d < 3; ++d) prim.mesh.vertices.push_back(P[i * 3 + d]);
                for (int d = 0; d < 3; ++d) prim.mesh.vertices.push_back(N[i * 3 + d]);
                prim.mesh.vertices.push_back(T.empty() ? 0.f : T[i * 2]);
                prim.mesh.vertices.push_back(T.empty() ? 0.f : T[i * 2 + 1]);
            }
            // A material that is absent or out of range is no error and falls back to -1.
            prim.material = p.material >= 0 && p.material < static_cast<int>(g.materials.size())
                                ? p.material
                                : -1;
            // Taken before the push_back, while the size is still the index this primitive is
            // about to get.
            meshPrims[mi].push_back(static_cast<int>(out->primitives.size()));
            out->primitives.push_back(std::move(prim));
        }
    }
    // The default scene's nodes, parents first; a node reached twice (a cycle) is refused.
    std::vector<int> roots;
    // The default scene if it is valid, otherwise the first. A file without scenes leaves roots
    // empty, and LoadModel then refuses the model for having no nodes.
    if (g.defaultScene >= 0 && g.defaultScene < static_cast<int>(g.scenes.size()))
        roots = g.scenes[static_cast<std::size_t>(g.defaultScene)].nodes;
    else if (!g.scenes.empty())
        roots = g.scenes[0].nodes;
    std::vector<bool> seen(g.nodes.size(), false);
    std::vector<std::pair<int, int>> todo;  // (glTF node, parent in out->nodes)
    for (auto it = roots.rbegin(); it != roots.rend(); ++it) todo.emplace_back(*it, -1);
    while (!todo.empty()) {
        auto [gi, parent] = todo.back();
        todo.pop_back();
        // The range test has to come first, as gi is used to index seen. Without the seen test a
        // cycle would keep this loop running and adding nodes.
        if (gi < 0 || gi >= static_cast<int>(g.nodes.size()) ||
            seen[static_cast<std::size_t>(gi)]) {
            *why = "node " + std::to_string(gi) + " is missing or reached twice";
            return false;
        }
        seen[static_cast<std::size_t>(gi)] = true;
        const auto& n = g.nodes[static_cast<std::size_t>(gi)];
        ModelNode node;
        node.name = n.name;
        node.parent = parent;
        node.local = LocalOf(n);
        // A node without a mesh is kept all the same: its transform still applies to its children,
        // and Find can look it up.
        if (n.mesh >= 0) {
            if (n.mesh >= static_cast<int>(g.meshes.size())) {
                *why = "node " + std::to_string(gi) + " names a mesh that is not there";
                return false;
            }
            node.primitives = meshPrims[static_cast<std::size_t>(n.mesh)];
        }
        // The node is stored before its children are even queued, so a parent's index is below
        // theirs. With children B and C, C is pushed first, B comes off next, and B's whole
        // subtree is stored before C.
        const int self = static_cast<int>(out->nodes.size());
        out->nodes.push_back(std::move(node));
        for (auto it = n.children.rbegin(); it != n.children.rend(); ++it)
            todo.emplace_back(*it, self);
    }
    return true;
}

}  // namespace

// Builds into a local Model and moves it to out as the last step, so a failure leaves out as it
// was. error may be null and is written on failure alone.
bool LoadModel(const fs::path& file, const fs::path& folder, Model* out, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = file.string() + ": " + why;
        return false;
    };
    std::ifstream in(file, std::ios::binary);
    if (!in) return fail("cannot be read");
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Reader reader{folder};
    tinygltf::TinyGLTF loader;
    // Must be set before the Load call, which fetches external buffers through these callbacks
    // while it parses.
    loader.SetFsCallbacks({&Exists, &Expand, &ReadFile, &NoWrite, &reader});
    loader.SetImageLoader(&SkipImage, nullptr);
    tinygltf::Model g;
    std::string err, warn;
    // Relative URIs start from the file's own directory, while the limit on where they may lead is
    // the folder in reader.
    const std::string base = file.parent_path().string();
    // Told by the first four bytes and not by the extension, so a binary model named .gltf still
    // loads.
    const bool binary = bytes.size() >= 4 && bytes.compare(0, 4, "glTF") == 0;
    const bool ok =
        binary ? loader.LoadBinaryFromMemory(&g, &err, &warn,
                                             reinterpret_cast<const unsigned char*>(bytes.data()),
                                             static_cast<unsigned>(bytes.size()), base)
               : loader.LoadASCIIFromString(&g, &err, &warn, bytes.data(),
                                            static_cast<unsigned>(bytes.size()), base);
    // tinygltf may end its messages with line breaks; they are trimmed so the reason ends cleanly
    // in a log line.
    if (!ok) {
        while (!err.empty() && (err.back() == '\n' || err.back() == ' ')) err.pop_back();
        return fail(err.empty() ? "not a glTF 2.0 model" : err);
    }
    Model m;
    m.file = file.filename().string();
    std::string why;
    if (!Convert(g, &m, &why)) return fail(why);
    if (m.nodes.empty()) return fail("the model has no nodes to draw");
    *out = std::move(m);
    return true;
}

// Any outcome is stored under the name as written, a failure as a null entry, so a repeated call
// returns from the map without touching the disk or warning again. The map holds pointers, so an
// address handed out stays valid while the cache lives, even as entries are added.
const Model* ModelCache::Get(const std::string& name) {
    auto it = models_.find(name);
    if (it != models_.end()) return it->second.get();
    std::unique_ptr<Model> m;
    const fs::path file = folder_ / name;
    std::string err;
    // The empty name needs its own test: it leads to the folder itself, which Inside accepts.
    if (name.empty() || !Inside(file, folder_)) {
        sky::log::Warn("model \"{}\": not a file inside {}", name, folder_.string());
    } else {
        m = std::make_unique<Model>();
        if (!LoadModel(file, folder_, m.get(), &err)) {
            sky::log::Warn("model: {}", err);
            m.reset();
        }
    }
    return (models_[name] = std::move(m)).get();
}

}  // namespace skyshift::window
