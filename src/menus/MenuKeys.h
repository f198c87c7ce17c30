#pragma once
// Stand-in for the store keys the menus use, until the shared key catalogue is in the tree.
namespace skyshift::keys {
inline constexpr const char* LevelLock = "LevelLock";
inline constexpr const char* CurrentLevel = "CurrentLevel";
inline constexpr const char* Coins = "Coins";
inline constexpr const char* LastSpinTime = "LastSpinTime";
}  // namespace skyshift::keys
