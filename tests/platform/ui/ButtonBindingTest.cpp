/*
 * Loads small JSON scenes whose button carries a list of operation bindings, presses the button by
 * operation name through UISystem, and checks which probe components were called. The order is
 * load, Wire, Step, then Press: the probes exist only after the load, and they record nothing
 * until Wire hands them the fixture's list. Scenes with a bad binding go through LoadJsonError
 * instead and must be refused as a whole.
 */
#include <gtest/gtest.h>

#include "platform/core/Registry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Operations.h"
#include "platform/ui/UISystem.h"
#include "support/Fixture.h"

namespace sky {
namespace {

// Stands at the receiving end of the bindings. Its two operations cover both shapes a binding can
// have, without an argument and with an integer.
class BindProbe : public Component {
    SKY_COMPONENT(BindProbe)
public:
    std::string label;
    std::vector<std::string>* calls = nullptr;
    // Only the label comes from the scene; the calls pointer is not a field, so it stays null
    // after a load.
    void fields(FieldVisitor& v) override { v.field("label", label); }
    void Ping() { Note("Ping"); }
    void Pick(int i) { Note("Pick " + std::to_string(i)); }
    void Note(const std::string& s) {
        // The label in front tells the probes apart, as in "second:Ping".
        if (calls) calls->push_back(label + ":" + s);
    }
};
SKY_REGISTER_COMPONENT(BindProbe);
SKY_OPERATION(BindProbe, Ping);
SKY_OPERATION(BindProbe, Pick);

// One canvas of buttons; `bindings` is the onClick list of the button "/Canvas/B".
std::string Scene(const std::string& bindings, const std::string& extraButtons = "") {
    // Both strings are pasted in unchecked: bindings must be a whole JSON value, and extraButtons
    // must begin with a comma, since it follows the closing brace of B. First stands before
    // Second, which decides where a binding without a target goes.
    return R"({"objects":[
      {"name":"First","components":[{"type":"BindProbe","label":"first"}]},
      {"name":"Second","components":[{"type":"BindProbe","label":"second"}]},
      {"name":"Canvas","components":[{"type":"Canvas"}],"children":[
        {"name":"B","components":[{"type":"RectTransform"},{"type":"Image"},{"type":"Button","onClick":)" +
           bindings + "}]}" + extraButtons + "]}]}";
}

class ButtonBindingTest : public testing::Headless {
protected:
    // Call it again after another load, as the new probes start without a list.
    void Wire() {
        for (auto* p : rt().FindObjectsOfType<BindProbe>(true)) p->calls = &calls;
    }
    // False means that no usable button matched, in which case nothing runs.
    bool Press(std::string_view op, int arg = ButtonBinding::kNoArg) {
        return UISystem::Of(rt()).Press(op, arg);
    }
    std::vector<std::string> calls;
};

TEST_F(ButtonBindingTest, BindingsRunInOrderOnTheirTargetsThenCodeListeners) {
    LoadJson(Scene(R"([{"op":"BindProbe.Ping","target":"/Second"},
                       {"op":"BindProbe.Pick","arg":3},
                       {"op":"BindProbe.Ping"}])"));
    Wire();
    // Added before the press, yet it runs after the bindings from the scene. One press runs the
    // whole list, not just the binding it was found by.
    Get<Button>("/Canvas/B").AddListener([this] { calls.push_back("listener"); });
    Step();
    ASSERT_TRUE(Press("BindProbe.Ping"));
    // No target: the first component of the type in the scene.
    EXPECT_EQ(calls,
              (std::vector<std::string>{"second:Ping", "first:Pick 3", "first:Ping", "listener"}));
}

TEST_F(ButtonBindingTest, PressChoosesTheButtonByOperationAndArgument) {
    LoadJson(Scene(R"([{"op":"BindProbe.Pick","arg":1}])",
                   R"(,{"name":"B2","components":[{"type":"RectTransform"},{"type":"Image"},
                        {"type":"Button","onClick":[{"op":"BindProbe.Pick","arg":2}]}]})"));
    Wire();
    Step();
    // The second button goes first, so a search that ignored the argument would press B and record
    // "Pick 1" here.
    EXPECT_TRUE(Press("BindProbe.Pick", 2));
    EXPECT_TRUE(Press("BindProbe.Pick", 1));
    EXPECT_FALSE(Press("BindProbe.Pick", 7));
    EXPECT_FALSE(Press("BindProbe.Ping"));
    EXPECT_EQ(calls, (std::vector<std::string>{"first:Pick 2", "first:Pick 1"}));
}

TEST_F(ButtonBindingTest, AButtonThatCannotBeUsedIsNotPressed) {
    LoadJson(Scene(R"([{"op":"BindProbe.Ping"}])"));
    Wire();
    Step();
    auto& b = Get<Button>("/Canvas/B");
    // Each obstacle is lifted before the next is set, so that each refusal has a single cause: the
    // button itself, a group on its parent, then an inactive object.
    b.interactable = false;
    EXPECT_FALSE(Press("BindProbe.Ping"));
    b.interactable = true;
    Find("/Canvas").AddComponent<CanvasGroup>().interactable = false;
    EXPECT_FALSE(Press("BindProbe.Ping"));
    Find("/Canvas").GetComponent<CanvasGroup>()->interactable = true;
    Find("/Canvas/B").SetActive(false);
    EXPECT_FALSE(Press("BindProbe.Ping"));
    EXPECT_TRUE(calls.empty());
}

TEST_F(ButtonBindingTest, ATargetDestroyedAfterLoadStopsThatBindingOnly) {
    LoadJson(
        Scene(R"([{"op":"BindProbe.Ping","target":"/Second"},{"op":"BindProbe.Pick","arg":5}])"));
    Wire();
    Step();
    rt().Destroy(Find("/Second"));
    Step();
    // Has to exist before the press to catch what the press logs.
    log::Capture logs;
    // Still true with one binding lost: the button was pressed, and the rest of its list runs.
    ASSERT_TRUE(Press("BindProbe.Ping"));
    // Not re-aimed at /First: that would run the operation on the wrong object.
    EXPECT_EQ(calls, (std::vector<std::string>{"first:Pick 5"}));
    EXPECT_TRUE(logs.Contains("the target of \"BindProbe.Ping\" is gone"))
        << ::testing::PrintToString(logs.lines());
}

TEST_F(ButtonBindingTest, ABadBindingIsALoadErrorThatNamesTheButton) {
    struct Case {
        const char* bindings;
        const char* expected;
    };
    // The last two show that an argument is not converted, neither "3" nor 1.5, and that a good
    // binding earlier in the list does not save the scene.
    const Case cases[] = {
        {R"([{"op":"BindProbe.Pong"}])", "no operation \"BindProbe.Pong\""},
        {R"([{"op":"Nothing"}])", "no operation \"Nothing\""},
        {R"([{"op":"BindProbe.Pick"}])", "\"BindProbe.Pick\" takes an integer"},
        {R"([{"op":"BindProbe.Ping","arg":2}])", "\"BindProbe.Ping\" takes no argument"},
        {R"([{"op":"BindProbe.Ping","target":"/Canvas"}])", "\"/Canvas\" carries no BindProbe"},
        {R"([{"op":"BindProbe.Ping","target":"/Nowhere"}])", "/Nowhere"},
        {R"([{"op":"BindProbe.Pick","arg":"3"}])", "arg"},
        {R"([{"op":"BindProbe.Ping"},{"op":"BindProbe.Pick","arg":1.5}])", "arg"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bindings);
        // Each scene gets a name of its own, Broken0 to Broken7.
        const std::string err = LoadJsonError(Scene(c.bindings), "Broken" + std::to_string(n++));
        // The message needs both parts: where the binding is and what is wrong with it.
        EXPECT_NE(err.find("/Canvas/B"), std::string::npos) << err;
        EXPECT_NE(err.find(c.expected), std::string::npos) << err;
    }
    // Nothing of a refused scene is live.
    EXPECT_EQ(rt().FindObjectOfType<BindProbe>(true), nullptr);
}

}  // namespace
}  // namespace sky
