#pragma once
#include "platform/ui/RectTransform.h"

namespace sky {

// The root of a UI tree, drawn over the 3D view; reference resolution 1920 x 1080, scaled to
// the screen's height.
class Canvas : public Component {
    SKY_COMPONENT(Canvas)
public:
    static constexpr float kReferenceWidth = 1920.f;
    static constexpr float kReferenceHeight = 1080.f;
    int sortingOrder = 0;
    void fields(FieldVisitor& v) override { v.field("sortingOrder", sortingOrder); }
};

// Alpha and interactivity for a UI subtree.
class CanvasGroup : public Component {
    SKY_COMPONENT(CanvasGroup)
public:
    float alpha = 1.f;
    bool interactable = true;
    bool blocksRaycasts = true;
    void fields(FieldVisitor& v) override {
        v.field("alpha", alpha);
        v.field("interactable", interactable);
        v.field("blocksRaycasts", blocksRaycasts);
    }
};

}  // namespace sky
