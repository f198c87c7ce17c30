#include <gtest/gtest.h>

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

}  // namespace
}  // namespace sky
