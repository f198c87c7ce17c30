/*
 * Compares the number of objects tagged like the template with enemyCount each frame and, when
 * both the count and the frame interval allow it, instantiates one copy above a random point of
 * the square around this object.
 */
#include "combat/Spawner.h"

#include "platform/core/Registry.h"
#include "platform/core/Runtime.h"
#include "platform/render/Renderers.h"

namespace skyshift {

SKY_REGISTER_COMPONENT(Spawner);

void Spawner::Start() {
    // The marker is for editing the scene; in play it is invisible.
    if (auto* r = GetComponent<MeshRenderer>()) r->SetEnabled(false);
    if (auto* r = GetComponent<SpriteRenderer>()) r->SetEnabled(false);
}

void Spawner::Update() {
    Object* tpl = Objectman.get();
    if (!tpl) {
        if (!reportedNoTemplate_) {
            reportedNoTemplate_ = true;
            log::Warn("{}: no template (Objectman) set; it spawns nothing", Describe());
        }
        return;
    }
    Runtime& rt = runtime();
    const int count = rt.CountWithTag(tpl->tag());
    // Counts on even while the population is full, so after a long full spell the next loss is
    // refilled without a new wait.
    timeSpawn += 1.f;
    if (!(enemyCount > static_cast<float>(count))) return;
    const int interval = timeSpawnMax > 0 ? timeSpawnMax : kDefaultInterval;
    if (timeSpawn < static_cast<float>(interval)) return;

    Random& rnd = rt.random();
    const float x = static_cast<float>(rnd.Range(-radiun, radiun));
    const float z = static_cast<float>(rnd.Range(-radiun, radiun));
    const Vec3 at = transform().position() + Vec3{x, kSpawnHeight, z};
    Object& copy = rt.Instantiate(*tpl, at, Quat{1, 0, 0, 0});
    const float c = copy.transform().localScale().x;
    // Only x is random; a copy scaled (2, 3, 4) becomes (random, 2, 2).
    copy.transform().SetLocalScale({static_cast<float>(rnd.Range(5, 20)), c, c});
    timeSpawn = 0.f;
}

}  // namespace skyshift
