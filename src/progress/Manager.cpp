/*
 * Hands out the current Runtime's one state object and lists its members for field visitors. Code
 * changes the members directly, with no setter between.
 */
#include "progress/Manager.h"

#include "platform/core/Runtime.h"

namespace skyshift {

Manager& Manager::Instance() {
    return sky::Runtime::Current().global<Manager>();
}

// A member added to the class is visited only if it is also listed here.
void Manager::fields(sky::FieldVisitor& v) {
    v.state("levelComplete", levelComplete);
    v.state("pause", pause);
    v.state("gameOver", gameOver);
    v.state("fromTyre", fromTyre);
    v.state("fromPaint", fromPaint);
    v.state("fromTyreRot", fromTyreRot);
    v.state("fromPaintRot", fromPaintRot);
    v.state("isFly", isFly);
    v.state("enemyKilled", enemyKilled);
    v.state("totalEnemy", totalEnemy);
    v.state("bodyMainColor", bodyMainColor);
}

}  // namespace skyshift
