#include "app/window/Renderer.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <imgui.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <compare>
#include <functional>
#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <limits>
#include <optional>
#include <unordered_map>

#include "app/window/Effects.h"
#include "app/window/Meshes.h"
#include "app/window/Models.h"
#include "platform/core/Random.h"
#include "platform/kits/FlightModel.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"
#include "platform/services/Services.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Catalogue.h"
#include "platform/ui/Gui.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/UISystem.h"

namespace skyshift::window {

using namespace sky;

namespace {
const char* kVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
// Instanced draws: each instance's model matrix and the matrix for its normals.
layout(location = 3) in mat4 aModel;
layout(location = 7) in mat3 aNormalMatrix;
uniform int uInstanced;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormal;
uniform mat4 uShadowMat;  // world to the sun's depth map: texture coordinates and depth
out vec3 vNormal;
out vec2 vUV;
out vec3 vWorld;
out vec3 vShadow;
flat out float vSeed;  // one number per object, for the facades' variety
void main() {
    mat4 model = uInstanced == 1 ? aModel : uModel;
    mat3 normalMatrix = uInstanced == 1 ? aNormalMatrix : uNormal;
    vec4 w = model * vec4(aPos, 1.0);
    vWorld = w.xyz;
    vNormal = normalMatrix * aNormal;
    vUV = aUV;
    vShadow = (uShadowMat * w).xyz;  // the map's projection is orthographic: w stays 1
    vSeed = fract(sin(dot(model[3].xz, vec2(12.9898, 78.233))) * 43758.5453);
    gl_Position = uViewProj * w;
})";

// MODE (each a program of its own, so that no pixel runs another mode's code; llvmpipe shades
// both sides of a branch): 0 plain, 1 a facade (windows in rows from the world position,
// uFacade), 2 the road (wet in the rain), 3 water (a moving surface). SHADOWS 1 reads the sun's
// depth map. TEX 1 multiplies by uTex (not a facade): without it, no pixel pays for a lookup
// in a white texture, nor for the texture coordinates.
const char* kFragment = R"(
in vec3 vNormal;
in vec2 vUV;
in vec3 vWorld;
in vec3 vShadow;
flat in float vSeed;
uniform vec4 uColor;
uniform sampler2D uTex;
uniform sampler2D uFacade;
uniform sampler2DShadow uShadowMap;
uniform vec2 uOffset;
uniform vec2 uTiling;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbientDown;  // the ambient light on a face turned to the ground
uniform vec3 uAmbientUp;    // and on one turned to the sky
uniform vec3 uEye;
uniform vec3 uFogColor;
uniform float uFogDensity;
uniform int uUnlit;
uniform float uNight;
uniform float uWet;
uniform float uTime;
out vec4 frag;
void main() {
    vec4 base = uColor;
    vec3 n = normalize(vNormal);
    vec3 emit = vec3(0.0);
#if MODE == 1
    {
        if (abs(n.y) > 0.5) {
            base.rgb *= 0.5;  // the roof
        } else {
            vec2 f = abs(n.x) > 0.5 ? vec2(vWorld.z, vWorld.y) : vec2(vWorld.x, vWorld.y);
            vec2 uv = f / vec2(16.0, 14.0) + vec2(vSeed * 5.0, 0.0);
            vec4 t = texture(uFacade, uv);
            base.rgb *= t.rgb;
            // Alpha is 0 in the windows, 1 on the wall: under a dark sky some windows light up,
            // each by a number of its own.
            vec2 cell = floor(uv * 4.0);
            float r = fract(sin(dot(cell, vec2(127.1, 311.7)) + vSeed * 61.0) * 43758.5453);
            if (r < uNight * 0.7) emit = vec3(1.0, 0.82, 0.5) * (0.5 + 0.5 * fract(r * 17.0)) * (1.0 - t.a);
        }
    }
#elif TEX == 1
    base *= texture(uTex, vUV * uTiling + uOffset);
#endif
    vec3 v = normalize(uEye - vWorld);
#if MODE == 3
    {
        vec2 p = vWorld.xz;
        n = normalize(vec3(0.12 * sin(p.x * 0.21 + uTime * 1.4) + 0.08 * sin(p.y * 0.37 - uTime * 1.1),
                           1.0,
                           0.12 * cos(p.y * 0.18 + uTime * 1.2) + 0.07 * cos(p.x * 0.41 + uTime * 0.9)));
    }
#endif
    float lightAmount = 1.0;
#if SHADOWS == 1
    {
        // Outside the map (its border is the farthest depth) or beyond its far side: lit. The
        // shadows fade out toward the map's edge, so that its end is never seen as a line.
        vec3 s = vShadow;
        lightAmount = s.z < 1.0 ? texture(uShadowMap, vec3(s.xy, s.z - 0.0015)) : 1.0;
        vec2 edge = abs(s.xy - 0.5) * 2.0;
        lightAmount = mix(lightAmount, 1.0, smoothstep(0.75, 1.0, max(edge.x, edge.y)));
    }
#endif
    float diffuse = max(dot(n, -uLightDir), 0.0) * lightAmount;
    // Light from the sky above, less from the ground below.
    vec3 ambient = mix(uAmbientDown, uAmbientUp, n.y * 0.5 + 0.5);
    vec3 lit = uUnlit == 1 ? base.rgb : base.rgb * (ambient + diffuse * uLightColor) + emit;
#if MODE == 2 || MODE == 3
    {
        // A wet road or water: darker, with the sky in it at a glancing angle and the sun's glint.
        float wet = MODE == 3 ? 1.0 : uWet;
        float fres = pow(1.0 - max(dot(n, v), 0.0), 4.0);
        vec3 h = normalize(v - uLightDir);
        float glint = pow(max(dot(n, h), 0.0), 60.0) * lightAmount;
        lit = mix(lit * (1.0 - 0.35 * wet), uFogColor, fres * 0.7 * wet) + glint * wet * uLightColor;
    }
#endif
    float d = length(vWorld - uEye);
    float fog = 1.0 - exp(-uFogDensity * d);
    frag = vec4(mix(lit, uFogColor, clamp(fog, 0.0, 1.0)), base.a);
})";

// The sky: a gradient from the horizon (the fog's colour) to the top, with the sun's glow.
const char* kSkyVertex = R"(#version 330 core
layout(location = 0) in vec2 aPos;
uniform mat4 uInvViewProj;
out vec3 vDir;
void main() {
    vec4 far = uInvViewProj * vec4(aPos, 1.0, 1.0);
    vec4 near = uInvViewProj * vec4(aPos, -1.0, 1.0);
    vDir = far.xyz / far.w - near.xyz / near.w;
    // Just inside the far plane (at it exactly, it may be clipped away): behind everything.
    gl_Position = vec4(aPos, 0.99999, 1.0);
})";

const char* kSkyFragment = R"(#version 330 core
in vec3 vDir;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
out vec4 frag;
void main() {
    vec3 d = normalize(vDir);
    vec3 c = d.y > 0.0 ? mix(uHorizon, uTop, pow(d.y, 0.55)) : mix(uHorizon, uGround, min(1.0, -d.y * 5.0));
    float sun = max(dot(d, -uSunDir), 0.0);
    c += uSunColor * (pow(sun, 400.0) * 1.5 + pow(sun, 12.0) * 0.12);
    frag = vec4(c, 1.0);
})";

// The sun's depth map: what the light sees, nothing drawn.
const char* kDepthVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 3) in mat4 aModel;
uniform mat4 uLightViewProj;
void main() {
    gl_Position = uLightViewProj * aModel * vec4(aPos, 1.0);
})";

const char* kDepthFragment = R"(#version 330 core
void main() {}
)";

GLuint Compile(GLenum type, const char* src, std::string* error) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char buf[1024];
        glGetShaderInfoLog(s, sizeof buf, nullptr, buf);
        if (error) *error = buf;
        return 0;
    }
    return s;
}

ImU32 ToImColor(const Color& c, float alpha = 1.f) {
    return IM_COL32(static_cast<int>(std::clamp(c.r, 0.f, 1.f) * 255),
                    static_cast<int>(std::clamp(c.g, 0.f, 1.f) * 255),
                    static_cast<int>(std::clamp(c.b, 0.f, 1.f) * 255),
                    static_cast<int>(std::clamp(c.a * alpha, 0.f, 1.f) * 255));
}

// The vertices every mesh (and the rain's lines) is made of, in the bound array buffer: position,
// normal, texture coordinate.
void VertexLayout() {
    constexpr GLsizei stride = 8 * sizeof(float);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(6 * sizeof(float)));
    glEnableVertexAttribArray(2);
}

struct Particle {
    Vec3 p, v;
    float life;
};

// What a mesh is drawn with; the meshes that share all of it are drawn in one instanced call.
struct DrawState {
    // Drawn in this order: standing things first, then what lies flat under them (the ground,
    // the roads, the pavements), whose hidden pixels the depth test then skips unshaded.
    int order;
    int mesh;
    const Texture* tex;
    std::array<float, 4> color;
    std::array<float, 4> offsetTiling;
    bool unlit;
    int mode;       // the program's MODE; a facade's is kFacade * 16 + its texture's variant
    bool cast;      // casts a shadow
    bool twoSided;  // both faces drawn (a flat piece, a model's double-sided material)
    // Reaches into the sun's depth map. Wholly outside it every pixel is lit, so such a draw
    // skips the map's lookup: the same picture for less shading.
    bool shaded;
    auto operator<=>(const DrawState&) const = default;
};
constexpr int kInstanceFloats = 16 + 9;  // the model matrix, then the normals' matrix
}  // namespace

// The shader's modes (uMode) and the facade textures' variants.
enum Mode { kPlain = 0, kFacade = 1, kRoad = 2, kWater = 3 };
constexpr int kFacadeVariants = 4;

