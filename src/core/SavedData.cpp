/*
 * Reads and changes the player's stored numbers and flags in a bc::Prefs store; nothing is cached
 * here, so each call works on what the store holds at that moment. Additions to stored values go
 * through arithmetic that stops at the int limits. Wallet seeding asks seedFlagSet() whether it
 * was already done, fills absent keys through seedIfAbsent() and sets the flag last.
 */
#include "core/SavedData.h"

#include <climits>

#include "core/GmaeAtribute.h"
#include "platform/log/log.h"
#include "platform/prefs/prefs.h"
#include "platform/time/clock.h"

std::string todayText(const bc::Clock& clock) {
  return clock.today();
}

int saturatingAdd(int a, int b) {
  // Widened first, since int overflow is undefined: INT_MAX + 1 is summed as 2147483648 and then
  // held at 2147483647.
  const long long sum = static_cast<long long>(a) + b;
  if (sum > INT_MAX) return INT_MAX;
  if (sum < INT_MIN) return INT_MIN;
  return static_cast<int>(sum);
}

int saturatingSub(int a, int b) {
  const long long diff = static_cast<long long>(a) - b;
  if (diff > INT_MAX) return INT_MAX;
  if (diff < INT_MIN) return INT_MIN;
  return static_cast<int>(diff);
}

int addToStoredInt(bc::Prefs& prefs, std::string_view key, int amount) {
  const int value = saturatingAdd(prefs.getInt(key, 0), amount);
  prefs.setInt(key, value);
  return value;
}

void topUpDailyEnergy(bc::Prefs& prefs, const std::string& today, int cap) {
  const std::string last = prefs.getString(prefkey::ShandianDate, "");
  // The dates are compared for difference only, not for order. On a new date with a cap of 10,
  // energy 4 becomes 10 and energy 14 stays 14.
  if (today != last) {
    // Rewards may have pushed energy past the cap; the top-up never lowers it.
    if (prefs.getInt(prefkey::MainShandian, 0) < cap) prefs.setInt(prefkey::MainShandian, cap);
  }
  prefs.setString(prefkey::ShandianDate, today);
}

bool seedFlagSet(bc::Prefs& prefs, const std::string& flag, bc::Log* log) {
  // An absent flag is an ordinary first run, so it is not logged.
  if (!prefs.has(flag)) return false;
  if (prefs.getInt(flag, 0) == 1) return true;
  // Any other value is damage, not a first run: say so and seed only what is missing.
  if (log)
    log->error("seed flag " + flag + " is damaged; repaired, only missing values are seeded");
  return false;
}

void seedIfAbsent(bc::Prefs& prefs, std::string_view key, int value) {
  if (!prefs.has(key)) prefs.setInt(key, value);
}

void seedIfAbsent(bc::Prefs& prefs, std::string_view key, std::string_view value) {
  if (!prefs.has(key)) prefs.setString(key, value);
}

int seedWallet(bc::Prefs& prefs, int cap, bc::Log* log) {
  if (!seedFlagSet(prefs, GmaeAtribute::ItemDataVersion, log)) {
    bc::PrefsBatch batch(prefs);
    seedIfAbsent(prefs, std::string(prefkey::ShopItem) + "0", 1);
    seedIfAbsent(prefs, prefkey::CurrentCarNo, 0);
    seedIfAbsent(prefs, prefkey::MainShandian, cap);
    seedIfAbsent(prefs, prefkey::MainZuanshi, 0);
    seedIfAbsent(prefs, prefkey::MainFuhuo, 0);
    // Last, so a seeding cut short is completed on the next start.
    prefs.setInt(GmaeAtribute::ItemDataVersion, 1);
  }
  // Read outside the guard, so a returning player gets the car already stored.
  return prefs.getInt(prefkey::CurrentCarNo, 0);
}

int spendableBalance(const bc::Prefs& prefs, std::string_view key, bc::Log* log) {
  const int value = prefs.getInt(key, 0);
  if (value >= 0) return value;
  if (log)
    log->error("wallet " + std::string(key) + " holds " + std::to_string(value) +
               "; counts as 0 when spending");
  return 0;
}

// Without a store this is on, and so is any stored value but 0; reduceMotion() leans the other way
// and is off unless exactly 1 is stored.
bool ghostCarOn(const bc::Prefs* prefs) {
  return !prefs || prefs->getInt(prefkey::GhostCar, 1) != 0;
}

bool reduceMotion(const bc::Prefs* prefs) {
  return prefs && prefs->getInt(prefkey::ReduceMotion, 0) == 1;
}
