#pragma once
// What the renderer draws: meshes with materials, sprites, cameras, lights, the sky.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/render/Assets.h"

namespace sky {

enum class Mesh : int { Box, Sphere, Cylinder, Capsule, Plane, Quad };

class MeshRenderer : public Component {
    SKY_COMPONENT(MeshRenderer)
public:
    Mesh mesh = Mesh::Box;
    std::shared_ptr<Material> sharedMaterial;
    bool castShadows = true;

    // The renderer's own material: a copy of the shared one, made on first use, so that
    // changing it leaves every other renderer alone.
    Material& material();
    bool hasOwnMaterial() const { return own_ != nullptr; }
    // What is drawn: the own copy if there is one, else the shared material (may be null).
    const Material* drawnMaterial() const { return own_ ? own_.get() : sharedMaterial.get(); }
    void SetSharedMaterial(std::shared_ptr<Material> m) {
        sharedMaterial = std::move(m);
        own_.reset();
    }

    void fields(FieldVisitor& v) override {
        v.field("mesh", mesh);
        v.field("sharedMaterial", sharedMaterial);
        v.field("castShadows", castShadows);
    }

private:
    std::shared_ptr<Material> own_;
};

// A model from a file under assets/models/ (glTF 2.0), drawn at the object: only the window loads
// it (the headless console builds no ModelRenderer at all). The model's materials that carry the
// name of a catalogue material are drawn with that material, so the garage's paint reaches them;
// its material "Paint" takes one of `tints` per object, when there are any. Parts are found by
// their node names (docs/scene-format.md lists the ones that move).
class ModelRenderer : public Component {
    SKY_COMPONENT(ModelRenderer)
public:
    std::string model;  // a file name inside assets/models/
    // The model stands for the primitive meshes under this object: those are not drawn (sprites
    // and particles still are).
    bool replaces = true;
    // Drawn at the object's own scale; false: at its position and turn alone, the model's size
    // (an object stretched for its collider keeps a model of the right shape).
    bool scaled = true;
    std::vector<Color> tints;
    void fields(FieldVisitor& v) override {
        v.field("model", model);
        v.field("replaces", replaces);
        v.field("scaled", scaled);
        v.field("tints", tints);
    }
};

class SpriteRenderer : public Component {
    SKY_COMPONENT(SpriteRenderer)
public:
    std::shared_ptr<Sprite> sprite;
    Color color = Color::White();
    Vec2 size{1, 1};  // world units
    void fields(FieldVisitor& v) override {
        v.field("sprite", sprite);
        v.field("color", color);
        v.field("size", size);
    }
};

class Camera : public Component {
    SKY_COMPONENT(Camera)
public:
    float fieldOfView = 60.f;
    float nearClip = 0.3f, farClip = 2000.f;
    int depth = 0;
    Color backgroundColor{0.45f, 0.6f, 0.8f, 1};
    void fields(FieldVisitor& v) override {
        v.field("fieldOfView", fieldOfView);
        v.field("nearClip", nearClip);
        v.field("farClip", farClip);
        v.field("depth", depth);
        v.field("backgroundColor", backgroundColor);
    }
    // The enabled camera on an active object with the highest depth.
    static Camera* Main(Runtime& rt);
};

enum class LightType : int { Directional, Point, Spot };

class Light : public Component {
    SKY_COMPONENT(Light)
public:
    LightType type = LightType::Directional;
    Color color = Color::White();
    float intensity = 1.f;
    float range = 10.f;
    void fields(FieldVisitor& v) override {
        v.field("lightType", type);  // "type" names the component in scene files
        v.field("color", color);
        v.field("intensity", intensity);
        v.field("range", range);
    }
};

// Per-scene render settings: the sky material (its "_Exposure" float flashes in lightning),
// ambient light, fog and rain.
class SceneSettings : public Component {
    SKY_COMPONENT(SceneSettings)
public:
    std::shared_ptr<Material> skybox;
    Color ambient{0.4f, 0.4f, 0.45f, 1};
    bool fog = false;
    Color fogColor{0.6f, 0.65f, 0.7f, 1};
    void fields(FieldVisitor& v) override {
        v.field("skybox", skybox);
        v.field("ambient", ambient);
        v.field("fog", fog);
        v.field("fogColor", fogColor);
    }
};

// The active scene's settings, for game code: RenderSettings::skybox().
class RenderSettings {
public:
    static Material* skybox();
    static SceneSettings* current();
};

// A particle emitter: the renderer draws its particles; the game plays and stops it.
class ParticleSystem : public Component {
    SKY_COMPONENT(ParticleSystem)
public:
    bool playOnAwake = true;
    float rate = 20.f;
    Color color = Color::White();
    float lifetime = 1.f;
    float speed = 2.f;
    // Weather (rain): particles are born in a box of the object's scale centred on the camera
    // that draws them and fall straight down; otherwise they start at the object and move along
    // its forward axis.
    bool aroundCamera = false;
    void Play() { playing_ = true; }
    void Stop() { playing_ = false; }
    bool isPlaying() const { return playing_ && isActiveAndEnabled(); }
    void Awake() override { playing_ = playOnAwake; }
    void fields(FieldVisitor& v) override {
        v.field("playOnAwake", playOnAwake);
        v.field("rate", rate);
        v.field("color", color);
        v.field("lifetime", lifetime);
        v.field("speed", speed);
        v.field("aroundCamera", aroundCamera);
        v.state("playing", playing_);
    }

private:
    bool playing_ = false;
};

}  // namespace sky
