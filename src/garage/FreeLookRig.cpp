/*
 * Moves a camera rig after its target and turns it by touch input. The turn is split in two: the
 * rig's own transform takes the look angle, the pivot above the camera takes the tilt. Awake must
 * find the pivot first, since Update turns it. Garage menus steer the view through one-shot flags
 * in Manager, which HandleRotationMovement clears as it uses them.
 */
#include "garage/FreeLookRig.h"

#include <limits>

#include "platform/core/Registry.h"
#include "platform/core/Runtime.h"
#include "platform/input/Input.h"
#include "platform/input/TouchControls.h"
#include "platform/render/Renderers.h"
#include "progress/Manager.h"

namespace skyshift {

SKY_REGISTER_COMPONENT(FreeLookRig);

void FreeLookRig::Awake() {
    Camera* cam = nullptr;
    // Takes the first child with a camera in its subtree. If there is none, pivot stays null and
    // the need call below reports it.
    for (auto& child : gameObject().children())
        if ((cam = child->GetComponentInChildren<Camera>())) break;
    camera = cam ? &cam->gameObject() : nullptr;
    pivot = cam ? cam->gameObject().parent() : nullptr;
    ApplyCursor();
    pivotEulers =
        pivot.need("the rig's pivot (the parent of its camera)")->transform().eulerAngles();
    pivotTargetRot = pivot->transform().localRotation();
    transformTargetRot = transform().localRotation();
}

void FreeLookRig::Start() {
    if (autoTargetPlayer)
        if (Object* player = runtime().FindWithTag("Player")) target = player;
}

void FreeLookRig::FixedUpdate() {
    FollowTarget(Time::deltaTime(), UpdateType::FixedUpdate);
}
void FreeLookRig::LateUpdate() {
    FollowTarget(Time::deltaTime(), UpdateType::LateUpdate);
}
void FreeLookRig::ManualUpdate() {
    FollowTarget(Time::deltaTime(), UpdateType::ManualUpdate);
}

void FreeLookRig::FollowTarget(float deltaTime, UpdateType step) {
    // Looks again when the target is gone or inactive, for instance after the player's object was
    // swapped. If no Player is found, the old target is kept.
    if (autoTargetPlayer && (!target || !target->activeInHierarchy()))
        if (Object* player = runtime().FindWithTag("Player")) target = player;
    if (updateType != step || !target) return;
    // Covers a share of the remaining distance: moveSpeed 5 and a 0.02 s step close 10 percent of
    // the gap, so the rig eases in.
    transform().SetPosition(
        math::Lerp(transform().position(), target->transform().position(), deltaTime * moveSpeed));
}

void FreeLookRig::Update() {
    HandleRotationMovement();
    const bool held = Input::GetMouseButton(0);
    // Acts only on the frame the button is released, taking the lock again in case it was lost.
    if (lockCursor && primaryWasHeld_ && !held) ApplyCursor();
    primaryWasHeld_ = held;
}

void FreeLookRig::HandleRotationMovement() {
    // Paused: neither turn nor use up a menu's request.
    if (Time::timeScale() < std::numeric_limits<float>::denorm_min()) return;
    const float x = TouchControls::GetAxis("Mouse X");
    const float y = TouchControls::GetAxis("Mouse Y");

    lookAngle += x * turnSpeed;
    Manager& m = Manager::Instance();
    // A preset replaces the angle just turned by input. With both flags set the tyre goes first
    // and the paint request waits for the next frame.
    if (m.fromTyre) {
        m.fromTyre = false;
        lookAngle = kTyreLook;
    } else if (m.fromPaint) {
        m.fromPaint = false;
        lookAngle = kPaintLook;
    }
    transformTargetRot = math::Euler({0, lookAngle, 0});

    if (verticalAutoReturn) {
        // Tilt follows the input directly and returns to 0 with it: with tiltMin 45, y = 0.5 gives
        // -22.5.
        tiltAngle = y > 0 ? math::Lerp(0, -tiltMin, y) : math::Lerp(0, tiltMax, -y);
    } else {
        tiltAngle -= y * turnSpeed;
        // tiltMin is a positive size: 45 allows tilting down to -45.
        tiltAngle = math::Clamp(tiltAngle, -tiltMin, tiltMax);
    }
    // The presets win over the limits.
    if (m.fromTyreRot) {
        // Without auto-return, the next frame clamps this angle again, so a preset holds only if
        // it lies within the limits.
        m.fromTyreRot = false;
        tiltAngle = kTyreTilt;
    } else if (m.fromPaintRot) {
        m.fromPaintRot = false;
        tiltAngle = kPaintTilt;
    }
    // Only the tilt changes; the pivot keeps the y and z angles read in Awake.
    pivotTargetRot = math::Euler({tiltAngle, pivotEulers.y, pivotEulers.z});

    Transform& p = pivot.need("the rig's pivot")->transform();
    if (turnSmoothing > 0) {
        // Share of the remaining turn made this frame: smoothing 10 at 0.02 s gives 0.2.
        const float k = turnSmoothing * Time::deltaTime();
        p.SetLocalRotation(math::Slerp(p.localRotation(), pivotTargetRot, k));
        transform().SetLocalRotation(
            math::Slerp(transform().localRotation(), transformTargetRot, k));
    } else {
        p.SetLocalRotation(pivotTargetRot);
        transform().SetLocalRotation(transformTargetRot);
    }
}

void FreeLookRig::ApplyCursor() {
    Cursor::SetLockState(lockCursor ? CursorLockMode::Locked : CursorLockMode::None);
    Cursor::SetVisible(!lockCursor);
}

// Frees the cursor whatever lockCursor says, so it is usable once the rig is off.
void FreeLookRig::OnDisable() {
    Cursor::SetLockState(CursorLockMode::None);
    Cursor::SetVisible(true);
}

}  // namespace skyshift
