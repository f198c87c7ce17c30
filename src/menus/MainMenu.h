#pragma once
// The main menu: Play to the garage, the exit confirmation panel that scales in and out, and the
// two store links. Every button logs its analytics event before it acts.
#include "platform/core/Object.h"

namespace skyshift {
using namespace sky;

class MainMenu : public Component {
    SKY_COMPONENT(MainMenu)
public:
    Ref<Object> exitPanel;

    void fields(FieldVisitor& v) override { v.field("exitPanel", exitPanel); }

    void Start() override;

    void Play();
    void Exit();
    void Yes();
    void No();
    void FalseExitPanel();
    void ShowAd();
    void RateUs();
    void MoreApps();
};

}  // namespace skyshift
