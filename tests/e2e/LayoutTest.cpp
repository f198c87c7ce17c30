// Every screen and panel a player can reach fits the screen at the sizes players have: nothing
// off the screen, no text cut, no button or text over another (see platform/ui/LayoutCheck.h).
// A full-screen window has the same sizes, so the same layouts.
#include "Layout.h"

namespace skyshift::e2e {
namespace {

class Layout : public testing::TestWithParam<ScreenState> {};

TEST_P(Layout, FitsAtEverySize) {
    static const UiFont font;
    ASSERT_TRUE(font.ok()) << "the UI font " << sky::kUiFontFile << " is missing (scripts/install-deps.sh installs it)";
    int sizes = 0;
    AtEachSize(GetParam(), [&](const ScreenSize&, e2e::Run& run) {
        for (const std::string& p : sky::CheckLayout(run.host().rt(), font.advance())) ADD_FAILURE() << p;
        ++sizes;
    });
    EXPECT_EQ(sizes, static_cast<int>(PlayerScreenSizes().size()));
}

std::string Name(const testing::TestParamInfo<ScreenState>& info) {
    std::string n;
    for (char c : info.param.name) n += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return n;
}
INSTANTIATE_TEST_SUITE_P(Screens, Layout, testing::ValuesIn(ReachableScreens()), Name);

}  // namespace
}  // namespace skyshift::e2e
