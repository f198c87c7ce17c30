/*
 * Switches the parts of the rating panel on and off from the tapped star's index; OnSubmit logs
 * and then returns the panel to the blank state OnReset makes.
 */
#include "menus/MainMenuScript.h"

#include "platform/core/Registry.h"
#include "platform/services/Services.h"
#include "platform/ui/Operations.h"

namespace skyshift {

void MainMenuScript::ActivateStars(int i) {
    submitButton->SetActive(false);
    ThanksText->SetActive(false);
    // Cleared first, so a lower tap after a higher one leaves no extra stars.
    for (auto& star : FilledStars) star->SetActive(false);
    // Inclusive: i = 3 lights four.
    for (int k = 0; k <= i; ++k) At(FilledStars, k, "FilledStars")->SetActive(true);
    if (i >= 3)
        submitButton->SetActive(true);
    else
        ThanksText->SetActive(true);
}

void MainMenuScript::OnSubmit() {
    CustomAnalytics::logLevelStarted("RateUs_Submit", "MainMenu");
    OnReset();
}

void MainMenuScript::OnReset() {
    for (auto& star : EmptyStars) star->SetActive(true);
    for (auto& star : FilledStars) star->SetActive(false);
    submitButton->SetActive(false);
    ThanksText->SetActive(false);
}

SKY_REGISTER_COMPONENT(MainMenuScript);
SKY_OPERATION(MainMenuScript, ActivateStars);
SKY_OPERATION(MainMenuScript, OnSubmit);
SKY_OPERATION(MainMenuScript, OnReset);

}  // namespace skyshift
