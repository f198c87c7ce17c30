#pragma once
#include "platform/ui/RectTransform.h"

namespace sky {

// The root of a UI tree, drawn over the 3D view. Its reference resolution is 1920 x 1080: the
// canvas is scaled so that all of that fits the screen, and then spans the whole screen (wider
// than 1920 on a wider screen, taller than 1080 on a 4:3 one), so anchored elements keep to the
// screen's edges at any size.
//
// The player's UI scale (UISystem::uiScale) draws it larger or smaller. Larger only as far as its
// layout was made for: a layout that fills the reference screen (the default, 1) has no room to
// grow and stays as it is above 100 %, while one made to fit a smaller canvas says how far it may
// grow (1.5: it fits 1280 x 720). What is on the screen decides: the canvases from the top down
// to the first that covers everything beneath it (a full-screen dimmer).
class Canvas : public Component {
    SKY_COMPONENT(Canvas)
public:
    static constexpr float kReferenceWidth = 1920.f;
    static constexpr float kReferenceHeight = 1080.f;
    int sortingOrder = 0;
    float largestUiScale = 1.f;
    bool coversBelow = false;
    void fields(FieldVisitor& v) override {
        v.field("sortingOrder", sortingOrder);
        v.field("largestUiScale", largestUiScale);
        v.field("coversBelow", coversBelow);
    }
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

// Clips the drawing and the pointer of the element's descendants to its rectangle (a scrolling
// strip inside its frame).
class RectMask : public Component {
    SKY_COMPONENT(RectMask)
public:
    void fields(FieldVisitor&) override {}
};

// On-screen controls for fingers (sticks, fire buttons): the subtree is drawn and takes the
// pointer only while touch is in use (UISystem::touchInUse).
class TouchOnly : public Component {
    SKY_COMPONENT(TouchOnly)
public:
    void fields(FieldVisitor&) override {}
};

}  // namespace sky
