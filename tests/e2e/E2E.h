#pragma once
// Plays a console script against the real game (assets/) in process and keeps its events.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/GameGlue.h"
#include "app/GameHost.h"
#include "app/console/Console.h"
#include "progress/Keys.h"

namespace skyshift::e2e {

class Run {
public:
    // A fresh store in a temporary folder unless `store` names one.
    explicit Run(HostOptions options = {}) {
        // A fresh store's statistics question answered as `skyshift sim --consent decline` would,
        // so the menus are seen without the dialog; the consent tests give consent::NotAsked, and
        // a named store keeps its own answer.
        if (!options.consent && !options.store) options.consent = keys::consent::Declined;
        if (!options.store) {
            dir_ =
                std::filesystem::temp_directory_path() /
                ("skyshift-e2e-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
            std::filesystem::remove_all(dir_);
            std::filesystem::create_directories(dir_);
            options.store = dir_ / "prefs.db";
        }
        if (!options.clock) options.clock = "2026-06-01T12:00:00";
        options.userSettings =
            (dir_.empty() ? std::filesystem::temp_directory_path() : dir_) / "no-settings.json";
        std::string err;
        ok_ = host_.Init(options, &err);
        EXPECT_TRUE(ok_) << err;
        if (ok_) {
            console_ = std::make_unique<console::Console>(host_, out_, 60);
            AttachGame(*console_, host_);
        }
    }
    ~Run() {
        console_.reset();
        if (!dir_.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(dir_, ec);
        }
    }
    bool ok() const { return ok_; }
    // Runs script lines; returns the exit status the console would give.
    int Play(const std::string& script) {
        if (!ok_) return -1;
        std::istringstream in(script);
        return console_->RunStream(in, true);
    }
    std::vector<nlohmann::json> Events() const {
        std::vector<nlohmann::json> out;
        std::istringstream in(out_.str());
        std::string line;
        while (std::getline(in, line))
            if (!line.empty()) out.push_back(nlohmann::json::parse(line));
        return out;
    }
    std::vector<nlohmann::json> Events(const std::string& type) const {
        std::vector<nlohmann::json> out;
        for (auto& e : Events())
            if (e["type"] == type) out.push_back(e);
        return out;
    }
    // Every value the `inspect` events printed for a path, in order.
    std::vector<nlohmann::json> InspectedAll(const std::string& path) const {
        std::vector<nlohmann::json> out;
        for (auto& e : Events("inspect"))
            if (e["path"] == path) out.push_back(e["value"]);
        return out;
    }
    // The value of the last `inspect` event for a path.
    nlohmann::json Inspected(const std::string& path) const {
        const auto all = InspectedAll(path);
        return all.empty() ? nlohmann::json() : all.back();
    }
    bool Logged(const std::string& text) const {
        for (auto& e : Events("log"))
            if (e["text"].get<std::string>().find(text) != std::string::npos) return true;
        return false;
    }
    std::string Dump() const { return out_.str(); }
    GameHost& host() { return host_; }
    console::Console& console() { return *console_; }

private:
    static inline int counter_ = 0;
    std::filesystem::path dir_;
    GameHost host_;
    std::ostringstream out_;
    std::unique_ptr<console::Console> console_;
    bool ok_ = false;
};

}  // namespace skyshift::e2e
