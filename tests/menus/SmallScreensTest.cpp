/*
 * Covers the small menu pieces: the rate and more-games buttons, the ad panel, the pop-up, the way
 * back to the first scene, the star rating and the loading screen. The tests build short scenes
 * from strings, trigger the component by a click, an activation or a direct call, and then read
 * the outcome. Ad behaviour is judged by the ordered list of calls that the ad facade records,
 * which tests clear when earlier calls would get in the way. The star rating tests generate their
 * scene in a loop and sum up the panel's state in a short string.
 */
#include <gtest/gtest.h>

#include <string>

#include "menus/LoadingScreen.h"
#include "menus/MainMenuScript.h"
#include "platform/services/Services.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UISystem.h"
#include "support/Fixture.h"

namespace skyshift {
namespace {

class SmallScreensTest : public sky::testing::Headless {
protected:
    // Returns the facade's own list by reference, so a test can both compare it and clear it
    // before the action it wants to observe.
    std::vector<std::string>& AdCalls() { return ZorvexAds::Instance().calls; }
};

TEST_F(SmallScreensTest, RateAndMoreGamesButtonsReachTheAdFacade) {
    // The buttons have no onClick entries, so the clicks reach the facade only if the RateUS and
    // MoreGames components hook themselves to the Button on their own object.
    LoadJson(R"({"objects":[
        {"name":"Rate","components":[{"type":"Button"},{"type":"RateUS"}]},
        {"name":"More","components":[{"type":"Button"},{"type":"MoreGames"}]}]})");
    Step();
    Get<Button>("/Rate").Click();
    Get<Button>("/More").Click();
    EXPECT_EQ(AdCalls(), (std::vector<std::string>{"RateUs", "MoreApps"}));
}

TEST_F(SmallScreensTest, RateButtonWithoutAButtonIsReported) {
    // The capture has to exist before the load, or a message logged while the scene starts would
    // be missed.
    log::Capture capture;
    LoadJson(R"({"objects":[{"name":"Rate","components":[{"type":"RateUS"}]}]})");
    Step();
    EXPECT_TRUE(capture.Contains("the Button on the RateUS object"));
}

TEST_F(SmallScreensTest, PanelAdsSwapsBannersWhileThePanelIsVisible) {
    // One scene variant: whether it holds a native ad, which banner position the panel is given,
    // and the ad calls expected in order when the panel appears.
    struct Case {
        bool nativeAd;
        int position;
        std::vector<std::string> onShow;
    };
    // Position 1 asks for the top right banner and 0 for the top left. With a native ad in the
    // scene the big banner is left out and just the icon is hidden.
    for (const Case& c :
         {Case{false, 1, {"HideIcon", "ShowBigBannerTopRight"}},
          Case{false, 0, {"HideIcon", "ShowBigBannerTopLeft"}}, Case{true, 1, {"HideIcon"}}}) {
        SCOPED_TRACE(std::string(c.nativeAd ? "with" : "without") + " a native ad, position " +
                     std::to_string(c.position));
        LoadJson(
            std::string(R"({"objects":[
            {"name":"Icon","components":[{"type":"ZorvexIconAd"}]},)") +
                (c.nativeAd ? R"({"name":"Native","components":[{"type":"ZorvexNativeAd"}]},)"
                            : "") +
                R"({"name":"Panel","active":false,"components":[{"type":"PanelAds1","BigBannerPostion":)" +
                std::to_string(c.position) + "}]}]}",
            "Case" + std::to_string(c.position) + (c.nativeAd ? "n" : ""));
        Step();
        // Drops whatever loading the scene recorded, so the next comparison holds just the calls
        // made by showing the panel.
        AdCalls().clear();
        Find("/Panel").SetActive(true);
        EXPECT_EQ(AdCalls(), c.onShow);
        EXPECT_FALSE(Get<ZorvexIconAd>("/Icon").shown);

        AdCalls().clear();
        log::Capture capture;
        Find("/Panel").SetActive(false);
        // Hiding gives the same two calls in all three cases, even where no big banner had been
        // shown.
        EXPECT_EQ(AdCalls(), (std::vector<std::string>{"ShowSmartBanner", "ShowIcon"}));
        EXPECT_TRUE(Get<ZorvexIconAd>("/Icon").shown);
        EXPECT_EQ(capture.Count("OnDisable In PanelAds"), 1);
    }
}

