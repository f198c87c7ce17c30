/*
 * Registers the render components and resolves what they need on demand: a mesh's private
 * material, the main camera and the scene's settings, the last two searched for again on each
 * call.
 */
#include "platform/render/Renderers.h"

#include "platform/core/Registry.h"
#include "platform/core/Runtime.h"

namespace sky {

SKY_REGISTER_COMPONENT(MeshRenderer);
SKY_REGISTER_COMPONENT(SpriteRenderer);
SKY_REGISTER_LOOK_COMPONENT(ModelRenderer);
SKY_REGISTER_COMPONENT(Camera);
SKY_REGISTER_COMPONENT(Light);
SKY_REGISTER_COMPONENT(SceneSettings);
SKY_REGISTER_COMPONENT(ParticleSystem);

Material& MeshRenderer::material() {
    if (!own_) {
        // With no shared material, the private one starts as a default-constructed Material.
        own_ = sharedMaterial ? sharedMaterial->Clone() : std::make_shared<Material>();
        own_->name =
            (sharedMaterial ? sharedMaterial->name : std::string("Default")) + " (Instance)";
    }
    return *own_;
}

Camera* Camera::Main(Runtime& rt) {
    Camera* best = nullptr;
    for (Camera* c : rt.FindObjectsOfType<Camera>())
        if (!best || c->depth > best->depth) best = c;
    return best;
}

SceneSettings* RenderSettings::current() {
    return Runtime::Current().FindObjectOfType<SceneSettings>(true);
}

Material* RenderSettings::skybox() {
    auto* s = current();
    return s ? s->skybox.get() : nullptr;
}

}  // namespace sky
