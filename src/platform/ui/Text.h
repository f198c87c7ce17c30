/*
 * Holds the string, colour, size, anchor and font of one piece of UI text as plain component data,
 * and lists those values for a field visitor.
 */
#pragma once
#include <memory>
#include <string>

#include "platform/core/Asset.h"
#include "platform/core/Object.h"
#include "platform/render/Assets.h"

namespace sky {

class Font;

// The values run row by row, so value / 3 is the row and value % 3 the column: MiddleRight is 5,
// row 1, column 2.
enum class TextAnchor : int {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

class Text : public Component {
    SKY_COMPONENT(Text)
public:
    std::string text;
    Color color = Color::White();
    int fontSize = 40;
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool raycastTarget = false;
    std::shared_ptr<Font> font;

    // A member left out here stays unseen by whatever walks the component through a visitor.
    void fields(FieldVisitor& v) override {
        v.field("text", text);
        v.field("color", color);
        v.field("fontSize", fontSize);
        v.field("alignment", alignment);
        v.field("raycastTarget", raycastTarget);
        v.field("font", font);
    }
};

}  // namespace sky
