/*
 * Drives the UI's pointer handling in a headless runtime: small JSON scenes are loaded, presses,
 * drags and releases are given in screen pixels, and the callbacks that arrive are compared with
 * lists of strings. A probe component turns each callback into one string in a vector that the
 * fixture lends out through a global pointer for the length of a test. Hit testing is also checked
 * alone, after changes made between two looks and against a plain walk in reverse draw order. The
 * last tests cover value clamping, group alpha and the labels of the GUI pass, each with a local
 * fixture.
 */
#include <gtest/gtest.h>

#include "platform/core/Registry.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Gui.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UISystem.h"
#include "support/Fixture.h"

namespace sky {
namespace {

// Probes are created by the scene loader and cannot be handed the test's list, so they reach it
// through this pointer. It does not own the vector and is null outside a PointerRoutingTest.
std::vector<std::string>* gEvents = nullptr;

// Writes its label and the callback's name for every event it receives, such as "top down". The
// label comes from the scene JSON through fields(), so one component type can mark several objects
// and the list shows which of them was reached, and in what order.
class PointerProbe : public Component {
    SKY_COMPONENT(PointerProbe)
public:
    std::string label;
    void fields(FieldVisitor& v) override { v.field("label", label); }
    void OnPointerDown(const PointerEvent&) override { Note("down"); }
    void OnPointerUp(const PointerEvent&) override { Note("up"); }
    void OnPointerClick(const PointerEvent&) override { Note("click"); }
    void OnDrag(const PointerEvent& e) override {
        // The delta's floats are printed without a needless fraction: {300, 0} becomes "drag 300
        // 0", the form the expected strings rely on.
        Note(fmt::format("drag {} {}", e.delta.x, e.delta.y));
    }
    void Note(const std::string& s) {
        if (gEvents) gEvents->push_back(label + " " + s);
    }
};
SKY_REGISTER_COMPONENT(PointerProbe);

// Screen 1920 x 1080 is the canvas itself (y flipped). The panel covers the middle; inside it
// "Plain" takes hits but handles nothing, and "Top" is drawn after it over the same spot.
constexpr const char* kScene = R"({"objects":[
  {"name":"Canvas","components":[{"type":"Canvas"}],"children":[
    {"name":"Panel","components":[{"type":"RectTransform","size":[800,600]},{"type":"Image"},
                                   {"type":"PointerProbe","label":"panel"}],"children":[
      {"name":"Plain","components":[{"type":"RectTransform","size":[200,100]},{"type":"Image"}]},
      {"name":"Top","components":[{"type":"RectTransform","size":[200,100]},{"type":"Image"},
                                  {"type":"PointerProbe","label":"top"}]},
      {"name":"Right","position":[300,0,0],"components":[{"type":"RectTransform","size":[100,100]},{"type":"Image"},
                                  {"type":"PointerProbe","label":"right"}]}]}]},
  {"name":"Overlay","components":[{"type":"Canvas","sortingOrder":-1}],"children":[
    {"name":"Under","components":[{"type":"RectTransform","size":[1920,1080]},{"type":"Image"},
                                  {"type":"PointerProbe","label":"under"}]}]}]})";

// Loads kScene afresh for each test and records into its own list. The list is lent out before the
// scene loads, so nothing a probe reports from then on is lost.
class PointerRoutingTest : public testing::Headless {
protected:
    void SetUp() override {
        gEvents = &events;
        LoadJson(kScene);
        Step();
    }
    // The members of this class, events among them, are destroyed before the base fixture.
    // Clearing the pointer first keeps a probe that is still alive from writing into a vector that
    // is gone.
    void TearDown() override { gEvents = nullptr; }
    UISystem& ui() { return UISystem::Of(rt()); }
    void Tap(Vec2 p) {
        ui().PointerDown(p);
        ui().PointerUp(p);
    }
    // Points are screen pixels with y down. On the 1920 x 1080 screen the panel spans x 560 to
    // 1360 and y 240 to 840, while "Top" and "Plain" both span x 860 to 1060 and y 490 to 590.
    const Vec2 centre{960, 540};
    const Vec2 right{1260, 540};     // the middle of "Right"
    const Vec2 panelOnly{960, 340};  // inside the panel, above the small elements
    const Vec2 outside{100, 100};    // the lower canvas only
    std::vector<std::string> events;
};

