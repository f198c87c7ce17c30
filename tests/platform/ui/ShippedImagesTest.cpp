// The shipped scenes and prefabs: an image that says how far it is filled must be of the filled
// type, or it draws whole whatever its fill (two loading bars once did).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

// Walks a scene or prefab tree and adds the path of each image that has a fill setting but is not
// of type 1; a missing imageType counts as 0 and is reported too.
void CollectUnfilled(const nlohmann::json& o, const std::string& path,
                     std::vector<std::string>* out) {
    if (!o.is_object()) return;
    const std::string here = path + "/" + o.value("name", std::string("?"));
    if (o.contains("components") && o["components"].is_array())
        for (const auto& c : o["components"])
            if (c.value("type", std::string()) == "Image" &&
                (c.contains("fillAmount") || c.contains("fillMethod")) &&
                c.value("imageType", 0) != 1)
                out->push_back(here);
    // Entries of "objects" keep the path they were given, because the document around them is no
    // object of the scene; "children" extend it. A result reads like "Menu.json:/Canvas/Bar".
    for (const char* list : {"children", "objects"})
        if (o.contains(list) && o[list].is_array())
            for (const auto& child : o[list])
                CollectUnfilled(child, list == std::string("objects") ? path : here, out);
}

TEST(ShippedImages, EveryImageWithAFillIsOfTheFilledType) {
    const std::filesystem::path assets = std::filesystem::path(SKYSHIFT_SOURCE_DIR) / "assets";
    std::vector<std::string> unfilled;
    int files = 0;
    for (const char* folder : {"scenes", "prefabs"})
        for (const auto& e : std::filesystem::directory_iterator(assets / folder)) {
            if (e.path().extension() != ".json" || e.path().filename() == "index.json") continue;
            std::ifstream in(e.path());
            // Malformed JSON throws here and fails the test, so a broken file cannot pass as one
            // without images.
            const auto doc = nlohmann::json::parse(in);
            ++files;
            CollectUnfilled(doc, e.path().filename().string() + ":", &unfilled);
        }
    // Shows that the folders were really read; with no files the list below would be empty as
    // well.
    EXPECT_GT(files, 10);
    EXPECT_TRUE(unfilled.empty()) << ::testing::PrintToString(unfilled);
}

}  // namespace