// A facade tile: four bays of windows across, four floors up, drawn in the wall's colour (the
// material multiplies it). Alpha is 1 on the wall and 0 in the windows, which the shader lights
// under a dark sky.
std::vector<unsigned char> FacadePixels(int variant, int size) {
    std::vector<unsigned char> px(static_cast<std::size_t>(size * size * 4));
    unsigned seed = 2166136261u ^ static_cast<unsigned>(variant * 7919);
    auto rnd = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>((seed >> 8) & 0xFFFF) / 65535.f;
    };
    const int bay = size / 4, floor = size / 4;
    // Window shape per variant: tall narrow, wide bands, square, full-height glass.
    const float wx[kFacadeVariants] = {0.28f, 0.08f, 0.2f, 0.06f};
    const float wy0[kFacadeVariants] = {0.25f, 0.3f, 0.28f, 0.1f};
    const float wy1[kFacadeVariants] = {0.85f, 0.75f, 0.78f, 0.92f};
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float fx = static_cast<float>(x % bay) / static_cast<float>(bay);
            const float fy = static_cast<float>(y % floor) / static_cast<float>(floor);
            const bool window =
                fx > wx[variant] && fx < 1 - wx[variant] && fy > wy0[variant] && fy < wy1[variant];
            unsigned char* p = &px[static_cast<std::size_t>((y * size + x) * 4)];
            const float grain = 0.93f + 0.07f * rnd();
            if (window) {
                // Glass: dark blue-grey, lighter toward the top of each pane.
                const float g = 0.36f + 0.22f * fy + (variant == 3 ? 0.1f : 0) + 0.06f * rnd();
                p[0] = static_cast<unsigned char>(255 * g * 0.78f);
                p[1] = static_cast<unsigned char>(255 * g * 0.88f);
                p[2] = static_cast<unsigned char>(255 * std::min(1.f, g * 1.05f));
                p[3] = 0;
            } else {
                // The wall, a ledge under each row of windows a little darker.
                const float ledge = fy < wy0[variant] && fy > wy0[variant] - 0.06f ? 0.8f : 1.f;
                const unsigned char c = static_cast<unsigned char>(255 * grain * ledge);
                p[0] = p[1] = p[2] = c;
                p[3] = 255;
            }
        }
    return px;
}

// A scene program (one per mode, with and without shadows and a texture) and where its uniforms
// are.
struct SceneProgram {
    GLuint id = 0;
    GLint uInstanced, uModel, uViewProj, uNormal, uColor, uTex, uOffset, uTiling, uLightDir,
        uLightColor, uAmbientDown, uAmbientUp, uEye, uFogColor, uFogDensity, uUnlit, uShadowMat,
        uShadowMap, uFacade, uNight, uWet, uTime;
};
constexpr int kModes = 4;
// Where a mode's program is in Gpu::programs, with or without shadows and a texture.
constexpr int ProgramIndex(int mode, bool shadows, bool textured) {
    return (mode * 2 + (shadows ? 1 : 0)) * 2 + (textured ? 1 : 0);
}

struct Renderer::Gpu {
    SceneProgram programs[kModes * 4];
    SceneProgram* p = &programs[0];  // the one in use
    GLuint skyProgram = 0, skyVao = 0, skyVbo = 0;
    GLint uInvViewProj, uTop, uHorizon, uGround, uSunDir, uSunColor;
    GLuint depthProgram = 0, shadowFbo = 0, shadowTex = 0;
    int shadowSize = 0;
    GLint uLightViewProj;
    GLuint facades[kFacadeVariants] = {};
    float time = 0;
    // The particles' own randomness: drawing never moves the game's random source (the window
    // and a headless replay of it must reach the same state).
    sky::Random random{0x5eed};
    Quality quality = Quality::Of(Quality::kDefault);
    struct MeshGpu {
        GLuint vao = 0, vbo = 0, ebo = 0, instances = 0;
        GLsizei count = 0;
        Vec3 centre{0};  // a sphere round its vertices, in its own space
        float radius = 0;
    };
    // The instances of a mesh and look: those in view, and those that cast a shadow into the
    // sun's depth map. Kept between frames for their memory.
    struct Batch {
        std::vector<float> seen, casting;
        std::vector<float> seenDistance;  // of each instance in view, from the eye
        float nearest = 0;                // the least of them
    };
    // The solid draws of a frame, nearest first, and an instance list put in that order.
    std::vector<std::pair<const DrawState*, Batch*>> solidOrder;
    std::vector<std::pair<float, std::size_t>> byDistance;
    std::vector<float> sorted;
    std::map<DrawState, Batch> batches;
    std::map<int, MeshGpu> meshes;
    std::map<const Texture*, GLuint> textures;
    std::map<const ParticleSystem*, std::vector<Particle>> particles;
    GLuint streakVao = 0, streakVbo = 0;  // weather streaks, rewritten every frame
    // The frame's camera, for the overlays drawn in the 2D pass.
    glm::mat4 viewProj{1};
    Ref<Object> camera;
    ViewPose view;
    float fov = 60;
    // The flight chase view's heading, eased toward the aircraft's (none yet: zero).
    const Object* chaseOf = nullptr;
    Vec3 chaseFwd{0};
    std::vector<float> streaks;
    Texture white;
    // A software rasteriser (llvmpipe) bins the draws as they come and shades them when they
    // are flushed: left to the end of the frame, the shading threads wait while the main thread
    // submits the whole frame, then it waits while they shade it. Handed over in pieces, the
    // shading of one piece overlaps the submitting of the next (about 3 ms of a 12 ms frame on
    // mission 8). A flush has a cost of its own, so a piece is a few thousand triangles.
    static constexpr long kFlushTriangles = 8000;
    long unflushed = 0;  // triangles submitted since the last flush
    void Submitted(long triangles) {
        unflushed += triangles;
        if (unflushed < kFlushTriangles) return;
        glFlush();
        unflushed = 0;
    }

    MeshGpu& Mesh(sky::Mesh m) { return Mesh(static_cast<int>(m)); }
    // A primitive mesh by its number (plus kCoarseMesh for its coarse form), or a model's mesh
    // by the key Upload gave it.
    MeshGpu& Mesh(int key) {
        auto it = meshes.find(key);
        if (it != meshes.end()) return it->second;
        const bool coarse = key >= kCoarseMesh;
        return Upload(key,
                      BuildMesh(static_cast<sky::Mesh>(coarse ? key - kCoarseMesh : key), coarse));
    }
    MeshGpu& Upload(int key, const MeshData& d) {
        MeshGpu g;
        glGenVertexArrays(1, &g.vao);
        glBindVertexArray(g.vao);
        glGenBuffers(1, &g.vbo);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(d.vertices.size() * sizeof(float)),
                     d.vertices.data(), GL_STATIC_DRAW);
        glGenBuffers(1, &g.ebo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(d.indices.size() * sizeof(unsigned)), d.indices.data(),
                     GL_STATIC_DRAW);
        VertexLayout();
        // Per instance: four columns of the model matrix (3..6), three of the normals' (7..9).
        // It always holds one instance at least: a draw that is not instanced reads the first.
        glGenBuffers(1, &g.instances);
        glBindBuffer(GL_ARRAY_BUFFER, g.instances);
        const float one[kInstanceFloats] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0,
                                            0, 0, 1, 1, 0, 0, 0, 1, 0, 0, 0, 1};
        glBufferData(GL_ARRAY_BUFFER, sizeof one, one, GL_STREAM_DRAW);
        constexpr GLsizei stride = kInstanceFloats * sizeof(float);
        for (int c = 0; c < 4; ++c) {
            glVertexAttribPointer(3 + c, 4, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<void*>(c * 4 * sizeof(float)));
            glEnableVertexAttribArray(3 + c);
            glVertexAttribDivisor(3 + c, 1);
        }
        for (int c = 0; c < 3; ++c) {
            glVertexAttribPointer(7 + c, 3, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<void*>((16 + c * 3) * sizeof(float)));
            glEnableVertexAttribArray(7 + c);
            glVertexAttribDivisor(7 + c, 1);
        }
        g.count = static_cast<GLsizei>(d.indices.size());
        if (!d.vertices.empty()) {
            Vec3 lo(d.vertices[0], d.vertices[1], d.vertices[2]), hi = lo;
            for (std::size_t i = 0; i + 2 < d.vertices.size(); i += 8) {
                const Vec3 v(d.vertices[i], d.vertices[i + 1], d.vertices[i + 2]);
                lo = glm::min(lo, v);
                hi = glm::max(hi, v);
            }
            g.centre = (lo + hi) * 0.5f;
            g.radius = glm::length(hi - lo) * 0.5f;
        }
        return meshes[key] = g;
    }
    // Models: loaded once each; their primitives' meshes get keys from kFirstModelMesh on.
    static constexpr int kFirstModelMesh = 1000;
    static constexpr int kCoarseMesh = 100;  // added to a primitive's number: its coarse form
    std::unique_ptr<ModelCache> models;
    std::map<std::pair<const Model*, int>, int> modelMeshes;
    int MeshOf(const Model& m, int primitive) {
        auto [it, added] = modelMeshes.try_emplace({&m, primitive}, 0);
        if (added) {
            it->second = kFirstModelMesh + static_cast<int>(modelMeshes.size());
            Upload(it->second, m.primitives[static_cast<std::size_t>(primitive)].mesh);
        }
        return it->second;
    }
    // The catalogue's material of a model material's name (garage paint reaches the model).
    std::map<std::string, std::shared_ptr<Material>> namedMaterials;
    // What the moving parts of each drawn vehicle have turned by.
    struct Wheels {
        Vec3 last{0};
        float lastYaw = 0, spin = 0, steer = 0;
        bool seen = false;
    };
    std::unordered_map<const Object*, Wheels> wheels;
    std::unordered_map<const Object*, std::size_t> tintOf;  // a traffic car's colour
};