TEST_F(PointerRoutingTest, APressGoesToTheTopmostElementUnderThePointer) {
    // "Plain" and "Top" have the same rectangle, so only the draw order decides: the later sibling
    // lies on top.
    EXPECT_EQ(ui().HitTest(centre), &Find("/Canvas/Panel/Top"));
    Tap(centre);
    EXPECT_EQ(events, (std::vector<std::string>{"top down", "top up", "top click"}));

    // The canvas with the higher sorting order is on top even though it comes first.
    events.clear();
    Tap(outside);
    EXPECT_EQ(events, (std::vector<std::string>{"under down", "under up", "under click"}));
}

TEST_F(PointerRoutingTest, AnElementThatHandlesNothingPassesTheEventToItsParent) {
    Find("/Canvas/Panel/Top").SetActive(false);
    // The hit and the receiver differ here. HitTest still names "Plain", which has an image but no
    // handler, and the events then climb to the probe on its parent.
    EXPECT_EQ(ui().HitTest(centre), &Find("/Canvas/Panel/Plain"));
    Tap(centre);
    EXPECT_EQ(events, (std::vector<std::string>{"panel down", "panel up", "panel click"}));
}

TEST_F(PointerRoutingTest, ElementsThatDoNotTakeHitsAreSkipped) {
    struct Case {
        const char* what;
        // Run on a freshly loaded scene, with no step before the press. In the first three cases
        // "Top" drops out, "Plain" is hit instead and hands the press to the panel; in the last
        // the whole canvas is gone and the lower one answers.
        std::function<void(PointerRoutingTest&)> change;
        const char* expected;
    };
    const Case cases[] = {
        {"image not a raycast target",
         [](PointerRoutingTest& t) { t.Get<Image>("/Canvas/Panel/Top").raycastTarget = false; },
         "panel down"},
        {"image disabled",
         [](PointerRoutingTest& t) { t.Get<Image>("/Canvas/Panel/Top").SetEnabled(false); },
         "panel down"},
        {"group lets rays through",
         [](PointerRoutingTest& t) {
             t.Find("/Canvas/Panel/Top").AddComponent<CanvasGroup>().blocksRaycasts = false;
         },
         "panel down"},
        {"canvas inactive", [](PointerRoutingTest& t) { t.Find("/Canvas").SetActive(false); },
         "under down"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        events.clear();
        LoadJson(kScene, c.what);
        Step();
        c.change(*this);
        ui().PointerDown(centre);
        // Ends the press so that the next case starts with nothing held. What the release itself
        // reports does not matter, since only the first event is compared.
        ui().PointerUp({0, 0});
        // An assertion, not an expectation: front() on an empty vector is undefined.
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.front(), c.expected);
    }
}

TEST_F(PointerRoutingTest, DragsGoToThePressedElementAndAClickNeedsTheReleaseOverIt) {
    ui().PointerDown(centre);
    ui().Drag(right, {300, 0});  // over another element now: still the pressed one
    ui().PointerUp(right);       // released elsewhere: no click
    EXPECT_EQ(events, (std::vector<std::string>{"top down", "top drag 300 0", "top up"}));

    events.clear();
    ui().PointerDown(centre);
    ui().Drag(right, {300, 0});
    // The click depends on where the release happens, not on the path taken: leaving the element
    // and coming back still counts.
    ui().Drag(centre, {-300, 0});
    ui().PointerUp(centre);  // back over it
    EXPECT_EQ(events, (std::vector<std::string>{"top down", "top drag 300 0", "top drag -300 0",
                                                "top up", "top click"}));

    // Nothing pressed: a drag or a release reaches no one.
    events.clear();
    ui().Drag(centre, {5, 5});
    ui().PointerUp(centre);
    EXPECT_TRUE(events.empty());
}

