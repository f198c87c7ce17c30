/*
 * A coroutine moves the group's alpha up to 1 and back to 0, changing it by the current frame's
 * time at each wake-up.
 */
#include "ui_effects/FadeInOut.h"

#include "platform/core/Registry.h"
#include "platform/core/Time.h"

namespace skyshift {

void FadeInOut::Start() {
    img = GetComponent<CanvasGroup>();
}

void FadeInOut::StartFading() {
    // Asked before its first frame (the group is taken at start): take it now.
    if (!img) img = GetComponent<CanvasGroup>();
    StartRoutine(Fade(), "StartFading");
}

Routine FadeInOut::Fade() {
    float i = 0;
    img.need("the CanvasGroup on the fade object")->alpha = 0;
    co_await WaitForSeconds{0.005f};
    while (true) {
        i += Time::deltaTime();
        if (i > 1) break;
        img->alpha = i;
        co_await WaitForSeconds{0.005f};
    }
    co_await WaitForSeconds{0.55f};
    // The rising loop breaks before writing a value above 1, so full alpha is set here, after the
    // hold.
    img->alpha = 1;
    i = 1;
    co_await WaitForSeconds{0.06f};
    while (true) {
        // At 60 fps each step takes off about 0.0167, so some 60 waits of 0.06 s make at least 3.6
        // s.
        i -= Time::deltaTime();
        if (i < 0) {
            img->alpha = 0;
            co_return;
        }
        img->alpha = i;
        co_await WaitForSeconds{0.06f};
    }
}

SKY_REGISTER_COMPONENT(FadeInOut);

}  // namespace skyshift
