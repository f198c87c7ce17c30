// Routines kept in start order in the Runtime's arrays, their frames in the pool: order across
// ends and starts, owners that go in the middle of a frame, stops while a routine runs, and
// memory that is reused over many start and stop cycles.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <utility>

#include "platform/core/Registry.h"
#include "support/Fixture.h"

namespace sky {
namespace {

std::vector<std::string>* gTrace = nullptr;
void Trace(const std::string& s) {
    if (gTrace) gTrace->push_back(s);
}

class Looper : public Component {
    SKY_COMPONENT(Looper)
public:
    int ticks = 0;
    RoutineId own = 0;
    std::vector<int> empty;
    std::function<void(Looper&)> onTick;  // runs once, inside the routine, at its next tick

    Routine Tick(std::string label) {
        while (true) {
            ++ticks;
            Trace(label);
            if (onTick) std::exchange(onTick, nullptr)(*this);
            co_await NextFrame{};
        }
    }
    Routine Throws(bool atOnce) {
        if (!atOnce) co_await NextFrame{};
        (void)At(empty, 0, "nothing");
        ++ticks;
    }
    // Its child stops every routine of the component, both of them running at the time (the
    // parent in the frame's pass or in its own start): each goes on to its next wait, and nothing
    // after that wait runs.
    Routine ParentOfAStopper(bool waitFirst) {
        if (waitFirst) co_await NextFrame{};
        Trace("parent begins");
        co_await WaitForRoutine{StartRoutine(StopsAll())};
        Trace("never");
    }
    Routine StopsAll() {
        StopRoutines();
        Trace("child stopped both");
        co_await NextFrame{};
        Trace("never");
    }
    Routine StopsItself() {
        co_await NextFrame{};
        StopRoutine(own);
        Trace("stopped itself");
        co_await NextFrame{};
        Trace("never");
    }
    Routine WaitsFor(RoutineId other) {
        co_await WaitForRoutine{other};
        Trace("waited");
    }
    // Holds a frame larger than the pool hands out.
    Routine Large() {
        std::array<char, 4096> buffer{};
        buffer[4095] = 7;
        co_await NextFrame{};
        ticks += buffer[4095];
    }
};
SKY_REGISTER_COMPONENT(Looper);

class RoutineTest : public testing::Headless {
protected:
    void SetUp() override { gTrace = &trace; }
    void TearDown() override { gTrace = nullptr; }
    Looper& Make(const std::string& name, Object* parent = nullptr) {
        return Create(name, parent).AddComponent<Looper>();
    }
    std::vector<std::string> trace;
};

TEST_F(RoutineTest, RoutinesResumeInStartOrderAcrossEndsAndStarts) {
    std::vector<Looper*> l;
    std::vector<RoutineId> ids;
    for (const char* n : {"a", "b", "c", "d"}) {
        l.push_back(&Make(n));
        ids.push_back(l.back()->StartRoutine(l.back()->Tick(n)));
    }
    Step();
    trace.clear();
    l[1]->StopRoutine(ids[1]);
    l[0]->StopRoutine(ids[0]);
    const RoutineId e = l[0]->StartRoutine(l[0]->Tick("e"));  // runs at once
    Step();
    EXPECT_EQ(trace, (std::vector<std::string>{"e", "c", "d", "e"}));
    // Started from inside another routine during the pass: runs at once, then from the next frame
    // after every routine started before it.
    trace.clear();
    l[2]->onTick = [](Looper& self) { self.StartRoutine(self.Tick("f")); };
    Step();
    EXPECT_EQ(trace, (std::vector<std::string>{"c", "f", "d", "e"}));
    trace.clear();
    l[3]->StopRoutine(e);
    l[3]->StopRoutine(e);  // twice, and ids that ended long ago, are harmless
    l[3]->StopRoutine(ids[1]);
    Step();
    EXPECT_EQ(trace, (std::vector<std::string>{"c", "d", "f"}));
    EXPECT_EQ(rt().runningRoutines(), 3);
}

// Who ends the routine, and when, in the middle of a frame; no resume may reach a component that
// is gone (the sanitized build checks the frames and the components).
TEST_F(RoutineTest, OwnersThatGoInTheMiddleOfAFrame) {
    struct Case {
        const char* what;
        std::function<void(Runtime&, Looper& victim)> act;
        int ticksThatFrame;  // the victim's tick in the frame of the act (it resumes after the
                             // actor)
    };
    const std::vector<Case> cases = {
        {"component destroyed", [](Runtime& rt, Looper& v) { rt.Destroy(v); }, 1},
        {"object destroyed", [](Runtime& rt, Looper& v) { rt.Destroy(v.gameObject()); }, 1},
        {"object deactivated", [](Runtime&, Looper& v) { v.gameObject().SetActive(false); }, 0},
        {"parent deactivated",
         [](Runtime&, Looper& v) { v.gameObject().parent()->SetActive(false); }, 0},
        {"routines stopped", [](Runtime&, Looper& v) { v.StopRoutines(); }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Object& group = Create("Group");
        Looper& actor = Make("Actor");
        Looper& victim = Make("Victim", &group);
        actor.StartRoutine(actor.Tick("actor"));
        victim.StartRoutine(victim.Tick("victim"));
        Step(2);
        auto victimTicks = [&] { return std::count(trace.begin(), trace.end(), "victim"); };
        const auto before = victimTicks();
        actor.onTick = [&](Looper&) { c.act(rt(), victim); };
        Step();
        EXPECT_EQ(victimTicks(), before + c.ticksThatFrame);
        Step(3);
        EXPECT_EQ(victimTicks(), before + c.ticksThatFrame) << "ended, not paused";
        EXPECT_EQ(rt().runningRoutines(), 1);  // the actor's
        actor.StopRoutines();
        rt().Destroy(group);
        rt().Destroy(actor.gameObject());
        Step();
        EXPECT_EQ(rt().runningRoutines(), 0);
    }
}

// Each object keeps its running routines in a list, so that ending them does not walk every
// routine; the lists move with the arrays when ended routines are swept out. A long random run
// of starts, stops, deactivations and destroys, with sweeps between them, checks that exactly the
// right routines end.
class Tracked : public Component {
    SKY_COMPONENT(Tracked)
public:
    // Set by the routine's frame when it goes, however it ends.
    struct Flag {
        std::shared_ptr<bool> ended;
        ~Flag() { *ended = true; }
    };
    Routine Run(std::shared_ptr<bool> ended, int frames) {
        Flag flag{std::move(ended)};
        for (int i = 0; frames < 0 || i < frames; ++i) co_await NextFrame{};
    }
};
SKY_REGISTER_COMPONENT(Tracked);

TEST_F(RoutineTest, EveryWayOfEndingRoutinesEndsExactlyTheirOwnersRoutines) {
    std::mt19937 rng(5);
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    struct Started {
        RoutineId id;
        Ref<Tracked> owner;
        Object* object;
        std::shared_ptr<bool> ended;
        int endsAt;  // frame count when it returns by itself, or -1
        bool stopped = false;
    };
    std::vector<Started> started;
    std::vector<Ref<Object>> objects;
    for (int i = 0; i < 12; ++i) {
        Object& o = Create("O" + std::to_string(i), i % 3 ? objects[0].get() : nullptr);
        o.AddComponent<Tracked>();
        o.AddComponent<Tracked>();
        objects.emplace_back(&o);
    }
    auto check = [&](int step) {
        int running = 0;
        for (auto& s : started) {
            const bool gone = s.stopped || !s.owner || !s.owner->gameObject().activeInHierarchy() ||
                              (s.endsAt >= 0 && static_cast<int>(Time::frameCount()) >= s.endsAt);
            ASSERT_EQ(*s.ended, gone) << "routine " << s.id << " at step " << step;
            running += !gone;
        }
        ASSERT_EQ(rt().runningRoutines(), running) << "at step " << step;
    };
    for (int step = 0; step < 2500; ++step) {
        std::vector<Tracked*> owners;
        for (auto& o : objects)
            if (o && !o->destroyed())
                for (auto* t : o->GetComponents<Tracked>()) owners.push_back(t);
        if (owners.empty()) break;
        Tracked& t = *owners[static_cast<std::size_t>(pick(static_cast<int>(owners.size())))];
        switch (pick(10)) {
            case 0:
            case 1:
            case 2:
            case 3:
                if (t.gameObject().activeInHierarchy()) {
                    auto ended = std::make_shared<bool>(false);
                    const int frames = pick(3) ? -1 : 1 + pick(4);
                    const int endsAt =
                        frames < 0 ? -1 : static_cast<int>(Time::frameCount()) + frames;
                    const RoutineId id = t.StartRoutine(t.Run(ended, frames));
                    if (id == 0) break;  // refused: its object waits to be destroyed
                    started.push_back({id, Ref<Tracked>(&t), &t.gameObject(), ended, endsAt});
                }
                break;
            case 4:
                if (!started.empty()) {
                    auto& s =
                        started[static_cast<std::size_t>(pick(static_cast<int>(started.size())))];
                    if (s.owner) s.owner->StopRoutine(s.id);
                    s.stopped = true;
                }
                break;
            case 5:
                t.StopRoutines();
                for (auto& s : started)
                    if (s.owner.get() == &t) s.stopped = true;
                break;
            case 6: {  // deactivating ends the routines of the whole tree for good
                Object& o = t.gameObject();
                o.SetActive(!o.activeSelf());
                for (auto& s : started)
                    if (s.owner && !s.owner->gameObject().activeInHierarchy()) s.stopped = true;
                break;
            }
            case 7:
                if (pick(16) == 0) {
                    rt().Destroy(t.gameObject());
                } else if (pick(4) == 0) {
                    rt().Destroy(t);
                }
                break;
            default:
                Step();
                break;
        }
        if (owners.size() < 40 && pick(6) == 0) {
            Object& o = Create("N", pick(2) ? objects[0].get() : nullptr);
            o.AddComponent<Tracked>();
            objects.emplace_back(&o);
        }
        check(step);
        if (::testing::Test::HasFatalFailure()) return;
    }
    EXPECT_GT(started.size(), 500u);
}

TEST_F(RoutineTest, ARoutineStoppedWhileItRunsGoesOnToItsNextWaitOnly) {
    Looper& l = Make("L");
    Step();
    for (bool waitFirst : {false, true}) {
        SCOPED_TRACE(waitFirst ? "parent in the frame's pass" : "parent in its start");
        trace.clear();
        l.StartRoutine(l.ParentOfAStopper(waitFirst));
        Step(3);
        EXPECT_EQ(trace, (std::vector<std::string>{"parent begins", "child stopped both"}));
        EXPECT_EQ(rt().runningRoutines(), 0);
    }
    trace.clear();
    l.own = l.StartRoutine(l.StopsItself());
    Step(3);
    EXPECT_EQ(trace, (std::vector<std::string>{"stopped itself"}));
    EXPECT_EQ(rt().runningRoutines(), 0);

    // Waiting for a routine that is stopped, or that never started, ends at the next frame.
    trace.clear();
    const RoutineId ticking = l.StartRoutine(l.Tick("t"));
    l.StartRoutine(l.WaitsFor(ticking));
    l.StartRoutine(l.WaitsFor(0));
    Step();
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "waited"), 1);
    l.StopRoutine(ticking);
    Step();
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "waited"), 2);
}

