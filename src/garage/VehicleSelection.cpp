/*
 * Runs the garage screen: browsing cars, opening one more after each wait, storing paint, tyre and
 * sticker choices, and starting the mission. The shared state is counter, the zero-based position
 * of the car on show; the store mostly keeps positions + 1, and CarLock holds how many cars are
 * open. Start fills the first-run keys before CheckForUnlock reads them, then shows the current
 * car. The menu buttons tween panels and camera through OpenMenu, and SelectButton leads through
 * two delayed calls to the GamePlay scene.
 */
#include "garage/VehicleSelection.h"

#include <climits>

#include "garage/FreeLookRig.h"
#include "garage/GarageTime.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/Runtime.h"
#include "platform/store/Prefs.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Catalogue.h"
#include "platform/ui/Operations.h"
#include "progress/Keys.h"
#include "progress/Manager.h"

namespace skyshift {

SKY_REGISTER_COMPONENT(VehicleSelection);
SKY_OPERATION(VehicleSelection, CheckForUnlock);
SKY_OPERATION(VehicleSelection, UnlockAllCars);
SKY_OPERATION(VehicleSelection, PaintButton);
SKY_OPERATION(VehicleSelection, TyresButton);
SKY_OPERATION(VehicleSelection, StickersButton);
SKY_OPERATION(VehicleSelection, PaintCar);
SKY_OPERATION(VehicleSelection, ChangeTyres);
SKY_OPERATION(VehicleSelection, TyresColor);
SKY_OPERATION(VehicleSelection, ChangeStickers);
SKY_OPERATION(VehicleSelection, StickerColor);
SKY_OPERATION(VehicleSelection, RightButton);
SKY_OPERATION(VehicleSelection, LeftButton);
SKY_OPERATION(VehicleSelection, SelectButton);
SKY_OPERATION(VehicleSelection, LoadScene);
SKY_OPERATION(VehicleSelection, LoadGamePlay);
SKY_OPERATION(VehicleSelection, GotoMenu);

namespace {

// Raw ticks and kind, for the log and the visited fields; nothing here reads this text back.
std::string DescribeTime(const DateTime& t) {
    return std::to_string(t.ticks) + (t.kind == DateTimeKind::Local ? " (local)"
                                      : t.kind == DateTimeKind::Utc ? " (utc)"
                                                                    : "");
}

// The rotation tables keep degrees in x, y and z; w is dropped.
Vec3 Angles(const Vec4& r) {
    return {r.x, r.y, r.z};
}

void MoveLocalY(Object& panel, float y, float seconds) {
    // Starts from the panel's present position so that x and z stay and just the height changes.
    Vec3 to = panel.transform().localPosition();
    to.y = y;
    Tween::Move(panel, to, seconds).SetEase(Ease::Linear);
}

}  // namespace

void VehicleSelection::fields(FieldVisitor& v) {
    v.field("cars", cars);
    v.field("unlockBtn", unlockBtn);
    v.field("carLock", carLock);
    v.field("Ind", Ind);
    v.field("indText", indText);
    v.field("congrats", congrats);
    // The visitor gets the described texts under these two names, not the DateTime members.
    v.state("currentTime", currentTimeText_);
    v.state("lastTime", lastTimeText_);
    v.state("vehicleData", vehicleData);
    v.state("counter", counter);
    v.field("allButtons", allButtons);
    v.field("paintData", paintData);
    v.field("tyresData", tyresData);
    v.field("stickersData", stickersData);
    v.field("loading", loading);
    v.field("freeLook", freeLook);
    v.field("pivot", pivot);
    v.field("freeLookPos", freeLookPos);
    v.field("pivotPos", pivotPos);
    v.field("freeLookRot", freeLookRot);
    v.field("pivotRot", pivotRot);
}

// --- timed unlocking ----------------------------------------------------------------------

void VehicleSelection::Awake() {
    // Past the last car there is nothing left to unlock.
    if (Prefs::GetInt(keys::CarLock) >= kCarCount) unlockBtn.need("unlockBtn")->SetActive(false);
}

void VehicleSelection::Start() {
    // Not checked here: without the tables the screen still starts, and the paint and tyre methods
    // stop at their own need call.
    vehicleData = runtime().FindObjectOfType<VehicleData>();
    if (Prefs::GetInt(keys::CurrentCar) == 0)
        Prefs::SetInt(keys::CurrentCar, keys::first::CurrentCar);
    if (Prefs::GetInt(keys::CarLock) == 0) Prefs::SetInt(keys::CarLock, keys::first::CarLock);
    // The first wait starts at the first visit. The time has to be stored before CheckForUnlock,
    // which would otherwise find no readable moment and log a warning.
    if (Prefs::GetInt(keys::SaveIt) == 0) {
        Prefs::SetInt(keys::SaveIt, keys::first::SaveIt);
        SetCurrentTime(GarageTime::Now(runtime()));
        StoreTimeString(currentTime);
    }
    CheckForUnlock();

    const int current = Prefs::GetInt(keys::CurrentCar);
    // Car numbers in the store count from 1: a stored 3 gives counter 2.
    counter = current - 1;
    if (counter < 0 || counter >= kCarCount) {
        log::Warn("garage: \"{}\" holds {}, not a car number 1 to {}; showing car 1",
                  keys::CurrentCar, current, kCarCount);
        counter = 0;
    }
    Time::SetTimeScale(1);
    Audio::SetPaused(false);

    // Read only now because CheckForUnlock may have raised it. With 2 cars open, positions 0 and 1
    // show no lock and position 2 does.
    const int open = Prefs::GetInt(keys::CarLock);
    for (std::size_t i = 0; i < cars.size(); ++i) {
        if (static_cast<int>(i) == counter) {
            cars[i].need("cars entry")->SetActive(true);
            carLock.need("carLock")->SetActive(counter >= open);
        } else {
            cars[i].need("cars entry")->SetActive(false);
        }
    }
}

// Returns the stored moment in its own kind, for display, and puts the same instant in universal
// time into utc, for measuring. On failure it fills problem and leaves utc alone, so both pointers
// must be valid.
std::optional<DateTime> VehicleSelection::StoredLastTime(std::string* problem,
                                                         DateTime* utc) const {
    const std::string text = Prefs::GetString(keys::TimeString);
    const auto value = packed::Parse(text);
    if (!value) {
        *problem = "\"" + text + "\" is not a decimal 64-bit integer";
        return std::nullopt;
    }
    auto t = packed::Unpack(*value, GarageTime::OffsetAt);
    const auto utcTicks = packed::UtcTicks(*value, GarageTime::OffsetAt);
    if (!t || !utcTicks) {
        *problem = "\"" + text + "\" is outside the years 1 to 9999";
        return std::nullopt;
    }
    *utc = DateTime{*utcTicks, DateTimeKind::Utc};
    return t;
}

// Either opens one more car and restarts the wait, or shows what is left of it. At most one car
// opens per call: after 50 hours one opens, and the other 26 hours are not carried over because
// the stored moment becomes now.
void VehicleSelection::CheckForUnlock() {
    std::string problem;
    DateTime storedUtc;
    const auto stored = StoredLastTime(&problem, &storedUtc);
    SetCurrentTime(GarageTime::Now(runtime()));
    // A negative difference means the stored moment lies ahead, as when the clock has been set
    // back since.
    if (stored && packed::HoursBetween(storedUtc, currentUtc_) < 0)
        problem = "\"" + Prefs::GetString(keys::TimeString) + "\" lies after the current time " +
                  DescribeTime(currentTime);
    if (!problem.empty()) {
        // A damaged moment would stop the garage or hold the next car back for good: the wait
        // starts again from now instead.
        log::Warn("garage: \"{}\" {}; the wait for the next car starts again now", keys::TimeString,
                  problem);
        StoreTimeString(currentTime);
        lastTime = currentTime;
        // With both instants equal the elapsed time is 0, so the code below takes the waiting
        // branch.
        lastUtc_ = currentUtc_;
    } else {
        // An empty problem means StoredLastTime returned a value, so stored can be read here.
        lastTime = *stored;
        lastUtc_ = storedUtc;
    }
    lastTimeText_ = DescribeTime(lastTime);

    // Measured between the two instants, not the two local readings: across a clock change the
    // wait stays 24 real hours.
    const double elapsed = packed::HoursBetween(lastUtc_, currentUtc_);
    if (elapsed >= kUnlockHours) {
        const int open = Prefs::GetInt(keys::CarLock);
        // Leaves the stored moment and the panels as they are.
        if (open >= kCarCount) return;  // every car is open already
        // The new count and the new start of the wait are stored before the scene objects are
        // touched, so a missing reference further down does not take the opened car back.
        Prefs::SetInt(keys::CarLock, open + 1);
        SetCurrentTime(GarageTime::Now(runtime()));
        StoreTimeString(currentTime);
        // The car that opened need not be the one shown: a shown car still closed keeps its lock.
        carLock.need("carLock")->SetActive(counter >= open + 1);
        Ind.need("Ind")->SetActive(false);
        congrats.need("congrats")->SetActive(true);
        // Awake does the same on later visits. Here an unset unlockBtn is passed over instead of
        // stopping the call.
        if (open + 1 >= kCarCount && unlockBtn) unlockBtn->SetActive(false);
        Object* sound = runtime().Find("UnlockSound");
        if (!sound) throw MissingReference("the object \"UnlockSound\"");
        Ref<AudioSource> source = sound->GetComponent<AudioSource>();
        source.need("the AudioSource on \"UnlockSound\"")->Play();
        return;
    }
    // CarLock is also the position of the next car to open: with 2 open, positions 0 and 1 are
    // free and position 2 is next, so only that car gets an hour count.
    indText.need("indText")->text = WaitText(elapsed, counter == Prefs::GetInt(keys::CarLock));
    congrats.need("congrats")->SetActive(false);
    // The wait panel belongs to a locked car, so it appears only while the lock is showing.
    if (carLock.need("carLock")->activeSelf()) Ind.need("Ind")->SetActive(true);
}

// The caller passes less than kUnlockHours, so r is not negative. The fraction is cut off and 1
// added: after 10.5 hours, 13.5 are left, r is 13 and the text says 14; with half an hour left it
// says 1.
std::string VehicleSelection::WaitText(double elapsedHours, bool nextToOpen) {
    if (!nextToOpen) return Tr("This will be unlock after unlocking previous car.");
    const int r = static_cast<int>(kUnlockHours - elapsedHours);
    return TrPlural("This will be unlock after %d hour.", "This will be unlock after %d hours.",
                    r + 1);
}

// Pass a reading taken just now: the universal twin comes from a fresh look at the clock, not from
// t.
void VehicleSelection::SetCurrentTime(const DateTime& t) {
    currentTime = t;
    currentUtc_ = GarageTime::NowUtc(runtime());
    currentTimeText_ = DescribeTime(t);
}

// Packing must use the same offset function as StoredLastTime's unpacking, or the moment would
// shift between writing and reading.
void VehicleSelection::StoreTimeString(const DateTime& t) {
    Prefs::SetString(keys::TimeString, packed::Format(packed::Pack(t, GarageTime::OffsetAt)));
}

// --- menus ----------------------------------------------------------------------------------

void VehicleSelection::OpenMenu(Menu menu) {
    // The rig is off while the tweens move it, so the two do not pull against each other;
    // OnFreeLook switches it back on at the next press.
    Ref<FreeLookRig> rig = freeLook.need("freeLook")->GetComponent<FreeLookRig>();
    rig.need("FreeLookRig on freeLook")->SetEnabled(false);

    Manager& m = Manager::Instance();
    const bool tyres = menu == Menu::Tyres;
    // Stickers share the paint view. Each menu also clears the opposite requests, so when two
    // menus are opened before the rig comes back, the last one decides.
    m.fromPaint = !tyres;
    m.fromPaintRot = !tyres;
    m.fromTyre = tyres;
    m.fromTyreRot = tyres;

    Object& paint = *paintData.need("paintData");
    Object& tyre = *tyresData.need("tyresData");
    Object& stickers = *stickersData.need("stickersData");
    // The other two panels are sent to the hidden height whether they are open or not, so no
    // record of the open menu is needed.
    switch (menu) {
        case Menu::Paint:
            MoveLocalY(tyre, kPanelHiddenY, kPanelHideSeconds);
            MoveLocalY(stickers, kPanelHiddenY, kPanelHideSeconds);
            MoveLocalY(paint, kPaintShownY, kPanelShowSeconds);
            break;
        case Menu::Tyres:
            MoveLocalY(paint, kPanelHiddenY, kPanelHideSeconds);
            MoveLocalY(stickers, kPanelHiddenY, kPanelHideSeconds);
            MoveLocalY(tyre, kOptionsShownY, kPanelShowSeconds);
            break;
        case Menu::Stickers:
            MoveLocalY(paint, kPanelHiddenY, kPanelHideSeconds);
            MoveLocalY(tyre, kPanelHiddenY, kPanelHideSeconds);
            MoveLocalY(stickers, kOptionsShownY, kPanelShowSeconds);
            break;
    }

    // The tyre close-up is a world-space rotation of the rig; every other camera tween is local.
    const std::size_t rot = tyres ? 1 : 0;
    // Already checked by the need call at the top.
    Object& rigObject = *freeLook;
    // Position entry 0 serves all three menus. The rotation tables need a second entry, which the
    // tyre menu uses.
    Tween::Move(rigObject, At(freeLookPos, 0, "freeLookPos"), kCameraSeconds)
        .SetEase(Ease::Linear)
        .Local(!tyres);
    Tween::Rotate(rigObject, Angles(At(freeLookRot, rot, "freeLookRot")), kCameraSeconds)
        .SetEase(Ease::Linear)
        .Local(!tyres);
    Object& pivotObject = *pivot.need("pivot");
    Tween::Move(pivotObject, At(pivotPos, 0, "pivotPos"), kCameraSeconds).SetEase(Ease::Linear);
    Tween::Rotate(pivotObject, Angles(At(pivotRot, rot, "pivotRot")), kCameraSeconds)
        .SetEase(Ease::Linear);
}

void VehicleSelection::PaintButton() {
    OpenMenu(Menu::Paint);
}
void VehicleSelection::TyresButton() {
    OpenMenu(Menu::Tyres);
}
void VehicleSelection::StickersButton() {
    OpenMenu(Menu::Stickers);
}

// --- customization ----------------------------------------------------------------------------

bool VehicleSelection::ShownCarOpen() const {
    // CarLock counts open cars from the first: 2 means positions 0 and 1.
    return counter < Prefs::GetInt(keys::CarLock);
}

// Shows the colour at once by changing the car's shared material, then stores it for later visits.
// Swatch 0 on the first car is kept as 1 under car number 1, since 0 means nothing was chosen.
void VehicleSelection::PaintCar(int n) {
    if (!ShownCarOpen()) return;
    VehicleData& data = *vehicleData.need("vehicleData");
    // Both table lookups come before the store is written, so a position that stops the operation
    // is not saved.
    const Color colour = At(data.carColors, n, "carColors");
    VehicleData::MaterialAt(data.carMats, counter, "carMats").color = colour;
    Prefs::SetInt(keys::CarColor(counter + 1), n + 1);
}

void VehicleSelection::ChangeTyres(int n) {
    if (!ShownCarOpen()) return;
    VehicleData& data = *vehicleData.need("vehicleData");
    const auto texture = At(data.tyreTextures, n, "tyreTextures");
    Material& tyre = VehicleData::MaterialAt(data.tyreMats, counter, "tyreMats");
    tyre.SetTexture("_MainTex", texture);
    // The design goes into the same two texture slots that SlotApplier fills for a custom car.
    tyre.SetTexture("_DetailAlbedoMap", texture);
    Prefs::SetInt(keys::Tyre(counter + 1), n + 1);
}

// Tints the material that ChangeTyres textures but stores under a key of its own, so design and
// colour can be chosen in either order.
void VehicleSelection::TyresColor(int n) {
    if (!ShownCarOpen()) return;
    VehicleData& data = *vehicleData.need("vehicleData");
    const Color colour = At(data.tyreColors, n, "tyreColors");
    VehicleData::MaterialAt(data.tyreMats, counter, "tyreMats").color = colour;
    Prefs::SetInt(keys::TyreColor(counter + 1), n + 1);
}

// Leaves sticker n as the one active among the first kStickerCount children, which the group must
// have. The choice is stored inside the match, so an n outside that range is not saved.
void VehicleSelection::ChangeStickers(int n) {
    if (!ShownCarOpen()) return;
    Object* group = At(cars, counter, "cars").need("cars entry")->FindPath("Chassis/Body/Stickers");
    if (!group)
        throw MissingReference("Chassis/Body/Stickers of car " + std::to_string(counter + 1));
    for (int i = 0; i < kStickerCount; ++i) {
        if (i == n) {
            group->GetChild(i).SetActive(true);
            Prefs::SetInt(keys::CurrentSticker(counter + 1), n + 1);
        } else {
            group->GetChild(i).SetActive(false);
        }
    }
}

void VehicleSelection::StickerColor(int n) {
    if (!ShownCarOpen()) return;
    // n + 1 below would overflow a signed int for this one value, which C++ leaves undefined.
    if (n == INT_MAX) throw MissingReference("sticker colour " + std::to_string(n));
    // The sprites check the range themselves, every frame.
    Prefs::SetInt(keys::StickerColor(counter + 1), n + 1);
}

// --- browsing and confirming ----------------------------------------------------------------

void VehicleSelection::ShowCar(int next) {
    // The wait text was about the car that is leaving the screen.
    Ind.need("Ind")->SetActive(false);
    // The old car has to be hidden while counter still points at it. next must be a position in
    // cars.
    At(cars, counter, "cars").need("cars entry")->SetActive(false);
    counter = next;
    At(cars, counter, "cars").need("cars entry")->SetActive(true);
    carLock.need("carLock")->SetActive(counter >= Prefs::GetInt(keys::CarLock));
}

void VehicleSelection::RightButton() {
    // Wraps round: after position kCarCount - 1 comes 0.
    ShowCar(counter + 1 > kCarCount - 1 ? 0 : counter + 1);
}
void VehicleSelection::LeftButton() {
    // Wraps the other way: before position 0 comes kCarCount - 1.
    ShowCar(counter - 1 < 0 ? kCarCount - 1 : counter - 1);
}

// On a closed car this checks the wait, which may open a car or show the time left, and the
// mission does not start. On an open car it confirms the choice and begins the delayed move to the
// mission.
void VehicleSelection::SelectButton() {
    if (!ShownCarOpen()) {
        CheckForUnlock();
        return;
    }
    // The two keys count differently: counter 2 is stored as 3 here and as 2 under VehicleNumber.
    Prefs::SetInt(keys::CurrentCar, counter + 1);
    // The mission drives the car confirmed here.
    Prefs::SetInt(keys::VehicleNumber, counter);
    Object* rotateCam = At(cars, counter, "cars").need("cars entry")->FindChild("RotateCam");
    if (!rotateCam) throw MissingReference("RotateCam of car " + std::to_string(counter + 1));
    rotateCam->SetActive(true);
    // With the buttons gone, they cannot start a second load or change the car during the delay.
    for (auto& b : allButtons) b.need("allButtons entry")->SetActive(false);
    Invoke(
        kRotateCamSeconds, [this] { LoadScene(); }, "LoadScene");
}

// Second step of the start: the loading object goes up first and stays for kLoadingSeconds before
// the scene load is asked for.
void VehicleSelection::LoadScene() {
    loading.need("loading")->SetActive(true);
    Invoke(
        kLoadingSeconds, [this] { LoadGamePlay(); }, "LoadGamePlay");
}

void VehicleSelection::LoadGamePlay() {
    runtime().LoadSceneAsync("GamePlay");
}

// Leaves without confirming the car on show: CurrentCar and VehicleNumber keep their values, while
// paint, tyre and sticker choices were already stored as they were made.
void VehicleSelection::GotoMenu() {
    runtime().LoadScene("LevelSelection");
}

}  // namespace skyshift
