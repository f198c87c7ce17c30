#pragma once
// Draws the active scene (OpenGL 3.3 core) from its main camera, then the UI canvases, the
// immediate-mode labels and the ad placeholders (through Dear ImGui's draw lists).
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "app/window/Quality.h"
#include "platform/core/Runtime.h"
#include "platform/render/Renderers.h"

namespace skyshift::window {

class Effects;

class Renderer {
public:
    Renderer();
    ~Renderer();
    bool Init(std::string* error);
    // OpenGL's name for the renderer (GL_RENDERER), once Init has run.
    const std::string& glRenderer() const { return glRenderer_; }
    // The 3D pass for a framebuffer of w x h pixels. `meanwhile` runs once in every call, after
    // the sun's depth map has gone to the rasteriser and before anything reads it: work that
    // draws nothing in the scene (laying out the interface) goes there, so that the renderer's
    // threads fill the map while it runs rather than the frame waiting for them.
    void DrawScene(sky::Runtime& rt, int w, int h, float dt,
                   const std::function<void()>& meanwhile = {});
    // Reduced flashes (the player's setting): the lightning brightens the sky only a little.
    bool reducedFlashes = false;
    // The 2D pass (call between ImGui::NewFrame and ImGui::Render). `mouse`: the pointer in
    // pixels when there is one over the window, for the button under it to light up.
    void DrawUi(sky::Runtime& rt, int w, int h, const sky::Vec2* mouse = nullptr);
    // The GL texture for a generated texture (made on first use).
    unsigned TextureFor(const sky::Texture* t);
    // The fight's effects and overlays, drawn with the scene (none: not drawn).
    void SetEffects(Effects* effects) { effects_ = effects; }
    // How much is drawn (shadows, fog, rain, draw distance).
    void SetQuality(const Quality& quality);

private:
    std::string glRenderer_;
    struct Gpu;
    std::unique_ptr<Gpu> gpu_;
    Effects* effects_ = nullptr;
};

}  // namespace skyshift::window
