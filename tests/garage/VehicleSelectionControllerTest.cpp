/*
 * Tests the browse controller alone on a three-vehicle scene, where exact prices and frame counts
 * can be checked. Open loads the scene and steps once so that the controller starts, Press then
 * works its buttons, and the results are read from object flags, texts, preferences and recorded
 * sounds. A vehicle has two numbers that must not be confused: its position in the list, 0 to 2,
 * and its ID, 10 to 12. The last test covers chechbuson, which reads the vehicle number that
 * OnPlay stores.
 */
#include <gtest/gtest.h>

#include "garage/VehicleSelectionController.h"
#include "garage/chechbuson.h"
#include "platform/audio/AudioSource.h"
#include "platform/services/Services.h"
#include "platform/store/PreferenceStore.h"
#include "platform/store/Prefs.h"
#include "platform/ui/UISystem.h"
#include "support/Fixture.h"

namespace skyshift {
namespace {

// Three vehicles: 0 owned by its scene price, 1 at 1000, 2 at 1020 (not a multiple of 50).
const char* kScene = R"({"objects":[
  {"name":"Main Camera","components":[{"type":"Camera"},{"type":"AudioSource"}]},
  {"name":"Coins","components":[{"type":"Text"}]},
  {"name":"Price","components":[{"type":"Text"}]},
  {"name":"Buy","components":[{"type":"Button","onClick":[{"op":"VehicleSelectionController.OnBuy"}]}]},
  {"name":"Yes","components":[{"type":"Button","onClick":[{"op":"VehicleSelectionController.OnBuyYes"}]}]},
  {"name":"Play","components":[{"type":"Button","onClick":[{"op":"VehicleSelectionController.OnPlay"}]}]},
  {"name":"NextBtn","components":[{"type":"Button","onClick":[{"op":"VehicleSelectionController.Next"}]}]},
  {"name":"PrevBtn","components":[{"type":"Button","onClick":[{"op":"VehicleSelectionController.Previous"}]}]},
  {"name":"PriceLabel"}, {"name":"Money"}, {"name":"Dlg","active":false},
  {"name":"NotEnough","active":false}, {"name":"Unlocked","active":false}, {"name":"Lock"},
  {"name":"Models","children":[{"name":"M0"},{"name":"M1","active":false},{"name":"M2","active":false}]},
  {"name":"S0"}, {"name":"S1"}, {"name":"S2"},
  {"name":"Controller","components":[{"type":"VehicleSelectionController",
    "TotalCoinsText":"/Coins","VehiclePriceText":"/Price","BuyButton":"/Buy","PlayButton":"/Play",
    "PriceText":"/PriceLabel","MoneyIcon":"/Money","BuyDlg":"/Dlg","ButtonSoundMusic":"click",
    "indicationText":"/NotEnough","unlockedText":"/Unlocked","VehicleModels":"/Models","LastIndex":3,
    "VehiclesLockImage":"/Lock","_stats":["/S0","/S1","/S2"],
    "Vehicles_List":[{"ID":10,"_VehiclePrice":0},{"ID":11,"_VehiclePrice":1000},{"ID":12,"_VehiclePrice":1020}]}]}
]})";

class VehicleSelectionControllerTest : public sky::testing::Headless {
protected:
    // The scene names its button sound as click, so the clip has to be registered before Open
    // loads the scene.
    void SetUp() override {
        auto click = std::make_shared<AudioClip>();
        click->name = "click";
        rt().assets().Add(click);
    }
    void Open(const std::string& name = "Garage") {
        LoadJson(kScene, name);
        Step();
    }
    // Needed between purchases within one test: a stored price of 0 from one case would leave the
    // vehicle owned in the next.
    void ClearStore() {
        for (auto& e : Prefs::Store().All()) Prefs::Store().DeleteKey(e.key);
    }
    VehicleSelectionController& c() { return Get<VehicleSelectionController>("/Controller"); }
    bool Active(const char* path) { return Find(path).activeSelf(); }
    // ASSERT_TRUE returns from the enclosing function, so this helper has to be void. A button
    // that cannot be pressed is reported here, with the operation's name completed by the class
    // prefix.
    void Press(const char* op) {
        ASSERT_TRUE(UISystem::Of(rt()).Press(std::string("VehicleSelectionController.") + op));
    }
    std::string PriceShown() { return Get<Text>("/Price").text; }
    int OneShots() {
        int n = 0;
        // The comparison is added as 0 or 1, so other clips and other kinds of sound event are not
        // counted.
        for (auto& e : Audio::state().events) n += e.what == "oneshot" && e.clip == "click";
        return n;
    }
};

