// The flight kit's score keeper.
#include <gtest/gtest.h>

#include "combat/GameManager.h"
#include "platform/kits/FlightHud.h"
#include "platform/kits/FlightModel.h"
#include "platform/kits/Launcher.h"
#include "support/Fixture.h"

namespace skyshift {
namespace {

class GameManagerTest : public sky::testing::Headless {};

TEST_F(GameManagerTest, ScoresCountKillsAndGameOverShowsTheHudsEndScreen) {
    LoadJson(R"({"objects":[{"name":"Score","components":[{"type":"GameManager"}]},
        {"name":"Hud","components":[{"type":"FlightHud"}]}]})");
    auto& gm = Get<GameManager>("/Score");
    gm.Score = 9;  // whatever it held, the start clears it
    Step();
    EXPECT_EQ(gm.Score, 0);
    gm.AddScore(25);
    // A kill worth nothing still counts as a kill: the score stays at 25 while Killed goes to 2.
    gm.AddScore(0);
    EXPECT_EQ(gm.Score, 25);
    EXPECT_EQ(gm.Killed, 2);
    gm.GameOver();
    // GameOver reaches the HUD by itself; the test hands it no reference.
    EXPECT_EQ(Get<FlightHud>("/Hud").mode, 1);

    // Switching the HUD off stands for a scene without one, where GameOver has to return quietly.
    Find("/Hud").SetActive(false);
    EXPECT_NO_THROW(gm.GameOver()) << "no HUD: nothing to switch";
}

}  // namespace
}  // namespace skyshift
