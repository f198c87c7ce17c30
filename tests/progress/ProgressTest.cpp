/*
 * Pins down what the game remembers about progress and for how long. The key tests fix the exact
 * names under which values are stored, since a changed name would lose what players already have.
 * Manager is state in memory, kept across scenes but separate for each Runtime. GameManager1 loads
 * its values from Prefs and writes changes back, so its tests look at both the component and the
 * stored keys, and the last one checks that a second copy gives way to the first.
 */
#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/store/Prefs.h"
#include "progress/GameManager1.h"
#include "progress/Keys.h"
#include "progress/Manager.h"
#include "support/Fixture.h"

namespace skyshift {
namespace {

TEST(Keys, ComposedKeysAreThePrefixFollowedByPlainDecimalDigits) {
    EXPECT_EQ(keys::TyreColor(1), "TyreColor1");
    EXPECT_EQ(keys::VehicleType(12), "_VehicleType12");
    EXPECT_EQ(keys::CarColor(3), "CarColor3");
    EXPECT_EQ(keys::CurrentSticker(5), "CurrentSticker5");
    EXPECT_EQ(keys::VehicleCopy(0), "Vehicle0");
    EXPECT_EQ(keys::StickerColorModel(2), "StickerColorModel2");
    // The coins of GameManager1 must never share a key with the best points or the coin balance.
    EXPECT_STRNE(keys::PointsCoins, keys::Points);
    EXPECT_STRNE(keys::PointsCoins, keys::Coins);
}

class ManagerTest : public sky::testing::Headless {};

TEST_F(ManagerTest, FreshPerRunAndTheSameObjectOnEveryRead) {
    Manager& m = Manager::Instance();
    EXPECT_FALSE(m.levelComplete || m.pause || m.gameOver || m.isFly || m.fromTyre || m.fromPaint ||
                 m.fromTyreRot || m.fromPaintRot);
    EXPECT_EQ(m.enemyKilled, 0);
    EXPECT_EQ(m.totalEnemy, 0);
    // One sum covers all four channels; it proves each is zero as long as none is negative.
    EXPECT_EQ(m.bodyMainColor.r + m.bodyMainColor.g + m.bodyMainColor.b + m.bodyMainColor.a, 0.f);
    m.pause = true;
    rt().AddSceneText("garage_scene", R"({"objects":[]})");
    LoadJson(R"({"objects":[]})", "Other");
    ASSERT_TRUE(rt().LoadSceneNow("garage_scene"));
    EXPECT_EQ(&Manager::Instance(), &m);
    EXPECT_TRUE(Manager::Instance().pause);
    // While this second fixture lives, Instance() answers for its Runtime, so the pause set above
    // is not seen.
    sky::testing::HeadlessFixture another;
    EXPECT_FALSE(Manager::Instance().pause);  // another Runtime, another Manager
}

class GameManager1Test : public sky::testing::Headless {
protected:
    // Steps once before returning, so the tests see the component after its start-up has loaded
    // the stored values.
    GameManager1& Make(const char* name = "GameManager") {
        auto& g = Create(name).AddComponent<GameManager1>();
        Step();
        return g;
    }
};

TEST_F(GameManager1Test, FirstRunDefaults) {
    auto& g = Make();
    EXPECT_EQ(g.Points(), 0);
    EXPECT_EQ(g.TotalPoints(), 0);
    EXPECT_EQ(g.Coins(), 0);
    EXPECT_FLOAT_EQ(g.Volume(), 1.f);
    EXPECT_FLOAT_EQ(g.Restart(), 1.f);
    g.SetVolume(0.25f);
    g.SetRestart(3.f);
    EXPECT_FLOAT_EQ(Prefs::GetFloat(keys::SoundVolume), 0.25f);
    EXPECT_FLOAT_EQ(g.Volume(), 0.25f);
    EXPECT_FLOAT_EQ(g.Restart(), 3.f);
}

TEST_F(GameManager1Test, OnlyANewBestIsStored) {
    auto& g = Make();
    g.SetPoints(90);
    EXPECT_EQ(g.TotalPoints(), 90);
    EXPECT_EQ(Prefs::GetInt(keys::Points), 90);
    // With 7 in the store and 90 in memory, any write of the best would replace the 7. It also
    // shows that TotalPoints answers from memory, as it still says 90.
    Prefs::SetInt(keys::Points, 7);  // a marker: nothing below writes it
    g.SetPoints(90);                 // equal to the best
    g.SetPoints(30);
    EXPECT_EQ(g.Points(), 30);
    EXPECT_EQ(g.TotalPoints(), 90);
    EXPECT_EQ(Prefs::GetInt(keys::Points), 7);
}

TEST_F(GameManager1Test, CoinsAndBestPointsAreBothKept) {
    auto& g = Make();
    g.SetPoints(90);
    g.SetCoins(40);
    EXPECT_EQ(Prefs::GetInt(keys::Points), 90);
    EXPECT_EQ(Prefs::GetInt(keys::PointsCoins), 40);
    EXPECT_EQ(Prefs::GetInt(keys::Coins), 0);  // the game's coin balance is another thing
    // A later launch: the keeper is gone and a new one loads what was stored.
    rt().Destroy(g.gameObject());
    // The old keeper must be gone before the next Make, since a second copy removes itself while
    // the first lives. From here on g must not be used.
    Step();
    auto& loaded = Make();
    EXPECT_EQ(loaded.TotalPoints(), 90);
    EXPECT_EQ(loaded.Coins(), 40);
}

TEST_F(GameManager1Test, StoredDataWithoutCoinsKeepsTheBestAndTheFieldsCoins) {
    Prefs::SetInt(keys::Points, 120);  // what older installs hold
    auto& g = Make();
    EXPECT_EQ(g.TotalPoints(), 120);
    EXPECT_EQ(g.Coins(), 0);
}

TEST_F(GameManager1Test, OneInstanceSurvivesScenesAndLaterOnesRemoveThemselves) {
    // Must exist before Make, which already triggers the Awake messages.
    log::Capture capture;
    auto& first = Make("Keeper");
    EXPECT_TRUE(capture.Contains("[Singleton] Awake Called of: Keeper"));
    EXPECT_TRUE(capture.Contains("[Singleton] _instance == null: Keeper"));
    EXPECT_TRUE(capture.Contains("[Singleton] Init Called of: Keeper"));
    EXPECT_EQ(GameManager1::Instance(), &first);
    LoadJson(R"({"objects":[{"name":"Second","components":[{"type":"GameManager1"}]}]})", "Next");
    Step();
    EXPECT_TRUE(capture.Contains("[Singleton] Awake Called of: Second"));
    // The message names the surviving keeper, not the newcomer that logs it.
    EXPECT_TRUE(capture.Contains("[Singleton] _instance != this: Keeper"));
    EXPECT_EQ(rt().Find("Second"), nullptr);
    EXPECT_EQ(GameManager1::Instance(), &first);
    // Still one: Second removed itself without reaching Init.
    EXPECT_EQ(capture.Count("[Singleton] Init Called of"), 1);
}

}  // namespace
}  // namespace skyshift
