// Scenes and prefabs as data: value forms, references, prefab instances, persistence, the
// scene list, and errors that name the file, the object path and the field.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/core/PrefabLibrary.h"
#include "platform/core/Registry.h"
#include "support/Fixture.h"

namespace sky {
namespace {

// An asset type with no data of its own, enough for a shared pointer field to look one up by name.
// SetUp adds the one named "Gravel", which a scene can then refer to; "Mud" is never added, so the
// missing asset case fails on it.
class SampleAsset : public Asset {};

// Scenes give the mode as its number, so the order counts: "mode":1 in the test below reads as
// Hunt.
enum class Mode : int { Idle, Hunt };

// A plain struct used as a field. Its own fields() lets the visitor go one level down, so an error
// inside it carries both names, as in "waypoint.order", and its reference is resolved like one
// held directly by a component.
struct Waypoint {
    int order = 0;
    Ref<Object> at;
    void fields(FieldVisitor& v) {
        v.field("order", order);
        v.field("at", at);
    }
};

// One field for each value form a scene can hold. The names given to the visitor in fields() are
// the JSON keys and also the names in error messages, so renaming one means changing the scenes
// and the expected messages with it.
class SceneProbe : public Component {
    SKY_COMPONENT(SceneProbe)
public:
    bool flag = false;
    int count = 0;
    float speed = 0;
    std::string title;
    Mode mode = Mode::Idle;
    Vec2 size{0, 0};
    Vec3 offset{0, 0, 0};
    // Held as a quaternion, but scenes write it as three Euler angles in degrees: [90,0,0] is a
    // quarter turn about x.
    Quat turn{1, 0, 0, 0};
    // Four colours because there are four ways to write one: an array with alpha, "#RRGGBB",
    // "#RRGGBBAA" and an array of three, the forms without alpha giving alpha 1.
    Color tint, hexTint, hexAlpha, rgb;
    Ref<Object> target;
    Ref<SceneProbe> peer;
    std::shared_ptr<SampleAsset> sample;
    // Refs may be empty here: a null element keeps its place in the list instead of being dropped.
    std::vector<Ref<Object>> list;
    std::vector<float> weights;
    Waypoint waypoint;
    int hits = 0;  // set by code
    void fields(FieldVisitor& v) override {
        v.field("flag", flag);
        v.field("count", count);
        v.field("speed", speed);
        v.field("title", title);
        v.field("mode", mode);
        v.field("size", size);
        v.field("offset", offset);
        v.field("turn", turn);
        v.field("tint", tint);
        v.field("hexTint", hexTint);
        v.field("hexAlpha", hexAlpha);
        v.field("rgb", rgb);
        v.field("target", target);
        v.field("peer", peer);
        v.field("sample", sample);
        v.field("list", list);
        v.field("weights", weights);
        v.field("waypoint", waypoint);
        // Registered as state, not as a field: FieldsToJson prints it, but a scene that gives
        // "hits" a value is refused with "is set by code".
        v.state("hits", hits);
    }
    // Shared by every probe and kept from one test to the next, so a test that reads it must set
    // it to zero first.
    static inline int awakes = 0;
    void Awake() override { ++awakes; }
};
SKY_REGISTER_COMPONENT(SceneProbe);

class SceneLoaderTest : public testing::Headless {
protected:
    // The asset has to be there before a scene is loaded, since its name is looked up during the
    // load and an unknown name is an error.
    void SetUp() override {
        auto s = std::make_shared<SampleAsset>();
        s->name = "Gravel";
        rt().assets().Add(s);
        SceneProbe::awakes = 0;
    }
};

TEST_F(SceneLoaderTest, ReadsEveryValueFormAndReference) {
    // Hub refers to its own child, to itself and to Other, which comes later in the text, so
    // references can only be resolved once the objects exist. The "comment" keys are accepted at
    // the top and in a component, although no field has that name.
    LoadJson(R"({"name":"Test","comment":"every form","objects":[
        {"name":"Hub","tag":"Base","position":[1,2,3],"rotation":[0,90,0],"scale":[2,2,2],
         "components":[{"type":"SceneProbe","comment":"the probe",
            "flag":true,"count":7,"speed":3,"title":"North","mode":1,"size":[4,5],"offset":[1.5,0,-2],
            "turn":[90,0,0],"tint":[0.5,0.25,1,0.5],"rgb":[1,0,0],"hexTint":"#FF8000","hexAlpha":"#00000080",
            "target":"/Hub/Spoke","peer":"/Other","sample":"Gravel","list":["/Other",null,"/Hub"],
            "weights":[1,2.5],"waypoint":{"order":2,"at":"/Hub/Spoke"}}],
         "children":[{"name":"Spoke","active":false}]},
        {"name":"Other","components":[{"type":"SceneProbe","enabled":false}]}]})");
    Object& hub = Find("/Hub");
    auto& p = Get<SceneProbe>("/Hub");
    EXPECT_EQ(hub.tag(), "Base");
    EXPECT_EQ(hub.transform().localPosition(), Vec3(1, 2, 3));
    // Compared with a tolerance because the degrees go through a quaternion and back, which is not
    // exact in floating point.
    EXPECT_NEAR(hub.transform().localEulerAngles().y, 90, 1e-3);
    EXPECT_EQ(hub.transform().localScale(), Vec3(2, 2, 2));
    EXPECT_TRUE(p.flag);
    EXPECT_EQ(p.count, 7);
    EXPECT_EQ(p.speed, 3.f);  // an integer literal is a fine number
    EXPECT_EQ(p.title, "North");
    EXPECT_EQ(p.mode, Mode::Hunt);
    EXPECT_EQ(p.size, Vec2(4, 5));
    EXPECT_EQ(p.offset, Vec3(1.5f, 0, -2));
    EXPECT_NEAR(math::EulerAngles(p.turn).x, 90, 1e-3);
    EXPECT_EQ(p.tint, Color(0.5f, 0.25f, 1, 0.5f));
    EXPECT_EQ(p.rgb, Color(1, 0, 0, 1));
    // Each pair of hex digits is divided by 255: "80" is 128, so green is 128 / 255, about 0.502,
    // while "FF" gives exactly 1.
    EXPECT_EQ(p.hexTint, Color(1, 128 / 255.f, 0, 1));
    EXPECT_EQ(p.hexAlpha, Color(0, 0, 0, 128 / 255.f));
    EXPECT_EQ(p.target.get(), &Find("/Hub/Spoke"));  // inactive objects resolve too
    EXPECT_EQ(p.peer.get(), &Get<SceneProbe>("/Other"));
    // Being disabled does not keep a component from being found by a reference.
    EXPECT_FALSE(p.peer->enabled());
    ASSERT_TRUE(p.sample);
    EXPECT_EQ(p.sample->name, "Gravel");
    ASSERT_EQ(p.list.size(), 3u);
    EXPECT_EQ(p.list[0].get(), &Find("/Other"));
    EXPECT_FALSE(p.list[1]);
    EXPECT_EQ(p.list[2].get(), &hub);
    EXPECT_EQ(p.weights, (std::vector<float>{1, 2.5f}));
    EXPECT_EQ(p.waypoint.order, 2);
    EXPECT_EQ(p.waypoint.at.get(), &Find("/Hub/Spoke"));

