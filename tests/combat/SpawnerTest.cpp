// The spawner: copies of its template every so many frames, up to its population cap.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "combat/Spawner.h"
#include "platform/core/PrefabLibrary.h"
#include "platform/render/Renderers.h"
#include "support/Fixture.h"

namespace skyshift {
namespace {

// Built in code: in the test binary a host test registers a component of the same name.
class SpawnerTest : public sky::testing::Headless {
protected:
    // A spawner at (100, 0, 100) with a marker mesh, copying the prefab "Drone" (tag "Drone",
    // scale 2).
    Spawner& Load(float enemyCount, int timeSpawnMax, int radiun = 0) {
        // Runs once per case in the interval test, on the same runtime, so adding "Drone" again
        // under the same name must succeed too.
        std::string err;
        EXPECT_TRUE(rt().prefabs().AddText(
            "Drone", R"({"name":"Drone","tag":"Drone","scale":[2,2,2]})", &err))
            << err;
        Object& o = Create("Spawn");
        o.transform().SetPosition({100, 0, 100});
        o.AddComponent<MeshRenderer>();
        Spawner& s = o.AddComponent<Spawner>();
        // The fields are filled in after the component is added but before any Step, so the first
        // frame already sees them.
        s.Objectman = rt().prefabs().Get("Drone");
        s.enemyCount = enemyCount;
        s.timeSpawnMax = timeSpawnMax;
        s.radiun = radiun;
        return s;
    }
    int drones() { return rt().CountWithTag("Drone"); }
    // The frames on which the count grew, over `frames` frames.
    std::vector<int> SpawnFrames(int frames) {
        // Frames are numbered from 1 at each call, not from the start of the scene. Two copies
        // appearing in one frame would give a single entry.
        std::vector<int> at;
        for (int f = 1; f <= frames; ++f) {
            const int before = drones();
            Step();
            if (drones() > before) at.push_back(f);
        }
        return at;
    }
};

// Zero and negative intervals both fall back to ten frames; a positive interval is used as it is,
// so 4 spawns on frames 4 and 8.
TEST_F(SpawnerTest, IntervalZeroMeansEveryTenthFrameAndOneMeansEveryFrame) {
    struct Case {
        int timeSpawnMax;
        std::vector<int> frames;
    };
    for (const Case& c : {Case{0, {10, 20, 30}}, Case{-3, {10, 20, 30}}, Case{1, {1, 2, 3, 4, 5}},
                          Case{4, {4, 8}}}) {
        SCOPED_TRACE(c.timeSpawnMax);
        // The empty scene clears away the spawner and the copies of the case before, which would
        // otherwise add to the count.
        LoadJson(R"({"objects":[]})", "Case" + std::to_string(c.timeSpawnMax));
        // The cap of 5 is just enough for the longest list, the five spawns at interval 1.
        Load(5, c.timeSpawnMax);
        EXPECT_EQ(SpawnFrames(c.frames.back()), c.frames);
    }
}

TEST_F(SpawnerTest, AtTheCapTheCounterRunsOnSoTheFirstFreeFrameSpawns) {
    Spawner& s = Load(3, 5);
    EXPECT_EQ(SpawnFrames(15), (std::vector<int>{5, 10, 15}));
    EXPECT_EQ(SpawnFrames(20), std::vector<int>{}) << "three is the cap";
    // The spawn on frame 15 set the counter to 0, and the 20 blocked frames then took it to 20,
    // far past the interval of 5.
    EXPECT_EQ(s.timeSpawn, 20.f);

    rt().Destroy(*rt().FindObjectsWithTag("Drone").front());
    EXPECT_EQ(drones(), 2) << "a copy on its way out no longer counts";
    // The counter is already past 5, so the first frame with room spawns and sets it back to 0.
    Step();
    EXPECT_EQ(drones(), 3) << "refilled at once, not after another interval";
    EXPECT_EQ(s.timeSpawn, 0.f);
}

TEST_F(SpawnerTest, CopiesAppearTwentyUpWithinTheSpreadScaledLongAndUnturned) {
    // A cap of 1000 never blocks 400 frames at interval 1, and 400 copies are plenty for every
    // offset and length to turn up.
    Spawner& s = Load(1000, 1, 5);
    Step(400);
    std::set<int> xs, zs, lengths;
    for (Object* d : rt().FindObjectsWithTag("Drone")) {
        const Vec3 p = d->transform().position();
        const Vec3 scale = d->transform().localScale();
        // The cast cuts toward zero, so an offset of -4.5 would pass as -4; the whole-number check
        // on x below rules that out for this axis.
        xs.insert(static_cast<int>(p.x - 100));
        zs.insert(static_cast<int>(p.z - 100));
        EXPECT_EQ(p.y, 20.f);
        EXPECT_EQ(p.x, std::floor(p.x));
        EXPECT_EQ(scale.y, 2.f);
        EXPECT_EQ(scale.z, 2.f);
        lengths.insert(static_cast<int>(scale.x));
        EXPECT_EQ(scale.x, std::floor(scale.x));
        EXPECT_EQ(d->transform().rotation(), Quat(1, 0, 0, 0));
    }
    // A spread of 5 gives whole offsets from -5 up to 4: the upper end is left out.
    EXPECT_EQ(xs, (std::set<int>{-5, -4, -3, -2, -1, 0, 1, 2, 3, 4}));
    EXPECT_EQ(zs, (std::set<int>{-5, -4, -3, -2, -1, 0, 1, 2, 3, 4}));
    // The template's x scale of 2 is replaced by a whole length from 5 to 19. Fifteen different
    // values between those ends means that none is missing, while y and z keep their 2.
    EXPECT_EQ(*lengths.begin(), 5);
    EXPECT_EQ(*lengths.rbegin(), 19);
    EXPECT_EQ(lengths.size(), 15u);
    EXPECT_FALSE(s.GetComponent<MeshRenderer>()->enabled()) << "the marker is hidden in play";

    // No spread: straight above.
    s.radiun = 0;
    Step();
    // Relies on the tag search listing the newest copy last.
    EXPECT_EQ(rt().FindObjectsWithTag("Drone").back()->transform().position(), Vec3(100, 20, 100));
}

TEST_F(SpawnerTest, WithoutATemplateItDoesNothingAndSaysSoOnce) {
    log::Capture logs;
    Spawner& s = Load(3, 1);
    // Cleared before the first frame. At interval 1 each of the 30 frames would be a chance to
    // complain, yet one line is expected.
    s.Objectman = nullptr;
    Step(30);
    EXPECT_EQ(logs.Count("no template"), 1);
    EXPECT_NE(logs.lines().front().find("/Spawn"), std::string::npos);
}

}  // namespace
}  // namespace skyshift
