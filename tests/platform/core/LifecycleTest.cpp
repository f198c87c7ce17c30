#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "platform/core/Registry.h"
#include "platform/tween/Tween.h"
#include "support/Fixture.h"

namespace sky {
namespace {

std::vector<std::string>* gCalls = nullptr;

void Rec(const std::string& what) {
    if (gCalls) gCalls->push_back(what);
}

class Recorder : public Component {
    SKY_COMPONENT(Recorder)
public:
    std::string label = "r";
    void fields(FieldVisitor& v) override { v.field("label", label); }
    void Awake() override { Rec("Awake"); }
    void OnEnable() override { Rec("OnEnable"); }
    void Start() override { Rec("Start"); }
    void FixedUpdate() override { Rec("FixedUpdate"); }
    void Update() override { Rec("Update"); }
    void LateUpdate() override { Rec("LateUpdate"); }
    void OnGUI() override { Rec("OnGUI"); }
    void OnDisable() override { Rec("OnDisable"); }
    void OnDestroy() override { Rec("OnDestroy"); }
    void Rec(const char* what) { sky::Rec(label + "." + what); }
};
SKY_REGISTER_COMPONENT(Recorder);

// Schedules one of everything the frame runs, so that one frame shows the whole order.
class FrameOrderProbe : public Component {
    SKY_COMPONENT(FrameOrderProbe)
public:
    Ref<Object> victim;
    int updates = 0;
    void fields(FieldVisitor& v) override { v.field("victim", victim); }
    void Start() override {
        Invoke(
            0.02f, [] { Rec("delayed call"); }, "Note");
        StartRoutine(Wait());
        Tween::Scale(gameObject(), {2, 2, 2}, 0.04f).OnComplete(*this, [] {
            Rec("tween completion");
        });
    }
    void FixedUpdate() override { Rec("FixedUpdate"); }
    void Update() override {
        Rec("Update");
        if (++updates == 2) runtime().Destroy(*victim);
    }
    void LateUpdate() override { Rec("LateUpdate"); }
    void OnGUI() override { Rec("OnGUI"); }
    Routine Wait() {
        co_await WaitForSeconds{0.02f};
        Rec("routine");
        co_await EndOfFrame{};
        Rec("end-of-frame routine");
    }
};
SKY_REGISTER_COMPONENT(FrameOrderProbe);

class SystemRecorder : public System {
public:
    void BeginFrame() override { Rec("input latched"); }
    void FixedStep(float) override { Rec("physics and contacts"); }
    void Gui() override { Rec("gui pass"); }
    void EndFrame() override { Rec("end of frame"); }
};

class LifecycleTest : public testing::Headless {
protected:
    void SetUp() override { gCalls = &calls; }
    void TearDown() override {
        gCalls = nullptr;
        rt().RemoveSystem(&system);
    }
    std::vector<std::string> calls;
    SystemRecorder system;
};

TEST_F(LifecycleTest, SceneLoadCreatesEverythingBeforeAnyEnableThenStartsBeforeFirstStep) {
    LoadJson(R"({"objects":[
        {"name":"A","components":[{"type":"Recorder","label":"a"}],
         "children":[{"name":"B","components":[{"type":"Recorder","label":"b"}]}]},
        {"name":"C","active":false,"components":[{"type":"Recorder","label":"c"}]}]})");
    EXPECT_EQ(calls, (std::vector<std::string>{"a.Awake", "b.Awake", "a.OnEnable", "b.OnEnable"}));
    calls.clear();
    Step(1, 0.02);
    // The fixed step of the first frame comes before the starts, so nothing has started to run it.
    EXPECT_EQ(calls,
              (std::vector<std::string>{"a.Start", "b.Start", "a.Update", "b.Update",
                                        "a.LateUpdate", "b.LateUpdate", "a.OnGUI", "b.OnGUI"}));
    calls.clear();
    Step(1, 0.02);
    EXPECT_EQ(calls.front(), "a.FixedUpdate");
    // An object inactive at load is created the first time it becomes active.
    calls.clear();
    Find("/C").SetActive(true);
    EXPECT_EQ(calls, (std::vector<std::string>{"c.Awake", "c.OnEnable"}));
}

