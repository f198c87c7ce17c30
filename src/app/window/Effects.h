#pragma once
// What the window shows of the fight, on top of the scene: the crosshair where the current weapon
// aims, tracers and missile smoke, the lock bracket with the target's kind, a hit marker on each
// hit, an explosion at each death, and the player's own hits felt (a red flash at the edge toward
// the shooter, a shake, the health bar flashing, a low-health warning). It only watches the game
// (it is a host module seeing every frame, the ones a script steps included) and never changes
// it, so a run looks the same headless, in the window and in its replay.
#include <functional>
#include <glm/mat4x4.hpp>
#include <string>
#include <vector>

#include "platform/core/Runtime.h"
#include "platform/render/Renderers.h"

struct ImDrawList;
struct ImVec4;

namespace skyshift::window {

// Where the frame was drawn from: the eye and its axes (the window's own view, which may differ
// from the camera object's, as the flight chase view does).
struct ViewPose {
    sky::Vec3 eye{0, 0, 0}, forward{0, 0, 1}, right{1, 0, 0}, up{0, 1, 0};
};

class Effects : public sky::System {
public:
    explicit Effects(sky::Runtime& rt);
    ~Effects() override;

    void EndFrame() override;
    void SceneChanged() override;
    void ObjectDestroyed(sky::Object& o) override;

    // Sounds by catalogue name (the window's mixer); none without it.
    std::function<void(const std::string& clip, float volume)> play;
    // Reduced shake and flashes (the player's setting): no camera shake; the damage and explosion
    // flashes faint, the health bar lit steadily where a hit would blink it.
    bool reduced = false;

    // The 3D part, drawn after the solid scene (depth test on, no depth writes).
    using DrawFn = std::function<void(sky::Mesh, const glm::mat4& model, const sky::Color&)>;
    // `eye`: where the frame is drawn from (smoke there fades, so as not to blind the view).
    void Draw3D(const DrawFn& draw, const sky::Vec3& eye) const;
    // The 2D part, under the UI canvases: `viewProj` is the camera's of the frame just drawn.
    void Draw2D(ImDrawList* dl, const glm::mat4& viewProj, const ViewPose& view, float fovY, int w,
                int h) const;
    // A small turn of the view while a hit shakes the camera (identity otherwise).
    glm::mat4 Shake() const;

    // For tests and the inspector.
    int explosions() const { return static_cast<int>(explosions_.size()); }
    bool flashing() const { return flash_ > 0; }

private:
    struct Tracked {
        sky::Ref<sky::Object> object;
        const sky::Object* raw = nullptr;  // only compared: the handle reads empty once destroyed
        int hp = 0;
        sky::Vec3 position{0, 0, 0};
        sky::Vec3 velocity{0, 0, 0};  // from the last two frames that moved it
        float still = 0;              // seconds since it last moved
        float size = 2;
    };
    struct Shot {
        sky::Ref<sky::Object> object;
        sky::Vec3 from{0, 0, 0}, last{0, 0, 0}, forward{0, 0, 1};
        bool enemy = false, missile = false;
        float smokeDue = 0;
    };
    struct Puff {
        sky::Vec3 at;
        float age = 0, life = 1.6f;
    };
    struct Debris {
        sky::Vec3 from, velocity, spin;
        float size;
    };
    struct Explosion {
        sky::Vec3 at;
        float size = 2, age = 0;
        std::vector<Debris> debris;
    };

    sky::Object* Player() const;
    // Where each enemy is: a mark over the ones in view, an arrow at the screen's edge toward the
    // others; in the air, the lead mark where the guns must point to meet the nearest one ahead.
    // An arrow's label never overprints another's or the crosshair (its boxes, when it shows),
    // and none is drawn over the minimap.
    void DrawEnemies(ImDrawList* dl, const glm::mat4& viewProj, const ViewPose& view, float fovY,
                     float w, float h, const std::vector<ImVec4>& crosshair) const;
    // Whether the player's missiles home now; the active mission's zone where they do.
    static bool Homing(const sky::Object& me);
    // The active mission's battle area: where to point for it, how far off it is (0 inside).
    bool BattleArea(const sky::Object& me, sky::Vec3* aim, float* away) const;
    // The missiles' homing: on or off here, said under the crosshair.
    void DrawHoming(ImDrawList* dl, const sky::Object& me, float x, float y, float k) const;
    void Death(const sky::Vec3& at, float size);
    void PlayerHit(const std::vector<Shot>& gone);

    sky::Runtime& rt_;
    std::vector<Tracked> tracked_;
    std::vector<Shot> shots_;
    std::vector<Puff> puffs_;
    std::vector<Explosion> explosions_;
    unsigned seed_ = 1;
    float now_ = 0;
    float lastPlayerShot_ = -100;
    float marker_ = 0;  // hit marker left, seconds
    float flash_ = 0;   // damage flash left
    float shake_ = 0;
    sky::Vec3 hitFrom_{0, 0, 0};  // toward the shooter, world; zero: all round
    float lowBeep_ = 0;
    bool lowHealth_ = false;
};

}  // namespace skyshift::window
