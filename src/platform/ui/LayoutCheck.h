#pragma once
// The layout check: reads the UI model as it is laid out on the current screen size and lists
// what a player would see wrong. Tests run it on every screen and panel at several sizes; it is
// meant to be run again over other texts (translations) with the same font.
//
// - Off the screen: an element that draws or takes the pointer reaches past a screen edge
//   (elements inside a mask are cut by it on purpose: their mask must be on the screen).
// - Clipped text: a text needs more width or height than its rectangle gives, with the font the
//   renderer draws it in and the same line breaking.
// - Overlap: two texts or pointer elements (buttons, sliders, on-screen controls) cover each
//   other, unless one holds the other (a button's label on its button) or the one under is a
//   surface that holds the other whole and is neither text nor button (a drag area behind the
//   buttons). An element behind a full-screen dimmer or an opaque panel holding it whole is
//   background: it is not compared, nor checked against the screen's edges (the options screen
//   at a UI scale the menu beneath was not made for).
// - Showing through: a text behind a see-through panel that is not full-screen (it reads as a
//   ghost through the panel).
// - The frame's immediate-mode labels count as texts drawn over everything.
// - The house-ad banner counts as a text drawn over everything, and no panel (an image that is
//   not full-screen) may lie partly under it either.
#include <string>
#include <vector>

#include "platform/core/Runtime.h"
#include "platform/ui/TextLayout.h"

namespace sky {

struct LayoutCheckOptions {
    float tolerance = 1.5f;  // screen pixels an edge may pass by (rounding)
};

// One line for each problem, naming the elements by path and the screen size.
std::vector<std::string> CheckLayout(Runtime& rt, const GlyphAdvance& advance,
                                     const LayoutCheckOptions& options = {});

}  // namespace sky
