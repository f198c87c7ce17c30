// World transforms: what reading an object's world position and rotation costs.
//
// An object at the end of a chain of D parents, each placed, turned and scaled. `Unchanged`
// reads its world values again with nothing changed since the last read: the goal is the cost of
// a read, the same at every depth and close to reading its local position (`LocalRead`).
// `AfterParentMoved` moves the chain's root before each read, so each read computes the values
// again up the chain: the price of the first read after a change, linear in depth.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/core/Runtime.h"

namespace {
using namespace sky;

struct Chain {
    Runtime rt;
    std::vector<Object*> links;
    explicit Chain(int depth) {
        Object* parent = nullptr;
        for (int i = 0; i <= depth; ++i) {
            Object& o = rt.CreateObject("Link", parent);
            o.transform().SetLocalPosition({0.5f, 1.f, 2.f});
            o.transform().SetLocalEulerAngles({3.f, 10.f, -2.f});
            o.transform().SetLocalScale({1.01f, 0.99f, 1.f});
            links.push_back(&o);
            parent = &o;
        }
    }
    Transform& leaf() { return links.back()->transform(); }
    Transform& root() { return links.front()->transform(); }
};

void BM_LocalRead(benchmark::State& state) {
    Chain c(static_cast<int>(state.range(0)));
    Transform* t = &c.leaf();
    for (auto _ : state) {
        benchmark::DoNotOptimize(t);
        Vec3 p = t->localPosition();
        benchmark::DoNotOptimize(p);
    }
}
BENCHMARK(BM_LocalRead)->Arg(16);

void BM_PositionUnchanged(benchmark::State& state) {
    Chain c(static_cast<int>(state.range(0)));
    Transform* t = &c.leaf();
    for (auto _ : state) {
        benchmark::DoNotOptimize(t);
        Vec3 p = t->position();
        benchmark::DoNotOptimize(p);
    }
}
BENCHMARK(BM_PositionUnchanged)->Arg(1)->Arg(4)->Arg(16)->Arg(64);

void BM_RotationUnchanged(benchmark::State& state) {
    Chain c(static_cast<int>(state.range(0)));
    Transform* t = &c.leaf();
    for (auto _ : state) {
        benchmark::DoNotOptimize(t);
        Quat q = t->rotation();
        benchmark::DoNotOptimize(q);
    }
}
BENCHMARK(BM_RotationUnchanged)->Arg(1)->Arg(4)->Arg(16)->Arg(64);

void BM_PositionAfterParentMoved(benchmark::State& state) {
    Chain c(static_cast<int>(state.range(0)));
    Transform* t = &c.leaf();
    Transform& root = c.root();
    float x = 0;
    for (auto _ : state) {
        root.SetLocalPosition({x, 0, 0});
        x = x > 100 ? 0 : x + 0.25f;
        Vec3 p = t->position();
        benchmark::DoNotOptimize(p);
    }
}
BENCHMARK(BM_PositionAfterParentMoved)->Arg(1)->Arg(4)->Arg(16)->Arg(64);

}  // namespace

BENCHMARK_MAIN();
