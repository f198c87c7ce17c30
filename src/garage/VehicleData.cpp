#include "garage/VehicleData.h"

#include <string>

#include "platform/core/Registry.h"
#include "platform/core/Runtime.h"

namespace skyshift {

SKY_REGISTER_COMPONENT(VehicleData);

namespace {
// The holder kept for the run.
struct KeptHolder {
    Ref<VehicleData> holder;
};
}  // namespace

void VehicleData::Awake() {
    // Every scene with car models carries the same tables; the first holder stays for the run and
    // a later scene's copy removes itself, so visits to the garage do not pile holders up.
    KeptHolder& kept = runtime().global<KeptHolder>();
    if (kept.holder && kept.holder.get() != this) {
        runtime().Destroy(gameObject());
        return;
    }
    kept.holder = this;
    runtime().DontDestroyOnLoad(gameObject());
}

VehicleData& VehicleData::Find(Runtime& rt) {
    auto* d = rt.FindObjectOfType<VehicleData>();
    if (!d) throw MissingReference("the scene's VehicleData");
    return *d;
}

Material& VehicleData::MaterialAt(std::vector<std::shared_ptr<Material>>& table, long long index,
                                  const char* name) {
    auto& m = At(table, index, name);
    if (!m) throw MissingReference(std::string(name) + "[" + std::to_string(index) + "] (empty)");
    return *m;
}

}  // namespace skyshift
