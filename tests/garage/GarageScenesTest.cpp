/*
 * Plays through the shipped browse and custom garages from button press to stored result. SetUp
 * loads the real catalogue and scene list, provides a clock with a set time and starts collecting
 * logged warnings and errors, which the tests expect to be empty at their checkpoints. A test
 * stores any preferences it needs, opens a garage file, presses operations by name and lets frames
 * or seconds pass before it reads objects, preferences or the scene name. Preferences outlast a
 * scene load, and that is how a purchase or a chosen look carries from one garage to the next.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "garage/CarSpecs.h"
#include "garage/StickerColor.h"
#include "garage/VehicleData.h"
#include "garage/VehicleSelection.h"
#include "garage/VehicleSelectionController.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/kits/TrustedClock.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Catalog.h"
#include "platform/render/Renderers.h"
#include "platform/services/Services.h"
#include "platform/store/Prefs.h"
#include "platform/ui/Text.h"
#include "platform/ui/UISystem.h"
#include "progress/Keys.h"
#include "support/Fixture.h"

namespace skyshift {
namespace {

// The two garage scenes as the game ships them: the real scene list, the real catalogue, each
// garage driven through its buttons.
class GarageScenesTest : public sky::testing::Headless {
protected:
    void SetUp() override {
        std::string err;
        ASSERT_TRUE(RenderCatalog::LoadDefault(rt(), &err)) << err;
        ASSERT_TRUE(rt().AddScenesFromIndex(&err)) << err;
        // The mission scene has its own tests; here it only has to be reached.
        rt().AddSceneText("GamePlay", R"({"objects":[]})");
        clock_ = std::make_shared<TrustedClock>(std::filesystem::path());
        clock_->Set(TrustedClock::TimePoint(std::chrono::seconds(1704888000)));  // 2024-01-10 12:00
        rt().Provide<TrustedClock>(clock_);
        // The callback captures this fixture and adds to problems_, so it must be removed before
        // the fixture is destroyed; TearDown does that.
        listener_ = log::AddListener([this](log::Level level, std::string_view line) {
            if (level == log::Level::Warn || level == log::Level::Error)
                problems_.emplace_back(line);
        });
    }
    void TearDown() override { log::RemoveListener(listener_); }

    // Registers the variant as "garage_scene" (as --garage does), loads it and runs its start.
    void OpenGarage(const std::string& file) {
        rt().AddScene("garage_scene", std::string(SKYSHIFT_SOURCE_DIR) + "/assets/scenes/" + file);
        std::string err;
        ASSERT_TRUE(rt().LoadSceneNow("garage_scene", &err)) << err;
        Step(2);
    }
    // The result tells whether a button with this operation could be pressed. Tests assert true
    // for normal steps and use false to show that a hidden button is out of reach.
    bool Press(const char* op, int arg = ButtonBinding::kNoArg) {
        return UISystem::Of(rt()).Press(op, arg);
    }
    // Looks at the parents too, so an object in a closed panel counts as hidden even if its own
    // flag is set.
    bool Active(const std::string& path) { return Find(path).activeInHierarchy(); }
    std::string Scene() { return rt().activeScene().name(); }
    // Gives one digit per car in order, so 00001 means that car 5 alone is visible. A single
    // comparison thus also catches two cars shown at once.
    std::string Shown(const std::string& parent) {
        std::string s;
        for (int n = 1; n <= 5; ++n) s += Active(parent + "/Car" + std::to_string(n)) ? '1' : '0';
        return s;
    }
    // Returning the text rather than a count makes a failed comparison with the empty string print
    // the messages themselves.
    std::string Problems() {
        std::string all;
        for (auto& p : problems_) all += p + "\n";
        return all;
    }
    // Takes the car's number from 1, not its list index, and reads the material from the shared
    // assets rather than from the object in the scene. The colour can therefore outlive the scene
    // that set it.
    Color BodyColour(int car) {
        return rt().assets().Find<Material>("Car" + std::to_string(car) + "Body")->color;
    }

    std::shared_ptr<TrustedClock> clock_;
    std::vector<std::string> problems_;

private:
    int listener_ = 0;
};

// Compares what the two scene files must agree on. Both lists are walked by index from 0, while
// the object names and the CarSpecs ids count from 1, so index 4 must hold Car5 with id 5.
TEST_F(GarageScenesTest, BothGaragesShowTheSameFiveCarsInOrderWithTheirAppliers) {
    OpenGarage("garage_browse.json");
    ASSERT_EQ(Problems(), "");
    auto& browse = Get<VehicleSelectionController>("/VehicleSelectionController");
    ASSERT_EQ(browse.Vehicles_List.size(), 5u);
    EXPECT_EQ(browse.VehicleModels->childCount(), 5);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        Vehicle& v = browse.Vehicles_List[static_cast<std::size_t>(i)];
        const std::string name = "Car" + std::to_string(i + 1);
        EXPECT_EQ(v.Vehicles->name(), name);
        EXPECT_EQ(v.Vehicles->parent(), browse.VehicleModels.get());
        // A price of 0 means owned, so the first car can be played without a purchase; the others
        // must cost something within the range below.
        if (i == 0) {
            EXPECT_EQ(v._VehiclePrice, 0);
        } else {
            EXPECT_GE(v._VehiclePrice, 500);
            EXPECT_LE(v._VehiclePrice, 5000);
        }
        // What the mission's vehicle list relies on: the applier keyed by the car's number, seven
        // sticker slots that follow the stored colour, the select camera, no driving physics yet.
        Object& car = *v.Vehicles;
        ASSERT_NE(car.GetComponent<CarSpecs>(), nullptr);
        EXPECT_EQ(car.GetComponent<CarSpecs>()->id, i + 1);
        EXPECT_EQ(car.GetComponent<Rigidbody>(), nullptr);
        Object* stickers = car.FindPath("Chassis/Body/Stickers");
        ASSERT_NE(stickers, nullptr);
        ASSERT_EQ(stickers->childCount(), 7);
        for (int k = 0; k < 7; ++k) {
            Object& s = stickers->GetChild(k);
            EXPECT_NE(s.GetComponent<SpriteRenderer>(), nullptr);
            EXPECT_NE(s.GetComponent<skyshift::StickerColor>(), nullptr);
        }
        EXPECT_NE(car.FindChild("RotateCam"), nullptr);
        // Compares pointers, not colours: the shell has to use the very material that BodyColour
        // looks up, or the paint checks in the other tests would look at the wrong object.
        EXPECT_EQ(car.FindPath("Chassis/Body/Shell")->GetComponent<MeshRenderer>()->sharedMaterial,
                  rt().assets().Find<Material>(name + "Body"));
    }
    EXPECT_EQ(Shown("/VehicleModels"), "10000");

    OpenGarage("garage_custom.json");
    ASSERT_EQ(Problems(), "");
    auto& custom = Get<VehicleSelection>("/VehicleSelection");
    ASSERT_EQ(custom.cars.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(custom.cars[static_cast<std::size_t>(i)]->name(), "Car" + std::to_string(i + 1));
        EXPECT_EQ(custom.cars[static_cast<std::size_t>(i)]->GetComponent<CarSpecs>()->id, i + 1);
    }
    EXPECT_EQ(Shown("/CarStand"), "10000");
    // By now both garages have been opened in turn, so a holder added by the second load and kept
    // beside the first would make this 2.
    EXPECT_EQ(rt().FindObjectsOfType<VehicleData>(true).size(), 1u);  // one holder for the run
}

TEST_F(GarageScenesTest, BrowsingWrapsAndShowsLockPriceAndStatistics) {
    OpenGarage("garage_browse.json");
    EXPECT_TRUE(Active("/Canvas/PlayButton"));
    EXPECT_FALSE(Active("/Canvas/BuyButton"));
    EXPECT_FALSE(Active("/Canvas/Lock"));

    // Going back from car 1 wraps to car 5, which is not owned, so one press checks both the wrap
    // and the locked display.
    ASSERT_TRUE(Press("VehicleSelectionController.Previous"));
    EXPECT_EQ(Shown("/VehicleModels"), "00001");
    EXPECT_TRUE(Active("/Canvas/Lock"));
    EXPECT_TRUE(Active("/Canvas/BuyButton"));
    EXPECT_TRUE(Active("/Canvas/PriceLabel"));
    EXPECT_FALSE(Active("/Canvas/PlayButton"));
    EXPECT_FALSE(Active("/Canvas/MoneyIcon"));
    EXPECT_TRUE(Active("/Canvas/Stats/Stats5"));
    EXPECT_FALSE(Active("/Canvas/Stats/Stats1"));
    const int price = Get<VehicleSelectionController>("/VehicleSelectionController")
                          .Vehicles_List[4]
                          ._VehiclePrice;
    // The price counts up by 50 a frame, so even a price of 5000 needs no more than 100 frames;
    // three seconds leave room for that.
    Advance(3.0);  // the count ends on the price
    EXPECT_EQ(Get<Text>("/Canvas/Price").text, std::to_string(price));

    ASSERT_TRUE(Press("VehicleSelectionController.Next"));
    EXPECT_EQ(Shown("/VehicleModels"), "10000");
    // Four presses go from car 1 to car 5 without wrapping, and the fifth press below wraps to car
    // 1.
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(Press("VehicleSelectionController.Next"));
    EXPECT_EQ(Shown("/VehicleModels"), "00001");
    ASSERT_TRUE(Press("VehicleSelectionController.Next"));
    EXPECT_EQ(Shown("/VehicleModels"), "10000");
    EXPECT_TRUE(Active("/Canvas/Stats/Stats1"));
    EXPECT_EQ(Problems(), "");
}

// Follows one balance through a refusal, a purchase and the start of play. Both cars are reached
// by browsing, so the order of presses matters: the refusals happen on car 5, and two presses of
// Next then lead through car 1 to car 2.
TEST_F(GarageScenesTest, BuyingWithEnoughCoinsThenPlayingLeadsToLevelSelection) {
    Prefs::SetInt(keys::Coins, 3000);
    OpenGarage("garage_browse.json");
    EXPECT_EQ(Get<Text>("/Canvas/Coins/Value").text, "3000");

    // Too dear: refused; the dialog closes and the message shows over the screen, then goes.
    ASSERT_TRUE(Press("VehicleSelectionController.Previous"));  // car 5
    ASSERT_TRUE(Press("VehicleSelectionController.OnBuy"));
    EXPECT_TRUE(Active("/Canvas/BuyDlg"));
    ASSERT_TRUE(Press("VehicleSelectionController.OnBuyYes"));
    EXPECT_FALSE(Active("/Canvas/BuyDlg"));
    EXPECT_TRUE(Active("/Canvas/IndicationText"));
    EXPECT_EQ(Prefs::GetInt(keys::Coins), 3000);
    // The message is still there after 3.5 seconds and gone after 4.5, so its time may change
    // within that span without breaking the test.
    Advance(3.5);
    EXPECT_TRUE(Active("/Canvas/IndicationText"));
    Advance(1);
    EXPECT_FALSE(Active("/Canvas/IndicationText"));
    // A second refusal shows it again.
    ASSERT_TRUE(Press("VehicleSelectionController.OnBuy"));
    ASSERT_TRUE(Press("VehicleSelectionController.OnBuyYes"));
    EXPECT_TRUE(Active("/Canvas/IndicationText"));
    // Opens the dialog again so that closing it with No can be checked; nothing is bought on this
    // path.
    ASSERT_TRUE(Press("VehicleSelectionController.OnBuy"));
    ASSERT_TRUE(Press("VehicleSelectionController.UpdateUI"));  // the dialog's No
    EXPECT_FALSE(Active("/Canvas/BuyDlg"));

    ASSERT_TRUE(Press("VehicleSelectionController.Next"));
    ASSERT_TRUE(Press("VehicleSelectionController.Next"));  // car 2
    const int price = Get<VehicleSelectionController>("/VehicleSelectionController")
                          .Vehicles_List[1]
                          ._VehiclePrice;
    // Guards the rest of the test: if the scene's price for car 2 rose to 3000 or more, this stops
    // here with a clear cause instead of failing in the purchase checks.
    ASSERT_LT(price, 3000);
    EXPECT_FALSE(Press("VehicleSelectionController.OnPlay"));  // not owned: no play button
    ASSERT_TRUE(Press("VehicleSelectionController.OnBuy"));
    ASSERT_TRUE(Press("VehicleSelectionController.OnBuyYes"));
    EXPECT_EQ(Prefs::GetInt(keys::Coins), 3000 - price);
    // Buying stores a price of 0 for the car, and 0 is what marks it as owned when the garage is
    // next opened.
    EXPECT_EQ(Prefs::GetInt(keys::VehicleType(2)), 0);
    EXPECT_FALSE(Active("/Canvas/BuyDlg"));
    EXPECT_FALSE(Active("/Canvas/Lock"));
    EXPECT_TRUE(Active("/Canvas/UnlockedText"));
    // Calling back() on an empty list is undefined, so the test has to stop here if no sound was
    // recorded.
    ASSERT_FALSE(Audio::state().events.empty());
    EXPECT_EQ(Audio::state().events.back().clip, "Coin");
    // The balance text follows the stored coins frame by frame, so it needs a step after the
    // purchase.
    Step();
    EXPECT_EQ(Get<Text>("/Canvas/Coins/Value").text, std::to_string(3000 - price));
    EXPECT_EQ(Problems(), "");

    ASSERT_TRUE(Press("VehicleSelectionController.OnPlay"));
    // The stored number is the list index, so car 2 is stored as 1.
    EXPECT_EQ(Prefs::GetInt(keys::VehicleNumber), 1);
    EXPECT_EQ(AnalyticsSink::Of(rt()).events().back().event, "Play");
    // The scene change requested by OnPlay takes effect in the next frame, so the name is read
    // after a step.
    Step();
    EXPECT_EQ(Scene(), "LevelSelection");

    OpenGarage("garage_browse.json");  // the purchase stays
    ASSERT_TRUE(Press("VehicleSelectionController.Next"));
    EXPECT_TRUE(Active("/Canvas/PlayButton"));
    EXPECT_FALSE(Active("/Canvas/Lock"));
}

TEST_F(GarageScenesTest, TheWheelReturnsToTheGarageAndBackGoesToTheMainMenu) {
    OpenGarage("garage_browse.json");
    ASSERT_TRUE(Press("VehicleSelectionController.GotoSpinWheel"));
    Step();
    ASSERT_EQ(Scene(), "SpinWheel");
    ASSERT_TRUE(Press("SpinWheel.Back"));
    Step();
    // This is the name under which OpenGarage registered the browse file, so the wheel's Back
    // leads to the variant under test.
    ASSERT_EQ(Scene(), "garage_scene");
    // Gives the newly loaded garage a frame to start before its Back button is pressed.
    Step();
    ASSERT_TRUE(Press("VehicleSelectionController.OnBack"));
    Step();
    EXPECT_EQ(Scene(), "MainMenu");
}

// Goes from a locked car to an open one in a single visit. The locked part must come first, since
// it shows that presses which are accepted still change neither the material nor the store; the
// same PaintCar call then works on car 1.
TEST_F(GarageScenesTest, CustomGaragePaintsAnOpenCarAndSelectsItForTheMission) {
    OpenGarage("garage_custom.json");
    ASSERT_EQ(Problems(), "");
    EXPECT_EQ(Prefs::GetInt(keys::CarLock), 1);  // first visit: car 1 open
    EXPECT_FALSE(Active("/Canvas/CarLock"));
    auto& data = Get<VehicleData>("/VehicleData");

    // A closed car: the lock shows, customizing does nothing, select only explains the wait.
    ASSERT_TRUE(Press("VehicleSelection.RightButton"));
    EXPECT_EQ(Shown("/CarStand"), "01000");
    EXPECT_TRUE(Active("/Canvas/CarLock"));
    // Copied by value, so it keeps the old colour for the comparison after the presses.
    const Color before = BodyColour(2);
    ASSERT_TRUE(Press("VehicleSelection.PaintButton"));
    ASSERT_TRUE(Press("VehicleSelection.PaintCar", 3));
    EXPECT_EQ(BodyColour(2), before);
    EXPECT_FALSE(Prefs::HasKey(keys::CarColor(2)));
    ASSERT_TRUE(Press("VehicleSelection.SelectButton"));
    EXPECT_TRUE(Active("/Canvas/Ind"));
    EXPECT_EQ(Get<Text>("/Canvas/Ind/IndText").text, "This will be unlock after 25 hours.");

    // Car 1: paint, tyres and a coloured sticker, each shown and stored.
    ASSERT_TRUE(Press("VehicleSelection.LeftButton"));
    EXPECT_FALSE(Active("/Canvas/Ind"));
    ASSERT_TRUE(Press("VehicleSelection.PaintCar", 3));
    EXPECT_EQ(BodyColour(1), data.carColors[3]);
    // The button argument is an index from 0, but the store holds index plus one: argument 3
    // paints with carColors[3] and stores 4. A reader of the key has to subtract one again.
    EXPECT_EQ(Prefs::GetInt(keys::CarColor(1)), 4);
    ASSERT_TRUE(Press("VehicleSelection.TyresButton"));
    Advance(0.6);
    ASSERT_TRUE(Press("VehicleSelection.ChangeTyres", 2));
    EXPECT_EQ(rt().assets().Find<Material>("Car1Tyre")->mainTexture, data.tyreTextures[2]);
    ASSERT_TRUE(Press("VehicleSelection.StickersButton"));
    Advance(0.6);
    // Stickers follow the same rule: argument 4 shows the slot named Sticker5 and stores 5.
    ASSERT_TRUE(Press("VehicleSelection.ChangeStickers", 4));
    ASSERT_TRUE(Press("VehicleSelection.StickerColor", 2));
    // The sticker takes its colour from the store by itself, so a frame has to run before the
    // sprite is read.
    Step();
    const std::string sticker = "/CarStand/Car1/Chassis/Body/Stickers/Sticker5";
    EXPECT_TRUE(Active(sticker));
    EXPECT_EQ(Get<SpriteRenderer>(sticker).color, data.stickerColors[2]);
    EXPECT_EQ(Prefs::GetInt(keys::CurrentSticker(1)), 5);

    // Select: the car's camera circles it, the buttons go, the mission loads 9.2 s later.
    ASSERT_TRUE(Press("VehicleSelection.SelectButton"));
    // The same car is stored in two ways, as 0 counted from zero here and as 1 counted from one
    // under the next key. Mixing them up would pick the neighbouring car.
    EXPECT_EQ(Prefs::GetInt(keys::VehicleNumber), 0);
    EXPECT_EQ(Prefs::GetInt(keys::CurrentCar), 1);
    EXPECT_TRUE(Active("/CarStand/Car1/RotateCam"));
    EXPECT_FALSE(Active("/Canvas/SelectButton"));
    EXPECT_FALSE(Active("/Canvas/Drawers/StickersPanel"));
    Advance(4.3);
    EXPECT_TRUE(Active("/Loading"));
    // The waits add up to 4.3 + 4.8 = 9.1 seconds, just before the load, and the next 0.3 brings
    // them to 9.4, just after it.
    Advance(4.8);
    EXPECT_EQ(Scene(), "garage_scene");
    Advance(0.3);
    EXPECT_EQ(Scene(), "GamePlay");
    EXPECT_EQ(Problems(), "");
}

// The custom garage's screen is one drag area over the view: a drag on it turns the camera that
// shows the car (it used to turn only the see-through area itself).
TEST_F(GarageScenesTest, ADragOnTheCustomGarageScreenTurnsTheViewOfTheCar) {
    OpenGarage("garage_custom.json");
    UISystem& ui = UISystem::Of(rt());
    Transform& cam = Find("/FreeLookCameraRig/Pivot/Main Camera").transform();
    Transform& pad = Find("/Canvas/TouchPad").transform();
    const Vec3 carAt = Find("/CarStand").transform().position();
    // The angle around the vertical axis, in radians; height is ignored, so a tilt leaves it
    // unchanged. For example, x = 1 and z = 1 give about 0.785.
    auto heading = [](Vec3 v) { return std::atan2(v.x, v.z); };
    const Vec3 before = cam.forward();
    const Vec2 middle = ui.screenSize * 0.5f;
    // A null result would mean that the press hit nothing, and the moves below would then test
    // nothing.
    ASSERT_NE(ui.PointerDown(middle), nullptr);
    for (int i = 1; i <= 40; ++i) {  // down and a little sideways, one move a frame
        // The position and the step must agree: the pointer moves by (2, 10) each time and ends at
        // (80, 400) from the middle, where it is released.
        ui.Drag(middle + Vec2(2.f * i, 10.f * i), {2, 10});
        Step();
    }
    ui.PointerUp(middle + Vec2(80, 400));
    Step();
    const Vec3 after = cam.forward();
    auto degreesBetween = [](Vec3 a, Vec3 b) {
        // Expects unit vectors. Rounding can push their dot product slightly above 1, where acos
        // returns NaN, hence the clamp.
        return glm::degrees(std::acos(std::clamp(glm::dot(a, b), -1.f, 1.f)));
    };
    EXPECT_GT(degreesBetween(before, after), 5.f) << "the drag did not turn the camera";
    EXPECT_LT(after.y, before.y) << "a drag down tilts the view down";
    // Still turned toward the car, which stays in the picture: the look-at keeps the heading,
    // the drag gives the tilt.
    const Vec3 toCar = glm::normalize(carAt - cam.position());
    EXPECT_NEAR(heading(after), heading(toCar), 1e-3f);
    EXPECT_LT(degreesBetween(after, toCar), 20.f);
    // The pad receives the drag but must keep the identity rotation, so the turning measured above
    // belongs to the camera.
    EXPECT_EQ(pad.rotation(), Quat(1, 0, 0, 0));
    EXPECT_EQ(Problems(), "");
}

// The preferences are set before the garage opens, because the look is applied as the car is
// created. Stored numbers count from one, so 6 means carColors[5] and sticker 2 means the slot
// named Sticker2.
TEST_F(GarageScenesTest, AStoredLookIsAppliedWhereverTheCarIsCreated) {
    Prefs::SetInt(keys::CarColor(1), 6);
    Prefs::SetInt(keys::CurrentSticker(1), 2);
    OpenGarage("garage_browse.json");
    auto& data = Get<VehicleData>("/VehicleData");
    EXPECT_EQ(BodyColour(1), data.carColors[5]);
    EXPECT_TRUE(Active("/VehicleModels/Car1/Chassis/Body/Stickers/Sticker2"));

    // A different number is needed here: the material still has the first garage's colour, so with
    // 6 the check could pass even if the second garage applied nothing.
    Prefs::SetInt(keys::CarColor(1), 2);
    OpenGarage("garage_custom.json");
    // The data reference was taken in the first garage and is used after the second load, so the
    // holder has to survive the scene change.
    EXPECT_EQ(BodyColour(1), data.carColors[1]);
    EXPECT_TRUE(Active("/CarStand/Car1/Chassis/Body/Stickers/Sticker2"));
    EXPECT_EQ(Problems(), "");
}

}  // namespace
}  // namespace skyshift
