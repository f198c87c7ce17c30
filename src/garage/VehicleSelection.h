#pragma once
// The customization garage: five cars, one more opening every 24 hours ("CarLock" open cars),
// paint, tyre and sticker menus that fly the camera to a close-up, the customization operations
// that store each choice per car, and the select button that starts the mission with the car.
#include <string>
#include <vector>

#include "garage/PackedDateTime.h"
#include "garage/VehicleData.h"
#include "platform/core/Object.h"
#include "platform/ui/Text.h"

namespace skyshift {
using namespace sky;

class VehicleSelection : public Component {
    SKY_COMPONENT(VehicleSelection)
public:
    static constexpr int kCarCount = 5;
    static constexpr int kStickerCount = 7;
    static constexpr double kUnlockHours = 24.0;
    static constexpr float kRotateCamSeconds = 4.2f;
    static constexpr float kLoadingSeconds = 5.f;
    static constexpr float kPanelHiddenY = 682.f;
    static constexpr float kPaintShownY = 245.f;
    static constexpr float kOptionsShownY = 252.f;
    static constexpr float kPanelHideSeconds = 0.3f;
    static constexpr float kPanelShowSeconds = 0.5f;
    static constexpr float kCameraSeconds = 1.5f;

    // Timed unlocking.
    std::vector<Ref<Object>> cars;
    Ref<Object> unlockBtn;
    Ref<Object> carLock;
    Ref<Object> Ind;
    Ref<Text> indText;
    Ref<Object> congrats;
    DateTime currentTime;
    DateTime lastTime;
    Ref<VehicleData> vehicleData;
    int counter = 0;

    // Customization menus.
    std::vector<Ref<Object>> allButtons;
    Ref<Object> paintData;
    Ref<Object> tyresData;
    Ref<Object> stickersData;
    Ref<Object> loading;
    Ref<Object> freeLook;
    Ref<Object> pivot;
    std::vector<Vec3> freeLookPos;
    std::vector<Vec3> pivotPos;
    std::vector<Vec4> freeLookRot;
    std::vector<Vec4> pivotRot;

    void fields(FieldVisitor& v) override;

    void Awake() override;
    void Start() override;

    void CheckForUnlock();
    void UnlockAllCars() {}

    void PaintButton();
    void TyresButton();
    void StickersButton();
    void PaintCar(int n);
    void ChangeTyres(int n);
    void TyresColor(int n);
    void ChangeStickers(int n);
    void StickerColor(int n);
    void RightButton();
    void LeftButton();
    void SelectButton();
    void LoadScene();
    void LoadGamePlay();
    void GotoMenu();

    // The waiting-time message for `hours` since the last opening.
    static std::string WaitText(double elapsedHours, bool nextToOpen);

private:
    enum class Menu { Paint, Tyres, Stickers };
    void OpenMenu(Menu menu);
    bool ShownCarOpen() const;
    void ShowCar(int next);
    void SetCurrentTime(const DateTime& t);
    void StoreTimeString(const DateTime& t);
    // The stored moment of the last opening (and in `utc`, the universal-time instant it holds),
    // or nullopt (with the reason) when it is unusable.
    std::optional<DateTime> StoredLastTime(std::string* problem, DateTime* utc) const;
    std::string currentTimeText_, lastTimeText_;
    // currentTime and lastTime as universal-time instants, between which the wait is measured.
    DateTime currentUtc_, lastUtc_;
};

}  // namespace skyshift
