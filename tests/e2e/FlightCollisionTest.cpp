// The flying form against the real city: full-throttle dives from several headings and heights
// never leave it below the ground or inside a building, and flying level into a wall stops it at
// the wall. The collision is the physics' own (the flight model only commands a velocity).
#include <gtest/gtest.h>

#include <cmath>

#include "e2e/E2E.h"
#include "platform/core/Math.h"
#include "platform/core/Runtime.h"
#include "platform/kits/FlightModel.h"
#include "platform/physics/Collider.h"

namespace skyshift::e2e {
namespace {

using namespace sky;

// Mission 1 started, switched to the flying form, made hard to kill (enemy rounds are not the
// point here).
struct Flying {
    Run run{[] {
        HostOptions o;
        o.startScene = "GamePlay";
        return o;
    }()};
    Object* fly = nullptr;
    FlightModel* fm = nullptr;

    Flying() {
        EXPECT_EQ(run.Play("wait 1\ntap PT07GamePlay.StartLevel\nwait 0.5\n"
                           "tap PT07GamePlay.ChangeMode\nwait 0.1\n"
                           "set /FlyBike.DamageManager.HP 1000000\n"),
                  0)
            << run.Dump();
        fly = rt().activeScene().FindPath("/FlyBike");
        fm = fly ? fly->GetComponent<FlightModel>() : nullptr;
    }
    Runtime& rt() { return run.host().rt(); }
    // Puts the aircraft at a pose, at full throttle.
    void Place(const Vec3& at, const Vec3& euler) {
        fly->transform().SetPositionAndRotation(at, math::Euler(euler));
        fm->targetRotation = fly->transform().rotation();
        fm->roll = fm->pitch = fm->yaw = 0;
        fm->throttleSpeed = fm->maxSpeed;
    }
};

// The world boxes of the city's buildings.
struct Box {
    Vec3 centre, half;
    std::string name;
};
std::vector<Box> Buildings(Runtime& rt) {
    std::vector<Box> out;
    Object* all = rt.activeScene().FindPath("/City/Buildings");
    if (!all) return out;
    for (const auto& b : all->children())
        out.push_back({b->transform().position(), b->transform().lossyScale() * 0.5f, b->name()});
    return out;
}
const Box* Inside(const std::vector<Box>& boxes, const Vec3& p, float margin) {
    for (const Box& b : boxes) {
        const Vec3 d = glm::abs(p - b.centre) - b.half;
        if (d.x < -margin && d.y < -margin && d.z < -margin) return &b;
    }
    return nullptr;
}

TEST(FlightCollision, FullDivesNeverEndBelowTheGroundOrInsideABuilding) {
    struct Dive {
        Vec3 at;
        float heading, nose;  // degrees; the nose this far below the horizon
        float stick;          // "Mouse Y" held: 0 keeps the dive, -1 pitches on through loops
    };
    const Dive dives[] = {
        {{0, 145, 40}, 0, 90, 0},         // straight down into the park, from near the ceiling
        {{-40, 60, 0}, 90, 60, 0},        // steep, into the park
        {{30, 20, -40}, 200, 35, 0},      // shallow, from low
        {{150, 120, 150}, 45, 70, 0},     // onto the roofs of a block
        {{-150, 100, -250}, 300, 50, 0},  // across a block of buildings
        {{250, 80, 0}, 135, 80, -1},      // pitching on, again and again into the ground
    };
    for (const Dive& d : dives) {
        Flying f;
        ASSERT_NE(f.fm, nullptr);
        const auto buildings = Buildings(f.rt());
        ASSERT_GT(buildings.size(), 50u);
        f.Place(d.at, {d.nose, d.heading, 0});
        ASSERT_EQ(f.run.Play("hold Forward\naxis Mouse Y " + std::to_string(d.stick) + "\n"), 0);
        float lowest = 1e9f;
        for (int frame = 0; frame < 20 * 60; ++frame) {
            ASSERT_EQ(f.run.Play("frames 1\n"), 0);
            const Vec3 p = f.fly->transform().position();
            lowest = std::min(lowest, p.y);
            ASSERT_GE(p.y, 0.f) << "dive from " << d.at.y << " heading " << d.heading
                                << ": below the ground at frame " << frame << " (" << p.x << ", "
                                << p.y << ", " << p.z << ")";
            const Box* in = Inside(buildings, p, 0.05f);
            ASSERT_EQ(in, nullptr) << "dive from " << d.at.y << " heading " << d.heading
                                   << ": inside " << (in ? in->name : "") << " at frame " << frame;
        }
        // It did reach the ground or a roof (the dive was a real one).
        EXPECT_LT(lowest, d.at.y - 15.f) << "dive from " << d.at.y << " heading " << d.heading;
    }
}

TEST(FlightCollision, FlyingLevelIntoAWallStopsAtTheWall) {
    Flying f;
    ASSERT_NE(f.fm, nullptr);
    const auto buildings = Buildings(f.rt());
    ASSERT_FALSE(buildings.empty());
    // A building of the block south-east of the park; the aircraft comes at its south wall
    // along the street, a little below its roof.
    const Box* wall = nullptr;
    for (const Box& b : buildings)
        if (b.centre.x > 100 && b.centre.x < 200 && b.centre.z > -200 && b.centre.z < -100 &&
            b.half.y * 2 >= 18 && (!wall || b.centre.z < wall->centre.z))
            wall = &b;
    ASSERT_NE(wall, nullptr);
    const float face = wall->centre.z - wall->half.z;
    const float height = std::min(10.f, wall->half.y * 2 - 4);
    f.Place({wall->centre.x, height, face - 14}, {0, 0, 0});
    ASSERT_EQ(f.run.Play("hold Forward\nwait 4\n"), 0);
    const Vec3 p = f.fly->transform().position();
    EXPECT_LT(p.z, face) << "went through " << wall->name << " (south face at z " << face << ")";
    EXPECT_GT(p.z, face - 5.f) << "stopped short of " << wall->name;
    EXPECT_EQ(Inside(buildings, p, 0.05f), nullptr);
    EXPECT_NEAR(p.x, wall->centre.x, 3.f);  // pressed against it, not slid off round it
}

}  // namespace
}  // namespace skyshift::e2e
