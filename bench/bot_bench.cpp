// The bot playing mission 8 headless, from the mission's own scene: simulated seconds per wall
// second on one core (goal: at least 50), and the wall time per frame. Each iteration starts a
// fresh game with an in-memory store opened at mission 8; the set-up is not timed.
#include <benchmark/benchmark.h>

#include <chrono>
#include <ostream>
#include <streambuf>

#include "app/GameGlue.h"
#include "app/GameHost.h"
#include "app/console/Console.h"
#include "bot/Bot.h"
#include "platform/core/Log.h"
#include "progress/Keys.h"

namespace {

// Events go nowhere: the figure is the game's, not the formatting of its event log.
class NullBuffer : public std::streambuf {
protected:
    int overflow(int c) override { return c; }
};

void BM_BotMission8(benchmark::State& state) {
    double simulated = 0, wall = 0;
    long long frames = 0;
    int won = 0;
    for (auto _ : state) {
        state.PauseTiming();
        skyshift::GameHost game;
        skyshift::HostOptions o;
        o.clock = "2026-06-01T12:00:00";
        o.startScene = "GamePlay";
        o.userSettings = "/nonexistent/settings.json";
        NullBuffer nothing;
        std::ostream events(&nothing);
        std::string err;
        if (!game.Init(o, &err)) {
            state.SkipWithError(err.c_str());
            return;
        }
        // The mission controller reads them at its start, on the first frame.
        game.store().SetInt(skyshift::keys::CurrentLevel, 8);
        game.store().SetInt(skyshift::keys::LevelLock, 8);
        skyshift::console::Console console(game, events, 60);
        skyshift::AttachGame(console, game);
        skyshift::bot::Bot bot(console, game, {.lastMission = 8, .attempts = 1});
        const double t0 = console.simSeconds();
        const auto f0 = console.frame();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        bot.Play();
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        simulated += console.simSeconds() - t0;
        frames += static_cast<long long>(console.frame() - f0);
        won += bot.missionsWon();
    }
    state.counters["sim_seconds"] =
        benchmark::Counter(simulated, benchmark::Counter::kAvgIterations);
    state.counters["sim_per_wall"] = simulated / wall;
    state.counters["us_per_frame"] = wall / static_cast<double>(frames) * 1e6;
    state.counters["won"] = benchmark::Counter(won, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_BotMission8)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    sky::log::SetConsoleOutput(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