TEST_F(PointerRoutingTest, AnElementDestroyedWhilePressedGetsNothingMore) {
    ui().PointerDown(centre);
    rt().Destroy(Find("/Canvas/Panel/Top"));
    // Lets the destruction finish before the pointer moves again. "Plain" and the panel now lie
    // under the pointer, yet the held press does not pass to them: no further event is recorded
    // and the release returns null.
    Step();
    ui().Drag(centre, {1, 0});
    EXPECT_EQ(ui().PointerUp(centre), nullptr);
    EXPECT_EQ(events, (std::vector<std::string>{"top down"}));
}

TEST_F(PointerRoutingTest, ScaledAndMovedElementsAreHitWhereTheyAreDrawn) {
    // Position and scale are the object's local transform, so tweens move what the pointer hits.
    Find("/Canvas/Panel/Right")
        .transform()
        .SetLocalScale({2, 2, 1});  // 200 x 200 around (1260, 540)
    // Unscaled, "Right" ends at x 1310, so 1350 is inside only if the scale counts; scaled it
    // spans 1160 to 1360.
    EXPECT_EQ(ui().HitTest({1350, 540}), &Find("/Canvas/Panel/Right"));
    // A scale of zero leaves no area to hit, so even the element's own centre falls through to the
    // panel behind it.
    Find("/Canvas/Panel/Right").transform().SetLocalScale({0, 0, 1});
    EXPECT_EQ(ui().HitTest(right), &Find("/Canvas/Panel"));

    // A wider screen keeps the canvas at its height, centred.
    ui().screenSize = {2560, 1080};
    // The canvas stays 1920 wide at this height, which leaves (2560 - 1920) / 2 = 320 pixels on
    // each side and moves its centre to x 1280.
    EXPECT_EQ(ui().HitTest({960 + 320, 540}), &Find("/Canvas/Panel/Top"));
    // Half the size in both directions: screen point (480, 270) is canvas point (960, 540), the
    // middle of "Top".
    ui().screenSize = {960, 540};
    EXPECT_EQ(ui().HitTest({480, 270}), &Find("/Canvas/Panel/Top"));
}

