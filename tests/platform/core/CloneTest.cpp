// Cloning an object tree: components and fields copied, references inside the tree remapped.
#include <gtest/gtest.h>

#include "platform/core/Registry.h"
#include "support/Fixture.h"

namespace sky {
namespace {

// A plain struct with a reference in it, used to check that remapping also reaches references
// nested inside a field.
struct Link {
    Ref<Object> to;
    void fields(FieldVisitor& v) { v.field("to", to); }
};

// Holds a reference of each kind the clone must handle: to an object inside the tree, outside it,
// to another component, in a list and in a nested struct. Its journal records the order of the
// lifecycle calls.
class Wiring : public Component {
    SKY_COMPONENT(Wiring)
public:
    Ref<Object> inside;
    Ref<Object> outside;
    Ref<Wiring> peer;
    std::vector<Ref<Object>> list;
    Link link;
    int count = 0;
    std::string label;
    std::vector<std::string>* journal = nullptr;
    void fields(FieldVisitor& v) override {
        v.field("inside", inside);
        v.field("outside", outside);
        v.field("peer", peer);
        v.field("list", list);
        v.field("link", link);
        v.field("count", count);
        // Visited as state, not as a field: the label is set by code in these tests, yet a clone
        // must carry it over. The journal pointer is not visited at all, so copies start with
        // none.
        v.state("label", label);
    }
    void Awake() override {
        // Components without a journal stay silent, which lets the reference test use this class
        // without setting one up.
        if (journal) journal->push_back(label + ".Awake");
    }
    void OnEnable() override {
        if (journal) journal->push_back(label + ".OnEnable");
    }
};
SKY_REGISTER_COMPONENT(Wiring);

class CloneTest : public testing::Headless {};

TEST_F(CloneTest, ReferencesInsideTheCopyPointToTheCopyAndOthersStay) {
    // The barrel is inactive and its component is disabled, so the test can see both flags survive
    // the copy. It also points back up to the turret, which gives references in both directions.
    LoadJson(R"({"objects":[
        {"name":"Outside"},
        {"name":"Turret","tag":"Enemy","components":[{"type":"Wiring","inside":"/Turret/Barrel","outside":"/Outside",
            "peer":"/Turret/Barrel","list":["/Turret","/Outside","/Turret/Barrel"],"link":{"to":"/Turret/Barrel"},"count":4}],
         "children":[{"name":"Barrel","active":false,"components":[{"type":"Wiring","enabled":false,"inside":"/Turret"}]}]}]})");
    Object& original = Find("/Turret");
    // Changed after the load, so the copy has to come from the live object and not from the scene
    // data.
    Get<Wiring>("/Turret").label = "set by code";
    Object& copy = rt().Instantiate(original, Vec3(10, 0, 0), math::Euler({0, 90, 0}));
    ASSERT_NE(&copy, &original);
    Object& barrel = copy.GetChild(0);
    auto& w = *copy.GetComponent<Wiring>();
    EXPECT_EQ(w.inside.get(), &barrel);
    EXPECT_EQ(w.outside.get(), &Find("/Outside"));
    EXPECT_EQ(w.peer.get(), barrel.GetComponent<Wiring>());
    ASSERT_EQ(w.list.size(), 3u);
    EXPECT_EQ(w.list[0].get(), &copy);
    EXPECT_EQ(w.list[1].get(), &Find("/Outside"));
    EXPECT_EQ(w.list[2].get(), &barrel);
    EXPECT_EQ(w.link.to.get(), &barrel);
    EXPECT_EQ(w.count, 4);
    EXPECT_EQ(w.label, "set by code");
    EXPECT_EQ(barrel.GetComponent<Wiring>()->inside.get(), &copy);
    EXPECT_FALSE(barrel.activeSelf());
    EXPECT_FALSE(barrel.GetComponent<Wiring>()->enabled());
    EXPECT_EQ(copy.tag(), "Enemy");
    // The original and its copy: the clone is counted under its tag as soon as it exists.
    EXPECT_EQ(rt().CountWithTag("Enemy"), 2);
    EXPECT_EQ(copy.transform().position(), Vec3(10, 0, 0));
    EXPECT_NEAR(copy.transform().eulerAngles().y, 90, 1e-3);
    // The original is untouched.
    EXPECT_EQ(Get<Wiring>("/Turret").inside.get(), &Find("/Turret/Barrel"));
}

