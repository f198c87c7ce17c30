// The physics wrapper against raw Bullet on the same scenes, and one busy city.
//
//   build/release/physics_bench
//
// Wrapper/N and Raw/N: N boxes dropped in a pile onto a ground box, 100 steps of 0.02 s from a
// fresh scene per iteration; the wrapper's step includes the transform sync both ways and the
// contact delivery (every box has a listener). BusyCity: 200 traffic cars, 30 enemies, 100
// projectiles in flight; one simulated second (50 fixed steps, 50 frames) per iteration.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/core/Registry.h"
#include "platform/core/Runtime.h"
#include "platform/kits/EnemyAircraft.h"
#include "platform/kits/EnemyVehicle.h"
#include "platform/kits/FlightModel.h"
#include "platform/kits/Health.h"
#include "platform/kits/Munition.h"
#include "platform/kits/TrafficCar.h"
#include "platform/kits/TrafficPath.h"
#include "platform/physics/BulletIncludes.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"

namespace sky {
namespace {

// Times Bullet driven directly, the same pile stepped through PhysicsSystem, and a populated world
// run by whole Runtime frames. PileSlot feeds the same start positions to Raw and Wrapper, which
// is what makes their times comparable. Both build a new world per iteration with the timer
// paused, then time kSteps steps of kDt. BusyCity instead builds its world once and keeps
// advancing it, so its state carries over from one iteration to the next.
constexpr int kSteps = 100;
// Step length in seconds, so kSteps of them simulate 2 s. BusyCity passes it as the frame time
// too.
constexpr float kDt = 0.02f;

// Fills layers of 10 by 10, column first, then row, then layer. Slot 237 is layer 2, row 3, column
// 7, giving (3.5, 4.2, -2.5). Spacing of 1.5 sideways and 1.6 upwards keeps unit boxes apart at
// the start, so the first step has no overlaps to resolve.
Vec3 PileSlot(int i) {
    const int layer = i / 100, row = (i / 10) % 10, col = i % 10;
    return {static_cast<float>(col) * 1.5f - 7.f, 1.f + static_cast<float>(layer) * 1.6f,
            static_cast<float>(row) * 1.5f - 7.f};
}

// Gives each wrapper box a listener, so contact delivery ends in a real virtual call and its cost
// is part of the measured step.
class CountContacts : public Component {
    SKY_COMPONENT(CountContacts)
public:
    int hits = 0;
    void OnCollisionEnter(const Collision&) override { ++hits; }
};
SKY_REGISTER_COMPONENT(CountContacts);

void Raw(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        btDefaultCollisionConfiguration config;
        btCollisionDispatcher dispatcher(&config);
        btDbvtBroadphase broadphase;
        btSequentialImpulseConstraintSolver solver;
        btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
        world.setGravity(btVector3(0, -9.81f, 0));
        // Bullet takes half extents: this is a 100 by 1 by 100 slab, and centring it at y = -0.5
        // puts its top at 0.
        btBoxShape groundShape(btVector3(50, 0.5f, 50));
        btCollisionObject ground;
        ground.setCollisionShape(&groundShape);
        ground.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
        world.addCollisionObject(&ground);
        btBoxShape box(btVector3(0.5f, 0.5f, 0.5f));
        btVector3 inertia;
        // Computed once because all boxes share one shape and a mass of 1; a unit cube gets 1/6 on
        // each axis.
        box.calculateLocalInertia(1, inertia);
        std::vector<std::unique_ptr<btRigidBody>> bodies;
        for (int i = 0; i < n; ++i) {
            // There is no motion state, so the start pose has to go in through the construction
            // info.
            btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, &box, inertia);
            info.m_startWorldTransform =
                btTransform(btQuaternion::getIdentity(), bullet::To(PileSlot(i)));
            bodies.push_back(std::make_unique<btRigidBody>(info));
            // Settled boxes would otherwise fall asleep and make the later steps cheaper.
            bodies.back()->setActivationState(DISABLE_DEACTIVATION);
            world.addRigidBody(bodies.back().get());
        }
        state.ResumeTiming();
        // With zero substeps allowed, Bullet advances by exactly the time given, one step per
        // call, rather than accumulating time and perhaps running none or several.
        for (int s = 0; s < kSteps; ++s) world.stepSimulation(kDt, 0, kDt);
        state.PauseTiming();
        // The world holds plain pointers, and the bodies and the ground are destroyed before it,
        // being declared later, so they must be taken out first.
        for (auto& b : bodies) world.removeRigidBody(b.get());
        world.removeCollisionObject(&ground);
        state.ResumeTiming();
    }
    // An item is one step of the whole pile, not one box.
    state.SetItemsProcessed(state.iterations() * kSteps);
}