// The layout is kept between presses; every change that moves, shows or hides an element
// reaches the next press, in the same frame, without a step in between.
TEST_F(PointerRoutingTest, APressSeesEveryChangeMadeSinceTheLastOne) {
    using T = PointerRoutingTest;
    struct Case {
        const char* what;
        // May be null. It sets up what the change needs, such as a group or a mask, so that the
        // first look already sees it and only the change itself is left to be noticed.
        std::function<void(T&)> prepare;  // before the first press
        std::function<void(T&)> change;   // between the two
        Vec2 at;
        const char* hit;  // "" for nothing
    };
    auto tf = [](T& t, const char* path) -> Transform& { return t.Find(path).transform(); };
    auto rect = [](T& t, const char* path) -> RectTransform& { return t.Get<RectTransform>(path); };
    const Case cases[] = {
        {"moved by its transform", nullptr,
         [&](T& t) {
             // Local positions have y up. The element's centre goes to canvas (960, 740), which is
             // screen y 1080 - 740 = 340, exactly panelOnly.
             tf(t, "/Canvas/Panel/Right").SetLocalPosition({0, 200, 0});
         },
         panelOnly, "/Canvas/Panel/Right"},
        {"its parent moved", nullptr,
         [&](T& t) {
             // The panel now spans x -240 to 560 and its children go with it, so nothing of the
             // upper canvas is left at x 960.
             tf(t, "/Canvas/Panel").SetLocalPosition({-800, 0, 0});
         },
         centre, "/Overlay/Under"},
        {"scaled", nullptr,
         [&](T& t) {
             // Five times 100 is a height of 500, from canvas y 290 to 790, which takes in
             // panelOnly at canvas y 740.
             tf(t, "/Canvas/Panel/Top").SetLocalScale({1, 5, 1});
         },
         panelOnly, "/Canvas/Panel/Top"},
        {"resized", nullptr,
         [&](T& t) {
             rect(t, "/Canvas/Panel/Top").SetSize({200, 500});
         },
         panelOnly, "/Canvas/Panel/Top"},
        {"anchored elsewhere", nullptr,
         [&](T& t) {
             // The anchor is a fraction of the parent's rectangle: the panel's lower edge is at
             // canvas y 240 and 500/600 of its height adds 500, which gives 740.
             rect(t, "/Canvas/Panel/Top").SetAnchor({0.5f, 500.f / 600});
         },
         panelOnly, "/Canvas/Panel/Top"},
        {"stretched over its parent", nullptr,
         [&](T& t) {
             // With stretch on, a size of zero means the parent's own extent, so the old 100 x 100
             // must be cleared as well.
             rect(t, "/Canvas/Panel/Right").SetSize({0, 0});
             rect(t, "/Canvas/Panel/Right").SetStretch(true);
         },
         panelOnly, "/Canvas/Panel/Right"},
        {"turned", nullptr,
         [&](T& t) {
             tf(t, "/Canvas/Panel/Top").SetLocalScale({5, 1, 1});  // 1000 x 100
             // Turned upright the 1000 x 100 bar is 100 wide and 1000 tall, x 910 to 1010, and
             // reaches panelOnly. Neither the scale nor the turn would do so alone.
             tf(t, "/Canvas/Panel/Top").SetLocalEulerAngles({0, 0, 90});
         },
         panelOnly, "/Canvas/Panel/Top"},
        {"deactivated", nullptr, [](T& t) { t.Find("/Canvas/Panel/Top").SetActive(false); }, centre,
         "/Canvas/Panel/Plain"},
        {"destroyed, before the end of the frame", nullptr,
         [](T& t) { t.rt().Destroy(t.Find("/Canvas/Panel/Top")); }, centre, "/Canvas/Panel/Plain"},
        {"its image disabled", nullptr,
         [](T& t) { t.Get<Image>("/Canvas/Panel/Top").SetEnabled(false); }, centre,
         "/Canvas/Panel/Plain"},
        {"no longer a raycast target", nullptr,
         [](T& t) { t.Get<Image>("/Canvas/Panel/Top").raycastTarget = false; }, centre,
         "/Canvas/Panel/Plain"},
        {"its group lets rays through",
         [](T& t) { t.Find("/Canvas/Panel").AddComponent<CanvasGroup>(); },
         [](T& t) { t.Get<CanvasGroup>("/Canvas/Panel").blocksRaycasts = false; }, centre,
         "/Overlay/Under"},
        {"created over it", nullptr,
         [](T& t) {
             // A new child comes last among its siblings and is drawn over them. It needs both a
             // rectangle and an image before it can take the hit.
             Object& o = t.Create("Cover", &t.Find("/Canvas/Panel"));
             o.AddComponent<RectTransform>().SetSize({800, 600});
             o.AddComponent<Image>();
         },
         panelOnly, "/Canvas/Panel/Cover"},
        {"moved to a canvas drawn below", nullptr,
         [](T& t) { t.Find("/Canvas/Panel/Right").SetParent(&t.Find("/Overlay"), false); }, right,
         "/Canvas/Panel"},
        {"the other canvas sorted on top", nullptr,
         [](T& t) { t.Get<Canvas>("/Overlay").sortingOrder = 1; }, centre, "/Overlay/Under"},
        {"a wider screen",
         nullptr,
         [](T& t) {
             // Twice the width at the same height puts 960 empty pixels on each side, so the
             // canvas centre is now at x 1920.
             UISystem::Of(t.rt()).screenSize = {3840, 1080};
         },
         {1920, 540},
         "/Canvas/Panel/Top"},
        {"touch controls hidden",
         [](T& t) { t.Find("/Canvas/Panel/Top").AddComponent<TouchOnly>(); },
         [](T& t) { UISystem::Of(t.rt()).touchInUse = false; }, centre, "/Canvas/Panel/Plain"},
        {"its mask turned off",
         [&](T& t) {
             t.Find("/Canvas/Panel").AddComponent<RectMask>();
             // "Right" spans x 1310 to 1410 while the mask ends with the panel at 1360. The point
             // at 1390 is therefore cut off until the mask is disabled.
             tf(t, "/Canvas/Panel/Right").SetLocalPosition({400, 0, 0});  // half outside
         },
         [](T& t) { t.Get<RectMask>("/Canvas/Panel").SetEnabled(false); },
         {1390, 540},
         "/Canvas/Panel/Right"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LoadJson(kScene, c.what);
        if (c.prepare) c.prepare(*this);
        Step();
        // Some cases alter these two settings, which belong to the UI system and not to the scene,
        // so they are set again before each first look.
        ui().screenSize = {1920, 1080};
        ui().touchInUse = true;
        // The result is ignored. Without this look there would be no kept layout for the change to
        // make stale, and the case would prove nothing.
        ui().HitTest(c.at);  // lays the UI out
        c.change(*this);
        Object* hit = ui().HitTest(c.at);
        // A null hit reads as an empty path, so a case can expect nothing with "".
        EXPECT_EQ(hit ? hit->path() : "", c.hit);
    }
}

// The press looks only at the elements near the pointer; it must find what a walk of every
// element from the top finds, also for turned, scaled and clipped elements and on their edges.
TEST_F(PointerRoutingTest, APressFindsWhatAWalkOfEveryElementFinds) {
    std::string items;
    for (int i = 0; i < 60; ++i) {
        if (i) items += ",";
        // The remainders spread the elements without random numbers, so a failure repeats. For i =
        // 1: position (-563, -329), turned 23 degrees, scaled 1.5 in x, size 53 x 59. Doubled
        // braces are literal ones in the format string.
        items += fmt::format(
            R"({{"name":"E{}","position":[{},{},0],"rotation":[0,0,{}],"scale":[{},1,1],)"
            R"("components":[{{"type":"RectTransform","size":[{},{}]}},{{"type":"Image"}}]}})",
            i, (i * 137) % 1400 - 700, (i * 71) % 800 - 400, (i * 23) % 90, 1 + (i % 3) * 0.5,
            40 + (i * 13) % 160, 30 + (i * 29) % 120);
    }
    LoadJson(fmt::format(R"({{"objects":[
      {{"name":"Canvas","components":[{{"type":"Canvas"}}],"children":[
        {{"name":"Strip","rotation":[0,0,10],"components":[{{"type":"RectTransform","size":[1200,700]}},
          {{"type":"RectMask"}}],"children":[{}]}}]}}]}})",
                         items),
             "Many");
    Step();
    // The slow reference answer: the last drawn element that has an image, is not clipped away at
    // the point and contains it. It checks no groups, disabled images or raycast flags, so it is
    // valid only for scenes like this one that use none.
    auto walk = [&](Vec2 screen) -> Object* {
        const Vec2 p = ui().ScreenToCanvas(screen);
        const auto order = ui().DrawOrder();
        for (auto it = order.rbegin(); it != order.rend(); ++it) {
            auto* img = (*it)->GetComponent<Image>();
            if (!img) continue;
            // ClipRect returns false when nothing clips the element, and the rectangle then plays
            // no part.
            if (Rect clip; UISystem::ClipRect(**it, &clip) && !clip.Contains(p)) continue;
            if ((*it)->GetComponent<RectTransform>()->ContainsCanvasPoint(p)) return *it;
        }
        return nullptr;
    };
    int hits = 0;
    // The grid begins and ends 10 pixels or less beyond the screen, so points off its edges are
    // compared too. Steps of 7.5 are exact in a float and do not drift.
    for (float y = -10; y <= 1090; y += 7.5f)
        for (float x = -10; x <= 1930; x += 7.5f) {
            Object* expected = walk({x, y});
            hits += expected != nullptr;
            ASSERT_EQ(ui().HitTest({x, y}), expected) << x << ", " << y;
        }
    // Guards against a hollow success: if nothing were laid out, both sides would return null at
    // every point and agree.
    EXPECT_GT(hits, 1000);
    // On the corners of every element, where rounding decides.
    for (Object* o : ui().DrawOrder())
        for (Vec2 c : o->GetComponent<RectTransform>()->canvasCorners()) {
            // The corner goes to screen space and back to canvas space inside both searches, so
            // both see the same rounded point. Which element wins is left open; they only have to
            // agree.
            const Vec2 s = ui().CanvasToScreen(c);
            ASSERT_EQ(ui().HitTest(s), walk(s)) << o->path();
        }
}