    // Printing gives the same forms back.
    const auto j = FieldsToJson(p);
    // The pointer is turned back into the object's path, and below the asset into its name, so the
    // output uses the forms a scene is written in.
    EXPECT_EQ(j["target"], "/Hub/Spoke");
    EXPECT_EQ(j["sample"], "Gravel");
    EXPECT_EQ(j["hits"], 0);
    EXPECT_EQ(j["offset"].size(), 3u);
}

// One broken scene: what names the case, objects is the JSON of a single object placed after a
// valid one, and message is a part of the error that must appear.
struct BadCase {
    const char* what;
    const char* objects;
    const char* message;
};

class SceneErrors : public testing::Headless, public ::testing::WithParamInterface<BadCase> {};

TEST_P(SceneErrors, NameTheFileTheObjectPathAndTheFieldAndLoadNothing) {
    const BadCase& c = GetParam();
    // A working scene is loaded first, so that there is a current scene which the failed load
    // could wrongly replace.
    rt().AddSceneText("Good",
                      R"({"objects":[{"name":"Keep","components":[{"type":"SceneProbe"}]}]})");
    ASSERT_TRUE(rt().LoadSceneNow("Good"));
    // Reset after the good scene has loaded, because its probe has been counted too; from here on
    // only a probe of the broken scene could raise the count.
    SceneProbe::awakes = 0;
    log::Capture capture;
    // The valid "Ok" object comes before the broken one. A loader that created objects as it read
    // them would wake its probe before meeting the error, and the count below would show it.
    const std::string err = LoadJsonError(
        std::string(R"({"objects":[{"name":"Ok","components":[{"type":"SceneProbe"}]},)") +
            c.objects + "]}",
        "Broken");
    // A scene added as text has no file, so its name stands at the front of the message instead.
    EXPECT_NE(err.find("Broken: "), std::string::npos) << c.what << ": " << err;
    EXPECT_NE(err.find(c.message), std::string::npos) << c.what << ": " << err;
    EXPECT_EQ(rt().activeScene().name(), "Good")
        << "a broken scene leaves the current one in place";
    EXPECT_EQ(SceneProbe::awakes, 0) << "nothing of a broken scene is created";
    EXPECT_TRUE(capture.Contains("scene \"Broken\" not loaded"));
}