namespace {

// Where an object is drawn: a moving body (and what rides on it, cameras included) between the
// poses of its last two physics steps, `alpha` of the way (physics steps at 50 a second, the
// display at its own rate). A body moved by code since its last step is drawn where it is.
class Shown {
public:
    explicit Shown(float alpha) : alpha_(alpha) {}
    glm::mat4 operator()(const Object& o) {
        const glm::mat4 world = o.transform().localToWorld();
        const glm::mat4* c = Correction(o);
        return c ? *c * world : world;
    }

private:
    const glm::mat4* Correction(const Object& o) {
        auto it = cache_.find(&o);
        if (it != cache_.end()) return it->second ? &*it->second : nullptr;
        std::optional<glm::mat4> c;
        if (auto* rb = o.GetComponent<Rigidbody>();
            rb && rb->hasBody() && !rb->isKinematic && rb->enabled()) {
            const Rigidbody::StepPoses& s = rb->stepPoses();
            const Transform& t = o.transform();
            if (s.steps >= 2 && t.position() == s.after && t.rotation() == s.afterRot) {
                const Vec3 p = glm::mix(s.before, s.after, alpha_);
                const Quat q = glm::slerp(s.beforeRot, s.afterRot, alpha_);
                const glm::mat4 now =
                    glm::translate(glm::mat4(1), s.after) * glm::mat4_cast(s.afterRot);
                c = glm::translate(glm::mat4(1), p) * glm::mat4_cast(q) * glm::inverse(now);
            }
        } else if (const Object* parent = o.parent()) {
            if (const glm::mat4* pc = Correction(*parent)) c = *pc;
        }
        auto& slot = cache_[&o];
        slot = c;
        return slot ? &*slot : nullptr;
    }
    float alpha_;
    std::unordered_map<const Object*, std::optional<glm::mat4>> cache_;
};

}  // namespace

Renderer::Renderer() : gpu_(std::make_unique<Gpu>()) {}
Renderer::~Renderer() = default;

namespace {
GLuint Link(const char* vertex, const char* fragment, const char* name, std::string* error) {
    GLuint vs = Compile(GL_VERTEX_SHADER, vertex, error);
    GLuint fs = vs ? Compile(GL_FRAGMENT_SHADER, fragment, error) : 0;
    if (!vs || !fs) {
        if (error) *error = std::string(name) + " shader: " + *error;
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        if (error) *error = std::string(name) + " shader program did not link";
        return 0;
    }
    return program;
}
}  // namespace

void Renderer::SetQuality(const Quality& q) {
    gpu_->quality = q;
}

bool Renderer::Init(std::string* error) {
    Gpu& g = *gpu_;
    if (const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER)))
        glRenderer_ = name;
    for (int mode = 0; mode < kModes; ++mode)
        for (int shadows = 0; shadows < 2; ++shadows)
            for (int tex = 0; tex < 2; ++tex) {
                const std::string head = "#version 330 core\n#define MODE " + std::to_string(mode) +
                                         "\n#define SHADOWS " + std::to_string(shadows) +
                                         "\n#define TEX " + std::to_string(tex) + "\n";
                const std::string vs = head + kVertex, fs = head + kFragment;
                SceneProgram& sp = g.programs[ProgramIndex(mode, shadows == 1, tex == 1)];
                sp.id = Link(vs.c_str(), fs.c_str(), "scene", error);
                if (!sp.id) return false;
                auto u = [&](const char* n) { return glGetUniformLocation(sp.id, n); };
                sp.uInstanced = u("uInstanced");
                sp.uModel = u("uModel");
                sp.uViewProj = u("uViewProj");
                sp.uNormal = u("uNormal");
                sp.uColor = u("uColor");
                sp.uTex = u("uTex");
                sp.uOffset = u("uOffset");
                sp.uTiling = u("uTiling");
                sp.uLightDir = u("uLightDir");
                sp.uLightColor = u("uLightColor");
                sp.uAmbientDown = u("uAmbientDown");
                sp.uAmbientUp = u("uAmbientUp");
                sp.uEye = u("uEye");
                sp.uFogColor = u("uFogColor");
                sp.uFogDensity = u("uFogDensity");
                sp.uUnlit = u("uUnlit");
                sp.uShadowMat = u("uShadowMat");
                sp.uShadowMap = u("uShadowMap");
                sp.uFacade = u("uFacade");
                sp.uNight = u("uNight");
                sp.uWet = u("uWet");
                sp.uTime = u("uTime");
            }
    g.skyProgram = Link(kSkyVertex, kSkyFragment, "sky", error);
    g.depthProgram = g.skyProgram ? Link(kDepthVertex, kDepthFragment, "shadow", error) : 0;
    if (!g.depthProgram) return false;
    auto su = [&](const char* n) { return glGetUniformLocation(g.skyProgram, n); };
    g.uInvViewProj = su("uInvViewProj");
    g.uTop = su("uTop");
    g.uHorizon = su("uHorizon");
    g.uGround = su("uGround");
    g.uSunDir = su("uSunDir");
    g.uSunColor = su("uSunColor");
    g.uLightViewProj = glGetUniformLocation(g.depthProgram, "uLightViewProj");
    {
        const float tri[] = {-1, -1, 3, -1, -1, 3};  // one triangle over the whole screen
        glGenVertexArrays(1, &g.skyVao);
        glBindVertexArray(g.skyVao);
        glGenBuffers(1, &g.skyVbo);
        glBindBuffer(GL_ARRAY_BUFFER, g.skyVbo);
        glBufferData(GL_ARRAY_BUFFER, sizeof tri, tri, GL_STATIC_DRAW);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
        glEnableVertexAttribArray(0);
        glBindVertexArray(0);
    }
    for (int v = 0; v < kFacadeVariants; ++v) {
        constexpr int size = 128;
        const auto px = FacadePixels(v, size);
        glGenTextures(1, &g.facades[v]);
        glBindTexture(GL_TEXTURE_2D, g.facades[v]);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     px.data());
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    }
    g.white.name = "white";
    g.white.width = g.white.height = 2;
    return true;
}

unsigned Renderer::TextureFor(const Texture* t) {
    if (!t) t = &gpu_->white;
    auto it = gpu_->textures.find(t);
    if (it != gpu_->textures.end()) return it->second;
    const auto& px = t->pixels();
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, std::max(1, t->width), std::max(1, t->height), 0,
                 GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    gpu_->textures[t] = id;
    return id;
}