// Inputs below zero give 0, those above one give 1, and NaN gives 0, which a plain pair of
// comparisons could let through. Exact comparison is fine because values in range come back
// unchanged.
TEST(UiValues, FillAmountAndSliderValueStayWithinZeroToOne) {
    testing::HeadlessFixture f;
    auto& o = f.Create("Bar");
    auto& img = o.AddComponent<Image>();
    auto& slider = o.AddComponent<Slider>();
    const std::pair<float, float> cases[] = {
        {0.25f, 0.25f}, {-0.5f, 0.f}, {1.f, 1.f}, {4.44f, 1.f}, {std::nanf(""), 0.f}};
    for (auto [in, out] : cases) {
        img.SetFillAmount(in);
        slider.SetValue(in);
        EXPECT_EQ(img.fillAmount(), out) << in;
        EXPECT_EQ(slider.value(), out) << in;
    }
    // A scene may write any number; what reads back is still a fraction.
    f.rt().AddSceneText(
        "S", R"({"objects":[{"name":"I","components":[{"type":"Image","fillAmount":3}]}]})");
    ASSERT_TRUE(f.rt().LoadSceneNow("S"));
    EXPECT_EQ(f.Get<Image>("/I").fillAmount(), 1.f);
}

// B has no group of its own and takes A's 0.5; C multiplies its own 0.5 by that and gets 0.25.
TEST(UiValues, GroupAlphaMultipliesDownTheTree) {
    testing::HeadlessFixture f;
    auto& a = f.Create("A");
    auto& b = f.Create("B", &a);
    auto& c = f.Create("C", &b);
    a.AddComponent<CanvasGroup>().alpha = 0.5f;
    c.AddComponent<CanvasGroup>().alpha = 0.5f;
    EXPECT_FLOAT_EQ(UISystem::GroupAlpha(b), 0.5f);
    EXPECT_FLOAT_EQ(UISystem::GroupAlpha(c), 0.25f);
}

