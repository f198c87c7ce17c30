// Scene and prefab files: any bytes load or fail with a message, never crash.
#include <string>

#include "FuzzSupport.h"
#include "platform/core/PrefabLibrary.h"
#include "platform/core/Runtime.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    skyshift::fuzz::Quiet();
    const std::string text(reinterpret_cast<const char*>(data), size);
    sky::Runtime rt;
    rt.AddSceneText("Fuzz", text);
    std::string err;
    if (rt.LoadSceneNow("Fuzz", &err)) {
        for (int i = 0; i < 3; ++i) rt.Frame(1.0 / 60);
    }
    rt.prefabs().AddText("FuzzPrefab", text, &err);
    return 0;
}
