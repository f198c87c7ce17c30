#pragma once
// Every key of the preference store, in one place. Game code names keys only through this
// file, so a key's spelling lives once and a reader and its writer cannot drift apart.
//
// Store conventions: integers are 32-bit; a key never written reads 0 and the game treats that
// 0 as the first-run state. Composed keys are a prefix followed directly by a number in plain
// decimal digits (no separator, no leading zeros): "CarColor" + 3 is "CarColor3". Values that
// point into a table hold the table position plus one, so 0 means nothing chosen.
#include <string>

namespace skyshift::keys {

// --- mission progress
inline constexpr const char* LevelLock = "LevelLock";          // open missions, 1 to the last
inline constexpr const char* CurrentLevel = "CurrentLevel";    // mission to play (Missions.h)
inline constexpr const char* VehicleNumber = "VehicleNumber";  // 0-based vehicle chosen for play

// --- coins and vehicle ownership
inline constexpr const char* Coins = "Coins";  // the coin balance
// Price of the vehicle with this ID; 0 once bought.
std::string VehicleType(int id);
// Copy of the price of the vehicle at this list position (written, never read).
std::string VehicleCopy(int position);

// --- garage unlocking
inline constexpr const char* CarLock = "CarLock";        // open garage cars
inline constexpr const char* CurrentCar = "CurrentCar";  // car number last confirmed
inline constexpr const char* SaveIt = "SaveIt";          // first garage visit marker
inline constexpr const char* TimeString = "TimeString";  // packed date-time of the last unlock

// --- customization of car N (1 to 5)
std::string CarColor(int car);
std::string Tyre(int car);
std::string TyreColor(int car);
std::string CurrentSticker(int car);  // 0 = no sticker
std::string StickerColor(int car);

// --- custom-car slots 1 and 2
std::string StickerModel(int slot);
std::string ColorModel(int slot);
std::string TyreModel(int slot);
std::string TyreColorModel(int slot);
std::string StickerColorModel(int slot);
inline constexpr const char* CustomCar1 = "CustomCar1";
inline constexpr const char* CustomCar2 = "CustomCar2";

// --- GameManager1's values
inline constexpr const char* Points = "Points";            // best points
inline constexpr const char* PointsCoins = "PointsCoins";  // GameManager1's own coins
inline constexpr const char* SoundVolume = "SoundVolume";
inline constexpr const char* Restart = "Restart";

// --- other scenes
inline constexpr const char* LastSpinTime = "LastSpinTime";  // the spin wheel's last spin

// --- the consent and privacy screens
inline constexpr const char* AnalyticsConsent = "AnalyticsConsent";  // see consent below
namespace consent {
inline constexpr int NotAsked = 0;
inline constexpr int Allowed = 1;   // usage statistics are recorded
inline constexpr int Declined = 2;  // nothing is recorded
}  // namespace consent

// --- first-run values: what the first visit writes over a key that reads 0
namespace first {
inline constexpr int LevelLock = 1;
inline constexpr int CurrentLevel = 1;
inline constexpr int CarLock = 1;
inline constexpr int CurrentCar = 1;
inline constexpr int SaveIt = 1;
inline constexpr int CustomizationChoice = 1;  // CarColor, Tyre, TyreColor, StickerColor
inline constexpr float SoundVolume = 1.0f;     // read default
inline constexpr float Restart = 1.0f;         // read default
}  // namespace first

}  // namespace skyshift::keys