TEST_F(SmallScreensTest, PanelAdsWithoutAnIconAdAndOnDestroy) {
    // This panel is active from the start, so its call is recorded during the load, before a Step.
    // No icon ad exists, hence no HideIcon, and leaving out the position gives the same banner as
    // position 0.
    LoadJson(R"({"objects":[{"name":"Panel","components":[{"type":"PanelAds1"}]}]})");
    EXPECT_EQ(AdCalls(), (std::vector<std::string>{"ShowBigBannerTopLeft"}));
    Step();
    LoadJson(R"({"objects":[{"name":"Icon","components":[{"type":"ZorvexIconAd"}]},
                            {"name":"Panel","components":[{"type":"PanelAds1"}]}]})",
             "WithIcon");
    Step();
    AdCalls().clear();
    log::Capture capture;
    rt().Destroy(Find("/Panel"));
    Step();
    EXPECT_EQ(capture.Count("OnDestroy In PanelAds"), 1);
    // The first two calls are those of an ordinary hide, since a destroyed panel is disabled
    // first. Destruction then adds HideIcon, so the icon does not stay up after the panel is gone.
    EXPECT_EQ(AdCalls(), (std::vector<std::string>{"ShowSmartBanner", "ShowIcon", "HideIcon"}));
}

TEST_F(SmallScreensTest, PopUpShowsItsPanelWithTheSceneText) {
    LoadJson(R"({"objects":[
        {"name":"Trigger","active":false,"components":[{"type":"PopUp","pop_up_panel":"/Panel",
          "text_to_show":"Not enough coins","pop_up_text":"/Panel/Text"}]},
        {"name":"Panel","active":false,"children":[{"name":"Text","components":[{"type":"Text"}]}]}]})");
    Step();
    EXPECT_FALSE(Find("/Panel").activeSelf());
    // Activating the trigger is all it takes. The panel and its text are found by path although
    // the panel is still inactive at that point.
    Find("/Trigger").SetActive(true);
    EXPECT_TRUE(Find("/Panel").activeSelf());
    EXPECT_EQ(Get<Text>("/Panel/Text").text, "Not enough coins");
}

TEST_F(SmallScreensTest, MiniGameIndexReturnsToTheFirstSceneOfTheBuild) {
    // Registered before the test's own scene is loaded, which makes it the first scene of the
    // build and so the target of LoadScene.
    rt().AddSceneText("First", R"({"objects":[]})");
    LoadJson(
        R"({"objects":[{"name":"Home","components":[{"type":"Button","onClick":[{"op":"MiniGameIndex.LoadScene"}]},
                                                         {"type":"MiniGameIndex"}]}]})");
    Step();
    ASSERT_TRUE(UISystem::Of(rt()).Press("MiniGameIndex.LoadScene"));
    Step();
    EXPECT_EQ(rt().activeScene().name(), "First");
}

