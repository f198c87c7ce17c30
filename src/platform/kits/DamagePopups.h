#pragma once
// Floating text at a world position (damage numbers): it rises and fades, drawn in the GUI pass.
// One per Runtime, made by the first Initialize.
#include <string>
#include <vector>

#include "platform/core/Object.h"

namespace sky {

class DamagePopups : public Component {
    SKY_COMPONENT(DamagePopups)
public:
    float lifeTime = 1.f;
    float riseSpeed = 2.f;  // world units per second
    Color color{1, 0.85f, 0.2f, 1};
    int fontSize = 20;
    void fields(FieldVisitor& v) override {
        v.field("lifeTime", lifeTime);
        v.field("riseSpeed", riseSpeed);
        v.field("color", color);
        v.field("fontSize", fontSize);
    }

    struct Popup {
        std::string text;
        Vec3 position;
        float age = 0;
    };

    // Creates the popups object once; later calls return the same one.
    static DamagePopups& Initialize(Runtime& rt);
    static bool initialized(Runtime& rt);
    static void Show(const std::string& text, const Vec3& worldPosition);

    void Add(const std::string& text, const Vec3& worldPosition);
    void Update() override;
    void OnGUI() override;
    const std::vector<Popup>& popups() const { return popups_; }

private:
    std::vector<Popup> popups_;
};

}  // namespace sky
