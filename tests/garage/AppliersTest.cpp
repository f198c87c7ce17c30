/*
 * Checks the components that dress a garage car from stored preferences: body colour, tyre
 * texture, tyre colour, sticker and sticker colour. Stored choices count from 1 and pick entries
 * in the tables of the data object, and the results are read back from shared materials, sprites
 * and the active sticker children. CarSpecs writes 1 for missing choices, while the slot appliers
 * leave the store untouched. A value outside its table is logged and ends the remaining steps, but
 * what was applied before it stays.
 */
#include <gtest/gtest.h>

#include "GarageFixture.h"
#include "garage/GetStickerColor.h"
#include "platform/core/Log.h"
#include "platform/render/Renderers.h"
#include "progress/Manager.h"

namespace skyshift {
namespace {

class AppliersTest : public testing::GarageFixture {
protected:
    // One model carrying `components`, its stickers carrying `stickerComponents`, beside the
    // tables.
    void Model(const std::string& components, const std::string& stickerComponents = "") {
        LoadJson(R"({"objects":[)" + DataObject() + "," +
                     Car("Car", true, components, stickerComponents) + "]}",
                 "Model" + std::to_string(++models_));
        Step();
    }
    // One digit per sticker child, St0 on the left, with 1 for active. Stored sticker numbers
    // start at 1, so sticker 4 is St3 and reads 0001000.
    std::string Stickers() {
        std::string s;
        for (int i = 0; i < 7; ++i)
            s += Active("/Car/Chassis/Body/Stickers/St" + std::to_string(i)) ? '1' : '0';
        return s;
    }
    Color SpriteColor(int i) {
        return Get<SpriteRenderer>("/Car/Chassis/Body/Stickers/St" + std::to_string(i)).color;
    }
    int models_ = 0;
};

TEST_F(AppliersTest, CarSpecsWithNoStoredLookWritesAndAppliesTheFirstChoices) {
    Model(R"({"type":"CarSpecs","id":2})");
    // The missing choices are written back as 1, except the sticker: its key stays absent and no
    // sticker is shown.
    for (const char* k : {"CarColor2", "Tyre2", "TyreColor2", "StickerColor2"})
        EXPECT_EQ(Prefs::GetInt(k), 1) << k;
    EXPECT_FALSE(Prefs::HasKey("CurrentSticker2"));
    EXPECT_EQ(Stickers(), "0000000");
    EXPECT_EQ(Mat("car2").color, Color(1, 0, 0, 1));
    EXPECT_EQ(Mat("tyre2").mainTexture->name, "texA");
    EXPECT_EQ(Mat("tyre2").GetTexture("_DetailAlbedoMap")->name, "texA");
    EXPECT_EQ(Mat("tyre2").color, Color(0.1f, 0.1f, 0.1f, 1));
    EXPECT_TRUE(Mat("tyre2").IsKeywordEnabled("_DetailAlbedoMap"));
    // The id selects the material pair, so a car with id 2 must leave car1 alone.
    EXPECT_EQ(Mat("car1").color, Color::White());
}

TEST_F(AppliersTest, CarSpecsAppliesStoredLooksAndAddsTheStoredSticker) {
    Prefs::SetInt("CarColor3", 2);
    Prefs::SetInt("Tyre3", 2);
    Prefs::SetInt("TyreColor3", 3);
    Prefs::SetInt("CurrentSticker3", 4);
    // Model() isn't used here because it also steps a frame, and St6 has to be active before
    // CarSpecs starts.
    LoadJson(R"({"objects":[)" + DataObject() + "," +
             Car("Car", true, R"({"type":"CarSpecs","id":3})") + "]}");
    Find("/Car/Chassis/Body/Stickers/St6").SetActive(true);  // left as the scene had it
    Step();
    // St3 comes from stored sticker 4 and St6 was already on: the applier adds its sticker without
    // clearing the others.
    EXPECT_EQ(Stickers(), "0001001");
    EXPECT_EQ(Mat("car3").color, Color(0, 1, 0, 1));
    EXPECT_EQ(Mat("tyre3").mainTexture->name, "texB");
    EXPECT_EQ(Mat("tyre3").color, Color(0.3f, 0.3f, 0.3f, 1));
    EXPECT_EQ(Prefs::GetInt("StickerColor3"), 1);
}

TEST_F(AppliersTest, CarSpecsStopsAtTheFirstBadStoredValue) {
    struct Case {
        const char* key;
        int value;
        bool bodySet, textureSet, tyreColourSet;
    };
    // The rows follow the order in which CarSpecs works: sticker, body colour, tyre texture, tyre
    // colour. A bad sticker or body colour leaves everything unset, a bad tyre keeps the body
    // colour, and a bad tyre colour keeps the body colour and the texture.
    const Case cases[] = {
        {"CurrentSticker4", 8, false, false, false},
        {"CarColor4", 3, false, false, false},
        {"Tyre4", -1, true, false, false},
        {"TyreColor4", 4, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // The case before may have written default choices, and those would hide what this case
        // does with missing keys.
        for (auto& e : Prefs::Store().All()) Prefs::DeleteKey(e.key);
        // Fresh materials keep a colour or texture applied by the case before from passing as this
        // one's result.
        for (const char* m : {"car4", "tyre4"}) Mat(m) = Material{};
        Prefs::SetInt(c.key, c.value);
        log::Capture logs;
        Model(R"({"type":"CarSpecs","id":4})");
        EXPECT_EQ(logs.Count(std::string("\"") + c.key + "\" holds " + std::to_string(c.value)), 1);
        EXPECT_EQ(Mat("car4").color == Color(1, 0, 0, 1), c.bodySet);
        EXPECT_EQ(Mat("tyre4").mainTexture != nullptr, c.textureSet);
        EXPECT_EQ(Mat("tyre4").color == Color(0.1f, 0.1f, 0.1f, 1), c.tyreColourSet);
        EXPECT_EQ(Prefs::GetInt(c.key), c.value);  // never overwritten
    }
}

TEST_F(AppliersTest, StickerSpritesFollowTheStoredColourEveryFrame) {
    Prefs::SetInt("CurrentSticker2", 6);
    // Sticker 6 is St5. CarSpecs also stores sticker colour 1 here, which is the yellow expected
    // first.
    Model(R"({"type":"CarSpecs","id":2})", R"({"type":"SpriteRenderer"},{"type":"StickerColor"})");
    Step();  // the sticker shown by CarSpecs starts a frame later
    EXPECT_EQ(SpriteColor(5), Color(1, 1, 0, 1));
    Prefs::SetInt("StickerColor2", 3);
    Step();
    EXPECT_EQ(SpriteColor(5), Color(1, 0, 1, 1));
    log::Capture logs;
    Prefs::SetInt("StickerColor2", 9);
    Step(3);
    EXPECT_EQ(SpriteColor(5), Color(1, 0, 1, 1));           // kept
    EXPECT_EQ(logs.Count("\"StickerColor2\" holds 9"), 1);  // once, not every frame
}

TEST_F(AppliersTest, SlotAppliersWithNothingStoredOnlyEnableTheTyreKeyword) {
    struct Variant {
        const char* type;
        int id;
        const char* tyre;
    };
    // The id alone doesn't name the material: the SpecsModel types reach tyre2 with id 2, the
    // first two DummyModels types with id 1, and DummyModels3 with id 1 reaches tyre3.
    const Variant variants[] = {{"SpecsModel1", 2, "tyre2"},
                                {"SpecsModel2", 2, "tyre2"},
                                {"DummyModels", 1, "tyre2"},
                                {"DummyModels2", 1, "tyre2"},
                                {"DummyModels3", 1, "tyre3"}};
    for (auto [type, id, tyre] : variants) {
        SCOPED_TRACE(type);
        // Four of the variants share tyre2, so a keyword enabled by an earlier one would otherwise
        // satisfy the check.
        Mat(tyre) = Material{};
        log::Capture logs;
        Model(std::string(R"({"type":")") + type + R"(","id":)" + std::to_string(id) +
              R"(},{"type":"GetStickerColor"})");
        EXPECT_TRUE(Mat(tyre).IsKeywordEnabled("_DetailAlbedoMap"));
        EXPECT_EQ(Mat(tyre).mainTexture, nullptr);
        EXPECT_EQ(Mat(tyre).color, Color::White());
        // Without a stored choice the sticker colour stays fully transparent black.
        EXPECT_EQ(Get<GetStickerColor>("/Car").stickerColor, Color(0, 0, 0, 0));
        EXPECT_EQ(Stickers(), "0000000");
        EXPECT_EQ(logs.lines().size(), 0u);
        EXPECT_TRUE(Prefs::Store().All().empty());  // the slot appliers never write
    }
}

TEST_F(AppliersTest, SlotAppliersReadTheirSlotAndTheirTables) {
    for (const char* k :
         {"StickerModel2", "ColorModel2", "TyreModel2", "TyreColorModel2", "StickerColorModel2"})
        Prefs::SetInt(k, 2);
    // A different value in slot 1: reading the wrong slot would turn the body red, (1, 0, 0),
    // instead of green.
    Prefs::SetInt("ColorModel1", 1);
    // DummyModels3 reads slot 2 on the third family: carMats3 / tyreMats3 (car3 / tyre3).
    Model(R"({"type":"DummyModels3","id":1},{"type":"GetStickerColor"})",
          R"({"type":"SpriteRenderer"},{"type":"AssignStickerColor"})");
    EXPECT_EQ(Mat("car3").color, Color(0, 1, 0, 1));
    EXPECT_EQ(Mat("tyre3").mainTexture->name, "texB");
    EXPECT_EQ(Mat("tyre3").color, Color(0.2f, 0.2f, 0.2f, 1));
    EXPECT_EQ(Get<GetStickerColor>("/Car").stickerColor, Color(0, 1, 1, 1));
    EXPECT_EQ(Stickers(), "0100000");
    Step();
    EXPECT_EQ(SpriteColor(1), Color(0, 1, 1, 1));  // shown by the applier, so it starts after it
    EXPECT_EQ(Mat("car1").color, Color::White());
}

TEST_F(AppliersTest, ASlotApplierStopsAtABadValueAndKeepsTheStepsBefore) {
    Prefs::SetInt("ColorModel1", 2);
    Prefs::SetInt("TyreModel1", 5);
    // A valid choice, yet it must not be applied, because the bad tyre value before it ends the
    // work.
    Prefs::SetInt("TyreColorModel1", 1);
    log::Capture logs;
    Model(R"({"type":"SpecsModel1","id":1},{"type":"GetStickerColor"})");
    EXPECT_EQ(Mat("car1").color, Color(0, 1, 0, 1));
    EXPECT_EQ(Mat("tyre1").mainTexture, nullptr);
    EXPECT_EQ(Mat("tyre1").color, Color::White());
    EXPECT_EQ(logs.Count("\"TyreModel1\" holds 5"), 1);
}

TEST_F(AppliersTest, AssignCarColorGivesOnlyItsModelTheSharedBodyColour) {
    LoadJson(R"({"objects":[
      {"name":"A","components":[{"type":"MeshRenderer","sharedMaterial":"car1"},{"type":"AssignCarColor"}]},
      {"name":"B","components":[{"type":"MeshRenderer","sharedMaterial":"car1"}]}]})");
    Step();
    // A draws with a changed colour while B and the shared car1 stay white, so the component must
    // colour a material of A's own and not the shared one.
    EXPECT_EQ(Get<MeshRenderer>("/A").drawnMaterial()->color, Color(0, 0, 0, 0));
    EXPECT_EQ(Get<MeshRenderer>("/B").drawnMaterial()->color, Color::White());
    EXPECT_EQ(Mat("car1").color, Color::White());
}

TEST_F(AppliersTest, OnCustomCarShowsTheStoredChildOrNothing) {
    struct Case {
        int stored;
        const char* shown;
        bool logged;
    };
    // Zero means no custom car and is silent. 2 shows the second child, B. 4 is past the three
    // children and -1 is below the range, so both show nothing and log one line.
    for (const Case& c : {Case{0, "000", false}, Case{2, "010", false}, Case{4, "000", true},
                          Case{-1, "000", true}}) {
        SCOPED_TRACE(c.stored);
        Prefs::SetInt("CustomCar2", c.stored);
        log::Capture logs;
        LoadJson(R"({"objects":[{"name":"Slot","components":[{"type":"OnCustomCar2"}],"children":[
          {"name":"A","active":false},{"name":"B","active":false},{"name":"C","active":false}]}]})",
                 "Slot" + std::to_string(c.stored));
        Step();
        std::string s;
        for (const char* p : {"/Slot/A", "/Slot/B", "/Slot/C"}) s += Active(p) ? '1' : '0';
        EXPECT_EQ(s, c.shown);
        EXPECT_EQ(logs.Count("\"CustomCar2\""), c.logged ? 1 : 0);
    }
}

}  // namespace
}  // namespace skyshift
