#pragma once
// Keeps a population of copies of a template around itself: every `timeSpawnMax` frames (10 when
// that is 0 or less) one more copy, while fewer active objects than `enemyCount` carry the
// template's tag. It counts frames, not seconds.
#include "platform/core/Object.h"

namespace skyshift {
using namespace sky;

class Spawner : public Component {
    SKY_COMPONENT(Spawner)
public:
    Ref<Object> Objectman;
    float timeSpawn = 0.f;
    int timeSpawnMax = 0;
    float enemyCount = 0.f;
    int radiun = 0;

    void fields(FieldVisitor& v) override {
        v.field("Objectman", Objectman);
        v.field("timeSpawn", timeSpawn);
        v.field("timeSpawnMax", timeSpawnMax);
        v.field("enemyCount", enemyCount);
        v.field("radiun", radiun);
    }

    void Start() override;
    void Update() override;

    static constexpr int kDefaultInterval = 10;
    static constexpr float kSpawnHeight = 20.f;

private:
    bool reportedNoTemplate_ = false;
};

}  // namespace skyshift
