/*
 * Start looks up the flight model and the camera switcher, and Update feeds them the frame's touch
 * input. Without a flight model, or with Active off, Update changes nothing. The fire buttons and
 * _shoot share the weapon rack's selection: a button selects its weapon before launching, while
 * _shoot launches whatever was selected last.
 */
#include "combat/PlayerController.h"

#include "platform/core/Registry.h"
#include "platform/core/Runtime.h"
#include "platform/input/TouchControls.h"
#include "platform/ui/Operations.h"

namespace skyshift {

SKY_REGISTER_COMPONENT(PlayerController);
SKY_OPERATION(PlayerController, _shoot);

void PlayerController::Start() {
    flight = GetComponent<FlightModel>();
    View = runtime().FindObjectOfType<FlightCameraSwitcher>();
    // Kept because the simple scheme forces directVelocity off, and the other scheme puts this
    // value back each frame.
    if (flight) directVelBack = flight->directVelocity;
}

void PlayerController::Update() {
    FlightModel* f = flight.get();
    if (!f || !Active) return;

    f->simpleControl = SimpleControl;
    const float x = TouchControls::GetAxis("Mouse X");
    const float y = TouchControls::GetAxis("Mouse Y");
    f->AxisControl({x, y});
    if (SimpleControl) {
        f->directVelocity = false;
        f->TurnControl(x);
    } else {
        f->directVelocity = directVelBack;
    }
    // In the simple scheme this is the second turn call of the frame, on purpose.
    f->TurnControl(TouchControls::GetAxis("Horizontal"));
    // The same y that went to AxisControl also drives the speed.
    f->SpeedUp(y);

    if (TouchControls::GetButtonDown("Fire1")) {
        f->weaponRack->currentWeapon = 1;
        f->weaponRack->LaunchWeapon();
    }
    // If both buttons go down in one frame, both launches are requested and weapon 0 stays
    // selected for _shoot.
    if (TouchControls::GetButtonDown("Fire2")) {
        f->weaponRack->currentWeapon = 0;
        f->weaponRack->LaunchWeapon();
    }
    if (TouchControls::GetButtonDown("C") && View) View->SwitchCameras();
    f->cruiseSpeed = TouchControls::GetButton("Forward") ? kCruiseSpeed : 0.f;
}

void PlayerController::_shoot() {
    if (!flight) return;
    flight->weaponRack->LaunchWeapon();
}

}  // namespace skyshift
