#pragma once
// The garage's follow-and-orbit camera rig. The look controls turn the rig (look angle) and its
// pivot (tilt); the customization menus leave one-shot requests in Manager that snap both angles
// to the close-up the menu's tween flew to, so the rig carries on from that view.
#include "platform/core/Object.h"

namespace skyshift {
using namespace sky;

class FreeLookRig : public Component {
    SKY_COMPONENT(FreeLookRig)
public:
    enum class UpdateType : int { FixedUpdate = 0, LateUpdate = 1, ManualUpdate = 2 };

    // The garage presets, degrees.
    static constexpr float kTyreLook = 12.f;
    static constexpr float kPaintLook = -18.f;
    static constexpr float kTyreTilt = -15.f;
    static constexpr float kPaintTilt = 1.2f;

    Ref<Object> target;
    bool autoTargetPlayer = true;
    UpdateType updateType = UpdateType::FixedUpdate;
    Ref<Object> camera;
    Ref<Object> pivot;
    float moveSpeed = 1.f;
    float turnSpeed = 1.5f;
    float turnSmoothing = 0.f;
    float tiltMax = 75.f;
    float tiltMin = 45.f;
    bool lockCursor = false;
    bool verticalAutoReturn = false;
    float lookAngle = 0.f;
    float tiltAngle = 0.f;
    Vec3 pivotEulers{0, 0, 0};
    Quat pivotTargetRot{1, 0, 0, 0};
    Quat transformTargetRot{1, 0, 0, 0};

    void fields(FieldVisitor& v) override {
        v.field("target", target);
        v.field("autoTargetPlayer", autoTargetPlayer);
        v.field("updateType", updateType);
        v.state("camera", camera);
        v.state("pivot", pivot);
        v.field("moveSpeed", moveSpeed);
        v.field("turnSpeed", turnSpeed);
        v.field("turnSmoothing", turnSmoothing);
        v.field("tiltMax", tiltMax);
        v.field("tiltMin", tiltMin);
        v.field("lockCursor", lockCursor);
        v.field("verticalAutoReturn", verticalAutoReturn);
        v.field("lookAngle", lookAngle);
        v.field("tiltAngle", tiltAngle);
        v.state("pivotEulers", pivotEulers);
        v.state("pivotTargetRot", pivotTargetRot);
        v.state("transformTargetRot", transformTargetRot);
    }

    void Awake() override;
    void Start() override;
    void FixedUpdate() override;
    void Update() override;
    void LateUpdate() override;
    void OnDisable() override;

    void SetTarget(Object* newTarget) { target = newTarget; }
    // The follow step of the manual update mode.
    void ManualUpdate();

private:
    void FollowTarget(float deltaTime, UpdateType step);
    void HandleRotationMovement();
    void ApplyCursor();
    bool primaryWasHeld_ = false;
};

}  // namespace skyshift
