/*
 * Builds a small garage scene as JSON text and opens it in a headless runtime whose clock the test
 * controls. The constructor provides the clock, materials and textures first, because the scene
 * text refers to the materials and textures by name. OpenGarage then joins the pieces made by
 * DataObject and Car, loads the result and steps once so that the garage component starts. Tests
 * move time with AdvanceClock and read results back through Mat, Active and ShownCars. Paths such
 * as /C1 tie the helpers to the scene text, so a rename has to be made in both.
 */
#pragma once
// A small customization garage: five cars with seven stickers and a RotateCam each, the unlock
// panels, the three option panels, a camera rig under a moved and turned parent, and the
// shared tables (two body colours, two tyre designs, three tyre and sticker colours).
#include <chrono>
#include <memory>
#include <string>

#include "garage/GarageTime.h"
#include "garage/VehicleData.h"
#include "garage/VehicleSelection.h"
#include "platform/kits/TrustedClock.h"
#include "platform/render/Assets.h"
#include "platform/store/PreferenceStore.h"
#include "platform/store/Prefs.h"
#include "support/Fixture.h"

namespace skyshift::testing {

class GarageFixture : public sky::testing::Headless {
protected:
    GarageFixture() {
        clock = std::make_shared<TrustedClock>(std::filesystem::path());
        // 2024-01-10 12:00 UTC: no daylight-saving change within days of it in most zones.
        clock->Set(TrustedClock::TimePoint(std::chrono::seconds(1704888000)));
        // The runtime and the fixture share one clock object, so code that asks the runtime for
        // the time sees what AdvanceClock does later.
        rt().Provide<TrustedClock>(clock);
        // The names must match carMats and tyreMats in DataObject. A sixth car would need its
        // materials here, its entries there and in GarageScene, and a longer loop in ShownCars.
        for (int i = 1; i <= 5; ++i) {
            AddMaterial("car" + std::to_string(i));
            AddMaterial("tyre" + std::to_string(i));
        }
        for (const char* t : {"texA", "texB"}) {
            auto tex = std::make_shared<Texture>();
            tex->name = t;
            rt().assets().Add(tex);
        }
    }
    void AddMaterial(const std::string& name) {
        auto m = std::make_shared<Material>();
        m->name = name;
        rt().assets().Add(m);
    }
    // The lookup is dereferenced at once, so the name must belong to a registered material, such
    // as car1 or tyre5.
    Material& Mat(const std::string& name) { return *rt().assets().Find<Material>(name); }

