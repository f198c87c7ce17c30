#pragma once
// The daily prize wheel: one spin per 24 hours of the trusted clock turns the wheel for a few
// seconds and lands on a coin prize chosen by the game's random source. The prize is paid when
// the spin starts, so leaving the scene mid-turn loses nothing.
//
// Geometry: prize i sits at +i * (360 / prizes) degrees around the wheel from the pointer at
// the top, so it is under the pointer when the wheel's z rotation is -i * (360 / prizes).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace sky {
class Runtime;
}

namespace skyshift {
using namespace sky;

// The scene the player came from, so that Back returns there (set by SpinWheel::OpenFrom).
struct SpinWheelOrigin {
    std::string scene;
};

class SpinWheel : public Component {
    SKY_COMPONENT(SpinWheel)
public:
    static constexpr const char* kSceneName = "SpinWheel";
    static constexpr std::int64_t kSecondsBetweenSpins = 24 * 60 * 60;

    Ref<Object> wheel;
    std::vector<int> prizes{50, 100, 150, 200, 250, 300, 500, 1000};
    float spinSeconds = 4.f;
    int turns = 5;  // whole turns before the wheel settles
    Ref<Button> spinButton;
    Ref<Text> timerText;  // "Spin now!" or the time left until the next spin
    Ref<Text> coinsText;
    Ref<Text> prizeText;
    std::string backScene = "MainMenu";  // when the scene was opened without an origin

    void fields(FieldVisitor& v) override {
        v.field("wheel", wheel);
        v.field("prizes", prizes);
        v.field("spinSeconds", spinSeconds);
        v.field("turns", turns);
        v.field("spinButton", spinButton);
        v.field("timerText", timerText);
        v.field("coinsText", coinsText);
        v.field("prizeText", prizeText);
        v.field("backScene", backScene);
        v.state("spinning", spinning);
        v.state("prizeIndex", prizeIndex);
        v.state("lastPrize", lastPrize);
    }

    // Remembers the active scene as the way back and loads the wheel's scene.
    static void OpenFrom(Runtime& rt);

    void Start() override;
    void Update() override;

    void Spin();
    void Back();
    void OnSpinEnd();

    bool spinningNow() const { return spinning; }
    int chosenPrize() const { return prizeIndex; }
    // Seconds until the next spin is allowed; 0 when it is allowed now.
    std::int64_t SecondsUntilNextSpin();
    // The prize under the pointer for a wheel turned to `zDegrees`.
    static int SegmentAt(float zDegrees, int segments);
    // "HH:MM:SS", hours past 24 included.
    static std::string FormatWait(std::int64_t seconds);

private:
    static std::int64_t NowSeconds(Runtime& rt);
    void RefreshDisplay();

    bool spinning = false;
    int prizeIndex = -1;
    int lastPrize = 0;
};

}  // namespace skyshift
