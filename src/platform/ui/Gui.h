#pragma once
// The immediate-mode GUI pass: components draw labels in OnGUI; the labels of a frame are
// collected for the renderer (and for tests) and cleared when the next frame starts.
#include <string>
#include <vector>

#include "platform/core/Runtime.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace sky {

struct GuiStyle {
    TextAnchor alignment = TextAnchor::UpperLeft;
    int fontSize = 14;
    Color color = Color::White();
};

struct GuiLabel {
    Rect rect;  // screen pixels, origin upper left
    std::string text;
    GuiStyle style;
    std::string owner;  // the component that drew it
};

class Gui : public System {
public:
    static Gui& Of(Runtime& rt);
    static void Label(const Rect& rect, const std::string& text, const GuiStyle& style = {});
    const std::vector<GuiLabel>& labels() const { return labels_; }
    void BeginFrame() override { labels_.clear(); }

private:
    std::vector<GuiLabel> labels_;
};

// The screen in pixels (the window's, 1920 x 1080 headless).
class Screen {
public:
    static int width();
    static int height();
    static void SetSize(int w, int h);
};

}  // namespace sky
