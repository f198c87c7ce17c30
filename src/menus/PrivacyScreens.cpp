/*
 * Drives two panels from the stored consent answer. Start decides whether the question shows, and
 * the two dialog answers and the switch meet in Answer, which stores the choice, closes the
 * question and refreshes the label. The choice lives in Consent, not in this component, so the
 * label is read back from there each time.
 */
#include "menus/PrivacyScreens.h"

#include "platform/core/Registry.h"
#include "platform/core/Runtime.h"
#include "platform/services/Services.h"
#include "platform/ui/Catalogue.h"
#include "platform/ui/Operations.h"
#include "progress/Consent.h"

namespace skyshift {

namespace {
constexpr const char* kScreen = "MainMenu";

// An empty path stands for data without a file, so the reader gets a translated note instead of a
// blank line.
std::string Place(const std::string& path) {
    return path.empty() ? Tr("kept in memory only in this run (no file)") : path;
}
}  // namespace

void PrivacyScreens::fields(FieldVisitor& v) {
    v.field("consentPanel", consentPanel);
    v.field("privacyPanel", privacyPanel);
    v.field("placesText", placesText);
    v.field("switchLabel", switchLabel);
}

void PrivacyScreens::Start() {
    privacyPanel->SetActive(false);
    // A stored refusal keeps the dialog closed just as a stored permission does; NotAsked alone
    // opens it.
    consentPanel->SetActive(Consent::Read() == Consent::Answer::NotAsked);
    ShowSwitch();
}

void PrivacyScreens::Allow() {
    // Logged while the earlier answer still stands, because Answer stores the new one afterwards.
    CustomAnalytics::logLevelStarted("Consent_Allow", kScreen);
    Answer(true);
}

void PrivacyScreens::DontAllow() {
    CustomAnalytics::logLevelStarted("Consent_DontAllow", kScreen);
    Answer(false);
}

void PrivacyScreens::Answer(bool allowed) {
    // Storing comes before ShowSwitch, which reads the choice back; the other way round the label
    // would show the old one.
    Consent::Store(allowed ? Consent::Answer::Allowed : Consent::Answer::Declined);
    consentPanel->SetActive(false);
    ShowSwitch();
}

void PrivacyScreens::Privacy() {
    CustomAnalytics::logLevelStarted("Privacy", kScreen);
    // The text and the label are filled in before the panel appears, so it opens with current
    // paths and the current choice.
    placesText->text = PlacesText();
    ShowSwitch();
    privacyPanel->SetActive(true);
}

void PrivacyScreens::Back() {
    CustomAnalytics::logLevelStarted("Privacy_Back", kScreen);
    privacyPanel->SetActive(false);  // an unanswered dialog is still there beneath
}

void PrivacyScreens::SwitchStatistics() {
    CustomAnalytics::logLevelStarted("Privacy_Switch", kScreen);
    // Switched on from "not asked" too: the switch answers the dialog.
    Answer(!Consent::StatisticsAllowed());
}

void PrivacyScreens::ShowSwitch() {
    switchLabel->text = Consent::StatisticsAllowed() ? kSwitchOn : kSwitchOff;
}

std::string PrivacyScreens::PlacesText() const {
    // Stands in when the runtime has no StoragePlaces service, so p is never null below. It is
    // declared outside the if because p may point to it until the text is built.
    StoragePlaces none;
    const StoragePlaces* p = runtime().service<StoragePlaces>();
    if (!p) p = &none;
    // One text for each place, so that a translation keeps the paths as they are.
    return Tr("Saved progress (missions, coins, cars and their looks, this choice):") + "\n  " +
           Place(p->progress) + "\n  " +
           Tr("Delete it and the .bak beside it to start again from nothing.") + "\n" +
           Tr("Settings:") + "\n  " + Place(p->settings) + "\n  " +
           Tr("Delete it to go back to the defaults.") + "\n" +
           Tr("Usage statistics (the buttons pressed, the missions started, won and lost):") +
           "\n  " + Place(p->statistics) + "\n  " +
           Tr("Written only while allowed. Delete it at any time; nothing else reads it.") + "\n" +
           Tr("Log:") + "\n  " + Place(p->log) + "\n  " + Tr("Delete it at any time.") + "\n" +
           Tr("Clock mark (the latest time the game trusted):") + "\n  " + Place(p->clockMark) +
           "\n  " + Tr("Deleting it lets a clock set back count as time that passed.") + "\n" +
           Tr("Nothing is sent anywhere. The ads are the game's own placeholders, with no "
              "tracking.");
}

SKY_REGISTER_COMPONENT(PrivacyScreens);
SKY_OPERATION(PrivacyScreens, Allow);
SKY_OPERATION(PrivacyScreens, DontAllow);
SKY_OPERATION(PrivacyScreens, Privacy);
SKY_OPERATION(PrivacyScreens, Back);
SKY_OPERATION(PrivacyScreens, SwitchStatistics);

}  // namespace skyshift
