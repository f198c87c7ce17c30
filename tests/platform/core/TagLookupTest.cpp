#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "support/Fixture.h"

namespace sky {
namespace {

class TagLookupTest : public testing::Headless {};

// FindWithTag keeps its last answer for a tag held by one object: every way that answer can go
// stale must give the right object again.
TEST_F(TagLookupTest, TheOnePlayerIsFoundAgainAfterEveryChange) {
    Object& a = Create("A");
    a.SetTag("Player");
    EXPECT_EQ(rt().FindWithTag("Player"), &a);
    EXPECT_EQ(rt().FindWithTag("Player"), &a);

    a.SetActive(false);
    EXPECT_EQ(rt().FindWithTag("Player"), nullptr);
    Object& b = Create("B");
    b.SetTag("Player");
    EXPECT_EQ(rt().FindWithTag("Player"), &b);

    b.SetTag("Untagged");
    a.SetActive(true);
    EXPECT_EQ(rt().FindWithTag("Player"), &a);

    b.SetTag("Player");  // two now: the first in scene order
    EXPECT_EQ(rt().FindWithTag("Player"), &a);
    rt().Destroy(a);
    EXPECT_EQ(rt().FindWithTag("Player"), &b);
    Step();
    EXPECT_EQ(rt().FindWithTag("Player"), &b);
    EXPECT_EQ(rt().FindWithTag("Nobody"), nullptr);
}

// What the lookups must answer: a walk of the whole scene in scene order (the active scene, then
// the objects that survive loads).
std::vector<Object*> Walked(Runtime& rt, const std::string& tag) {
    std::vector<Object*> out;
    rt.ForEachObject([&](Object& o) {
        if (o.activeInHierarchy() && !o.destroyed() && o.tag() == tag) out.push_back(&o);
    });
    return out;
}

// The per-tag lists are kept up to date by every change that moves an object in or out of a
// list or to another place in scene order; a long random run of such changes, checked after
// each one against a walk, catches any path that forgets.
TEST_F(TagLookupTest, ListsAnswerAsAWalkOfTheSceneThroughEveryKindOfChange) {
    const std::vector<std::string> tags{"Enemy", "Player", "Untagged"};
    std::mt19937 rng(11);
    auto pick = [&](std::size_t n) {
        return static_cast<std::size_t>(std::uniform_int_distribution<std::size_t>(0, n - 1)(rng));
    };
    std::vector<Ref<Object>> made;
    auto live = [&] {
        std::vector<Object*> out;
        for (auto& r : made)
            if (Object* o = r.get(); o && !o->destroyed()) out.push_back(o);
        return out;
    };
    int checked = 0;
    for (int step = 0; step < 3000; ++step) {
        const auto objs = live();
        Object* any = objs.empty() ? nullptr : objs[pick(objs.size())];
        switch (objs.size() < 8 ? 0 : pick(9)) {
            case 0:  // a new object, at the top or under another
                made.emplace_back(&Create("N", pick(3) == 0 ? nullptr : any));
                made.back()->SetTag(tags[pick(tags.size())]);
                break;
            case 1:
                any->SetTag(tags[pick(tags.size())]);
                break;
            case 2:
                any->SetActive(!any->activeSelf());
                break;
            case 3: {  // moved under another object, or to the top
                Object* to = pick(4) == 0 ? nullptr : objs[pick(objs.size())];
                try {
                    any->SetParent(to);
                } catch (const MissingReference&) {  // under its own child: refused
                }
                break;
            }
            case 4:
                rt().DontDestroyOnLoad(*any);
                break;
            case 5:
                rt().Destroy(*any);
                break;
            case 6: {  // a copy of a small tree, at the top or under an object outside it
                auto size = [](auto& self, const Object& o) -> int {
                    int n = 1;
                    for (auto& c : o.children()) n += self(self, *c);
                    return n;
                };
                Object* to = objs[pick(objs.size())];
                for (Object* up = to; up; up = up->parent())
                    if (up == any) to = nullptr;
                if (size(size, *any) <= 6) made.emplace_back(&rt().Instantiate(*any, to));
                break;
            }
            case 7:
                Step();
                break;
            default:
                if (pick(40) == 0) LoadJson(R"({"objects": [{"name": "L", "tag": "Enemy"}]})");
                break;
        }
        for (const auto& tag : tags) {
            const auto want = Walked(rt(), tag);
            ASSERT_EQ(rt().FindObjectsWithTag(tag), want) << tag << " after step " << step;
            ASSERT_EQ(rt().FindWithTag(tag), want.empty() ? nullptr : want.front()) << tag;
            ASSERT_EQ(rt().CountWithTag(tag), static_cast<int>(want.size())) << tag;
            checked += static_cast<int>(want.size());
        }
    }
    EXPECT_GT(checked, 10000);  // the run kept lists of some length, not empty ones
}

}  // namespace
}  // namespace sky