TEST_F(LifecycleTest, OneFrameRunsEveryPhaseInTheWrittenOrder) {
    rt().AddSystem(&system);
    LoadJson(R"({"objects":[
        {"name":"Probe","components":[{"type":"FrameOrderProbe","victim":"/Victim"}]},
        {"name":"Victim","components":[{"type":"Recorder","label":"victim"}]}]})");
    Step(1, 0.02);  // starts: everything is scheduled to fall due in the next frame
    calls.clear();
    Step(1, 0.02);
    // The probe destroys the victim in its frame step: flagged at once and skipped, freed last.
    EXPECT_EQ(
        calls,
        (std::vector<std::string>{
            "input latched", "FixedUpdate", "victim.FixedUpdate", "physics and contacts", "Update",
            "delayed call", "routine", "tween completion", "LateUpdate", "OnGUI", "gui pass",
            "end-of-frame routine", "victim.OnDisable", "victim.OnDestroy", "end of frame"}));
}

TEST_F(LifecycleTest, ComponentsRunInSceneOrderDepthFirst) {
    LoadJson(R"({"objects":[
        {"name":"A","components":[{"type":"Recorder","label":"a1"},{"type":"Recorder","label":"a2"}],
         "children":[{"name":"B","children":[{"name":"C","components":[{"type":"Recorder","label":"c"}]}]}]},
        {"name":"D","components":[{"type":"Recorder","label":"d"}]}]})");
    Step();
    calls.clear();
    Step();
    std::vector<std::string> updates;
    std::copy_if(calls.begin(), calls.end(), std::back_inserter(updates),
                 [](const std::string& s) { return s.ends_with(".Update"); });
    EXPECT_EQ(updates,
              (std::vector<std::string>{"a1.Update", "a2.Update", "c.Update", "d.Update"}));
}

TEST_F(LifecycleTest, ActivationCascadesAndDisabledComponentStartsWhenFirstEnabled) {
    LoadJson(R"({"objects":[{"name":"P","components":[{"type":"Recorder","label":"p"}],
        "children":[{"name":"K","components":[{"type":"Recorder","label":"k","enabled":false}],
          "children":[{"name":"G","components":[{"type":"Recorder","label":"g"}]}]}]}]})");
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "k.Awake"), 1);  // created, though disabled
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "k.OnEnable"), 0);
    Step();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "k.Start"), 0);
    calls.clear();
    Find("/P").SetActive(false);  // at once, down the whole tree
    EXPECT_EQ(calls, (std::vector<std::string>{"p.OnDisable", "g.OnDisable"}));
    EXPECT_FALSE(Find("/P/K/G").activeInHierarchy());
    EXPECT_TRUE(Find("/P/K/G").activeSelf());
    calls.clear();
    Find("/P").SetActive(true);
    EXPECT_EQ(calls, (std::vector<std::string>{"p.OnEnable", "g.OnEnable"}));
    calls.clear();
    auto& k = Get<Recorder>("/P/K");
    k.SetEnabled(true);
    EXPECT_EQ(calls, (std::vector<std::string>{"k.OnEnable"}));
    Step();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "k.Start"), 1);
    calls.clear();
    k.SetEnabled(false);
    k.SetEnabled(true);
    Step();
    EXPECT_EQ(calls.front(), "k.OnDisable");
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "k.Start"),
              0);  // start runs once in a lifetime
}

TEST_F(LifecycleTest, ComponentEnabledAndDisabledBeforeItsFirstFrameNeverStarts) {
    Object& o = Create("X");
    auto& r = o.AddComponent<Recorder>();
    r.SetEnabled(false);
    Step();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "r.Start"), 0);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "r.Update"), 0);
    r.SetEnabled(true);
    Step();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "r.Start"), 1);
}

// Made during another component's frame step: created and enabled at once, started before its
// own first frame step in the next frame.
class MidFrameMaker : public Component {
    SKY_COMPONENT(MidFrameMaker)
public:
    bool done = false;
    void Update() override {
        if (done) return;
        done = true;
        Rec("spawn");
        runtime().CreateObject("Spawned").AddComponent<Recorder>().label = "s";
        Rec("spawned");
    }
};
SKY_REGISTER_COMPONENT(MidFrameMaker);

TEST_F(LifecycleTest, ObjectMadeDuringAFrameStepStartsBeforeItsFirstStepNextFrame) {
    Create("Maker").AddComponent<MidFrameMaker>();
    Step();
    // Awake runs before the label is set, so it is recorded under the default one.
    EXPECT_EQ(calls, (std::vector<std::string>{"spawn", "r.Awake", "r.OnEnable", "spawned"}))
        << "a component attached mid-frame is not started yet, so its late steps wait";
    calls.clear();
    Step();
    EXPECT_EQ(calls, (std::vector<std::string>{"s.Start", "s.Update", "s.LateUpdate", "s.OnGUI"}));
}