void Renderer::DrawScene(Runtime& rt, int w, int h, float dt,
                         const std::function<void()>& meanwhile) {
    Gpu& g = *gpu_;
    Camera* cam = Camera::Main(rt);
    SceneSettings* settings = rt.FindObjectOfType<SceneSettings>(true);
    Color sky = cam ? cam->backgroundColor : Color(0.1f, 0.1f, 0.12f, 1);
    if (settings && settings->skybox) {
        float e =
            settings->skybox->HasFloat("_Exposure") ? settings->skybox->GetFloat("_Exposure") : 1.f;
        if (reducedFlashes) e = std::min(e, 1.15f);
        const Color c = settings->skybox->color;
        sky = Color(c.r * e, c.g * e, c.b * e, 1);
    }
    glViewport(0, 0, w, h);
    glClearColor(std::clamp(sky.r, 0.f, 1.f), std::clamp(sky.g, 0.f, 1.f),
                 std::clamp(sky.b, 0.f, 1.f), 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    g.unflushed = 0;  // the last frame's went with its swap
    g.camera.reset();
    if (!cam) {
        if (meanwhile) meanwhile();
        return;
    }

    const GameClock& clock = rt.clock();
    Shown shown(std::clamp(
        static_cast<float>(clock.fixedAccumulator) / static_cast<float>(GameClock::kFixedStep), 0.f,
        1.f));
    const Transform& ct = cam->transform();
    const glm::mat4 camWorld = shown(cam->gameObject());
    Vec3 eye = Vec3(camWorld[3]);
    Vec3 camFwd = glm::normalize(Vec3(camWorld * glm::vec4(0, 0, 1, 0)));
    Vec3 camUp = glm::normalize(Vec3(camWorld * glm::vec4(0, 1, 0, 0)));
    // The flight chase view is the window's own: it follows the aircraft's heading and pitch
    // (eased a little) but keeps the horizon nearly level however it banks, and sits higher and
    // further back than the camera it stands for, so that the aircraft stays below the aim
    // point. The camera object itself is left where the game put it.
    {
        const Object* craft = nullptr;
        for (const Object* a = cam->gameObject().parent(); a; a = a->parent())
            if (a->CompareTag("Player")) {
                craft = a;
                break;
            }
        const glm::mat4 at = craft ? shown(*craft) : glm::mat4(1);
        const bool chase = craft && craft->GetComponent<FlightModel>() &&
                           (glm::inverse(at) * glm::vec4(eye, 1)).z < -3.f;
        if (!chase) {
            g.chaseOf = nullptr;
        } else {
            const Vec3 pos(at[3]);
            const Vec3 nose = glm::normalize(Vec3(at * glm::vec4(0, 0, 1, 0)));
            const Vec3 wing = glm::normalize(Vec3(at * glm::vec4(1, 0, 0, 0)));
            if (g.chaseOf != craft || glm::dot(g.chaseFwd, nose) < 0.2f) g.chaseFwd = nose;
            g.chaseOf = craft;
            const float ease = 1.f - std::exp(-std::max(dt, 0.f) / 0.12f);
            g.chaseFwd = glm::normalize(glm::mix(g.chaseFwd, nose, ease));
            Vec3 f = g.chaseFwd;
            // Straight up or down the heading is the wing's; the view never turns over.
            Vec3 right = Vec3(0, 1, 0);
            right = glm::cross(right, f);
            if (glm::length(right) < 0.15f) right = wing - f * glm::dot(wing, f);
            right = glm::normalize(right);
            const Vec3 level = glm::normalize(glm::cross(f, right));
            // A fifth of the bank shows, enough to feel the turn.
            Vec3 banked = wing - f * glm::dot(wing, f);
            banked = glm::length(banked) > 1e-3f ? glm::normalize(banked) : right;
            const Vec3 r = glm::normalize(glm::mix(right, banked, 0.2f));
            const Vec3 up = glm::normalize(glm::cross(f, r));
            eye = pos - f * 17.f + level * 5.f;
            camFwd = glm::normalize(pos + f * 40.f + level * 1.f - eye);
            camUp = glm::normalize(up - camFwd * glm::dot(up, camFwd));
        }
    }
    // A camera riding on the player's vehicle is never drawn from inside a wall: it comes in
    // along its arm to the first solid thing between them.
    for (const Object* a = cam->gameObject().parent(); a; a = a->parent()) {
        if (!a->CompareTag("Player")) continue;
        const Vec3 pivot = Vec3(shown(*a)[3]) + Vec3(0, 1.5f, 0);
        const Vec3 arm = eye - pivot;
        const float len = glm::length(arm);
        PhysicsSystem* physics = rt.service<PhysicsSystem>();  // looked at, never set up here
        if (len <= 0.5f || !physics) break;
        // Only the city stops it: an enemy or a car passing close behind is seen past, not
        // let to pull the view in against the vehicle's back.
        const Vec3 dir = arm / len;
        float from = 0;
        for (int tries = 0; tries < 4 && from < len; ++tries) {
            RaycastHit hit;
            if (!physics->RaycastAsBuilt(pivot + dir * from, dir, len - from, &hit, a)) break;
            if (!hit.rigidbody) {
                eye = pivot + dir * std::max(0.3f, from + hit.distance - 0.4f);
                break;
            }
            from += hit.distance + 0.05f;
        }
        break;
    }
    g.view = {eye, camFwd, glm::normalize(glm::cross(camUp, camFwd)), camUp};
    glm::mat4 view = glm::lookAtLH(eye, eye + camFwd, camUp);
    if (effects_) view = effects_->Shake() * view;
    const Quality& q = g.quality;
    const float farClip = std::min(cam->farClip, q.drawDistance * 1.15f);
    const glm::mat4 proj = glm::perspectiveLH_NO(
        glm::radians(cam->fieldOfView), static_cast<float>(w) / std::max(1, h), cam->nearClip,
        std::max(farClip, cam->nearClip * 2));
    const glm::mat4 vp = proj * view;
    g.viewProj = vp;
    g.camera = &cam->gameObject();
    g.fov = cam->fieldOfView;
    (void)ct;

    Vec3 lightDir = glm::normalize(Vec3(-0.4f, -1.f, 0.3f));
    Color lightColor = Color::White();
    float lightIntensity = 1.f;
    if (Light* l = rt.FindObjectOfType<Light>()) {
        lightDir = l->transform().forward();
        lightColor = l->color;
        lightIntensity = l->intensity;
    }
    // The sun's depth map covers the ground around the camera, more of it ahead.
    glm::mat4 lightVp(1);
    if (q.shadowMap > 0) {
        const float r = q.shadowRange * 0.5f;
        Vec3 centre = eye + Vec3(camFwd.x, 0, camFwd.z) * (r * 0.6f);
        centre.y = 0;
        const Vec3 up = std::abs(lightDir.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
        glm::mat4 lightView = glm::lookAtLH(centre - lightDir * 400.f, centre, up);
        // Whole texels only, so that the shadows' edges hold still as the camera moves.
        const float texel = 2 * r / static_cast<float>(q.shadowMap);
        const glm::vec4 o = lightView * glm::vec4(0, 0, 0, 1);
        lightView = glm::translate(glm::mat4(1), Vec3(std::round(o.x / texel) * texel - o.x,
                                                      std::round(o.y / texel) * texel - o.y, 0)) *
                    lightView;
        lightVp = glm::orthoLH_NO(-r, r, -r, r, 1.f, 900.f) * lightView;
    }
    // What the camera sees and what the sun's map covers, as planes: a mesh wholly outside one
    // of them is not drawn there.
    using Planes = std::array<glm::vec4, 6>;
    auto planesOf = [](const glm::mat4& m) {
        Planes p;
        for (int i = 0; i < 3; ++i) {
            const glm::vec4 row(m[0][i], m[1][i], m[2][i], m[3][i]);
            const glm::vec4 w(m[0][3], m[1][3], m[2][3], m[3][3]);
            p[static_cast<std::size_t>(i * 2)] = w + row;
            p[static_cast<std::size_t>(i * 2 + 1)] = w - row;
        }
        for (auto& pl : p) pl /= glm::length(Vec3(pl));
        return p;
    };
    const Planes viewPlanes = planesOf(vp), sunPlanes = planesOf(lightVp);
    auto inside = [](const Planes& planes, const Vec3& c, float r) {
        for (const auto& pl : planes)
            if (glm::dot(Vec3(pl), c) + pl.w < -r) return false;
        return true;
    };
    // Whether a caster's shadow can fall where the camera looks: its sphere swept along the
    // sunlight to below the lowest ground. A caster whose shadow is out of view is left out of
    // the sun's map, which changes no pixel on the screen.
    auto shadowInView = [&](const Vec3& c, float r) {
        if (lightDir.y > -0.05f) return true;  // the sun on the horizon: shadows run far
        constexpr float kLowest = -5.f;        // under the ground, the water and the slabs
        const Vec3 end = c + lightDir * (std::max(0.f, c.y + r - kLowest) / -lightDir.y);
        for (const auto& pl : viewPlanes)
            if (std::max(glm::dot(Vec3(pl), c), glm::dot(Vec3(pl), end)) + pl.w < -r) return false;
        return true;
    };
    const Color amb = settings ? settings->ambient : Color(0.4f, 0.4f, 0.45f, 1);
    // The sky: its colour at the top, paler at the horizon, where the fog takes the same colour
    // (a scene's own fog colour when it asks for fog). A dark sky lights the windows.
    const float skyLight = 0.3f * sky.r + 0.59f * sky.g + 0.11f * sky.b;
    const float night = std::clamp(1.f - skyLight * 1.6f, 0.f, 1.f);
    const Vec3 skyTop(sky.r * 0.85f, sky.g * 0.88f, sky.b * 0.95f);
    const Vec3 horizon =
        glm::mix(Vec3(sky.r, sky.g, sky.b), Vec3(0.92f, 0.93f, 0.95f) * skyLight * 1.25f, 0.45f);
    const Color fogColor =
        settings && settings->fog ? settings->fogColor : Color(horizon.x, horizon.y, horizon.z, 1);
    // Rain: a playing weather emitter makes the road wet and the air thicker.
    bool raining = false;
    rt.ForEachObject([&](Object& o) {
        if (raining || !o.activeInHierarchy()) return;
        if (auto* ps = o.GetComponent<ParticleSystem>(); ps && ps->aroundCamera && ps->isPlaying())
            raining = true;
    });
    g.time = std::fmod(g.time + dt, 3600.f);
    float fogDensity = 2.3f / std::max(50.f, q.drawDistance) * q.fog;
    if (raining) fogDensity *= 1.6f;
    if (settings && settings->fog) fogDensity = std::max(fogDensity, 0.006f);

    // The sky, drawn after everything solid where nothing else is (at the far plane), so that
    // no pixel of it is shaded twice.
    auto drawSky = [&] {
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_FALSE);
        glUseProgram(g.skyProgram);
        const glm::mat4 inv = glm::inverse(vp);
        glUniformMatrix4fv(g.uInvViewProj, 1, GL_FALSE, glm::value_ptr(inv));
        glUniform3f(g.uTop, skyTop.x, skyTop.y, skyTop.z);
        glUniform3f(g.uHorizon, fogColor.r, fogColor.g, fogColor.b);
        glUniform3f(g.uGround, fogColor.r * 0.8f, fogColor.g * 0.8f, fogColor.b * 0.8f);
        glUniform3f(g.uSunDir, lightDir.x, lightDir.y, lightDir.z);
        const float sunK = lightIntensity * (1 - night);
        glUniform3f(g.uSunColor, lightColor.r * sunK, lightColor.g * sunK, lightColor.b * sunK);
        glBindVertexArray(g.skyVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glDepthMask(GL_TRUE);
        glDepthFunc(GL_LESS);
        glUseProgram(g.p->id);
    };

    glEnable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    // Solid things: no blending, and only the faces toward the camera of closed meshes (the
    // models' faces wind the other way round once in this left-handed world).
    glDisable(GL_BLEND);
    glFrontFace(GL_CW);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    for (SceneProgram& sp : g.programs) {
        glUseProgram(sp.id);
        glUniformMatrix4fv(sp.uViewProj, 1, GL_FALSE, glm::value_ptr(vp));
        glUniform3f(sp.uLightDir, lightDir.x, lightDir.y, lightDir.z);
        glUniform3f(sp.uLightColor, lightColor.r * lightIntensity, lightColor.g * lightIntensity,
                    lightColor.b * lightIntensity);
        glUniform3f(sp.uAmbientDown, amb.r * 0.62f, amb.g * 0.62f, amb.b * 0.62f);
        const Vec3 up = Vec3(amb.r, amb.g, amb.b) * glm::mix(Vec3(1), skyTop * 1.4f, 0.25f);
        glUniform3f(sp.uAmbientUp, up.x, up.y, up.z);
        glUniform3f(sp.uEye, eye.x, eye.y, eye.z);
        glUniform3f(sp.uFogColor, fogColor.r, fogColor.g, fogColor.b);
        glUniform1f(sp.uFogDensity, fogDensity);
        glUniform1f(sp.uNight, night);
        glUniform1f(sp.uWet, raining ? 1.f : 0.f);
        glUniform1f(sp.uTime, g.time);
        glUniform1i(sp.uInstanced, 0);
        glUniform1i(sp.uTex, 0);
        glUniform1i(sp.uFacade, 1);
        glUniform1i(sp.uShadowMap, 2);
    }
    bool shadowsOn = false;  // the sun's depth map drawn this frame
    g.p = &g.programs[0];
    glUseProgram(g.p->id);
    glActiveTexture(GL_TEXTURE0);
    // What a material is drawn as: the buildings' window checks become facades (one of the
    // variants by the material's name), the road can be wet, the water moves. A facade's mode
    // is kFacade * 16 + its variant.
    auto modeOf = [&](const Material* mat) {
        if (!mat) return static_cast<int>(kPlain);
        if (mat->mainTexture && mat->mainTexture->name == "Windows")
            return kFacade * 16 +
                   static_cast<int>(std::hash<std::string>()(mat->name) % kFacadeVariants);
        if (mat->name == "Glass") return kFacade * 16 + 3;  // towers of glass
        if (mat->name == "Road") return static_cast<int>(raining ? kRoad : kPlain);  // dry: plain
        if (mat->name == "Water") return static_cast<int>(kWater);
        return static_cast<int>(kPlain);
    };
    auto useMode = [&](int mode, bool textured, bool shaded = true) {
        SceneProgram* want = &g.programs[ProgramIndex(mode >= 16 ? mode / 16 : mode,
                                                      shadowsOn && shaded, textured && mode < 16)];
        if (want != g.p) {
            g.p = want;
            glUseProgram(g.p->id);
        }
        if (mode >= 16) {
            glActiveTexture(GL_TEXTURE1);
            glBindTexture(GL_TEXTURE_2D, g.facades[mode % 16]);
            glActiveTexture(GL_TEXTURE0);
        }
    };
    // Nothing beyond the draw distance (the fog is thick there).
    auto tooFar = [&](const glm::mat4& m) {
        const Vec3 c = Vec3(m[3]);
        const float r = 0.5f * glm::length(Vec3(glm::length(Vec3(m[0])), glm::length(Vec3(m[1])),
                                                glm::length(Vec3(m[2]))));
        return glm::distance(c, eye) - r > q.drawDistance;
    };

    // A mesh's bounding sphere in the world.
    auto sphereOf = [&](int mesh, const glm::mat4& model, Vec3* c) {
        const Gpu::MeshGpu& m = g.Mesh(mesh);
        *c = Vec3(model * glm::vec4(m.centre, 1));
        return m.radius * std::max({glm::length(Vec3(model[0])), glm::length(Vec3(model[1])),
                                    glm::length(Vec3(model[2]))});
    };
    // A sphere or a capsule drawn small (a radius under 24 pixels on the screen) is drawn in its
    // coarse form, with a quarter of the faces: its outline moves by under a pixel.
    const float pixelsPerRadian =
        static_cast<float>(h) * 0.5f / std::tan(glm::radians(cam->fieldOfView) * 0.5f);
    auto detailed = [&](int mesh, const glm::mat4& model) {
        if (mesh != static_cast<int>(sky::Mesh::Sphere) &&
            mesh != static_cast<int>(sky::Mesh::Capsule))
            return mesh;
        Vec3 c;
        const float r = sphereOf(mesh, model, &c);
        const float d = glm::distance(c, eye) - r;
        return d > 0 && r * pixelsPerRadian < 24.f * d ? mesh + Gpu::kCoarseMesh : mesh;
    };
    auto draw = [&](auto mesh, const glm::mat4& model, const Color& color, const Texture* tex,
                    Vec2 offset, Vec2 tiling, bool unlit, int mode = kPlain) {
        auto& m = g.Mesh(detailed(static_cast<int>(mesh), model));
        useMode(mode, tex != nullptr);
        glUniformMatrix4fv(g.p->uModel, 1, GL_FALSE, glm::value_ptr(model));
        const glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(model)));
        glUniformMatrix3fv(g.p->uNormal, 1, GL_FALSE, glm::value_ptr(nm));
        glUniform4f(g.p->uColor, color.r, color.g, color.b, color.a);
        glUniform2f(g.p->uOffset, offset.x, offset.y);
        glUniform2f(g.p->uTiling, tiling.x, tiling.y);
        glUniform1i(g.p->uUnlit, unlit ? 1 : 0);
        glBindTexture(GL_TEXTURE_2D, TextureFor(tex));
        glBindVertexArray(m.vao);
        glDrawElements(GL_TRIANGLES, m.count, GL_UNSIGNED_INT, nullptr);
        g.Submitted(m.count / 3);
    };

    std::vector<std::pair<glm::mat4, float>> shadows;
    std::vector<ParticleSystem*> emitters;
    std::vector<std::function<void()>> later;  // see-through meshes and sprites
    for (auto& [state, batch] : g.batches) {
        batch.seen.clear();
        batch.casting.clear();
        batch.seenDistance.clear();
        batch.nearest = std::numeric_limits<float>::max();
    }
    auto inView = [&](int mesh, const glm::mat4& model) {
        Vec3 c;
        const float r = sphereOf(mesh, model, &c);
        return inside(viewPlanes, c, r);
    };
    auto solid = [&](int mesh, const glm::mat4& model, const Color& col, const Texture* tex,
                     Vec2 off, Vec2 tiling, bool unlit, int mode, bool cast, bool twoSided) {
        mesh = detailed(mesh, model);
        Vec3 c;
        const float r = sphereOf(mesh, model, &c);
        const bool seen = inside(viewPlanes, c, r);
        const bool inMap = q.shadowMap > 0 && inside(sunPlanes, c, r);
        const bool casting = cast && inMap && shadowInView(c, r);
        if (!seen && !casting) return;
        // Lying flat and wide (a slab of ground or road, or a flat piece of a model): last.
        const bool flat = !cast && glm::length(Vec3(model[1])) < 1.5f &&
                          (glm::length(Vec3(model[0])) > 20.f ||
                           glm::length(Vec3(model[2])) > 20.f || mesh >= Gpu::kFirstModelMesh);
        auto& batch = g.batches[DrawState{flat ? 1 : 0,
                                          mesh,
                                          tex,
                                          {col.r, col.g, col.b, col.a},
                                          {off.x, off.y, tiling.x, tiling.y},
                                          unlit,
                                          mode,
                                          cast,
                                          twoSided,
                                          inMap}];
        const glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(model)));
        if (seen) {
            const float d = std::max(0.f, glm::distance(c, eye) - r);
            batch.seenDistance.push_back(d);
            batch.nearest = std::min(batch.nearest, d);
        }
        for (std::vector<float>* list : {&batch.seen, &batch.casting}) {
            if (list == &batch.seen ? !seen : !casting) continue;
            list->insert(list->end(), glm::value_ptr(model), glm::value_ptr(model) + 16);
            list->insert(list->end(), glm::value_ptr(nm), glm::value_ptr(nm) + 9);
        }
    };
    if (!g.models) g.models = std::make_unique<ModelCache>(rt.assetsDir() / "models");
    // The model an object shows in place of its primitive meshes, when it or a parent has one.
    auto replaced = [&](const Object& o) {
        for (const Object* a = &o; a; a = a->parent())
            if (auto* mr = a->GetComponent<ModelRenderer>();
                mr && mr->enabled() && mr->replaces && g.models->Get(mr->model))
                return true;
        return false;
    };
    auto drawModel = [&](Object& o, const ModelRenderer& mr) {
        const Model* model = g.models->Get(mr.model);
        if (!model) return;
        glm::mat4 at = shown(o);
        if (!mr.scaled) {
            // The object's position and turn alone (its scale taken back out).
            for (int k = 0; k < 3; ++k) at[k] = glm::vec4(glm::normalize(Vec3(at[k])), 0);
        }
        // Wheels roll with the distance driven and the front ones steer with the turning.
        Gpu::Wheels& wh = g.wheels[&o];
        const Vec3 p = Vec3(at[3]);
        const Vec3 fwd = glm::normalize(Vec3(at[2]));
        const float yaw = std::atan2(fwd.x, fwd.z);
        if (wh.seen && dt > 0) {
            const float along = glm::dot(p - wh.last, fwd);
            wh.spin = std::fmod(wh.spin + along / 0.34f, 2 * glm::pi<float>());
            float turn = yaw - wh.lastYaw;
            if (turn > glm::pi<float>()) turn -= 2 * glm::pi<float>();
            if (turn < -glm::pi<float>()) turn += 2 * glm::pi<float>();
            const float speed = along / dt;
            const float target =
                std::abs(speed) > 0.5f ? std::atan(turn / dt * 2.5f / speed) : wh.steer * 0.9f;
            wh.steer += (std::clamp(target, -0.5f, 0.5f) - wh.steer) * std::min(1.f, dt * 8);
        }
        wh.last = p, wh.lastYaw = yaw, wh.seen = true;
        float throttle = 0.3f;
        for (const Object* a = &o; a; a = a->parent())
            if (auto* fm = a->GetComponent<FlightModel>()) {
                throttle = std::clamp(fm->throttleSpeed / std::max(1.f, fm->maxSpeed), 0.f, 1.f);
                break;
            }
        if (mr.scaled && mr.replaces && tooFar(at)) return;
        std::vector<glm::mat4> world(model->nodes.size());
        std::vector<bool> hidden(model->nodes.size(), false);
        for (std::size_t i = 0; i < model->nodes.size(); ++i) {
            const ModelNode& n = model->nodes[i];
            // Parts named Detail... (trees, props) are left out at low quality.
            hidden[i] = (n.parent >= 0 && hidden[static_cast<std::size_t>(n.parent)]) ||
                        (!q.details && n.name.rfind("Detail", 0) == 0);
            glm::mat4 local = n.local;
            const bool front = n.name == "WheelFL" || n.name == "WheelFR";
            if (front || n.name == "WheelRL" || n.name == "WheelRR") {
                if (front) local = glm::rotate(local, wh.steer, Vec3(0, 1, 0));
                local = glm::rotate(local, wh.spin, Vec3(1, 0, 0));
            } else if (n.name == "EngineGlow") {
                local = glm::scale(local, Vec3(1, 1, 0.4f + 1.2f * throttle));
            }
            world[i] = (n.parent >= 0 ? world[static_cast<std::size_t>(n.parent)] : at) * local;
            const bool glow = n.name == "EngineGlow";
            if (hidden[i]) continue;
            for (int pi : n.primitives) {
                const ModelPrimitive& prim = model->primitives[static_cast<std::size_t>(pi)];
                const ModelMaterial* mm =
                    prim.material >= 0 ? &model->materials[static_cast<std::size_t>(prim.material)]
                                       : nullptr;
                Color col = mm ? mm->color : Color(0.7f, 0.7f, 0.7f, 1);
                const Texture* tex = nullptr;
                Vec2 off{0, 0}, tiling{1, 1};
                bool unlit = false;
                if (mm && mm->glows()) {
                    // Lamps are bright at night, pale by day.
                    const float k = glow                     ? 0.35f + 0.65f * throttle
                                    : mm->name == "LampGlow" ? 0.55f + 0.6f * night
                                                             : 1.f;
                    col = Color(mm->emissive.x * k, mm->emissive.y * k, mm->emissive.z * k, col.a);
                    unlit = true;
                } else if (mm && mm->name == "Paint" && !mr.tints.empty()) {
                    // Each car its own colour, in the order the cars were first drawn (never by
                    // its address, which changes from run to run).
                    const auto [it, added] = g.tintOf.try_emplace(&o, g.tintOf.size());
                    col = mr.tints[it->second % mr.tints.size()];
                } else if (mm && !mm->name.empty()) {
                    auto [it, added] = g.namedMaterials.try_emplace(mm->name);
                    if (added) it->second = rt.assets().Find<Material>(mm->name);
                    if (const Material* cm = it->second.get()) {
                        col = cm->color;
                        tex = cm->mainTexture.get();
                        off = cm->GetTextureOffset("_MainTex");
                        if (cm->HasFloat("_Tiling")) tiling = Vec2(cm->GetFloat("_Tiling"));
                        unlit = cm->shader == "Unlit";
                    }
                }
                const int key = g.MeshOf(*model, pi);
                if (col.a < 0.999f) {
                    if (inView(key, world[i]))
                        later.push_back([=, &draw, m = world[i]] {
                            draw(key, m, col, tex, off, tiling, unlit);
                        });
                } else
                    solid(key, world[i], col, tex, off, tiling, unlit, kPlain,
                          !unlit && prim.height > 0.3f, mm && mm->doubleSided);
            }
        }
        if (!q.shadowMap &&
            (o.CompareTag("Player") || o.CompareTag("Enemy") || o.CompareTag("TrafficCar"))) {
            glm::mat4 sh = glm::translate(glm::mat4(1), Vec3(p.x, 0.03f, p.z)) *
                           glm::rotate(glm::mat4(1), yaw, Vec3(0, 1, 0)) *
                           glm::scale(glm::mat4(1), Vec3(2.4f, 1, 4.8f));
            shadows.emplace_back(sh, std::clamp(1.f - p.y / 60.f, 0.1f, 0.6f));
        }
    };
    rt.ForEachObject([&](Object& o) {
        if (o.destroyed() || !o.activeInHierarchy()) return;
        for (auto& c : o.components()) {
            if (!c->enabled()) continue;
            if (auto* model = dynamic_cast<ModelRenderer*>(c.get())) {
                drawModel(o, *model);
            } else if (auto* mr = dynamic_cast<MeshRenderer*>(c.get())) {
                if (replaced(o)) continue;
                const Material* mat = mr->drawnMaterial();
                const glm::mat4 model = shown(o);
                const Color col = mat ? mat->color : Color(0.8f, 0.8f, 0.8f, 1);
                const Texture* tex = mat ? mat->mainTexture.get() : nullptr;
                const Vec2 off = mat ? mat->GetTextureOffset("_MainTex") : Vec2(0, 0);
                Vec2 tiling{1, 1};
                if (mat && mat->HasFloat("_Tiling")) tiling = Vec2(mat->GetFloat("_Tiling"));
                const bool unlit = mat && mat->shader == "Unlit";
                if (tooFar(model)) continue;
                const int mode = modeOf(mat);
                if (col.a < 0.999f) {
                    // See-through: drawn after everything solid, in scene order. One the eye is
                    // in or within 8 m of (a marker of the route the chase view brushes past)
                    // fades to a quarter, so that it does not veil the view.
                    Color c = col;
                    const Vec3 local = Vec3(glm::inverse(model) * glm::vec4(eye, 1));
                    const Vec3 half =
                        mr->mesh == sky::Mesh::Cylinder || mr->mesh == sky::Mesh::Capsule
                            ? Vec3(0.5f, 1.f, 0.5f)
                            : Vec3(0.5f);
                    const Vec3 nearest = Vec3(model * glm::vec4(glm::clamp(local, -half, half), 1));
                    c.a *= std::clamp(glm::length(eye - nearest) / 8.f, 0.25f, 1.f);
                    if (inView(static_cast<int>(mr->mesh), model))
                        later.push_back([=, &draw, mesh = mr->mesh] {
                            draw(mesh, model, c, tex, off, tiling, unlit, mode);
                        });
                } else {
                    // Thin flat pieces (the ground, the roads) cast no shadow worth its cost.
                    const bool cast = mr->castShadows && !unlit &&
                                      glm::length(Vec3(model[1])) > 0.1f &&
                                      mr->mesh != sky::Mesh::Plane && mr->mesh != sky::Mesh::Quad;
                    solid(static_cast<int>(mr->mesh), model, col, tex, off, tiling, unlit, mode,
                          cast, mr->mesh == sky::Mesh::Plane || mr->mesh == sky::Mesh::Quad);
                }
                if (!q.shadowMap && (o.CompareTag("Player") || o.CompareTag("Enemy") ||
                                     o.CompareTag("TrafficCar"))) {
                    const Vec3 p = Vec3(shown(o)[3]);
                    const Vec3 s = o.transform().lossyScale();
                    glm::mat4 sh = glm::translate(glm::mat4(1), Vec3(p.x, 0.03f, p.z)) *
                                   glm::scale(glm::mat4(1), Vec3(std::max(1.f, s.x * 1.3f), 1,
                                                                 std::max(1.f, s.z * 1.3f)));
                    shadows.emplace_back(sh, std::clamp(1.f - p.y / 60.f, 0.1f, 0.6f));
                }
            } else if (auto* sr = dynamic_cast<SpriteRenderer*>(c.get())) {
                const glm::mat4 model =
                    shown(o) * glm::rotate(glm::mat4(1), glm::radians(-90.f), Vec3(1, 0, 0)) *
                    glm::scale(glm::mat4(1), Vec3(sr->size.x, 1, sr->size.y));
                const Texture* tex = sr->sprite ? sr->sprite->texture.get() : nullptr;
                const Color col = sr->color;
                later.push_back([=, &draw] {
                    draw(sky::Mesh::Quad, model, col, tex, {0, 0}, {1, 1}, true);
                });
            } else if (auto* ps = dynamic_cast<ParticleSystem*>(c.get())) {
                emitters.push_back(ps);
            }
        }
    });
    // The sun's depth map over the ground around the camera: what casts a shadow, seen from
    // the sun.
    if (q.shadowMap > 0) {
        if (g.shadowSize != q.shadowMap) {
            if (!g.shadowTex) glGenTextures(1, &g.shadowTex);
            glBindTexture(GL_TEXTURE_2D, g.shadowTex);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, q.shadowMap, q.shadowMap, 0,
                         GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
            // Soft edges (four depths compared) at high quality, one depth below it.
            const GLint filter = q.shadowSoft ? GL_LINEAR : GL_NEAREST;
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
            // Beyond the map's edge the depth is the farthest: nothing there is in shadow.
            const float far[4] = {1, 1, 1, 1};
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
            glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, far);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
            if (!g.shadowFbo) glGenFramebuffers(1, &g.shadowFbo);
            glBindFramebuffer(GL_FRAMEBUFFER, g.shadowFbo);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, g.shadowTex,
                                   0);
            glDrawBuffer(GL_NONE);
            glReadBuffer(GL_NONE);
            g.shadowSize = q.shadowMap;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, g.shadowFbo);
        glViewport(0, 0, q.shadowMap, q.shadowMap);
        glClear(GL_DEPTH_BUFFER_BIT);
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(2.f, 4.f);
        glUseProgram(g.depthProgram);
        glUniformMatrix4fv(g.uLightViewProj, 1, GL_FALSE, glm::value_ptr(lightVp));
        for (auto& [state, batch] : g.batches) {
            const std::vector<float>& instances = batch.casting;
            if (instances.empty()) continue;
            auto& m = g.Mesh(state.mesh);
            glBindVertexArray(m.vao);
            glBindBuffer(GL_ARRAY_BUFFER, m.instances);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances.size() * sizeof(float)),
                         instances.data(), GL_STREAM_DRAW);
            glDrawElementsInstanced(GL_TRIANGLES, m.count, GL_UNSIGNED_INT, nullptr,
                                    static_cast<GLsizei>(instances.size() / kInstanceFloats));
        }
        glDisable(GL_POLYGON_OFFSET_FILL);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, w, h);
        // From the map's clip space (-1 to 1) to its texture coordinates and depth (0 to 1).
        const glm::mat4 toMap = glm::translate(glm::mat4(1), Vec3(0.5f)) *
                                glm::scale(glm::mat4(1), Vec3(0.5f)) * lightVp;
        for (int mode = 0; mode < kModes; ++mode)
            for (bool textured : {false, true}) {
                const SceneProgram& sp = g.programs[ProgramIndex(mode, true, textured)];
                glUseProgram(sp.id);
                glUniformMatrix4fv(sp.uShadowMat, 1, GL_FALSE, glm::value_ptr(toMap));
            }
        shadowsOn = true;
        g.p = &g.programs[ProgramIndex(kPlain, true, false)];
        glUseProgram(g.p->id);
        glActiveTexture(GL_TEXTURE2);
        glBindTexture(GL_TEXTURE_2D, g.shadowTex);
        glActiveTexture(GL_TEXTURE0);
    }
    if (meanwhile) meanwhile();
    // Everything solid: one instanced draw for each mesh and look, the nearest first (and the
    // instances of each nearest first), so that the depth test skips more of the hidden pixels
    // unshaded. What lies flat under the rest still comes after it. What is outside the sun's
    // map goes before all that reads it: the renderer's threads fill the map meanwhile, where
    // the first draw that reads it would otherwise wait for them.
    g.solidOrder.clear();
    for (auto& [state, batch] : g.batches)
        if (!batch.seen.empty()) g.solidOrder.emplace_back(&state, &batch);
    std::stable_sort(g.solidOrder.begin(), g.solidOrder.end(), [](const auto& a, const auto& b) {
        if (a.first->shaded != b.first->shaded) return !a.first->shaded;
        if (a.first->order != b.first->order) return a.first->order < b.first->order;
        return a.second->nearest < b.second->nearest;
    });
    for (auto& [statePtr, batchPtr] : g.solidOrder) {
        const DrawState& state = *statePtr;
        Gpu::Batch& batch = *batchPtr;
        const std::vector<float>* list = &batch.seen;
        if (batch.seenDistance.size() > 1) {
            g.byDistance.clear();
            for (std::size_t i = 0; i < batch.seenDistance.size(); ++i)
                g.byDistance.emplace_back(batch.seenDistance[i], i);
            std::sort(g.byDistance.begin(), g.byDistance.end());
            g.sorted.clear();
            for (const auto& [d, i] : g.byDistance)
                g.sorted.insert(
                    g.sorted.end(),
                    batch.seen.begin() + static_cast<std::ptrdiff_t>(i * kInstanceFloats),
                    batch.seen.begin() + static_cast<std::ptrdiff_t>((i + 1) * kInstanceFloats));
            list = &g.sorted;
        }
        const std::vector<float>& instances = *list;
        auto& m = g.Mesh(state.mesh);
        useMode(state.mode, state.tex != nullptr, state.shaded);
        if (state.twoSided)
            glDisable(GL_CULL_FACE);
        else
            glEnable(GL_CULL_FACE);
        glUniform1i(g.p->uInstanced, 1);
        glUniform4f(g.p->uColor, state.color[0], state.color[1], state.color[2], state.color[3]);
        glUniform2f(g.p->uOffset, state.offsetTiling[0], state.offsetTiling[1]);
        glUniform2f(g.p->uTiling, state.offsetTiling[2], state.offsetTiling[3]);
        glUniform1i(g.p->uUnlit, state.unlit ? 1 : 0);
        glBindTexture(GL_TEXTURE_2D, TextureFor(state.tex));
        glBindVertexArray(m.vao);
        glBindBuffer(GL_ARRAY_BUFFER, m.instances);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances.size() * sizeof(float)),
                     instances.data(), GL_STREAM_DRAW);
        const auto n = static_cast<GLsizei>(instances.size() / kInstanceFloats);
        glDrawElementsInstanced(GL_TRIANGLES, m.count, GL_UNSIGNED_INT, nullptr, n);
        g.Submitted(static_cast<long>(m.count / 3) * n);
    }
    for (SceneProgram& sp : g.programs) {
        glUseProgram(sp.id);
        glUniform1i(sp.uInstanced, 0);
    }
    glUseProgram(g.p->id);
    drawSky();
    glEnable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    // The fight's effects, then the see-through meshes over them (glass shows what is behind).
    if (effects_) {
        glDepthMask(GL_FALSE);
        effects_->Draw3D(
            [&](sky::Mesh mesh, const glm::mat4& model, const Color& c) {
                draw(mesh, model, c, nullptr, {0, 0}, {1, 1}, true);
            },
            eye);
        glDepthMask(GL_TRUE);
    }
    for (auto& f : later) f();
    glDepthMask(GL_FALSE);
    for (auto& [m, a] : shadows)
        draw(sky::Mesh::Quad, m, Color(0, 0, 0, a), nullptr, {0, 0}, {1, 1}, true);
    // Particles: simple streaks simulated here, for the look only (rain, smoke, sparks).
    for (ParticleSystem* ps : emitters) {
        auto& list = g.particles[ps];
        const Transform& t = ps->transform();
        const Vec3 s = t.lossyScale();
        if (ps->isPlaying()) {
            // Rain: as dense as the quality asks.
            const float share = ps->aroundCamera ? q.rain : 1.f;
            const std::size_t cap = static_cast<std::size_t>(5000 * share);
            // Weather starts already falling: a lifetime's drops at once, of every age.
            const bool warm = ps->aroundCamera && list.empty();
            const int n = warm ? static_cast<int>(ps->rate * share * ps->lifetime)
                               : static_cast<int>(ps->rate * share * dt + g.random.Value());
            for (int i = 0; i < n && list.size() < cap; ++i) {
                const Vec3 off{g.random.Range(-0.5f, 0.5f) * s.x, g.random.Range(-0.5f, 0.5f) * s.y,
                               g.random.Range(-0.5f, 0.5f) * s.z};
                if (ps->aroundCamera) {  // more of them near the camera, where they show
                    const float age = warm ? g.random.Range(0.f, ps->lifetime) : 0.f;
                    list.push_back({eye + off * Vec3(0.55f, 1, 0.55f) +
                                        Vec3(0, ps->speed * age * 0.5f, 0) -
                                        Vec3(0, ps->speed * age, 0),
                                    Vec3(0, -ps->speed, 0), ps->lifetime - age});
                } else
                    list.push_back(
                        {t.position() + t.rotation() * off, t.forward() * ps->speed, ps->lifetime});
            }
        }
        for (auto& p : list) {
            p.p += p.v * dt;
            p.life -= dt;
        }
        std::erase_if(list, [](const Particle& p) { return p.life <= 0; });
        if (ps->aroundCamera) {
            // Thousands of drops: a thin streak facing the camera each, all in one draw.
            g.streaks.clear();
            for (auto& p : list) {
                // A drop right at the lens would be a wide smear across the screen.
                if (glm::distance(p.p, eye) < 3.f) continue;
                const Vec3 along = glm::normalize(p.v) * 1.5f;
                Vec3 side = glm::cross(along, p.p - eye);
                const float len = glm::length(side);
                if (len < 1e-4f) continue;
                side *= 0.011f / len;
                const Vec3 a = p.p - side, b = p.p + side, c = p.p - along + side,
                           d = p.p - along - side;
                for (const Vec3& at : {a, b, c, a, c, d})
                    g.streaks.insert(g.streaks.end(), {at.x, at.y, at.z, 0.f, 1.f, 0.f, 0.f, 0.f});
            }
            if (!g.streakVao) {
                glGenVertexArrays(1, &g.streakVao);
                glBindVertexArray(g.streakVao);
                glGenBuffers(1, &g.streakVbo);
                glBindBuffer(GL_ARRAY_BUFFER, g.streakVbo);
                VertexLayout();
            }
            glBindVertexArray(g.streakVao);
            glBindBuffer(GL_ARRAY_BUFFER, g.streakVbo);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(g.streaks.size() * sizeof(float)),
                         g.streaks.data(), GL_STREAM_DRAW);
            const glm::mat4 identity(1);
            const glm::mat3 nm(1);
            useMode(kPlain, false);
            glUniformMatrix4fv(g.p->uModel, 1, GL_FALSE, glm::value_ptr(identity));
            glUniformMatrix3fv(g.p->uNormal, 1, GL_FALSE, glm::value_ptr(nm));
            glUniform4f(g.p->uColor, ps->color.r, ps->color.g, ps->color.b, ps->color.a);
            glUniform1i(g.p->uUnlit, 1);
            glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(g.streaks.size() / 8));
            g.Submitted(static_cast<long>(g.streaks.size() / 24));
            continue;
        }
        for (auto& p : list) {
            const glm::mat4 m = glm::translate(glm::mat4(1), p.p) *
                                glm::scale(glm::mat4(1), Vec3(0.05f, 0.6f, 0.05f));
            draw(sky::Mesh::Box, m, ps->color, nullptr, {0, 0}, {1, 1}, true);
        }
    }
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
}