TEST_F(RoutineTest, ARoutineThatFailsBeforeItsFirstWaitEndsWithOneLine) {
    Looper& l = Make("L");
    Step();
    log::Capture capture;
    EXPECT_NE(l.StartRoutine(l.Throws(true), "Fails"), 0u);
    l.StartRoutine(l.Throws(false), "FailsLater");
    EXPECT_EQ(rt().runningRoutines(), 1);
    Step(2);
    EXPECT_EQ(rt().runningRoutines(), 0);
    EXPECT_EQ(l.ticks, 0);
    ASSERT_EQ(capture.lines().size(), 2u);
    EXPECT_NE(capture.lines()[0].find("Looper on /L: Fails stopped: missing nothing[0]"),
              std::string::npos)
        << capture.lines()[0];
    EXPECT_NE(capture.lines()[1].find("FailsLater stopped"), std::string::npos)
        << capture.lines()[1];
}

TEST_F(RoutineTest, ManyStartAndStopCyclesReuseTheSameMemory) {
    const std::size_t liveBefore = detail::FramePool::liveBlocks();
    std::size_t chunksAfterFirst = 0;
    RoutineId firstId = 0;
    for (int cycle = 0; cycle < 40; ++cycle) {
        std::vector<Looper*> ls;
        for (int i = 0; i < 500; ++i) {
            Looper& l = Make("L");
            const RoutineId id = l.StartRoutine(l.Tick("x"));
            if (!firstId) firstId = id;
            ls.push_back(&l);
        }
        ls[0]->StartRoutine(ls[0]->Large());
        Object& off = Create("Off");
        off.SetActive(false);
        auto& refused = off.AddComponent<Looper>();
        EXPECT_EQ(refused.StartRoutine(refused.Tick("refused")), 0u);  // its frame is freed at once
        trace.clear();
        Step(2);
        EXPECT_EQ(trace.size(), 1000u);
        EXPECT_EQ(ls[0]->ticks, 3 + 7);
        ls[0]->StopRoutine(firstId);  // an id of the first cycle stops nothing now
        EXPECT_EQ(rt().runningRoutines(), cycle == 0 ? 499 : 500);
        // Half end by stopping, half with their objects.
        for (std::size_t i = 0; i < ls.size(); ++i) {
            if (i % 2)
                ls[i]->StopRoutines();
            else
                rt().Destroy(ls[i]->gameObject());
        }
        for (auto* l : ls) rt().Destroy(l->gameObject());
        rt().Destroy(off);
        Step();
        EXPECT_EQ(rt().runningRoutines(), 0);
        EXPECT_EQ(detail::FramePool::liveBlocks(), liveBefore);
        if (cycle == 0) chunksAfterFirst = detail::FramePool::chunks();
    }
    EXPECT_EQ(detail::FramePool::chunks(), chunksAfterFirst);
}

}  // namespace
}  // namespace sky
