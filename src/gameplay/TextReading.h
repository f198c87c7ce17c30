#pragma once
// Types the mission's briefing into the briefing panel, one character at a time, with the
// typing sound.
#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Routine.h"
#include "platform/ui/Text.h"
#include "progress/Missions.h"

namespace skyshift {
using namespace sky;

class TextReading : public Component {
    SKY_COMPONENT(TextReading)
public:
    static constexpr float kFirstDelay = 0.5f;
    static constexpr float kCharacterDelay = 0.07f;

    // One briefing per mission, index = mission number - 1, from the missions table.
    std::vector<std::string> text = Missions::Briefings();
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