TEST_F(LifecycleTest, DestroyIsDeferredAndHandlesGoEmpty) {
    Object& o = Create("X");
    Object& child = Create("Child", &o);
    auto& r = o.AddComponent<Recorder>();
    r.label = "x";
    child.AddComponent<Recorder>().label = "child";
    Ref<Recorder> handle(&r);
    Ref<Object> oh(&o);
    Ref<Object> ch(&child);
    Step();
    calls.clear();
    rt().Destroy(o);
    EXPECT_TRUE(handle);  // still there until the end of the frame
    EXPECT_TRUE(o.destroyed());
    EXPECT_EQ(rt().Find("X"), nullptr);  // but flagged: lookups skip it
    Step();
    EXPECT_FALSE(handle);
    EXPECT_FALSE(oh);
    EXPECT_FALSE(ch);
    EXPECT_THROW((void)handle->label, MissingReference);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "x.Update"), 0);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "child.Update"), 0);
    EXPECT_EQ(calls, (std::vector<std::string>{"x.OnDisable", "child.OnDisable", "child.OnDestroy",
                                               "x.OnDestroy"}));
}

// Many trees destroyed in one frame: each is torn down and freed in the order asked for (a handle
// to one destroyed earlier in the frame is empty when a later one goes), a tree inside another
// goes in its own turn or in its ancestor's, and the objects that stay keep their order.
class Watcher : public Component {
    SKY_COMPONENT(Watcher)
public:
    std::string label;
    Ref<Object> watched;
    void OnDestroy() override { Rec(label + (watched ? " sees it" : " sees nothing")); }
};
SKY_REGISTER_COMPONENT(Watcher);

TEST_F(LifecycleTest, ManyDestroysInOneFrameGoInTheOrderAskedAndTheRestStayInOrder) {
    std::vector<Object*> roots;
    for (const char* n : {"R0", "R1", "R2", "R3", "R4", "R5"}) {
        roots.push_back(&Create(n));
        roots.back()->AddComponent<Recorder>().label = n;
    }
    std::vector<Object*> kids;
    for (const char* n : {"C0", "C1", "C2"}) {
        kids.push_back(&Create(n, roots[2]));
        kids.back()->AddComponent<Recorder>().label = n;
    }
    auto& w = roots[0]->AddComponent<Watcher>();
    w.label = "R0";
    w.watched = roots[4];
    Step();
    calls.clear();
    for (Object* o : {roots[4], kids[1], roots[0], roots[2], kids[2], roots[5]}) rt().Destroy(*o);
    Step();
    std::erase_if(calls, [](const std::string& c) {
        return c.find("Dis") == std::string::npos && c.find("Destroy") == std::string::npos &&
               c.find("sees") == std::string::npos;
    });
    // A tree goes as a whole: each object's OnDisable, its children's teardown, its OnDestroy.
    const std::vector<std::string> want{
        "R4.OnDisable", "R4.OnDestroy",                     //
        "C1.OnDisable", "C1.OnDestroy",                     // in its turn, before its parent
        "R0.OnDisable", "R0.OnDestroy", "R0 sees nothing",  // R4 freed already
        "R2.OnDisable", "C0.OnDisable", "C0.OnDestroy",    "C2.OnDisable",
        "C2.OnDestroy", "R2.OnDestroy", "R5.OnDisable",    "R5.OnDestroy"};
    EXPECT_EQ(calls, want);
    std::vector<std::string> left;
    for (auto& r : rt().activeScene().roots()) left.push_back(r->name());
    EXPECT_EQ(left, (std::vector<std::string>{"R1", "R3"}));
    Object& keep = Create("Keep");
    for (int i = 0; i < 5; ++i) Create("K" + std::to_string(i), &keep);
    for (int i : {3, 0, 1}) rt().Destroy(keep.GetChild(i));
    Step();
    ASSERT_EQ(keep.childCount(), 2);
    EXPECT_EQ(keep.GetChild(0).name(), "K2");
    EXPECT_EQ(keep.GetChild(1).name(), "K4");
}

