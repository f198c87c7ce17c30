#pragma once
// The star-rating panel: tapping a star fills the stars up to it; four or five stars offer the
// submit button, fewer a thank-you text.
#include <vector>

#include "platform/core/Object.h"

namespace skyshift {
using namespace sky;

class MainMenuScript : public Component {
    SKY_COMPONENT(MainMenuScript)
public:
    std::vector<Ref<Object>> EmptyStars;
    std::vector<Ref<Object>> FilledStars;
    Ref<Object> submitButton;
    Ref<Object> ThanksText;
    Ref<Object> MoreAppsPanel;
    Ref<Object> RateUsPanel;

    void fields(FieldVisitor& v) override {
        v.field("EmptyStars", EmptyStars);
        v.field("FilledStars", FilledStars);
        v.field("submitButton", submitButton);
        v.field("ThanksText", ThanksText);
        v.field("MoreAppsPanel", MoreAppsPanel);
        v.field("RateUsPanel", RateUsPanel);
    }

    void ActivateStars(int i);  // i: the tapped star, 0-based
    void OnSubmit();
    void OnReset();
};

}  // namespace skyshift
