// Pointer routing: what a press (pointer down and up over one element) costs as the UI grows.
//
// Outside the branch: a canvas holds the pressed branch (a menu with one button in the lower
// left corner) and N other images laid out over the rest of the screen, drawn after the menu,
// so every one of them is on top of it. Goal: a press costs the same within 2x at 100 and
// 10,000 others.
// Depth: a chain of D nested elements, each a child of the one before and all under the
// pointer; the press lands on the deepest and goes up to the root, which takes pointer events.
// Goal: linear in D.
// The "AfterChange" rows move one element before each press, so the press pays for laying the
// UI out again: the price of the first press after the UI changed.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/Runtime.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UISystem.h"

namespace {

using namespace sky;

class PressCounter : public Component {
    SKY_COMPONENT(PressCounter)
public:
    long long clicks = 0;
    void fields(FieldVisitor&) override {}
    void OnPointerDown(const PointerEvent&) override {}
    void OnPointerClick(const PointerEvent&) override { ++clicks; }
};
SKY_REGISTER_COMPONENT(PressCounter);

// An element: its rectangle anchored at the parent's lower left corner.
std::string Element(const std::string& name, float x, float y, float w, float h,
                    const std::string& extra, const std::string& children = {}) {
    std::string s = "{\"name\":\"" + name + "\",\"position\":[" + std::to_string(x) + "," +
                    std::to_string(y) +
                    ",0],\"components\":[{\"type\":\"RectTransform\",\"size\":[" +
                    std::to_string(w) + "," + std::to_string(h) +
                    "],\"anchor\":[0,0],\"pivot\":[0,0]},{\"type\":\"Image\"}" + extra + "]";
    if (!children.empty()) s += ",\"children\":[" + children + "]";
    return s + "}";
}

std::string Canvas(const std::string& children) {
    return R"({"objects":[{"name":"Canvas","components":[{"type":"Canvas"}],"children":[)" +
           children + "]}]}";
}

bool Load(Runtime& rt, const std::string& json) {
    log::SetConsoleOutput(false);
    rt.AddSceneText("Bench", json);
    std::string error;
    if (!rt.LoadSceneNow("Bench", &error)) return false;
    rt.Frame(1.0 / 60);
    return true;
}

// The menu in the lower left corner; the others fill the screen above it (y 300 to 1080).
std::string OutsideScene(int others) {
    const std::string menu =
        Element("Menu", 20, 20, 260, 260, "",
                Element("Button", 40, 40, 180, 180, R"(,{"type":"PressCounter"})"));
    const int cols = static_cast<int>(std::ceil(std::sqrt(others * 1920.0 / 780.0)));
    const int rows = (others + cols - 1) / cols;
    const float w = 1920.f / cols, h = 780.f / rows;
    std::string field;
    for (int i = 0; i < others; ++i) {
        if (i) field += ",";
        field += Element("E" + std::to_string(i), (i % cols) * w, 300 + (i / cols) * h, w * 0.8f,
                         h * 0.8f, "");
    }
    return Canvas(menu + R"(,{"name":"Field","children":[)" + field + "]}");
}

// D nested squares around the screen's centre, each 0.1 smaller on every side than its parent
// (made in code: a scene file nests objects 50 deep at most).
bool ChainScene(Runtime& rt, int depth) {
    if (!Load(rt, Canvas(""))) return false;
    Object* parent = rt.activeScene().FindPath("/Canvas");
    for (int i = 0; i < depth; ++i) {
        Object& o = rt.CreateObject("L" + std::to_string(i), parent);
        auto& r = o.AddComponent<RectTransform>();
        const float size = 1000.f - 0.2f * static_cast<float>(i);
        r.SetSize({size, size});
        r.SetAnchor({0, 0});
        r.SetPivot({0, 0});
        o.AddComponent<Image>();
        if (i == 0) o.AddComponent<PressCounter>();
        o.transform().SetLocalPosition(i == 0 ? Vec3(460, 40, 0) : Vec3(0.1f, 0.1f, 0));
        parent = &o;
    }
    rt.Frame(1.0 / 60);
    return true;
}

void Press(benchmark::State& state, Runtime& rt, Vec2 at, Object* moved) {
    UISystem& ui = UISystem::Of(rt);
    PressCounter* counter = rt.FindObjectOfType<PressCounter>();
    float nudge = 0;
    for (auto _ : state) {
        if (moved) {
            nudge = nudge == 0 ? 0.01f : 0;
            Vec3 p = moved->transform().localPosition();
            p.z = nudge;
            moved->transform().SetLocalPosition(p);
        }
        ui.PointerDown(at);
        ui.PointerUp(at);
    }
    if (!counter || counter->clicks != static_cast<long long>(state.iterations()))
        state.SkipWithError("the press missed the element");
}

// The button's middle, in screen pixels (y down): canvas (150, 150).
constexpr Vec2 kButton{150, 1080 - 150};
constexpr Vec2 kCentre{960, 540};

void BM_PressOutsideBranch(benchmark::State& state) {
    Runtime rt;
    if (!Load(rt, OutsideScene(static_cast<int>(state.range(0)))))
        return state.SkipWithError("scene");
    Press(state, rt, kButton, nullptr);
}
BENCHMARK(BM_PressOutsideBranch)->Arg(100)->Arg(1'000)->Arg(10'000)->Unit(benchmark::kMicrosecond);

void BM_PressOutsideBranchAfterChange(benchmark::State& state) {
    Runtime rt;
    if (!Load(rt, OutsideScene(static_cast<int>(state.range(0)))))
        return state.SkipWithError("scene");
    Press(state, rt, kButton, rt.activeScene().FindPath("/Canvas/Field/E0"));
}
BENCHMARK(BM_PressOutsideBranchAfterChange)
    ->Arg(100)
    ->Arg(1'000)
    ->Arg(10'000)
    ->Unit(benchmark::kMicrosecond);

void BM_PressChain(benchmark::State& state) {
    Runtime rt;
    if (!ChainScene(rt, static_cast<int>(state.range(0)))) return state.SkipWithError("scene");
    Press(state, rt, kCentre, nullptr);
}
BENCHMARK(BM_PressChain)->Arg(100)->Arg(200)->Arg(400)->Unit(benchmark::kMicrosecond);

void BM_PressChainAfterChange(benchmark::State& state) {
    Runtime rt;
    if (!ChainScene(rt, static_cast<int>(state.range(0)))) return state.SkipWithError("scene");
    Press(state, rt, kCentre, rt.activeScene().FindPath("/Canvas/L0"));
}
BENCHMARK(BM_PressChainAfterChange)->Arg(100)->Arg(200)->Arg(400)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