TEST_F(LifecycleTest, DestroyingOneComponentLeavesItsObject) {
    Object& o = Create("X");
    auto& a = o.AddComponent<Recorder>();
    a.label = "a";
    o.AddComponent<Recorder>().label = "b";
    Ref<Recorder> ha(&a);
    Step();
    rt().Destroy(a);
    calls.clear();
    Step();
    EXPECT_FALSE(ha);
    EXPECT_EQ(o.components().size(), 1u);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "b.Update"), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "a.OnDestroy"), 1);
}

// A size of its own, so the blocks this test sees are its own whatever ran before it.
class Padded : public Component {
    SKY_COMPONENT(Padded)
public:
    char bytes[600] = {};
};

// Too big for the component pool's blocks: it comes from the heap and goes back there.
class Bulky : public Component {
    SKY_COMPONENT(Bulky)
public:
    char bytes[4096] = {};
    void Update() override { ++bytes[0]; }
};

TEST_F(LifecycleTest, ComponentsMadeTogetherSitSideBySideAndFreedOnesAreReused) {
    const std::size_t liveBefore = detail::ComponentPool::liveBlocks();
    std::size_t chunksAfterFirst = 0;
    for (int cycle = 0; cycle < 20; ++cycle) {
        std::vector<Padded*> made;
        Object& holder = Create("Holder");
        for (int i = 0; i < 300; ++i) made.push_back(&holder.AddComponent<Padded>());
        auto& bulky = holder.AddComponent<Bulky>();
        // Fresh blocks are carved one after another, and freed ones come back in the reverse
        // order of their freeing: either way side by side (a chunk's end may fall in between).
        const auto block = static_cast<std::ptrdiff_t>(
            (sizeof(Padded) + detail::ComponentPool::kGrain - 1) / detail::ComponentPool::kGrain *
            detail::ComponentPool::kGrain);
        int adjacent = 0;
        for (std::size_t i = 1; i < made.size(); ++i) {
            const auto step =
                reinterpret_cast<const char*>(made[i]) - reinterpret_cast<const char*>(made[i - 1]);
            adjacent += step == block || step == -block;
        }
        EXPECT_GE(adjacent, 290) << "cycle " << cycle;
        EXPECT_EQ(detail::ComponentPool::liveBlocks(), liveBefore + 300);  // not the big one
        Step();
        EXPECT_EQ(bulky.bytes[0], 1);
        rt().Destroy(*made[7]);  // one alone, then the rest with their object
        Step();
        EXPECT_EQ(detail::ComponentPool::liveBlocks(), liveBefore + 299);
        rt().Destroy(holder);
        Step();
        EXPECT_EQ(detail::ComponentPool::liveBlocks(), liveBefore);
        if (cycle == 0) chunksAfterFirst = detail::ComponentPool::chunks();
    }
    EXPECT_EQ(detail::ComponentPool::chunks(), chunksAfterFirst);
}

// Counts its own steps into the shared trace; what the frame calls, in the order it calls it.
std::vector<const Component*> gSteps;
class Stepper : public Component {
    SKY_COMPONENT(Stepper)
public:
    int late = 0;
    void Update() override { gSteps.push_back(this); }
    void LateUpdate() override { ++late; }
};
SKY_REGISTER_COMPONENT(Stepper);

