/*
 * Turns a fresh click or touch into damage. Update takes the screen point, ScreenRay makes a world
 * ray of it, and a physics raycast decides which object was hit. Each block makes this test for
 * itself and reacts only when the reported object is its own.
 */
#include "combat/Block.h"

#include <cmath>

#include "platform/core/Registry.h"
#include "platform/core/Runtime.h"
#include "platform/input/Input.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/render/Renderers.h"
#include "platform/ui/Gui.h"

namespace skyshift {

SKY_REGISTER_COMPONENT(Block);

namespace {
// The ray from the main camera through a screen point (pixels, origin upper left).
bool ScreenRay(Runtime& rt, Vec2 screen, Vec3* origin, Vec3* direction, float* range) {
    Camera* cam = Camera::Main(rt);
    if (!cam) return false;
    const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    // Focal length in pixels: with a height of 600 and a 90 degree field of view it is 300 /
    // tan(45) = 300, so a point on the top edge gets a local y of 1.
    const float f = (h / 2) / std::tan(glm::radians(cam->fieldOfView) / 2);
    const Vec3 local{(screen.x - w / 2) / f, (h / 2 - screen.y) / f, 1.f};
    const Transform& t = cam->transform();
    *origin = t.position();
    *direction = glm::normalize(t.rotation() * local);
    *range = cam->farClip;
    return true;
}
}  // namespace

void Block::Update() {
    Vec2 at;
    if (Input::GetMouseButtonDown(0)) {
        at = Input::mousePosition();
    } else if (Input::touchCount() > 0 && Input::GetTouch(0).phase == Touch::Began) {
        at = Input::GetTouch(0).position;
    } else {
        return;
    }
    Vec3 origin, dir;
    float range = 0;
    if (!ScreenRay(runtime(), at, &origin, &dir, &range)) return;
    RaycastHit hit;
    if (!PhysicsSystem::Of(runtime()).Raycast(origin, dir, range, &hit, QueryTriggers::Collide))
        return;
    // When the ray reports another object, a trigger included, this block takes no damage.
    if (hit.object.get() == &gameObject()) OnTapped();
}

void Block::OnTapped() {
    // A roll of 0 still goes through TakeDamage, so the popup appears without any loss of health.
    TakeDamage(runtime().random().Range(0, kMaxDamageExclusive));
}

}  // namespace skyshift
