#pragma once
// The shared run-time game state: mission flags, the form flag, the kill count and target, and
// the garage menus' one-shot camera requests. Never saved; one per Runtime, created on first
// use, so it survives scene changes and every test's Runtime starts from zero values.
#include "platform/core/Fields.h"
#include "platform/core/Math.h"

namespace skyshift {

class Manager {
public:
    bool levelComplete = false;            // the running mission has been won (or a win has begun)
    bool pause = false;                    // the running mission is paused
    bool gameOver = false;                 // the running mission has been lost
    bool fromTyre = false;                 // garage: turn the free-look camera to the tyre view
    bool fromPaint = false;                // garage: turn the free-look camera to the paint view
    bool fromTyreRot = false;              // garage: tilt the free-look camera to the tyre view
    bool fromPaintRot = false;             // garage: tilt the free-look camera to the paint view
    bool isFly = false;                    // the player drives the flying form
    int enemyKilled = 0;                   // enemies destroyed in the running mission
    int totalEnemy = 0;                    // kill target of the running mission
    sky::Color bodyMainColor{0, 0, 0, 0};  // read by the body applier, written by nothing

    static Manager& Instance();

    void fields(sky::FieldVisitor& v);
};

}  // namespace skyshift
