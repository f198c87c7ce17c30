#pragma once
// The flight kit's score keeper: score and kills, and the HUD's game-over screen.
#include "platform/core/Object.h"

namespace skyshift {
using namespace sky;

class GameManager : public Component {
    SKY_COMPONENT(GameManager)
public:
    int Score = 0;
    int Killed = 0;
    void fields(FieldVisitor& v) override {
        v.state("Score", Score);
        v.state("Killed", Killed);
    }
    void Start() override;
    void AddScore(int score);
    void GameOver();

    static constexpr int kHudGameOverMode = 1;
};

}  // namespace skyshift
