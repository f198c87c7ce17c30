/*
 * Lets the label run on a 1920 by 1080 screen, then checks the one label drawn; the text format is
 * checked apart from it, on fixed frame times.
 */
#include <gtest/gtest.h>

#include "platform/ui/Gui.h"
#include "support/Fixture.h"
#include "ui_effects/fpsDisplay.h"

namespace skyshift {
namespace {

class fpsDisplayTest : public sky::testing::Headless {};

TEST_F(fpsDisplayTest, LabelFillsTheTopOfA1080PixelScreen) {
    Screen::SetSize(1920, 1080);
    Create("Fps").AddComponent<fpsDisplay>();
    Advance(3.0);  // the smoothing settles on the 60 fps frame time
    auto& labels = Gui::Of(rt()).labels();
    // Stops the test here on a wrong count, since labels[0] is read next.
    ASSERT_EQ(labels.size(), 1u);
    const GuiLabel& l = labels[0];
    EXPECT_EQ(l.style.fontSize, 108);
    EXPECT_EQ(l.style.alignment, TextAnchor::UpperLeft);
    EXPECT_EQ(l.style.color, Color::White());
    EXPECT_EQ(l.rect.x, 0.f);
    EXPECT_EQ(l.rect.y, 0.f);
    EXPECT_EQ(l.rect.width, 1920.f);
    EXPECT_EQ(l.rect.height, 21.f);
    EXPECT_EQ(l.text, "16.7 ms (60 fps)");
}

TEST_F(fpsDisplayTest, FormatShowsOneDecimalOfMillisecondsAndWholeFrames) {
    EXPECT_EQ(fpsDisplay::Format(1.f / 60.f), "16.7 ms (60 fps)");
    EXPECT_EQ(fpsDisplay::Format(0.04f), "40.0 ms (25 fps)");
    // 1 / 0.0333 is 30.03, so the rate is shown rounded to 30.
    EXPECT_EQ(fpsDisplay::Format(0.0333f), "33.3 ms (30 fps)");
}

}  // namespace
}  // namespace skyshift