// The messages fix the way a place is written: the object path, then ":" and the component type,
// then "." and the field, with "[1]" for an array element. Fields of the object itself follow its
// path directly, as in "/A.position".
INSTANTIATE_TEST_SUITE_P(
    Cases, SceneErrors,
    ::testing::Values(
        BadCase{"unknown type",
                R"({"name":"A","children":[{"name":"B","components":[{"type":"Nope"}]}]})",
                R"(/A/B: unknown component type "Nope")"},
        BadCase{"unknown field", R"({"name":"A","components":[{"type":"SceneProbe","sped":3}]})",
                R"(/A:SceneProbe: unknown field "sped")"},
        BadCase{"unknown object field", R"({"name":"A","colour":"red"})",
                R"(/A: unknown field "colour")"},
        BadCase{"wrong value type",
                R"({"name":"A","components":[{"type":"SceneProbe","count":"seven"}]})",
                "/A:SceneProbe.count: expected an integer, found text"},
        BadCase{"fraction for an integer",
                R"({"name":"A","components":[{"type":"SceneProbe","count":1.5}]})",
                "/A:SceneProbe.count: expected an integer, found a number"},
        BadCase{"short vector",
                R"({"name":"A","components":[{"type":"SceneProbe","offset":[1,2]}]})",
                "/A:SceneProbe.offset: expected [x, y, z], found an array"},
        BadCase{"bad colour",
                R"({"name":"A","components":[{"type":"SceneProbe","tint":"#GG0000"}]})",
                "/A:SceneProbe.tint: expected a colour"},
        BadCase{"bad position", R"({"name":"A","position":"here"})",
                "/A.position: expected [x, y, z], found text"},
        BadCase{"nested field",
                R"({"name":"A","components":[{"type":"SceneProbe","waypoint":{"order":"x"}}]})",
                "/A:SceneProbe.waypoint.order: expected an integer"},
        BadCase{"array element",
                R"({"name":"A","components":[{"type":"SceneProbe","weights":[1,"x"]}]})",
                "/A:SceneProbe.weights[1]: expected a number"},
        BadCase{"unresolved reference",
                R"({"name":"A","components":[{"type":"SceneProbe","target":"/Nowhere"}]})",
                R"(/A:SceneProbe.target: reference "/Nowhere" resolves to nothing)"},
        BadCase{"reference of the wrong type",
                R"({"name":"A","components":[{"type":"SceneProbe","peer":"/A/B"}],
                 "children":[{"name":"B"}]})",
                R"(/A:SceneProbe.peer: "/A/B" carries no )"},
        BadCase{"missing asset",
                R"({"name":"A","components":[{"type":"SceneProbe","sample":"Mud"}]})",
                R"(/A:SceneProbe.sample: no asset "Mud")"},
        BadCase{"missing prefab", R"({"name":"A","prefab":"NoSuchThing"})",
                R"(/A: prefab "NoSuchThing" not found)"},
        BadCase{"code-set state", R"({"name":"A","components":[{"type":"SceneProbe","hits":3}]})",
                "/A:SceneProbe.hits: is set by code"},
        BadCase{"enabled not a boolean",
                R"({"name":"A","components":[{"type":"SceneProbe","enabled":1}]})",
                "/A:SceneProbe.enabled: expected a boolean"}),
    [](const auto& info) {
        // Test names cannot hold spaces or hyphens, so "code-set state" becomes "code_set_state".
        // The results must stay different from each other, or GoogleTest refuses the suite. The
        // cast is needed because isalnum is undefined for negative char values.
        std::string n = info.param.what;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

TEST_F(SceneLoaderTest, EveryErrorIsReportedAndTheFileIsNamed) {
    const auto dir = std::filesystem::temp_directory_path() / "skyshift_scene_test";
    std::filesystem::create_directories(dir);
    const auto file = dir / "Harbour.json";
    // The stream is a temporary, closed at the end of this statement, so the text is on disk
    // before the load reads it. Its two components are wrong in different ways, and one load must
    // report both.
    std::ofstream(file)
        << R"({"objects":[{"name":"A","components":[{"type":"Nope"},{"type":"SceneProbe","count":true}]}]})";
    rt().AddScene("Harbour", file);
    std::string err;
    EXPECT_FALSE(rt().LoadSceneNow("Harbour", &err));
    EXPECT_NE(err.find("Harbour.json: /A: unknown component type \"Nope\""), std::string::npos)
        << err;
    EXPECT_NE(err.find("Harbour.json: /A:SceneProbe.count: expected an integer, found a boolean"),
              std::string::npos)
        << err;

    // The scene is not added again: each load reads the file afresh, so the same entry now meets
    // cut-off JSON and, once the folder is removed, a file that cannot be read.
    std::ofstream(file) << "{\"objects\": [";
    EXPECT_FALSE(rt().LoadSceneNow("Harbour", &err));
    EXPECT_NE(err.find("Harbour.json: not valid JSON"), std::string::npos) << err;
    std::filesystem::remove_all(dir);
    EXPECT_FALSE(rt().LoadSceneNow("Harbour", &err));
    EXPECT_NE(err.find("cannot be read"), std::string::npos) << err;
    // A name that was never added is a different error from a known scene whose file is gone.
    EXPECT_FALSE(rt().LoadSceneNow("Atlantis", &err));
    EXPECT_NE(err.find("\"Atlantis\" is not in the build"), std::string::npos) << err;
}

TEST_F(SceneLoaderTest, PrefabInstancesTakeOverridesAndPrefabReferencesPointAtTheTemplate) {
    std::string err;
    ASSERT_TRUE(rt().prefabs().AddText(
        "Crate", R"({"name":"Crate","tag":"Loot","components":[{"type":"SceneProbe","count":1}],
        "children":[{"name":"Lid","components":[{"type":"SceneProbe","count":2,"target":"/Crate"}]}]})",
        &err))
        << err;
    // Each entry of "set" picks a component by type, on the child given by "path" or on the
    // instance's root when there is none. Only the fields it lists change: C1 gets count 10 in
    // place of 1, while its Lid gets a title and keeps count 2.
    LoadJson(R"({"objects":[
        {"name":"Spawner","components":[{"type":"SceneProbe","target":"prefab:Crate"}]},
        {"prefab":"Crate","name":"C1","position":[5,0,0],"set":[{"type":"SceneProbe","count":10},
                                                               {"path":"Lid","type":"SceneProbe","title":"open"}]},
        {"prefab":"Crate"}]})");
    auto& c1 = Get<SceneProbe>("/C1");
    EXPECT_EQ(c1.count, 10);
    EXPECT_EQ(Find("/C1").tag(), "Loot");
    EXPECT_EQ(Find("/C1").transform().position(), Vec3(5, 0, 0));
    auto& lid = Get<SceneProbe>("/C1/Lid");
    EXPECT_EQ(lid.count, 2);
    EXPECT_EQ(lid.title, "open");
    // The prefab's text says "/Crate", yet in this instance the root is called C1, so the
    // reference follows the copied object and not the name.
    EXPECT_EQ(lid.target.get(), &Find("/C1"))
        << "a reference inside the prefab points into the instance";
    EXPECT_EQ(Get<SceneProbe>("/Crate").count, 1);  // an instance without a name keeps the prefab's
    // The two instances only; the template carries the tag as well but is not counted.
    EXPECT_EQ(rt().CountWithTag("Loot"), 2);

    // The "prefab:" form gives the template itself, not an instance, which is why it is found in
    // the library and prints back with the same prefix.
    Object* tpl = Get<SceneProbe>("/Spawner").target.get();
    ASSERT_NE(tpl, nullptr);
    EXPECT_TRUE(rt().prefabs().Contains(*tpl));
    EXPECT_FALSE(tpl->activeInHierarchy()) << "templates are never active";
    EXPECT_EQ(FieldsToJson(Get<SceneProbe>("/Spawner"))["target"], "prefab:Crate");

    // Three overrides fail for different reasons: a child that does not exist, a type the root
    // does not carry, and a value of the wrong type. All three must be in the one message, the
    // last under the child's full path.
    const std::string bad = LoadJsonError(R"({"objects":[{"prefab":"Crate","name":"C2",
        "set":[{"path":"Hinge","type":"SceneProbe"},{"type":"Nope"},{"path":"Lid","type":"SceneProbe","count":"x"}]}]})");
    EXPECT_NE(bad.find(R"(/C2.set: no child "Hinge")"), std::string::npos) << bad;
    EXPECT_NE(bad.find(R"(/C2.set: "" carries no Nope)"), std::string::npos) << bad;
    EXPECT_NE(bad.find("/C2/Lid:SceneProbe.count: expected an integer"), std::string::npos) << bad;
}