// The phase lists are kept without a walk of the scene for new trees at the end of the active
// scene and for what is freed; whatever happens to the scene, a frame still steps every
// component in scene order, exactly once, and none that is gone.
TEST_F(LifecycleTest, TheFrameStepsInSceneOrderWhateverChangesTheScene) {
    std::mt19937 rng(7);
    auto pick = [&](std::size_t n) {
        return static_cast<std::size_t>(std::uniform_int_distribution<std::size_t>(0, n - 1)(rng));
    };
    Object& kept = Create("Kept");
    kept.AddComponent<Stepper>();
    rt().DontDestroyOnLoad(kept);
    for (int i = 0; i < 5; ++i) Create("Start").AddComponent<Stepper>();
    for (int round = 0; round < 300; ++round) {
        std::vector<Object*> objects;
        rt().ForEachObject([&](Object& o) {
            if (o.destroyed()) return;
            objects.push_back(&o);
        });
        const int changes = 1 + static_cast<int>(pick(4));
        for (int n = 0; n < changes && !objects.empty(); ++n) {
            Object& o = *objects[pick(objects.size())];
            Object& to = *objects[pick(objects.size())];
            if (o.destroyed() || to.destroyed()) continue;  // earlier in this round
            bool toInside = false;                          // `to` is `o` or below it
            for (Object* up = &to; up && !toInside; up = up->parent()) toInside = up == &o;
            switch (objects.size() > 120 ? 5 : pick(9)) {
                case 0:
                    Create("Root").AddComponent<Stepper>();
                    break;
                case 1: {
                    Object& root = Create("Tree");
                    Create("Leaf", &root).AddComponent<Stepper>();
                    root.AddComponent<Stepper>();
                    break;
                }
                case 2:
                    Create("Child", &o).AddComponent<Stepper>();
                    break;
                case 3:
                    o.AddComponent<Stepper>();
                    break;
                case 4: {
                    Object& copy = rt().Instantiate(o, toInside || pick(2) ? nullptr : &to);
                    if (pick(2)) Create("InCopy", &copy).AddComponent<Stepper>();
                    break;
                }
                case 5:
                    if (&o != &kept) rt().Destroy(o);
                    break;
                case 6:
                    if (!o.components().empty())
                        rt().Destroy(*o.components()[pick(o.components().size())]);
                    break;
                case 7:
                    if (toInside) break;
                    o.transform().SetParent(pick(3) ? &to.transform() : nullptr);
                    break;
                default:
                    if (!pick(4) && &o != &kept && !o.parent()) rt().DontDestroyOnLoad(o);
                    break;
            }
        }
        // A frame starts what is new first, and steps every component of the objects that stay
        // (one asked to go goes at the frame's end, after its last step).
        std::vector<const Component*> expected;
        rt().ForEachObject([&](Object& o) {
            if (o.destroyed()) return;
            for (auto& c : o.components()) expected.push_back(c.get());
        });
        gSteps.clear();
        Step();
        ASSERT_EQ(gSteps, expected) << "round " << round;
    }
}

TEST_F(LifecycleTest, TagCountsFollowActivationTagChangesAndDestroys) {
    Object& a = Create("A");
    Object& b = Create("B", &a);
    a.SetTag("Enemy");
    b.SetTag("Enemy");
    EXPECT_EQ(rt().CountWithTag("Enemy"), 2);
    a.SetActive(false);
    EXPECT_EQ(rt().CountWithTag("Enemy"), 0);
    EXPECT_EQ(rt().FindWithTag("Enemy"), nullptr);
    a.SetActive(true);
    b.SetTag("Friend");
    EXPECT_EQ(rt().CountWithTag("Enemy"), 1);
    EXPECT_EQ(rt().CountWithTag("Friend"), 1);
    rt().Destroy(a);
    EXPECT_EQ(rt().CountWithTag("Enemy"), 0);
    EXPECT_EQ(rt().CountWithTag("Friend"), 0);
    Step();
    EXPECT_EQ(rt().CountWithTag("Enemy"), 0);
}

TEST_F(LifecycleTest, FindsObjectsAndComponentsByNamePathAndType) {
    LoadJson(R"({"objects":[
        {"name":"Root","children":[
            {"name":"Arm","active":false,"components":[{"type":"Recorder","label":"arm"}]},
            {"name":"Leg","children":[{"name":"Foot","components":[{"type":"Recorder","label":"foot"}]}]}]}]})");
    Object& root = Find("/Root");
    EXPECT_EQ(rt().Find("Arm"), nullptr);  // inactive objects are not found by name
    EXPECT_EQ(rt().Find("Foot"), &Find("/Root/Leg/Foot"));
    EXPECT_EQ(root.FindPath("Leg/Foot"), &Find("/Root/Leg/Foot"));
    EXPECT_EQ(root.FindPath("Foot"), nullptr);  // a path walks direct children only
    EXPECT_EQ(root.FindChild("Leg"), &root.GetChild(1));
    EXPECT_THROW(root.GetChild(2), MissingReference);
    EXPECT_THROW(root.transform().GetChild(-1), MissingReference);
    EXPECT_EQ(root.GetComponentInChildren<Recorder>()->label, "foot");
    EXPECT_EQ(root.GetComponentInChildren<Recorder>(true)->label, "arm");
    EXPECT_EQ(Find("/Root/Leg/Foot").GetComponentInParent<Recorder>()->label, "foot");
    EXPECT_EQ(rt().FindObjectOfType<Recorder>()->label, "foot");
    EXPECT_EQ(rt().FindObjectsOfType<Recorder>(true).size(), 2u);
    EXPECT_EQ(Find("/Root/Leg/Foot").path(), "/Root/Leg/Foot");
}

}  // namespace
}  // namespace sky
