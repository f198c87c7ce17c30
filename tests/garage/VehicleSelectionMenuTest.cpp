/*
 * Drives the garage screen's button handlers and checks what they leave in the preferences, on
 * materials and on scene objects. A test writes the preferences it depends on, opens the garage
 * through the fixture, then calls handlers on the returned VehicleSelection or presses them by
 * name through UISystem. Browsing sets the shown car, and customizing or selecting then acts on
 * that car. Tweens and delayed calls need Advance before their results can be read.
 */
#include <gtest/gtest.h>

#include "GarageFixture.h"
#include "garage/FreeLookRig.h"
#include "garage/VehicleSelection.h"
#include "platform/ui/UISystem.h"
#include "progress/Manager.h"

namespace skyshift {
namespace {

std::string Text3(const Vec3& v) {
    return std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z);
}
// Compares the distance between the two points, so 0.002 is the limit for all three axes together.
// A failing check evaluates both arguments again for the text, so they must have no side effects.
// Angles are compared as plain numbers: 350 and -10 count as different.
#define EXPECT_VEC(a, b) EXPECT_LT(glm::length((a) - (b)), 2e-3f) << Text3(a) << " vs " << Text3(b)

class VehicleSelectionMenuTest : public testing::GarageFixture {
protected:
    Vec3 LocalPos(const std::string& p) { return Find(p).transform().localPosition(); }
    // One string holds all four flags, so a flag left set by another menu fails the comparison
    // too. "Pp--" means both paint flags are set and both tyre flags are clear.
    std::string Flags() {
        Manager& m = Manager::Instance();
        return std::string(m.fromPaint ? "P" : "-") + (m.fromPaintRot ? "p" : "-") +
               (m.fromTyre ? "T" : "-") + (m.fromTyreRot ? "t" : "-");
    }
    bool RigEnabled() { return Get<FreeLookRig>("/CameraRoot/Rig").enabled(); }
};

TEST_F(VehicleSelectionMenuTest, EachMenuSetsItsFlagsSlidesThePanelsAndFliesTheCamera) {
    struct Case {
        // A pointer to the handler lets one loop run the same checks for all three menus; it is
        // called as (g.*c.button)().
        void (VehicleSelection::*button)();
        const char* flags;
        float paintY, tyresY, stickersY;
        bool worldRig;
        Vec3 rigAngles, pivotAngles;
    };
    // Height 682 is the hidden place of a panel, and 245 or 252 the shown one. The stickers row
    // expects the paint flags and the paint camera, so just its panel heights tell it from the
    // paint row.
    const Case cases[] = {
        {&VehicleSelection::PaintButton, "Pp--", 245, 682, 682, false, {10, 20, 0}, {15, 0, 0}},
        {&VehicleSelection::TyresButton, "--Tt", 682, 252, 682, true, {5, 40, 0}, {350, 0, 0}},
        {&VehicleSelection::StickersButton, "Pp--", 682, 682, 252, false, {10, 20, 0}, {15, 0, 0}},
    };
    for (const Case& c : cases) {
        // Paint and stickers share the flags "Pp--"; the sticker height, 682 or 252, tells their
        // traces apart.
        SCOPED_TRACE(c.flags + std::to_string(c.stickersY));
        VehicleSelection& g = OpenGarage();
        // Start the panels away from their targets so every tween shows.
        for (const char* p : {"/Canvas/Paint", "/Canvas/Tyres", "/Canvas/Stickers"})
            Find(p).transform().SetLocalPosition({LocalPos(p).x, 400, 0});
        (g.*c.button)();
        // Read before any time passes: the press itself must switch the rig off and set the flags,
        // not the end of a tween.
        EXPECT_FALSE(RigEnabled());
        EXPECT_EQ(Flags(), c.flags);
        Advance(0.3);
        // The hidden panels arrive after 0.3 s; the shown one takes 0.5 s.
        for (auto [path, y] : {std::pair{"/Canvas/Paint", c.paintY},
                               {"/Canvas/Tyres", c.tyresY},
                               {"/Canvas/Stickers", c.stickersY}})
            if (y == 682)
                EXPECT_NEAR(LocalPos(path).y, 682, 1e-3) << path;
            else
                EXPECT_LT(LocalPos(path).y, 400) << path;
        // Brings the total to 1.6 s, when panels and camera must both have arrived. The panels
        // keep their x of 10, 20 and 30, so the slide may change the height alone.
        Advance(1.3);
        EXPECT_VEC(LocalPos("/Canvas/Paint"), Vec3(10, c.paintY, 0));
        EXPECT_VEC(LocalPos("/Canvas/Tyres"), Vec3(20, c.tyresY, 0));
        EXPECT_VEC(LocalPos("/Canvas/Stickers"), Vec3(30, c.stickersY, 0));
        Transform& rig = Find("/CameraRoot/Rig").transform();
        // The rig's parent is moved and turned, which tells a world tween from a local one.
        if (c.worldRig) {
            EXPECT_VEC(rig.position(), Vec3(1, 2, 3));
            EXPECT_VEC(rig.eulerAngles(), c.rigAngles);
        } else {
            EXPECT_VEC(rig.localPosition(), Vec3(1, 2, 3));
            EXPECT_VEC(rig.localEulerAngles(), c.rigAngles);
        }
        Transform& pivot = Find("/CameraRoot/Rig/Pivot").transform();
        EXPECT_VEC(pivot.localPosition(), Vec3(0, 0.5f, -4));
        EXPECT_VEC(pivot.localEulerAngles(), c.pivotAngles);
        // The manager outlives the reopened garage. Without this reset the next row would start
        // with the flags of the last one, and a handler that set nothing could still pass.
        Manager::Instance() = Manager{};
    }
}

// No reset between the presses: each handler has to clear the pair of flags the other one set, as
// well as set its own.
TEST_F(VehicleSelectionMenuTest, TheLastMenuPressedDecidesTheFlags) {
    VehicleSelection& g = OpenGarage();
    g.TyresButton();
    g.PaintButton();
    EXPECT_EQ(Flags(), "Pp--");
    g.TyresButton();
    EXPECT_EQ(Flags(), "--Tt");
}

// Options are passed counting from 0 and stored counting from 1: PaintCar(1) stores 2 and
// TyresColor(2) stores 3. The car's number ends the key, so car 3 uses "CarColor3".
TEST_F(VehicleSelectionMenuTest, CustomizingAnOpenCarAppliesAndStoresEachChoice) {
    Prefs::SetInt("CarLock", 3);
    VehicleSelection& g = OpenGarage();
    g.RightButton();
    g.RightButton();                                                        // car 3
    ASSERT_TRUE(UISystem::Of(rt()).Press("VehicleSelection.PaintCar", 1));  // the swatch button
    EXPECT_EQ(Mat("car3").color, Color(0, 1, 0, 1));
    EXPECT_EQ(Prefs::GetInt("CarColor3"), 2);
    g.ChangeTyres(1);
    EXPECT_EQ(Mat("tyre3").mainTexture->name, "texB");
    // The tyre texture sits in two slots of the material, and both have to change together.
    EXPECT_EQ(Mat("tyre3").GetTexture("_DetailAlbedoMap")->name, "texB");
    EXPECT_EQ(Prefs::GetInt("Tyre3"), 2);
    g.TyresColor(2);
    EXPECT_EQ(Mat("tyre3").color, Color(0.3f, 0.3f, 0.3f, 1));
    EXPECT_EQ(Prefs::GetInt("TyreColor3"), 3);
    // A different sticker is on beforehand, so the loop also proves that choosing one turns the
    // others off.
    Find("/C3/Chassis/Body/Stickers/St5").SetActive(true);
    g.ChangeStickers(2);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(Active("/C3/Chassis/Body/Stickers/St" + std::to_string(i)), i == 2) << i;
    EXPECT_EQ(Prefs::GetInt("CurrentSticker3"), 3);
    g.StickerColor(11);  // stored unchecked: the sprites check it
    EXPECT_EQ(Prefs::GetInt("StickerColor3"), 12);
    EXPECT_EQ(Mat("car1").color, Color::White());  // other cars keep their look
}

TEST_F(VehicleSelectionMenuTest, AClosedCarIgnoresEveryCustomization) {
    VehicleSelection& g = OpenGarage();
    // With no lock stored just car 1 is open, and going left from it wraps round to car 5.
    g.LeftButton();  // car 5, closed
    // St4 is on and St0 off, so ChangeStickers(0) would flip both if it got past the lock.
    Find("/C5/Chassis/Body/Stickers/St4").SetActive(true);
    g.PaintCar(0);
    g.ChangeTyres(0);
    g.TyresColor(0);
    g.ChangeStickers(0);
    g.StickerColor(0);
    EXPECT_EQ(Mat("car5").color, Color::White());
    EXPECT_EQ(Mat("tyre5").color, Color::White());
    EXPECT_EQ(Mat("tyre5").mainTexture, nullptr);
    EXPECT_TRUE(Active("/C5/Chassis/Body/Stickers/St4"));
    EXPECT_FALSE(Active("/C5/Chassis/Body/Stickers/St0"));
    // Looks for the key itself, so storing any value at all, even 0, would fail.
    for (const char* k : {"CarColor5", "Tyre5", "TyreColor5", "CurrentSticker5", "StickerColor5"})
        EXPECT_FALSE(Prefs::HasKey(k)) << k;
}

TEST_F(VehicleSelectionMenuTest, AnOptionOutsideItsTableChangesAndStoresNothing) {
    VehicleSelection& g = OpenGarage();
    for (int n : {-1, 2, 99}) {
        Call([&] { g.PaintCar(n); });
        Call([&] { g.ChangeTyres(n); });
        // Paint and tyres have options 0 and 1, so 2 is the first one outside. Tyre colours also
        // have option 2, so 3 takes its place here.
        Call([&] { g.TyresColor(n == 2 ? 3 : n); });
    }
    EXPECT_EQ(Mat("car1").color, Color::White());
    EXPECT_EQ(Mat("tyre1").color, Color::White());
    EXPECT_EQ(Mat("tyre1").mainTexture, nullptr);
    for (const char* k : {"CarColor1", "Tyre1", "TyreColor1"}) EXPECT_FALSE(Prefs::HasKey(k)) << k;

    // Stickers differ from the other options: a number outside 0 to 6 still hides the sticker on
    // show, here St3 for the stored 4, but leaves the stored choice alone.
    Prefs::SetInt("CurrentSticker1", 4);
    Find("/C1/Chassis/Body/Stickers/St3").SetActive(true);
    for (int n : {-1, 7}) Call([&] { g.ChangeStickers(n); });
    for (int i = 0; i < 7; ++i)
        EXPECT_FALSE(Active("/C1/Chassis/Body/Stickers/St" + std::to_string(i))) << i;
    EXPECT_EQ(Prefs::GetInt("CurrentSticker1"), 4);
}

TEST_F(VehicleSelectionMenuTest, BrowsingWrapsAndTheLockFollows) {
    Prefs::SetInt("CarLock", 2);
    VehicleSelection& g = OpenGarage();
    // Switched on by hand to prove that browsing hides the waiting message.
    Find("/Ind").SetActive(true);
    g.LeftButton();
    EXPECT_EQ(ShownCars(), "00001");
    EXPECT_TRUE(Active("/Lock"));
    EXPECT_FALSE(Active("/Ind"));
    g.RightButton();
    EXPECT_EQ(ShownCars(), "10000");
    EXPECT_FALSE(Active("/Lock"));
    g.RightButton();
    EXPECT_EQ(ShownCars(), "01000");
    EXPECT_FALSE(Active("/Lock"));
    g.RightButton();
    EXPECT_TRUE(Active("/Lock"));
    // The counter starts from 0, so car 3 is position 2.
    EXPECT_EQ(g.counter, 2);
}

TEST_F(VehicleSelectionMenuTest, SelectOnAClosedCarOnlyChecks) {
    VehicleSelection& g = OpenGarage();
    g.RightButton();
    // A baseline, because calls may already be waiting once the garage is open; the press must not
    // add one.
    const int invokes = rt().pendingInvokes();
    g.SelectButton();
    EXPECT_EQ(Prefs::GetInt("CurrentCar"), 1);
    EXPECT_FALSE(Prefs::HasKey("VehicleNumber"));
    EXPECT_TRUE(Active("/Btn1"));
    EXPECT_FALSE(Active("/C2/RotateCam"));
    EXPECT_EQ(rt().pendingInvokes(), invokes);
}

TEST_F(VehicleSelectionMenuTest, SelectOnAnOpenCarRotatesThenLoadsThenStartsTheMission) {
    rt().AddSceneText("GamePlay", R"({"objects":[]})");
    Prefs::SetInt("CarLock", 2);
    VehicleSelection& g = OpenGarage();
    g.RightButton();
    ASSERT_TRUE(UISystem::Of(rt()).Press("VehicleSelection.SelectButton"));
    EXPECT_EQ(Prefs::GetInt("CurrentCar"), 2);
    // The same car is stored in two ways: "CurrentCar" counts from 1 and "VehicleNumber" from 0.
    EXPECT_EQ(Prefs::GetInt("VehicleNumber"), 1);
    EXPECT_TRUE(Active("/C2/RotateCam"));
    EXPECT_FALSE(Active("/Btn1"));
    EXPECT_FALSE(Active("/Btn2"));
    // Brackets both delays, measured from the press: the loading panel appears between 4.1 and 4.3
    // s, and GamePlay becomes active between 9.1 and 9.4 s.
    Advance(4.1);
    EXPECT_FALSE(Active("/Loading"));
    Advance(0.2);
    EXPECT_TRUE(Active("/Loading"));
    Advance(4.8);
    EXPECT_NE(rt().activeScene().name(), "GamePlay");
    Advance(0.3);
    EXPECT_EQ(rt().activeScene().name(), "GamePlay");
}

TEST_F(VehicleSelectionMenuTest, GotoMenuLeavesForLevelSelection) {
    rt().AddSceneText("LevelSelection", R"({"objects":[]})");
    OpenGarage().GotoMenu();
    Step();
    EXPECT_EQ(rt().activeScene().name(), "LevelSelection");
}

}  // namespace
}  // namespace skyshift
