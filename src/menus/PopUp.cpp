/*
 * Each enabling activates the panel, then copies text_to_show into the label.
 */
#include "menus/PopUp.h"

#include "platform/core/Registry.h"

namespace skyshift {

void PopUp::OnEnable() {
    pop_up_panel->SetActive(true);
    pop_up_text->text = text_to_show;
}

SKY_REGISTER_COMPONENT(PopUp);

}  // namespace skyshift
