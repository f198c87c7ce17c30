/*
 * Drives a vehicle shop from one index, VehicleID, which selects the visible model, its stats
 * entry and its price. Next and Previous move the index through ShowModel, then refresh the stats
 * and call UpdateUI, which derives the lock, buttons and price label from the vehicle's price. A
 * price below 1 means owned, so a purchase is a coin deduction followed by setting the price to
 * zero. The coin balance, the price copies and the chosen vehicle go through Prefs, which outlives
 * the scene.
 */
#include "garage/VehicleSelectionController.h"

#include <algorithm>
#include <string>

#include "menus/SpinWheel.h"
#include "platform/core/Registry.h"
#include "platform/core/Runtime.h"
#include "platform/render/Renderers.h"
#include "platform/services/Services.h"
#include "platform/store/Prefs.h"
#include "platform/ui/Operations.h"
#include "progress/Keys.h"

namespace skyshift {

SKY_REGISTER_COMPONENT(VehicleSelectionController);
SKY_OPERATION(VehicleSelectionController, Next);
SKY_OPERATION(VehicleSelectionController, Previous);
SKY_OPERATION(VehicleSelectionController, OnBuy);
SKY_OPERATION(VehicleSelectionController, OnBuyYes);
SKY_OPERATION(VehicleSelectionController, OnPlay);
SKY_OPERATION(VehicleSelectionController, OnBack);
SKY_OPERATION(VehicleSelectionController, GotoSpinWheel);
// The purchase dialog's cancel control: the screen as it was, the dialog closed.
SKY_OPERATION(VehicleSelectionController, UpdateUI);

namespace {
constexpr const char* kScreen = "VehicleSelection";
}

void VehicleSelectionController::Start() {
    Camera* main = Camera::Main(runtime());
    if (!main) throw MissingReference("the main camera (for its audio source)");
    _AudioSource = main->GetComponent<AudioSource>();
    // Holds the last valid model index, not the number of models: six children give 5, and Next
    // wraps to 0 from there.
    VehicleCount = VehicleModels.need("VehicleModels")->childCount() - 1;
    UpdateUI();
    CheckUnlocked();
}

void VehicleSelectionController::Update() {
    TotalCoinsText.need("TotalCoinsText")->text = std::to_string(Prefs::GetInt(keys::Coins));
}

// Puts everything into the owned state first, then turns on the purchase controls if a price
// remains, so nothing is left over from the previous vehicle.
void VehicleSelectionController::UpdateUI() {
    TotalCoinsText.need("TotalCoinsText")->text = std::to_string(Prefs::GetInt(keys::Coins));
    VehiclesLockImage.need("VehiclesLockImage")->SetActive(false);
    VehiclePriceText.need("VehiclePriceText")->gameObject().SetActive(false);
    BuyButton.need("BuyButton")->SetActive(false);
    BuyDlg.need("BuyDlg")->SetActive(false);
    PriceText.need("PriceText")->SetActive(false);
    MoneyIcon.need("MoneyIcon")->SetActive(false);
    PlayButton.need("PlayButton")->SetActive(true);

    const int price = At(Vehicles_List, VehicleID, "Vehicles_List").VehiclePrice();
    if (price < 1) return;  // owned

    VehiclePriceText->gameObject().SetActive(true);
    VehiclePriceText->text = std::to_string(price);
    StartPriceCount(price);
    BuyButton->SetActive(true);
    VehiclesLockImage->SetActive(true);
    PlayButton->SetActive(false);
    PriceText->SetActive(true);
}

void VehicleSelectionController::StartPriceCount(int price) {
    // Two counts at once would both advance TempPrice and write the same label.
    if (priceCount_) StopRoutine(priceCount_);
    TempPrice = 0;
    priceCount_ = StartRoutine(UpdatePrice(price), "UpdatePrice");
}

Routine VehicleSelectionController::UpdatePrice(int price) {
    while (true) {
        // Tested before the wait, so the routine lives one more frame after the price is reached.
        // A price of 120 shows 50, 100, 120, and the next pass resets TempPrice while the label
        // keeps 120.
        const bool below = TempPrice < price;
        co_await EndOfFrame{};
        if (!below) {
            TempPrice = 0;
            // Zero means no count is running, so StartPriceCount won't try to stop a finished one.
            priceCount_ = 0;
            co_return;
        }
        // The last step lands on the price itself, whatever its remainder by 50.
        TempPrice = price - TempPrice <= kPriceStep ? price : TempPrice + kPriceStep;
        VehiclePriceText.need("VehiclePriceText")->text = std::to_string(TempPrice);
    }
}

void VehicleSelectionController::ShowModel(int from, int to) {
    Transform& models = VehicleModels.need("VehicleModels")->transform();
    // Hiding comes before showing so that a lone model, where from equals to, ends up visible.
    models.GetChild(from).gameObject().SetActive(false);
    VehicleID = to;
    models.GetChild(to).gameObject().SetActive(true);
}

void VehicleSelectionController::ShowStats() {
    for (std::size_t i = 0; i < _stats.size(); ++i)
        _stats[i].need("_stats entry")->SetActive(static_cast<int>(i) == VehicleID);
}

void VehicleSelectionController::Next() {
    indicationText.need("indicationText")->SetActive(false);
    unlockedText.need("unlockedText")->SetActive(false);
    if (VehicleID < VehicleCount) {
        ShowModel(VehicleID, VehicleID + 1);
    } else {
        ShowModel(VehicleID, 0);
    }
    ShowStats();
    UpdateUI();
}

void VehicleSelectionController::Previous() {
    indicationText.need("indicationText")->SetActive(false);
    unlockedText.need("unlockedText")->SetActive(false);
    if (VehicleID != 0) {
        ShowModel(VehicleID, VehicleID - 1);
    } else {
        // From the first model the last one shows; the first model is the one hidden.
        ShowModel(0, VehicleCount);
    }
    ShowStats();
    UpdateUI();
}

void VehicleSelectionController::OnBuy() {
    BuyDlg.need("BuyDlg")->SetActive(true);
}

void VehicleSelectionController::OnBuyYes() {
    const int coins = Prefs::GetInt(keys::Coins);
    Vehicle& vehicle = At(Vehicles_List, VehicleID, "Vehicles_List");
    const int price = vehicle.VehiclePrice();
    // A balance equal to the price is enough.
    if (coins < price) {
        // The dialog closes and the reason shows over the screen (it hides itself again).
        BuyDlg.need("BuyDlg")->SetActive(false);
        indicationText.need("indicationText")->SetActive(true);
        return;
    }
    Prefs::SetInt(keys::Coins, Prefs::GetInt(keys::Coins) - price);
    vehicle.SetVehiclePrice(0);  // saves the store, the new balance with it
    // With the price now 0 this takes the owned path: the dialog closes and Play replaces Buy.
    UpdateUI();
    _AudioSource.need("the main camera's AudioSource")->PlayOneShot(ButtonSoundMusic);
    CheckUnlocked();
    unlockedText.need("unlockedText")->SetActive(true);
}

// Mirrors the prices of entries 0 to LastIndex - 1 into Prefs; LastIndex is an exclusive bound, so
// 5 copies entries 0 to 4. Runs at start and after a purchase to keep the copies current.
void VehicleSelectionController::CheckUnlocked() {
    for (int i = 0; i < LastIndex; ++i)
        Prefs::SetInt(keys::VehicleCopy(i), At(Vehicles_List, i, "Vehicles_List").VehiclePrice());
}

void VehicleSelectionController::OnPlay() {
    CustomAnalytics::logLevelStarted("Play", kScreen);
    // Stored before the load because chechbuson reads it when enabled to pick the object to show.
    Prefs::SetInt(keys::VehicleNumber, VehicleID);
    runtime().LoadScene("LevelSelection");
}

void VehicleSelectionController::OnBack() {
    CustomAnalytics::logLevelStarted("Back", kScreen);
    runtime().LoadScene("MainMenu");
}

void VehicleSelectionController::GotoSpinWheel() {
    CustomAnalytics::logLevelStarted("GotoSpin", kScreen);
    // The wheel's back button returns here.
    SpinWheel::OpenFrom(runtime());
}

}  // namespace skyshift
