#pragma once
// A small persistent holder of points, coins, the sound volume and a restart value.
#include "progress/PersistentSingleton.h"

namespace skyshift {
using namespace sky;

class GameManager1 : public PersistentSingleton<GameManager1> {
    SKY_COMPONENT(GameManager1)
public:
    void fields(FieldVisitor& v) override {
        v.state("_Points", _Points);
        v.state("_TotalPoints", _TotalPoints);
        v.state("_Coins", _Coins);
        v.field("_Volume", _Volume);
        v.field("_Restart", _Restart);
    }

    int Points() const { return _Points; }
    // A new best is kept and stored; anything else only changes the current points.
    void SetPoints(int value);
    int TotalPoints() const { return _TotalPoints; }
    int Coins() const { return _Coins; }
    void SetCoins(int value);
    float Volume();
    void SetVolume(float value);
    float Restart();
    void SetRestart(float value);

    // The best points under "Points" (as stored data has always kept them), the coins under a
    // key of their own.
    void SavePoints_Coins();
    void LoadPoints_Coins();
    void Init() override;

private:
    int _Points = 0;
    int _TotalPoints = 0;
    int _Coins = 0;
    float _Volume = 1.f;
    float _Restart = 1.f;
};

}  // namespace skyshift
