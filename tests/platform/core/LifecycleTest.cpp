#include <gtest/gtest.h>

#include "platform/core/Registry.h"
#include "support/Fixture.h"

namespace sky {
namespace {

std::vector<std::string>* gCalls = nullptr;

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
    void Rec(const char* what) {
        if (gCalls) gCalls->push_back(label + "." + what);
    }
};
SKY_REGISTER_COMPONENT(Recorder);

class LifecycleTest : public testing::Headless {
protected:
    void SetUp() override { gCalls = &calls; }
    void TearDown() override { gCalls = nullptr; }
    std::vector<std::string> calls;
};

TEST_F(LifecycleTest, SceneLoadCreatesEverythingBeforeAnyEnableThenStartsBeforeFirstStep) {
    LoadJson(R"({"objects":[
        {"name":"A","components":[{"type":"Recorder","label":"a"}],
         "children":[{"name":"B","components":[{"type":"Recorder","label":"b"}]}]},
        {"name":"C","active":false,"components":[{"type":"Recorder","label":"c"}]}]})");
    EXPECT_EQ(calls, (std::vector<std::string>{"a.Awake", "b.Awake", "a.OnEnable", "b.OnEnable"}));
    calls.clear();
    Step(1, 0.02);
    EXPECT_EQ(calls, (std::vector<std::string>{"a.Start", "b.Start", "a.Update", "b.Update",
                                               "a.LateUpdate", "b.LateUpdate", "a.OnGUI", "b.OnGUI",
                                               // fixed steps come before starts, but only started components run them
                                               }));
    calls.clear();
    Step(1, 0.02);
    EXPECT_EQ(calls.front(), "a.FixedUpdate");
}

TEST_F(LifecycleTest, ActivationCascadesAndDisabledComponentStartsWhenFirstEnabled) {
    LoadJson(R"({"objects":[{"name":"P","components":[{"type":"Recorder","label":"p"}],
        "children":[{"name":"K","components":[{"type":"Recorder","label":"k","enabled":false}]}]}]})");
    Step();
    calls.clear();
    Find("/P").SetActive(false);
    EXPECT_EQ(calls, (std::vector<std::string>{"p.OnDisable"}));
    calls.clear();
    Find("/P").SetActive(true);
    EXPECT_EQ(calls, (std::vector<std::string>{"p.OnEnable"}));
    calls.clear();
    auto& k = Get<Recorder>("/P/K");
    k.SetEnabled(true);
    Step();
    EXPECT_EQ(calls[0], "k.OnEnable");
    EXPECT_NE(std::find(calls.begin(), calls.end(), "k.Start"), calls.end());
    calls.clear();
    k.SetEnabled(false);
    k.SetEnabled(true);
    Step();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "k.Start"), 0);
}

TEST_F(LifecycleTest, DestroyIsDeferredAndHandlesGoEmpty) {
    Object& o = Create("X");
    auto& r = o.AddComponent<Recorder>();
    r.label = "x";
    Ref<Recorder> handle(&r);
    Ref<Object> oh(&o);
    rt().Destroy(o);
    EXPECT_TRUE(handle);  // still there until the end of the frame
    Step();
    EXPECT_FALSE(handle);
    EXPECT_FALSE(oh);
    EXPECT_THROW(handle->label, MissingReference);
    EXPECT_NE(std::find(calls.begin(), calls.end(), "x.OnDestroy"), calls.end());
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "x.Update"), 0);
}

}  // namespace
}  // namespace sky
