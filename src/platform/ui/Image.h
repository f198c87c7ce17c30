#pragma once
#include <memory>

#include "platform/core/Object.h"
#include "platform/render/Assets.h"

namespace sky {

class Sprite;

// 0..1; not-a-number reads 0, so a bad division never shows a full bar.
inline float Clamp01(float f) {
    return f > 0.f ? (f < 1.f ? f : 1.f) : 0.f;
}

enum class ImageType : int { Simple, Filled };
enum class FillMethod : int { Horizontal, Vertical, Radial360 };

class Image : public Component {
    SKY_COMPONENT(Image)
public:
    std::shared_ptr<Sprite> sprite;
    Color color = Color::White();
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    bool raycastTarget = true;

    // Clamped to 0..1 on the way in and on the way out (a scene may set any number).
    float fillAmount() const { return Clamp01(fillAmount_); }
    void SetFillAmount(float f);

    void fields(FieldVisitor& v) override {
        v.field("sprite", sprite);
        v.field("color", color);
        v.field("imageType", type);  // "type" names the component in scene files
        v.field("fillMethod", fillMethod);
        v.field("fillAmount", fillAmount_);
        v.field("raycastTarget", raycastTarget);
    }

private:
    float fillAmount_ = 1.f;
};

class Slider : public Component {
    SKY_COMPONENT(Slider)
public:
    float value() const { return Clamp01(value_); }
    void SetValue(float v);  // clamped to 0..1
    bool interactable = true;
    void fields(FieldVisitor& v) override {
        v.field("value", value_);
        v.field("interactable", interactable);
    }
    // Dragging the handle moves the value across the slider's width.
    void OnDrag(const PointerEvent& e) override;
    void OnPointerDown(const PointerEvent& e) override;

private:
    float value_ = 0.f;
};

}  // namespace sky
