#pragma once
// The bot: plays the game from its first scene the way a person would, through the console's
// inputs only (taps on the buttons a player sees, the on-screen controls by name). It reads the
// scene to decide: the panels shown, the texts, where the enemies are. Through the menus, the
// garage (buying the next car once the coins allow) and level selection (the highest open
// mission) into each mission, which it flies and fights until the kill target is met. Each
// mission's end is written as a `bot` event.
#include <cstdint>
#include <optional>
#include <string>

#include "app/GameHost.h"
#include "app/console/Console.h"
#include "bot/Pilot.h"

namespace skyshift::bot {

struct BotOptions {
    int lastMission = 10;  // stop once this mission is won
    int attempts = 3;      // tries of one mission before the bot gives up on it
};

class Bot : public sky::System {
public:
    Bot(console::Console& console, GameHost& host, BotOptions options = {});
    ~Bot() override;
    Bot(const Bot&) = delete;
    Bot& operator=(const Bot&) = delete;

    // Plays until the last mission is won, the bot gives up, or the console stops (a quit or the
    // time bound). Returns the exit status: 0 the missions were won, 1 the bot gave up, 3 the
    // time bound was reached.
    int Play();

    void SceneChanged() override;
    int missionsWon() const { return won_; }

private:
    // One decision, then at least one frame.
    void Tick();
    void Menu();
    void Garage();
    void CustomGarage();
    void LevelSelection();
    void Mission();
    void EndMission(const std::string& outcome);

    bool Tap(const std::string& op, std::optional<int> arg = std::nullopt);
    bool Has(const std::string& op, std::optional<int> arg = std::nullopt) const;
    void Do(const console::Command& c);
    void Wait(double seconds);
    void Frame();
    double sinceScene() const;

    console::Console& console_;
    GameHost& host_;
    BotOptions options_;
    Pilot pilot_;

    std::uint64_t sceneSerial_ = 0;  // counts scene changes
    std::uint64_t handledSerial_ = ~std::uint64_t{0};
    double sceneStart_ = 0;
    int step_ = 0;  // progress within the current scene

    // Garage: the cars looked at so far in this visit.
    int shown_ = 0;
    std::string lastPrice_;
    int priceSteady_ = 0;

    // The mission being played.
    int mission_ = 0;
    int attempt_ = 0;
    double missionStart_ = 0;
    bool reported_ = false;
    double endSeen_ = -1;
    int won_ = 0;
    bool finished_ = false;
    bool gaveUp_ = false;
};

}  // namespace skyshift::bot