TEST_F(VehicleSelectionControllerTest, BrowsingWrapsBothWaysWithItsStatisticsPanel) {
    Open();
    // Writes models and panels as two groups of digits: 010|010 means vehicle 1 is shown together
    // with its own panel.
    auto shown = [&] {
        std::string s;
        for (const char* m : {"/Models/M0", "/Models/M1", "/Models/M2"}) s += Active(m) ? '1' : '0';
        s += '|';
        for (const char* p : {"/S0", "/S1", "/S2"}) s += Active(p) ? '1' : '0';
        return s;
    };
    EXPECT_EQ(shown(), "100|111");  // the panels keep their scene state until the first browse
    // Three presses each way cover the wrap at both ends: 2 to 0 with Next, and 0 to 2 with
    // Previous.
    const std::pair<const char*, const char*> steps[] = {
        {"Next", "010|010"},     {"Next", "001|001"},     {"Next", "100|100"},
        {"Previous", "001|001"}, {"Previous", "010|010"}, {"Previous", "100|100"}};
    for (auto& [op, expected] : steps) {
        Press(op);
        EXPECT_EQ(shown(), expected) << op;
    }
}

TEST_F(VehicleSelectionControllerTest, OwnedShowsOnlyPlayLockedShowsLockPriceAndBuy) {
    Open();
    // The digits follow the path order below: lock, price, buy, price label, money icon, play,
    // dialog. An owned vehicle gives 0000010 and a locked one 1111000; the money icon is off in
    // both.
    auto display = [&] {
        std::string s;
        for (const char* p : {"/Lock", "/Price", "/Buy", "/PriceLabel", "/Money", "/Play", "/Dlg"})
            s += Active(p) ? '1' : '0';
        return s;
    };
    EXPECT_EQ(display(), "0000010");
    Press("Next");
    EXPECT_EQ(display(), "1111000");
    Press("OnBuy");
    EXPECT_TRUE(Active("/Dlg"));
}

TEST_F(VehicleSelectionControllerTest, PriceCountsUpFiftyAFrameAndEndsExactlyOnThePrice) {
    Open();
    Press("Next");                    // 1000
    EXPECT_EQ(PriceShown(), "1000");  // the figure first, then the count from 50
    Step();
    EXPECT_EQ(PriceShown(), "50");
    // Frame 1 showed 50, so 18 more make 19 frames and 19 * 50 = 950; the twentieth reaches 1000.
    Step(18);
    EXPECT_EQ(PriceShown(), "950");
    Step();
    EXPECT_EQ(PriceShown(), "1000");
    Step(5);
    EXPECT_EQ(PriceShown(), "1000");
    // The running figure must be back at 0, or the next count would begin from the old total
    // instead of 50.
    EXPECT_EQ(c().TempPrice, 0);

    Press("Next");  // 1020: ... 950, 1000, 1020
    // Twenty frames give 1000. The next step of 50 would pass 1020, so the count has to stop at
    // the price rather than show 1050.
    Step(20);
    EXPECT_EQ(PriceShown(), "1000");
    Step();
    EXPECT_EQ(PriceShown(), "1020");
    Step(5);
    EXPECT_EQ(PriceShown(), "1020");
    EXPECT_EQ(c().TempPrice, 0);
}

TEST_F(VehicleSelectionControllerTest, QuickBrowsingRestartsTheCountInsteadOfRunningTwo) {
    Open();
    Press("Next");  // 1000
    Step(5);
    EXPECT_EQ(PriceShown(), "250");
    Press("Next");  // 1020, while the first count still runs
    Step();
    // Had the first count gone on, this frame would have shown 300. The restart is visible as 50,
    // and the routine count below shows that the old one was stopped.
    EXPECT_EQ(PriceShown(), "50");
    EXPECT_EQ(rt().runningRoutines(), 1);
    // One frame has already run, so 20 more make 21: twenty steps of 50 and a last one of 20.
    Step(20);
    EXPECT_EQ(PriceShown(), "1020");
    // The extra frame lets the routine finish after showing the final figure, before the number of
    // running routines is checked.
    Step();
    EXPECT_EQ(rt().runningRoutines(), 0);
    EXPECT_EQ(PriceShown(), "1020");
}