void Wrapper(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    log::SetConsoleOutput(false);
    for (auto _ : state) {
        state.PauseTiming();
        // Held by pointer so that the whole runtime can be destroyed below while the timer is
        // paused.
        auto rt = std::make_unique<Runtime>();
        Object& ground = rt->CreateObject("Ground");
        ground.transform().SetPosition({0, -0.5f, 0});
        ground.AddComponent<BoxCollider>().size = {100, 1, 100};
        for (int i = 0; i < n; ++i) {
            Object& o = rt->CreateObject("Box" + std::to_string(i));
            o.transform().SetPosition(PileSlot(i));
            o.AddComponent<Rigidbody>().angularDrag = 0;  // as the raw scene: no damping
            o.AddComponent<BoxCollider>();
            o.AddComponent<CountContacts>();
        }
        PhysicsSystem& ps = PhysicsSystem::Of(*rt);
        state.ResumeTiming();
        // Steps the physics system directly rather than through Runtime::Frame, to leave the rest
        // of the frame out of the figure.
        for (int s = 0; s < kSteps; ++s) ps.FixedStep(kDt);
        state.PauseTiming();
        rt.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kSteps);
}

// Damage only lowers the number; nothing here destroys the object at zero, so a hit does not
// shrink the population being measured.
class BenchHealth : public Component, public IHealth {
    SKY_COMPONENT(BenchHealth)
public:
    int HP = 1000000;
    void ApplyDamage(int d, Object*) override { HP -= d; }
    int hitPoints() const override { return HP; }
};
SKY_REGISTER_COMPONENT(BenchHealth);

void BusyCity(benchmark::State& state) {
    log::SetConsoleOutput(false);
    Runtime rt;
    Object& ground = rt.CreateObject("Ground");
    ground.transform().SetPosition({0, -0.5f, 0});
    ground.AddComponent<BoxCollider>().size = {4000, 1, 4000};
    Object& player = rt.CreateObject("Player");
    player.SetTag("Player");
    player.transform().SetPosition({0, 60, -1500});  // far off: enemies patrol, nobody is hit
    // 20 road loops of 10 cars each.
    for (int l = 0; l < 20; ++l) {
        Object& loop = rt.CreateObject("Loop" + std::to_string(l));
        // Five columns and four rows of loops, 300 apart: loop 7 starts at x = 0, z = -150. Each
        // loop is 200 by 250, so neighbours do not overlap.
        const float x = static_cast<float>(l % 5) * 300.f - 600.f,
                    z = static_cast<float>(l / 5) * 300.f - 450.f;
        loop.AddComponent<TrafficPath>().points = {
            {x, 0, z}, {x, 0, z + 250}, {x + 200, 0, z + 250}, {x + 200, 0, z}};
        for (int c = 0; c < 10; ++c) {
            Object& car = rt.CreateObject("Car");
            car.SetTag("TrafficCar");
            car.transform().SetPosition({x, 0.75f, z});
            car.AddComponent<Rigidbody>().isKinematic = true;
            car.AddComponent<BoxCollider>().size = {2, 1.5f, 4};
            car.AddComponent<BenchHealth>();
            auto& tc = car.AddComponent<TrafficCar>();
            tc.path = loop.GetComponent<TrafficPath>();
            // The rectangle's perimeter is 900, so ten cars 90 apart spread evenly around it.
            tc.PlaceAt(static_cast<float>(c) * 90.f);
        }
    }
    for (int e = 0; e < 30; ++e) {
        Object& en = rt.CreateObject("Enemy" + std::to_string(e));
        en.SetTag("Enemy");
        en.AddComponent<BenchHealth>();
        auto& rb = en.AddComponent<Rigidbody>();
        // Even numbers become aircraft at height 80, odd ones ground vehicles, 15 of each.
        if (e % 2 == 0) {
            en.transform().SetPosition({static_cast<float>(e) * 20.f - 300.f, 80, 0});
            rb.useGravity = false;
            en.AddComponent<BoxCollider>().size = {6, 2, 6};
            en.AddComponent<FlightModel>();
            en.AddComponent<EnemyAircraft>();
        } else {
            en.transform().SetPosition({static_cast<float>(e) * 20.f - 300.f, 1, 200});
            rb.freezeRotation = true;
            en.AddComponent<BoxCollider>().size = {2.5f, 2, 4};
            en.AddComponent<EnemyVehicle>();
        }
    }
    for (int p = 0; p < 100; ++p) {
        Object& shot = rt.CreateObject("Shot");
        shot.SetTag("EnemyBullet");
        shot.transform().SetPosition({static_cast<float>(p) * 7.f - 350.f, 300, 0});
        // Headings 3.6 degrees apart fan the 100 shots over a full circle.
        shot.transform().SetEulerAngles(
            {-80, static_cast<float>(p) * 3.6f, 0});  // climbing, hitting nothing
        auto& m = shot.AddComponent<Munition>();
        m.speed = 20;
        // Long enough that no shot expires, however many iterations the library chooses to run.
        m.lifeTime = 1e9f;
    }
    for (int i = 0; i < 10; ++i) rt.Frame(kDt);  // starts and the first bodies
    for (auto _ : state)
        for (int f = 0; f < 50; ++f) rt.Frame(kDt);
    state.counters["bodies"] = static_cast<double>(PhysicsSystem::Of(rt).bodyCount());
    state.SetLabel("one iteration = one simulated second");
}

// Raw and Wrapper take the same sizes so that equal arguments can be compared: 100 boxes fill one
// layer, 500 fill five.
BENCHMARK(Raw)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond);
BENCHMARK(Wrapper)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond);
BENCHMARK(BusyCity)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sky

BENCHMARK_MAIN();
