/*
 * Changes the wallet and daily values in the preferences store. Sums are widened and clamped
 * before they are written back, and the top-up and the seeding each store a marker, a date or a
 * flag, that keeps them from repeating their work.
 */
#include "core/SavedData.h"

#include <climits>

#include "core/GmaeAtribute.h"
#include "platform/prefs/prefs.h"
#include "platform/time/clock.h"

std::string todayText(const bc::Clock& clock) {
  return clock.today();
}

int saturatingAdd(int a, int b) {
  const long long sum = static_cast<long long>(a) + b;
  if (sum > INT_MAX) return INT_MAX;
  if (sum < INT_MIN) return INT_MIN;
  return static_cast<int>(sum);
}

// Not written as saturatingAdd(a, -b), because negating INT_MIN would itself overflow.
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

// With cap 10, a stored 4 becomes 10 on a new date and 15 stays 15. Dates are compared as text for
// inequality only, so an earlier date counts as new too.
void topUpDailyEnergy(bc::Prefs& prefs, const std::string& today, int cap) {
  const std::string last = prefs.getString(prefkey::ShandianDate, "");
  if (today != last) {
    // Rewards may have pushed energy past the cap; the top-up never lowers it.
    if (prefs.getInt(prefkey::MainShandian, 0) < cap) prefs.setInt(prefkey::MainShandian, cap);
  }
  prefs.setString(prefkey::ShandianDate, today);
}

int seedWallet(bc::Prefs& prefs, int cap) {
  if (prefs.getInt(GmaeAtribute::ItemDataVersion, 0) == 0) {
    prefs.setInt(std::string(prefkey::ShopItem) + "0", 1);
    prefs.setInt(prefkey::CurrentCarNo, 0);
    prefs.setInt(prefkey::MainShandian, cap);
    prefs.setInt(prefkey::MainZuanshi, 0);
    prefs.setInt(prefkey::MainFuhuo, 0);
    // Last, so an interrupted seeding runs again in full.
    prefs.setInt(GmaeAtribute::ItemDataVersion, 1);
  }
  return prefs.getInt(prefkey::CurrentCarNo, 0);
}
