/*
 * Walks an index along the markers, at most one step per frame, past those missing or behind the
 * runner, and reveals the current one with its followers.
 */
#include "run/HelpLineManager.h"

#include "core/GmaeAtribute.h"

namespace {

constexpr int kWholeLine = 6;

}  // namespace

void HelpLineManager::onCreate() {
  if (GmaeAtribute::carHelpLineNum != kWholeLine) return;
  for (int i = 0; i < static_cast<int>(pointsList.size()); ++i) show(i);
  listenerFlg = false;
}

void HelpLineManager::show(int i) {
  if (bc::Object* marker = pointsList[static_cast<size_t>(i)]) marker->setActive(true);
}

void HelpLineManager::onUpdate() {
  const int count = static_cast<int>(pointsList.size());
  if (!listenerFlg || !MainLine || count == 0) return;
  bc::Object* marker = pointsList[static_cast<size_t>(currentIndex)];
  if (!marker) {
    if (currentIndex < count - 1) ++currentIndex;
    return;
  }
  const bc::Vec3 p = marker->position();
  const bc::Vec3 r = MainLine->position();
  // Being further along either axis is enough: with target true, a marker at (5, 0, 2) is ahead of
  // a runner at (3, 0, 4).
  const bool ahead = (target ? p.x > r.x : p.x < r.x) || p.z > r.z;
  if (!ahead) {
    if (currentIndex < count - 1) ++currentIndex;
    return;
  }
  show(currentIndex);
  if (currentIndex < count - 1) show(currentIndex + 1);
  if (currentIndex < count - 2) show(currentIndex + 2);
  // Longer guide lines reach further ahead, only where the line has that many markers left.
  const int extra = GmaeAtribute::carHelpLineNum - 2;  // 3 -> 1, 4 -> 2, 5 -> 3
  // With 10 markers and length 5, extra is 3 and the index must be below 5, so the furthest reveal
  // is 4 + 5 = 9.
  if (extra >= 1 && extra <= 3 && currentIndex < count - (extra + 2))
    for (int i = 1; i <= extra; ++i) show(currentIndex + 2 + i);
}