TEST_F(VehicleSelectionControllerTest, PurchaseWithTooLittleExactAndMoreCoins) {
    struct Case {
        int coins;
        bool bought;
        int left;
    };
    // The price is 1000, so these are one coin short, exact, one over and well over. Exact payment
    // must succeed and leave 0.
    for (const Case& k : {Case{999, false, 999}, Case{1000, true, 0}, Case{1001, true, 1},
                          Case{5000, true, 4000}}) {
        SCOPED_TRACE(k.coins);
        ClearStore();
        Prefs::SetInt("Coins", k.coins);
        Open("Garage" + std::to_string(k.coins));
        Press("Next");
        Press("OnBuy");
        Press("OnBuyYes");
        EXPECT_EQ(Prefs::GetInt("Coins"), k.left);
        EXPECT_EQ(Active("/NotEnough"), !k.bought);
        EXPECT_EQ(Active("/Unlocked"), k.bought);
        // The key is built from the ID 11, not from list position 1, and must be absent after a
        // refusal.
        EXPECT_EQ(Prefs::HasKey("_VehicleType11"), k.bought);
        EXPECT_EQ(Active("/Play"), k.bought);
        EXPECT_EQ(Active("/Buy"), !k.bought);
        EXPECT_EQ(Active("/Lock"), !k.bought);
        EXPECT_FALSE(
            Active("/Dlg"));  // a refusal closes the dialog too, its message over the screen
        EXPECT_EQ(OneShots(), k.bought ? 1 : 0);
        if (k.bought) {
            // The default of -1 separates a stored 0, which means owned, from a missing key.
            EXPECT_EQ(Prefs::GetInt("_VehicleType11", -1), 0);
            // The copy of the price is kept under the list position, so it has to drop to 0
            // together with the entry for ID 11.
            EXPECT_EQ(Prefs::GetInt("Vehicle1", -1), 0);
        }
        // The sound log outlasts the scene, so without this the next case would also count the
        // sounds of this one.
        Audio::state().events.clear();
    }
}

TEST_F(VehicleSelectionControllerTest, StartWritesThePriceCopiesBeforeAnyPurchase) {
    Open();
    EXPECT_EQ(Prefs::GetInt("Vehicle0", -1), 0);
    EXPECT_EQ(Prefs::GetInt("Vehicle1", -1), 1000);
    EXPECT_EQ(Prefs::GetInt("Vehicle2", -1), 1020);
    // LastIndex is 3 in the scene but acts as a count: positions 0 to 2 are written and 3 is not.
    EXPECT_FALSE(Prefs::HasKey("Vehicle3"));
    for (const char* k : {"_VehicleType10", "_VehicleType11", "_VehicleType12"})
        EXPECT_FALSE(Prefs::HasKey(k)) << k;
}

// Checks both directions: a stored 0 makes vehicle 1 owned despite its scene price of 1000, and a
// stored 300 locks vehicle 0 despite its scene price of 0.
TEST_F(VehicleSelectionControllerTest, TheStoredPriceWinsOverTheScenePrice) {
    Prefs::SetInt("_VehicleType11", 0);    // bought in an earlier run
    Prefs::SetInt("_VehicleType10", 300);  // a stored price above a scene price of 0
    Open();
    EXPECT_FALSE(Active("/Play"));
    EXPECT_EQ(Prefs::GetInt("Vehicle0"), 300);
    Press("Next");
    EXPECT_TRUE(Active("/Play"));
    EXPECT_FALSE(Active("/Lock"));
}

TEST_F(VehicleSelectionControllerTest, TheBalanceShownFollowsTheStoreAndPlayHandsOverTheVehicle) {
    Open();
    // Written after the controller has started, so the text can show 77 only if it is refreshed
    // while the scene runs.
    Prefs::SetInt("Coins", 77);
    Step();
    EXPECT_EQ(Get<Text>("/Coins").text, "77");
    // Also written after the start: the stored price has to be read again when the vehicle is
    // browsed to, or OnPlay below would have no button.
    Prefs::SetInt("_VehicleType12", 0);
    Press("Previous");  // vehicle 2, now owned
    // The target scene must be registered before OnPlay asks for it; an empty one is enough to
    // check the name.
    rt().AddSceneText("LevelSelection", R"({"objects":[]})");
    Press("OnPlay");
    // The value handed over is the list position 2, not the ID 12.
    EXPECT_EQ(Prefs::GetInt("VehicleNumber"), 2);
    auto& events = AnalyticsSink::Of(rt()).events();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().event, "Play");
    EXPECT_EQ(events.back().screen, "VehicleSelection");
    Step();
    EXPECT_EQ(rt().activeScene().name(), "LevelSelection");
}

// Number 2 selects the third entry, C, which is switched on. B stays on and A stays off, so the
// component does not hide the vehicles that were not chosen; a scene has to start with those
// hidden.
TEST_F(VehicleSelectionControllerTest, ChechbusonShowsTheChosenVehicleAndLeavesTheOthers) {
    Prefs::SetInt("VehicleNumber", 2);
    LoadJson(R"({"objects":[
      {"name":"A","active":false},{"name":"B"},{"name":"C","active":false},
      {"name":"Show","components":[{"type":"chechbuson","_bus":["/A","/B","/C"]}]}]})");
    EXPECT_TRUE(Find("/C").activeSelf());
    EXPECT_TRUE(Find("/B").activeSelf());
    EXPECT_FALSE(Find("/A").activeSelf());
}

}  // namespace
}  // namespace skyshift
