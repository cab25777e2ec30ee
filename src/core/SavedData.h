// Saved player data: the preference keys every part of the game shares, the daily energy top-up,
// the first-run wallet seeding and the wallet additions.
//
// Key inventory (ints unless marked text; a missing key reads as the default the reader passes):
//   seed flags "ItemDataFlg0" / "StageDataFlg0" (named by GmaeAtribute::ItemDataVersion and
//   ::StageDataVersion), wallet "MainShandian" / "MainZuanshi" / "MainFuhuo", "ShopItem" + car,
//   "CurrentCarNo", "CurrentLineNo" (written, never read), text "ShandianDate", dated video
//   counters "ShandianVideo_" / "ZuanshiVideo_" + "yyyy-MM-dd", text "LoginDate", "LoginTimes"
//   (default 1), text "ActivityDate", "GameTimeSpan" (ms), "CurrentFinishStage", the audio
//   settings "MusicVolume" / "EffectsVolume" / "SoundMute" (see core/Sounds.h), "ReduceMotion"
//   (1: the "减少动态效果" setting, no pulses, particles or flashes in the stages),
//   "OffsetTimingMarked" (1 once the settings page has been seen since the music clock took over:
//   an offset stored without it dates from the old timing, see daily/MineManager.h), and the
//   stage records "Stage" + N / "StageS" + N (see core/StageRecords.h).
#pragma once

#include <string>
#include <string_view>

namespace bc {
class Prefs;
class Clock;
class Log;
}  // namespace bc

namespace prefkey {
inline constexpr const char* MainShandian = "MainShandian";
inline constexpr const char* MainZuanshi = "MainZuanshi";
inline constexpr const char* MainFuhuo = "MainFuhuo";
inline constexpr const char* ShopItem = "ShopItem";  // + car index
inline constexpr const char* CurrentCarNo = "CurrentCarNo";
inline constexpr const char* CurrentLineNo = "CurrentLineNo";
inline constexpr const char* ShandianDate = "ShandianDate";
inline constexpr const char* ShandianVideo = "ShandianVideo_";  // + date
inline constexpr const char* ZuanshiVideo = "ZuanshiVideo_";    // + date
inline constexpr const char* LoginDate = "LoginDate";
inline constexpr const char* LoginTimes = "LoginTimes";
inline constexpr const char* ActivityDate = "ActivityDate";
inline constexpr const char* GameTimeSpan = "GameTimeSpan";
inline constexpr const char* CurrentFinishStage = "CurrentFinishStage";
inline constexpr const char* MusicVolume = "MusicVolume";      // 0..100, default 100
inline constexpr const char* EffectsVolume = "EffectsVolume";  // 0..100, default 100
inline constexpr const char* SoundMute = "SoundMute";          // 0/1, default 0
inline constexpr const char* Stage = "Stage";                  // + stage number: the normal record
inline constexpr const char* StageS = "StageS";                // + stage number: the special record
inline constexpr const char* ReduceMotion = "ReduceMotion";    // 0/1, default 0
inline constexpr const char* GhostCar = "GhostCar";  // 0/1, default 1: the best run drives along
inline constexpr const char* OffsetTimingMarked = "OffsetTimingMarked";  // 1 once marked
}  // namespace prefkey

// The "减少动态效果" setting: true when the player turned pulses, particles and flashes off.
bool reduceMotion(const bc::Prefs* prefs);

// The "最佳幽灵车" setting: true (the default) when a normal run shows the stage's best run.
bool ghostCarOn(const bc::Prefs* prefs);

// The energy cap: what the daily top-up raises energy to.
inline constexpr int kEnergyCap = 10;

// The device's local date as "yyyy-MM-dd", from the game clock.
std::string todayText(const bc::Clock& clock);

// a + b, held at the int range instead of wrapping (a wallet may only ever grow to INT_MAX).
int saturatingAdd(int a, int b);
int saturatingSub(int a, int b);
// Reads `key` (default 0), adds `amount` with saturation and writes it back; returns the new value.
int addToStoredInt(bc::Prefs& prefs, std::string_view key, int amount);

// Daily energy top-up: on the first call of a date, energy below `cap` is raised to it; the date
// is written in every case.
void topUpDailyEnergy(bc::Prefs& prefs, const std::string& today, int cap = kEnergyCap);
// True when the seed flag holds int 1. A flag that is present with anything else (0, a text, a
// damaged row) is logged and reads as unset, so seeding repairs it.
bool seedFlagSet(bc::Prefs& prefs, const std::string& flag, bc::Log* log);
// Writes the value only when the key is absent: seeding never overwrites what a player owns.
void seedIfAbsent(bc::Prefs& prefs, std::string_view key, int value);
void seedIfAbsent(bc::Prefs& prefs, std::string_view key, std::string_view value);
// First-run wallet and shop seeding in one batch, guarded by the ItemDataVersion flag (written
// last): only absent keys are seeded, energy starts at `cap`. Returns the stored car number.
int seedWallet(bc::Prefs& prefs, int cap = kEnergyCap, bc::Log* log = nullptr);
// The stored amount for a spending check: a negative value (damage) is logged and counts as 0.
int spendableBalance(const bc::Prefs& prefs, std::string_view key, bc::Log* log);