class StarRatingTest : public sky::testing::Headless {
protected:
    // Builds one object with five empty stars E0 to E4 and five filled ones F0 to F4, the filled
    // ones inactive. The objects and the path lists are assembled in the same loop so their order
    // matches. After i = 1, for example, emptyRefs holds "/Rate/E0","/Rate/E1"; the separator is
    // left out for i = 0 to keep the JSON valid.
    void SetUp() override {
        std::string empty, filled, emptyRefs, filledRefs;
        for (int i = 0; i < 5; ++i) {
            const std::string s = std::to_string(i), sep = i ? "," : "";
            empty += sep + R"({"name":"E)" + s + "\"}";
            filled += sep + R"({"name":"F)" + s + R"(","active":false})";
            emptyRefs += sep + "\"/Rate/E" + s + "\"";
            filledRefs += sep + "\"/Rate/F" + s + "\"";
        }
        LoadJson(
            R"({"objects":[{"name":"Rate","components":[{"type":"MainMenuScript","EmptyStars":[)" +
            emptyRefs + R"(],"FilledStars":[)" + filledRefs +
            R"(],"submitButton":"/Rate/Submit","ThanksText":"/Rate/Thanks"}],
                 "children":[)" +
            empty + "," + filled +
            R"(,{"name":"Submit","active":false},{"name":"Thanks","active":false}]}]})");
        Step();
    }
    // "FFF00 submit" : filled stars, then which of submit / thanks shows.
    std::string State() {
        std::string s;
        for (int i = 0; i < 5; ++i)
            s += Find("/Rate/F" + std::to_string(i)).activeSelf() ? 'F' : '0';
        if (Find("/Rate/Submit").activeSelf()) s += " submit";
        if (Find("/Rate/Thanks").activeSelf()) s += " thanks";
        return s;
    }
    MainMenuScript& rating() { return Get<MainMenuScript>("/Rate"); }
};

TEST_F(StarRatingTest, TappedStarFillsUpToItAndOffersSubmitOrThanks) {
    // Taps are applied in order and the last one decides. {4, 1} goes from five filled stars back
    // to two, so stars above the tapped one must be emptied again. Indexes 3 and 4 offer submit,
    // lower ones show thanks, and -1 fills no star but still shows thanks.
    struct Case {
        std::vector<int> taps;
        const char* state;
    };
    for (const Case& c :
         {Case{{2}, "FFF00 thanks"}, Case{{3}, "FFFF0 submit"}, Case{{4}, "FFFFF submit"},
          Case{{4, 1}, "FF000 thanks"}, Case{{0}, "F0000 thanks"}, Case{{3, -1}, "00000 thanks"}}) {
        // The cases share one scene, so the reset keeps one case's stars from leaking into the
        // next.
        rating().OnReset();
        for (int t : c.taps) rating().ActivateStars(t);
        EXPECT_EQ(State(), c.state) << "after tapping " << c.taps.back();
    }
}

TEST_F(StarRatingTest, SubmitLogsOnceAndResetsThePanel) {
    rating().ActivateStars(4);
    // Hidden by hand so that the last check proves the reset brings the empty stars back, not just
    // that it clears the filled ones.
    Find("/Rate/E2").SetActive(false);
    rating().OnSubmit();
    const auto& ev = AnalyticsSink::Of(rt()).events();
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0].event, "RateUs_Submit");
    EXPECT_EQ(ev[0].screen, "MainMenu");
    EXPECT_EQ(State(), "00000");
    EXPECT_TRUE(Find("/Rate/E2").activeSelf());
}

class LoadingScreenTest : public sky::testing::Headless {};

TEST_F(LoadingScreenTest, FirstSceneFillsItsBarAndOpensTheMainMenu) {
    LoadJson(
        R"({"objects":[{"name":"Loader","components":[{"type":"LoadingScreen","seconds":2}]},{"name":"Bar"}]})",
        "Loading");
    // Added here: an Image cannot be written in scene data yet (its "type" field meets the
    // component's "type" key).
    Get<LoadingScreen>("/Loader").bar = &Find("/Bar").AddComponent<Image>();
    rt().AddSceneText("MainMenu", R"({"objects":[]})");
    // Set after the load and before the first step. The bar must fill even though the scene starts
    // with game time frozen.
    Time::SetTimeScale(0.f);  // left frozen by the screen that came back here
    Step();
    Advance(1.0);
    // One second of the two set in the scene is half the bar. The tolerance allows for the extra
    // frame run by Step.
    EXPECT_NEAR(Get<Image>("/Bar").fillAmount(), 0.5f, 0.02f);
    EXPECT_EQ(rt().activeScene().name(), "Loading");
    Advance(1.1);
    EXPECT_EQ(rt().activeScene().name(), "MainMenu");
}

}  // namespace
}  // namespace skyshift
