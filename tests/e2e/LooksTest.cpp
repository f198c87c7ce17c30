// What only the window draws (models) is built by the window alone and is no part of the game's
// state: the headless console builds none of it, and both reach the same state digest.
#include <gtest/gtest.h>

#include "e2e/E2E.h"
#include "platform/core/Runtime.h"
#include "platform/render/Renderers.h"

namespace skyshift::e2e {
namespace {

int Models(sky::Runtime& rt) {
    int n = 0;
    rt.ForEachObject([&](sky::Object& o) { n += o.GetComponent<sky::ModelRenderer>() ? 1 : 0; });
    return n;
}

TEST(LookOnly, OnlyADrawingFrontEndBuildsModelsAndTheDigestIgnoresThem) {
    const std::string script =
        "pref set CurrentLevel int 3\nload GamePlay\nwait 1\ntap PT07GamePlay.StartLevel\n"
        "wait 2\nstate\n";
    // One game at a time: the game's singletons are the process's.
    auto play = [&](bool looks, int* models) {
        HostOptions options;
        options.looks = looks;
        e2e::Run run(options);
        EXPECT_TRUE(run.ok());
        EXPECT_EQ(run.Play(script), 0);
        *models = Models(run.host().rt());
        return run.Inspected("state");
    };
    int headlessModels = 0, drawnModels = 0;
    const auto a = play(false, &headlessModels);
    const auto b = play(true, &drawnModels);
    EXPECT_EQ(headlessModels, 0);
    // The five cars, the flying form, the enemies placed for the mission and the traffic.
    EXPECT_GT(drawnModels, 6);
    EXPECT_EQ(a["objectCount"], b["objectCount"]);
    EXPECT_EQ(a["digest"], b["digest"]);
    for (auto& [path, print] : a["objects"].items())
        EXPECT_EQ(print, b["objects"].value(path, "")) << path;
}

}  // namespace
}  // namespace skyshift::e2e
