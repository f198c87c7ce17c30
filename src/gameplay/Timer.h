#pragma once
// The mission countdown: minutes and seconds in a text, counting down in frame time while the
// mission runs, a red-and-white blink with an alarm from ten seconds left, and the time-over
// outcome at zero.
#include <string>

#include "platform/core/Object.h"
#include "platform/ui/Text.h"

namespace skyshift {
using namespace sky;

class Timer : public Component {
    SKY_COMPONENT(Timer)
public:
    static constexpr float kWarningSeconds = 10.f;
    static constexpr float kBlinkSeconds = 0.5f;

    Ref<Text> timerText;
    float time = 0.f;   // seconds left
    bool once = false;  // the warning has been started
    std::string minutes;
    std::string seconds;

    void fields(FieldVisitor& v) override {
        v.field("timerText", timerText);
        v.field("time", time);
        v.state("once", once);
        v.state("minutes", minutes);
        v.state("seconds", seconds);
    }
    void Start() override;
    void Update() override;

    // The two halves of the warning blink; each asks for the other half a moment later.
    void Indicate();
    void White();

    // "m:ss" of the time left, rounded to whole seconds first (59.6 shows 1:00).
    static std::string Display(float secondsLeft, std::string* minutesOut = nullptr,
                               std::string* secondsOut = nullptr);

private:
    // The blink ends once the mission is lost, silencing the alarm; true when it ended.
    bool EndBlinkIfLost();
};

}  // namespace skyshift
