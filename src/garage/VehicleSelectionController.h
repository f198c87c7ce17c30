#pragma once
// The vehicle browsing screen: one model at a time with wrap-around, the coin balance, a lock and
// a counting price for vehicles not owned, purchase after a confirmation, and play with the
// vehicle on show.
#include <memory>
#include <vector>

#include "garage/Vehicle.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"
#include "platform/ui/Text.h"

namespace skyshift {
using namespace sky;

class VehicleSelectionController : public Component {
    SKY_COMPONENT(VehicleSelectionController)
public:
    static constexpr int kPriceStep = 50;

    Ref<Text> TotalCoinsText;
    Ref<Text> VehiclePriceText;
    Ref<Object> BuyButton;
    Ref<Object> PlayButton;
    Ref<Object> PriceText;
    Ref<Object> MoneyIcon;
    Ref<Object> BuyDlg;
    std::shared_ptr<AudioClip> ButtonSoundMusic;
    Ref<AudioSource> _AudioSource;
    Ref<Object> indicationText;
    Ref<Object> unlockedText;
    std::vector<Vehicle> Vehicles_List;
    Ref<Object> VehicleModels;
    int LastIndex = 0;
    int VehicleCount = 0;
    int VehicleID = 0;
    Ref<Object> VehiclesLockImage;
    int TempPrice = 0;
    std::vector<Ref<Object>> _stats;

    void fields(FieldVisitor& v) override {
        v.field("TotalCoinsText", TotalCoinsText);
        v.field("VehiclePriceText", VehiclePriceText);
        v.field("BuyButton", BuyButton);
        v.field("PlayButton", PlayButton);
        v.field("PriceText", PriceText);
        v.field("MoneyIcon", MoneyIcon);
        v.field("BuyDlg", BuyDlg);
        v.field("ButtonSoundMusic", ButtonSoundMusic);
        v.state("_AudioSource", _AudioSource);
        v.field("indicationText", indicationText);
        v.field("unlockedText", unlockedText);
        v.field("Vehicles_List", Vehicles_List);
        v.field("VehicleModels", VehicleModels);
        v.field("LastIndex", LastIndex);
        v.state("VehicleCount", VehicleCount);
        v.state("VehicleID", VehicleID);
        v.field("VehiclesLockImage", VehiclesLockImage);
        v.state("TempPrice", TempPrice);
        v.field("_stats", _stats);
    }

    void Start() override;
    void Update() override;

    void Next();
    void Previous();
    void OnBuy();
    void OnBuyYes();
    void OnPlay();
    void OnBack();
    void GotoSpinWheel();
    void UpdateUI();
    void CheckUnlocked();

private:
    void ShowModel(int from, int to);
    void ShowStats();
    // The figure counts up to the price, one step a frame; a new count replaces a running one.
    void StartPriceCount(int price);
    Routine UpdatePrice(int price);
    RoutineId priceCount_ = 0;
};

}  // namespace skyshift
