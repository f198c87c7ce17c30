// Spatial conventions: Y up, Z forward, X right; Euler degrees applied Z, then X, then Y.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <glm/gtc/matrix_transform.hpp>
#include <random>
#include <string>
#include <vector>

#include "support/Fixture.h"

namespace sky {
namespace {

// Checks how transforms turn, aim and combine through parents, and that the world values they keep
// never go stale. The first tests compare with vectors worked out by hand, within a small
// tolerance on each axis. The kept-value tests instead recompute every world value from the local
// ones up the parents and demand the same bits. Reading a value is what makes a transform keep it,
// so those tests read before a change and again after it, and the order of reads decides which
// ancestors are still stale when a value is worked out.
void ExpectVec(const Vec3& a, const Vec3& b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-4) << what;
    EXPECT_NEAR(a.y, b.y, 1e-4) << what;
    EXPECT_NEAR(a.z, b.z, 1e-4) << what;
}

TEST(TransformConventions, EulerAxesAndOrder) {
    struct Case {
        Vec3 euler;
        Vec3 axis;
        Vec3 expected;
        const char* what;
    };
    const Case cases[] = {
        {{0, 90, 0}, math::Forward, {1, 0, 0}, "yaw +90 turns forward to the right"},
        {{90, 0, 0}, math::Forward, {0, -1, 0}, "pitch +90 tips forward down"},
        {{0, 0, 90}, math::Right, {0, 1, 0}, "roll +90 lifts right up"},
        {{0, 0, 0}, math::Up, {0, 1, 0}, "identity"},
    };
    for (const auto& c : cases) ExpectVec(math::Euler(c.euler) * c.axis, c.expected, c.what);

    // Z, then X, then Y: rotating step by step in that order gives the same vector.
    const Vec3 e{30, 40, 50};
    const Vec3 v{0.3f, -0.2f, 0.9f};
    // Each turn is about a fixed world axis and acts on the vector already turned, so the whole
    // equals Y * X * Z * v, with the rightmost applied first.
    Vec3 stepwise = glm::angleAxis(glm::radians(e.z), math::Forward) * v;
    stepwise = glm::angleAxis(glm::radians(e.x), math::Right) * stepwise;
    stepwise = glm::angleAxis(glm::radians(e.y), math::Up) * stepwise;
    ExpectVec(math::Euler(e) * v, stepwise, "Z then X then Y");

    // Angles read back in [0, 360).
    ExpectVec(math::EulerAngles(math::Euler(e)), e, "round trip");
    ExpectVec(math::EulerAngles(math::Euler({-10, -90, 0})), {350, 270, 0}, "negative angles wrap");
}

TEST(TransformConventions, LookAtAndAxes) {
    Runtime rt;
    Object& o = rt.CreateObject("Eye");
    o.transform().SetPosition({1, 0, 0});
    // The target is 10 units along X from the eye, so forward becomes X, a yaw of 90.
    o.transform().LookAt(Vec3(11, 0, 0));
    ExpectVec(o.transform().forward(), {1, 0, 0}, "looks at the target");
    ExpectVec(o.transform().up(), {0, 1, 0}, "keeps Y up");
    ExpectVec(o.transform().right(), {0, 0, -1}, "right follows");
    EXPECT_NEAR(o.transform().eulerAngles().y, 90, 1e-3);
    // From (1, 0, 0) the offset is (0, -10, 10): as far down as forward, hence 45 degrees.
    o.transform().LookAt(Vec3(1, -10, 10));
    EXPECT_NEAR(o.transform().eulerAngles().x, 45, 1e-3);  // looking down is a positive pitch
    // The offset (0, 10, 0) is parallel to the up axis, so no sideways direction follows from the
    // two and the rotation needs another way to choose one.
    o.transform().LookAt(Vec3(1, 10, 0));                  // straight up: still a valid rotation
    ExpectVec(o.transform().forward(), {0, 1, 0}, "straight up");
}

TEST(TransformConventions, LocalAndWorldThroughParents) {
    Runtime rt;
    Object& parent = rt.CreateObject("P");
    Object& child = rt.CreateObject("C", &parent);
    parent.transform().SetPosition({1, 0, 0});
    parent.transform().SetEulerAngles({0, 90, 0});
    parent.transform().SetLocalScale({2, 2, 2});
    // One unit along local Z is doubled by the parent's scale and turned onto X by its yaw, then
    // added to the parent's x of 1, giving 3.
    child.transform().SetLocalPosition({0, 0, 1});
    ExpectVec(child.transform().position(), {3, 0, 0}, "parent's turn and scale apply");
    ExpectVec(child.transform().forward(), {1, 0, 0}, "rotation inherited");
    // The parent's scale of 2 does not stretch this move: x goes from 3 to 4, not to 5.
    child.transform().Translate({0, 0, 1});  // own space: along its forward, in world units
    ExpectVec(child.transform().position(), {4, 0, 0}, "translate self");
    child.transform().Translate({0, 0, 1}, Space::World);
    ExpectVec(child.transform().position(), {4, 0, 1}, "translate world");
    child.transform().SetPosition({0, 5, 0});
    ExpectVec(child.transform().position(), {0, 5, 0}, "set world position under a parent");
    // With no second argument SetParent keeps world values, so the scale of 2 that came from the
    // parent has to be written into the child's own local scale.
    child.SetParent(nullptr);  // world position stays
    ExpectVec(child.transform().localPosition(), {0, 5, 0}, "unparented keeps world position");
    ExpectVec(child.transform().lossyScale(), {2, 2, 2}, "and world scale");
    EXPECT_THROW(parent.SetParent(&parent), MissingReference);
}

// --- kept world values -----------------------------------------------------------------------

// World values from the local ones up the parents, every time, in the order of operations the
// transform uses: what it keeps must be these to the bit.
Mat4 MatrixFromScratch(const Object& o) {
    const Transform& t = o.transform();
    // Read from the right: scale, then rotation, then translation. Floating-point products depend
    // on their grouping, so the local matrix is finished first and the parent's multiplied on
    // afterwards; another grouping could differ in the last bits and fail the comparison.
    Mat4 m = glm::translate(Mat4(1.f), t.localPosition()) * glm::mat4_cast(t.localRotation()) *
             glm::scale(Mat4(1.f), t.localScale());
    if (o.parent()) m = MatrixFromScratch(*o.parent()) * m;
    return m;
}
// Sends the local position through the parent's matrix instead of reading the translation out of
// the object's own. A root's position is its local one, untouched by any arithmetic.
Vec3 PositionFromScratch(const Object& o) {
    const Vec3& p = o.transform().localPosition();
    return o.parent() ? Vec3(MatrixFromScratch(*o.parent()) * Vec4(p, 1.f)) : p;
}
// Normalizes at every level below a root, and not once at the end, because each normalization can
// change the last bits passed on to the next child. A root's rotation is returned as stored.
Quat RotationFromScratch(const Object& o) {
    const Quat& q = o.transform().localRotation();
    return o.parent() ? glm::normalize(RotationFromScratch(*o.parent()) * q) : q;
}
// Multiplies axis by axis and takes no account of rotation, so under a turned parent with uneven
// scale this is not the scale found in the matrix.
Vec3 ScaleFromScratch(const Object& o) {
    const Vec3& s = o.transform().localScale();
    return o.parent() ? ScaleFromScratch(*o.parent()) * s : s;
}

// Stricter than ==, as it tells 0 from -0. It suits types made only of floats, with no padding
// between them whose content could differ.
template <class T>
bool SameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// One world value of `o`, read (and so kept) now, against the one computed from scratch.
enum class Value { Position, Rotation, Scale, Matrix };
void ExpectKeptValue(const Object& o, Value v, const std::string& what) {
    const Transform& t = o.transform();
    switch (v) {
        case Value::Position:
            EXPECT_TRUE(SameBits(t.position(), PositionFromScratch(o))) << what << ": position";
            break;
        case Value::Rotation:
            EXPECT_TRUE(SameBits(t.rotation(), RotationFromScratch(o))) << what << ": rotation";
            break;
        case Value::Scale:
            EXPECT_TRUE(SameBits(t.lossyScale(), ScaleFromScratch(o))) << what << ": scale";
            break;
        case Value::Matrix:
            EXPECT_TRUE(SameBits(t.localToWorld(), MatrixFromScratch(o))) << what << ": matrix";
            break;
    }
}
// Reads all four kinds, so afterwards the object holds every world value and a change that forgets
// to mark one stale will show.
void ExpectKept(const Object& o, const std::string& what) {
    for (Value v : {Value::Position, Value::Rotation, Value::Scale, Value::Matrix})
        ExpectKeptValue(o, v, what + " " + o.name());
}

class KeptWorldValues : public testing::Headless {};

// A chain A/B/C and a second root D, all read (so every value is kept) before each change; after
// it the grandchild is read first, so its parents' values are computed on its way up.
TEST_F(KeptWorldValues, FollowEveryChangeAboveAndBelow) {
    struct Case {
        const char* what;
        std::function<void(Object& a, Object& b, Object& c, Object& d)> change;
    };
    const Case cases[] = {
        {"the root moved after the grandchild was read",
         [](Object& a, Object&, Object&, Object&) {
             a.transform().SetPosition({4, -2, 7});
         }},
        {"the middle one turned",
         [](Object&, Object& b, Object&, Object&) {
             b.transform().Rotate({10, 70, -5});
         }},
        {"the root scaled",
         [](Object& a, Object&, Object&, Object&) {
             a.transform().SetLocalScale({2, 1, 3});
         }},
        {"the grandchild's own move",
         [](Object&, Object&, Object& c, Object&) {
             c.transform().SetLocalPosition({0, 3, 0});
             c.transform().SetLocalEulerAngles({0, 0, 33});
         }},
        {"moved in world space under its parents",
         [](Object&, Object&, Object& c, Object&) {
             // The target is given in world space, so the local values have to be derived from the
             // parents' current ones.
             c.transform().SetPositionAndRotation({1, 2, 3}, math::Euler({5, 6, 7}));
         }},
        {"reparented into the other tree, world values kept",
         [](Object&, Object&, Object& c, Object& d) { c.SetParent(&d); }},
        {"reparented into the other tree, local values kept",
         [](Object&, Object&, Object& c, Object& d) { c.SetParent(&d, false); }},
        {"its parent reparented",
         [](Object&, Object& b, Object&, Object& d) { b.SetParent(&d, false); }},
        {"made a root", [](Object&, Object&, Object& c, Object&) { c.SetParent(nullptr, false); }},
        {"the old parents moved after it left",
         [](Object& a, Object& b, Object& c, Object& d) {
             // The child is read once under its new parent so that it holds fresh values. Moving
             // its former ancestors must then leave its world place alone.
             c.SetParent(&d, false);
             (void)c.transform().position();
             a.transform().SetPosition({-9, 0, 1});
             b.transform().SetLocalScale({0.5f, 0.5f, 0.5f});
         }},
        {"the new parent moved after it arrived",
         [](Object&, Object&, Object& c, Object& d) {
             // The read between the two changes makes the child keep values under D; D's turn has
             // to mark those stale, which shows that D knows its new child.
             c.SetParent(&d);
             (void)c.transform().position();
             d.transform().Rotate({0, 45, 0}, Space::World);
         }},
        {"a root placed under the chain",
         [](Object&, Object&, Object& c, Object& d) { d.SetParent(&c, false); }},
        {"the middle one switched off, then the root moved",
         [](Object& a, Object& b, Object&, Object&) {
             // An inactive object must still pass a change from above on to its children: the
             // grandchild is read afterwards and has to include the root's move.
             b.SetActive(false);
             a.transform().Translate({0, 0, 5});
         }},
    };
    for (const auto& c : cases) {
        Runtime& r = rt();
        // Each case builds its own four objects, since a change leaves the tree in a different
        // shape.
        Object& a = r.CreateObject("A");
        Object& b = r.CreateObject("B", &a);
        Object& ch = r.CreateObject("C", &b);
        Object& d = r.CreateObject("D");
        a.transform().SetPosition({1, 2, 3});
        a.transform().SetEulerAngles({0, 30, 0});
        b.transform().SetLocalPosition({0, 0, 2});
        b.transform().SetLocalScale({1.5f, 1.5f, 1.5f});
        ch.transform().SetLocalPosition({1, 0, 0});
        d.transform().SetPosition({-5, 1, 0});
        d.transform().SetEulerAngles({20, 0, 10});
        for (Object* o : {&a, &b, &ch, &d}) ExpectKept(*o, std::string(c.what) + ", before:");
        c.change(a, b, ch, d);
        for (Object* o : {&ch, &b, &a, &d}) ExpectKept(*o, c.what);
        // Destroying a root takes its children along. Which objects are roots depends on the case:
        // after "made a root" C is one as well, while after "its parent reparented" B and C go
        // with D.
        for (Object* o : {&a, &b, &ch, &d})
            if (!o->parent()) r.Destroy(*o);
        // Objects are torn down at the end of a frame, so this one clears the case before the next
        // is built.
        Step();
    }
}

TEST_F(KeptWorldValues, DestroyedParentsAndTheObjectsThatOutliveThem) {
    Object& a = Create("A");
    Object& b = Create("B", &a);
    Object& c = Create("C", &b);
    Object& kept = Create("Kept", &b);
    a.transform().SetPosition({1, 2, 3});
    b.transform().SetLocalEulerAngles({0, 90, 0});
    c.transform().SetLocalPosition({0, 0, 1});
    kept.transform().SetLocalPosition({2, 0, 0});
    // These reads make both children keep values that depend on A through B, the link that is
    // about to go.
    ExpectKept(c, "before");
    ExpectKept(kept, "before");

    // Until the frame ends a destroyed object is still there and still follows its parents.
    rt().Destroy(b);
    a.transform().SetPosition({-3, 0, 0});
    ExpectKept(c, "destroyed, parent moved");
    // Leaving B here saves this object from B's teardown, and its world values are carried over to
    // the new parent.
    kept.SetParent(&a);  // taken out before the teardown
    // B and C are gone after this frame, so their references must not be used below.
    Step();
    // Only the rescued object is left under A; B has been taken out of the list of children.
    ASSERT_EQ(a.childCount(), 1);
    // The turn has to reach the object through its new parent alone.
    a.transform().Rotate({0, 45, 0});
    ExpectKept(kept, "after its old parent went");

    // A new object in the freed place starts from its own values, not from what was kept there.
    Object& fresh = Create("Fresh", &a);
    fresh.transform().SetLocalPosition({0, 1, 0});
    ExpectKept(fresh, "new object");
}

// Random changes to a small forest, each followed by one world value of one object read and
// checked: the kept values are left in every mix of kept and stale along the parents.
TEST_F(KeptWorldValues, RandomChangesAgreeWithValuesFromScratch) {
    // A fixed seed repeats the same run, so a failing step can be reached again.
    std::mt19937 rng(20261225);
    auto uni = [&](float lo, float hi) {
        return std::uniform_real_distribution<float>(lo, hi)(rng);
    };
    // The range is 0 to n - 1, so n must be at least 1; callers make sure that there is something
    // to pick from.
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    auto vec = [&](float r) { return Vec3(uni(-r, r), uni(-r, r), uni(-r, r)); };
    std::vector<Object*> objs;
    // Parents come from the objects already made, which rules out loops. The first has none to
    // choose from, so i is tested before pick(i) is reached; the others get a parent two times in
    // three.
    for (int i = 0; i < 12; ++i)
        objs.push_back(&Create("O" + std::to_string(i), i && pick(3) ? objs[pick(i)] : nullptr));
    int created = 12;
    // Stops at the first mismatch, so the step and operation in the message are the ones that
    // caused it, not later results of it.
    for (int step = 0; step < 6000 && !HasFailure(); ++step) {
        Object& o = *objs[pick(static_cast<int>(objs.size()))];
        Transform& t = o.transform();
        const int op = pick(13);
        switch (op) {
            case 0:
                t.SetLocalPosition(vec(5));
                break;
            case 1:
                t.SetLocalEulerAngles(vec(180));
                break;
            case 2:
                // The scale stays clear of zero. Setting a world position under a parent has to
                // undo the parent's scale, and a zero could not be undone.
                t.SetLocalScale(Vec3(uni(0.5f, 2), uni(0.5f, 2), uni(0.5f, 2)));
                break;
            case 3:
                t.SetPosition(vec(10));
                break;
            case 4:
                t.SetRotation(math::Euler(vec(180)));
                break;
            case 5:
                t.SetPositionAndRotation(vec(10), math::Euler(vec(180)));
                break;
            case 6:
                t.Translate(vec(1), pick(2) ? Space::Self : Space::World);
                break;
            case 7:
                t.Rotate(vec(30), pick(2) ? Space::Self : Space::World);
                break;
            case 8:
                t.LookAt(vec(20));
                break;
            case 9: {
                Object* to = pick(4) ? objs[pick(static_cast<int>(objs.size()))] : nullptr;
                bool below = false;  // under itself is refused
                // Walks from the new parent up to its root. Meeting the object on the way, or at
                // the very start, means the move would close a loop.
                for (Object* p = to; p; p = p->parent()) below |= p == &o;
                // The second argument picks at random between keeping world values and keeping
                // local ones.
                if (!below) o.SetParent(to, pick(2));
                break;
            }
            case 10:
                o.SetActive(!o.activeSelf());
                break;
            case 11:  // a whole subtree goes at the end of the frame; new objects take its place
                // Leaves the switch three times out of four, so a subtree is destroyed in about
                // one step of 52 and the trees have time to grow deep.
                if (pick(4)) break;
                rt().Destroy(o);
                // Must come before the Step: the objects are torn down there, and a pointer still
                // in the list could no longer be asked whether it is destroyed. Children of the
                // destroyed object are dropped by the same test.
                std::erase_if(objs, [](Object* x) { return x->destroyed(); });
                Step();
                break;
            default:
                break;  // a read with no change
        }
        // Brings the forest back to 12 objects, which also keeps the picks at the top of the loop
        // from meeting an empty list. If one root held everything, the list is empty here and the
        // first new object becomes a root.
        while (objs.size() < 12) {
            Object* parent =
                !objs.empty() && pick(3) ? objs[pick(static_cast<int>(objs.size()))] : nullptr;
            objs.push_back(&Create("N" + std::to_string(created++), parent));
        }
        // Any object may be probed, not just the changed one, so errors in relatives are found
        // too. Only one kind of value is read, which leaves its other three as they were, kept or
        // stale.
        const Object& probe = *objs[pick(static_cast<int>(objs.size()))];
        ExpectKeptValue(probe, static_cast<Value>(pick(4)),
                        "step " + std::to_string(step) + " after op " + std::to_string(op));
    }
}

TEST(TransformConventions, SlerpIsClampedAndTakesTheShortWay) {
    const Quat a = math::Euler({0, 0, 0});
    const Quat b = math::Euler({0, 90, 0});
    EXPECT_NEAR(math::EulerAngles(math::Slerp(a, b, 0.5f)).y, 45, 1e-3);
    // A factor of 2 is treated as 1 and stops at the end, 90 degrees; carried on past it, the turn
    // would reach 180.
    EXPECT_NEAR(math::EulerAngles(math::Slerp(a, b, 2.f)).y, 90, 1e-3);
    EXPECT_NEAR(math::Angle(a, b), 90, 1e-3);
}

}  // namespace
}  // namespace sky
