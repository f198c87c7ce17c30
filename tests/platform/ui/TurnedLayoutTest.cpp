// Elements turned about the screen normal: their corners, their children and what the pointer
// hits follow the turn.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "platform/core/Registry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Operations.h"
#include "platform/ui/UISystem.h"
#include "support/Fixture.h"

namespace sky {
namespace {

// Counts how often its operation runs. Registering Ping as an operation is what lets the scene's
// button name it as "TurnProbe.Ping".
class TurnProbe : public Component {
    SKY_COMPONENT(TurnProbe)
public:
    int pings = 0;
    void Ping() { ++pings; }
};
SKY_REGISTER_COMPONENT(TurnProbe);
SKY_OPERATION(TurnProbe, Ping);

// Panel: 400 x 200 around the canvas centre (760..1160, 440..640). Child: 100 x 40 around
// (1060, 590), its button bound to TurnProbe.Ping. Holder has no rectangle of its own; Inner (50 x
// 50) sits at the panel's centre under it. Fill stretches over the panel.
constexpr const char* kScene = R"({"objects":[
  {"name":"Canvas","components":[{"type":"Canvas"}],"children":[
    {"name":"Panel","components":[{"type":"RectTransform","size":[400,200]},{"type":"Image"},
                                   {"type":"Button"}],"children":[
      {"name":"Fill","components":[{"type":"RectTransform","size":[0,0],"stretch":true}]},
      {"name":"Child","position":[100,50,0],
       "components":[{"type":"RectTransform","size":[100,40]},{"type":"Image"},
                      {"type":"Button","onClick":[{"op":"TurnProbe.Ping"}]},{"type":"TurnProbe"}]},
      {"name":"Holder","children":[
        {"name":"Inner","components":[{"type":"RectTransform","size":[50,50]}]}]}]}]}]})";

using Corners = std::array<Vec2, 4>;

class TurnedLayoutTest : public testing::Headless {
public:
    void SetUp() override { Reload(); }
    // Each case in the tables starts from a fresh scene, so turns do not pile up. References to
    // components taken before a reload must not be used after it.
    void Reload() {
        LoadJson(kScene);
        Step();
    }
    // Degrees about z, counterclockwise as seen on the canvas with y up.
    void Turn(const char* path, float degrees) {
        Find(path).transform().SetLocalEulerAngles({0, 0, degrees});
    }
    RectTransform& Rt(const char* path) { return Get<RectTransform>(path); }
    UISystem& ui() { return UISystem::Of(rt()); }
    // Canvas points as the screen sees them (1920 x 1080, y down).
    static Vec2 Screen(Vec2 canvas) { return {canvas.x, 1080 - canvas.y}; }
};

// Compares corner by corner, so the order counts as well as the shape: a turned element's first
// corner is still its own lower left. The tolerance absorbs the rounding of sine and cosine.
void ExpectCorners(const Corners& got, const Corners& want) {
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(got[i].x, want[i].x, 1e-3) << "corner " << i;
        EXPECT_NEAR(got[i].y, want[i].y, 1e-3) << "corner " << i;
    }
}