    static std::string DataObject() {
        return R"({"name":"Data","components":[{"type":"VehicleData",
          "carMats":["car1","car2","car3","car4","car5"],"tyreMats":["tyre1","tyre2","tyre3","tyre4","tyre5"],
          "carMats2":["car2"],"tyreMats2":["tyre2"],"carMats3":["car3"],"tyreMats3":["tyre3"],
          "carColors":[[1,0,0,1],[0,1,0,1]],"tyreColors":[[0.1,0.1,0.1,1],[0.2,0.2,0.2,1],[0.3,0.3,0.3,1]],
          "stickerColors":[[1,1,0,1],[0,1,1,1],[1,0,1,1]],"tyreTextures":["texA","texB"]}]})";
    }
    // A model with the sticker group; `extra` goes into the model's components.
    static std::string Car(const std::string& name, bool active, const std::string& extra = "",
                           const std::string& stickerComponents = "") {
        std::string stickers;
        // The comma goes before entries 1 to 6 and not before entry 0, because JSON allows no
        // trailing comma. The slots are named St0 to St6 and start hidden.
        for (int i = 0; i < 7; ++i)
            stickers +=
                std::string(i ? "," : "") + R"({"name":"St)" + std::to_string(i) +
                R"(","active":false)" +
                (stickerComponents.empty() ? "" : R"(,"components":[)" + stickerComponents + "]") +
                "}";
        // Both component arguments are pasted in as they are, so they must be JSON objects
        // separated by commas; an empty extra gives an empty component list.
        return R"({"name":")" + name + R"(","active":)" + (active ? "true" : "false") +
               R"(,"components":[)" + extra +
               R"(],"children":[{"name":"Chassis","children":[{"name":"Body","children":[{"name":"Stickers","children":[)" +
               stickers + R"(]}]}]},{"name":"RotateCam","active":false}]})";
    }

    std::string GarageScene() {
        std::string cars;
        for (int i = 1; i <= 5; ++i)
            cars += (i > 1 ? "," : "") + Car("C" + std::to_string(i), i == 1);
        return R"({"objects":[)" + DataObject() + "," + cars + R"(,
          {"name":"UnlockBtn"},{"name":"Lock","active":false},{"name":"Ind","active":false},
          {"name":"IndText","components":[{"type":"Text"}]},{"name":"Congrats","active":false},
          {"name":"UnlockSound","components":[{"type":"AudioSource"}]},
          {"name":"Btn1","components":[{"type":"Button","onClick":[{"op":"VehicleSelection.PaintCar","arg":1}]}]},
          {"name":"Btn2","components":[{"type":"Button","onClick":[{"op":"VehicleSelection.SelectButton"}]}]},{"name":"Loading","active":false},
          {"name":"Canvas","children":[
            {"name":"Paint","position":[10,682,0]},{"name":"Tyres","position":[20,682,0]},{"name":"Stickers","position":[30,682,0]}]},
          {"name":"CameraRoot","position":[100,0,0],"rotation":[0,90,0],"children":[
            {"name":"Rig","components":[{"type":"FreeLookRig","autoTargetPlayer":false}],"children":[
              {"name":"Pivot","children":[{"name":"Cam","components":[{"type":"Camera"}]}]}]}]},
          {"name":"Garage","components":[{"type":"VehicleSelection",
            "cars":["/C1","/C2","/C3","/C4","/C5"],"unlockBtn":"/UnlockBtn","carLock":"/Lock","Ind":"/Ind",
            "indText":"/IndText","congrats":"/Congrats","allButtons":["/Btn1","/Btn2"],
            "paintData":"/Canvas/Paint","tyresData":"/Canvas/Tyres","stickersData":"/Canvas/Stickers",
            "loading":"/Loading","freeLook":"/CameraRoot/Rig","pivot":"/CameraRoot/Rig/Pivot",
            "freeLookPos":[[1,2,3]],"pivotPos":[[0,0.5,-4]],
            "freeLookRot":[[10,20,0,1],[5,40,0,1]],"pivotRot":[[15,0,0,1],[-10,0,0,1]]}]}
        ]})";
    }

    // Loads the garage (a fresh scene each call) and runs its start.
    VehicleSelection& OpenGarage() {
        // The counter gives each load its own scene name: garage_scene1, then garage_scene2.
        LoadJson(GarageScene(), "garage_scene" + std::to_string(++opened_));
        Step();
        return Get<VehicleSelection>("/Garage");
    }
    VehicleSelection& garage() { return Get<VehicleSelection>("/Garage"); }
    // Runs an operation the way a button or delayed call would: a missing reference stops it alone.
    template <class F>
    void Call(F&& f) {
        rt().Guard(&garage(), "test call", std::forward<F>(f));
    }
    void AdvanceClock(double hours) {
        // Fractions work: 0.5 hours becomes 1800 seconds. No frame runs here, so a test that
        // expects the scene to react has to step as well.
        clock->Advance(std::chrono::duration<double>(hours * 3600.0));
    }
    std::string StoredTimeFor(const DateTime& t) {
        // Packing with the garage's own offset function stores a local time as its universal
        // instant, so reading it with the same offset gives back the same wall-clock time.
        return packed::Format(packed::Pack(t, GarageTime::OffsetAt));
    }
    // Reads the object's own flag, so a child under a hidden parent can still count as active.
    bool Active(const std::string& path) { return Find(path).activeSelf(); }
    std::string ShownCars() {
        std::string s;
        for (int i = 1; i <= 5; ++i) s += Active("/C" + std::to_string(i)) ? '1' : '0';
        return s;
    }

    std::shared_ptr<TrustedClock> clock;

private:
    int opened_ = 0;
};

}  // namespace skyshift::testing
