#pragma once
// Types the mission's briefing into the briefing panel, one character at a time, with the
// typing sound.
#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Routine.h"
#include "platform/ui/Text.h"

namespace skyshift {
using namespace sky;

class TextReading : public Component {
    SKY_COMPONENT(TextReading)
public:
    static constexpr float kFirstDelay = 0.5f;
    static constexpr float kCharacterDelay = 0.07f;

    // One briefing per mission, index = mission number - 1. Written as the missions were
    // written; the numbers in them are read by nothing.
    std::vector<std::string> text{
        "City is under attack, Enemies are on the ground, Kill 2 of them in this mission to safe "
        "the city & proceed to next mission.",
        "A war has been started against us, In this mission, Fight against enemy cars and "
        "airwarrior fighter jets",
        "You have Advance weapons in flying Car,you can kill 6 enemies to pass the mission.",
        "All fighter jets and spy jets can be dangerous for the city, kill minimum 7 of them to "
        "complete your mission.",
        "City declared as danger zone, 8 enemies must be destroy in this mission .",
        "All Jets and Cars are in same team to destroy your beautiful city, destroy at least 10 "
        "enemies to move to next mission.",
        "Risk level is very high, focus on killing of 10 enemies for passing the mission.",
        "Your enemies are making strategies to kill you through difficult zone, find them from map "
        "and kill 12 of them.",
        "Danger level in the city is growing and growing, destroy 12 enemies and show your strenth "
        "& win.",
        "War is at the end-point & you can be in the winning team, Destroy powerful 12 enemies and "
        "be the hero of your city.",
    };
    Ref<Text> thisText;
    int n = 0;

    void fields(FieldVisitor& v) override {
        v.state("text", text);
        v.field("thisText", thisText);
        v.state("n", n);
    }
    void Start() override;

private:
    Routine Typing();
};

}  // namespace skyshift
