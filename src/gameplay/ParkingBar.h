#pragma once
// A parking task: the bar fills while its object is active; when full the vehicle is frozen,
// the task is counted and, depending on the mission, the screen fades and the vehicle is
// hidden, or the mission is won.
#include "platform/core/Object.h"

namespace skyshift {
using namespace sky;

class ParkingBar : public Component {
    SKY_COMPONENT(ParkingBar)
public:
    static constexpr float kNextTaskDelay = 1.1f;
    static constexpr float kFinishSeconds = 6.f;

    float speed = 0.f;  // bar lengths per second
    float fill = 0.f;
    Ref<Object> inner;  // the fill graphic, scaled (fill, 1, 1)
    bool once = false;  // completed since it was last activated

    void fields(FieldVisitor& v) override {
        v.field("speed", speed);
        v.state("fill", fill);
        v.field("inner", inner);
        v.state("once", once);
    }
    void OnEnable() override;
    void Update() override;

    void StartFading();
    void CheckForNextTask();
    void CheckForComplete();
    void CallLevelComplete();

private:
    void SetInner(float x);
};

}  // namespace skyshift