TEST_F(SceneLoaderTest, BrokenPrefabIsAnErrorNamingIt) {
    std::string err;
    EXPECT_FALSE(
        rt().prefabs().AddText("Bad", R"({"name":"Bad","components":[{"type":"Nope"}]})", &err));
    EXPECT_NE(err.find("Bad (prefab): /Bad: unknown component type \"Nope\""), std::string::npos)
        << err;
    // A name made of path parts is refused as a name, with a message of its own rather than "not
    // found".
    EXPECT_EQ(rt().prefabs().Get("../etc/passwd", &err), nullptr);
    EXPECT_NE(err.find("bad prefab name"), std::string::npos) << err;
}

TEST_F(SceneLoaderTest, PersistentObjectsSurviveLoadsAndTheRestGoesAtTheEndOfTheFrame) {
    // The order of adding sets the build index: Menu is 0 and Level is 1. An index past the end
    // gives an empty name.
    rt().AddSceneText(
        "Menu",
        R"({"objects":[{"name":"Music","persistent":true,"components":[{"type":"SceneProbe"}]},
                                             {"name":"Title","components":[{"type":"SceneProbe"}]}]})");
    rt().AddSceneText("Level", R"({"objects":[{"name":"Road"}]})");
    EXPECT_EQ(rt().sceneCountInBuild(), 2);
    EXPECT_EQ(rt().buildIndexOf("Level"), 1);
    EXPECT_EQ(rt().sceneNameAt(0), "Menu");
    EXPECT_EQ(rt().sceneNameAt(7), "");
    ASSERT_TRUE(rt().LoadSceneNow("Menu"));
    // Refs and not plain pointers, because they read as empty once their object is destroyed,
    // which is what tells the two objects apart after the load.
    Ref<Object> music(rt().Find("Music"));
    Ref<Object> title(rt().Find("Title"));
    // This only asks for the load; the switch happens in the next Step, so code still running in
    // this frame keeps its scene and objects.
    rt().LoadScene(1);
    EXPECT_EQ(rt().activeScene().name(), "Menu");  // not before the end of the frame
    EXPECT_TRUE(title);
    Step();
    EXPECT_EQ(rt().activeScene().name(), "Level");
    EXPECT_FALSE(title);
    EXPECT_TRUE(music);
    EXPECT_EQ(rt().Find("Music"), music.get());
    EXPECT_NE(rt().Find("Road"), nullptr);

    log::Capture capture;
    // These calls return no error text, so a bad name or index shows only in the log. The Step
    // afterwards proves that neither request was left waiting to replace the level.
    rt().LoadScene("Nowhere");
    rt().LoadScene(9);
    EXPECT_TRUE(capture.Contains("scene \"Nowhere\" is not in the build"));
    EXPECT_TRUE(capture.Contains("no scene at build index 9"));
    Step();
    EXPECT_EQ(rt().activeScene().name(), "Level");
}

TEST_F(SceneLoaderTest, AsynchronousLoadCompletesAFewFramesLater) {
    rt().AddSceneText("A", R"({"objects":[{"name":"InA"}]})");
    rt().AddSceneText("B", R"({"objects":[{"name":"InB"}]})");
    ASSERT_TRUE(rt().LoadSceneNow("A"));
    // The operation is held by reference and read again after the load, so it has to outlive the
    // scene change.
    AsyncOperation& op = rt().LoadSceneAsync("B");
    Step();
    EXPECT_FALSE(op.isDone);
    EXPECT_EQ(rt().activeScene().name(), "A");
    // With the Step above, this makes one frame more than asyncLoadFrames, enough for the load to
    // finish; the old scene stays active until then.
    Step(rt().options().asyncLoadFrames);
    EXPECT_TRUE(op.isDone);
    EXPECT_EQ(op.progress, 1.f);
    EXPECT_NE(rt().Find("InB"), nullptr);
    EXPECT_EQ(rt().Find("InA"), nullptr);
}

}  // namespace
}  // namespace sky
