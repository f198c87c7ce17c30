// The host core's frame dispatch, routines and delayed calls.
//
// Dispatch: 10,000 components of 8 types, attached in shuffled order, each with a trivial frame
// step, stepped through Runtime::Frame, against the same steps called by a hand-written loop of
// direct, non-inlined calls. Goal: at most 1.5x the loop, and a steady frame allocates nothing
// (counted with a replaced global operator new).
// Routines: 10,000 routines resumed once a frame against 10,000 frame-step callbacks doing the
// same work. Goal: at most 1.3x, and a steady frame allocates nothing, also while routines start
// and end in it.
// Delayed calls: a queue of 10,000 pending calls, each rescheduling itself when it runs.
// Scaling: the frame's cost per component, tag lookups, tearing down and destroying at sizes
// from 1,000 to 100,000 objects: each is meant to stay flat (or linear) as the world grows.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <random>
#include <vector>

#include "platform/core/Runtime.h"

namespace {
std::atomic<long long> gAllocations{0};
}  // namespace

// Every heap allocation of the process passes here, so a frame's allocations can be counted.
// GCC sees malloc behind our operator new and free behind our delete, and takes the pair for a
// mismatch once both are inlined; they do match.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
    return operator new(n);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

using namespace sky;

constexpr int kComponents = 10'000;  // unless a benchmark's argument says otherwise
constexpr int kTypes = 8;
constexpr double kFrame = 1.0 / 60.0;

// The trivial step each type does; not inlined, so that both sides pay one real call for it.
#define SKY_BENCH_TYPE(N)                                 \
    class Step##N : public Component {                    \
        SKY_COMPONENT(Step##N)                            \
    public:                                               \
        long long total = 0;                              \
        [[gnu::noinline]] void Work() { total += N + 1; } \
        void Update() override { Work(); }                \
    };
SKY_BENCH_TYPE(0)
SKY_BENCH_TYPE(1)
SKY_BENCH_TYPE(2)
SKY_BENCH_TYPE(3)
SKY_BENCH_TYPE(4)
SKY_BENCH_TYPE(5)
SKY_BENCH_TYPE(6)
SKY_BENCH_TYPE(7)
#undef SKY_BENCH_TYPE

// The components made for the scene, in scene order with their type, and by type.
struct Built {
    struct Entry {
        int type;
        Component* c;
    };
    std::vector<Entry> inOrder;
    std::vector<Step0*> s0;
    std::vector<Step1*> s1;
    std::vector<Step2*> s2;
    std::vector<Step3*> s3;
    std::vector<Step4*> s4;
    std::vector<Step5*> s5;
    std::vector<Step6*> s6;
    std::vector<Step7*> s7;
};

// One object per component (ten per parent, so the tree has depth), types in shuffled order, or
// in runs: the eight types one after another over and over, as a scene made of copies of a few
// prefabs gives.
Built BuildScene(Runtime& rt, int count = kComponents, bool shuffled = true) {
    std::vector<int> types(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) types[static_cast<std::size_t>(i)] = i % kTypes;
    std::mt19937 rng(42);
    if (shuffled) std::shuffle(types.begin(), types.end(), rng);
    Built b;
    Object* parent = nullptr;
    for (int i = 0; i < count; ++i) {
        if (i % 10 == 0) parent = &rt.CreateObject("Group");
        Object& o = rt.CreateObject("Item", parent);
        const int type = types[static_cast<std::size_t>(i)];
        switch (type) {
            case 0:
                b.s0.push_back(&o.AddComponent<Step0>());
                break;
            case 1:
                b.s1.push_back(&o.AddComponent<Step1>());
                break;
            case 2:
                b.s2.push_back(&o.AddComponent<Step2>());
                break;
            case 3:
                b.s3.push_back(&o.AddComponent<Step3>());
                break;
            case 4:
                b.s4.push_back(&o.AddComponent<Step4>());
                break;
            case 5:
                b.s5.push_back(&o.AddComponent<Step5>());
                break;
            case 6:
                b.s6.push_back(&o.AddComponent<Step6>());
                break;
            default:
                b.s7.push_back(&o.AddComponent<Step7>());
                break;
        }
        b.inOrder.push_back({type, o.components().back().get()});
    }
    return b;
}

