/*
 * Supplies what a layout check needs: glyph widths from the real UI font, and a live game brought
 * to a given screen. A ScreenState says which scene and garage to start with and which script to
 * play; AtEachSize starts one game from it, plays the script once, then resizes that same game and
 * hands it to the caller's visitor at each size. The visitor does the checking, typically by
 * passing the font's advance function to the layout checker. Nothing is reset between sizes, so
 * whatever a visitor changes in the game is still there at the next one.
 */
#pragma once
// The layout check over the real game: the font the window draws with, the screen sizes a
// player's display has, and every screen and panel a player can reach, each brought up by a
// console script. Other checks of what is on the screen (texts in another language) can walk the
// same screens with ReachableScreens and AtEachSize.
#include <gtest/gtest.h>
#include <stb/stb_truetype.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "E2E.h"
#include "platform/ui/LayoutCheck.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/UISystem.h"

namespace skyshift::e2e {

// The window's UI font, read from its file: advances at a pixel height of 1, as the window's
// font atlas has them.
class UiFont {
public:
    // A missing or unreadable file leaves data_ empty, and the && then skips stbtt_InitFont, which
    // would otherwise read a font header from no bytes. The scale is asked for only after a
    // successful init because it is computed from the font's own tables.
    UiFont() {
        std::ifstream in(sky::UiFontFile(), std::ios::binary);
        data_.assign(std::istreambuf_iterator<char>(in), {});
        ok_ = !data_.empty() &&
              stbtt_InitFont(&info_, reinterpret_cast<const unsigned char*>(data_.data()), 0) != 0;
        if (ok_) scale_ = stbtt_ScaleForPixelHeight(&info_, 1.f);
    }
    bool ok() const { return ok_; }
    // Glyph index 0 is the font's "missing character" glyph, so only a non-zero index means the
    // character can be drawn. A font that failed to load has no characters.
    bool has(char32_t c) const {
        return ok_ && stbtt_FindGlyphIndex(&info_, static_cast<int>(c)) != 0;
    }
    // Call this only when ok() is true, since the metrics are read from the loaded font. The
    // returned function captures this, so the UiFont must outlive it; the tests keep theirs
    // static.
    sky::GlyphAdvance advance() const {
        return [this](char32_t c) {
            int adv = 0, lsb = 0;
            stbtt_GetCodepointHMetrics(&info_, static_cast<int>(c), &adv, &lsb);
            // Font units become a fraction of the pixel height. With an ascent of 1900 and a
            // descent of -500 the scale is 1/2400, so a glyph 1200 units wide gives 0.5, or 10
            // pixels at a height of 20.
            return static_cast<float>(adv) * scale_;
        };
    }

private:
    // stb_truetype doesn't copy the font: info_ points into these bytes, so they must stay
    // unchanged and in place for as long as the font is used.
    std::string data_;
    stbtt_fontinfo info_{};
    float scale_ = 1;
    bool ok_ = false;
};

struct ScreenSize {
    int width, height;
};
inline const std::vector<ScreenSize>& PlayerScreenSizes() {
    // Three sizes are about 16:9; 800x600 is 4:3 and also the smallest, so it is the tightest in
    // both directions. Tests compare their count of visited sizes with this list, so a size added
    // here is picked up without changing them.
    static const std::vector<ScreenSize> sizes{{1280, 720}, {1366, 768}, {1920, 1080}, {800, 600}};
    return sizes;
}

// A screen or panel: where the game starts and the script that brings it up from there.
struct ScreenState {
    // Also a key: tests look screens up by this exact text, and the layout suite makes its test
    // names from it by turning every character that isn't a letter or digit into '_'. Names must
    // therefore still differ after that, as googletest rejects duplicates.
    std::string name;
    std::string scene;  // the start scene
    // The other value used in the list below is "custom". All four fields are strings filled in by
    // position, so swapping two of them would still compile and quietly start the wrong scene.
    std::string garage = "browse";
    // Console commands, each ended by a newline so that pieces can be joined end to end.
    std::string script;
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ScreenState. Without it a failing case would be printed as raw bytes instead of its name.
inline void PrintTo(const ScreenState& s, std::ostream* os) {
    *os << s.name;
}

// The list is built on the first call and lives until the program ends, so callers may keep
// pointers to its entries. The pieces build on one another: levels contains garage, which contains
// banner, so a change to an early piece reaches every screen after it.
inline const std::vector<ScreenState>& ReachableScreens() {
    // No on the quit dialog puts the house-ad banner up; the screens reached after it show it.
    static const std::string banner = "wait 1\ntap MainMenu.Exit\nwait 1\ntap MainMenu.No\n";
    // Starts and ends with a wait, so it works both from a fresh main menu and straight after
    // banner.
    static const std::string rating = "wait 1\ntap MainMenuScript.ActivateStars 3\nwait 1\n";
    static const std::string rated = rating + "tap MainMenuScript.OnSubmit\nwait 1\n";
    static const std::string garage = banner + "wait 1\ntap MainMenu.Play\nwait 2\n";
    static const std::string levels = garage + "tap VehicleSelectionController.OnPlay\nwait 2\n";
    // A path is either walked from the main menu or cut short by starting in GamePlay or
    // SpinWheel. Some entries differ in one step only: "too few coins" and "bought" make the same
    // taps, but the second first puts 100000 coins in the store; "just won" and "mission complete"
    // look 3.2 s and 8 s after the same kills.
    static const std::vector<ScreenState> screens{
        {"loading", "Loading", "browse", "frames 20\n"},
        {"main menu", "MainMenu", "browse", "wait 1\n"},
        {"main menu, rating", "MainMenu", "browse", rating},
        {"main menu, rated", "MainMenu", "browse", rated},
        {"main menu, quit dialog", "MainMenu", "browse", "wait 1\ntap MainMenu.Exit\nwait 1\n"},
        {"main menu, rating, the ad banner", "MainMenu", "browse", banner + rating},
        {"main menu, rated, the ad banner", "MainMenu", "browse", banner + rated},
        {"main menu, the ad banner after the quit dialog", "MainMenu", "browse",
         banner + "wait 1\n"},
        {"garage, the ad banner", "MainMenu", "browse", garage},
        {"garage, a car for sale, the ad banner", "MainMenu", "browse",
         garage + "tap VehicleSelectionController.Next\nwait 2\n"},
        {"custom garage, the ad banner", "MainMenu", "custom",
         banner + "wait 1\ntap MainMenu.Play\nwait 3\n"},
        {"level selection, the ad banner", "MainMenu", "browse", levels},
        {"mission, driving, the ad banner", "MainMenu", "browse",
         levels + "tap LevelController.OnClick 1\nwait 8\ntap PT07GamePlay.StartLevel\nwait 2\n"},
        {"main menu, statistics question", "MainMenu", "browse",
         "pref set AnalyticsConsent int 0\nload MainMenu\nwait 1\n"},
        {"main menu, privacy", "MainMenu", "browse",
         "wait 1\ntap PrivacyScreens.Privacy\nwait 1\n"},
        {"options, controls", "MainMenu", "browse", "wait 1\ntap OptionsMenu.Open\nframes 2\n"},
        {"options, controls page 2", "MainMenu", "browse",
         "wait 1\ntap OptionsMenu.Open\ntap OptionsMenu.NextPage\nframes 2\n"},
        {"options, controls page 3, a binding waits", "MainMenu", "browse",
         "wait 1\ntap OptionsMenu.Open\ntap OptionsMenu.NextPage\ntap OptionsMenu.NextPage\n"
         "tap OptionsMenu.Choose 0\nframes 2\n"},
        {"options, sound", "MainMenu", "browse",
         "wait 1\ntap OptionsMenu.Open\ntap OptionsMenu.Section 1\nframes 2\n"},
        {"options, display", "MainMenu", "browse",
         "wait 1\ntap OptionsMenu.Open\ntap OptionsMenu.Section 2\nframes 2\n"},
        {"options, accessibility", "MainMenu", "browse",
         "wait 1\ntap OptionsMenu.Open\ntap OptionsMenu.Section 3\nframes 2\n"},
        {"options, language", "MainMenu", "browse",
         "wait 1\ntap OptionsMenu.Open\ntap OptionsMenu.Section 4\nframes 2\n"},
        {"garage", "MainMenu", "browse", "wait 1\ntap MainMenu.Play\nwait 2\n"},
        {"garage, a car for sale", "MainMenu", "browse",
         "wait 1\ntap MainMenu.Play\nwait 2\ntap VehicleSelectionController.Next\nwait 2\n"},
        {"garage, buy dialog", "MainMenu", "browse",
         "wait 1\ntap MainMenu.Play\nwait 2\ntap VehicleSelectionController.Next\nwait 2\n"
         "tap VehicleSelectionController.OnBuy\nwait 1\n"},
        {"garage, too few coins", "MainMenu", "browse",
         "wait 1\ntap MainMenu.Play\nwait 2\ntap VehicleSelectionController.Next\nwait 2\n"
         "tap VehicleSelectionController.OnBuy\nwait 1\ntap "
         "VehicleSelectionController.OnBuyYes\nwait 1\n"},
        {"garage, bought", "MainMenu", "browse",
         "wait 1\npref set Coins int 100000\ntap MainMenu.Play\nwait 2\ntap "
         "VehicleSelectionController.Next\nwait 2\n"
         "tap VehicleSelectionController.OnBuy\nwait 1\ntap "
         "VehicleSelectionController.OnBuyYes\nwait 1\n"},
        {"custom garage", "MainMenu", "custom", "wait 1\ntap MainMenu.Play\nwait 3\n"},
        {"custom garage, paint", "MainMenu", "custom",
         "wait 1\ntap MainMenu.Play\nwait 3\ntap VehicleSelection.PaintButton\nwait 1\n"},
        {"custom garage, tyres", "MainMenu", "custom",
         "wait 1\ntap MainMenu.Play\nwait 3\ntap VehicleSelection.TyresButton\nwait 1\n"},
        {"custom garage, stickers", "MainMenu", "custom",
         "wait 1\ntap MainMenu.Play\nwait 3\ntap VehicleSelection.StickersButton\nwait 1\n"},
        {"custom garage, a closed car", "MainMenu", "custom",
         "wait 1\ntap MainMenu.Play\nwait 3\ntap VehicleSelection.RightButton\nwait 1\n"},
        {"custom garage, unlocking", "MainMenu", "custom",
         "wait 1\ntap MainMenu.Play\nwait 3\ntap VehicleSelection.RightButton\nwait 1\n"
         "tap VehicleSelection.CheckForUnlock\nwait 1\n"},
        {"level selection", "MainMenu", "browse",
         "wait 1\ntap MainMenu.Play\nwait 2\ntap VehicleSelectionController.OnPlay\nwait 2\n"},
        {"level selection, loading", "MainMenu", "browse",
         "wait 1\ntap MainMenu.Play\nwait 2\ntap VehicleSelectionController.OnPlay\nwait 2\n"
         "tap LevelController.OnClick 1\nwait 1\n"},
        {"spin wheel", "SpinWheel", "browse", "wait 1\n"},
        {"spin wheel, spun", "SpinWheel", "browse", "wait 1\ntap SpinWheel.Spin\nwait 10\n"},
        {"mission briefing", "GamePlay", "browse", "wait 3\n"},
        {"mission, driving", "GamePlay", "browse", "wait 2\ntap PT07GamePlay.StartLevel\nwait 2\n"},
        {"mission, flying", "GamePlay", "browse",
         "wait 2\ntap PT07GamePlay.StartLevel\nwait 2\ntap PT07GamePlay.ChangeMode\nwait 2\n"},
        {"mission, paused", "GamePlay", "browse",
         "wait 2\ntap PT07GamePlay.StartLevel\nwait 2\ntap PT07GamePlay.Pause\nwait 1\n"},
        {"mission, paused, options", "GamePlay", "browse",
         "wait 2\ntap PT07GamePlay.StartLevel\nwait 2\ntap PT07GamePlay.Pause\nwait 1\n"
         "tap OptionsMenu.Open\nframes 2\n"},
        {"mission failed", "GamePlay", "browse",
         "wait 2\ntap PT07GamePlay.StartLevel\nwait 2\nhurt 100000\nwait 6\n"},
        {"mission, time over", "GamePlay", "browse",
         "wait 2\ntap PT07GamePlay.StartLevel\nwait 2\nset Timer.time 2\nwait 6\n"},
        {"mission, a kill", "GamePlay", "browse",
         "wait 2\ntap PT07GamePlay.StartLevel\nwait 2\nkill Enemy 1\nwait 1\n"},
        // The won panel pops in 2 s after the win, the score popups of the last kills still up.
        {"mission, just won", "GamePlay", "browse",
         "wait 2\ntap PT07GamePlay.StartLevel\nwait 2\nkill Enemy 30\nwait 3.2\n"},
        {"mission complete", "GamePlay", "browse",
         "wait 2\ntap PT07GamePlay.StartLevel\nwait 2\nkill Enemy 30\nwait 8\n"},
    };
    return screens;
}

// Brings a screen up in a fresh game and calls `visit` on it at each size.
inline void AtEachSize(const ScreenState& s,
                       const std::function<void(const ScreenSize&, Run&)>& visit) {
    HostOptions o;
    o.startScene = s.scene;
    o.garage = s.garage;
    Run run(o);
    // A game that didn't start returns here without a visit and without reporting a failure, so
    // callers count their visits and compare the count with PlayerScreenSizes().
    if (!run.ok()) return;
    // EXPECT rather than ASSERT: a script that fails is reported with the screen's name and the
    // run's dump, and the sizes are still visited on whatever screen it reached.
    EXPECT_EQ(run.Play(s.script), 0) << s.name << "\n" << run.Dump();
    for (const ScreenSize& size : PlayerScreenSizes()) {
        // The two frames let the game run at the new size before the visitor looks. Game time
        // moves on with them, so by the fourth size the screen is eight frames older than when the
        // script ended.
        run.Play("screen " + std::to_string(size.width) + " " + std::to_string(size.height) +
                 "\nframes 2\n");
        // The Run belongs to this function and ends with it, so a visitor must not keep the
        // reference or anything it took from the scene.
        visit(size, run);
    }
}

}  // namespace skyshift::e2e