TEST_F(TurnedLayoutTest, CornersFollowTheElementsAndItsParentsTurns) {
    // Half the diagonal of the 50 x 50 "Inner", about 35.36: at 45 degrees its corners lie
    // straight below, beside and above its centre.
    const float d = 25.f * std::sqrt(2.f);
    struct Case {
        const char* what;
        std::function<void(TurnedLayoutTest&)> setup;
        const char* path;
        // A quarter turn maps an offset (x, y) to (-y, x). The child's lower left is (-50, -20)
        // from its pivot at (1060, 590), so after 90 degrees it is at (20, -50), which is (1080,
        // 540).
        Corners corners;  // lower left, lower right, upper right, upper left of the element
    };
    const Case cases[] = {
        {"nothing turns",
         [](auto&) {},
         "/Canvas/Panel/Child",
         {{{1010, 570}, {1110, 570}, {1110, 610}, {1010, 610}}}},
        {"the element turns about its pivot",
         [](auto& t) { t.Turn("/Canvas/Panel/Child", 90); },
         "/Canvas/Panel/Child",
         {{{1080, 540}, {1080, 640}, {1040, 640}, {1040, 540}}}},
        {"a pivot at the lower left stays put",
         [](auto& t) {
             // With the pivot at the lower left that corner sits on the element's position, (1060,
             // 590), and the turn leaves it there.
             t.Rt("/Canvas/Panel/Child").SetPivot({0, 0});
             t.Turn("/Canvas/Panel/Child", 90);
         },
         "/Canvas/Panel/Child",
         {{{1060, 590}, {1060, 690}, {1020, 690}, {1020, 590}}}},
        {"a turned parent carries its child round its own pivot",
         [](auto& t) { t.Turn("/Canvas/Panel", 90); },
         "/Canvas/Panel/Child",
         {{{930, 590}, {930, 690}, {890, 690}, {890, 590}}}},
        {"turns add up down the tree",
         [](auto& t) {
             // The parent's turn carries the child's offset (100, 50) to (-50, 100), so its centre
             // is (910, 640). The opposite turn then sets the child level again, but does not
             // bring it back.
             t.Turn("/Canvas/Panel", 90);
             t.Turn("/Canvas/Panel/Child", -90);
         },
         "/Canvas/Panel/Child",
         {{{860, 620}, {960, 620}, {960, 660}, {860, 660}}}},
        {"a scaled, turned parent scales the offset and the size",
         [](auto& t) {
             t.Turn("/Canvas/Panel", 90);
             // The offset is doubled before it is turned: (200, 100) becomes (-100, 200), a centre
             // of (860, 740), and the child measures 200 x 80.
             t.Find("/Canvas/Panel").transform().SetLocalScale({2, 2, 1});
         },
         "/Canvas/Panel/Child",
         {{{900, 640}, {900, 840}, {820, 840}, {820, 640}}}},
        {"an object without a rectangle turns what is under it",
         [](auto& t) { t.Turn("/Canvas/Panel/Holder", 45); },
         "/Canvas/Panel/Holder/Inner",
         {{{960, 540 - d}, {960 + d, 540}, {960, 540 + d}, {960 - d, 540}}}},
        {"a stretched child covers its turned parent",
         [](auto& t) { t.Turn("/Canvas/Panel", -90); },
         "/Canvas/Panel/Fill",
         {{{860, 740}, {860, 340}, {1060, 340}, {1060, 740}}}},
        {"a turn about y alone leaves it flat",
         [](auto& t) {
             t.Find("/Canvas/Panel/Child").transform().SetLocalEulerAngles({0, 180, 0});
         },
         "/Canvas/Panel/Child",
         {{{1010, 570}, {1110, 570}, {1110, 610}, {1010, 610}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reload();
        c.setup(*this);
        // Read straight after the change without a step, so the corners must follow the transforms
        // at once.
        const RectTransform& r = Rt(c.path);
        ExpectCorners(r.canvasCorners(), c.corners);
        // The bounds are the box around the corners.
        Vec2 lo = c.corners[0], hi = c.corners[0];
        for (const Vec2& p : c.corners) lo = glm::min(lo, p), hi = glm::max(hi, p);
        const Rect b = r.canvasRect();
        EXPECT_NEAR(b.x, lo.x, 1e-3);
        EXPECT_NEAR(b.y, lo.y, 1e-3);
        EXPECT_NEAR(b.width, hi.x - lo.x, 1e-3);
        EXPECT_NEAR(b.height, hi.y - lo.y, 1e-3);
    }
}

// Exact comparisons on purpose: for an element without a turn the result must come from plain
// scaling and adding, with no trace of sine or cosine.
TEST_F(TurnedLayoutTest, AnElementWithNothingTurnedKeepsItsRectangleExactly) {
    // The window draws these as before, to the bit.
    Find("/Canvas/Panel").transform().SetLocalScale({1.5f, 0.5f, 1});
    const CanvasPlacement p = Rt("/Canvas/Panel/Child").placement();
    EXPECT_FALSE(p.turned());
    const Rect r = Rt("/Canvas/Panel/Child").canvasRect();
    // The parent's scale acts on the offset and on the half size: 100 * 1.5 = 150 and 50 * 1.5 =
    // 75. In y it is 50 * 0.5 = 25 and 20 * 0.5 = 10.
    EXPECT_EQ(r.x, 960 + 150 - 75);
    EXPECT_EQ(r.y, 540 + 25 - 10);
    EXPECT_EQ(r.width, 150);
    EXPECT_EQ(r.height, 20);
    // Without a turn, the step from the canvas into the element's own frame must hand the point
    // back unchanged.
    EXPECT_EQ(p.FromCanvas({1000.25f, 3.5f}), Vec2(1000.25f, 3.5f));
}

// At 90 degrees the panel spans x 860 to 1060 and y 340 to 740. The 45 degree case tells the true
// shape from its bounds: (765, 445) is (-195, -95) from the centre, about 205 along the panel's
// width and so past its half width of 200, though inside the box around it. "Fill" has no image
// and never takes the hit.
TEST_F(TurnedLayoutTest, ThePointerHitsTheTurnedRectangle) {
    struct Case {
        const char* what;
        std::function<void(TurnedLayoutTest&)> setup;
        Vec2 canvas;
        const char* hit;  // nullptr: nothing
    };
    const Case cases[] = {
        {"inside the panel only while unturned",
         [](auto& t) { t.Turn("/Canvas/Panel", 90); },
         {1100, 540},
         nullptr},
        {"past the unturned panel, inside the turned one",
         [](auto& t) { t.Turn("/Canvas/Panel", 90); },
         {960, 720},
         "/Canvas/Panel"},
        {"the child where its turned parent took it",
         [](auto& t) { t.Turn("/Canvas/Panel", 90); },
         {910, 680},
         "/Canvas/Panel/Child"},
        {"where the child was before its parent turned",
         [](auto& t) { t.Turn("/Canvas/Panel", 90); },
         {1050, 590},
         "/Canvas/Panel"},
        {"the unturned corner of a panel at 45 degrees",
         [](auto& t) { t.Turn("/Canvas/Panel", 45); },
         {765, 445},
         nullptr},
        {"the child turned upright, above where it lay",
         [](auto& t) { t.Turn("/Canvas/Panel/Child", 90); },
         {1060, 630},
         "/Canvas/Panel/Child"},
        {"the child turned upright, at its old right end",
         [](auto& t) { t.Turn("/Canvas/Panel/Child", 90); },
         {1100, 590},
         "/Canvas/Panel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reload();
        c.setup(*this);
        EXPECT_EQ(ui().HitTest(Screen(c.canvas)), c.hit ? &Find(c.hit) : nullptr);
    }
}

TEST_F(TurnedLayoutTest, ATurnedButtonIsPressedWhereItIsDrawn) {
    Turn("/Canvas/Panel", 90);
    // Stays valid because this test does not reload the scene.
    int& pings = Get<TurnProbe>("/Canvas/Panel/Child").pings;
    for (Vec2 p : {Vec2(1060, 590), Vec2(910, 680)}) {  // where it lay, where it is drawn
        ui().PointerDown(Screen(p));
        ui().PointerUp(Screen(p));
    }
    // Only the second press counts. The turned child covers x 890 to 930 and y 590 to 690, so the
    // first point misses it.
    EXPECT_EQ(pings, 1);
    // Press finds the button by its operation's name instead of by a point.
    EXPECT_TRUE(ui().Press("TurnProbe.Ping"));
    EXPECT_EQ(pings, 2);

    // A button squeezed to no width stays out of reach however it turns (its turned bounds
    // are not empty).
    Rt("/Canvas/Panel/Child").SetSize({0, 40});
    // On top of the panel's 90 degrees this makes 135, so the 40 high line lies aslant and its
    // bounds have a width although its area is zero.
    Turn("/Canvas/Panel/Child", 45);
    EXPECT_GT(Rt("/Canvas/Panel/Child").canvasRect().width, 0);
    EXPECT_FALSE(ui().Press("TurnProbe.Ping"));
    // The child's own centre: a line without width takes no hit and the panel behind it does.
    EXPECT_EQ(ui().HitTest(Screen({910, 640})), &Find("/Canvas/Panel"));
}

// SendDown hands the press to the given object whether or not the point lies on it, which allows
// the second press far to the side.
TEST_F(TurnedLayoutTest, ATurnedSliderTakesItsValueAlongItsOwnWidth) {
    Object& o = Create("Slider", &Find("/Canvas"));
    o.AddComponent<RectTransform>().SetSize({200, 20});
    auto& slider = o.AddComponent<Slider>();
    o.AddComponent<Image>();
    o.transform().SetLocalEulerAngles({0, 0, 90});  // its width now runs up the screen
    Step();
    // Turned upright, the slider runs from y 440 to 640, so y 590 is (590 - 440) / 200 = 0.75 of
    // its width.
    ui().SendDown(o, Screen({960, 590}));
    EXPECT_NEAR(slider.value(), 0.75f, 1e-4);
    // Only the distance along the slider's width counts: x 1200 is far outside it, but y 440 is
    // its start and gives 0.
    ui().SendDown(o, Screen({1200, 440}));  // far off to the side, at the bottom end
    EXPECT_NEAR(slider.value(), 0.f, 1e-4);
}

}  // namespace
}  // namespace sky
