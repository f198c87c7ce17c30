// A missing reference stops the one callback that reached for it; the frame goes on.
#include <gtest/gtest.h>

#include "platform/core/Registry.h"
#include "platform/tween/Tween.h"
#include "support/Fixture.h"

namespace sky {
namespace {

// Picks the single callback in which Reacher calls Reach, so each test case exercises one place
// where a throw has to be caught.
enum class Where {
    Awake,
    OnEnable,
    Start,
    FixedUpdate,
    Update,
    LateUpdate,
    DelayedCall,
    Routine,
    TweenCompletion
};

// Does a first step, then reaches for what is not there, then would do a second step.
class Reacher : public Component {
    SKY_COMPONENT(Reacher)
public:
    Where where = Where::Update;
    bool useTable = false;
    Ref<Object> target;  // never set
    // Three entries, so the index 5 used in Reach is out of range and gives the "table[5] (size
    // 3)" text the test looks for.
    std::vector<int> table{1, 2, 3};
    int before = 0, after = 0;

    // Both branches throw, so a stopped call leaves before at 1 and after at 0. Reaching the last
    // line would show that the missing reference went unnoticed.
    void Reach() {
        ++before;
        if (useTable)
            (void)At(table, 5, "table");
        else
            (void)target->name();
        ++after;
    }
    void Awake() override {
        if (where == Where::Awake) Reach();
    }
    void OnEnable() override {
        if (where == Where::OnEnable) Reach();
    }
    void Start() override {
        if (where == Where::Start) Reach();
        // The delayed call, the routine and the tween are only scheduled here and throw later,
        // outside Start. The name given to each is what the log line must show as the operation.
        if (where == Where::DelayedCall)
            Invoke(
                0.1f, [this] { Reach(); }, "Reach");
        if (where == Where::Routine) StartRoutine(Later(), "Later");
        if (where == Where::TweenCompletion)
            Tween::Move(gameObject(), {1, 0, 0}, 0.1f)
                .OnComplete(
                    *this, [this] { Reach(); }, "Arrived");
    }
    // The stepped callbacks repeat, so they reach only while before is 0. Reach counts before it
    // throws, which closes this guard after the first attempt and keeps the log to one line.
    void FixedUpdate() override {
        if (where == Where::FixedUpdate && before == 0) Reach();
    }
    void Update() override {
        if (where == Where::Update && before == 0) Reach();
    }
    void LateUpdate() override {
        if (where == Where::LateUpdate && before == 0) Reach();
    }
    Routine Later() {
        co_await WaitForSeconds{0.1f};
        Reach();
        ++after;  // the routine ends at the throw
    }
};
SKY_REGISTER_COMPONENT(Reacher);

// A bystander whose count shows whether frames kept running after the Reacher threw.
class Ticker : public Component {
    SKY_COMPONENT(Ticker)
public:
    int updates = 0;
    void Update() override { ++updates; }
};
SKY_REGISTER_COMPONENT(Ticker);

// One row of the table below: where to reach, the operation name expected in the log, and whether
// to use the table index or the empty handle.
struct Case {
    Where where;
    const char* operation;
    bool useTable;
};

class MissingReferenceTest : public testing::Headless,
                             public ::testing::WithParamInterface<Case> {};

TEST_P(MissingReferenceTest, StopsOneCallbackAndLogsComponentOperationAndReference) {
    const Case c = GetParam();
    log::Capture capture;
    Object& a = Create("A");
    a.SetActive(false);  // configured before it sees its first callback
    auto& reacher = a.AddComponent<Reacher>();
    reacher.where = c.where;
    reacher.useTable = c.useTable;
    a.SetActive(true);
    auto& ticker = Create("B").AddComponent<Ticker>();
    // Half a second is expected to give 30 updates, and leaves ample time for the 0.1 second
    // delay, wait and tween to fall due.
    Advance(0.5);
    auto& r = *a.GetComponent<Reacher>();
    EXPECT_EQ(r.before, 1);
    EXPECT_EQ(r.after, 0);
    EXPECT_EQ(ticker.updates, 30);  // the frame went on around it
    // This has to be an ASSERT, because the next line reads the first captured entry.
    ASSERT_EQ(capture.lines().size(), 1u) << "one line per stopped callback";
    const std::string& line = capture.lines()[0];
    EXPECT_NE(line.find("Reacher on /A"), std::string::npos) << line;
    EXPECT_NE(line.find(c.operation), std::string::npos) << line;
    EXPECT_NE(line.find(c.useTable ? "table[5] (size 3)" : "reference to Object"),
              std::string::npos)
        << line;
}

// Engine callbacks are logged under their own names; the last three rows expect the names passed
// in Start. The flag varies so that both kinds of missing reference occur.
INSTANTIATE_TEST_SUITE_P(EveryCallbackBoundary, MissingReferenceTest,
                         ::testing::Values(Case{Where::Awake, "Awake", false},
                                           Case{Where::OnEnable, "OnEnable", false},
                                           Case{Where::Start, "Start", true},
                                           Case{Where::FixedUpdate, "FixedUpdate", false},
                                           Case{Where::Update, "Update", true},
                                           Case{Where::LateUpdate, "LateUpdate", false},
                                           Case{Where::DelayedCall, "Reach", false},
                                           Case{Where::Routine, "Later", true},
                                           Case{Where::TweenCompletion, "Arrived", false}));

TEST(MissingReferenceHandles, EmptyAndDestroyedHandlesReadEmptyAndThrowOnUse) {
    Runtime rt;
    Ref<Object> none;
    EXPECT_FALSE(none);
    EXPECT_THROW(none->name(), MissingReference);
    Object& o = rt.CreateObject("O");
    Ref<Object> h(&o);
    Ref<Object> copy = h;
    rt.Destroy(o);
    // Destroy is deferred to the end of a frame, so one must run before the handles read empty.
    // The copy was taken earlier and empties along with the original.
    rt.Frame(0.02);
    EXPECT_FALSE(copy);
    EXPECT_TRUE(copy == nullptr);
    EXPECT_THROW((void)*h, MissingReference);
    std::vector<int> t{1};
    EXPECT_EQ(At(t, 0), 1);
    EXPECT_THROW(At(t, -1), MissingReference);
}

TEST(MissingReferenceHandles, RequireGivesTheComponentOrNamesTypeObjectAndWhat) {
    Runtime rt;
    Object& o = rt.CreateObject("O");
    auto& ticker = o.AddComponent<Ticker>();
    EXPECT_EQ(&o.Require<Ticker>(), &ticker);
    EXPECT_EQ(&ticker.Require<Ticker>("itself"), &ticker);
    // Caught by hand because the exact message is compared: type, object path, then the caller's
    // description in brackets. The failure line runs only if Require returns.
    try {
        (void)ticker.Require<Reacher>("the reacher of O");
        ADD_FAILURE() << "no Reacher on O";
    } catch (const MissingReference& e) {
        EXPECT_STREQ(e.what(), "Reacher on /O (the reacher of O)");
    }
}

}  // namespace
}  // namespace sky
