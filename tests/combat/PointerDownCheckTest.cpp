// Press feedback on on-screen controls, and the slider that springs back to the middle.
#include <gtest/gtest.h>

#include <string>

#include "combat/PointerDownCheck.h"
#include "platform/ui/Image.h"
#include "platform/ui/UISystem.h"
#include "support/Fixture.h"

namespace skyshift {
namespace {

// Builds one on-screen control per case, then presses and releases it through the UI system,
// checking its scale, its pressing flag and its slider after each event. No frames are run in
// between, so the effects have to come straight from the pointer events.
class PointerDownCheckTest : public sky::testing::Headless {};

TEST_F(PointerDownCheckTest, ScaleFollowsPressStateAndTheSliderReturnsToTheMiddle) {
    struct Case {
        bool pressState;
        bool slider;
    };
    int n = 0;
    // All four combinations, because the two features are independent: pressState decides the
    // shrinking, and a slider returns to the middle with or without it.
    for (const Case& c :
         {Case{true, true}, Case{true, false}, Case{false, true}, Case{false, false}}) {
        SCOPED_TRACE(std::string("pressState ") + (c.pressState ? "on" : "off") +
                     (c.slider ? ", slider" : ""));
        std::string element = R"({"name":"Stick","components":[{"type":"RectTransform"},)";
        // Starts away from the middle, so a value of 0.5 after the release must have been written
        // by it.
        if (c.slider) element += R"({"type":"Slider","value":0.9},)";
        element += std::string(R"({"type":"PointerDownCheck","pressState":)") +
                   (c.pressState ? "true" : "false") + "}]}";
        LoadJson(
            R"({"objects":[{"name":"Canvas","components":[{"type":"Canvas"},{"type":"RectTransform"}],"children":[)" +
                element + "]}]}",
            "Case" + std::to_string(n++));
        Object& stick = Find("/Canvas/Stick");
        auto& check = Get<PointerDownCheck>("/Canvas/Stick");
        // The JSON does not name the slider, so the component finds it on its own object; without
        // one the reference stays null.
        EXPECT_EQ(check.slider.get() != nullptr, c.slider);

        auto& ui = UISystem::Of(rt());
        ui.SendDown(stick, {0, 0});
        // The flag follows the pointer even where pressState is off and the scale does not change.
        EXPECT_TRUE(check.pressing);
        EXPECT_EQ(stick.transform().localScale(),
                  c.pressState ? Vec3(0.9f, 0.9f, 1) : Vec3(1, 1, 1));
        ui.SendUp(stick, {0, 0});
        EXPECT_FALSE(check.pressing);
        EXPECT_EQ(stick.transform().localScale(), Vec3(1, 1, 1));
        if (c.slider) {
            EXPECT_EQ(stick.GetComponent<Slider>()->value(), 0.5f);
        }
    }
}

}  // namespace
}  // namespace skyshift
