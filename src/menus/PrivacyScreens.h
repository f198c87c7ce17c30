#pragma once
// The consent dialog and the privacy screen of the main menu. On the first launch
// ("AnalyticsConsent" not asked) the dialog comes up over the menu: what the usage statistics are
// and where they stay, "Allow", "Don't allow" and "Privacy". The privacy screen, reachable from the
// dialog and from the menu, tells what the game stores, where on this machine and how to delete
// each, and has the switch that changes the statistics choice at any time. Every button logs its
// analytics event before it acts.
#include <string>

#include "platform/core/Object.h"
#include "platform/ui/Catalogue.h"
#include "platform/ui/Text.h"

namespace skyshift {
using namespace sky;

class PrivacyScreens : public Component {
    SKY_COMPONENT(PrivacyScreens)
public:
    Ref<Object> consentPanel;
    Ref<Object> privacyPanel;
    Ref<Text> placesText;   // the privacy screen's list of what is kept where
    Ref<Text> switchLabel;  // the statistics switch's label

    void fields(FieldVisitor& v) override;

    void Start() override;

    void Allow();
    void DontAllow();
    void Privacy();
    void Back();
    void SwitchStatistics();

    // The privacy screen's text for this run's places.
    std::string PlacesText() const;
    static constexpr const char* kSwitchOn = SKY_TEXT("Usage statistics: On");
    static constexpr const char* kSwitchOff = SKY_TEXT("Usage statistics: Off");

private:
    void Answer(bool allowed);
    void ShowSwitch();
};

}  // namespace skyshift
