#include <gtest/gtest.h>

#include <cstring>

#include "platform/kits/CarController.h"
#include "support/Fixture.h"
#include "ui_effects/ParticlesOnOff.h"

namespace skyshift {
namespace {

// Writes a float field or state of a component by name (the car's speed is state of its model).
struct SetFloat : FieldVisitor {
    const char* name;
    float value;
    SetFloat(const char* n, float v) : name(n), value(v) {}
    void Value(const char* n, FieldValue v, bool) override {
        if (std::strcmp(n, name) == 0)
            if (auto** p = std::get_if<float*>(&v)) **p = value;
    }
};

class ParticlesOnOffTest : public sky::testing::Headless {};

TEST_F(ParticlesOnOffTest, ParticlesShowOnlyAboveHalfAMetrePerSecond) {
    Object& car = Create("Car");
    auto& cc = car.AddComponent<CarController>();
    cc.SetEnabled(false);  // its model would overwrite the speed set here
    Object& particles = Create("Particles", &car);
    car.AddComponent<ParticlesOnOff>();
    const std::pair<float, bool> cases[] = {
        {0.f, false}, {0.5f, false}, {0.51f, true}, {12.f, true}, {0.2f, false}};
    for (auto [speed, shown] : cases) {
        SetFloat set("speed", speed);
        cc.fields(set);
        ASSERT_FLOAT_EQ(cc.CurrentSpeed(), speed);
        Step();
        EXPECT_EQ(particles.activeSelf(), shown) << "speed " << speed;
    }
}

}  // namespace
}  // namespace skyshift
