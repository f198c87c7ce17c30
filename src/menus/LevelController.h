#pragma once
// Level selection: a level button per mission on a scrolling strip, locks over the levels not yet
// open, and after a choice a loading panel whose bar fills with time while the gameplay scene waits
// its fixed delay.
#include <vector>

#include "platform/core/Object.h"
#include "platform/ui/Image.h"

namespace skyshift {
using namespace sky;

class LevelController : public Component {
    SKY_COMPONENT(LevelController)
public:
    // Seconds between the press and the start of the gameplay load.
    static constexpr float kLoadDelay = 5.7f;
    // Fill of the loading bar per second.
    static constexpr float kFillRate = 0.225f;
    // Level buttons on one page of the strip.
    static constexpr int kLevelsPerPage = 5;

    std::vector<Ref<Object>> levelBtns;  // entry n - 1: the button of level n
    std::vector<Ref<Object>> locks;      // entry n - 1: the lock over level n
    Ref<Object> loading;
    Ref<Object> content;
    Ref<Image> inner;
    std::vector<Vec2> pos;  // strip x of each page (levels 1-5, 6-10, ...)

    void fields(FieldVisitor& v) override {
        v.field("levelBtns", levelBtns);
        v.field("locks", locks);
        v.field("loading", loading);
        v.field("content", content);
        v.field("inner", inner);
        v.field("pos", pos);
        v.state("pressed", pressed);
        v.state("isOk", isOk);
        v.state("filling", filling);
        v.state("counter", counter);
    }

    void Start() override;
    void Update() override;

    void OnClick(int n);
    void LoadGamePlay();
    void GotoMenu();
    void GotoSpinWheel();

private:
    bool pressed = false;
    bool isOk = false;
    float filling = 0.f;
    int counter = 0;
};

}  // namespace skyshift
