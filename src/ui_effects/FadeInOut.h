#pragma once
// A screen fade on request: the UI group on this object fades in over about a second, holds,
// then fades out. The fade-out steps by one frame's time every 0.06 s, so it is slower than the
// fade-in and its length follows the frame rate; that is the effect the scenes were tuned with.
#include "platform/core/Object.h"
#include "platform/core/Routine.h"
#include "platform/ui/Canvas.h"

namespace skyshift {
using namespace sky;

class FadeInOut : public Component {
    SKY_COMPONENT(FadeInOut)
public:
    void fields(FieldVisitor& v) override { v.state("img", img); }
    void Start() override;

    // Starts one run; a run already going keeps going beside the new one.
    void StartFading();

private:
    Routine Fade();
    Ref<CanvasGroup> img;
};

}  // namespace skyshift