TEST_F(CloneTest, CloneUnderAParentCreatesEveryComponentBeforeEnablingAny) {
    Object& parent = Create("Parent");
    Object& tpl = Create("Tpl");
    // Deactivated before the components are added, so neither Awake nor OnEnable runs on the
    // template and the journal stays empty until the copy is switched on.
    tpl.SetActive(false);
    Create("Child", &tpl);
    auto& a = tpl.AddComponent<Wiring>();
    auto& b = tpl.GetChild(0).AddComponent<Wiring>();
    a.label = "a";
    b.label = "b";
    std::vector<std::string> journal;
    a.journal = &journal;  // not a field: the copies get theirs below
    Object& copy = rt().Instantiate(tpl, &parent);
    EXPECT_TRUE(journal.empty()) << "a copy of an inactive object stays inactive";
    // Both journals must be set before the copy is activated, because the Awake and OnEnable calls
    // come during SetActive.
    copy.GetComponent<Wiring>()->journal = &journal;
    copy.GetChild(0).GetComponent<Wiring>()->journal = &journal;
    copy.SetActive(true);
    // The whole subtree gets Awake, parent first, before the first OnEnable. A component may
    // therefore rely in OnEnable on its children having been through Awake.
    EXPECT_EQ(journal,
              (std::vector<std::string>{"a.Awake", "b.Awake", "a.OnEnable", "b.OnEnable"}));
    EXPECT_EQ(copy.parent(), &parent);
    // The copy keeps the template's name, with no suffix added.
    EXPECT_EQ(copy.path(), "/Parent/Tpl");
}

// A copy placed inside the tree it copies (under the original itself, or deeper) is the tree as
// it stood before the call: the copy holds none of itself.
TEST_F(CloneTest, ACopyUnderItselfOrItsChildCopiesTheTreeAsItWas) {
    LoadJson(R"({"objects":[{"name":"Crate","tag":"Box","children":[
        {"name":"Lid","children":[{"name":"Hinge"}]},{"name":"Side"}]}]})");
    Object& crate = Find("/Crate");
    // Lists the names of the direct children in order, without going deeper.
    auto names = [](const Object& o) {
        std::vector<std::string> out;
        for (int i = 0; i < o.childCount(); ++i) out.push_back(o.GetChild(i).name());
        return out;
    };

    Object& first = rt().Instantiate(crate, &crate);
    EXPECT_EQ(first.parent(), &crate);
    // The new copy is appended as the third child of the crate, yet holds just the two children
    // that were there before the call.
    EXPECT_EQ(names(crate), (std::vector<std::string>{"Lid", "Side", "Crate"}));
    EXPECT_EQ(names(first), (std::vector<std::string>{"Lid", "Side"}));
    EXPECT_EQ(first.GetChild(0).childCount(), 1);

    Object& hinge = Find("/Crate/Lid/Hinge");
    Object& second = rt().Instantiate(crate, &hinge);
    EXPECT_EQ(second.parent(), &hinge);
    EXPECT_EQ(names(hinge), (std::vector<std::string>{"Crate"}));
    // By now the crate contains the first copy, so the second one has three children.
    EXPECT_EQ(names(second), (std::vector<std::string>{"Lid", "Side", "Crate"}));
    // The copied hinge is empty although the original hinge now has a child, because that child is
    // the copy being made.
    EXPECT_EQ(Find("/Crate/Lid/Hinge/Crate/Lid/Hinge").childCount(), 0);
    EXPECT_TRUE(second.activeInHierarchy());
    // The crate, the first copy, the second and the first copy's copy inside it.
    EXPECT_EQ(rt().CountWithTag("Box"), 4);
}

}  // namespace
}  // namespace sky
