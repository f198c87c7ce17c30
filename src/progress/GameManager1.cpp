/*
 * Keeps points, coins, volume and a restart value in fields mirrored to the preference store.
 * Points and coins are loaded at Init and written together on change, while volume and restart are
 * read afresh from the store by their getters.
 */
#include "progress/GameManager1.h"

#include "platform/core/Registry.h"
#include "platform/store/Prefs.h"
#include "progress/Keys.h"

namespace skyshift {

SKY_REGISTER_COMPONENT(GameManager1);

// With a best of 50, 40 changes only the current points; 60 becomes the best and is saved. Saving
// writes the coins too, so the stored values must be loaded first or they would be overwritten.
void GameManager1::SetPoints(int value) {
    _Points = value;
    if (value > _TotalPoints) {
        _TotalPoints = value;
        SavePoints_Coins();
    }
}

void GameManager1::SetCoins(int value) {
    _Coins = value;
    SavePoints_Coins();
}

float GameManager1::Volume() {
    _Volume = Prefs::GetFloat(keys::SoundVolume, keys::first::SoundVolume);
    return _Volume;
}

void GameManager1::SetVolume(float value) {
    _Volume = value;
    Prefs::SetFloat(keys::SoundVolume, value);
}

float GameManager1::Restart() {
    _Restart = Prefs::GetFloat(keys::Restart, keys::first::Restart);
    return _Restart;
}

void GameManager1::SetRestart(float value) {
    _Restart = value;
    Prefs::SetFloat(keys::Restart, value);
}

void GameManager1::SavePoints_Coins() {
    Prefs::SetInt(keys::PointsCoins, _Coins);
    Prefs::SetInt(keys::Points, _TotalPoints);
}

// The present fields serve as defaults, so an unwritten key leaves its field as it was.
void GameManager1::LoadPoints_Coins() {
    _Coins = Prefs::GetInt(keys::PointsCoins, _Coins);
    _TotalPoints = Prefs::GetInt(keys::Points, _TotalPoints);
}

void GameManager1::Init() {
    PersistentSingleton::Init();
    LoadPoints_Coins();
}

}  // namespace skyshift