// The same steps in the same (scene) order, each a direct call picked by the type.
void BM_HandWrittenLoop(benchmark::State& state) {
    Runtime rt;
    Built b = BuildScene(rt);
    for (auto _ : state) {
        for (const auto& e : b.inOrder) {
            switch (e.type) {
                case 0:
                    static_cast<Step0*>(e.c)->Work();
                    break;
                case 1:
                    static_cast<Step1*>(e.c)->Work();
                    break;
                case 2:
                    static_cast<Step2*>(e.c)->Work();
                    break;
                case 3:
                    static_cast<Step3*>(e.c)->Work();
                    break;
                case 4:
                    static_cast<Step4*>(e.c)->Work();
                    break;
                case 5:
                    static_cast<Step5*>(e.c)->Work();
                    break;
                case 6:
                    static_cast<Step6*>(e.c)->Work();
                    break;
                default:
                    static_cast<Step7*>(e.c)->Work();
                    break;
            }
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kComponents);
}
BENCHMARK(BM_HandWrittenLoop);

// For reference: the loop a game without scene order would write, one pass per type. Every call
// site then calls one function, so no call is mispredicted.
void BM_HandWrittenLoopByType(benchmark::State& state) {
    Runtime rt;
    Built b = BuildScene(rt);
    for (auto _ : state) {
        for (auto* c : b.s0) c->Work();
        for (auto* c : b.s1) c->Work();
        for (auto* c : b.s2) c->Work();
        for (auto* c : b.s3) c->Work();
        for (auto* c : b.s4) c->Work();
        for (auto* c : b.s5) c->Work();
        for (auto* c : b.s6) c->Work();
        for (auto* c : b.s7) c->Work();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kComponents);
}
BENCHMARK(BM_HandWrittenLoopByType);

// Runs the timed frames, counting the allocations they make ("allocs/frame").
void TimeFrames(benchmark::State& state, Runtime& rt) {
    const long long before = gAllocations.load();
    long long frames = 0;
    for (auto _ : state) {
        rt.Frame(kFrame);
        ++frames;
    }
    state.counters["allocs/frame"] =
        benchmark::Counter(static_cast<double>(gAllocations.load() - before) /
                           static_cast<double>(std::max(1LL, frames)));
}

void FrameOf(benchmark::State& state, bool shuffled) {
    log::SetConsoleOutput(false);
    const int count = state.range(0) ? static_cast<int>(state.range(0)) : kComponents;
    Runtime rt;
    BuildScene(rt, count, shuffled);
    for (int i = 0; i < 3; ++i) rt.Frame(kFrame);  // starts, order lists
    TimeFrames(state, rt);
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["ns/component"] = benchmark::Counter(
        static_cast<double>(count),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
void BM_RuntimeFrame(benchmark::State& state) {
    FrameOf(state, true);
}
// 0: the 10,000 of the comparison with the hand-written loop. The frame's cost per component at
// 100,000 against 1,000 is meant to stay within 1.5x (the storage and the order kept for the
// cache, not the scene's size, decide it).
BENCHMARK(BM_RuntimeFrame)->Arg(0)->Arg(1'000)->Arg(10'000)->Arg(100'000);
// The same with the types in runs. With shuffled types the processor's prediction of the next
// virtual call learns the whole sequence of a small scene, not that of a large one; in runs it
// predicts every call at every size, so what is left to grow with the size is memory.
void BM_RuntimeFrameInRuns(benchmark::State& state) {
    FrameOf(state, false);
}
BENCHMARK(BM_RuntimeFrameInRuns)->Arg(1'000)->Arg(10'000)->Arg(100'000);

// --- routines against callbacks doing the same work ------------------------------------------

class Resumer : public Component {
    SKY_COMPONENT(Resumer)
public:
    long long total = 0;
    [[gnu::noinline]] void Work() { total += 1; }
    Routine Loop() {
        while (true) {
            Work();
            co_await NextFrame{};
        }
    }
};

class Caller : public Component {
    SKY_COMPONENT(Caller)
public:
    long long total = 0;
    [[gnu::noinline]] void Work() { total += 1; }
    void Update() override { Work(); }
};

void BM_FrameCallbacks(benchmark::State& state) {
    Runtime rt;
    for (int i = 0; i < kComponents; ++i) rt.CreateObject("C").AddComponent<Caller>();
    for (int i = 0; i < 3; ++i) rt.Frame(kFrame);
    for (auto _ : state) rt.Frame(kFrame);
    state.SetItemsProcessed(state.iterations() * kComponents);
}
BENCHMARK(BM_FrameCallbacks);

void BM_RoutineResumes(benchmark::State& state) {
    Runtime rt;
    for (int i = 0; i < kComponents; ++i) {
        auto& r = rt.CreateObject("R").AddComponent<Resumer>();
        r.StartRoutine(r.Loop());
    }
    for (int i = 0; i < 3; ++i) rt.Frame(kFrame);
    TimeFrames(state, rt);
    state.SetItemsProcessed(state.iterations() * kComponents);
}
BENCHMARK(BM_RoutineResumes);

// 100 routines start and 100 end in every frame, 10,000 running: starting, ending and the sweep
// of ended ones in a steady game, which reuses the pooled frames and the routine arrays.
class Spawner : public Component {
    SKY_COMPONENT(Spawner)
public:
    long long total = 0;
    [[gnu::noinline]] void Work() { total += 1; }
    Routine Hundred() {
        for (int i = 0; i < 100; ++i) {
            Work();
            co_await NextFrame{};
        }
    }
    void Update() override {
        for (int i = 0; i < 100; ++i) StartRoutine(Hundred());
    }
};

void BM_RoutineChurn(benchmark::State& state) {
    Runtime rt;
    rt.CreateObject("S").AddComponent<Spawner>();
    for (int i = 0; i < 200; ++i) rt.Frame(kFrame);  // 10,000 running from here on
    TimeFrames(state, rt);
    state.counters["running"] = benchmark::Counter(rt.runningRoutines());
    state.SetItemsProcessed(state.iterations() * kComponents);
}
BENCHMARK(BM_RoutineChurn);

// --- the delayed-call queue ---------------------------------------------------------------------

class Rescheduler : public Component {
    SKY_COMPONENT(Rescheduler)
public:
    long long runs = 0;
    std::mt19937 rng{7};
    void Again() {
        ++runs;
        std::uniform_real_distribution<float> d(0.5f, 2.f);
        Invoke(
            d(rng), [this] { Again(); }, "Again");
    }
};

// 10,000 calls pending, due over the next 0.5 to 2 s; every one that runs asks again.
void BM_DelayedCallQueue(benchmark::State& state) {
    Runtime rt;
    auto& owner = rt.CreateObject("Q").AddComponent<Rescheduler>();
    for (int i = 0; i < kComponents; ++i) owner.Again();
    owner.runs = 0;
    for (int i = 0; i < 120; ++i) rt.Frame(kFrame);
    const long long runsBefore = owner.runs;
    for (auto _ : state) rt.Frame(kFrame);
    state.counters["pending"] = benchmark::Counter(rt.pendingInvokes());
    state.counters["calls/frame"] = benchmark::Counter(
        static_cast<double>(owner.runs - runsBefore) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_DelayedCallQueue);

// Asking for and cancelling one call while 10,000 are pending.
void BM_InvokeAndCancel(benchmark::State& state) {
    Runtime rt;
    auto& owner = rt.CreateObject("Q").AddComponent<Rescheduler>();
    for (int i = 0; i < kComponents; ++i) owner.Invoke(1.f + static_cast<float>(i) * 1e-3f, [] {});
    for (auto _ : state) {
        const InvokeId id = owner.Invoke(1.5f, [] {});
        owner.CancelInvoke(id);
    }
}
BENCHMARK(BM_InvokeAndCancel);

// --- tag lookups
// ----------------------------------------------------------------------------------

// `count` objects, ten under each parent, 20 of them tagged, spread evenly over the scene (the
// first a fortieth of the way in), as enemies are among the city's buildings and traffic.
void BuildTagged(Runtime& rt, int count) {
    constexpr int kTagged = 20;
    Object* parent = nullptr;
    for (int i = 0; i < count; ++i) {
        if (i % 10 == 0) parent = &rt.CreateObject("Group");
        Object& o = rt.CreateObject("Item", parent);
        if ((i * kTagged + count / 2) % count < kTagged) o.SetTag("Enemy");
    }
    rt.Frame(kFrame);
}

// Goal: the same cost (within 2x) at 1,000 and at 100,000 objects.
void BM_FindObjectsWithTag(benchmark::State& state) {
    Runtime rt;
    BuildTagged(rt, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto found = rt.FindObjectsWithTag("Enemy");
        benchmark::DoNotOptimize(found.data());
    }
    state.counters["found"] = benchmark::Counter(rt.CountWithTag("Enemy"));
}
BENCHMARK(BM_FindObjectsWithTag)->Arg(1'000)->Arg(100'000);

void BM_FindWithTag(benchmark::State& state) {
    Runtime rt;
    BuildTagged(rt, static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(rt.FindWithTag("Enemy"));
}
BENCHMARK(BM_FindWithTag)->Arg(1'000)->Arg(100'000);

// --- teardown and destruction -------------------------------------------------------------------

class Idle : public Component {
    SKY_COMPONENT(Idle)
public:
    Routine Wait() {
        while (true) co_await WaitForSeconds{60.f};
    }
};

// A scene of 16,000 objects, each with a component that runs a routine (argument 1) or none (0),
// torn down by loading the next scene. Goal: with routines within 2x of without.
void BM_SceneTearDown(benchmark::State& state) {
    constexpr int kObjects = 16'000;
    log::SetConsoleOutput(false);
    Runtime rt;
    rt.AddSceneText("Full", R"({"objects": []})");
    rt.AddSceneText("Empty", R"({"objects": []})");
    for (auto _ : state) {
        state.PauseTiming();
        rt.LoadSceneNow("Full");
        for (int i = 0; i < kObjects; ++i) {
            auto& c = rt.CreateObject("Item").AddComponent<Idle>();
            if (state.range(0)) c.StartRoutine(c.Wait());
        }
        rt.Frame(kFrame);
        state.ResumeTiming();
        rt.LoadSceneNow("Empty");
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_SceneTearDown)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// `count` root objects with a component each, all destroyed in one frame. Goal: 16,000 within 2x
// of 16 times 1,000.
void BM_DestroyRoots(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    log::SetConsoleOutput(false);
    Runtime rt;
    std::vector<Object*> roots;
    for (auto _ : state) {
        state.PauseTiming();
        roots.clear();
        for (int i = 0; i < count; ++i) {
            roots.push_back(&rt.CreateObject("Item"));
            roots.back()->AddComponent<Idle>();
        }
        rt.Frame(kFrame);
        state.ResumeTiming();
        for (Object* o : roots) rt.Destroy(*o);
        rt.Frame(kFrame);
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_DestroyRoots)->Arg(1'000)->Arg(16'000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
