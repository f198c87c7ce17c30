#pragma once
// The headless test fixture: a Runtime with a scene built in code or from JSON, stepped at a
// fixed frame time.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/core/Runtime.h"
#include "platform/core/SceneLoader.h"

namespace sky::testing {

class HeadlessFixture {
public:
    explicit HeadlessFixture(RuntimeOptions options = {})
        : rt_(std::make_unique<Runtime>(std::move(options))) {
        log::SetConsoleOutput(false);
    }
    virtual ~HeadlessFixture() = default;

    Runtime& rt() { return *rt_; }
    static constexpr double kFrame = 1.0 / 60.0;

    // Loads a scene from JSON text now; fails the test with the loader's message otherwise.
    Scene& LoadJson(const std::string& json, const std::string& name = "Test") {
        rt_->AddSceneText(name, json);
        std::string err;
        EXPECT_TRUE(rt_->LoadSceneNow(name, &err)) << err;
        return rt_->activeScene();
    }
    // Loads a scene that must fail; returns the error.
    std::string LoadJsonError(const std::string& json, const std::string& name = "Broken") {
        rt_->AddSceneText(name, json);
        std::string err;
        EXPECT_FALSE(rt_->LoadSceneNow(name, &err));
        return err;
    }
    Object& Create(const std::string& name, Object* parent = nullptr) {
        return rt_->CreateObject(name, parent);
    }

    void Step(int frames = 1, double frameSeconds = kFrame) {
        for (int i = 0; i < frames; ++i) rt_->Frame(frameSeconds);
    }
    // Steps whole frames until `seconds` of unscaled time have passed.
    void Advance(double seconds, double frameSeconds = kFrame) {
        const int frames = static_cast<int>(seconds / frameSeconds + 0.5);
        Step(frames, frameSeconds);
    }
    Object& Find(const std::string& path) {
        Object* o = rt_->activeScene().FindPath(path);
        if (!o) o = rt_->persistentScene().FindPath(path);
        if (!o) throw std::runtime_error("no object " + path);
        return *o;
    }
    template <class T>
    T& Get(const std::string& path) {
        T* c = Find(path).GetComponent<T>();
        if (!c) throw std::runtime_error("no component on " + path);
        return *c;
    }

private:
    std::unique_ptr<Runtime> rt_;
};

// gtest flavour: class MyTest : public sky::testing::Headless {};
class Headless : public ::testing::Test, public HeadlessFixture {};

}  // namespace sky::testing
