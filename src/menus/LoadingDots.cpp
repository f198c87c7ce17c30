/*
 * Cycles the dots with a counter that holds the next child to show, as Load keeps rescheduling
 * itself.
 */
#include "menus/LoadingDots.h"

#include "platform/core/Registry.h"
#include "platform/core/Runtime.h"

namespace skyshift {

void LoadingDots::Start() {
    counter = 1;
    Load();
}

void LoadingDots::Load() {
    // At 3 the later dots hide, leaving child 0 alone.
    if (counter == 3) {
        gameObject().GetChild(1).SetActive(false);
        gameObject().GetChild(2).SetActive(false);
        counter = 0;
    }
    gameObject().GetChild(counter).SetActive(true);
    ++counter;
    Invoke(
        kStep, [this] { Load(); }, "Load");
}

SKY_REGISTER_COMPONENT(LoadingDots);

}  // namespace skyshift
