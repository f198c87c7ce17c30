#pragma once
// Shows a pop-up panel with the scene's message whenever its object becomes active.
#include <string>

#include "platform/core/Object.h"
#include "platform/ui/Text.h"

namespace skyshift {
using namespace sky;

class PopUp : public Component {
    SKY_COMPONENT(PopUp)
public:
    Ref<Object> pop_up_panel;
    std::string text_to_show;
    Ref<Text> pop_up_text;

    void fields(FieldVisitor& v) override {
        v.field("pop_up_panel", pop_up_panel);
        v.field("text_to_show", text_to_show);
        v.field("pop_up_text", pop_up_text);
    }
    void OnEnable() override;
};

}  // namespace skyshift