void Renderer::DrawUi(Runtime& rt, int w, int h, const Vec2* mouse) {
    ImDrawList* dl = ImGui::GetBackgroundDrawList();
    UISystem& ui = UISystem::Of(rt);
    ui.screenSize = Vec2(static_cast<float>(w), static_cast<float>(h));
    // The aim and damage overlays, under the panels.
    if (effects_ && gpu_->camera) effects_->Draw2D(dl, gpu_->viewProj, gpu_->view, gpu_->fov, w, h);
    const float k = ui.Scale();
    ImFont* const font = ImGui::GetFont();
    // The font's advances at a pixel height of 1, for the shared line breaking.
    const GlyphAdvance advance = [font](char32_t c) {
        return c <= 0xFFFF ? font->GetCharAdvance(static_cast<ImWchar>(c)) / font->FontSize
                           : font->FallbackAdvanceX / font->FontSize;
    };
    const Object* hovered = mouse ? ui.HoveredButton(*mouse) : nullptr;
    // A button lit under the mouse, greyed when it cannot be used; its label with it.
    auto looked = [&](Color c, ButtonLook look, bool isText) {
        if (look == ButtonLook::Hovered && !isText)
            return Color(c.r + (1 - c.r) * 0.3f, c.g + (1 - c.g) * 0.3f, c.b + (1 - c.b) * 0.3f,
                         c.a);
        if (look != ButtonLook::Unavailable) return c;
        const float grey = 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
        const float g = isText ? 0.75f : 0.25f + grey * 0.35f;
        return Color(g, g, g, c.a * (isText ? 0.7f : 0.85f));
    };
    for (Object* o : ui.DrawOrder()) {
        auto* rect = o->GetComponent<RectTransform>();
        const ButtonLook look = UISystem::LookOf(*o, hovered);
        const CanvasPlacement place = rect->placement();
        // Scaled to nothing (a panel popped out, the driving display under the briefing): not
        // drawn at all. A text of size 0 would otherwise come out at the font's own size.
        if (std::abs(place.rect.width * k) < 0.5f || std::abs(place.rect.height * k) < 0.5f)
            continue;
        // Inside a mask (a scrolling strip's frame) only what lies in it is drawn.
        Rect clip;
        const bool clipped = UISystem::ClipRect(*o, &clip);
        if (clipped) {
            const Vec2 ca = ui.CanvasToScreen({clip.x, clip.y + clip.height});
            const Vec2 cb = ui.CanvasToScreen({clip.x + clip.width, clip.y});
            dl->PushClipRect(ImVec2(ca.x, ca.y), ImVec2(cb.x, cb.y), true);
        }
        // Each element is drawn as laid out unturned (a, b: its upper left and lower right on
        // the screen), then a turned one is carried by its turn: image corners through
        // AddImageQuad, the vertices of fills and text as they are added.
        const bool turned = place.turned();
        const Rect& r = place.rect;
        const Vec2 a = ui.CanvasToScreen({r.x, r.y + r.height});
        const Vec2 b = ui.CanvasToScreen({r.x + r.width, r.y});
        auto turn = [&](ImVec2 p) {
            const Vec2 q = ui.CanvasToScreen(place.ToCanvas(ui.ScreenToCanvas(Vec2(p.x, p.y))));
            return ImVec2(q.x, q.y);
        };
        auto turnAddedSince = [&](int first) {
            if (!turned) return;
            for (int i = first; i < dl->VtxBuffer.Size; ++i)
                dl->VtxBuffer[i].pos = turn(dl->VtxBuffer[i].pos);
        };
        const float alpha = UISystem::GroupAlpha(*o);
        if (auto* img = o->GetComponent<Image>(); img && img->enabled()) {
            float fx = 1.f;
            if (img->type == ImageType::Filled) fx = img->fillAmount();
            Vec2 bb = b;
            Vec2 aa = a;
            if (img->fillMethod == FillMethod::Vertical)
                aa.y = b.y - (b.y - a.y) * fx;
            else
                bb.x = a.x + (b.x - a.x) * fx;
            Color col = img->color;
            if (img->sprite && img->sprite->texture)
                col = Color(col.r * img->sprite->tint.r, col.g * img->sprite->tint.g,
                            col.b * img->sprite->tint.b, col.a * img->sprite->tint.a);
            col = looked(col, look, false);
            if (img->sprite && img->sprite->texture) {
                const auto id = reinterpret_cast<ImTextureID>(
                    static_cast<intptr_t>(TextureFor(img->sprite->texture.get())));
                const float u1 = img->fillMethod == FillMethod::Vertical ? 1.f : fx;
                if (turned)
                    dl->AddImageQuad(id, turn(ImVec2(aa.x, aa.y)), turn(ImVec2(bb.x, aa.y)),
                                     turn(ImVec2(bb.x, bb.y)), turn(ImVec2(aa.x, bb.y)),
                                     ImVec2(0, 0), ImVec2(u1, 0), ImVec2(u1, 1), ImVec2(0, 1),
                                     ToImColor(col, alpha));
                else
                    dl->AddImage(id, ImVec2(aa.x, aa.y), ImVec2(bb.x, bb.y), ImVec2(0, 0),
                                 ImVec2(u1, 1), ToImColor(col, alpha));
            } else {
                // The rounded fill keeps its rounded corners when it turns.
                const int first = dl->VtxBuffer.Size;
                dl->AddRectFilled(ImVec2(aa.x, aa.y), ImVec2(bb.x, bb.y), ToImColor(col, alpha),
                                  6.f * k);
                turnAddedSince(first);
            }
        }
        if (auto* sl = o->GetComponent<Slider>(); sl && sl->enabled()) {
            const int first = dl->VtxBuffer.Size;
            dl->AddRectFilled(ImVec2(a.x, a.y), ImVec2(b.x, b.y),
                              IM_COL32(40, 40, 40, static_cast<int>(200 * alpha)), 4);
            dl->AddRectFilled(ImVec2(a.x, a.y), ImVec2(a.x + (b.x - a.x) * sl->value(), b.y),
                              IM_COL32(90, 200, 90, static_cast<int>(255 * alpha)), 4);
            turnAddedSince(first);
        }
        if (auto* t = o->GetComponent<Text>(); t && t->enabled() && !t->text.empty()) {
            // In the player's language.
            const std::string& shown = Catalogue::Of(rt).Text(t->text);
            const float size = GrownPixelSize(
                shown, static_cast<float>(t->fontSize) * k * o->transform().lossyScale().y,
                ui.textScale, b.x - a.x, b.y - a.y, advance);
            // Words wrap inside the element; a single word (a number, a time) never breaks. Each
            // line takes the text's alignment.
            const float wrap = WrapsWords(shown) ? std::max(1.f, b.x - a.x) : 0.f;
            const TextBlock block = LayOutText(shown, size, wrap, advance);
            const int al = static_cast<int>(t->alignment);
            float y = a.y;
            if (al / 3 == 1) y = (a.y + b.y - block.height) / 2;
            if (al / 3 == 2) y = b.y - block.height;
            // Turned text may be laid out partly off the screen before it turns onto it: its
            // glyphs are added under a wider clip, so that none is culled.
            const float fw = static_cast<float>(w), fh = static_cast<float>(h);
            if (turned) dl->PushClipRect(ImVec2(-4 * fw, -4 * fh), ImVec2(5 * fw, 5 * fh));
            const int first = dl->VtxBuffer.Size;
            for (const std::string& line : block.lines) {
                const float lw = LineWidth(line, size, advance);
                float x = a.x;
                if (al % 3 == 1) x = (a.x + b.x - lw) / 2;
                if (al % 3 == 2) x = b.x - lw;
                dl->AddText(font, size, ImVec2(x, y),
                            ToImColor(looked(t->color, look, true), alpha), line.c_str());
                y += size;
            }
            turnAddedSince(first);
            if (turned) dl->PopClipRect();
        }
        if (clipped) dl->PopClipRect();
    }
    // Immediate-mode labels (frame-rate display, flight HUD).
    for (const GuiLabel& l : Gui::Of(rt).labels()) {
        const std::string& labelText = Catalogue::Of(rt).Text(l.text);
        const float size = static_cast<float>(l.style.fontSize);
        const ImVec2 ts = font->CalcTextSizeA(size, FLT_MAX, 0, labelText.c_str());
        const int al = static_cast<int>(l.style.alignment);
        float x = l.rect.x, y = l.rect.y;
        if (al % 3 == 1) x = l.rect.x + (l.rect.width - ts.x) / 2;
        if (al % 3 == 2) x = l.rect.x + l.rect.width - ts.x;
        if (al / 3 == 1) y = l.rect.y + (l.rect.height - ts.y) / 2;
        if (al / 3 == 2) y = l.rect.y + l.rect.height - ts.y;
        dl->AddText(font, size, ImVec2(x, y), ToImColor(l.style.color), labelText.c_str());
    }
    // House-ad placeholders where the facade shows a banner.
    if (const std::optional<Rect> area = ui.BannerArea()) {
        const ImVec2 a(area->x, area->y), b(area->x + area->width, area->y + area->height);
        // Sized by the screen, as the banner is (not by the player's UI scale).
        const float fit = std::min(static_cast<float>(w) / Canvas::kReferenceWidth,
                                   static_cast<float>(h) / Canvas::kReferenceHeight);
        dl->AddRectFilled(a, b, IM_COL32(30, 30, 60, 200), 8);
        dl->AddRect(a, b, IM_COL32(200, 200, 255, 255), 8, 0, 2);
        // The line fits inside the box, with a margin, at whatever size the box has, in its
        // middle.
        const char* line = "skyshift - play more!";
        const float pad = 12 * fit, room = b.x - a.x - 2 * pad;
        const float size = std::min(
            {33 * fit, room / std::max(1e-3f, LineWidth(line, 1, advance)), b.y - a.y - 2 * pad});
        const float lw = LineWidth(line, size, advance);
        dl->AddText(font, size, ImVec2((a.x + b.x - lw) / 2, (a.y + b.y - size) / 2),
                    IM_COL32(230, 230, 255, 255), line);
    }
}

}  // namespace skyshift::window