// Draws one label per OnGUI call, with the screen width in its text, so the test can check the
// content and the style together.
class GuiProbe : public Component {
    SKY_COMPONENT(GuiProbe)
public:
    void OnGUI() override {
        Gui::Label({10, 20, 300, 40}, "fps " + std::to_string(Screen::width()),
                   GuiStyle{TextAnchor::UpperRight, 30, Color::Red()});
    }
};
SKY_REGISTER_COMPONENT(GuiProbe);

TEST(GuiPass, LabelsOfTheLastFrameAreReadableUntilTheNextOne) {
    testing::HeadlessFixture f;
    auto& o = f.Create("Hud");
    o.AddComponent<GuiProbe>();
    f.Step();
    auto& gui = Gui::Of(f.rt());
    ASSERT_EQ(gui.labels().size(), 1u);
    EXPECT_EQ(gui.labels()[0].text, "fps 1920");
    EXPECT_EQ(gui.labels()[0].style.fontSize, 30);
    EXPECT_EQ(gui.labels()[0].style.alignment, TextAnchor::UpperRight);
    // Three more frames draw three more labels; a list that was never emptied would hold four by
    // now.
    f.Step(3);
    EXPECT_EQ(gui.labels().size(), 1u);  // one frame's worth, not an accumulation
    // An inactive object gets no OnGUI, and the next frame must still drop the old label although
    // nothing replaces it.
    o.SetActive(false);
    f.Step();
    EXPECT_TRUE(gui.labels().empty());
}

}  // namespace
}  // namespace sky
