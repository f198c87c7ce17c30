#include "garage/VehicleData.h"

#include <string>

#include "platform/core/Registry.h"
#include "platform/core/Runtime.h"

namespace skyshift {

SKY_REGISTER_COMPONENT(VehicleData);

void VehicleData::Awake() {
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
