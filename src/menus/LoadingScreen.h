#pragma once
// The first scene of the build: a short loading screen that fills its bar and then opens the
// main menu.
#include <string>

#include "platform/core/Object.h"
#include "platform/ui/Image.h"

namespace skyshift {
using namespace sky;

class LoadingScreen : public Component {
    SKY_COMPONENT(LoadingScreen)
public:
    std::string nextScene = "MainMenu";
    float seconds = 2.f;
    Ref<Image> bar;  // optional: filled from 0 to 1 over `seconds`

    void fields(FieldVisitor& v) override {
        v.field("nextScene", nextScene);
        v.field("seconds", seconds);
        v.field("bar", bar);
        v.state("elapsed", elapsed);
    }
    void Start() override;
    void Update() override;
    void LoadNext();

private:
    float elapsed = 0.f;
};

}  // namespace skyshift
